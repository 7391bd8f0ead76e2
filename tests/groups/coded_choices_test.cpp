// Tests of coded drop-down lists: entries per edition, selection by prefix and by code.
#include "groups/coded_choices.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

// Each row is text, code, first edition and, where given, a last edition that still counts: "Old"
// appears in 1999 but not in 2004.
constexpr CodedChoice kTable[] = {
    {"RF", "RF", 1996}, {"Tape", "TAP", 1996}, {"Storage", "STO", 2004},
    {"Reproducer", "REP", 2009}, {"Old", "OLD", 1996, 1999}, {"Other", "OTH", 1996},
};

TEST(CodedChoices, EntriesFollowTheEdition)
{
    struct Case {
        int edition;
        std::vector<std::string_view> texts;
    };
    const Case cases[] = {
        {1996, {"RF", "Tape", "Old", "Other"}},
        {1999, {"RF", "Tape", "Old", "Other"}},
        {2004, {"RF", "Tape", "Storage", "Other"}},
        {2011, {"RF", "Tape", "Storage", "Reproducer", "Other"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> texts;
        for (const CodedChoice& choice : ChoicesFor(kTable, c.edition))
            texts.push_back(choice.text);
        EXPECT_EQ(texts, c.texts) << c.edition;
    }
}

TEST(CodedChoices, SelectsTheFirstEntryThatBeginsWithTheValue)
{
    // Expected numbers are positions in this filtered list, not in kTable: without "Old",
    // "Storage" is 2 and "Other" is 4.
    const std::vector<CodedChoice> offered = ChoicesFor(kTable, 2011);
    EXPECT_EQ(SelectByPrefix(offered, "t"), 1);
    EXPECT_EQ(SelectByPrefix(offered, "O"), 4);
    // The match runs one way: the entry must begin with the value, so a value longer than the
    // entry's text finds nothing.
    EXPECT_EQ(SelectByPrefix(offered, "Reproducers"), -1);
    // An empty value is a prefix of every text, so it needs its own answer of -1 rather than entry
    // 0.
    EXPECT_EQ(SelectByPrefix(offered, ""), -1);
    EXPECT_EQ(SelectByCode(offered, "sto"), 2);
    EXPECT_EQ(SelectByCode(offered, "OLD"), -1);
    EXPECT_EQ(SelectByCode(ChoicesFor(kTable, 1996), "sto"), -1);
}

}  // namespace
}  // namespace vexa
