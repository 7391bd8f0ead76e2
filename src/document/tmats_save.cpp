// src/document/tmats_save.cpp: building the TMATS file from the work files and saving it.
#include "document/tmats_save.h"
#include "document/tmats_split.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/log_text.h"
#include "document/messages.h"
#include "document/progress_pacing.h"
#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/file_helpers.h"
#include "toolkit/guarded_file.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgUnableToReadWorkFile = 407;
// The header comment: the text line, between two rules of '*' as long as the text.
constexpr const char* kHeaderFormat = "This file %s on %s at %s by the Vexa Software;";
constexpr std::string_view kHeaderStart = "This file ";
constexpr std::string_view kHeaderEnd = " by the Vexa Software;";
constexpr std::string_view kCommentStart = "COMMENT: ";
constexpr const char* kSaveFailedFormat = "Unable to save '%s'\n\nReason: %s\n\nThe file on disk was not changed.";

// One place of the saved file's group order. Numbered labels end where the group number follows.
struct SavePlace {
    char letter;
    bool numbered;
    const char* label;
    const char* groupName;  // in message 407
};

constexpr SavePlace kSavePlaces[] = {
    {'G', false, "Saving General Information", "General Information"},
    {'T', true, "Saving RF Attributes - Data source ", "Transmission Attributes"},
    {'R', true, "Saving Tape Attributes - Data source ", "Tape Data Source"},
    {'M', true, "Saving Multiplex/Modulation Attributes - Data source ", "Multiplex/Modulation Attributes"},
    {'P', true, "Saving PCM Format Attributes - Data link ", "PCM Format Information"},
    {'D', true, "Saving PCM Measurement Attributes - Data link #", "PCM Measurement"},
    {'B', true, "Saving 1553 Bus Attributes - Data link ", "1553 Bus Attributes"},
    {'S', true, nullptr, nullptr},  // words by edition: see PlaceWords
    {'A', true, "Saving PAM Attributes - Data link ", "PAM Attributes"},
    {'C', false, nullptr, nullptr},  // written by the conversion store (StoreSaveHooks)
    {'H', false, "Saving Airborne Hardware Attributes", "H-Section (Airborne Hardware)"},
    {'V', true, "Saving Vendor Specific Attributes - Data source ", "Vendor Specific Attributes"},
};

[[nodiscard]] bool EditionHasGroup(char letter, int edition)
{
    if (letter == 'S')
        return HasMessageGroups(edition);
    if (letter == 'V')
        return HasVendorGroups(edition);
    return true;
}

// Label start and group name of a place; S groups carry packets before 106-09, message data after.
void PlaceWords(const SavePlace& place, int edition, std::string& label, std::string& groupName)
{
    if (place.letter == 'S') {
        groupName = edition < 2009 ? "Packet Attributes" : "Message Data Attributes";
        label = "Saving " + groupName + " - Data link ";
        return;
    }
    label = place.label;
    groupName = place.groupName;
}


[[nodiscard]] std::string HeaderRule(std::string_view text)
{
    return std::string(kCommentStart) + std::string(text.size() - 1, '*') + ";";
}

[[nodiscard]] std::string ErrorText(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

[[nodiscard]] bool IsSkippedBeforeCommand(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1A' || c == '\0';
}

[[nodiscard]] bool Holds(std::string_view text, char c)
{
    return std::memchr(text.data(), c, text.size()) != nullptr;
}

[[nodiscard]] bool WriteBlock(FileStream& out, std::string& block)
{
    const bool written = out.Write(block);
    block.clear();
    return written;
}

// Line breaks as the reader gives them (LF stored as CR LF, one CR for a doubled one), NULs dropped.
void AppendNormalised(std::string_view text, std::string& command)
{
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            if (command.empty() || command.back() != '\r')
                command += '\r';
            if (c == '\n')
                command += '\n';
        } else if (c != '\0') {
            command += c;
        }
    }
}

// Reads the commands of a work file by the reader's rules (leading blanks, tabs, line breaks, 0x1A and
// NULs skipped; line breaks as CR LF; blanks before the final ';' removed), but keeps comment
// commands: the G group's header is one. Work files hold one command per line, so a whole command
// is taken at once up to its ';': straight from the stream's buffer when it holds the ';', else
// through getdelim.
class WorkCommandReader {
public:
    WorkCommandReader() = default;
    ~WorkCommandReader() { std::free(buffer_); }
    WorkCommandReader(const WorkCommandReader&) = delete;
    WorkCommandReader& operator=(const WorkCommandReader&) = delete;

    // The next command with its ';'; false at the end of the file (an unfinished command is lost).
    [[nodiscard]] bool Next(FILE* file, std::string& command)
    {
        std::string_view piece = BufferedInput(file);
        const void* end = piece.empty() ? nullptr : std::memchr(piece.data(), ';', piece.size());
        if (end != nullptr) {
            piece = piece.substr(0, static_cast<size_t>(static_cast<const char*>(end) - piece.data()) + 1);
            ConsumeBuffered(file, piece.size());
        } else {
            const ssize_t got = ::getdelim(&buffer_, &capacity_, ';', file);
            if (got <= 0 || buffer_[got - 1] != ';')
                return false;
            piece = std::string_view(buffer_, static_cast<size_t>(got));
        }
        while (IsSkippedBeforeCommand(piece.front()))
            piece.remove_prefix(1);
        command.clear();
        if (!Holds(piece, '\r') && !Holds(piece, '\n') && !Holds(piece, '\0'))
            command.assign(piece);
        else
            AppendNormalised(piece, command);
        if (command.size() > 2) {
            const size_t keep = command.find_last_not_of(' ', command.size() - 2);
            command.erase(keep + 1, command.size() - 2 - keep);
        }
        return true;
    }

private:
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
};

[[nodiscard]] long FileSize(const FileStream& file)
{
    struct stat info {};
    return ::fstat(::fileno(file.Get()), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// Copies one work file into the output; |mustExist| for the G group, which every file has.
[[nodiscard]] CopyResult WriteGroupFile(UserInteraction* ui, FileStream& out, const std::string& name,
                                        const std::string& label, const std::string& groupName, bool mustExist,
                                        unsigned& lineCounter, int* writeError)
{
    FileStream in = OpenWorkFile("%s", "rb", name.c_str());
    if (!in && errno == ENOENT && !mustExist)
        return CopyResult::Copied;
    CopyResult result = in ? CopyGroupFile(ui, in, out, label, lineCounter) : CopyResult::ReadFailed;
    if (result == CopyResult::WriteFailed && writeError != nullptr)
        *writeError = errno;
    if (result == CopyResult::ReadFailed)
        (void)DisplayErrorMessage(ui, kMsgUnableToReadWorkFile, kCaptionErrorSavingTmats, kIconExclamation,
                                  groupName, name);
    return result;
}

[[nodiscard]] CopyResult WritePlace(UserInteraction* ui, FileStream& out, const SavePlace& place, int edition,
                                    unsigned& lineCounter, int* writeError)
{
    std::string label;
    std::string groupName;
    PlaceWords(place, edition, label, groupName);
    if (!place.numbered)
        return WriteGroupFile(ui, out, GroupWorkFileName(place.letter, 0), label, groupName, place.letter == 'G',
                              lineCounter, writeError);
    for (int n = 1; n <= kMaxGroupNumber; ++n) {
        const CopyResult result = WriteGroupFile(ui, out, GroupWorkFileName(place.letter, n),
                                                 label + std::to_string(n), groupName, false, lineCounter, writeError);
        if (result != CopyResult::Copied)
            return result;
    }
    return CopyResult::Copied;
}

// Writes |writeTop| and then the old contents of the G work file into a new file that replaces it,
// so that a failure leaves the G work file as it was. True when there is no G work file.
[[nodiscard]] bool PrependToGeneral(const std::string& path, const std::function<bool(FileStream&)>& writeTop)
{
    if (!FileExists(path))
        return true;
    const std::string temp = path + "tmp";
    FileStream top = FileStream::Open(temp, "w");
    bool ok = top && writeTop(top);
    ok = top.Close() && ok;
    ok = ok && AppendFileToFile(path, temp);
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temp.c_str());
    return false;
}

// The file a save replaces: a symbolic link is followed, so that the link stays and its file changes.
[[nodiscard]] std::string ResolvedTarget(const std::string& path)
{
    struct stat info {};
    std::error_code error;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

// Refuses a target that is a folder, no regular file, or read-only (reported).
[[nodiscard]] bool CheckTarget(UserInteraction* ui, const std::string& path, const std::string& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0)
        return true;
    if (S_ISDIR(info.st_mode)) {
        ReportSaveFailure(ui, path, ErrorText(EISDIR));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        ReportSaveFailure(ui, path, "It is not a regular file.");
        return false;
    }
    if (IsFileReadOnly(target)) {
        ReportSaveFailure(ui, path, ErrorText(EACCES) + " (File is Read-Only)");
        return false;
    }
    return true;
}

// Names the groups that the edition keeps out of the file in the error log, and shows it.
void ReportGroupsKeptOut(UserInteraction* ui, const std::string& path)
{
    const int edition = Globals().documentEdition;
    const std::vector<std::string> keptOut = GroupsKeptOut(edition);
    if (keptOut.empty())
        return;
    std::vector<std::string> lines{FormatText(
        "An IRIG 106-%2.2d file holds no S groups (they start with 106-05) and no V groups (they start with "
        "106-04). These groups of the open document were not written to the file:",
        YearToIrigRev(edition))};
    for (const std::string& name : keptOut)
        lines.push_back("    " + name);
    WriteTextToLog(kErrorLogName, kCaptionVexaWarning, lines);
    ShowErrorLog(ui, kErrorLogName, nullptr, path);
}

}  // namespace

void ReportSaveFailure(UserInteraction* ui, const std::string& path, const std::string& reason)
{
    (void)DisplayMessage(ui, kSaveFailedFormat, kCaptionErrorSavingTmats, kButtonsOk | kIconStop, path, reason);
}

bool IsBackupEnabled()
{
    const std::string& ini = Globals().iniPath;
    return ini.empty() || GetProfileInt(kSectionVexa, kKeyCreateBackup, 1, ini) != 0;
}

bool UpdateGeneralFileName()
{
    const AppGlobals& globals = Globals();
    if (!HasFileNameCommand(globals.documentEdition))
        return true;
    const std::string path = WorkFilePath("%s", kWorkFileGeneral);
    if (path.empty())
        return false;
    // A value is Windows-1252 text and can hold neither the command's end nor a line break.
    std::string name = FileNameToCp1252(PathFileName(globals.currentFile));
    for (char& c : name) {
        if (c == ';' || c == '\r' || c == '\n')
            c = '_';
    }
    if (Reader().ReplaceValue(path, "G\\FN", nullptr, name.c_str()))
        return true;
    {
        // ReplaceValue also answers false when it could not rewrite the file: then G\FN is there.
        FileStream general = OpenWorkFile("%s", "rb", kWorkFileGeneral);
        if (general && Reader().FindValue(nullptr, general, "G\\", "FN", 0) != nullptr)
            return false;
    }
    return PrependToGeneral(path, [&name](FileStream& top) {
        return name.empty() || WriteTmatsAttribute(top, "G\\", "FN", name.c_str());
    });
}

bool WriteGeneralHeader()
{
    const AppGlobals& globals = Globals();
    if (!HasHeaderComment(globals.documentEdition))
        return true;
    const std::string path = WorkFilePath("%s", kWorkFileGeneral);
    if (path.empty())
        return false;
    (void)Reader().ReplaceValue(path, "COMMENT", nullptr, nullptr);
    const std::string text = FormatText(kHeaderFormat, globals.newFile ? "created" : "saved", DateText().c_str(),
                                        TimeText().c_str());
    const std::string rule = HeaderRule(text);
    return PrependToGeneral(path, [&](FileStream& top) {
        return top.WriteLine(rule) && top.WriteLine(std::string(kCommentStart) + text) && top.WriteLine(rule);
    });
}

bool IsGeneralHeader(std::span<const std::string> comments)
{
    if (comments.size() != 3 || comments[0] != comments[2] || !comments[1].starts_with(kCommentStart))
        return false;
    const std::string_view text = std::string_view(comments[1]).substr(kCommentStart.size());
    return text.starts_with(kHeaderStart) && text.ends_with(kHeaderEnd) && comments[0] == HeaderRule(text);
}

CopyResult CopyGroupFile(UserInteraction* ui, FileStream& workFile, FileStream& out, const std::string& label,
                         unsigned& lineCounter)
{
    constexpr size_t kBlockSize = 64 * 1024;  // written in blocks: one write per command costs too much
    const long size = FileSize(workFile);
    WorkCommandReader reader;
    std::string command;
    std::string block;
    SetBusyText(ui, label);
    while (reader.Next(workFile.Get(), command)) {
        if (CancelRequested(ui))
            return CopyResult::Cancelled;
        UnescapeNewlines(command);
        block += command;
        block += out.LineEnd();
        if (block.size() >= kBlockSize && !WriteBlock(out, block))
            return CopyResult::WriteFailed;
        ++lineCounter;
        if (ui != nullptr && OncePerSecond()) {
            SetStatusText(ui, 2, FormatText("%s Line: %u", label.c_str(), lineCounter));
            SetProgress(ui, size > 0 ? static_cast<int>(100.0 * ::ftello(workFile.Get()) / size) : 0);
        }
    }
    if (std::ferror(workFile.Get()) != 0)
        return CopyResult::ReadFailed;
    if (!WriteBlock(out, block))
        return CopyResult::WriteFailed;
    (void)workFile.Close();
    return CopyResult::Copied;
}

CopyResult WriteTmatsGroups(UserInteraction* ui, FileStream& out, int* writeError, std::span<const StoreSaveHooks> stores)
{
    const int edition = Globals().documentEdition;
    unsigned lineCounter = 0;
    for (const SavePlace& place : kSavePlaces) {
        if (!EditionHasGroup(place.letter, edition))
            continue;
        const auto store = std::find_if(stores.begin(), stores.end(),
                                        [&place](const StoreSaveHooks& s) { return s.letter == place.letter; });
        CopyResult result = CopyResult::Copied;
        if (store != stores.end())
            result = store->write ? store->write(ui, out, writeError) : CopyResult::Copied;
        else if (place.label != nullptr || place.letter == 'S')
            result = WritePlace(ui, out, place, edition, lineCounter, writeError);
        if (result != CopyResult::Copied)
            return result;
    }
    return CopyResult::Copied;
}

std::vector<std::string> GroupsKeptOut(int edition)
{
    std::vector<std::string> names;
    for (const char letter : {'S', 'V'}) {
        if (EditionHasGroup(letter, edition))
            continue;
        for (int n = 1; n <= kMaxGroupNumber; ++n) {
            const std::string name = GroupWorkFileName(letter, n);
            if (WorkFileExists("%s", name.c_str()))
                names.push_back(name);
        }
    }
    return names;
}

bool BuildTmatsFile(UserInteraction* ui, const std::string& outputPath, bool backupAsked,
                    std::span<const StoreSaveHooks> stores)
{
    if (outputPath.empty()) {
        ReportSaveFailure(ui, outputPath, "No file name was given.");
        return false;
    }
    const std::string target = ResolvedTarget(outputPath);
    if (!CheckTarget(ui, outputPath, target))
        return false;
    if (backupAsked && IsBackupEnabled() && FileExists(target) && !MakeBackupFile(ui, target)) {
        if (ui == nullptr)
            ReportSaveFailure(ui, outputPath, "The backup copy of the old file could not be made.");
        return false;
    }
    // A new file beside it renamed over it, or written in place where that cannot keep the user's file
    // (another owner's file, a second name): the file keeps its mode, owner and links.
    UserFileReplacement output(target);
    if (!output) {
        ReportSaveFailure(ui, outputPath, ErrorText(output.Error()));
        return false;
    }
    SetStatusText(ui, 2, "Building TMATS file");
    SetBusyText(ui, "Building TMATS file");
    int writeError = 0;
    const CopyResult result = WriteTmatsGroups(ui, output.Stream(), &writeError, stores);
    SetBusyText(ui, "");
    std::string commitReason;
    const bool saved = result == CopyResult::Copied && output.Commit(&commitReason);
    for (const StoreSaveHooks& store : stores)
        if (store.finish)
            store.finish(ui, saved);
    SetProgress(ui, -1);
    SetStatusText(ui, 2, "");
    if (saved)
        ReportGroupsKeptOut(ui, outputPath);
    else if (result == CopyResult::Copied)
        ReportSaveFailure(ui, outputPath, commitReason);
    else if (result == CopyResult::WriteFailed)
        ReportSaveFailure(ui, outputPath, ErrorText(writeError));
    return saved;
}

}  // namespace vexa
