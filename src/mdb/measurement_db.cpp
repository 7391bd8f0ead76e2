// src/mdb/measurement_db.cpp: dispatching to the back end of the version, and the name index.
#include "mdb/measurement_db.h"

#include <cerrno>
#include <cstring>

#include "platform/text_format.h"
#include "toolkit/progress_pacing.h"

namespace vexa {

namespace {

unsigned char LowerAscii(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool NameLessNoCase::operator()(const std::string& a, const std::string& b) const
{
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        const unsigned char x = LowerAscii(a[i]);
        const unsigned char y = LowerAscii(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

MeasurementDb::MeasurementDb(int version) : version_(version)
{
    if (version == kDatabaseTextV1 || version == kDatabaseTextV2)
        text_ = std::make_unique<TextMeasurementDatabase>(version);
    else if (version == kDatabaseXml)
        xml_ = std::make_unique<XmlMeasurementDatabase>();
}

MeasurementDb::~MeasurementDb() = default;

bool MeasurementDb::Open(UserInteraction* ui, const std::string& path, const std::string& caption)
{
    if (text_)
        opened_ = text_->Open(path);
    else if (xml_)
        opened_ = xml_->Open(ui, path, caption);
    return opened_;
}

bool MeasurementDb::Restart()
{
    if (!opened_)
        return false;
    if (text_)
        return text_->Restart();
    xml_->Restart();
    return true;
}

bool MeasurementDb::Get(const std::string* name, MeasurementRecord& record, int* fieldCount, const std::vector<int>* fields)
{
    if (!opened_)
        return false;
    if (text_)
        return text_->Get(name, record, fieldCount);
    const bool found = xml_->Get(name, record, fields);
    if (fieldCount)
        *fieldCount = found ? GetDatabaseFieldCount(version_) : 0;
    return found;
}

bool MeasurementDb::Put(MeasurementRecord& record, std::string* reason)
{
    if (!opened_)
        return false;
    errno = 0;
    const bool written = text_ ? text_->Append(record) : xml_->Write(record);
    if (written && index_)
        index_->insert(record.Name());
    if (!written && reason != nullptr)
        *reason = errno != 0 ? FormatText("The record of '%s' could not be written: %s.", record.Name().c_str(),
                                          std::strerror(errno))
                             : FormatText("The record of '%s' could not be written.", record.Name().c_str());
    return written;
}

bool MeasurementDb::Replace(MeasurementRecord& record)
{
    if (!opened_)
        return false;
    return text_ ? text_->Replace(record) : xml_->Replace(record);
}

bool MeasurementDb::Delete(const std::string& name)
{
    if (!opened_ || name.empty())
        return false;
    const bool removed = text_ ? text_->Delete(name) : xml_->Delete(name);
    if (removed && index_)
        index_->erase(name);
    return removed;
}

bool MeasurementDb::DeleteAll(std::string* reason)
{
    if (!opened_)
        return false;
    const bool removed = text_ ? text_->DeleteAll(reason) : xml_->DeleteAll();
    if (removed && index_)
        index_->clear();
    return removed;
}

bool MeasurementDb::Contains(const std::string& name) const { return index_ && index_->contains(name); }

bool MeasurementDb::BuildIndex(UserInteraction* ui)
{
    if (index_)
        return true;
    if (!opened_)
        return false;
    auto index = std::make_unique<std::set<std::string, NameLessNoCase>>();
    SetBusyText(ui, "Reading measusurement database contents");
    bool cancelled = false;
    Restart();
    MeasurementRecord record;
    const std::vector<int> nameOnly;
    for (int n = 1; Get(nullptr, record, nullptr, &nameOnly); ++n) {
        PumpMessages(ui);
        if (CancelRequested(ui)) {
            cancelled = true;
            break;
        }
        if (OncePerSecond())
            SetBusyText(ui, FormatText("Reading measusurement database contents. Measurement #%d", n));
        index->insert(record.Name());
    }
    Restart();
    SetBusyText(ui, "");
    if (cancelled)
        return false;
    index_ = std::move(index);
    return true;
}

int MeasurementDb::Validate(UserInteraction* ui, int edition)
{
    if (!opened_)
        return 0;
    return text_ ? text_->Validate(ui, edition) : 1;
}

bool MeasurementDb::Save(std::string* reason)
{
    if (!opened_)
        return false;
    return text_ ? text_->Save(reason) : xml_->Save(reason);
}

void MeasurementDb::DropChanges()
{
    if (text_)
        text_->DropChanges();
    if (xml_)
        xml_->DropChanges();
}

std::string OverwriteFailureReason(const std::string& why)
{
    return why.empty() ? std::string("Its records could not be removed for the overwrite.")
                       : FormatText("Its records could not be removed for the overwrite: %s.", why.c_str());
}

void ReportDatabaseSaveFailure(UserInteraction* ui, const std::string& path, const std::string& reason)
{
    (void)ShowMessage(ui, "Vexa-9",
                      FormatText("Unable to save the measurement database '%s'.\n\nReason: %s", path.c_str(),
                                 reason.c_str()),
                      kButtonsOk | kIconExclamation);
}

void ReportDatabaseOpenFailure(UserInteraction* ui, const std::string& path, const std::string& reason)
{
    (void)ShowMessage(ui, "Vexa-9",
                      FormatText("Unable to open the measurement database '%s'.\n\nReason: %s", path.c_str(),
                                 reason.c_str()),
                      kButtonsOk | kIconExclamation);
}

}  // namespace vexa
