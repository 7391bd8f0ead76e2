// src/document/ini_reading.cpp: reading INI values of any length, and whole-section operations on INI files.
#include "document/ini_reading.h"

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// Only the space character is cut; tabs and other white space at the end stay part of the value. A
// text made of blanks alone becomes empty.
void TrimTrailingBlanks(std::string& text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

// A value of any length; a name list (null section or key) keeps its NULs.
int ReadValue(const char* section, const char* key, const char* defaultValue, std::string* out,
              const std::string& iniFile)
{
    if (out)
        out->clear();
    std::string text = GetProfileText(section, key, defaultValue, iniFile);
    if (section && key)
        TrimTrailingBlanks(text);
    // Counted before the move below, after which the content of |text| is unspecified.
    const int length = static_cast<int>(text.size());
    if (out)
        *out = std::move(text);
    return length;
}

// Size 1 holds one character and no NUL: a blank reads as none and clears the byte, an empty value
// leaves the byte alone. The default counts as it was given.
int ReadOneCharacter(const char* section, const char* key, const char* defaultValue, char* buffer,
                     const std::string& iniFile)
{
    std::string text;
    if (section && key && !ProfileKeyExists(section, key, iniFile))
        text = defaultValue ? defaultValue : "";
    else
        text = GetProfileText(section, key, defaultValue, iniFile);
    if (text.empty())
        return 0;
    // The first character alone decides: for " on" the byte is cleared and the answer is 0
    // although more text follows, while "on" stores 'o' and answers 1.
    if (text.front() == ' ') {
        buffer[0] = '\0';
        return 0;
    }
    buffer[0] = text.front();
    return 1;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // Binary mode keeps the bytes as they are on disk, so RenameIniSection can see a '\r' before
    // the '\n' and hand the other lines back unaltered.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = std::move(all).str();
    return !in.bad();
}

// The start of the first line that begins with |header| exactly (case-sensitive); npos when none.
size_t FindHeaderLine(const std::string& bytes, const std::string& header)
{
    for (size_t begin = 0; begin < bytes.size();) {
        // Tested at line starts, so an indented header does not match. compare() shortens the
        // range to the bytes that are left, so a header longer than the rest of the file is merely
        // unequal.
        if (bytes.compare(begin, header.size(), header) == 0)
            return begin;
        const size_t end = bytes.find('\n', begin);
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return std::string::npos;
}

}  // namespace

// A path given as const char* selects this overload, whose key is a printf format; a std::string
// path selects the other one, which takes a key such as "50%" literally.
int ReadProfileString(const char* section, const char* keyFormat, const char* defaultValue, std::string* out,
                      const char* iniFile, ...)
{
    std::string key;
    const bool haveKey = keyFormat != nullptr && *keyFormat != '\0';
    if (haveKey) {
        va_list args;
        va_start(args, iniFile);
        key = FormatTextV(keyFormat, args);
        va_end(args);
    }
    return ReadValue(section, haveKey ? key.c_str() : nullptr, defaultValue, out, iniFile ? iniFile : "");
}

int ReadProfileString(const char* section, const char* key, const char* defaultValue, std::string* out,
                      const std::string& iniFile)
{
    const bool haveKey = key != nullptr && *key != '\0';
    return ReadValue(section, haveKey ? key : nullptr, defaultValue, out, iniFile);
}

int ReadProfileBuffer(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                      const std::string& iniFile)
{
    if (!buffer || size < 1)
        return 0;
    if (size == 1)
        return ReadOneCharacter(section, key, defaultValue, buffer, iniFile);
    int length = GetProfileBuffer(section, key, defaultValue, buffer, size, iniFile);
    // The trim comes after the cut, so blanks from inside the value can go too: with size 6, "abc
    // def" is cut to "abc  " and the answer is 3.
    while (length > 0 && buffer[length - 1] == ' ')
        buffer[--length] = '\0';
    return length;
}

std::string ReadProfileCString(const char* section, const char* key, const char* defaultValue,
                               const std::string& iniFile)
{
    std::string text;
    ReadProfileString(section, key, defaultValue, &text, iniFile);
    return text;
}

bool RenameIniSection(const char* oldName, const char* newName, const std::string& iniFile)
{
    if (!oldName || !*oldName || !newName || !*newName || iniFile.empty())
        return false;
    // The file is read and replaced directly below, not through the profile calls, so the profile
    // is synchronised with it first.
    SyncProfileBeforeFileAccess(iniFile, true);
    std::string bytes;
    if (!ReadWholeFile(iniFile, bytes))
        return false;
    const size_t begin = FindHeaderLine(bytes, FormatText("[%s]", oldName));
    if (begin == std::string::npos)
        return false;
    // The new header keeps the line end the old one had.
    size_t end = bytes.find('\n', begin);
    const bool crlf = end != std::string::npos && end > begin && bytes[end - 1] == '\r';
    // For "[Old]\r\n" at 0 the '\n' is found at 6, so |end| becomes 7 and the line break is
    // replaced together with the header. A last line without a line break ends at the file size
    // and gains a "\n".
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string header = FormatText("[%s]", newName);
    header += crlf ? "\r\n" : "\n";
    bytes.replace(begin, end - begin, header);
    return ReplaceProfileFile(iniFile, bytes);
}

bool CopyIniSection(const char* sourceSection, const std::string& sourceFile, const char* targetSection,
                    const std::string& targetFile)
{
    if (!sourceSection || !targetSection)
        return false;
    const std::vector<std::string> keys = ProfileKeyNames(sourceSection, sourceFile);
    if (keys.empty())
        return false;
    // Every value is read before the target goes: source and target may be the same section.
    std::vector<std::pair<std::string, std::string>> values;
    for (const std::string& key : keys) {
        std::string value;
        // The length is that of the trimmed value, so a value of blanks alone counts as empty, and
        // the copies carry no trailing blanks.
        if (ReadProfileString(sourceSection, key.c_str(), "", &value, sourceFile) > 0)
            values.emplace_back(key, std::move(value));
    }
    bool ok = WriteProfileText(targetSection, nullptr, nullptr, targetFile) && FlushProfile(targetFile);
    // The write stands left of &&, so one failed key does not keep the others from being written;
    // the failure still reaches the answer through |ok|.
    for (const auto& [key, value] : values)
        ok = WriteProfileText(targetSection, key.c_str(), value.c_str(), targetFile) && ok;
    return FlushProfile(targetFile) && ok;
}

int ReadIniSectionNames(const std::string& iniFile, std::vector<std::string>& names)
{
    names = ProfileSectionNames(iniFile);
    return static_cast<int>(names.size());
}

}  // namespace vexa
