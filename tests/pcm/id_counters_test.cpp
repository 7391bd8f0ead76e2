// tests/pcm/id_counters_test.cpp: ID counter slots and names, subframe slots, coverage and hidden columns.
#include <gtest/gtest.h>

#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

class IdCounterTest : public PcmTest {};

TEST_F(IdCounterTest, DefaultNamesReuseFreedSlots)
{
    MakeFormat(120, 16);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 3));
    PcmStream& s = ThePcmStream();
    EXPECT_EQ(s.idCounters[2].name, "SFID3");
    EXPECT_EQ(s.idCounters[0].endFrame, "16");
    EXPECT_EQ(GetFwpDepth(1), 16);
    ASSERT_TRUE(DeleteIdCounter(nullptr, 1));
    EXPECT_EQ(s.GetFwpType(1), kFwpDataWord);
    EXPECT_EQ(CountIdCounters(), 2);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 4));
    EXPECT_EQ(s.idCounters[0].name, "SFID");
    EXPECT_EQ(s.GetFwpIdCounterIndex(4), 0);
    EXPECT_FALSE(IdCounterNameExists("sfid"));
}

TEST_F(IdCounterTest, CounterNamesMustBeGivenAndUnique)
{
    MakeFormat(8, 16);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 5));
    FakeUserInteraction ui;
    ui.Expect("You must enter a name for this ID COUNTER.");
    EXPECT_FALSE(ValidateIdCounterName(&ui, 5, ""));
    ui.Expect("Another ID counter at frame word position #1 has the same name");
    EXPECT_FALSE(ValidateIdCounterName(&ui, 5, "SFID"));
    EXPECT_TRUE(ValidateIdCounterName(&ui, 5, "sfid"));   // case counts
    EXPECT_TRUE(ValidateIdCounterName(&ui, 1, "SFID"));   // its own name
}

TEST_F(IdCounterTest, TheHundredthCounterIsRefused)
{
    MakeFormat(120, 16);
    for (int fwp = 1; fwp <= 99; ++fwp)
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, fwp));
    FakeUserInteraction ui;
    ui.Expect("only allows up to 99 ID Counter definitions");
    EXPECT_FALSE(AddIdCounterDefinition(&ui, 100));
    EXPECT_EQ(ThePcmStream().GetFwpType(100), kFwpDataWord);
}

TEST_F(IdCounterTest, UncoveredMinorFrames)
{
    MakeFormat(4, 16);
    struct Case {
        std::vector<FrameTriple> triples;
        bool uncovered;
    };
    const Case kCases[] = {
        {{{1, 2, 15}, {2, 2, 16}}, false},
        {{{1, 2, 15}}, true},
        {{{1, 1, 16}}, false},
        {{{1, 0, 16}}, true},
        {{{0, 1, 20}}, false},
        {{}, true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(HasUncoveredMinorFrame(c.triples), c.uncovered) << c.triples.size();
}

TEST_F(IdCounterTest, ImplicitSubframeNamesAvoidTakenOnes)
{
    MakeFormat(20, 16);
    FakeUserInteraction ui;
    ui.Expect("there must be at least one ID Counter defined");
    EXPECT_FALSE(SelectIdCounter(&ui, 12, nullptr, 0, 0, 1, 0));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    PcmStream& s = ThePcmStream();
    s.idCounters[0].subframes.push_back(SubframeDefinition{"SF-12", 0, "NO", "NA", "", "4"});
    ASSERT_TRUE(SelectIdCounter(nullptr, 12, nullptr, 1, 0, 1, 0));
    const SubframeDefinition* made = GetSubframeEntry(12);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "SF-12-1");
    EXPECT_EQ(made->depth, "16");
    EXPECT_EQ(made->hidden, 1);
    ASSERT_TRUE(SelectIdCounter(nullptr, 3, "USER", 0, 8, 3, 4));
    for (int fwp : {3, 7, 11})
        EXPECT_EQ(GetSubframeEntry(fwp)->name, "USER") << fwp;
    EXPECT_EQ(GetSubframeEntry(3)->supercommutation, "3");
    EXPECT_EQ(GetFwpDepth(7), 8);
    ui.Expect("This name already exists");
    EXPECT_FALSE(SelectIdCounter(&ui, 5, "USER", 0, 8, 1, 0));
    EXPECT_FALSE(SelectIdCounter(nullptr, 3, nullptr, 1, 0, 1, 0));  // no longer a plain word
    EXPECT_TRUE(IsSubframeNameInUse("USER"));
    EXPECT_FALSE(IsSubframeNameInUse("user"));
}

TEST_F(IdCounterTest, SubframeSlotsStopAtTheLimit)
{
    MakeFormat(4, 16);
    IdCounterDefinition counter;
    counter.subframes.resize(kMaxSubframes);
    for (SubframeDefinition& subframe : counter.subframes)
        subframe.name = "X";
    counter.subframes[17].name.clear();
    EXPECT_EQ(AllocateSubframeSlot(nullptr, counter), 17);
    counter.subframes[17].name = "X";
    FakeUserInteraction ui;
    ui.Expect("only allows 9999 subframe definitions for each ID Counter");
    EXPECT_EQ(AllocateSubframeSlot(&ui, counter), -1);
    EXPECT_EQ(counter.subframes.size(), static_cast<size_t>(kMaxSubframes));
}

// 106-11: plain columns become hidden subframes; every-frame word/frame measurements are spread.
TEST_F(IdCounterTest, ExpandWordFrameColumnsSpreadsEveryFrameMeasurements)
{
    MakeFormat(5, 4, 2011);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    s.wordFrameDefinitions.push_back(WordFrameDefinition{"SFID", {WordFrameLocation{16, {{3, 0, 3, 1, 1, 4, "FW", "M", 0}}}}});
    s.wordFrameDefinitions.push_back(WordFrameDefinition{"SFID", {WordFrameLocation{16, {{3, 0, 3, 1, 2, 4, "FW", "M", 0}}}}});
    GetCell(3, 1)->name = "EVERY";
    GetCell(3, 1)->locationType = "WDFR";
    GetCell(3, 1)->wordFrameIndex = 1;
    MeasurementLocation* odd = AddLocationToCell(nullptr, 3, 1);
    odd->name = "ODD";
    odd->locationType = "WDFR";
    odd->wordFrameIndex = 2;
    ExpandWordFrameColumns(nullptr);
    for (int fwp = 2; fwp <= 4; ++fwp)
        EXPECT_EQ(s.GetFwpType(fwp), kFwpSubframeColumn) << fwp;
    EXPECT_EQ(s.idCounters[0].subframes.size(), 3u);
    for (int frame = 1; frame <= 4; ++frame)
        EXPECT_NE(FindLocationInCell(3, frame, "EVERY"), nullptr) << frame;
    EXPECT_EQ(FindLocationInCell(3, 2, "ODD"), nullptr);
}

class ClassRulesTest : public PcmTest {};

TEST_F(ClassRulesTest, FirstBrokenClassOneRule)
{
    struct Case {
        int edition;
        const char* bitRate;
        int words;
        int asyncFormats;
        int longWord;
        const char* reason;
    };
    const Case kCases[] = {
        {2005, "10000000", 8, 0, 0, nullptr},
        {2005, "10000001", 8, 0, 0, "a bitrate greater than 10,000,000"},
        {2004, "5000001", 8, 1, 0, "a bitrate greater than 5,000,000"},
        {2004, "1000", 8, 1, 0, "Async Embedded Formats"},
        {2004, "1000", 8, 0, 20, "word lengths greater than 16"},
        {2009, "1000", 8, 0, 20, nullptr},
        {2009, "1000", 1100, 0, 0, "more than 8192 bits per minor frame"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bitRate);
        ResetPcmStream();
        MakeFormat(c.words, 4, c.edition);
        PcmStream& s = ThePcmStream();
        s.typeFormat = "ONE";
        s.commonWordLength = 8;
        for (int fwp = 1; fwp < c.words; ++fwp)
            s.SetFwpWordLength(fwp, 8);
        if (c.longWord)
            s.SetFwpWordLength(3, c.longWord);
        (void)s.UpdateBitsPerMinorFrame();
        s.SetBitRate(c.bitRate);
        s.asyncFormatCount = c.asyncFormats;
        const char* reason = CheckClassOneLimits();
        if (c.reason == nullptr)
            EXPECT_EQ(reason, nullptr);
        else
            EXPECT_STREQ(reason, c.reason);
    }
}

TEST_F(ClassRulesTest, ReviewDemotesAndTellsWhy)
{
    MakeFormat(4, 4, 2007);
    PcmStream& s = ThePcmStream();
    s.typeFormat = "ONE";
    s.asyncFormatCount = 1;
    FakeUserInteraction ui;
    ui.Expect("PCM stream 'LINK' was identified as a 'Class 1' stream, but it contains 'Class 2' attributes. "
              "This stream contains Async Embedded Formats");
    EXPECT_TRUE(ReviewClassOneType(&ui));
    EXPECT_EQ(s.typeFormat, "TWO");
    EXPECT_FALSE(ReviewClassOneType(&ui));
}

TEST_F(ClassRulesTest, WordLengthLimitsByTypeFormat)
{
    struct Case {
        const char* typeFormat;
        int edition;
        int length;
        bool allowed;
        const char* message;
    };
    const Case kCases[] = {
        {"ONE", 2004, 16, true, nullptr},   {"ONE", 2004, 17, false, "between 4 and 16 bits"},
        {"ONE", 2005, 32, true, nullptr},   {"ONE", 2005, 3, false, "between 4 and 32 bits"},
        {"1553", 2007, 24, true, nullptr},  {"1553", 2007, 16, false, "must be 24 bits"},
        {"TWO", 2007, 64, true, nullptr},   {"", 2007, 16, false, "Unable to detect PCM Format Type"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        Globals().documentEdition = c.edition;
        ThePcmStream().typeFormat = c.typeFormat;
        FakeUserInteraction ui;
        if (c.message)
            ui.Expect(c.message);
        EXPECT_EQ(CheckWordLength(&ui, c.length), c.allowed);
    }
}

TEST_F(ClassRulesTest, CommonWordLengthKeepsOtherLengthsAndTheSync)
{
    MakeFormat(5, 4);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(s.SetFrameSyncPattern(nullptr, "1010"));
    s.SetFwpWordLength(2, 10);
    ASSERT_TRUE(ApplyCommonWordLength(nullptr, 12));
    EXPECT_EQ(s.GetFwpWordLength(0), 4);
    EXPECT_EQ(s.GetFwpWordLength(1), 12);
    EXPECT_EQ(s.GetFwpWordLength(2), 10);
    EXPECT_EQ(s.bitsPerMinorFrame, 4 + 12 + 10 + 12 + 12);
}

TEST_F(ClassRulesTest, LoweringTheFrameCountCutsCountersAndSubframes)
{
    MakeFormat(6, 64);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 3, "DEEP", 0, 32, 1, 0));
    FakeUserInteraction ui;
    ui.Expect("You must enter a number between 1 and 256.");
    EXPECT_FALSE(ApplyMinorFrameCount(&ui, 257));
    ASSERT_TRUE(ApplyMinorFrameCount(nullptr, 16));
    EXPECT_EQ(ThePcmStream().idCounters[0].endFrame, "16");
    EXPECT_EQ(GetSubframeEntry(3)->depth, "16");
    ASSERT_TRUE(ApplyMinorFrameCount(nullptr, 64));
    EXPECT_EQ(ThePcmStream().minorFrameCount, 64);
    EXPECT_EQ(ThePcmStream().idCounters[0].endFrame, "16");
}

TEST_F(ClassRulesTest, WordsPerMinorFrameLimits)
{
    MakeFormat(130, 1);
    PcmStream& s = ThePcmStream();
    s.is1553 = true;
    for (int count : {127, 257}) {
        FakeUserInteraction ui;
        ui.Expect("This is a 1553 format.");
        EXPECT_FALSE(ApplyWordsPerMinorFrame(&ui, count, true)) << count;
    }
    EXPECT_TRUE(ApplyWordsPerMinorFrame(nullptr, 128, true));
    EXPECT_TRUE(ApplyWordsPerMinorFrame(nullptr, 256, true));
    EXPECT_EQ(s.wordsPerMinorFrame, 256);
}

TEST_F(ClassRulesTest, ShrinkingRemovesCountersAndSubframesOfVanishedWords)
{
    MakeFormat(10, 8);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 8));
    ASSERT_TRUE(SelectIdCounter(nullptr, 9, "GONE", 0, 4, 1, 0));
    ASSERT_TRUE(ApplyWordsPerMinorFrame(nullptr, 6, true));
    EXPECT_EQ(CountIdCounters(), 0);
    EXPECT_FALSE(IsSubframeNameInUse("GONE"));
    EXPECT_EQ(ThePcmStream().bitsPerMinorFrame, 6 * 16);  // FWP 0 was made with the common length
}

}  // namespace
}  // namespace vexa::test
