// src/document/tmats_attributes.cpp: reading and writing single TMATS attributes, line-break escapes.
#include "document/tmats_attributes.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>

#include "document/tmats_reader.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// Writes prefix, the formatted code, ':', |value|, ';' and the stream's line end in one piece.
bool WriteCommandLine(FileStream& file, const char* prefix, const char* codeFormat, va_list args,
                      std::string_view value) __attribute__((format(printf, 3, 0)));

bool WriteCommandLine(FileStream& file, const char* prefix, const char* codeFormat, va_list args,
                      std::string_view value)
{
    if (!file || codeFormat == nullptr)
        return false;
    std::string line = prefix ? prefix : "";
    line += FormatTextV(codeFormat, args);
    line += ':';
    line += value;
    line += ';';
    return file.WriteLine(line);
}

// The standard decimal conversion (atoi), kept inside the int range.
int DecimalValue(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace

void EscapeNewlines(std::string& text)
{
    for (char& c : text) {
        if (c == '\r')
            c = kEscapedCr;
        else if (c == '\n')
            c = kEscapedLf;
    }
}

void EscapeForWorkFile(std::string& text)
{
    // Most commands hold none of these bytes: they are only scanned.
    const auto special = [](char c) {
        return static_cast<unsigned char>(c) <= static_cast<unsigned char>(kEscapedLiteral) &&
               (c == '\r' || c == '\n' || c == kEscapedCr || c == kEscapedLf || c == kEscapedLiteral);
    };
    const auto first = std::find_if(text.begin(), text.end(), special);
    if (first == text.end())
        return;
    std::string escaped(text.begin(), first);
    escaped.reserve(text.size() + 8);
    for (auto it = first; it != text.end(); ++it) {
        const char c = *it;
        if (c == '\r') {
            escaped += kEscapedCr;
        } else if (c == '\n') {
            escaped += kEscapedLf;
        } else {
            if (c == kEscapedCr || c == kEscapedLf || c == kEscapedLiteral)
                escaped += kEscapedLiteral;
            escaped += c;
        }
    }
    text.swap(escaped);
}

void UnescapeNewlines(std::string& text)
{
    const auto first = std::find_if(text.begin(), text.end(), [](char c) {
        return c == kEscapedCr || c == kEscapedLf || c == kEscapedLiteral;
    });
    if (first == text.end())
        return;
    // In place: the text only shrinks (a marker and its byte become the byte).
    size_t out = static_cast<size_t>(first - text.begin());
    for (size_t in = out; in < text.size(); ++in) {
        char c = text[in];
        if (c == kEscapedLiteral && in + 1 < text.size())
            c = text[++in];
        else if (c == kEscapedCr)
            c = '\r';
        else if (c == kEscapedLf)
            c = '\n';
        text[out++] = c;
    }
    text.resize(out);
}

void TruncateCString(std::string& text, int n)
{
    if (n >= 1 && text.size() > static_cast<size_t>(n))
        text.resize(static_cast<size_t>(n));
}

bool WriteTmatsAttribute(FileStream& file, const char* prefix, const char* codeFormat, const char* value, ...)
{
    if (value == nullptr || *value == '\0')
        return false;
    // Escape before trimming, so that a value ending in a line break keeps it.
    std::string text = value;
    EscapeNewlines(text);
    text.erase(text.find_last_not_of(' ') + 1);
    va_list args;
    va_start(args, value);
    const bool written = WriteCommandLine(file, prefix, codeFormat, args, text);
    va_end(args);
    return written;
}

bool WriteTmatsAttributeRaw(FileStream& file, const char* prefix, const char* codeFormat, const char* value, ...)
{
    if (value == nullptr || *value == '\0')
        return false;
    std::string text = value;
    UnescapeNewlines(text);
    va_list args;
    va_start(args, value);
    const bool written = WriteCommandLine(file, prefix, codeFormat, args, text);
    va_end(args);
    return written;
}

bool WriteTmatsIntAttribute(FileStream& file, const char* prefix, const char* codeFormat, int value, ...)
{
    va_list args;
    va_start(args, value);
    const bool written = WriteCommandLine(file, prefix, codeFormat, args, std::to_string(value));
    va_end(args);
    return written;
}

int ReadAttributeToCString(UserInteraction* owner, FileStream& file, const char* prefix, const char* code,
                           std::string& text)
{
    const char* value = code ? Reader().FindValue(owner, file, prefix, "%s", 0, code) : nullptr;
    text = value ? value : "";
    UnescapeNewlines(text);
    return static_cast<int>(text.size());
}

bool ReadAttributeToBuffer(UserInteraction* owner, FileStream& file, const char* prefix, const char* code,
                           std::string& buffer, int size)
{
    if (size > 0)
        buffer.clear();
    const char* value = code ? Reader().FindValue(owner, file, prefix, "%s", std::max(size, 0), code) : nullptr;
    if (value == nullptr)
        return false;
    buffer = value;
    UnescapeNewlines(buffer);
    return true;
}

const char* ReadAttributeInt(UserInteraction* owner, FileStream& file, const char* prefix, const char* code,
                             int& value, int maxLength)
{
    const char* text = code ? Reader().FindValue(owner, file, prefix, "%s", maxLength, code) : nullptr;
    value = text ? DecimalValue(text) : 0;
    return text;
}

}  // namespace vexa
