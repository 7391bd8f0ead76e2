// src/platform/ini_file.h: private-profile (INI) files with the classic Windows semantics, cached and batched.
#pragma once

#include <string>
#include <vector>

namespace vexa {

// Semantics (every function):
// - Section and key names compare without regard to case; names and values are trimmed of blanks and tabs.
// - A missing key answers the default (with its trailing blanks removed); a key present with an empty
//   value answers the empty text.
// - Files are parsed once and kept in memory; a file is parsed again when it changed on disk (size,
//   modification time) and has no pending writes. Writes change the memory copy and mark the file
//   dirty; FlushProfile writes it out once. Lines that are not "key=value" (comments, blanks) are kept.
// - Bytes pass untouched (8-bit text; 0x14 and 0x15 included).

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

/// GetPrivateProfileInt: the value read as Windows reads integers (leading white space, an optional
/// sign, 0x/0o/0b prefixes, digits up to the first other character; no digits: 0); |defaultValue|
/// when the key is missing or its value is empty.
[[nodiscard]] int GetProfileInt(const char* section, const char* key, int defaultValue, const std::string& file);

/// WritePrivateProfileString: sets the key (the section is created at the end of the file when
/// missing, a new key is added at the end of its section); a null |value| deletes the key; a null
/// |key| deletes the section; all three null flush |file|. Answers false when the file cannot be
/// written (checked once when a file first gets pending writes) or, for a flush, when writing failed.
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

/// Drops every cached file without writing (tests; after a folder was deleted).
void DiscardAllProfiles();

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
