// src/platform/folders.cpp: the program's standard folders and path helpers.
#include "platform/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vexa {

// A folder text without its trailing '/' (the root stays "/").
static std::string WithoutTrailingSlash(std::string folder)
{
    // The size test keeps the root: "///" shrinks to "/", "/a//" to "/a", and an empty text stays
    // empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The value of |variable| when it is an absolute path; relative values are ignored, as the XDG rules ask.
static std::string AbsoluteFromEnvironment(const char* variable)
{
    const char* value = std::getenv(variable);
    // A variable that is set but empty fails here too, because its first character is the
    // terminating NUL.
    if (value == nullptr || value[0] != '/')
        return {};
    return WithoutTrailingSlash(value);
}

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with a null |found| means that the user has no entry, so both are tested.
    // pw_dir points into |buffer|, so the text has to be copied out before this function returns.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return WithoutTrailingSlash(found->pw_dir);
}

std::string ApplicationDataFolder()
{
    std::string folder = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (!folder.empty())
        return folder;
    const std::string home = HomeFolder();
    // Joining onto an empty home would give the relative path ".local/share", which depends on the
    // current folder.
    return home.empty() ? std::string() : JoinPath(home, ".local/share");
}

std::string AllUsersFolder()
{
    std::string folder = AbsoluteFromEnvironment("VEXA_ALL_USERS_DIR");
    return folder.empty() ? std::string("/etc/xdg") : folder;
}

std::string TemporaryFolder()
{
    std::string folder = AbsoluteFromEnvironment("TMPDIR");
    return folder.empty() ? std::string("/tmp") : folder;
}

std::string SupportFolder(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return {};
    const std::string base = ApplicationDataFolder();
    return base.empty() ? std::string() : JoinPath(base, name);
}

static bool CreateParentFolders(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "data" has no parent part; it belongs to the current folder, so there is
    // nothing to create.
    if (parent.empty())
        return true;
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error && !std::filesystem::is_directory(parent)) {
        // The filesystem library reports through |error|, while callers read errno.
        errno = error.value();
        return false;
    }
    return true;
}

// Checks and tightens through a descriptor, so that a link swapped in after mkdir is never followed.
static bool MakeOwnerOnly(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    // Ownership is tested before the mode is changed, since a privileged process could otherwise
    // alter another user's folder.
    if (ok && status.st_uid != ::geteuid()) {
        errno = EPERM;
        ok = false;
    }
    // The mask includes the set-id and sticky bits, so 02700 also counts as wrong and is reset to
    // 0700.
    if (ok && (status.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    // close() may overwrite errno, which must still describe the earlier failure.
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

bool CreateOwnerOnlyFolder(const std::string& path)
{
    // With the slash left on, the parent of "/a/b/" would be "/a/b", and the folder itself would
    // be created with the usual permissions.
    const std::string folder = WithoutTrailingSlash(path);
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!CreateParentFolders(folder))
        return false;
    // EEXIST may mean a folder, a file or a link; MakeOwnerOnly sorts these out.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return MakeOwnerOnly(folder);
}

std::string ToNativeSeparators(std::string_view path)
{
    std::string native(path);
    for (char& c : native) {
        if (c == '\\')
            c = '/';
    }
    return native;
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string joined = ToNativeSeparators(folder);
    std::string tail = ToNativeSeparators(name);
    if (joined.empty())
        return tail;
    const size_t firstNonSlash = tail.find_first_not_of('/');
    // A name made only of slashes is erased whole, so "/a" and "//" give "/a/".
    tail.erase(0, firstNonSlash == std::string::npos ? tail.size() : firstNonSlash);
    if (joined.back() != '/')
        joined += '/';
    return joined + tail;
}

}  // namespace vexa
