// tests/toolkit/value_box_rules_test.cpp: what the value input boxes accept, offer and return, and where they open.
#include "toolkit/value_box_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_env.h"

namespace vexa {
namespace {

const std::string kRangeMessage =
    "Integer number out of range. You must enter a number between -2147483648 and 2147483647";

TEST(ValueBoxRules, EntriesAreCheckedByFormAndKind)
{
    struct Case {
        ValueBoxForm form;
        ValueKind kind;
        const char* typed;
        std::string message;  // empty: accepted
        const char* value;    // what the box returns when accepted
    };
    const auto F = ValueBoxForm::First;
    const auto S = ValueBoxForm::Second;
    const auto I = ValueKind::Integer;
    const auto D = ValueKind::Float;
    const auto T = ValueKind::Text;
    const Case kCases[] = {
        // The second form removes every blank from numbers, the first only allows them around.
        {S, I, " 1 2 3 ", "", "123"},
        {F, I, " 123 ", "", " 123 "},
        {F, I, "1 2 3", kNotIntegerMessage, ""},
        {S, I, "-2147483648", "", "-2147483648"},
        {S, I, "2147483647", "", "2147483647"},
        {S, I, "+0007", "", "+0007"},
        {S, I, "2147483648", kRangeMessage, ""},
        {S, I, "-2147483649", kRangeMessage, ""},
        {S, I, "99999999999999999999", kRangeMessage, ""},
        {F, I, "2147483648", kRangeMessage, ""},  // the first form checks the range too
        // Number characters that make no number are refused, not read up to the first stray one.
        {S, I, "1-2", kNotIntegerMessage, ""},
        {S, I, "+", kNotIntegerMessage, ""},
        {S, I, "", kNotIntegerMessage, ""},
        {S, I, "   ", kNotIntegerMessage, ""},
        {F, I, "   ", kNotIntegerMessage, ""},
        {S, I, "12a", kNotIntegerMessage, ""},
        {S, D, "1.5e3", "", "1.5e3"},
        {S, D, " 1 .5 ", "", "1.5"},
        {S, D, "-.5E-3", "", "-.5E-3"},
        {S, D, "1e2e3", kNotFloatMessage, ""},
        {S, D, "", kNotFloatMessage, ""},
        {S, D, "1.2.3", kNotFloatMessage, ""},
        {S, D, "1-2", kNotFloatMessage, ""},
        {S, D, "e5", kNotFloatMessage, ""},
        {S, D, "1e999", kNotFloatMessage, ""},
        {S, D, "1,5", kNotFloatMessage, ""},
        {F, D, " 2.5 ", "", " 2.5 "},
        {F, D, "", kNotFloatMessage, ""},
        {S, T, " a;b ", "", " a;b "},  // texts pass as typed, ';' included
        {F, T, "", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.form == F ? "first " : "second ") + "'" + c.typed + "'");
        std::string text = c.typed;
        EXPECT_EQ(CheckValueBoxEntry(c.form, c.kind, text), c.message);
        if (c.message.empty()) {
            EXPECT_EQ(text, c.value);
        }
    }
}

TEST(ValueBoxRules, FloatEntriesAreReadWithAPointInAnyLocale)
{
    test::ScopedCommaLocale comma;
    if (!comma.Available())
        GTEST_SKIP() << "no locale with a decimal comma";
    std::string point = "2.5";
    EXPECT_EQ(CheckValueBoxEntry(ValueBoxForm::Second, ValueKind::Float, point), "");
}

TEST(ValueBoxRules, IntegerValueOfAnAcceptedEntry)
{
    EXPECT_EQ(ValueBoxIntegerValue(" -2147483648 "), -2147483648LL);
    EXPECT_EQ(ValueBoxIntegerValue("+0042"), 42);
    EXPECT_EQ(ValueBoxIntegerValue("2147483648"), 0);
    EXPECT_EQ(ValueBoxIntegerValue("1-2"), 0);
}

TEST(ValueBoxRules, ChoiceListsSplitAtLineFeedsAndDropEmptyPieces)
{
    const std::vector<std::string> lists = {"Red\nGreen", "  Blue  \n\n \nGrey\n", "", "After the end"};
    EXPECT_EQ(SplitChoiceLists(lists), (std::vector<std::string>{"Red", "Green", "Blue", "Grey"}));
    EXPECT_TRUE(SplitChoiceLists({}).empty());
    EXPECT_TRUE(SplitChoiceLists({"\n \n"}).empty());
}

TEST(ValueBoxRules, InitialChoiceByIndexThenByTextThenFirst)
{
    const std::vector<std::string> choices = {"Red", "Green", "Blue", "Grey"};
    struct Case { int firstIndex; const char* current; int expected; };
    const Case kCases[] = {
        {2, "red", 2},      // an index wins over the text
        {4, "red", -1},     // an index outside the list selects nothing
        {-1, "blue", 2},    // whole text, without regard to case
        {-1, "Gre", 0},     // no whole match: the first entry
        {-1, "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(InitialChoiceIndex(choices, c.firstIndex, c.current), c.expected);
    }
    EXPECT_EQ(InitialChoiceIndex({}, -1, "x"), -1);
}

TEST(ValueBoxRules, BinaryStringsArePaddedInFrontOrRefused)
{
    struct Case { const char* typed; int maximum; const char* stored; bool accepted; };
    const Case kCases[] = {
        {"101", 8, "00000101", true},
        {"   ", 8, "00000000", true},   // blanks only: accepted, no blank kept
        {"1 01", 8, "00000101", true},
        {"11111111", 8, "11111111", true},
        {"101", 0, "101", true},
        {"102", 8, "102", false},       // refused: the text stays for the next box
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        std::string text = c.typed;
        const std::string message = CheckBinaryStringEntry(text, c.maximum);
        EXPECT_EQ(message.empty(), c.accepted);
        EXPECT_EQ(text, c.stored);
    }
    std::string bad = "2";
    EXPECT_EQ(CheckBinaryStringEntry(bad, 8),
              "You must enter a binary string of 0's or 1's. This string must be no more than 8 characters long.");
    EXPECT_EQ(CheckBinaryStringEntry(bad, 0), "You must enter a binary string of 0's or 1's.");
}

TEST(ValueBoxRules, PlacementCentresOnTheAnchorAndKeepsTenPixelsInside)
{
    const BoxRect screen{0, 0, 1000, 800};
    struct Case {
        const char* name;
        bool anchored;
        BoxRect anchor;
        int left;
        int top;
    };
    const Case kCases[] = {
        {"no anchor: the screen's centre", false, {}, 500 - 150, 400 - 50},
        {"centred on the control", true, {300, 300, 100, 20}, 350 - 150, 310 - 50},
        {"control at the right edge", true, {950, 300, 50, 20}, 1000 - 10 - 300, 310 - 50},
        {"control at the left edge", true, {0, 300, 50, 20}, 10, 310 - 50},
        {"control at the bottom", true, {300, 790, 100, 10}, 350 - 150, 800 - 10 - 120},
        {"control at the top", true, {300, 0, 100, 10}, 350 - 150, 10},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const BoxRect box = PlaceValueBox(c.anchored ? &c.anchor : nullptr, 300, 120, screen);
        EXPECT_EQ(box.left, c.left);
        EXPECT_EQ(box.top, c.top);
        EXPECT_EQ(box.width, 300);
        EXPECT_EQ(box.height, 120);
    }
    // A locked box opens where the last one stood, whatever its anchor, and stays on the screen.
    const BoxRect anchor{300, 300, 100, 20};
    const int left = 40;
    const int top = 60;
    const BoxRect locked = PlaceValueBox(&anchor, 300, 120, screen, &left, &top);
    EXPECT_EQ(locked.left, 40);
    EXPECT_EQ(locked.top, 60);
    const int farLeft = 900;
    const BoxRect pulledBack = PlaceValueBox(&anchor, 300, 120, screen, &farLeft, &top);
    EXPECT_EQ(pulledBack.left, 1000 - 10 - 300);
}

}  // namespace
}  // namespace vexa
