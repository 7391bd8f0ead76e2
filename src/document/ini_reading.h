// src/document/ini_reading.h: reading INI values of any length, and whole-section operations on INI files.
#pragma once

#include <string>
#include <vector>

namespace vexa {

/// The value of |section| / the key made from |keyFormat| and its printf arguments, into |out| (may be
/// null; emptied first). The value has its trailing blanks removed; a null or empty |keyFormat| answers
/// the key names of the section and a null |section| the section names, each name followed by a NUL.
/// Answers the number of characters read (0 for a missing key with an empty default).
int ReadProfileString(const char* section, const char* keyFormat, const char* defaultValue, std::string* out,
                      const char* iniFile, ...) __attribute__((format(printf, 2, 6)));

/// ReadProfileString for a key used as it stands (no printf formatting) and a path held as a string.
int ReadProfileString(const char* section, const char* key, const char* defaultValue, std::string* out,
                      const std::string& iniFile);

/// The value into |buffer| of |size| bytes (cut to fit, NUL-terminated), trailing blanks removed;
/// answers its length. Size 1 takes one character without a NUL: a blank gives 0 and the byte 0, an
/// empty value leaves the byte as it was. 0 and nothing written for a null buffer or a size below 1.
int ReadProfileBuffer(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                      const std::string& iniFile);

/// The value (or |defaultValue|) with its trailing blanks removed.
[[nodiscard]] std::string ReadProfileCString(const char* section, const char* key, const char* defaultValue,
                                             const std::string& iniFile);

/// Replaces the first header line that begins with "[oldName]" (case-sensitive) by "[newName]"; every
/// other line stays as it was. Answers true when such a line was found; false, and the file unchanged,
/// for a null or empty name, when there is no such line, or when the file cannot be read or rewritten.
[[nodiscard]] bool RenameIniSection(const char* oldName, const char* newName, const std::string& iniFile);

/// Replaces |targetSection| of |targetFile| by the keys of |sourceSection| of |sourceFile| that have a
/// value (keys with an empty value are left out). Answers true when the source section had keys; the
/// target is untouched otherwise.
[[nodiscard]] bool CopyIniSection(const char* sourceSection, const std::string& sourceFile, const char* targetSection,
                                  const std::string& targetFile);

/// Fills |names| with the section names of |iniFile| in file order; answers their number.
int ReadIniSectionNames(const std::string& iniFile, std::vector<std::string>& names);

}  // namespace vexa
