// src/mdb/text_database.cpp: reading, changing and checking the text forms of the database.
#include "mdb/text_database.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "conversion/sample_rates.h"
#include "document/error_log.h"
#include "platform/file_stream.h"
#include "platform/text_format.h"
#include "toolkit/guarded_file.h"
#include "toolkit/progress_pacing.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

void TrimBlanks(std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

void TrimTrailingWhite(std::string& text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
}

/// The name of a line for the search by name: the first field with trailing blanks removed (leading
/// blanks of the line too); empty when it is longer than a name can be.
std::string LineKey(std::string_view line)
{
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    std::string key(line.substr(first, line.find(';', first) == std::string_view::npos ? std::string_view::npos
                                                                                       : line.find(';', first) - first));
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    if (key.size() > static_cast<size_t>(kRecordNameLength))
        return {};
    return key;
}

}  // namespace

std::string FormatTextRecordLine(const MeasurementRecord& record, int version)
{
    std::string line;
    const int count = GetDatabaseFieldCount(version);
    for (int i = 0; i < count; ++i) {
        // A field cannot hold the separator or a line end: they would move every later field.
        for (char ch : record[GetRecordSlot(i, version)])
            line += ch == ';' ? ',' : (ch == '\r' || ch == '\n') ? ' ' : ch;
        if (i + 1 < count)
            line += ';';
    }
    return line;
}

int ParseTextRecordLine(std::string_view line, int version, MeasurementRecord& record)
{
    record.Clear();
    const int count = GetDatabaseFieldCount(version);
    int fields = 1;
    size_t start = 0;
    for (int position = 0;; ++position) {
        const size_t end = line.find(';', start);
        if (position < count) {
            std::string value(line.substr(start, end == std::string_view::npos ? end : end - start));
            TrimBlanks(value);
            record[GetRecordSlot(position, version)] = std::move(value);
        }
        if (end == std::string_view::npos)
            break;
        ++fields;
        start = end + 1;
    }
    return fields;
}

TextMeasurementDatabase::TextMeasurementDatabase(int version) : version_(version) {}

TextMeasurementDatabase::~TextMeasurementDatabase()
{
    // As the XML form saves a changed document at its end.
    if (staged_)
        (void)Save(nullptr);
}

void TextMeasurementDatabase::Close()
{
    file_.reset();
}

bool TextMeasurementDatabase::Reopen()
{
    if (file_)
        return true;
    if (path_.empty())
        return false;
    if (!staged_) {
        file_.reset(std::fopen(path_.c_str(), "rb"));
        return file_ != nullptr;
    }
    // No changes read as one empty line, which every reading passes over (not every C library reads
    // an empty buffer).
    static char emptyLine[] = "\n";
    char* text = stagedText_.empty() ? emptyLine : stagedText_.data();
    file_.reset(::fmemopen(text, stagedText_.empty() ? 1 : stagedText_.size(), "rb"));
    return file_ != nullptr;
}

bool TextMeasurementDatabase::BeginChanges(bool keepRecords, std::string* reason)
{
    // The reading stream may read the changes' bytes, which the change moves.
    Close();
    if (staged_)
        return true;
    const auto fail = [reason](int error, std::string why) {
        if (reason != nullptr)
            *reason = std::move(why);
        errno = error;
        return false;
    };
    if (path_.empty())
        return fail(ENOENT, std::strerror(ENOENT));
    // A file without any write permission is the user's read-only database, also for a privileged user.
    const std::string refusal = UserFileRefusal(path_);
    if (!refusal.empty())
        return fail(refusal == "It is a folder." ? EISDIR : refusal == "It is not a regular file." ? EINVAL : EACCES,
                    refusal);
    FileContents old;
    if (keepRecords && !old.Load(path_))
        return fail(errno, std::strerror(errno));
    stagedText_.assign(old.Bytes());
    staged_ = true;
    return true;
}

bool TextMeasurementDatabase::Save(std::string* reason)
{
    if (!staged_)
        return true;
    Close();
    const bool saved = ReplaceUserFile(path_, stagedText_, reason);
    DropChanges();
    return saved;
}

void TextMeasurementDatabase::DropChanges()
{
    Close();
    staged_ = false;
    std::string().swap(stagedText_);
}

bool TextMeasurementDatabase::Open(const std::string& path)
{
    DropChanges();
    path_ = path;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        path_.clear();
        return false;
    }
    if (!Reopen()) {
        path_.clear();
        Close();
        return false;
    }
    return true;
}

bool TextMeasurementDatabase::Restart()
{
    // Opened again, not rewound: a rewrite by another facade replaced the file under this stream.
    Close();
    return Reopen();
}

bool TextMeasurementDatabase::ReadLine(std::string& line)
{
    line.clear();
    std::FILE* file = file_.get();
    for (;;) {
        const int ch = std::getc(file);
        if (ch == EOF) {
            if (line.empty())
                return false;
            break;
        }
        if (ch == '\n')
            break;
        line += static_cast<char>(ch);
    }
    TrimTrailingWhite(line);
    return true;
}

bool TextMeasurementDatabase::Get(const std::string* name, MeasurementRecord& record, int* fieldCount)
{
    record.Clear();
    if (fieldCount)
        *fieldCount = 0;
    if (!Reopen())
        return false;
    std::string line;
    bool found = false;
    if (name == nullptr) {
        while (ReadLine(line))
            if (!line.empty()) {
                found = true;
                break;
            }
    } else {
        const long start = std::ftell(file_.get());
        while (!found && ReadLine(line))
            found = !line.empty() && LineKey(line) == *name;
        if (!found) {
            std::rewind(file_.get());
            while (std::ftell(file_.get()) <= start && ReadLine(line))
                if (!line.empty() && LineKey(line) == *name) {
                    found = true;
                    break;
                }
        }
    }
    if (!found)
        return false;
    const int fields = ParseTextRecordLine(line, version_, record);
    if (fieldCount)
        *fieldCount = fields;
    TrimToSampleRatePrecision(record[kSlotSampleRate]);
    return true;
}

bool TextMeasurementDatabase::Append(const MeasurementRecord& record)
{
    if (!BeginChanges(true, nullptr))
        return false;
    stagedText_ += FormatTextRecordLine(record, version_);
    stagedText_ += "\r\n";
    return true;
}

template <typename Keep>
bool TextMeasurementDatabase::Rewrite(Keep keep, const MeasurementRecord* extra)
{
    if (!Restart())
        return false;
    std::string text;
    std::string line;
    MeasurementRecord old;
    while (ReadLine(line)) {
        if (line.empty())
            continue;
        ParseTextRecordLine(line, version_, old);
        std::string kept;
        if (!keep(old, line, kept))
            continue;
        text += kept;
        text += "\r\n";
    }
    const bool readWhole = !std::ferror(file_.get());
    Close();
    if (extra != nullptr)
        text += FormatTextRecordLine(*extra, version_) + "\r\n";
    if (!readWhole || !BeginChanges(false, nullptr))
        return false;
    stagedText_ = std::move(text);
    return true;
}

bool TextMeasurementDatabase::Delete(const std::string& name)
{
    if (name.empty())
        return false;
    return Rewrite(
        [&name](const MeasurementRecord& old, const std::string& line, std::string& kept) {
            if (EqualNoCase(old.Name(), name))
                return false;
            kept = line;
            return true;
        },
        nullptr);
}

bool TextMeasurementDatabase::DeleteAll(std::string* reason)
{
    if (path_.empty() || !BeginChanges(false, reason))
        return false;
    stagedText_.clear();
    return true;
}

bool TextMeasurementDatabase::Replace(const MeasurementRecord& record)
{
    bool replaced = false;
    const std::string newLine = FormatTextRecordLine(record, version_);
    // The first record of the name takes the new one's place; later ones of that name are dropped.
    const bool written = Rewrite(
        [&](const MeasurementRecord& old, const std::string& line, std::string& kept) {
            if (!EqualNoCase(old.Name(), record.Name())) {
                kept = line;
                return true;
            }
            if (replaced)
                return false;
            replaced = true;
            kept = newLine;
            return true;
        },
        nullptr);
    if (!written)
        return false;
    return replaced || Append(record);
}

int TextMeasurementDatabase::Validate(UserInteraction* ui, int edition)
{
    if (!Restart())
        return -1;
    std::fseek(file_.get(), 0, SEEK_END);
    long size = std::ftell(file_.get());
    std::rewind(file_.get());
    if (size <= 0)
        size = 1;
    ErrorLogSession session(kErrorLogName);
    const MeasurementFieldTable table(edition);
    const int expected = GetDatabaseFieldCount(version_);
    int result = 1;
    MeasurementRecord record;
    int fields = 0;
    for (int n = 1; Get(nullptr, record, &fields); ++n) {
        if (OncePerSecond()) {
            const int percent = static_cast<int>(static_cast<double>(std::ftell(file_.get())) / static_cast<double>(size) * 100.0);
            SetStatusText(ui, 2, FormatText("Validating Measurement Database (Line #%d)", n));
            SetProgress(ui, percent);
            SetBusyText(ui, FormatText("Validating Measurement Database (%d%%)", percent));
            PumpMessages(ui);
            if (CancelRequested(ui)) {
                WriteMessageToFile(ui, kErrorLogName, 411, kCaptionVexaWarning);
                return result;
            }
        }
        if (fields == expected) {
            for (int i = 0; i + 1 < expected; ++i) {
                const int slot = GetRecordSlot(i, version_);
                const std::string& value = record[slot];
                const int maxLength = table.GetMaxLength(slot);
                const std::string_view values = table.GetValues(slot);
                if (maxLength != 0 && value.size() > static_cast<size_t>(maxLength)) {
                    result = 0;
                    WriteMessageToFile(ui, kErrorLogName, 408, kCaptionVexaError, n, record.Name(), table.GetName(slot), i + 1,
                                       value, maxLength);
                } else if (!values.empty() && !value.empty() && !IsAllowedValue(values, value)) {
                    result = 0;
                    WriteMessageToFile(ui, kErrorLogName, 409, kCaptionVexaError, n, record.Name(), table.GetName(slot), i + 1,
                                       value, values);
                }
            }
        } else {
            result = 0;
            WriteMessageToFile(ui, kErrorLogName, 416, kCaptionVexaError, n, record.Name(), fields, expected);
        }
        if (record.Name().empty()) {
            result = 0;
            WriteMessageToFile(ui, kErrorLogName, 426, kCaptionVexaError, n);
        }
    }
    return result;
}

}  // namespace vexa
