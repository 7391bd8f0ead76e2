// src/platform/ini_file.h: private-profile (INI) files with the classic Windows semantics, cached and batched.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vexa {

// Semantics (every function):
// - Section and key names compare without regard to case; names and values are trimmed of blanks and tabs.
// - A missing key answers the default (with its trailing blanks removed); a key present with an empty
//   value answers the empty text.
// - Files are parsed once and kept in memory, keyed by the path text as given, lexically normalised.
//   A file is parsed again when it changed on disk (size, modification time, inode) and has no pending
//   writes; that is checked when SyncProfileBeforeFileAccess was called since (for any file) or when
//   the file was last checked more than a second ago. Writes change the memory copy and mark the file
//   dirty; FlushProfile writes the whole file once (a temporary file in the same folder, renamed over).
//   Dirty files are also written at normal program exit.
// - Lines that are not "key=value" (comments, blanks, text before the first section) stay in place.
//   The first of repeated sections or keys is the one read, written and deleted. A new key goes after
//   the last key line of its section, a new section at the end of the file.
// - Values are kept as they stand (quotes included). Bytes pass untouched (8-bit text; 0x14, 0x15).
// - A new file gets LF line ends; an existing file keeps CR LF when its first line ended so.
// - For the user-interface thread only: nothing here is locked.

/// GetPrivateProfileString: the value of |key| in |section| of |file|, or |defaultValue| (null: "").
/// A null |section| answers every section name, a null |key| every key name of the section, each
/// name followed by a NUL byte.
[[nodiscard]] std::string GetProfileText(const char* section, const char* key, const char* defaultValue,
                                         const std::string& file);

/// GetPrivateProfileString into a caller's buffer: copies at most |size| - 1 characters and a NUL;
/// answers the number copied (for name lists, a cut list answers |size| - 2). 0 for a null buffer or
/// a size below 1.
int GetProfileBuffer(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                     const std::string& file);

/// True when |section| of |file| holds |key| (with any value, the empty one included).
[[nodiscard]] bool ProfileKeyExists(const char* section, const char* key, const std::string& file);

/// GetPrivateProfileInt: the value read as Windows reads integers (leading white space, an optional
/// sign, 0x/0o/0b prefixes, digits up to the first other character; no digits: 0); |defaultValue|
/// when the key is missing or its value is empty.
[[nodiscard]] int GetProfileInt(const char* section, const char* key, int defaultValue, const std::string& file);

/// WritePrivateProfileString: sets the key (the section is created at the end of the file when
/// missing, a new key goes after the last key line of its section); a null |value| deletes the key; a
/// null |key| deletes the section; all three null flush |file|. Answers false for a null section or an
/// empty key name, when the file cannot be written (checked once when a file first gets pending
/// writes: its folder must be writable and the file, when there, too) or, for a flush, when writing
/// failed. A symbolic link is written through; an existing file keeps its permissions.
bool WriteProfileText(const char* section, const char* key, const char* value, const std::string& file);

/// The section names of |file| / the key names of |section|, in file order.
[[nodiscard]] std::vector<std::string> ProfileSectionNames(const std::string& file);
[[nodiscard]] std::vector<std::string> ProfileKeyNames(const char* section, const std::string& file);

/// Writes the pending changes of |file| now; true when there were none or they were written.
bool FlushProfile(const std::string& file);

/// Writes the pending changes of every file; true when all were written.
bool FlushAllProfiles();

/// Called before other code opens, copies, renames or deletes |file| directly: pending writes are
/// flushed, and when |replacing| is set the cached copy is dropped (the file is about to change).
void SyncProfileBeforeFileAccess(const std::string& file, bool replacing);

/// Drops the cached copy of |file| without writing its pending changes (the file is about to be deleted).
void DiscardProfile(const std::string& file);

/// Drops every cached file without writing (tests; after a folder was deleted).
void DiscardAllProfiles();

/// Replaces the whole of |file| by |bytes|: written to a temporary file in the same folder that is then
/// renamed over it, so that a failure leaves the old file whole. Pending writes are flushed and the
/// cached copy dropped first. False when the file could not be written.
[[nodiscard]] bool ReplaceProfileFile(const std::string& file, const std::string& bytes);

/// A profile file bound to its path, for code that reads and writes one file.
class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    [[nodiscard]] const std::string& Path() const { return path_; }

    /// The value, cut to |maxLength| characters when that is not 0.
    [[nodiscard]] std::string GetText(const char* section, const char* key, const char* defaultValue,
                                      size_t maxLength = 0) const;
    [[nodiscard]] int GetInt(const char* section, const char* key, int defaultValue) const;
    bool WriteText(const char* section, const char* key, const char* value);
    bool WriteText(const char* section, const char* key, const std::string& value);
    bool WriteInt(const char* section, const char* key, int value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    [[nodiscard]] std::vector<std::string> SectionNames() const;
    [[nodiscard]] std::vector<std::string> KeyNames(const char* section) const;
    bool Flush();

private:
    std::string path_;
};

}  // namespace vexa
