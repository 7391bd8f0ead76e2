// src/toolkit/file_helpers.cpp: copying and appending files, path parts, folder trees, file patterns, processes.
#include "toolkit/file_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "platform/wildcard.h"

extern char** environ;

namespace vexa {

namespace {

constexpr const char* kSeparators = "/\\";

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// A pattern or path split into its folder part (up to and including the last separator) and its name.
struct PathParts {
    std::string folder;  // as given, with its separators
    std::string name;
};

PathParts SplitFolderAndName(std::string_view path)
{
    const size_t cut = path.find_last_of(kSeparators);
    if (cut == std::string_view::npos)
        return {std::string(), std::string(path)};
    return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

// The folder to open for a folder part: "." when the part is empty.
std::string FolderToScan(const std::string& folderPart)
{
    return folderPart.empty() ? std::string(".") : ToNativeSeparators(folderPart);
}

struct FolderEntry {
    std::string name;
    bool isFolder = false;  // a folder, or a link to one
    bool isLink = false;
};

// The entries of |folder| other than "." and "..", in the order the file system reports them.
// Empty when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return entries;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry item{std::string(name)};
        struct stat info {};
        // The listing gives the kind of most entries; a file system that does not is asked per entry.
        if (entry->d_type != DT_UNKNOWN) {
            item.isLink = entry->d_type == DT_LNK;
            item.isFolder = entry->d_type == DT_DIR;
        } else if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            item.isLink = S_ISLNK(info.st_mode);
            item.isFolder = S_ISDIR(info.st_mode);
        }
        if (item.isLink && ::fstatat(dirFd, entry->d_name, &info, 0) == 0)
            item.isFolder = S_ISDIR(info.st_mode);
        entries.push_back(std::move(item));
    }
    ::closedir(dir);
    return entries;
}

// Removes one file (a link as a link); shows the failure through |ui|. Absent files count as deleted.
bool DeleteOneFile(UserInteraction* ui, const std::string& path)
{
    SyncProfileBeforeFileAccess(path, true);
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    const int error = errno;
    ShowMessage(ui, "ERROR: Unable To Delete File",
                FormatText("Unable to delete: %s\n\n%s", path.c_str(), std::strerror(error)), kIconStop);
    return false;
}

bool DeleteMatchingPattern(UserInteraction* ui, const std::string& pattern)
{
    const PathParts parts = SplitFolderAndName(pattern);
    if (parts.name.empty())
        return true;
    const std::string folder = parts.folder.empty() ? std::string() : ToNativeSeparators(parts.folder);
    if (!HasWildcard(parts.name)) {
        // A plain name needs no scan of the folder (clean-ups delete hundreds of known names), nor a look
        // before the removal: an absent name is done, a folder of that name is left alone.
        const std::string path = folder + parts.name;
        SyncProfileBeforeFileAccess(path, true);
        if (::unlink(path.c_str()) == 0) {
            PumpMessages(ui);
            return true;
        }
        struct stat info {};
        if (errno == ENOENT || errno == ENOTDIR || ::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            return true;
        PumpMessages(ui);
        return DeleteOneFile(ui, path);
    }
    bool allDeleted = true;
    for (const FolderEntry& entry : ListFolder(FolderToScan(parts.folder))) {
        if (!WildcardMatch(parts.name, entry.name))
            continue;
        PumpMessages(ui);
        if (entry.isFolder && !entry.isLink)
            continue;
        if (!DeleteOneFile(ui, folder + entry.name))
            allDeleted = false;
    }
    return allDeleted;
}

std::string StripTrailingSeparators(std::string_view path)
{
    while (!path.empty() && IsSeparator(path.back()))
        path.remove_suffix(1);
    return std::string(path);
}

// Deletes the tree below |path| (a real folder, not a link), then the folder; only the top level
// reports a failure to remove it.
void DeleteFolderContents(const std::string& path, const std::string& shownPath, bool report)
{
    for (const FolderEntry& entry : ListFolder(path)) {
        if (entry.isFolder && !entry.isLink)
            DeleteFolderContents(path + '/' + entry.name, shownPath, false);
    }
    DeleteMatchingFiles(nullptr, "%s", (path + "/*.*").c_str());
    if (::rmdir(path.c_str()) == 0 || errno == ENOENT || !report)
        return;
    const int error = errno;
    ShowMessage(ApplicationUserInteraction(), "ERROR: Unable To Delete Folder",
                FormatText("%s\n\n%s", shownPath.c_str(), std::strerror(error)), kIconExclamation);
}

bool IsRootOrSelfReference(const std::string& stripped)
{
    if (stripped.empty())
        return true;  // "/" or "\" (or several of them)
    if (stripped.size() == 2 && stripped[1] == ':')
        return true;  // a drive root such as "E:\"
    const std::string last = PathFileName(stripped);
    return last == "." || last == "..";
}

// Spawns |arguments| in a new process group; the child is reaped in the background so that it never
// lingers as a zombie. Answers 0 or the error number of the failed start.
int SpawnDetached(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error == 0) {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return error;
}

// "scheme:..." with a scheme of two or more letters (a one-letter one is a drive).
bool IsAddress(std::string_view document)
{
    const size_t colon = document.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;
    return std::all_of(document.begin(), document.begin() + static_cast<long>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// Why a local document cannot be shown; empty when it is there.
std::string MissingDocumentReason(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return {};
    if (errno == EACCES)
        return "The operating system denied access to the specified file.";
    const std::string folder = SplitFolderAndName(path).folder;
    if (!folder.empty() && !FolderExists(folder))
        return "The specified path was not found.";
    return "The specified file was not found.";
}

std::string SpawnFailureReason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOEXEC:
        return "There is no application associated with the given file name extension.";
    case ENOMEM:
        return "There was not enough memory to complete the operation.";
    case EAGAIN:
        return "The operating system is out of memory or resources.";
    case EACCES:
        return "The operating system denied access to the specified file.";
    default:
        return std::strerror(error);
    }
}

}  // namespace

bool CopyStream(FileStream& source, FileStream& destination)
{
    if (!source || !destination)
        return false;
    std::rewind(source.Get());
    const bool dropCarriageReturns = !destination.IsBinary();
    std::vector<char> buffer(64 * 1024);
    bool written = true;
    size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), source.Get())) > 0) {
        auto end = buffer.begin() + static_cast<long>(count);
        if (dropCarriageReturns)
            end = std::remove(buffer.begin(), end, '\r');
        if (!destination.Write(std::string_view(buffer.data(), static_cast<size_t>(end - buffer.begin()))))
            written = false;
    }
    return written && std::ferror(source.Get()) == 0;
}

bool CopyFileChecked(UserInteraction* ui, const std::string& source, const std::string& destination)
{
    namespace fs = std::filesystem;
    if (source.empty() || destination.empty())
        return false;
    SyncProfileBeforeFileAccess(source, false);
    SyncProfileBeforeFileAccess(destination, true);
    std::error_code error;
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::permissions(destination, fs::perms::owner_write, fs::perm_options::add, error);
    if (!error)
        return true;
    ShowMessage(ui, "ERROR: Could Not Copy File",
                FormatText("Unable to copy:\n\n\"%s\"\n\nto\n\n\"%s\"\n\n%s", source.c_str(), destination.c_str(),
                           std::strerror(error.value())),
                kIconExclamation);
    return false;
}

bool AppendFileToFile(const std::string& source, const std::string& destination, long* size)
{
    if (source.empty() || destination.empty())
        return false;
    FileStream in = FileStream::Open(source, "r");
    if (!in)
        return false;
    FileStream out = FileStream::Open(destination, "a");
    if (!out)
        return false;
    const bool copied = CopyStream(in, out);
    const bool closed = out.Close();
    if (size != nullptr) {
        struct stat info {};
        *size = ::stat(destination.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
    }
    return copied && closed;
}

std::time_t FileTimeStamp(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct statx info {};
    std::time_t stamp = 0;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MTIME | STATX_CTIME | STATX_BTIME, &info) == 0) {
        // A copy keeps the modification time of its original; its creation time is the moment of the copy.
        const auto created = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
        stamp = static_cast<std::time_t>(std::max(info.stx_mtime.tv_sec, created));
    }
    ::close(fd);
    return stamp;
}

std::string PathFileName(std::string_view path)
{
    return SplitFolderAndName(path).name;
}

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path())
        return {};
    std::string folder = program.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string ProgramFolderPath(const char* subPath)
{
    std::string path = ProgramFolder();
    if (subPath != nullptr)
        path += subPath;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

bool FolderExists(const std::string& path)
{
    if (path.empty())
        return false;
    std::string stripped = StripTrailingSeparators(path);
    if (stripped.empty())
        stripped = "/";
    struct stat info {};
    return ::stat(ToNativeSeparators(stripped).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolderTree(const std::string& path)
{
    const std::string native = ToNativeSeparators(path);
    const size_t firstComponent = native.find_first_not_of('/');
    if (firstComponent == std::string::npos)
        return FolderExists(native);
    std::string built = native.substr(0, firstComponent);  // keeps the leading '/' (or "//")
    size_t start = firstComponent;
    while (start < native.size()) {
        size_t end = native.find('/', start);
        if (end == std::string::npos)
            end = native.size();
        if (end > start) {
            if (!built.empty() && built.back() != '/')
                built += '/';
            built.append(native, start, end - start);
            if (!FolderExists(built))
                ::mkdir(built.c_str(), 0777);
        }
        start = end + 1;
    }
    return FolderExists(native);
}

void DeleteFolderTree(const std::string& path)
{
    const std::string stripped = StripTrailingSeparators(path);
    if (IsRootOrSelfReference(stripped))
        return;
    const std::string native = ToNativeSeparators(stripped);
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0)
        return;  // already gone
    if (S_ISLNK(info.st_mode)) {
        DeleteOneFile(nullptr, native);  // the link goes, never what it points to
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        ShowMessage(ApplicationUserInteraction(), "ERROR: Unable To Delete Folder",
                    FormatText("%s\n\n%s", path.c_str(), std::strerror(ENOTDIR)), kIconExclamation);
        return;
    }
    DeleteFolderContents(native, path, true);
}

bool DeleteMatchingFiles(UserInteraction* ui, const char* format, ...)
{
    if (format == nullptr)
        return true;
    va_list args;
    va_start(args, format);
    const std::string pattern = FormatTextV(format, args);
    va_end(args);
    return DeleteMatchingPattern(ui, pattern);
}

bool FindFiles(const std::string& path, std::vector<std::string>* list, bool withFolder, bool recurse)
{
    std::string spec = path;
    if (!spec.empty() && IsSeparator(spec.back()))
        spec += "*.*";
    const PathParts parts = SplitFolderAndName(spec);
    bool found = false;
    if (!HasWildcard(spec)) {
        struct stat info {};
        if (spec.empty() || ::stat(ToNativeSeparators(spec).c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            return false;
        if (list != nullptr)
            list->push_back(withFolder ? path : parts.name);
        return true;
    }
    const std::vector<FolderEntry> entries = ListFolder(FolderToScan(parts.folder));
    if (recurse) {
        const std::string ownName = PathFileName(path);
        for (const FolderEntry& entry : entries) {
            if (entry.isFolder && !entry.isLink && entry.name != ownName && WildcardMatch(parts.name, entry.name))
                found = FindFiles(parts.folder + entry.name + '/', list, withFolder, true) || found;
        }
    }
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder || !WildcardMatch(parts.name, entry.name))
            continue;
        found = true;
        if (list != nullptr)
            list->push_back(withFolder ? parts.folder + entry.name : entry.name);
    }
    return found;
}

bool StartProgram(UserInteraction* ui, const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.front().empty())
        return false;
    if (SpawnDetached(arguments) == 0)
        return true;
    if (ui != nullptr) {
        ui->Beep();
        ShowMessage(ui, "Error Starting Application", arguments.front(), kIconStop);
    }
    return false;
}

bool OpenDocument(UserInteraction* ui, const std::string& document)
{
    if (document.empty())
        return false;
    std::string reason;
    std::string argument = document;
    if (!IsAddress(document)) {
        argument = ToNativeSeparators(document);
        reason = MissingDocumentReason(argument);
        if (argument.front() == '-')
            argument.insert(0, "./");  // never read as an option of the opener
    }
    if (reason.empty()) {
        const int error = SpawnDetached({"xdg-open", argument});
        if (error == 0)
            return true;
        reason = SpawnFailureReason(error);
    }
    ShowMessage(OwnerOrApplication(ui), "Error",
                FormatText("Unable to display '%s'\n\n%s", document.c_str(), reason.c_str()), kIconExclamation);
    return false;
}

unsigned ReplacementFileMode(const std::string& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace vexa
