// src/mdb/database_import.cpp: the three importers over one way of adding the records read.
#include "mdb/database_import.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "document/messages.h"
#include "document/work_folder.h"
#include "mdb/database_table.h"
#include "mdb/dbase_file.h"
#include "mdb/measurement_db.h"
#include "platform/text_codec.h"
#include "platform/file_calls.h"
#include "platform/text_format.h"
#include "toolkit/progress_pacing.h"

namespace vexa {

namespace {

/// Longest line of a fixed-column file; a longer one is read in pieces of this length.
constexpr size_t kMaxFixedLine = 2047;
/// Largest text input read (the whole file is held while it is split).
constexpr std::uintmax_t kMaxTextInput = 256u * 1024u * 1024u;

/// A positive decimal number of at most 9 digits, else 0.
int PositiveNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int value = 0;
    if (text.empty() || text.size() > 9)
        return 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

int PositionCount(const ImportSettings& settings)
{
    return std::min(GetDatabaseFieldCount(settings.layoutVersion == kDatabaseTextV1 ? kDatabaseTextV1 : kDatabaseTextV2),
                    static_cast<int>(settings.sources.size()));
}

std::string Source(const ImportSettings& settings, int position)
{
    return position < static_cast<int>(settings.sources.size()) ? settings.sources[static_cast<size_t>(position)] : std::string();
}

int SlotOf(const ImportSettings& settings, int position)
{
    return GetRecordSlot(position, settings.layoutVersion == kDatabaseTextV1 ? kDatabaseTextV1 : kDatabaseTextV2);
}

bool ReadInput(UserInteraction* ui, const std::string& path, std::string& text)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxTextInput) {
        if (!error)
            (void)ShowMessage(ui, "Vexa-9", FormatText("'%s' is too large to be imported.", path.c_str()),
                              kButtonsOk | kIconExclamation);
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(read);
    text = ImportInputText(bytes);
    return true;
}

bool OutputFailure(UserInteraction* ui, const std::string& path, const std::string& reason)
{
    (void)ShowMessage(ui, "Vexa-9",
                      FormatText("Unable to create the measurement database '%s'.\n\nReason: %s", path.c_str(), reason.c_str()),
                      kButtonsOk | kIconExclamation);
    return false;
}

/// Refuses, with the reason, an output path at which no database file can be written: none named, a
/// folder, or a file in a folder that does not exist.
bool CheckOutputPath(UserInteraction* ui, const std::string& path)
{
    if (path.empty())
        return OutputFailure(ui, path, "No file was named for the database.");
    std::error_code error;
    const std::filesystem::path output(path);
    if (std::filesystem::is_directory(output, error))
        return OutputFailure(ui, path, "It is a folder.");
    const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : std::filesystem::path(".");
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
        return OutputFailure(ui, path, FormatText("'%s' is not a folder.", folder.string().c_str()));
    if (!std::filesystem::is_directory(folder, error))
        return OutputFailure(ui, path, FormatText("The folder '%s' does not exist.", folder.string().c_str()));
    return true;
}

/// Adds |records| to the output database: emptied first for an overwrite, names already there (or met
/// before in the input) are listed instead of added. An existing database is kept in the backup work file
/// until the import is complete: a write that fails puts it back (a new one is removed again), is
/// reported with its reason and counts nothing added.
void AddRecords(UserInteraction* ui, const ImportSettings& settings, std::vector<MeasurementRecord>& records,
                ImportResult& result)
{
    const std::string& path = settings.outputPath;
    std::error_code error;
    const bool existed = std::filesystem::exists(path, error);
    const std::string backup = WorkFilePath("%s", kDatabaseBackupName);
    if (existed && !CopyFileBytes(path, backup)) {
        ReportDatabaseSaveFailure(ui, path, DatabaseCopyFailureReason(path));
        return;
    }
    if (settings.outputVersion != kDatabaseXml && !existed) {
        // The text forms open only a file that exists: an import creates it.
        const int created = SysOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
        if (created < 0 || SysClose(created) != 0) {
            (void)OutputFailure(ui, path, std::strerror(errno));
            return;
        }
    }
    bool failed = false;
    bool stopped = false;
    std::string reason;
    {
        MeasurementDb db(settings.outputVersion);
        errno = 0;
        if (!db.Open(ui, path)) {
            // The XML form has told why.
            failed = true;
            reason = settings.outputVersion != kDatabaseXml ? DatabaseOpenFailureReason(path) : std::string();
        } else if (settings.overwrite && !db.DeleteAll(&reason)) {
            failed = true;
            reason = OverwriteFailureReason(reason);
        } else if (!db.BuildIndex(ui)) {
            stopped = true;
        }
        const double total = records.empty() ? 1.0 : static_cast<double>(records.size());
        for (size_t i = 0; !failed && !stopped && i < records.size(); ++i) {
            if (OncePerSecond())
                SetBusyText(ui, FormatText("Importing File - (%.0f%%)", static_cast<double>(i) / total * 100.0));
            PumpMessages(ui);
            if (CancelRequested(ui))
                break;
            MeasurementRecord& record = records[i];
            if (record.Name().empty()) {
                ++result.skipped;
                continue;
            }
            if (db.Contains(record.Name())) {
                result.notImported.push_back(record.Name());
                continue;
            }
            if (!db.Put(record, &reason))
                failed = true;
            else
                ++result.added;
        }
        if (!failed && !stopped)
            failed = !db.Save(&reason);
        if (failed || stopped)
            db.DropChanges();
    }
    bool putBack = true;
    if (failed) {
        if (existed)
            putBack = PutDatabaseBack(backup, path);
        else
            (void)SysUnlink(path);
        result = ImportResult();
    }
    result.completed = !failed && !stopped;
    if (failed && !reason.empty()) {
        if (existed)
            ReportDatabaseSaveFailure(ui, path, reason);
        else
            (void)OutputFailure(ui, path, reason);
    }
    if (existed && putBack)
        std::filesystem::remove(backup, error);
    else if (existed)
        (void)KeepDatabaseBackup(ui, backup, path);
}

ImportResult ImportDbase(UserInteraction* ui, const ImportSettings& settings)
{
    ImportResult result;
    DbaseFile input;
    if (!input.Open(ui, settings.inputPath))
        return result;
    const int positions = PositionCount(settings);
    std::vector<int> columns(static_cast<size_t>(positions), -1);
    for (int i = 0; i < positions; ++i) {
        const std::string source = Source(settings, i);
        if (source.empty())
            continue;
        columns[static_cast<size_t>(i)] = input.FindColumn(source);
        if (columns[static_cast<size_t>(i)] < 0) {
            DisplayErrorMessage(ui, 423, kCaptionVexa, kButtonsOk | kIconExclamation, source);
            return result;
        }
    }
    std::vector<MeasurementRecord> records;
    const long count = input.GetRecordCount();
    result.codePage = input.CodePage();
    for (long r = 0; r < count; ++r) {
        if (input.IsDeleted(r))
            continue;
        MeasurementRecord& record = records.emplace_back();
        for (int i = 0; i < positions; ++i) {
            if (columns[static_cast<size_t>(i)] < 0)
                continue;
            int replaced = 0;
            record[SlotOf(settings, i)] = input.ReadCellText(r, columns[static_cast<size_t>(i)], &replaced);
            if (replaced > 0) {
                ++result.replacedValues;
                result.replacedCharacters += replaced;
            }
        }
    }
    input.Close();
    AddRecords(ui, settings, records, result);
    return result;
}

ImportResult ImportDelimited(UserInteraction* ui, const ImportSettings& settings)
{
    ImportResult result;
    std::string text;
    if (!ReadInput(ui, settings.inputPath, text))
        return result;
    size_t position = 0;
    std::vector<std::string> fields;
    const int n = SplitDelimitedLine(text, position, settings.delimiter, nullptr);
    if (n == 0) {
        DisplayErrorMessage(ui, 419, kCaptionVexa, kButtonsOk | kIconExclamation);
        return result;
    }
    const int positions = PositionCount(settings);
    const MeasurementFieldTable table(2011);
    std::vector<int> numbers(static_cast<size_t>(positions), 0);
    std::string beyond;
    for (int i = 0; i < positions; ++i) {
        const int number = PositiveNumber(Source(settings, i));
        if (number > n)
            beyond += FormatText("Field #%d (%.*s)\n", number, static_cast<int>(table.GetName(SlotOf(settings, i)).size()),
                                 table.GetName(SlotOf(settings, i)).data());
        else
            numbers[static_cast<size_t>(i)] = number;
    }
    if (!beyond.empty() &&
        DisplayErrorMessage(ui, 420, kCaptionVexa, kButtonsYesNo | kIconExclamation, n, beyond) != Answer::Yes)
        return result;

    std::vector<MeasurementRecord> records;
    position = 0;
    while (SplitDelimitedLine(text, position, settings.delimiter, &fields) > 0) {
        MeasurementRecord& record = records.emplace_back();
        for (int i = 0; i < positions; ++i) {
            const int number = numbers[static_cast<size_t>(i)];
            if (number > 0 && static_cast<size_t>(number) <= fields.size())
                record[SlotOf(settings, i)] = fields[static_cast<size_t>(number) - 1];
        }
    }
    AddRecords(ui, settings, records, result);
    return result;
}

ImportResult ImportFixedColumn(UserInteraction* ui, const ImportSettings& settings)
{
    ImportResult result;
    const int positions = PositionCount(settings);
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(positions), {0, 0});
    for (int i = 0; i < positions; ++i) {
        const int start = PositiveNumber(Source(settings, i));
        if (start == 0)
            continue;
        const int size = i < static_cast<int>(settings.sizes.size()) ? PositiveNumber(settings.sizes[static_cast<size_t>(i)]) : 0;
        if (size == 0) {
            DisplayErrorMessage(ui, 421, kCaptionVexaError, kButtonsOk | kIconStop, i + 1, start);
            return result;
        }
        spans[static_cast<size_t>(i)] = {start, size};
    }
    std::string text;
    if (!ReadInput(ui, settings.inputPath, text))
        return result;

    std::vector<MeasurementRecord> records;
    bool pastLine = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + at, end - at);
        if (line.size() > kMaxFixedLine) {
            line = line.substr(0, kMaxFixedLine);
            at += kMaxFixedLine;
        } else {
            at = next;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        MeasurementRecord& record = records.emplace_back();
        for (int i = 0; i < positions; ++i) {
            const auto [start, size] = spans[static_cast<size_t>(i)];
            if (start == 0)
                continue;
            if (static_cast<size_t>(start) > line.size()) {
                pastLine = true;
                continue;
            }
            std::string value(line.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(size)));
            while (!value.empty() && (value.back() == ' ' || value.back() == '\r' || value.back() == '\n'))
                value.pop_back();
            record[SlotOf(settings, i)] = std::move(value);
        }
    }
    AddRecords(ui, settings, records, result);
    if (pastLine)
        DisplayErrorMessage(ui, 422, kCaptionVexa, kButtonsOk | kIconInformation);
    return result;
}

}  // namespace

std::string ImportInputText(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8ToCp1252(bytes.substr(3));
    return std::string(bytes);
}

int SplitDelimitedLine(std::string_view text, size_t& position, char delimiter, std::vector<std::string>* fields)
{
    if (fields)
        fields->clear();
    if (delimiter == '\0')
        return 0;
    std::string_view line;
    for (;;) {
        while (position < text.size() && (text[position] == '\r' || text[position] == '\n'))
            ++position;
        if (position >= text.size())
            return 0;
        size_t end = text.find_first_of("\r\n", position);
        if (end == std::string_view::npos)
            end = text.size();
        line = text.substr(position, end - position);
        position = end;
        if (line.find_first_not_of(" \t") != std::string_view::npos)
            break;
    }
    // An odd count of double quotes: the last one is an ordinary character.
    size_t quotes = 0;
    size_t lastQuote = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '"') {
            ++quotes;
            lastQuote = i;
        }
    const size_t literalQuote = quotes % 2 == 1 ? lastQuote : std::string_view::npos;

    int count = 0;
    std::string field;
    const auto emit = [&]() {
        while (!field.empty() && field.back() == ' ')
            field.pop_back();
        if (fields)
            fields->push_back(field);
        field.clear();
        ++count;
    };
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '"' && i != literalQuote)
            quoted = !quoted;
        else if (ch == delimiter && !quoted)
            emit();
        else if (ch == ' ' && field.empty())
            continue;
        else
            field += ch;
    }
    emit();
    return count;
}

ImportResult ImportExternalFile(UserInteraction* ui, ImportFileType type, const ImportSettings& settings)
{
    if (settings.sources.empty() || settings.sources[0].empty()) {
        DisplayErrorMessage(ui, 425, kCaptionVexa, kButtonsOk | kIconExclamation);
        return {};
    }
    if (!CheckOutputPath(ui, settings.outputPath))
        return {};
    switch (type) {
    case ImportFileType::Dbase: return ImportDbase(ui, settings);
    case ImportFileType::Delimited: return ImportDelimited(ui, settings);
    case ImportFileType::FixedColumn: return ImportFixedColumn(ui, settings);
    }
    return {};
}

std::string ImportResultText(const ImportResult& result)
{
    const std::array<FormatArg, 1> count{FormatArg(result.added)};
    std::string text = ComposeMessageText(-424, count);
    if (result.skipped > 0)
        text += FormatText("\n\n%d records were not imported, because their measurement name was empty.", result.skipped);
    if (result.replacedValues > 0)
        text += FormatText("\n\n%d values held %d characters of code page %d that the measurement database cannot "
                           "hold; each such character was imported as '?'.",
                           result.replacedValues, result.replacedCharacters, result.codePage);
    if (result.notImported.empty())
        return text;
    text += "\n\nThe following measurements were not imported into the database, because they already existed in "
            "the VEXA database, or were duplicates:\n\n";
    for (const std::string& name : result.notImported)
        text += "\t" + name + "\n";
    return text;
}

}  // namespace vexa
