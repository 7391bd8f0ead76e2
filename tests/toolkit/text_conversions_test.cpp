// tests/toolkit/text_conversions_test.cpp: binary/hex/number texts, class tests, trims, dates, tables, tokenizer.
#include "toolkit/text_conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexa {
namespace {

const std::string k32Ones(32, '1');

TEST(TextConversions, BinaryToHexConvertsEachBlankGroupFromItsRightEnd)
{
    struct Case { const char* binary; const char* hex; };
    const Case kCases[] = {
        {"1010 0001", "A 1"}, {"11111", "1F"},      {"", ""},         {"10 1", "2 1"},
        {"100000000", "100"}, {"0000", "0"},        {" 1  0 ", " 1  0 "}, {"1 2", ""},
        {"10x1", ""},         {"1111 0000 1", "F 0 1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.binary);
        EXPECT_EQ(BinaryToHex(c.binary), c.hex);
    }
}

TEST(TextConversions, HexToBinaryGivesFourDigitsPerDigitAndKeepsBlanks)
{
    struct Case { const char* hex; const char* binary; };
    const Case kCases[] = {
        {"a 1", "1010 0001"}, {"0f", "00001111"}, {"G", ""}, {"", ""},
        {"F  0", "1111  0000"}, {"12-3", ""}, {"Cd", "11001101"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(HexToBinary(c.hex), c.binary);
    }
}

TEST(TextConversions, HexSignificantBitsCountsFromTheFirstNonZeroDigit)
{
    struct Case { const char* hex; int bits; };
    const Case kCases[] = {
        {"00A", 4}, {"1F", 5},  {"000", 0}, {"", 0},       {"1", 1},         {"3", 2},  {"7", 3},
        {"8", 4},   {"0 1 0", 5}, {"zz", 0}, {"1 G", 0},  {"FFFFFFFF", 32}, {"004 0", 7},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(HexSignificantBits(c.hex), c.bits);
    }
}

TEST(TextConversions, BinaryTextToValueReadsTheLowest32Digits)
{
    struct Case { std::string binary; std::uint32_t value; };
    const Case kCases[] = {
        {"101", 5},          {"0", 0},
        {"", 0},             {k32Ones, 4294967295U},
        {"1 0", 0},          {"12", 0},
        {"1" + std::string(31, '0'), 0x80000000U},
        {"1" + std::string(32, '0'), 0},       // the 33rd digit from the right adds nothing
        {"11" + std::string(30, '0') + "1", 0x80000001U},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.binary);
        EXPECT_EQ(BinaryTextToValue(c.binary), c.value);
    }
}

TEST(TextConversions, ValueToBinaryTextWritesExactlyWidthDigitsOrAStar)
{
    struct Case { std::uint32_t value; int width; std::string text; };
    const Case kCases[] = {
        {4, 2, "*"},          {3, 2, "11"},          {0, 40, std::string(32, '0')},
        {1, 1, ""},           {0, 0, ""},            {0xFFFFFFFFU, 32, k32Ones},
        {0xFFFFFFFFU, 40, k32Ones}, {5, 8, "00000101"}, {256, 8, "*"},
        {255, 8, "11111111"}, {0x80000000U, 31, "*"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.value << " width " << c.width);
        EXPECT_EQ(ValueToBinaryText(c.value, c.width), c.text);
    }
}

TEST(TextConversions, IntegerTextToBinaryReadsADecimalPrefix)
{
    struct Case { const char* text; const char* binary; };
    const Case kCases[] = {
        {"", ""},          {"0", "0"},       {"1", "1"},        {"5", "101"},
        {"255", "11111111"}, {"abc", "0"},   {"-1", "*"},       {"  +6x", "110"},
        {"-0", "0"},       {"12 34", "1100"}, {"4294967295", "11111111111111111111111111111111"},
        {"4294967296", "*"}, {"99999999999999999999999", "*"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        IntegerTextToBinary(text);
        EXPECT_EQ(text, c.binary);
    }
}

TEST(TextConversions, IntegerTextToBinaryWidthPadsWithLeadingZeros)
{
    struct Case { const char* text; int width; const char* binary; };
    const Case kCases[] = {
        {"5", 8, "00000101"}, {"255", 4, "11111111"}, {"0", 3, "000"},
        {"-3", 8, "*"},       // the out-of-range mark is not padded into a digit text
        {"", 4, "0000"},      {"6", 0, "110"},        {"6", -2, "110"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.text << " width " << c.width);
        std::string text = c.text;
        IntegerTextToBinaryWidth(text, c.width);
        EXPECT_EQ(text, c.binary);
    }
}

TEST(TextConversions, CharacterClassTestsLookAtCharactersOnly)
{
    struct Case { const char* text; bool binary; bool hex; bool integer; bool floating; };
    const Case kCases[] = {
        {"", true, true, false, false},
        {"   ", true, true, true, true},
        {"1-2", false, false, true, true},
        {"0 1", true, true, false, false},   // an inner blank is not part of a number
        {"1e5E", false, true, false, false},
        {"1e5", false, true, false, true},
        {"\t1.5\n", false, false, false, true},
        {" +12 ", false, false, true, true},
        {"aF", false, true, false, false},
        {"E", false, true, false, true},
        {"1.2.3", false, false, false, true},
        {"-1.5e-3", false, false, false, true},
        {"0110", true, true, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        EXPECT_EQ(IsBinaryText(c.text), c.binary);
        EXPECT_EQ(IsHexText(c.text), c.hex);
        EXPECT_EQ(IsIntegerText(c.text), c.integer);
        EXPECT_EQ(IsFloatText(c.text), c.floating);
    }
}

TEST(TextConversions, EditsInPlaceChangeTheTextAndSaySo)
{
    using Edit = std::function<bool(std::string&)>;
    struct Case { const char* name; Edit edit; std::string text; std::string after; bool changed; };
    const Edit semicolonToComma = [](std::string& t) { return ReplaceChar(t, ';', ','); };
    const Edit dropBlanks = [](std::string& t) { return RemoveChar(t, ' '); };
    const Case kCases[] = {
        {"replace", semicolonToComma, "a;b;c", "a,b,c", true},
        {"replace none", semicolonToComma, "abc", "abc", false},
        {"replace empty", semicolonToComma, "", "", false},
        {"replace same", [](std::string& t) { return ReplaceChar(t, 'a', 'a'); }, "aa", "aa", false},
        {"remove", dropBlanks, " a b c ", "abc", true},
        {"remove none", dropBlanks, "abc", "abc", false},
        {"trailing", TrimTrailingBlanks, "a b  ", "a b", true},
        {"trailing blanks only", TrimTrailingBlanks, "   ", "", true},
        {"trailing none", TrimTrailingBlanks, " a", " a", false},
        {"trailing keeps tab", TrimTrailingBlanks, "a\t", "a\t", false},
        {"leading", TrimLeadingBlanks, "  a ", "a ", true},
        {"leading blanks only", TrimLeadingBlanks, "  ", "", true},
        {"leading empty", TrimLeadingBlanks, "", "", false},
        {"line end mix", TrimLineEnd, "A \r\n \n", "A", true},
        {"line end keeps tab", TrimLineEnd, "A\t\n", "A\t", true},
        {"line end only", TrimLineEnd, "\r\n", "", true},
        {"line end none", TrimLineEnd, "A B", "A B", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        EXPECT_EQ(c.edit(text), c.changed);
        EXPECT_EQ(text, c.after);
    }
}

TEST(TextConversions, DateAndTimeTextsUseFixedWidthFields)
{
    std::tm when{};
    when.tm_year = 2011 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 31;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    EXPECT_EQ(DateText(when), "01/31/2011");
    EXPECT_EQ(TimeText(when), "09:05:07");
    EXPECT_EQ(DateStampText(when), "20110131");
    when.tm_year = 812 - 1900;
    when.tm_hour = 23;
    EXPECT_EQ(DateText(when), "01/31/0812");
    EXPECT_EQ(TimeText(when), "23:05:07");
    EXPECT_EQ(DateStampText(when), "08120131");
}

TEST(TextConversions, DateAndTimeTextsReadTheLocalClock)
{
    auto localNow = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    };
    // The clock may tick between the reads: the result must match the time just before or after.
    const std::tm before = localNow();
    const std::string date = DateText();
    const std::string time = TimeText();
    const std::string stamp = DateStampText();
    const std::tm after = localNow();
    EXPECT_TRUE(date == DateText(before) || date == DateText(after)) << date;
    EXPECT_TRUE(time == TimeText(before) || time == TimeText(after)) << time;
    EXPECT_TRUE(stamp == DateStampText(before) || stamp == DateStampText(after)) << stamp;
}

TEST(TextConversions, FindStringInTableIgnoresCaseAndEmptyEntries)
{
    const std::string_view kTable[] = {"", "ABC", "abd", "abc"};
    struct Case { const char* text; int index; };
    const Case kCases[] = {{"abc", 1}, {"ABD", 2}, {"", -1}, {"ab", -1}, {"abcd", -1}, {"x", -1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindStringInTable(kTable, c.text), c.index);
    }
    EXPECT_EQ(FindStringInTable({}, "abc"), -1);
}

TEST(TextConversions, UpperTextRaisesLettersOnlyAndKeepsTheLength)
{
    struct Case { std::string text; std::string upper; };
    const Case kCases[] = {{"Big Endian", "BIG ENDIAN"}, {"ev;1-2\\n", "EV;1-2\\N"}, {"", ""},
                           {std::string("a\0b", 3), std::string("A\0B", 3)}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UpperText(c.text), c.upper);
    }
}

TEST(TextConversions, CompleteFromTableTakesTheFirstEntryWithThePrefix)
{
    const std::string_view kTable[] = {"", "RF", "TAPE", "TAP", "Tape"};
    struct Case { const char* text; std::size_t size; const char* after; bool changed; };
    const Case kCases[] = {
        {"TA", 100, "TAPE", true}, {"Ta", 100, "Tape", true}, {"ta", 100, "ta", false},
        {"TA", 3, "TA", true},     // cut to size - 1 characters
        {"R", 2, "R", true},       {"", 100, "", false},      {"TAPEX", 100, "TAPEX", false},
        {"TA", 0, "TA", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.text << " size " << c.size);
        std::string text = c.text;
        EXPECT_EQ(CompleteFromTable(text, c.size, kTable), c.changed);
        EXPECT_EQ(text, c.after);
    }
}

class TextConversionsCursor : public testing::Test {
protected:
    void SetUp() override { ResetTextCursors(); }
    void TearDown() override { ResetTextCursors(); }

    // Every token of |text| (capped, so a walk that never ends fails instead of hanging).
    static std::vector<std::string> Tokens(std::string text, const char* delimiters)
    {
        std::vector<std::string> tokens;
        for (char* token = NextToken(text.data(), delimiters); token != nullptr && tokens.size() < 20;
             token = NextToken(nullptr, delimiters))
            tokens.emplace_back(token);
        return tokens;
    }
};

TEST_F(TextConversionsCursor, NextTokenSkipsNothingAndEndsAfterTheLastDelimiter)
{
    using Tokens_ = std::vector<std::string>;
    struct Case { const char* text; const char* delimiters; Tokens_ tokens; };
    const Case kCases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a"}},
        {"", ",", {}},
        {",a", ",", {"", "a"}},
        {",", ",", {""}},
        {",,", ",", {"", ""}},
        {"a;b,c", ";,", {"a", "b", "c"}},
        {"a b", ",", {"a b"}},
        {"a b", "", {"a b"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text, c.delimiters), c.tokens);
    }
}

TEST_F(TextConversionsCursor, NextTokenTerminatesTokensInTheCallersBuffer)
{
    std::string text = "ab,c";
    char* first = NextToken(text.data(), ",");
    EXPECT_EQ(first, text.data());
    EXPECT_EQ(text, std::string("ab\0c", 4));
    EXPECT_EQ(NextToken(nullptr, ","), text.data() + 3);
    EXPECT_EQ(NextToken(nullptr, ","), nullptr);
    EXPECT_EQ(NextToken(nullptr, ","), nullptr);
}

TEST_F(TextConversionsCursor, NextTokenHasOneWalkForTheWholeProgram)
{
    EXPECT_EQ(NextToken(nullptr, ","), nullptr);  // no walk yet
    std::string first = "a,b,c";
    std::string second = "x,y";
    EXPECT_STREQ(NextToken(first.data(), ","), "a");
    EXPECT_STREQ(NextToken(second.data(), ","), "x");  // abandons the first walk
    EXPECT_STREQ(NextToken(nullptr, ","), "y");
    EXPECT_EQ(NextToken(nullptr, ","), nullptr);
}

TEST_F(TextConversionsCursor, FindKeyValueLineWalksThroughTheText)
{
    const char* text = "A=1\nB=2\r\nA=3 \nC=";
    EXPECT_EQ(FindKeyValueLine("A=", nullptr, "none"), "none");  // no walk yet
    EXPECT_EQ(FindKeyValueLine("A=", text, "none"), "1");
    EXPECT_EQ(FindKeyValueLine("A=", nullptr, "none"), "3 ");
    EXPECT_EQ(FindKeyValueLine("A=", nullptr, "none"), "none");
    EXPECT_EQ(FindKeyValueLine("A=", nullptr, "none"), "none");
    EXPECT_EQ(FindKeyValueLine("B=", text, "none"), "2");  // a new text starts over; CR not part of it
    EXPECT_EQ(FindKeyValueLine("C=", nullptr, "none"), "");
    EXPECT_EQ(FindKeyValueLine("", text, "none"), "none");
}

TEST(TextConversions, GetQuotedWordHonoursQuotes)
{
    const char* kSentence = "one \"two words\"  three";
    struct Case { const char* text; int n; bool found; const char* word; };
    const Case kCases[] = {
        {"one two three", 1, true, "two"},   {kSentence, 1, true, "two words"},
        {kSentence, 2, true, "three"},       {kSentence, 0, true, "one"},
        {kSentence, -1, true, "\"two words\"  three"},
        {kSentence, 3, false, ""},           {"one", -1, false, ""},
        {"  lead", 0, true, "lead"},         {"\"\" x", 0, true, ""},
        {"\"\" x", 1, true, "x"},            {"", 0, false, ""},
        {"\"open ended", 0, true, "open ended"}, {"a b", -2, false, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.text << " n " << c.n);
        std::string word = "stale";
        EXPECT_EQ(GetQuotedWord(c.text, word, c.n), c.found);
        EXPECT_EQ(word, c.word);
    }
}

TEST(TextConversions, AppendLineFAddsLinesOnlyWhileTheyFit)
{
    std::string buffer;
    EXPECT_TRUE(AppendLineF(buffer, 10, "abc"));
    EXPECT_EQ(buffer, "abc");
    EXPECT_TRUE(AppendLineF(buffer, 10, "%d", 12));  // 3 + 2 + 2 < 10
    EXPECT_EQ(buffer, "abc\n12");
    EXPECT_FALSE(AppendLineF(buffer, 10, "%s", "xyz"));  // 6 + 3 + 2 is not below 10
    EXPECT_EQ(buffer, "abc\n12");

    std::string ended = "x\n";
    EXPECT_TRUE(AppendLineF(ended, 100, "%s", "y"));
    EXPECT_EQ(ended, "x\ny");

    std::string fresh;
    EXPECT_TRUE(AppendLineF(fresh, 10, "%s", "1234567"));  // 0 + 7 + 2 < 10
    fresh.clear();
    EXPECT_FALSE(AppendLineF(fresh, 10, "%s", "12345678"));
    EXPECT_EQ(fresh, "");
}

}  // namespace
}  // namespace vexa
