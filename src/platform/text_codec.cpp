// src/platform/text_codec.cpp: Windows-1252 <-> UTF-8 conversion for the Qt and XML boundaries.
#include "platform/text_codec.h"

#include "platform/text_format.h"


namespace vexa {

// Code points of the bytes 0x80-0x9F. The five bytes Windows-1252 leaves unassigned keep their
// own value (U+0081 ...), as Windows' conversion does, so that no byte is lost on a round trip.
static constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

static constexpr char kUnmappable = '?';

static void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

static void AppendCp1252Byte(std::string& out, char c)
{
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (const char c : text)
        AppendCp1252Byte(out, c);
    return out;
}

// The Windows-1252 byte of |code|, or '?' when it has none.
static char Cp1252Byte(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<char>(code);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == code)
            return static_cast<char>(0x80 + i);
    }
    return kUnmappable;
}

struct Utf8Step {
    char32_t code = 0;
    size_t length = 1;   // bytes taken from the input
    bool valid = false;
};

// The allowed range of the second byte, which rules out overlong forms, surrogates and
// code points above U+10FFFF; the later continuation bytes are always 0x80-0xBF.
static Utf8Step DecodeUtf8(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1, true};
    size_t needed = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        code = lead & 0x0F;
        low = (lead == 0xE0) ? 0xA0 : 0x80;
        high = (lead == 0xED) ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        code = lead & 0x07;
        low = (lead == 0xF0) ? 0x90 : 0x80;
        high = (lead == 0xF4) ? 0x8F : 0xBF;
    } else {
        return {};
    }
    size_t length = 1;
    for (; length <= needed; ++length) {
        if (at + length >= text.size())
            return {0, length, false};
        const auto next = static_cast<unsigned char>(text[at + length]);
        if (next < low || next > high)
            return {0, length, false};
        code = (code << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {code, length, true};
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const Utf8Step step = DecodeUtf8(text, at);
        out += step.valid ? Cp1252Byte(step.code) : kUnmappable;
        at += step.length;
    }
    return out;
}

std::vector<std::string> Cp1252UnmappableCharacters(std::string_view text)
{
    std::vector<std::string> names;
    for (size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8Step step = DecodeUtf8(text, at);
        if (!step.valid)
            names.push_back(FormatText("byte 0x%02X", static_cast<unsigned>(static_cast<unsigned char>(text[at]))));
        else if (Cp1252Byte(step.code) == kUnmappable)
            names.push_back(FormatText("U+%04X", static_cast<unsigned>(step.code)));
        at += step.length;
    }
    return names;
}

std::string FileNameToCp1252(std::string_view path)
{
    return Utf8ToCp1252(path);
}

std::string ShownTextToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (size_t at = 0; at < text.size();) {
        const Utf8Step step = DecodeUtf8(text, at);
        // A file name's character; U+0080-U+009F would be invisible controls, where the two bytes read
        // as Windows-1252 show what is there. A Windows-1252 pair that happens to be such a sequence (a
        // capital accented letter before a symbol) is shown as one character: the text is never read back.
        if (step.valid && step.length > 1 && step.code >= 0xA0) {
            out.append(text.substr(at, step.length));
            at += step.length;
        } else {
            AppendCp1252Byte(out, text[at]);
            ++at;
        }
    }
    return out;
}

}  // namespace vexa
