// src/parserkit/translator_sdk.cpp: the parser kit's life, its temporary files, range checks, progress and log.
#include "parserkit/translator_sdk.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "document/work_folder.h"
#include "platform/text_format.h"
#include "platform/wildcard.h"
#include "toolkit/file_helpers.h"

namespace vexa {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// The bucket of a number: number / 20 above 0, else the number's absolute value (callers walk the
// files 0, 1, 2 ... by passing 0, -1, -2 ...).
long BucketOf(long number)
{
    return number > 0 ? number / kSdkBucketSize : -number;
}

}  // namespace

TranslatorSdk::TranslatorSdk(int instance)
{
    Init(instance);
}

TranslatorSdk::~TranslatorSdk()
{
    Reset();
}

void TranslatorSdk::Init(int instance)
{
    instance_ = instance;
    generalComment_.clear();
    owner_ = nullptr;
    log_ = nullptr;
    suspendedLog_ = nullptr;
    logCounts_.clear();
    progress_ = nullptr;
    dropConversionComments_ = false;
    irigYear_ = kSdkDefaultIrigYear;
    active_ = false;
    parsedFileName_.clear();
    dataLinkNames_.clear();
    pcmStreamGroups_.clear();
    measurementGroups_.clear();
    measurementGroupsRead_ = false;
    for (std::set<int>& numbers : groupNumbers_)
        numbers.clear();
    groupKeyIndex_.clear();
    measurementFiles_.clear();
    measurementIndexMemory_.reset();
    measurementFileNumbers_.clear();
    groupText_.reset();
    keptTexts_.clear();
    keptFileBytes_ = 0;
    dCommandCount_ = 0;
    highestConversionGroup_ = 0;
    ClearConversionIndex();
    conversionIndexCursor_ = 0;
    openConversionBucket_.reset();
    openConversionBucketNumber_ = 0;
    conversionBucketTried_ = false;
    stream1553_ = false;
    wordsPerMinorFrame_ = 0;
    minorFramesPerMajorFrame_ = 0;
    measurementCount_ = 0;
    FreeStreamModel();
    frameSyncWords_ = 0;
    streamTransferOrder_ = 0;
    streamComment_.clear();
    measurementsInitialised_ = false;
    busGroupNumber_ = 0;
    measurementListName_.clear();
    filteredMeasurementNames_.clear();
    filteredMeasurementTags_.clear();
}

void TranslatorSdk::Reset()
{
    FreeStreamModel();
    spareMeasurements_ = {};
    spareCells_ = {};
    asyncFormats_.clear();
    asyncFormatCounts_.clear();
    asyncFormatsRead_ = false;
    ClearConversionIndex();
    conversionIndexCursor_ = 0;
    CloseConversionBucket();
    streamComment_.clear();
    measurementFiles_.clear();
    measurementIndexMemory_.reset();
    measurementFileNumbers_.clear();
    for (std::set<int>& numbers : groupNumbers_)
        numbers.clear();
    groupKeyIndex_.clear();
    pcmStreamGroups_.clear();
    measurementGroups_.clear();
    measurementGroupsRead_ = false;
    chosenIdCounters_.clear();
    groupText_.reset();
    keptTexts_.clear();
    keptFileBytes_ = 0;
    dCommandCount_ = 0;
    stream1553_ = false;
    busGroupNumber_ = 0;
    wordsPerMinorFrame_ = 0;
    minorFramesPerMajorFrame_ = 0;
    measurementCount_ = 0;
    reader_.SetLog("");
    // A failure to delete is ignored: the working folder goes with everything in it at the end.
    DeleteWorkFiles(owner_, "%s", AllFilesPattern().c_str());
    progress_ = nullptr;
    owner_ = nullptr;
    log_ = nullptr;
    suspendedLog_ = nullptr;
    active_ = false;
}

std::string TranslatorSdk::GetDataLinkName(int stream) const
{
    if (stream < 1 || stream > GetNumberOfPcmStreams())
        return {};
    return dataLinkNames_[static_cast<size_t>(stream - 1)];
}

int TranslatorSdk::PcmGroupOfStream(int stream) const
{
    if (stream < 1 || stream > static_cast<int>(pcmStreamGroups_.size()))
        return 0;
    return pcmStreamGroups_[static_cast<size_t>(stream - 1)];
}

int TranslatorSdk::StreamOfPcmGroup(int group) const
{
    // Ascending, as the split's group numbers are walked.
    const auto found = std::lower_bound(pcmStreamGroups_.begin(), pcmStreamGroups_.end(), group);
    return found != pcmStreamGroups_.end() && *found == group ? static_cast<int>(found - pcmStreamGroups_.begin()) + 1
                                                             : 0;
}

int TranslatorSdk::GetDataLinkNumber(std::string_view name) const
{
    for (size_t i = 0; i < dataLinkNames_.size(); ++i) {
        if (EqualsNoCase(dataLinkNames_[i], name))
            return static_cast<int>(i + 1);
    }
    return 0;
}

std::string TranslatorSdk::FormatIrigVersion() const
{
    const std::string year = FormatText("%4.4d", irigYear_);
    return "106-" + year.substr(year.size() - 2);
}

// ---- Temporary files ----

std::string TranslatorSdk::GroupFileName(char letter, int group) const
{
    return FormatText("%dVexaTSDK_%c.%d", instance_, letter, group);
}

std::string TranslatorSdk::MeasurementFileName(long bucket) const
{
    return FormatText("%dVexaTSDK_%ld.M_T", instance_, bucket);
}

std::string TranslatorSdk::ConversionBucketFileName(long bucket) const
{
    return FormatText("%dVexaTSDK_%ld.C_T", instance_, bucket);
}

std::string TranslatorSdk::BGroupFileName() const
{
    return FormatText("%dVexaTSDK_.CH8", instance_);
}

std::string TranslatorSdk::DGroupFileName() const
{
    return FormatText("%dVexaTSDK_.DDD", instance_);
}

std::string TranslatorSdk::WarningFileName() const
{
    return FormatText("%dVexaTSDK_.ERR", instance_);
}

std::string TranslatorSdk::AllFilesPattern() const
{
    return FormatText("%dVexaTSDK_*.*", instance_);
}

std::unique_ptr<SdkCommandFile> TranslatorSdk::OpenGroupFile(char letter, int group)
{
    if (letter == 'C' || letter == 'c' || letter == 'D' || letter == 'd')
        return nullptr;
    if (letter == 'G' || letter == 'H')
        group = 1;
    return OpenTemporaryFile(GroupFileName(letter, group));
}

std::unique_ptr<SdkCommandFile> TranslatorSdk::OpenTemporaryFile(const std::string& name)
{
    const auto kept = keptTexts_.find(name);
    if (kept != keptTexts_.end()) {
        const KeptText& file = kept->second;
        // Made from what the split put there, as a read of the file would give it.
        if (!reader_.HasSubstitutions())
            return SdkCommandFile::FromSharedText(file.path, file.text, file.runs, file.commands);
        return SdkCommandFile::ReadText(reader_, file.path, KeptBytes(file));
    }
    if (groupText_)
        return nullptr;  // the split kept every file it made
    const std::string path = WorkFilePath("%s", name.c_str());
    if (path.empty())
        return nullptr;
    return SdkCommandFile::Read(reader_, path);
}

void TranslatorSdk::KeepText(const std::string& name, std::shared_ptr<const std::string> text,
                             std::vector<SdkCommandFile::Run> runs, size_t commands)
{
    KeptText& kept = keptTexts_[name];
    kept.path = WorkFilePath("%s", name.c_str());
    kept.text = std::move(text);
    kept.runs = std::move(runs);
    kept.commands = commands;
}

std::string TranslatorSdk::KeptBytes(const KeptText& file) const
{
    std::string bytes;
    const std::string_view text = *file.text;
    for (const SdkCommandFile::Run& run : file.runs) {
        // In the file's own bytes a CR is always part of a line end: the commands kept there hold none.
        for (size_t i = run.start; i < std::min(run.end, keptFileBytes_); ++i) {
            if (text[i] != '\r')
                bytes += text[i];
        }
        if (run.end > keptFileBytes_) {
            const size_t start = std::max(run.start, keptFileBytes_);
            bytes.append(text.substr(start, run.end - start));
        }
    }
    return bytes;
}

std::vector<std::string> TranslatorSdk::TemporaryFileNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, kept] : keptTexts_)
        names.push_back(name);
    const std::string folder = WorkFolderPath();
    std::error_code error;
    if (!folder.empty()) {
        const std::string pattern = AllFilesPattern();
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (WildcardMatch(pattern, name) && keptTexts_.count(name) == 0)
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> TranslatorSdk::TemporaryFileText(const std::string& name) const
{
    const auto kept = keptTexts_.find(name);
    if (kept != keptTexts_.end())
        return KeptBytes(kept->second);
    const std::string path = WorkFilePath("%s", name.c_str());
    FileStream file = path.empty() ? FileStream() : FileStream::Open(path, "rb");
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[1 << 14];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.Get())) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

const std::set<int>& TranslatorSdk::GroupNumbers(char letter) const
{
    static const std::set<int> kNone;
    static const std::set<int> kOne{1};
    if (letter == 'G' || letter == 'H')
        return kOne;
    if (letter < 'A' || letter > 'Z')
        return kNone;
    return groupNumbers_[static_cast<size_t>(letter - 'A')];
}

std::unique_ptr<SdkCommandFile> TranslatorSdk::OpenDataLinkGroupFile(char letter, std::string* prefixOut,
                                                                     std::string_view code, std::string_view value)
{
    if (code.empty() || value.empty() || letter == 'C' || letter == 'c' || letter == 'D' || letter == 'd')
        return nullptr;
    if (letter == 'G' || letter == 'H')
        return OpenGroupFile(letter, 1);
    const auto [index, added] = groupKeyIndex_.try_emplace(std::string(1, letter) + std::string(code));
    if (added) {
        for (const int group : GroupNumbers(letter)) {
            const std::unique_ptr<SdkCommandFile> file = OpenGroupFile(letter, group);
            const std::string* found = file ? file->Find(FormatText("%c-%d\\", letter, group), code) : nullptr;
            if (found != nullptr)
                index->second.try_emplace(*found, group);
        }
    }
    const auto found = index->second.find(std::string(value));
    if (found == index->second.end())
        return nullptr;
    std::unique_ptr<SdkCommandFile> file = OpenGroupFile(letter, found->second);
    if (file && prefixOut != nullptr)
        *prefixOut = FormatText("%c-%d\\", letter, found->second);
    return file;
}

std::unique_ptr<SdkCommandFile> TranslatorSdk::OpenMultiplexGroupFile(std::string_view dataLinkName)
{
    const auto emplaced = groupKeyIndex_.try_emplace("M");
    auto& keys = emplaced.first->second;
    if (emplaced.second) {
        const auto add = [&keys](const std::string* value, int group) {
            if (value != nullptr)
                keys.try_emplace(UpperAscii(*value), group);
        };
        for (const int group : GroupNumbers('M')) {
            const std::unique_ptr<SdkCommandFile> file = OpenGroupFile('M', group);
            if (!file)
                continue;
            add(file->Find(FormatText("M-%d\\BB\\DLN", group)), group);
            // The sub-channels are numbered 1, 2, ... up to the first one missing; each needs a
            // command, so the walk ends within the file's command count.
            for (int k = 1; k <= static_cast<int>(file->CommandCount()); ++k) {
                const std::string* name = file->Find(FormatText("M-%d\\SI\\DLN-%d", group, k));
                if (name == nullptr)
                    break;
                add(name, group);
            }
        }
    }
    const auto found = keys.find(UpperAscii(dataLinkName));
    return found == keys.end() ? nullptr : OpenGroupFile('M', found->second);
}

const SdkCommandFile* TranslatorSdk::SelectMeasurementBucket(long measurement)
{
    const long bucket = BucketOf(measurement);
    const auto [held, added] = measurementFiles_.try_emplace(bucket);
    if (added) {
        held->second = OpenTemporaryFile(MeasurementFileName(bucket));
        if (held->second) {
            if (!measurementIndexMemory_)
                measurementIndexMemory_ = std::make_shared<SdkIndexMemory>();
            held->second->UseIndexMemory(measurementIndexMemory_);
            held->second->ListByMeasurement();
        }
    }
    return held->second.get();
}

bool TranslatorSdk::SelectConversionBucket(long group)
{
    const long bucket = BucketOf(group);
    if (conversionBucketTried_ && bucket == openConversionBucketNumber_ && openConversionBucket_)
        return true;
    openConversionBucket_.reset();
    openConversionBucketNumber_ = bucket;
    conversionBucketTried_ = true;
    openConversionBucket_ = OpenTemporaryFile(ConversionBucketFileName(bucket));
    return openConversionBucket_ != nullptr;
}

void TranslatorSdk::CloseConversionBucket()
{
    openConversionBucket_.reset();
    openConversionBucketNumber_ = 0;
    conversionBucketTried_ = false;
}

// ---- Progress and messages ----

void TranslatorSdk::Progress(const char* format, ...)
{
    if (!progress_ || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    progress_(owner_, text);
}

void TranslatorSdk::WriteLog(const std::string& text)
{
    if (log_ != nullptr && *log_)
        log_->Write(text);
}

void TranslatorSdk::Log(const char* format, ...)
{
    if (log_ == nullptr || format == nullptr)
        return;
    const int met = ++logCounts_[format];
    if (met > kSdkMaxLogMessagesPerKind) {
        if (met == kSdkMaxLogMessagesPerKind + 1)
            WriteLog("NOTE: Further messages of the kind above are left out.\n\n");
        return;
    }
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    WriteLog(text);
}

void TranslatorSdk::CopyParseMessagesToLog(FileStream* log)
{
    const std::string path = WorkFilePath("%s", WarningFileName().c_str());
    if (log == nullptr) {
        reader_.SetLog(path);
        return;
    }
    FileStream warnings = FileStream::Open(path, "rb");
    if (warnings) {
        std::fseek(warnings.Get(), 0, SEEK_END);
        if (std::ftell(warnings.Get()) > 0)
            (void)CopyStream(warnings, *log);
        warnings.Close();
        DeleteWorkFiles(owner_, "%s", WarningFileName().c_str());
    }
    reader_.SetLog("");
}

void TranslatorSdk::SuspendLog(bool restore)
{
    if (!restore) {
        if (log_ != nullptr)
            suspendedLog_ = log_;
        log_ = nullptr;
    } else {
        log_ = suspendedLog_;
    }
}

}  // namespace vexa
