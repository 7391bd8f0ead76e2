// tests/conversion/conversion_edit_test.cpp: the editing scratch, its commit and cancel, tag pairs, lists.
#include "conversion/conversion_edit.h"

#include "conversion_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Tests editing one conversion through a scratch copy. BeginConversionEdit copies the store file
// that holds the entry to the scratch and the entry's comment file to a second, editable copy;
// edits go to these two, CommitConversionEdit takes them into the store, and EndConversionEdit
// removes them, so ending without a commit is the cancel. The store starts with A and B in file 0
// and C with a comment in file 1, which lets a test compare the file it doesn't edit byte for
// byte. The last tests need no store: they check tagged comments and the choice lists of each
// edition year.
class ConversionEditTest : public ConversionTest {
protected:
    void SetUp() override
    {
        // The base class goes first: it creates the working folder that the writes below need.
        ConversionTest::SetUp();
        Write(ConversionFileName(0), "[A]\nDCT=PRS\nPS\\N=1\nPS3-1=0\nPS4-1=1.5\n[B]\nDCT=COE\nCO=2\n");
        // The value of VexaCmd is itself a list of name=value pairs separated by a blank, so the
        // line holds three '=' signs and only the first one ends the INI key.
        Write(ConversionFileName(1), "[C]\nDCT=NON\nMN1=volts\nVexaCmd=ZeroCal=3 RCal=9\n");
        Write(ConversionCommentFileName("C", false), "long comment of C");
    }
    // Bytes flushes pending INI writes before it reads, so edits that are not yet on disk show up
    // here too.
    [[nodiscard]] std::string Scratch() const { return Bytes(kConversionScratch); }
};

TEST_F(ConversionEditTest, CancelLeavesEveryStoreFileByteIdentical)
{
    const std::string file0 = Bytes(ConversionFileName(0));
    const std::string file1 = Bytes(ConversionFileName(1));
    const std::string comment = Bytes(ConversionCommentFileName("C", false));
    // Starts as true so that the false expected below must have been written by the call.
    bool needsSaving = true;
    ASSERT_TRUE(BeginConversionEdit(nullptr, "C", &needsSaving));
    EXPECT_FALSE(needsSaving);
    // The scratch is a copy of the whole store file, not of the one entry.
    EXPECT_EQ(Scratch(), file1);
    EXPECT_EQ(Bytes(ConversionCommentFileName("C", true)), comment);
    // An edit of the scratch, then Cancel.
    ASSERT_TRUE(WriteConversionValue("C", "MN1", "amps", PathOf(kConversionScratch)));
    ASSERT_TRUE(SetVexaCmdValue("C", "RCal", "10"));
    // No commit came before this, so both edits above are thrown away with the scratch.
    EndConversionEdit("C");
    EXPECT_FALSE(Exists(kConversionScratch));
    EXPECT_FALSE(Exists(ConversionCommentFileName("C", true)));
    EXPECT_EQ(Bytes(ConversionFileName(0)), file0);
    EXPECT_EQ(Bytes(ConversionFileName(1)), file1);
    EXPECT_EQ(Bytes(ConversionCommentFileName("C", false)), comment);
}

TEST_F(ConversionEditTest, CommitCopiesTheScratchAndCommentCopyIntoTheStore)
{
    const std::string file0 = Bytes(ConversionFileName(0));
    ASSERT_TRUE(BeginConversionEdit(nullptr, "C", nullptr));
    ASSERT_TRUE(WriteConversionValue("C", "MN1", "amps", PathOf(kConversionScratch)));
    // INI writes can stay pending in memory; this puts the edit into the scratch file itself
    // before the commit.
    ASSERT_TRUE(FlushProfile(PathOf(kConversionScratch)));
    // The second argument picks the comment file: true names the copy being edited, false the one
    // that belongs to the store.
    Write(ConversionCommentFileName("C", true), "new comment");
    ASSERT_TRUE(CommitConversionEdit("C"));
    EndConversionEdit("C");
    EXPECT_EQ(Bytes(ConversionFileName(1)), "[C]\nDCT=NON\nMN1=amps\nVexaCmd=ZeroCal=3 RCal=9\n");
    EXPECT_EQ(Bytes(ConversionCommentFileName("C", false)), "new comment");
    EXPECT_FALSE(Exists(ConversionCommentFileName("C", true)));
    EXPECT_EQ(Bytes(ConversionFileName(0)), file0);
}

TEST_F(ConversionEditTest, CommitWithoutACommentCopyRemovesTheCommentFile)
{
    ASSERT_TRUE(BeginConversionEdit(nullptr, "C", nullptr));
    ASSERT_TRUE(Exists(ConversionCommentFileName("C", true)));
    // A missing copy at commit time means that the comment was deleted, so the store's comment
    // file has to go as well. The check above makes sure that the copy was there at first and that
    // its absence is the test's doing.
    std::filesystem::remove(PathOf(ConversionCommentFileName("C", true)));
    ASSERT_TRUE(CommitConversionEdit("C"));
    EXPECT_FALSE(Exists(ConversionCommentFileName("C", false)));
}

TEST_F(ConversionEditTest, NewEntryIsCreatedAndItsTemplateMarkRemovedEvenOnCancel)
{
    bool needsSaving = false;
    ASSERT_TRUE(BeginConversionEdit(nullptr, "NEW", &needsSaving));
    // NEW is in neither store file, so Begin creates the entry, and the caller is told that it
    // still needs saving.
    EXPECT_TRUE(needsSaving);
    std::string path;
    ASSERT_TRUE(FindConversionFile("NEW", &path));
    EndConversionEdit("NEW");
    // "absent" is the default handed to the read; getting it back shows that the mark is gone,
    // although nothing was committed. The entry itself stays, which is why the next edit reports
    // nothing to save.
    EXPECT_EQ(ReadConversionValue("NEW", kKeyEuTemplate, "absent", path), "absent");
    // A second edit no longer needs saving.
    ASSERT_TRUE(BeginConversionEdit(nullptr, "NEW", &needsSaving));
    EXPECT_FALSE(needsSaving);
    EndConversionEdit("NEW");
}

TEST_F(ConversionEditTest, EmptyNameIsRefusedWithTheInternalErrorMessage)
{
    FakeUserInteraction ui;
    ui.Expect("ERROR: No measurement name");
    EXPECT_FALSE(BeginConversionEdit(&ui, "", nullptr));
    EXPECT_TRUE(ui.AllExpectationsMet());
    // The refusal comes without leaving a scratch behind.
    EXPECT_FALSE(Exists(kConversionScratch));
}

TEST_F(ConversionEditTest, CopyFromAnotherFileKeepsTheTargetFilesOtherEntries)
{
    // A in file 0 takes C's conversion (file 1): the scratch is file 0 with A's keys replaced.
    ASSERT_TRUE(BeginConversionEdit(nullptr, "A", nullptr));
    ASSERT_TRUE(CopyConversionToScratch("C", "A"));
    // Only the section of A changes: its PRS keys give way to all the keys of C, while its name,
    // its place before B and the whole of B stay.
    EXPECT_EQ(Scratch(), "[A]\nDCT=NON\nMN1=volts\nVexaCmd=ZeroCal=3 RCal=9\n[B]\nDCT=COE\nCO=2\n");
    // The comment travels with the keys: A had none, and its editable copy now holds the one of C.
    EXPECT_EQ(Bytes(ConversionCommentFileName("A", true)), "long comment of C");
    ASSERT_TRUE(CommitConversionEdit("A"));
    EndConversionEdit("A");
    EXPECT_EQ(Bytes(ConversionFileName(0)), "[A]\nDCT=NON\nMN1=volts\nVexaCmd=ZeroCal=3 RCal=9\n[B]\nDCT=COE\nCO=2\n");
    // The source of the copy keeps its entry.
    EXPECT_EQ(Bytes(ConversionFileName(1)), "[C]\nDCT=NON\nMN1=volts\nVexaCmd=ZeroCal=3 RCal=9\n");
    EXPECT_FALSE(CopyConversionToScratch("MISSING", "A"));
}

TEST_F(ConversionEditTest, TagPairsAreReadSetReplacedAndRemoved)
{
    ASSERT_TRUE(BeginConversionEdit(nullptr, "C", nullptr));
    std::string value;
    EXPECT_TRUE(GetVexaCmdValue("C", "RCal", &value, 32));
    EXPECT_EQ(value, "9");
    EXPECT_FALSE(GetVexaCmdValue("C", "rcal", &value, 32));  // names compare exactly
    EXPECT_TRUE(GetVexaCmdValue("C", "ZeroCal", &value, 32));
    EXPECT_EQ(value, "3");
    ASSERT_TRUE(SetVexaCmdValue("C", "ZeroCal", "4"));
    // Setting a pair takes the old one out and appends the new one, so "ZeroCal=3 RCal=9" becomes
    // "RCal=9 ZeroCal=4" and the order changes.
    EXPECT_EQ(ReadConversionValue("C", kKeyVexaCmd, "", PathOf(kConversionScratch)), "RCal=9 ZeroCal=4");
    // An empty value removes the pair. With the last pair the key itself goes, rather than staying
    // with an empty value.
    ASSERT_TRUE(SetVexaCmdValue("C", "RCal", ""));
    ASSERT_TRUE(SetVexaCmdValue("C", "ZeroCal", ""));
    EXPECT_FALSE(ProfileKeyExists("C", kKeyVexaCmd, PathOf(kConversionScratch)));
    EXPECT_FALSE(SetVexaCmdValue("C", "RCal", "1 2"));  // a blank would split the pair
    // A '=' in the name would make it unclear where the name ends.
    EXPECT_FALSE(SetVexaCmdValue("C", "R=Cal", "1"));
    // Ended without a commit: the pairs removed above are still in the store, where the next read
    // finds RCal.
    EndConversionEdit("C");
    // Without a scratch the store itself is read.
    EXPECT_TRUE(GetVexaCmdValue("C", "RCal", &value, 32));
}

TEST(ConversionTaggedComment, TagIsSplitOffOnlyWhenComplete)
{
    // A tag counts only at the very start, in upper case and with its closing bracket. Otherwise
    // the tag is empty and the text is the whole comment, unchanged.
    struct Case {
        const char* comment;
        bool tagged;
        const char* tag;
        const char* text;
    };
    const Case cases[] = {
        {"[VEXA:RCal=9]rest", true, "RCal=9", "rest"},
        {"[VEXA:]x", true, "", "x"},
        {"[VEXA:open", false, "", "[VEXA:open"},
        {" [VEXA:a=1]", false, "", " [VEXA:a=1]"},
        {"[vexa:a=1]", false, "", "[vexa:a=1]"},
    };
    for (const Case& c : cases) {
        const TaggedComment split = SplitTaggedComment(c.comment);
        EXPECT_EQ(split.tagged, c.tagged) << c.comment;
        EXPECT_EQ(split.tag, c.tag) << c.comment;
        EXPECT_EQ(split.text, c.text) << c.comment;
    }
    EXPECT_EQ(JoinTaggedComment("RCal=9", "rest"), "[VEXA:RCal=9]rest");
    // An empty tag is written as no tag at all, so the brackets of a comment like "[VEXA:]x" are
    // not restored by a split and a join.
    EXPECT_EQ(JoinTaggedComment("", "rest"), "rest");
}

TEST(ConversionChoiceLists, FollowTheEdition)
{
    // From 1996 to 2007 the list grows from 7 to 11 entries: one sign and magnitude entry becomes
    // two (SIG and SIM), and FPT, BCD and BWT are added.
    EXPECT_EQ(BinaryFormatList(1996),
              (std::vector<std::string>{"INTeger", "UNSigned Binary", "SIGn And Magnitude", "ONE's Complement",
                                        "TWO's Complement", "OFFset Binary", "OTHer"}));
    EXPECT_EQ(BinaryFormatList(2007),
              (std::vector<std::string>{"INTeger", "UNSigned Binary", "SIG - Sign And Magnitude (+=0)",
                                        "SIM - Sign And Magnitude (+=1)", "ONE's Complement", "TWO's Complement",
                                        "OFFset Binary", "FPT - Float", "BCD - Binary Coded Decimal",
                                        "BWT - Bit Weight", "OTHer"}));
    EXPECT_EQ(BinaryFormatList(1999).size(), 8u);  // FPT, no BCD
    EXPECT_EQ(ConversionTypeList(1996),
              (std::vector<std::string>{"NON - None", "PRS - Pair Set", "COE - Coefficients", "DER - Derived",
                                        "DIS - Discrete", "VOI - Voice", "VID - Video", "SP  - Special Processing",
                                        "OTH - Other"}));
    EXPECT_EQ(ConversionTypeList(2011).size(), 12u);
    EXPECT_EQ(ConversionTypeList(2011)[3], "NPC - Coefficients (Negative Powers of X)");
    // The prefix matches in any case; the result is the index in the list of that edition, or -1
    // when the edition lacks the entry.
    EXPECT_EQ(FindEntryByPrefix(BinaryFormatList(2011), "fpt"), 7);
    EXPECT_EQ(FindEntryByPrefix(BinaryFormatList(1996), "SIM"), -1);
    EXPECT_EQ(FindEntryByPrefix(ConversionTypeList(2011), "SP "), 10);
    // Every entry begins with an empty prefix, so it is treated as no match instead of choosing
    // the first.
    EXPECT_EQ(FindEntryByPrefix(LinkTypeList(), ""), -1);
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

TEST(ConversionChoiceLists, ClassificationsUseFourLetterOthersIn1996)
{
    const std::vector<std::string> now = ClassificationList(2011);
    // The classes repeat in blocks of five: Other is entry 4 when plain, 9 with (TM) and 19 with
    // (TM & EU).
    ASSERT_EQ(now.size(), 20u);
    EXPECT_EQ(now[0], "U    - Unclassified");
    EXPECT_EQ(now[4], "O    - Other");
    EXPECT_EQ(now[5], "UR   - Unclassified (TM)");
    EXPECT_EQ(now[19], "OB   - Other (TM & EU)");
    const std::vector<std::string> old = ClassificationList(1996);
    // Only the code differs between the editions here; the position in the list is the same, so an
    // index means the same class in both.
    EXPECT_EQ(old[4], "OTH  - Other");
    EXPECT_EQ(old[9], "OTHR - Other (TM)");
    EXPECT_EQ(old[18], "TB   - Top Secret (TM & EU)");
}

}  // namespace
}  // namespace vexa::test
