// tests/conversion/eu_comments_test.cpp: the EU comment entries and their lines in a comment.
#include "conversion/eu_comments.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "support/test_env.h"

namespace vexa::test {
namespace {

class EuCommentsTest : public ::testing::Test {
protected:
    void TearDown() override { DiscardAllProfiles(); }
    TempDir dir_;
    std::string ini_ = dir_.File("vexa.ini");
};

TEST_F(EuCommentsTest, EntriesWithAnEmptyEnabledFlagAreAbsentAndVanishWhenStored)
{
    WriteFileBytes(ini_, "[EUComment]\nC=3\nE0=No\nR0=Yes\nS0=A\nD0=1\nE1=\nS1=gone\nE2=Yes\nS2=B\nR2=maybe\n");
    const std::vector<EuCommentEntry> entries = ReadEuCommentEntries(ini_);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].enabled, "No");
    EXPECT_EQ(entries[0].inReports, "Yes");
    EXPECT_EQ(entries[0].defaultValue, "1");
    EXPECT_EQ(entries[1].text, "B");
    EXPECT_EQ(entries[1].inReports, "No");
    ASSERT_TRUE(StoreEuCommentEntries(ini_, entries));
    EXPECT_EQ(ReadFileBytes(ini_), "[EUComment]\nC=2\nE0=No\nR0=Yes\nS0=A\nD0=1\nE1=Yes\nR1=No\nS1=B\nD1=\n");
    ASSERT_TRUE(StoreEuCommentEntries(ini_, {}));
    EXPECT_EQ(ReadFileBytes(ini_), "[EUComment]\nC=0\n");
}

TEST_F(EuCommentsTest, HugeCountIsBoundedByTheKeysPresent)
{
    WriteFileBytes(ini_, "[EUComment]\nC=2000000000\nE0=Yes\nS0=A\n");
    EXPECT_EQ(ReadEuCommentEntries(ini_).size(), 1u);
}

TEST(EuCommentLines, EnabledEntriesMissingFromTheCommentGoInFrontInReverseOrder)
{
    const std::vector<EuCommentEntry> entries = {
        {"Yes", "No", "Range", "10"}, {"No", "No", "Off", "x"}, {"Yes", "No", "Sensor", ""}};
    std::string comment;
    EXPECT_TRUE(AddEuCommentsToText(entries, comment));
    EXPECT_EQ(comment, "Sensor:\r\nRange: 10\r\n");
    EXPECT_FALSE(AddEuCommentsToText(entries, comment));  // every key is there now
    std::string other = "old text with Range: 5";
    EXPECT_TRUE(AddEuCommentsToText(entries, other));
    EXPECT_EQ(other, "Sensor:\r\nold text with Range: 5");
}

}  // namespace
}  // namespace vexa::test
