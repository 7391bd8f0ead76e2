// src/platform/folders.h: the program's standard folders and path helpers.
#pragma once

#include <string>
#include <string_view>

namespace vexa {

/// The user's home folder: $HOME when set to an absolute path, else the password database's. No
/// trailing '/'. Empty when none is known.
[[nodiscard]] std::string HomeFolder();

/// The per-user application-data folder: $XDG_DATA_HOME when set to an absolute path, else
/// ~/.local/share ($HOME, else the password database). No trailing '/'. Not created here.
/// Empty when no home folder is known.
[[nodiscard]] std::string ApplicationDataFolder();

/// The folder shared by all users: $VEXA_ALL_USERS_DIR when set to an absolute path, else /etc/xdg.
[[nodiscard]] std::string AllUsersFolder();

/// The temporary folder: $TMPDIR when set to an absolute path, else /tmp. No trailing '/'.
[[nodiscard]] std::string TemporaryFolder();

/// ApplicationDataFolder()/|name| (for example "VexaSupportFiles"). Not created here.
/// Empty when ApplicationDataFolder() is empty or |name| is null or empty.
[[nodiscard]] std::string SupportFolder(const char* name);

/// Creates |path| with access for its owner only (0700); missing parents are created with the
/// usual permissions. An existing folder of this user is set to 0700. True when |path| afterwards
/// is a real folder (not a symbolic link) owned by this user with mode 0700; false otherwise
/// (errno tells why), for example when the path belongs to someone else or is a file.
[[nodiscard]] bool CreateOwnerOnlyFolder(const std::string& path);

/// |path| with every '\' turned into '/' (paths stored by the Windows program).
[[nodiscard]] std::string ToNativeSeparators(std::string_view path);

/// |folder| and |name| joined by exactly one '/' (a trailing '/' of |folder| and leading ones of
/// |name| are not doubled); '\' in either becomes '/'. An empty folder gives |name| alone.
[[nodiscard]] std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace vexa
