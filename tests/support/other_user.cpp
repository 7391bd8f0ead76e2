// tests/support/other_user.cpp: running part of a test as a user without the privileges of root.
#include "support/other_user.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace vexa::test {

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Gives |path| and all it holds to |owner| and |group|.
void GiveTo(const std::filesystem::path& path, uid_t owner, gid_t group)
{
    (void)::lchown(path.c_str(), owner, group);
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
        (void)::lchown(entry.path().c_str(), owner, group);
}

}  // namespace

bool RunAsUnprivilegedUser(const std::function<bool()>& body, const std::vector<std::string>& paths)
{
    if (::geteuid() != 0)
        return body();
    // The folders above the paths that others may not pass, with the permissions to give back.
    std::vector<std::pair<std::filesystem::path, mode_t>> opened;
    for (const std::string& path : paths) {
        std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
        for (; !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
            struct stat info {};
            if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0 &&
                ::chmod(folder.c_str(), (info.st_mode & 07777) | S_IXOTH) == 0)
                opened.emplace_back(folder, info.st_mode & 07777);
        }
    }
    for (const std::string& path : paths)
        GiveTo(path, kNobody, kNoGroup);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0;
        ::_exit(dropped && body() ? 0 : 1);
    }
    int status = 0;
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child;
    for (const auto& [folder, mode] : opened)
        (void)::chmod(folder.c_str(), mode);
    // Back to this process's user, with whatever the child made there.
    for (const std::string& path : paths)
        GiveTo(path, ::geteuid(), ::getegid());
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool UnprivilegedUserAvailable()
{
    static const bool available = [] {
        if (::geteuid() != 0)
            return true;
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0 ? 0 : 1);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return available;
}

}  // namespace vexa::test
