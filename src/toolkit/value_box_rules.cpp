// src/toolkit/value_box_rules.cpp: checks, choice lists and placement of the value input boxes.
#include "toolkit/value_box_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMinimumBoxWidth = 250;
constexpr int kScreenMargin = 10;
constexpr int kAnchorRise = 50;
constexpr std::int64_t kIntMinimum = -2147483648LL;
constexpr std::int64_t kIntMaximum = 2147483647LL;

[[nodiscard]] std::string_view TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// An optional sign and at least one digit, nothing else. |value| gets the number, or a value beyond
// the 32-bit range when it has more digits than any such number (the range check then refuses it).
[[nodiscard]] bool ReadWholeInteger(std::string_view text, std::int64_t& value)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const size_t firstDigit = text.find_first_not_of('0');
    text = firstDigit == std::string_view::npos ? std::string_view("0") : text.substr(firstDigit);
    if (text.size() > 10) {
        value = negative ? kIntMinimum - 1 : kIntMaximum + 1;
        return true;
    }
    value = 0;
    for (char digit : text)
        value = value * 10 + (digit - '0');
    if (negative)
        value = -value;
    return true;
}

[[nodiscard]] bool IsWholeFloat(std::string_view text)
{
    if (!IsFloatText(text))
        return false;
    const std::string inner(TrimBlanks(text));
    if (inner.empty())
        return false;
    char* end = nullptr;
    const double value = CTextToDouble(inner.c_str(), &end);
    return end == inner.c_str() + inner.size() && std::isfinite(value);
}

[[nodiscard]] std::string RangeMessage()
{
    return FormatText("Integer number out of range. You must enter a number between %ld and %ld",
                      static_cast<long>(kIntMinimum), static_cast<long>(kIntMaximum));
}

[[nodiscard]] std::string CheckInteger(std::string_view text)
{
    std::int64_t value = 0;
    if (!IsIntegerText(text) || !ReadWholeInteger(TrimBlanks(text), value))
        return kNotIntegerMessage;
    if (value < kIntMinimum || value > kIntMaximum)
        return RangeMessage();
    return {};
}

// Keeps |start| (of a span |length| long) inside [0, screenEnd): a start before the screen becomes
// the margin, an end beyond it is pulled back to the margin.
[[nodiscard]] int KeepOnScreen(int start, int length, int screenStart, int screenEnd)
{
    if (start < screenStart)
        return screenStart + kScreenMargin;
    if (start + length > screenEnd)
        return screenEnd - kScreenMargin - length;
    return start;
}

}  // namespace

std::string ValueBoxTitle(std::string_view prompt)
{
    return prompt.empty() ? std::string(kValueBoxDefaultTitle) : std::string(prompt);
}

int ValueBoxEditMargin(ValueKind kind)
{
    return (kind == ValueKind::Float || kind == ValueKind::Integer) ? 60 : 20;
}

std::string CheckValueBoxEntry(ValueBoxForm form, ValueKind kind, std::string& text)
{
    if (kind != ValueKind::Float && kind != ValueKind::Integer)
        return {};
    if (form == ValueBoxForm::Second)
        RemoveChar(text, ' ');
    if (kind == ValueKind::Float)
        return IsWholeFloat(text) ? std::string() : std::string(kNotFloatMessage);
    return CheckInteger(text);
}

int ValueBoxIntegerValue(std::string_view text)
{
    std::int64_t value = 0;
    if (!ReadWholeInteger(TrimBlanks(text), value) || value < kIntMinimum || value > kIntMaximum)
        return 0;
    return static_cast<int>(value);
}

std::vector<std::string> SplitChoiceLists(const std::vector<std::string>& lists)
{
    std::vector<std::string> entries;
    for (const std::string& list : lists) {
        if (list.empty())
            break;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find('\n', start);
            if (end == std::string::npos)
                end = list.size();
            const std::string_view piece = TrimBlanks(std::string_view(list).substr(start, end - start));
            if (!piece.empty())
                entries.emplace_back(piece);
            start = end + 1;
        }
    }
    return entries;
}

int InitialChoiceIndex(const std::vector<std::string>& choices, int firstIndex, std::string_view current)
{
    if (firstIndex >= 0)
        return firstIndex < static_cast<int>(choices.size()) ? firstIndex : -1;
    for (size_t i = 0; i < choices.size(); ++i)
        if (EqualNoCase(choices[i], current))
            return static_cast<int>(i);
    return choices.empty() ? -1 : 0;
}

std::string CheckBinaryStringEntry(std::string& text, int maximum)
{
    std::string digits = text;
    RemoveChar(digits, ' ');
    if (digits.find_first_not_of("01") != std::string::npos) {
        std::string message = "You must enter a binary string of 0's or 1's.";
        if (maximum > 0)
            message += FormatText(" This string must be no more than %d characters long.", maximum);
        return message;
    }
    if (maximum > 0 && digits.size() < static_cast<size_t>(maximum))
        digits.insert(0, static_cast<size_t>(maximum) - digits.size(), '0');
    text = digits;
    return {};
}

int ValueBoxWidth(ValueBoxForm form, int titleWidth, int widestCharWidth, int frameWidth)
{
    int width = titleWidth + widestCharWidth + 10;
    if (form == ValueBoxForm::Second)
        width += 2 * frameWidth;
    return std::max(kMinimumBoxWidth, width);
}

BoxRect PlaceValueBox(const BoxRect* anchor, int width, int height, const BoxRect& screen, const int* lockedLeft,
                      const int* lockedTop)
{
    BoxRect box{0, 0, width, height};
    if (lockedLeft != nullptr && lockedTop != nullptr) {
        box.left = *lockedLeft;
        box.top = *lockedTop;
    } else {
        const int centreX = anchor ? anchor->left + anchor->width / 2 : screen.left + screen.width / 2;
        const int centreY = anchor ? anchor->top + anchor->height / 2 : screen.top + screen.height / 2;
        box.left = centreX - width / 2;
        box.top = centreY - kAnchorRise;
    }
    box.left = KeepOnScreen(box.left, width, screen.left, screen.left + screen.width);
    box.top = KeepOnScreen(box.top, height, screen.top, screen.top + screen.height);
    return box;
}

}  // namespace vexa
