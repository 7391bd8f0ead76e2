// tests/toolkit/print_text_layout_test.cpp: line breaking, tab stops, font heights and page-number texts.
#include "toolkit/print_text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace vexa {
namespace {

// Every character 10 pixels wide, tab stops every 80 pixels.
PrintAdvances TenPixelAdvances()
{
    PrintAdvances advances{};
    advances.fill(10);
    return advances;
}

struct LineText {
    std::string text;
    int left;
    int width;
    bool operator==(const LineText&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LineText& line)
{
    return out << "{\"" << line.text << "\", " << line.left << ", " << line.width << "}";
}

std::vector<LineText> Lines(const std::string& text, bool wordBreak, int firstLeft, int left, int right)
{
    std::vector<LineText> result;
    for (const PrintTextLine& line : BreakPrintText(text, TenPixelAdvances(), 80, wordBreak, firstLeft, left, right))
        result.push_back({text.substr(line.begin, line.end - line.begin), line.left, line.width});
    return result;
}

TEST(BreakPrintText, WrapsAtBlanksCutsOverlongWordsAndEndsLinesAtLineFeeds)
{
    struct Case {
        const char* name;
        std::string text;
        bool wordBreak;
        int firstLeft;
        int right;
        std::vector<LineText> lines;
    };
    const Case kCases[] = {
        {"a full line fits exactly", "aaa bbb ccc", true, 0, 70, {{"aaa bbb", 0, 70}, {"ccc", 0, 30}}},
        {"the blanks at a break are dropped", "aaa   bbb", true, 0, 50, {{"aaa", 0, 30}, {"bbb", 0, 30}}},
        {"without word break only line feeds break", "aaa bbb ccc\nd", false, 0, 50,
         {{"aaa bbb ccc", 0, 110}, {"d", 0, 10}}},
        {"a word longer than a line is cut, never lost", "abcdefghij", true, 0, 35,
         {{"abc", 0, 30}, {"def", 0, 30}, {"ghi", 0, 30}, {"j", 0, 10}}},
        {"a word that fits after a break is not cut", "ab abcdefgh", true, 0, 40,
         {{"ab", 0, 20}, {"abcd", 0, 40}, {"efgh", 0, 40}}},
        {"one character per line at least", "abc", true, 0, 5, {{"a", 0, 10}, {"b", 0, 10}, {"c", 0, 10}}},
        {"a trailing line feed gives an empty last line", "abc\n", true, 0, 500, {{"abc", 0, 30}, {"", 0, 0}}},
        {"CR LF, LF and a lone CR each end one line", "x\r\ny\rz\n\nw", true, 0, 500,
         {{"x", 0, 10}, {"y", 0, 10}, {"z", 0, 10}, {"", 0, 0}, {"w", 0, 10}}},
        {"trailing blanks count in the width", "12 13 ", true, 0, 500, {{"12 13 ", 0, 60}}},
        {"tabs move to the next stop from the line's start", "a\tb\t\tc", true, 0, 500, {{"a\tb\t\tc", 0, 250}}},
        {"a tab right on a stop moves a whole stop", "abcdefgh\tx", true, 0, 500, {{"abcdefgh\tx", 0, 170}}},
        {"the first line starts at the position, later ones at the margin", "aaaa bbbb cc\ndd ee", true, 100, 200,
         {{"aaaa bbbb", 100, 90}, {"cc", 100, 20}, {"dd ee", 0, 50}}},
        {"an empty text is one empty line", "", true, 30, 500, {{"", 30, 0}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(c.text, c.wordBreak, c.firstLeft, 0, c.right), c.lines);
    }
}

TEST(BreakPrintText, LongTextsBreakInOnePass)
{
    // 200 000 characters of one-letter words and one unbroken word of 100 000: every character lands
    // on exactly one line, in order.
    std::string words;
    for (int i = 0; i < 100000; ++i)
        words += "x ";
    const std::string text = words + "\n" + std::string(100000, 'y');
    const std::vector<PrintTextLine> lines = BreakPrintText(text, TenPixelAdvances(), 80, true, 0, 0, 1000);
    std::string joined;
    for (const PrintTextLine& line : lines) {
        ASSERT_LE(line.width, 1000);
        joined += text.substr(line.begin, line.end - line.begin);
    }
    std::string expected = words;
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, expected + std::string(100000, 'y'));
}

TEST(PrintTextLayout, FontHeightsRoundAsThePrinterDoes)
{
    struct Case { int points; int pixelsPerInch; int pixels; };
    const Case kCases[] = {
        {8, 600, 67},  {10, 300, 42}, {7, 96, 9},   {1, 36, 1},  {3, 36, 2},         {8, 720, 80},
        {0, 600, 0},   {-3, 600, 0},  {8, 0, 0},    {1966, 1200, 32767}, {1967, 1200, 0}, {2147483647, 1200, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.points << " points at " << c.pixelsPerInch);
        EXPECT_EQ(PointsToPixels(c.points, c.pixelsPerInch), c.pixels);
    }
}

TEST(PrintTextLayout, PageNumberTextsPutTheNumberAtEveryCaret)
{
    EXPECT_EQ(PageNumberText("Page ^", 7), "Page 7");
    EXPECT_EQ(PageNumberText("^ of ^", 12), "12 of 12");
    EXPECT_EQ(PageNumberText("%d %s ^", 3), "%d %s 3");  // a text from the settings is never a format
    EXPECT_EQ(PrintTextWidth("Page 7", TenPixelAdvances(), 80), 60);
}

}  // namespace
}  // namespace vexa
