// src/toolkit/print_text_layout.cpp: line breaking, tab stops, font heights and page-number texts of printed text.
#include "toolkit/print_text_layout.h"

#include <cmath>
#include <cstdint>

namespace vexa {

namespace {

constexpr double kWidthSlack = 1e-6;  // sums of fractional advances that equal the width still fit

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

double Advance(double position, char c, const PrintAdvances& advances, int tabWidth)
{
    if (c == '\t')
        return NextTabStop(position, tabWidth);
    return position + advances[static_cast<unsigned char>(c)];
}

int Pixels(double width)
{
    return static_cast<int>(std::lround(width));
}

// Lays out one paragraph (no line feeds inside) from |left| with |available| pixels per line.
void BreakParagraph(std::string_view text, std::size_t begin, std::size_t end, int left, int available,
                    const PrintAdvances& advances, int tabWidth, std::vector<PrintTextLine>& lines)
{
    const std::size_t firstLine = lines.size();
    std::size_t lineBegin = begin;
    double position = 0;                         // pen position from the line's left edge
    bool hasWord = false;                        // a word stands on the current line
    std::size_t breakAt = begin;                 // where the blanks after the last word begin
    double breakWidth = 0;                       // the line's width up to there
    std::size_t i = begin;
    while (i < end) {
        if (IsBlank(text[i])) {
            if (hasWord) {
                breakAt = i;
                breakWidth = position;
            }
            for (; i < end && IsBlank(text[i]); ++i)
                position = Advance(position, text[i], advances, tabWidth);
            continue;
        }
        // A word, measured only as far as the line has room for it.
        std::size_t wordEnd = i;
        double wordWidth = 0;
        while (wordEnd < end && !IsBlank(text[wordEnd]) &&
               position + wordWidth + advances[static_cast<unsigned char>(text[wordEnd])] <= available + kWidthSlack)
            wordWidth += advances[static_cast<unsigned char>(text[wordEnd++])];
        if (wordEnd == end || IsBlank(text[wordEnd])) {
            position += wordWidth;
            hasWord = true;
            i = wordEnd;
            continue;
        }
        if (hasWord) {  // the word goes on to the next line; the blanks before it are dropped
            lines.push_back({lineBegin, breakAt, left, Pixels(breakWidth)});
            lineBegin = i;
            position = 0;
            hasWord = false;
            continue;
        }
        // Longer than what is left of a line of its own: cut where the line ends (one character at least).
        if (wordEnd == i)
            wordWidth += advances[static_cast<unsigned char>(text[wordEnd++])];
        lines.push_back({lineBegin, wordEnd, left, Pixels(position + wordWidth)});
        lineBegin = wordEnd;
        position = 0;
        i = wordEnd;
    }
    if (lineBegin < end || lines.size() == firstLine)  // a cut at the very end leaves no line behind
        lines.push_back({lineBegin, end, left, Pixels(position)});
}

}  // namespace

double NextTabStop(double position, int tabWidth)
{
    const double stop = tabWidth > 0 ? tabWidth : 1;
    return (std::floor(position / stop + kWidthSlack) + 1) * stop;
}

int PrintTextWidth(std::string_view text, const PrintAdvances& advances, int tabWidth)
{
    double position = 0;
    for (char c : text)
        position = Advance(position, c, advances, tabWidth);
    return Pixels(position);
}

std::vector<PrintTextLine> BreakPrintText(std::string_view text, const PrintAdvances& advances, int tabWidth,
                                          bool wordBreak, int firstLeft, int left, int right)
{
    std::vector<PrintTextLine> lines;
    std::size_t begin = 0;
    for (bool first = true;; first = false) {
        std::size_t end = begin;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        const int lineLeft = first ? firstLeft : left;
        if (wordBreak)
            BreakParagraph(text, begin, end, lineLeft, right - lineLeft, advances, tabWidth, lines);
        else
            lines.push_back({begin, end, lineLeft, PrintTextWidth(text.substr(begin, end - begin), advances, tabWidth)});
        if (end == text.size())
            break;
        begin = end + 1;
        if (text[end] == '\r' && begin < text.size() && text[begin] == '\n')
            ++begin;
    }
    return lines;
}

std::string PageNumberText(std::string_view text, int number)
{
    const std::string digits = std::to_string(number);
    std::string result;
    for (char c : text) {
        if (c == '^')
            result += digits;
        else
            result += c;
    }
    return result;
}

int PointsToPixels(int points, int pixelsPerInch)
{
    if (points <= 0 || pixelsPerInch <= 0)
        return 0;
    const std::int64_t pixels = (static_cast<std::int64_t>(points) * pixelsPerInch + 36) / 72;
    return pixels > kMaxPrintFontPixels ? 0 : static_cast<int>(pixels);
}

}  // namespace vexa
