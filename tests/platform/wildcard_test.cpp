// tests/platform/wildcard_test.cpp: Windows-style wildcard matching of file names.
#include "platform/wildcard.h"

#include <string>

#include <gtest/gtest.h>

namespace vexa {
namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

void ExpectCases(const MatchCase* begin, const MatchCase* end)
{
    for (const MatchCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string("pattern \"") + c->pattern + "\" name \"" + c->name + "\"");
        EXPECT_EQ(WildcardMatch(c->pattern, c->name), c->matches);
    }
}

TEST(WildcardMatch, BracketsAreLiteralInWorkFileNames)
{
    const MatchCase kCases[] = {
        {"[vexa]*.C_*", "[vexa]00000001.C_O", true},
        {"[vexa]*.C_*", "[vexa]Speed.C_COM", true},
        {"[vexa]*.C_O", "[vexa]00000001.C_O", true},
        {"[vexa]*.C_O", "v00000001.C_O", false},          // a character class would accept this
        {"[vexa]*.C_O", "e00000001.C_O", false},
        {"[vexa]*.C_*", "[vexa]PCMMEAS.D01", false},
        {"[vexa]*.*", "[vexa]GTMP.G", true},
        {"[vexa]*.*", "DATA1.TMP", false},
        {"[a-z]", "[a-z]", true},
        {"[a-z]", "b", false},
        {"[!x]*", "y1", false},
    };
    ExpectCases(std::begin(kCases), std::end(kCases));
}

TEST(WildcardMatch, StarDotStarAlsoMatchesNamesWithoutDot)
{
    const MatchCase kCases[] = {
        {"*.*", "README", true},
        {"*.*", "report.txt", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"*.*", "", true},
        {"2VexaTSDK_*.*", "2VexaTSDK_link", true},
        {"2VexaTSDK_*.*", "2VexaTSDK_link.xml", true},
        {"2VexaTSDK_*.*", "3VexaTSDK_link.xml", false},
        {"*.rpt", "layout", false},                      // only a closing ".*" may match nothing
        {"*.rpt", "layout.rpt", true},
        {"B1553_*.tmp", "B1553_3.tmp", true},
        {"B1553_*.tmp", "B1553_3.tmp.bak", false},
    };
    ExpectCases(std::begin(kCases), std::end(kCases));
}

TEST(WildcardMatch, IgnoresAsciiCase)
{
    const MatchCase kCases[] = {
        {"*.RPT", "layout.rpt", true},
        {"b1553_*.TMP", "B1553_7.tmp", true},
        {"[VEXA]*.c_o", "[vexa]00000002.C_O", true},
        {"DATA?.tmp", "data2.TMP", true},
        {"\xC9t\xE9", "\xE9t\xE9", false},               // only ASCII letters fold
    };
    ExpectCases(std::begin(kCases), std::end(kCases));
}

TEST(WildcardMatch, QuestionMarkTakesExactlyOneCharacter)
{
    const MatchCase kCases[] = {
        {"DATA?.TMP", "DATA1.TMP", true},
        {"DATA?.TMP", "DATA.TMP", false},
        {"DATA?.TMP", "DATA12.TMP", false},
        {"[vexa]V.V??", "[vexa]V.V07", true},
        {"[vexa]V.V??", "[vexa]V.V7", false},            // '?' on the end still needs a character
        {"abc?", "abc", false},
        {"abc?", "abcd", true},
        {"?", "", false},
        {"?*", "x", true},
        {"*?", "", false},
    };
    ExpectCases(std::begin(kCases), std::end(kCases));
}

TEST(WildcardMatch, StarsAndEmptyTexts)
{
    const MatchCase kCases[] = {
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"**", "", true},
        {"*", "anything.at.all", true},
        {"a", "", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYYcd", false},
        {"*ab", "aab", true},                             // the star must give back a character
        {"*a*a*b", "aaaab", true},
        {"exact.name", "exact.name", true},
        {"exact.name", "exact.names", false},
    };
    ExpectCases(std::begin(kCases), std::end(kCases));
}

// A naive recursive matcher needs time exponential in the number of stars here (its timing:
// bench/wildcard_bench.cpp).
TEST(WildcardMatch, ManyStarsOnALongName)
{
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    const std::string name(5000, 'a');
    EXPECT_FALSE(WildcardMatch(pattern, name));
    EXPECT_TRUE(WildcardMatch(pattern, name + "b"));
    EXPECT_TRUE(WildcardMatch(pattern, "a" + name + "ab"));
    EXPECT_FALSE(WildcardMatch(pattern, "b" + std::string(19, 'a') + "b"));  // one 'a' short
}

TEST(HasWildcard, FindsOnlyStarAndQuestionMark)
{
    EXPECT_TRUE(HasWildcard("[vexa]*.C_O"));
    EXPECT_TRUE(HasWildcard("DATA?.TMP"));
    EXPECT_FALSE(HasWildcard("[vexa]GTMP.G"));
    EXPECT_FALSE(HasWildcard(""));
}

}  // namespace
}  // namespace vexa
