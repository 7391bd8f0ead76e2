// src/toolkit/guarded_file.cpp: guarded opening of files for writing, backups, path parts and filter extensions.
#include "toolkit/guarded_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/text_format.h"
#include "toolkit/file_helpers.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr const char* kBackupCaption = "ERROR: Unable To Create Backup File";
constexpr const char* kOpenCaption = "Unable To Open File";

// The wait cursor for the lifetime of the object, when there is someone to show it to.
class WaitCursorScope {
public:
    explicit WaitCursorScope(UserInteraction* ui) : ui_(ui)
    {
        if (ui_ != nullptr)
            ui_->SetWaitCursor(true);
    }
    ~WaitCursorScope()
    {
        if (ui_ != nullptr)
            ui_->SetWaitCursor(false);
    }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    UserInteraction* ui_;
};

size_t FileNameStart(std::string_view path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// Copies |path| into |backup| byte for byte; a copy that could not be completed is removed again.
bool CopyToBackup(FileStream& original, const std::string& backup)
{
    FileStream copy = FileStream::Open(backup, "wb");
    if (!copy)
        return false;
    const bool copied = CopyStream(original, copy);
    if (copy.Close() && copied)
        return true;
    ::unlink(backup.c_str());
    return false;
}

// The overwrite question and the backup before an existing file is written anew; false: leave it alone.
bool MayOverwrite(UserInteraction* ui, const std::string& path, int backupMode)
{
    if (backupMode >= 0 && ui != nullptr) {
        const Answer answer = ShowMessage(ui, "File Already Exists",
                                          FormatText("The file: '%s' already exists\n\nOverwrite?", path.c_str()),
                                          kButtonsYesNo | kIconQuestion);
        if (answer != Answer::Yes)
            return false;
    }
    return backupMode == 0 || MakeBackupFile(ui, path);
}

void ReportOpenFailure(UserInteraction* ui, const std::string& path, int error)
{
    std::string text = FormatText("Unable to open '%s'\n\nReason: %s", path.c_str(), std::strerror(error));
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0)
        text += " (File is Read-Only)";
    ShowMessage(ui, kOpenCaption, text, kIconStop);
}


std::string PatternExtension(std::string_view patterns)
{
    const std::string_view first = patterns.substr(0, patterns.find(';'));
    const size_t dot = first.find('.');
    if (dot == std::string_view::npos)
        return {};
    const std::string_view extension = first.substr(dot + 1);
    if (extension.find('*') != std::string_view::npos)
        return {};
    return std::string(extension);
}

}  // namespace

FileStream OpenFileGuarded(UserInteraction* ui, const std::string& path, const char* mode, int backupMode)
{
    if (path.empty() || mode == nullptr) {
        if (backupMode >= 0)
            ShowMessage(ui, kOpenCaption, "No pathname was entered", kIconExclamation);
        return {};
    }
    if (std::strchr(mode, 'w') != nullptr && FileExists(path) && !MayOverwrite(ui, path, backupMode))
        return {};
    FileStream stream = FileStream::Open(path, mode);
    if (!stream)
        ReportOpenFailure(ui, path, errno);
    return stream;
}

std::string BackupFileName(const std::string& path)
{
    const size_t nameStart = FileNameStart(path);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return path + ".bak";
    return path.substr(0, dot) + ".bak";
}

bool MakeBackupFile(UserInteraction* ui, const std::string& path)
{
    const WaitCursorScope waitCursor(ui);
    FileStream original = FileStream::Open(path, "rb");
    if (!original) {
        ShowMessage(ui, kBackupCaption, FormatText("Unable to read '%s'.", path.c_str()), kIconStop);
        return false;
    }
    const std::string backup = BackupFileName(path);
    if (backup == path) {
        ShowMessage(ui, kBackupCaption, "Unable to create backup file. File names are the same.", kIconStop);
        return false;
    }
    if (CopyToBackup(original, backup))
        return true;
    // Without anyone to ask, a missing backup never lets the old file be overwritten.
    const std::string question = FormatText(
        "Unable to create backup file '%s'\n\nUnable to save contents of original file (%s) to backup file.\n\n"
        "Continue anyway?",
        backup.c_str(), path.c_str());
    return ShowMessage(ui, kBackupCaption, question, kButtonsYesNo | kIconQuestion) == Answer::Yes;
}

bool FileExists(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

bool IsBinaryStream(const FileStream& stream)
{
    return stream && stream.IsBinary();
}

int SplitPath(std::string_view path, std::string* drive, std::string* folder, std::string* fileName,
              std::string* extension)
{
    for (std::string* part : {drive, folder, fileName, extension}) {
        if (part != nullptr)
            part->clear();
    }
    int flags = 0;
    if (path.size() >= 2 && path[1] == ':') {
        if (drive != nullptr)
            *drive = path.substr(0, 2);
        flags |= kSplitPathDrive;
        path.remove_prefix(2);
    }
    const size_t nameStart = FileNameStart(path);
    if (nameStart > 0) {
        if (folder != nullptr)
            *folder = path.substr(0, nameStart);
        flags |= kSplitPathFolder;
    }
    std::string_view name = path.substr(nameStart);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        if (extension != nullptr)
            *extension = name.substr(dot + 1);
        flags |= kSplitPathExtension;
        name = name.substr(0, dot);
    }
    if (!name.empty()) {
        if (fileName != nullptr)
            *fileName = name;
        flags |= kSplitPathFileName;
    }
    return flags;
}

int FilterExtension(std::string& extension, std::string_view filter, int index)
{
    const std::vector<std::string_view> texts = FilterTexts(filter);
    const int entries = static_cast<int>(texts.size() / 2);
    if (index >= 1) {
        extension.clear();
        if (index > entries)
            return 0;
        extension = PatternExtension(texts[static_cast<size_t>(index) * 2 - 1]);
        return index;
    }
    if (extension.empty())
        return 0;
    for (int entry = 1; entry <= entries; ++entry) {
        if (EqualNoCase(PatternExtension(texts[static_cast<size_t>(entry) * 2 - 1]), extension))
            return entry;
    }
    return 0;
}

std::vector<std::string_view> FilterTexts(std::string_view filter)
{
    std::vector<std::string_view> texts;
    size_t start = 0;
    while (start < filter.size()) {
        size_t end = filter.find_first_of(std::string_view("\0\n", 2), start);
        if (end == std::string_view::npos)
            end = filter.size();
        if (end == start)
            break;
        texts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    return texts;
}

}  // namespace vexa
