// tests/pcm/pcm_stream_test.cpp: PcmStream's frame structure, accessors, sync pattern and asynchronous records.
#include <gtest/gtest.h>

#include "pcm/measurement_location.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

class PcmStreamTest : public PcmTest {};

TEST_F(PcmStreamTest, NewPositionsAreDataWordsOfTheCommonLength)
{
    MakeFormat(4, 8);
    PcmStream& s = ThePcmStream();
    s.commonWordLength = 12;
    ASSERT_TRUE(s.SetWordsPerMinorFrame(nullptr, 6, true));
    EXPECT_EQ(s.GetFwpWordLength(3), 16);  // kept
    EXPECT_EQ(s.GetFwpWordLength(5), 12);  // new
    EXPECT_EQ(s.GetFwpType(5), kFwpDataWord);
    EXPECT_EQ(s.GetFwpIdCounterIndex(5), 0);
    EXPECT_EQ(s.fwps[5].rows.size(), 1u);
    EXPECT_EQ(s.GetFwpWordLength(6), 0);  // one past the last
    s.SetFwpWordLength(6, 99);
    EXPECT_EQ(s.fwps.size(), 6u);
    ASSERT_TRUE(s.SetWordsPerMinorFrame(nullptr, 3, true));
    EXPECT_EQ(s.wordsPerMinorFrame, 3);
    EXPECT_EQ(s.fwps.size(), 3u);
}

TEST_F(PcmStreamTest, FrameCountsAreCappedWithAMessage)
{
    MakeFormat(2, 8);
    PcmStream& s = ThePcmStream();
    FakeUserInteraction ui;
    ui.Expect("too many minor frames defined (257). Number of minor frames truncated to 256");
    EXPECT_EQ(s.SetMinorFrameCount(&ui, 257), 256);
    EXPECT_EQ(s.minorFrameCount, 256);
    EXPECT_EQ(s.SetMinorFrameCount(&ui, 4), 4);
    EXPECT_EQ(s.minorFrameCount, 256);  // never lowered
    ui.Expect("only allows up to 2048 words per minor frame");
    ASSERT_TRUE(s.SetWordsPerMinorFrame(&ui, 2049, true));
    EXPECT_EQ(s.wordsPerMinorFrame, 2048);
    EXPECT_TRUE(ui.AllExpectationsMet());
}

TEST_F(PcmStreamTest, SyncPatternIsValidatedInItsRadix)
{
    struct Case {
        bool hex;
        const char* text;
        bool stored;
        int length;
        const char* message;
    };
    const Case kCases[] = {
        {false, "101 1", true, 4, nullptr},
        {true, "0F", true, 4, nullptr},
        {true, "1F", true, 5, nullptr},
        {false, "", true, 0, nullptr},
        {false, "12", false, 8, "must be a string of 1's and 0's"},
        {false, "1111111111111111111111111111111111", false, 8, "can not be any longer than 33 characters"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        ResetPcmStream();
        MakeFormat(3, 2);
        PcmStream& s = ThePcmStream();
        s.hexSyncFlag = c.hex;
        ASSERT_TRUE(s.SetFrameSyncPattern(nullptr, "10101010"));
        s.changed = false;
        FakeUserInteraction ui;
        if (c.message)
            ui.Expect(c.message);
        EXPECT_EQ(s.SetFrameSyncPattern(&ui, c.text), c.stored);
        EXPECT_EQ(s.syncPattern, c.stored ? c.text : "10101010");
        EXPECT_EQ(s.syncPatternLength, c.length);
        EXPECT_EQ(s.GetFwpWordLength(0), c.length);
        EXPECT_EQ(s.bitsPerMinorFrame, c.length + 32);
        EXPECT_EQ(s.changed, c.stored);
    }
}

TEST_F(PcmStreamTest, RecommendedSyncPatterns)
{
    EXPECT_EQ(RecommendedSyncPattern(6), nullptr);
    EXPECT_EQ(RecommendedSyncPattern(34), nullptr);
    EXPECT_STREQ(RecommendedSyncPattern(16), "111 010 111 001 000 0");
    for (int bits = 7; bits <= 33; ++bits) {
        std::string digits = RecommendedSyncPattern(bits);
        digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
        EXPECT_EQ(static_cast<int>(digits.size()), bits);
    }
}

// Shrinking a column below the grid editor's current record must not leave it dangling.
TEST_F(PcmStreamTest, RowResizeKeepsTheCurrentLocationValid)
{
    MakeFormat(4, 16);
    PcmStream& s = ThePcmStream();
    s.idCounters.push_back(IdCounterDefinition{"SFID", "ID", "16", "1", "16", "M", "1", "1", "16", "16", "INC", {}, {}});
    s.idCounters[0].subframes.push_back(SubframeDefinition{"SUB", 0, "NO", "NA", "", "8"});
    s.SetFwpType(2, kFwpSubframeColumn);
    s.SetFwpIdCounterIndex(2, 0);
    ASSERT_TRUE(s.AllocateFwpRows(nullptr, 2));
    ASSERT_EQ(s.fwps[2].rows.size(), 8u);
    s.fwps[2].rows[5].name = "KEEP";
    s.currentLocation = &s.fwps[2].rows[5];
    s.idCounters[0].subframes[0].depth = "12";
    ASSERT_TRUE(s.AllocateFwpRows(nullptr, 2));
    ASSERT_EQ(s.currentLocation, &s.fwps[2].rows[5]);
    EXPECT_EQ(s.currentLocation->name, "KEEP");
    s.idCounters[0].subframes[0].depth = "4";
    ASSERT_TRUE(s.AllocateFwpRows(nullptr, 2));
    EXPECT_EQ(s.currentLocation, nullptr);
    EXPECT_EQ(s.fwps[2].rows.size(), 4u);
}

TEST_F(PcmStreamTest, FreeingRowsTwiceIsReported)
{
    MakeFormat(3, 2);
    PcmStream& s = ThePcmStream();
    s.FreeFwpRows(nullptr, 1);
    FakeUserInteraction ui;
    ui.Expect("Unable to delete measurement data structure for Frame Word Position 1");
    s.FreeFwpRows(&ui, 1);
    EXPECT_TRUE(ui.AllExpectationsMet());
}

// Three formats with distinct fields and placements; returns after placing each in its own column.
void MakeThreeFormats()
{
    PcmStream& s = ThePcmStream();
    s.asyncFormatCount = 3;
    for (int n = 1; n <= 3; ++n) {
        s.SetAsyncName(n, "F" + std::to_string(n));
        s.SetAsyncKind(n, n == 1 ? kAsyncEmbedded : kAsyncDataMerge);
        s.asyncFormats[n - 1].userDefinedPattern = "P" + std::to_string(n);
        s.SetAsyncFrameTriples(n, n, {{1, 1, 4}});
        ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, n, n, {{1, 1, 4}}, "1111"));
    }
}

TEST_F(PcmStreamTest, DeletingAFormatMovesTheLaterOnesDown)
{
    MakeFormat(6, 4);
    MakeThreeFormats();
    PcmStream& s = ThePcmStream();
    EXPECT_TRUE(DeleteAsyncFormats(nullptr, nullptr, 1, 1));
    ASSERT_EQ(s.asyncFormatCount, 2);
    EXPECT_EQ(s.GetAsyncName(1), "F2");
    EXPECT_EQ(s.GetAsyncName(2), "F3");
    EXPECT_EQ(s.asyncFormats[1].userDefinedPattern, "P3");
    std::vector<FrameTriple> triples;
    EXPECT_TRUE(s.GetAsyncFrameTriples(2, 3, triples));
    EXPECT_FALSE(s.GetAsyncFrameTriples(2, 2, triples));
    EXPECT_EQ(FindAsyncFormatInRange(3, -1, 0), 2);
    EXPECT_EQ(FindAsyncFormatInRange(1, -1, 0), 0);
    EXPECT_TRUE(s.asyncFormats[2].dataLinkName.empty());
}

TEST_F(PcmStreamTest, ListAndResetAsyncFormats)
{
    MakeFormat(6, 4);
    MakeThreeFormats();
    PcmStream& s = ThePcmStream();
    std::vector<int> numbers{9};
    s.ListAsyncFormats(numbers, 3);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    s.ListAsyncFormats(numbers, 2);
    EXPECT_EQ(numbers, (std::vector<int>{2, 3}));
    EXPECT_EQ(s.GetAsyncParity(2), "NO");
    s.SetAsyncParity(2, "even");
    EXPECT_EQ(s.GetAsyncParity(2), "EV");
    EXPECT_EQ(s.GetAsyncMsbBit(7), 1);  // invalid index
    s.SetAsyncStaleDataPattern(3, "0101");
    s.SetAsyncStaleDataPattern(4, "1111");
    EXPECT_EQ(s.GetAsyncStaleDataPattern(3), "0101");
    EXPECT_EQ(s.GetAsyncStaleDataPattern(4), "");
    s.Reset();
    EXPECT_EQ(s.asyncFormatCount, 0);
    EXPECT_TRUE(s.asyncFormats[1].dataLinkName.empty());
    EXPECT_TRUE(s.asyncFormats[1].locations.empty());
    EXPECT_EQ(*s.GetMeasurementListName(0), "Measurement List #1");
}

TEST_F(PcmStreamTest, ClearDeletesTheStreamsWorkFiles)
{
    MakeFormat(3, 2);
    for (const char* name : {kWorkFileMinorFrameFilter, kWorkFileFormatChange, kWorkFileAlternateTag})
        Write(name, "x");
    Write("[vexa]PCMFMT.P01", "P-1\\DLN:LINK;\n");
    ThePcmStream().Clear();
    for (const char* name : {kWorkFileMinorFrameFilter, kWorkFileFormatChange, kWorkFileAlternateTag})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("[vexa]PCMFMT.P01"));
    EXPECT_FALSE(ThePcmStream().HasFormat());
}

TEST_F(PcmStreamTest, CancelDuringReadingFails)
{
    Write("[vexa]PCMFMT.P01", "P-1\\DLN:LINK;\nP-1\\TF:ONE;\nP-1\\MF1:4;\n");
    ThePcmStream().dataLinkName = "LINK";
    FakeUserInteraction ui;
    ui.CancelAfterPolls(1);
    EXPECT_EQ(ReadPcmFormat(&ui), -1);
}

}  // namespace
}  // namespace vexa::test
