// src/platform/file_calls.h: the system calls through which the program writes the user's files, in one place.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vexa {

/// The kinds of call that pass through here.
enum class FileCall { Open, Write, Sync, Rename, Chmod, Chown, Truncate, Close, Unlink };

/// The name of |call| ("open", "write", ...).
[[nodiscard]] const char* FileCallName(FileCall call);

/// The calls themselves: each answers as the system call it stands for (-1 or a short count with errno set).
[[nodiscard]] int SysOpen(const std::string& path, int flags, mode_t mode = 0);
/// mkstemps(3) on |pattern| (its last |suffixLength| bytes kept after the six X's): the new file's
/// descriptor, |pattern| then naming it.
[[nodiscard]] int SysMakeTemporary(std::string& pattern, int suffixLength = 0);
[[nodiscard]] ssize_t SysWrite(int fd, const void* data, size_t size);
[[nodiscard]] ssize_t SysWriteAt(int fd, const void* data, size_t size, off_t offset);
[[nodiscard]] int SysSync(int fd);
[[nodiscard]] int SysRename(const std::string& from, const std::string& to);
[[nodiscard]] int SysChangeMode(int fd, mode_t mode);
[[nodiscard]] int SysChangeOwner(int fd, uid_t owner, gid_t group);
[[nodiscard]] int SysTruncate(int fd, off_t size);
/// Closes |fd| also when it answers a failure, as close(2) does.
int SysClose(int fd);
int SysUnlink(const std::string& path);

/// Writes all of |size| bytes at the descriptor's position (EINTR retried); false with errno set.
[[nodiscard]] bool SysWriteAll(int fd, const void* data, size_t size);
/// Writes all of |size| bytes at |offset|; false with errno set.
[[nodiscard]] bool SysWriteAllAt(int fd, const void* data, size_t size, off_t offset);

/// A buffered write-only stdio stream over |fd| whose writes pass through SysWrite; closing it leaves
/// |fd| open for its owner. Null (errno set) when it cannot be made.
[[nodiscard]] FILE* SysWriteStream(int fd);

/// The program ignores SIGXFSZ from its start: a write past the process's file-size limit (ulimit -f)
/// then fails with EFBIG and is reported like any failed write, instead of ending the program half way
/// through a save. Core code never changes the signal's disposition itself; a process that runs the
/// writes without the program's start-up (a test, a benchmark) decides for itself.
void IgnoreFileSizeSignal();

/// Test hook: from now on every call above is counted, 1, 2, ...; call number |failAt| fails with |error|
/// without being made (|failAt| 0: none fails). StopCountingFileCalls ends it.
void CountFileCalls(int failAt = 0, int error = 0);
void StopCountingFileCalls();
/// The kinds of the calls counted since CountFileCalls, in order.
[[nodiscard]] const std::vector<FileCall>& CountedFileCalls();

}  // namespace vexa
