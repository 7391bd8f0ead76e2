// src/toolkit/text_conversions.cpp: binary/hex/number texts, character-class tests, trims, date stamps, tokenizer.
#include "toolkit/text_conversions.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <limits>

#include "platform/text_format.h"

namespace vexa {

namespace {

constexpr char kBlank = ' ';
// Indexed with a value from 0 to 15, so every hex digit written from it comes out in upper case.
constexpr char kHexDigits[] = "0123456789ABCDEF";

[[nodiscard]] bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// 0..15 for a hex digit of either case, -1 otherwise.
[[nodiscard]] int HexDigitValue(char c)
{
    // The -1 for other characters is what IsHexText tests for. Callers that shift the value or do
    // arithmetic on it check the text with IsHexText first.
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

[[nodiscard]] bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

[[nodiscard]] char FoldCase(char c)
{
    // Only A-Z is folded, by plain arithmetic, so the locale has no say and bytes above 127
    // compare as they are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}


// One blank-free run of binary digits, converted from its right end in groups of four.
void AppendBinaryRunAsHex(std::string_view run, std::string& out)
{
    // The first group takes the digits left over, so that every later group has exactly four.
    // "101101" has 6 digits, 6 % 4 = 2: "10" gives 2, "1101" gives D, together "2D".
    size_t groupLength = run.size() % 4;
    // A remainder of 0 would make the first group empty and put a stray '0' in front of the
    // result.
    if (groupLength == 0)
        groupLength = 4;
    // The order in the step matters: |start| moves by the length just used before the length
    // becomes 4 for all further groups.
    for (size_t start = 0; start < run.size(); start += groupLength, groupLength = 4) {
        int value = 0;
        for (char digit : run.substr(start, groupLength))
            value = value * 2 + (digit - '0');
        out += kHexDigits[value];
    }
}

// |text| without white space at either end.
[[nodiscard]] std::string_view TrimWhiteSpace(std::string_view text, bool blanksOnly)
{
    // Only the view shrinks; the characters stay in the caller's storage, which must outlive the
    // result.
    auto isTrimmed = [blanksOnly](char c) { return blanksOnly ? c == kBlank : IsWhiteSpace(c); };
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal integer read the C library's way (white space, sign, digits up to the first other
// character), without overflow: |magnitude| saturates just above the 32-bit range.
struct DecimalReading {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

[[nodiscard]] DecimalReading ReadDecimal(std::string_view text)
{
    // 2^33 lies above the largest 32-bit value, and ten times it plus 9 still fits 64 bits. A
    // number that reaches the cap stays there, so a text with any count of digits cannot wrap
    // round to a small value.
    constexpr std::uint64_t kCap = std::uint64_t{1} << 33;
    DecimalReading reading;
    size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    // One sign at most is taken: "--5" stops at the second '-' and reads as magnitude 0 with
    // |negative| set.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        reading.negative = text[i++] == '-';
    for (; i < text.size() && IsDigit(text[i]); ++i)
        reading.magnitude = std::min(kCap, reading.magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0'));
    return reading;
}

[[nodiscard]] std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The program-wide places of NextToken and FindKeyValueLine.
struct TextCursors {
    char* token = nullptr;
    const char* keyValue = nullptr;
};

// Handed out by reference, so that NextToken and FindKeyValueLine move the one shared instance and
// ResetTextCursors can clear it.
TextCursors& Cursors()
{
    static TextCursors cursors;
    return cursors;
}

}  // namespace

// ---- Binary and hexadecimal texts -------------------------------------------------------------------

std::string BinaryToHex(std::string_view binary)
{
    // Testing the whole text first means no partial result, and lets AppendBinaryRunAsHex take
    // each digit as 0 or 1 unchecked.
    if (binary.find_first_not_of("01 ") != std::string_view::npos)
        return {};
    std::string hex;
    size_t pos = 0;
    while (pos < binary.size()) {
        if (binary[pos] == kBlank) {
            hex += kBlank;
            ++pos;
            continue;
        }
        // The last run has no blank after it; the minimum turns npos into the end of the text.
        const size_t end = std::min(binary.find(kBlank, pos), binary.size());
        AppendBinaryRunAsHex(binary.substr(pos, end - pos), hex);
        pos = end;
    }
    return hex;
}

std::string HexToBinary(std::string_view hex)
{
    if (!IsHexText(hex))
        return {};
    std::string binary;
    binary.reserve(hex.size() * 4);
    for (char c : hex) {
        if (c == kBlank) {
            binary += kBlank;
            continue;
        }
        const int value = HexDigitValue(c);
        // Highest bit first: 'A' is 10 and gives "1010".
        for (int bit = 3; bit >= 0; --bit)
            binary += ((value >> bit) & 1) ? '1' : '0';
    }
    return binary;
}

int HexSignificantBits(std::string_view hex)
{
    if (!IsHexText(hex))
        return 0;
    int bits = 0;
    for (char c : hex) {
        if (c == kBlank)
            continue;
        // Leading zeros leave |bits| at 0. After the first non-zero digit each further digit
        // counts four, zeros included: "010" goes 0, 1, 5.
        if (bits > 0) {
            bits += 4;
            continue;
        }
        const int value = HexDigitValue(c);
        // The place of the highest set bit in the digit: 8-15 need 4 bits, 4-7 need 3, 2-3 need 2,
        // and 1 and 0 stand for themselves.
        bits = value >= 8 ? 4 : value >= 4 ? 3 : value >= 2 ? 2 : value;
    }
    return bits;
}

std::uint32_t BinaryTextToValue(std::string_view binary)
{
    if (binary.find_first_not_of("01") != std::string_view::npos)
        return 0;
    if (binary.size() > 32)
        binary.remove_prefix(binary.size() - 32);
    std::uint32_t value = 0;
    for (char digit : binary)
        value = (value << 1) | static_cast<std::uint32_t>(digit - '0');
    return value;
}

std::string ValueToBinaryText(std::uint32_t value, int width)
{
    if (width < 2)
        return {};
    width = std::min(width, 32);
    // Computed in 64 bits because a shift by 32 is undefined on a 32-bit value. At width 32 the
    // limit is the largest 32-bit number, so "*" cannot occur there.
    const std::uint64_t largest = (std::uint64_t{1} << width) - 1;
    if (value > largest)
        return "*";
    std::string text(static_cast<size_t>(width), '0');
    // Bit 0 belongs at the right end: value 5 with width 4 sets positions 3 and 1, giving "0101".
    for (int bit = 0; bit < width; ++bit) {
        if ((value >> bit) & 1U)
            text[static_cast<size_t>(width - 1 - bit)] = '1';
    }
    return text;
}

void IntegerTextToBinary(std::string& text)
{
    if (text.empty())
        return;
    const DecimalReading reading = ReadDecimal(text);
    // Zero is handled before the sign, so "-0" and "abc" give "0" and not "*". The digit loop
    // below would also leave an empty text for zero.
    if (reading.magnitude == 0) {
        text = "0";
        return;
    }
    if (reading.negative || reading.magnitude > std::numeric_limits<std::uint32_t>::max()) {
        text = "*";
        return;
    }
    text.clear();
    // Digits come out lowest first and are reversed afterwards: 6 builds "011", then becomes
    // "110".
    for (std::uint64_t rest = reading.magnitude; rest != 0; rest >>= 1)
        text += (rest & 1U) ? '1' : '0';
    std::reverse(text.begin(), text.end());
}

void IntegerTextToBinaryWidth(std::string& text, int width)
{
    // An empty text comes back empty and is then filled like a short one: with width 8 it becomes
    // eight zeros.
    IntegerTextToBinary(text);
    // Zeros in front of the out-of-range mark would turn it into a digit text that looks valid.
    if (text == "*" || width <= 0 || text.size() >= static_cast<size_t>(width))
        return;
    text.insert(0, static_cast<size_t>(width) - text.size(), '0');
}

// ---- Character-class tests ---------------------------------------------------------------------------

bool IsBinaryText(std::string_view text)
{
    return text.find_first_not_of("01 ") == std::string_view::npos;
}

bool IsHexText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == kBlank || HexDigitValue(c) >= 0; });
}

bool IsIntegerText(std::string_view text)
{
    if (text.empty())
        return false;
    const std::string_view inner = TrimWhiteSpace(text, true);
    return inner.find_first_not_of("0123456789+-") == std::string_view::npos;
}

bool IsFloatText(std::string_view text)
{
    if (text.empty())
        return false;
    const std::string_view inner = TrimWhiteSpace(text, false);
    if (inner.find_first_not_of("0123456789+-.Ee") != std::string_view::npos)
        return false;
    return std::count_if(inner.begin(), inner.end(), [](char c) { return c == 'E' || c == 'e'; }) <= 1;
}

// ---- Edits in place ----------------------------------------------------------------------------------

bool ReplaceChar(std::string& text, char oldChar, char newChar)
{
    // Equal characters count as no change, since the result reports whether the text is different
    // afterwards.
    if (oldChar == newChar || text.find(oldChar) == std::string::npos)
        return false;
    std::replace(text.begin(), text.end(), oldChar, newChar);
    return true;
}

bool RemoveChar(std::string& text, char ch)
{
    return std::erase(text, ch) > 0;
}

bool TrimTrailingBlanks(std::string& text)
{
    const size_t keep = text.find_last_not_of(kBlank) + 1;  // npos + 1 == 0: blanks only
    if (keep == text.size())
        return false;
    text.erase(keep);
    return true;
}

bool TrimLeadingBlanks(std::string& text)
{
    // A text of blanks only gives npos, cut here to the full length so that everything is erased.
    // An empty text gives 0 and reports no change.
    const size_t first = std::min(text.find_first_not_of(kBlank), text.size());
    if (first == 0)
        return false;
    text.erase(0, first);
    return true;
}

bool TrimLineEnd(std::string& text)
{
    // As in TrimTrailingBlanks, npos + 1 wraps to 0 when nothing is to be kept. "ab \r\n" keeps 2
    // characters.
    const size_t keep = text.find_last_not_of(" \r\n") + 1;
    if (keep == text.size())
        return false;
    text.erase(keep);
    return true;
}

// ---- Date and time -----------------------------------------------------------------------------------

std::string DateText(const std::tm& when)
{
    // tm_mon counts from 0 and tm_year from 1900, hence the additions: month 0 and year 111 print
    // as 01 and 2011.
    return FormatText("%2.2d/%2.2d/%4.4d", when.tm_mon + 1, when.tm_mday, when.tm_year + 1900);
}

std::string DateText()
{
    // The clock is read anew on each call. A date and a time that must belong together, across
    // midnight too, need one std::tm passed to both overloads that take it.
    return DateText(LocalNow());
}

std::string TimeText(const std::tm& when)
{
    return FormatText("%2.2d:%2.2d:%2.2d", when.tm_hour, when.tm_min, when.tm_sec);
}

std::string TimeText()
{
    return TimeText(LocalNow());
}

std::string DateStampText(const std::tm& when)
{
    return FormatText("%4.4d%2.2d%2.2d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday);
}

std::string DateStampText()
{
    return DateStampText(LocalNow());
}

// ---- Tables of texts -----------------------------------------------------------------------------------

int FindStringInTable(std::span<const std::string_view> table, std::string_view text)
{
    if (text.empty())
        return -1;
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i].empty() && EqualNoCase(table[i], text))
            return static_cast<int>(i);
    }
    return -1;
}

bool CompleteFromTable(std::string& text, std::size_t size, std::span<const std::string_view> table)
{
    if (text.empty() || size == 0)
        return false;
    // Table order decides between several candidates: "ab" takes "abc" when that stands before
    // "abd". An entry equal to the text counts as a match too, so true does not prove that the
    // text differs.
    for (std::string_view entry : table) {
        if (!entry.empty() && entry.starts_with(text)) {
            // |size| counts one place more than the text may fill: size 4 cuts "abcdef" to "abc",
            // size 1 leaves an empty text. The test for size 0 above keeps the subtraction from
            // wrapping.
            text.assign(entry.substr(0, size - 1));
            return true;
        }
    }
    return false;
}

// ---- Tokenizer and line lookups --------------------------------------------------------------------------

char* NextToken(char* text, const char* delimiters)
{
    // A reference to the shared pointer, so each assignment below is remembered for the next call.
    char*& cursor = Cursors().token;
    if (text != nullptr)
        cursor = text;
    if (cursor == nullptr || *cursor == '\0') {
        cursor = nullptr;
        return nullptr;
    }
    char* token = cursor;
    // Null delimiters act as an empty set, which makes the whole remaining text one token.
    char* end = token + std::strcspn(token, delimiters != nullptr ? delimiters : "");
    if (*end == '\0') {
        cursor = end;  // the next call ends the walk
    } else {
        *end = '\0';
        // The walk goes on right after the overwritten delimiter. For "a," that is the final '\0',
        // so the next call returns null and no empty token.
        cursor = end + 1;
    }
    return token;
}

std::string FindKeyValueLine(std::string_view key, const char* text, std::string_view defaultValue)
{
    const char*& cursor = Cursors().keyValue;
    if (text != nullptr)
        cursor = text;
    // An empty key would match at once at the cursor, so it is turned away; a new |text| has been
    // taken over by then all the same.
    if (cursor == nullptr || key.empty())
        return std::string(defaultValue);
    const std::string_view rest(cursor);
    const size_t found = rest.find(key);
    if (found == std::string_view::npos) {
        // A miss uses up the text: further calls with null give the default until a text is passed
        // again, even for a key that stood earlier.
        cursor += rest.size();
        return std::string(defaultValue);
    }
    const size_t valueStart = found + key.size();
    const size_t valueEnd = std::min(rest.find_first_of("\r\n", valueStart), rest.size());
    // The cursor stops at the line end, so a second key on the same line is passed over. With key
    // "A=" and "A=1\nA=2", the first call returns "1" and a call with null then finds "2".
    cursor += valueEnd;
    return std::string(rest.substr(valueStart, valueEnd - valueStart));
}

void ResetTextCursors()
{
    Cursors() = TextCursors{};
}

// ---- Words and appended lines ------------------------------------------------------------------------------

namespace {

// Reads the word at or after |pos| (blanks skipped) into |word|, leaving |pos| after it. A word
// starting with a double quote runs to the closing quote (or the end) and loses its quotes.
[[nodiscard]] bool ReadQuotedWord(std::string_view text, size_t& pos, std::string& word)
{
    pos = std::min(text.find_first_not_of(kBlank, pos), text.size());
    if (pos == text.size())
        return false;
    size_t end = 0;
    if (text[pos] == '"') {
        // Without a closing quote the word runs to the end, and the minimum below keeps |pos|
        // within the text. An empty pair of quotes is a word too: true with an empty |word|.
        end = std::min(text.find('"', pos + 1), text.size());
        word.assign(text.substr(pos + 1, end - pos - 1));
        pos = std::min(end + 1, text.size());
        return true;
    }
    // A quote inside a word is an ordinary character; only one at the start opens a quoted word.
    end = std::min(text.find(kBlank, pos), text.size());
    word.assign(text.substr(pos, end - pos));
    pos = end;
    return true;
}

}  // namespace

bool GetQuotedWord(std::string_view text, std::string& word, int n)
{
    // |text| must not be a view into |word|, which is cleared here and rewritten while |text| is
    // still being read.
    word.clear();
    if (n < -1)
        return false;
    size_t pos = 0;
    if (n == -1) {
        // The first word is read only to move |pos| past it. The rest is then taken as it stands,
        // with its quotes and trailing blanks.
        if (!ReadQuotedWord(text, pos, word))
            return false;
        pos = std::min(text.find_first_not_of(kBlank, pos), text.size());
        word.assign(text.substr(pos));
        return !word.empty();
    }
    for (int i = 0; i <= n; ++i) {
        if (!ReadQuotedWord(text, pos, word)) {
            // |word| still holds the previous word when the text runs out, so it is cleared to
            // keep the promise of an empty result.
            word.clear();
            return false;
        }
    }
    return true;
}

bool AppendLineF(std::string& buffer, std::size_t size, const char* format, ...)
{
    if (format == nullptr)
        return false;
    va_list args;
    va_start(args, format);
    const std::string line = FormatTextV(format, args);
    va_end(args);
    // Tested before the buffer is touched, so a refused line leaves it unchanged. The 2 is counted
    // whether or not a line feed is added: 3 characters plus a line of 2 need a |size| of at least
    // 8.
    if (buffer.size() + line.size() + 2 >= size)
        return false;
    if (!buffer.empty() && buffer.back() != '\n')
        buffer += '\n';
    buffer += line;
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // The lengths must be compared first, because std::equal takes no end for |b| and would read
    // past a shorter one.
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

std::string UpperText(std::string text)
{
    // std::toupper is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char. Unlike FoldCase it follows the C locale in force.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace vexa
