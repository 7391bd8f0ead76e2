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

bool WriteAllAt(int fd, std::string_view bytes, off_t offset)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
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

// Writes the file in place: the old bytes are held while the new ones go over them and are put back
// when that fails.
bool WriteInPlace(const std::string& target, std::string_view bytes, std::string& reason)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    std::string old;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ReadAll(fd, old, static_cast<size_t>(info.st_size));
    if (!ok) {
        reason = errno != 0 ? std::strerror(errno) : "It is not a regular file.";
        ::close(fd);
        return false;
    }
    errno = 0;
    ok = WriteAllAt(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        reason = std::strerror(errno != 0 ? errno : EIO);
        const bool putBack = WriteAllAt(fd, old, 0) && ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 &&
                             ::fsync(fd) == 0;
        if (!putBack)
            reason += ". Its old contents could not be put back";
    }
    if (::close(fd) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    return ok;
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

bool IsWriteProtected(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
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
    int fd = ::mkstemp(temp_.data());
    if (fd < 0 && exists_ && (errno == EACCES || errno == EPERM)) {
        // No new file may be made beside it: the contents wait in the temporary folder.
        inPlace_ = true;
        temp_ = TemporaryFolder() + "/VexaReplacement-XXXXXX";
        fd = ::mkstemp(temp_.data());
    }
    if (fd < 0) {
        error_ = errno;
        temp_.clear();
        return;
    }
    // The new file takes the old one's owner and group, or the old file is written in place.
    struct stat made {};
    if (exists_ && !inPlace_ && (::fstat(fd, &made) != 0 || made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        inPlace_ = true;
    if (!inPlace_ && ::fchmod(fd, exists_ ? old.st_mode & 07777 : ReplacementFileMode(target_)) != 0) {
        error_ = errno;
        ::close(fd);
        return;
    }
    stream_ = FileStream::Open(temp_, "wb");
    error_ = stream_ ? 0 : errno;
    // The stream must be the file just made, not something put in its place meanwhile.
    struct stat opened {};
    if (stream_ && (::fstat(fd, &made) != 0 || ::fstat(::fileno(stream_.Get()), &opened) != 0 ||
                    made.st_ino != opened.st_ino || made.st_dev != opened.st_dev)) {
        stream_ = FileStream();
        error_ = EEXIST;
    }
    ::close(fd);
}

UserFileReplacement::~UserFileReplacement()
{
    (void)stream_.Close();
    if (!temp_.empty())
        ::unlink(temp_.c_str());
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
    bool ok = std::fflush(stream_.Get()) == 0 && ::fsync(::fileno(stream_.Get())) == 0;
    int error = errno;
    if (!stream_.Close() && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        return fail(error);
    if (!inPlace_) {
        if (::rename(temp_.c_str(), target_.c_str()) == 0) {
            temp_.clear();
            return true;
        }
        error = errno;
        // A folder that lets no one replace another's file (the sticky bit) still lets it be written.
        if (!exists_ || (error != EACCES && error != EPERM))
            return fail(error);
    }
    FileContents contents;
    if (!contents.Load(temp_))
        return fail(errno);
    std::string why;
    if (WriteInPlace(target_, contents.Bytes(), why))
        return true;
    if (reason != nullptr)
        *reason = why;
    return false;
}

bool ReplaceUserFile(const std::string& path, std::string_view bytes, std::string* reason)
{
    const auto fail = [&](std::string text) {
        if (reason != nullptr)
            *reason = std::move(text);
        return false;
    };
    if (path.empty())
        return fail("No file was named.");
    std::string target;
    int linkError = 0;
    if (!FollowLinks(path, target, linkError))
        return fail(std::strerror(linkError));
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(std::strerror(errno));
    if (exists && S_ISDIR(old.st_mode))
        return fail("It is a folder.");
    if (exists && !S_ISREG(old.st_mode))
        return fail("It is not a regular file.");
    if (exists && IsWriteProtected(target))
        return fail(std::string(std::strerror(EACCES)) + " (File is Read-Only)");
    // A file with several names is written in place straight from the bytes; so is one in a folder
    // where no new file may be made, when the temporary folder takes none either.
    std::string why;
    if (exists && old.st_nlink > 1)
        return WriteInPlace(target, bytes, why) || fail(why);
    UserFileReplacement replacement(target);
    if (!replacement) {
        const int error = replacement.Error();
        if (exists && (error == EACCES || error == EPERM))
            return WriteInPlace(target, bytes, why) || fail(why);
        return fail(std::strerror(error != 0 ? error : EIO));
    }
    errno = 0;
    if (!replacement.Stream().Write(bytes))
        return fail(std::strerror(errno != 0 ? errno : EIO));
    return replacement.Commit(reason);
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
