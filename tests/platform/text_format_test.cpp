// tests/platform/text_format_test.cpp: printf formatting into std::string.
#include "platform/text_format.h"

#include <climits>
#include <utility>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace vexa {
namespace {

std::string FormatThroughList(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatThroughList(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

TEST(FormatText, FormatsPrintfArguments)
{
    EXPECT_EQ(FormatText("Vexa Error #%d", 153), "Vexa Error #153");
    EXPECT_EQ(FormatText("C-%d\\%s:%s;", 3, "DCN", "Speed"), "C-3\\DCN:Speed;");
    EXPECT_EQ(FormatText("%8.8ld.C_O", 12L), "00000012.C_O");
    EXPECT_EQ(FormatText("%.0f%%", 42.4), "42%");
    EXPECT_EQ(FormatText("%s", ""), "");
    EXPECT_EQ(FormatThroughList("[vexa]V.V%2.2d", 7), "[vexa]V.V07");
}

// Formats of %d, %s and %% only are written without the C library's printf: the text must be the one
// it writes, at the ends of the int range, for a null text (glibc writes "(null)"), past the first
// buffer, and next to other conversions.
TEST(FormatText, PlainFormatsWriteWhatPrintfWrites)
{
    const char* const noText = nullptr;
    const std::string longName(300, 'n');
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-overflow"  // the null text is the point of one case
#endif
    const std::pair<std::string, std::string> kCases[] = {
        {FormatText("MN-%d-%d", 1, 20000), "MN-1-20000"},
        {FormatText("%d|%d|%d", INT_MIN, INT_MAX, 0), "-2147483648|2147483647|0"},
        {FormatText("%d%%", -7), "-7%"},
        {FormatText("%s%sLT-%d", "D-1\\", noText, 3), "D-1\\(null)LT-3"},
        {FormatText("no conversion"), "no conversion"},
        {FormatText("%%%%"), "%%"},
        {FormatText("%s-%d", longName.c_str(), 5), longName + "-5"},
        {FormatText("%d,%5d,%s", 1, 2, "x"), "1,    2,x"},
        {FormatThroughList("%s\\%s:%d;", "R-1", "N", 42), "R-1\\N:42;"},
    };
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    for (const auto& [text, expected] : kCases)
        EXPECT_EQ(text, expected);
}

TEST(FormatText, KeepsEveryCharacterAtAnyLength)
{
    // 255 characters fit the first buffer with its NUL; 256 and more take the second pass.
    for (const size_t length : {size_t{0}, size_t{255}, size_t{256}, size_t{257}, size_t{70000}}) {
        SCOPED_TRACE(length);
        std::string value(length, 'x');
        if (length > 0)
            value.back() = 'Z';
        EXPECT_EQ(FormatText("%s", value.c_str()), value);
        EXPECT_EQ(FormatThroughList("<%s>", value.c_str()), "<" + value + ">");
    }
}

TEST(FormatText, KeepsNulAndStoredLineBreakBytes)
{
    EXPECT_EQ(FormatText("a%cb", 0), std::string("a\0b", 3));
    EXPECT_EQ(FormatText("%s", "one\x14\x15two"), "one\x14\x15two");
}

TEST(FormatText, NullFormatGivesEmptyText)
{
    // Callers may pass a string-table entry that is missing; the compiler cannot see that it is null.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const char* noFormat = nullptr;
    EXPECT_EQ(FormatText(noFormat), "");
#pragma GCC diagnostic pop
}

// Numbers go into files: a comma locale of the user must not turn 495.049505 into 495,049505.
TEST(FormatText, NumbersUseThePointWhateverTheLocale)
{
    test::ScopedCommaLocale comma;
    if (!comma.Available())
        GTEST_SKIP() << "no locale with a decimal comma here";
    ASSERT_EQ(FormatText("%.1f", 0.5), "0.5");  // FormatText itself
    EXPECT_EQ(FormatText("%f", 495.049505), "495.049505");
    EXPECT_EQ(FormatText("%.8E", 1.0), "1.00000000E+00");
    char* end = nullptr;
    const char* text = "1000000.5;";
    EXPECT_DOUBLE_EQ(CTextToDouble(text, &end), 1000000.5);
    EXPECT_EQ(*end, ';');
    char plain[32];
    std::snprintf(plain, sizeof plain, "%.1f", 0.5);
    EXPECT_STREQ(plain, "0,5") << "the comma locale is in force outside FormatText";
}

}  // namespace
}  // namespace vexa
