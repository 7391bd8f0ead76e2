// src/toolkit/guarded_file.cpp: guarded opening of files for writing, backups, path parts and filter extensions.
#include "toolkit/guarded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file_calls.h"
#include "platform/folders.h"
#include "platform/temporary_name.h"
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

// Writes |bytes| into a new file beside |backup| with |mode| and renames it over |backup|: an earlier
// backup stays until the new one is whole. Where no new file may be made beside it (a folder this user
// may not write in), an existing backup that lets no one read more than |mode| does is written in place,
// its old bytes put back when that fails.
bool CopyToBackup(std::string_view bytes, mode_t mode, const std::string& backup)
{
    std::string temporary = TemporaryNameBeside(backup);
    const int fd = SysMakeTemporary(temporary);
    if (fd < 0) {
        struct stat info {};
        return (errno == EACCES || errno == EPERM) && ::stat(backup.c_str(), &info) == 0 &&
               (info.st_mode & ~mode & 0777) == 0 && WriteUserFileInPlace(backup, bytes);
    }
    bool ok = SysChangeMode(fd, mode) == 0 && SysWriteAll(fd, bytes.data(), bytes.size()) && SysSync(fd) == 0;
    ok = SysClose(fd) == 0 && ok;
    ok = ok && SysRename(temporary, backup) == 0;
    if (!ok)
        (void)SysUnlink(temporary);
    return ok;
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


constexpr int kMaxLinkHops = 40;

// The file |path| names, its symbolic links followed; a link to a file not there yet names that file.
// False (|error| set) for a loop of links or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string& target, int& error)
{
    target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::error_code failure;
        const std::filesystem::path link = std::filesystem::read_symlink(target, failure);
        if (failure) {
            error = failure.value();
            return false;
        }
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        target = link.is_absolute() || folder.empty() ? link.string() : (folder / link).string();
    }
    error = ELOOP;
    return false;
}

bool ReadAll(int fd, std::string& bytes, size_t size)
{
    bytes.assign(size, '\0');
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return true;
}

// |bytes| as the whole contents of the open file |fd|, synced; false with errno set.
bool WriteWholeAt(int fd, std::string_view bytes)
{
    return SysWriteAllAt(fd, bytes.data(), bytes.size(), 0) && SysTruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           SysSync(fd) == 0;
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
    FileContents original;
    struct stat info {};
    if (!original.Load(path) || ::stat(path.c_str(), &info) != 0) {
        ShowMessage(ui, kBackupCaption, FormatText("Unable to read '%s'.", path.c_str()), kIconStop);
        return false;
    }
    const std::string backup = BackupFileName(path);
    if (backup == path) {
        ShowMessage(ui, kBackupCaption, "Unable to create backup file. File names are the same.", kIconStop);
        return false;
    }
    // The copy is as private as the file it copies.
    if (CopyToBackup(original.Bytes(), info.st_mode & 0777, backup))
        return true;
    // Without anyone to ask, a missing backup never lets the old file be overwritten.
    const std::string question = FormatText(
        "Unable to create backup file '%s'\n\nUnable to save contents of original file (%s) to backup file.\n\n"
        "Continue anyway?",
        backup.c_str(), path.c_str());
    return ShowMessage(ui, kBackupCaption, question, kButtonsYesNo | kIconQuestion) == Answer::Yes;
}

bool IsWriteProtected(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

bool WriteUserFileInPlace(const std::string& target, std::string_view bytes, std::string* reason)
{
    const auto fail = [&](std::string text) {
        if (reason != nullptr)
            *reason = std::move(text);
        return false;
    };
    const int fd = SysOpen(target, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(std::strerror(errno));
    struct stat info {};
    std::string old;
    errno = 0;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !ReadAll(fd, old, static_cast<size_t>(info.st_size))) {
        const int error = errno;
        (void)SysClose(fd);
        return fail(error != 0 ? std::strerror(error) : "It is not a regular file.");
    }
    if (WriteWholeAt(fd, bytes)) {
        // What fsync has confirmed is written, whatever the close then says.
        (void)SysClose(fd);
        return true;
    }
    std::string why = std::strerror(errno != 0 ? errno : EIO);
    // The old bytes fit in the blocks the file holds already: putting them back needs no room.
    if (!WriteWholeAt(fd, old))
        why += ". Its old contents could not be put back";
    (void)SysClose(fd);
    return fail(why);
}

UserFileReplacement::UserFileReplacement(const std::string& path)
{
    if (path.empty()) {
        error_ = ENOENT;
        return;
    }
    if (!FollowLinks(path, target_, error_))
        return;
    struct stat old {};
    exists_ = ::stat(target_.c_str(), &old) == 0;
    if (!exists_ && errno != ENOENT) {
        error_ = errno;
        return;
    }
    // A file with several names keeps them only when it is written in place.
    inPlace_ = exists_ && old.st_nlink > 1;
    temp_ = TemporaryNameBeside(target_);
    fd_ = SysMakeTemporary(temp_);
    if (fd_ < 0 && exists_ && (errno == EACCES || errno == EPERM)) {
        // No new file may be made beside it: the contents wait in the temporary folder.
        inPlace_ = true;
        temp_ = TemporaryFolder() + "/VexaReplacement-XXXXXX";
        fd_ = SysMakeTemporary(temp_);
    }
    if (fd_ < 0) {
        error_ = errno;
        temp_.clear();
        return;
    }
    // The new file takes the old one's owner and group, or the old file is written in place.
    struct stat made {};
    if (exists_ && !inPlace_ && (::fstat(fd_, &made) != 0 || made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        SysChangeOwner(fd_, old.st_uid, old.st_gid) != 0)
        inPlace_ = true;
    if (!inPlace_ && SysChangeMode(fd_, exists_ ? old.st_mode & 07777 : ReplacementFileMode(target_)) != 0) {
        error_ = errno;
        return;
    }
    stream_ = FileStream::OverDescriptor(fd_, target_);
    error_ = stream_ ? 0 : errno;
}

UserFileReplacement::~UserFileReplacement()
{
    (void)stream_.Close();
    if (fd_ >= 0)
        (void)SysClose(fd_);
    if (!temp_.empty())
        (void)SysUnlink(temp_);
}

bool UserFileReplacement::Commit(std::string* reason)
{
    const auto fail = [&](int code) {
        if (reason != nullptr)
            *reason = std::strerror(code != 0 ? code : EIO);
        return false;
    };
    if (!stream_)
        return fail(error_);
    errno = 0;
    if (!stream_.Close() || SysSync(fd_) != 0)
        return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (SysClose(fd) != 0)
        return fail(errno);
    if (!inPlace_) {
        if (SysRename(temp_, target_) == 0) {
            temp_.clear();
            return true;
        }
        const int error = errno;
        // A folder that lets no one replace another's file (the sticky bit) still lets it be written.
        if (!exists_ || (error != EACCES && error != EPERM))
            return fail(error);
    }
    FileContents contents;
    if (!contents.Load(temp_))
        return fail(errno);
    return WriteUserFileInPlace(target_, contents.Bytes(), reason);
}

namespace {

// Why the existing user's file |target| (|info| its status) may not be written, or empty.
std::string RefusalOf(const std::string& target, const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return "It is a folder.";
    if (!S_ISREG(info.st_mode))
        return "It is not a regular file.";
    if (IsWriteProtected(target))
        return std::string(std::strerror(EACCES)) + " (File is Read-Only)";
    return {};
}

// The file the user's |path| names (its links followed) in |target|, whether it |exists| and its status;
// answers why it may not be written, or empty.
std::string ResolveUserFile(const std::string& path, std::string& target, struct stat& info, bool& exists)
{
    exists = false;
    if (path.empty())
        return "No file was named.";
    int linkError = 0;
    if (!FollowLinks(path, target, linkError))
        return std::strerror(linkError);
    exists = ::stat(target.c_str(), &info) == 0;
    if (!exists)
        return errno == ENOENT ? std::string() : std::strerror(errno);
    return RefusalOf(target, info);
}

}  // namespace

std::string UserFileRefusal(const std::string& path)
{
    std::string target;
    struct stat info {};
    bool exists = false;
    return path.empty() ? std::string() : ResolveUserFile(path, target, info, exists);
}

bool ReplaceUserFile(const std::string& path, std::string_view bytes, std::string* reason)
{
    const auto fail = [&](std::string text) {
        if (reason != nullptr)
            *reason = std::move(text);
        return false;
    };
    std::string target;
    struct stat old {};
    bool exists = false;
    if (std::string refusal = ResolveUserFile(path, target, old, exists); !refusal.empty())
        return fail(std::move(refusal));
    // A file with several names is written in place straight from the bytes; so is one in a folder
    // where no new file may be made, when the temporary folder takes none either.
    if (exists && old.st_nlink > 1)
        return WriteUserFileInPlace(target, bytes, reason);
    UserFileReplacement replacement(target);
    if (!replacement) {
        const int error = replacement.Error();
        if (exists && (error == EACCES || error == EPERM))
            return WriteUserFileInPlace(target, bytes, reason);
        return fail(std::strerror(error != 0 ? error : EIO));
    }
    errno = 0;
    if (!replacement.Stream().Write(bytes))
        return fail(std::strerror(errno != 0 ? errno : EIO));
    return replacement.Commit(reason);
}

bool AppendToUserFile(const std::string& path, std::string_view bytes, std::string* reason)
{
    const auto fail = [&](std::string text) {
        if (reason != nullptr)
            *reason = std::move(text);
        return false;
    };
    std::string target;
    struct stat info {};
    bool exists = false;
    if (std::string refusal = ResolveUserFile(path, target, info, exists); !refusal.empty())
        return fail(std::move(refusal));
    // Opened without waiting: a FIFO put in its place meanwhile is refused below, not waited on.
    const int created = exists ? 0 : O_CREAT | O_EXCL;
    const int fd = SysOpen(target, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | created, 0666);
    if (fd < 0)
        return fail(errno == ENXIO ? std::string("It is not a regular file.") : std::strerror(errno));
    struct stat opened {};
    const bool known = ::fstat(fd, &opened) == 0;
    const int error = errno;
    if (!known || !S_ISREG(opened.st_mode)) {
        (void)SysClose(fd);
        return fail(known ? "It is not a regular file." : std::strerror(error));
    }
    if (SysWriteAll(fd, bytes.data(), bytes.size()) && SysSync(fd) == 0) {
        // What fsync has confirmed is written, whatever the close then says.
        (void)SysClose(fd);
        return true;
    }
    std::string why = std::strerror(errno != 0 ? errno : EIO);
    // A cut append would read as entries of its own: the file is cut back to what it held, and a file
    // made for it goes again.
    const bool takenOut = exists ? SysTruncate(fd, opened.st_size) == 0 && SysSync(fd) == 0 : true;
    (void)SysClose(fd);
    if (!takenOut || (!exists && SysUnlink(target) != 0))
        why += ". What was written of it could not be taken out again";
    return fail(why);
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
