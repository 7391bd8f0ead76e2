// tests/platform/text_codec_test.cpp: Windows-1252 <-> UTF-8 conversion.
#include "platform/text_codec.h"

#include <string>

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(TextCodec, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    // Each byte alone too, so that one byte cannot be hidden by its neighbours.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one);
    }
}

TEST(TextCodec, MapsBytesToTheirCharacters)
{
    struct Case {
        std::string cp1252;
        std::string utf8;
    };
    const Case kCases[] = {
        {"A;z", "A;z"},
        {"\x14\x15", "\x14\x15"},                           // stored line breaks pass untouched
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\x80", "\xE2\x82\xAC"},                           // euro sign
        {"\x81", "\xC2\x81"},                               // unassigned: kept as U+0081
        {"\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\x85", "\xE2\x80\xA6"},                           // ellipsis
        {"\x8A", "\xC5\xA0"},                               // S with caron
        {"\x93\x94", "\xE2\x80\x9C\xE2\x80\x9D"},           // curly double quotes
        {"\x96", "\xE2\x80\x93"},                           // en dash
        {"\x99", "\xE2\x84\xA2"},                           // trade mark
        {"\x9F", "\xC5\xB8"},                               // Y with diaeresis
        {"\xA0", "\xC2\xA0"},
        {"\xB0" "C", "\xC2\xB0" "C"},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"\xFF", "\xC3\xBF"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(TextCodec, InvalidOrForeignUtf8BecomesQuestionMarks)
{
    struct Case {
        const char* what;
        std::string utf8;
        std::string cp1252;
    };
    const Case kCases[] = {
        {"cut-off sequence at the end", "ab\xC3", "ab?"},
        {"cut-off sequence before ASCII", "\xE2\x82" "A", "?A"},
        {"lone continuation bytes", "\x80\xBF", "??"},
        {"bytes never used in UTF-8", "\xC0\xC1\xF5\xFF", "????"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"overlong three-byte form", "\xE0\x80\xAF", "???"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"CJK character", "\xE4\xB8\xAD", "?"},
        {"emoji", "x\xF0\x9F\x98\x80y", "x?y"},
        {"U+0080 is not the euro byte", "\xC2\x80", "?"},
        {"U+009F is not Y with diaeresis", "\xC2\x9F", "?"},
        {"Greek alpha", "\xCE\xB1", "?"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

// A shown text: Windows-1252 text from the file and the program, with file names as the file system holds them.
TEST(TextCodec, ShownTextKeepsAFileNameAndReadsTheRestAsWindows1252)
{
    struct Case {
        const char* what;
        std::string shown;
        std::string utf8;
    };
    const Case kCases[] = {
        {"Windows-1252 text", "Pr\xFC" "fung \x93q\x94 \x80 \xA0 \xE9t\xE9", "Pr\xC3\xBC" "fung \xE2\x80\x9Cq\xE2\x80\x9D "
                                                                       "\xE2\x82\xAC \xC2\xA0 \xC3\xA9t\xC3\xA9"},
        {"a UTF-8 file name", "Unable to open '/home/jos\xC3\xA9/\xC3\x84rger \xE4\xB8\xAD \xF0\x9F\x98\x80.tma'",
         "Unable to open '/home/jos\xC3\xA9/\xC3\x84rger \xE4\xB8\xAD \xF0\x9F\x98\x80.tma'"},
        {"both in one text", "Source 'S\xFC" "d\x96Q' in '/tmp/\xC3\xA9t\xC3\xA9.tma'",
         "Source 'S\xC3\xBC" "d\xE2\x80\x93Q' in '/tmp/\xC3\xA9t\xC3\xA9.tma'"},
        {"a UTF-8 lead byte before no continuation", "\xC3(\xE4\xB8", "\xC3\x83(\xC3\xA4\xC2\xB8"},
        {"U+0080-U+009F would be invisible: read as two characters", "\xC2\x80\xC2\x9F",
         "\xC3\x82\xE2\x82\xAC\xC3\x82\xC5\xB8"},
        {"an overlong form is no UTF-8", "\xC1\xA9", "\xC3\x81\xC2\xA9"},
        {"unassigned bytes keep their value", "\x81\x8D", "\xC2\x81\xC2\x8D"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownTextToUtf8(c.shown), c.utf8);
    }
}

// A file name in a TMATS value or a report: Windows-1252 where it can be, '?' where it cannot.
TEST(TextCodec, AFileNameAsWindows1252Text)
{
    EXPECT_EQ(FileNameToCp1252("/home/jos\xC3\xA9/\xC3\x84rger.tma"), "/home/jos\xE9/\xC4rger.tma");
    EXPECT_EQ(FileNameToCp1252("Pr\xC3\xBC" "fung \xE4\xB8\xAD.tma"), "Pr\xFC" "fung ?.tma");
    EXPECT_EQ(FileNameToCp1252("old-\xC4rger.tma"), "old-?rger.tma");  // a name that is no UTF-8
}

}  // namespace
}  // namespace vexa
