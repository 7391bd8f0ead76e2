// tests/pcm/pcm_sheet_rules_test.cpp: lists, type format rules, sync pattern texts and page work files of
// the PCM attributes sheet.
#include <gtest/gtest.h>

#include "document/app_globals.h"
#include "pcm/id_counters.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_sheet_rules.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

using Entries = std::vector<std::string>;

// Checks the rules behind the PCM attributes sheet by calling them directly, with no sheet shown.
// The list and sync pattern tests need no model: they pass an edition, a length or a text and
// compare the result. The later tests use the fixture, where MakeFormat sets up the global stream
// before a type format is applied to it. The work file tests put bytes in a file, load them into a
// data structure, change that and save it, then compare the file byte for byte.
TEST(PcmSheetLists, TypeFormatsFollowTheEdition)
{
    EXPECT_EQ(TypeFormatEntries(2001), (Entries{"ONE - Class I", "1553 Bus", "ALTD - Alternate Tag & Data", "OTHR - Other"}));
    EXPECT_EQ(TypeFormatEntries(2007), (Entries{"ONE - Class I", "TWO - Class II", "1553 Bus", "BUS - BUS",
                                                "ALTD - Alternate Tag & Data", "PKTM - Packet Telemetry", "OTHR - Other"}));
    // Packet telemetry is in the 2007 list but not in the 2009 one. IsPacketTypeFormat follows the
    // same line below, accepting PKTM for 2005 and refusing it for 2009.
    EXPECT_EQ(TypeFormatEntries(2009), (Entries{"ONE - Class I", "TWO - Class II", "1553 Bus", "BUS - BUS",
                                                "ALTD - Alternate Tag & Data", "OTHR - Other"}));
    EXPECT_EQ(PcmCodeEntries(true), (Entries{"NRZ-L", "BIO-L", "RNRZ-L"}));
    EXPECT_EQ(PcmCodeEntries(false).size(), 10u);
    EXPECT_TRUE(IsPacketTypeFormat("PKTM", 2005));
    EXPECT_FALSE(IsPacketTypeFormat("PKTM", 2009));
    EXPECT_TRUE(IsBusTypeFormat("1553"));
    // The whole code must match; a leading part of it is not enough.
    EXPECT_FALSE(IsBusTypeFormat("155"));
}

TEST(PcmSheetSyncPattern, TextsInBothRadixes)
{
    EXPECT_EQ(ConvertSyncPatternText("1110 1011 1001 0000", kMaxSyncPatternText, true), "EB90");
    // Binary text is grouped in threes counted from the right, so 16 digits leave a first group of
    // one.
    EXPECT_EQ(ConvertSyncPatternText("EB90", kMaxSyncPatternText, false), "1 110 101 110 010 000");
    // Leading zeros of the first hexadecimal digit are dropped: "1" gives one bit and the eight
    // other digits 32, together 33 bits or eleven full groups.
    EXPECT_EQ(ConvertSyncPatternText("1 F74E 9498", kMaxSyncPatternText, false),
              "111 110 111 010 011 101 001 010 010 011 000");
    EXPECT_EQ(ConvertSyncPatternText("12", kMaxSyncPatternText, true), "12");  // not binary: kept
    // Length 4 is below the shortest recommended pattern, so the default is all ones. Here the
    // groups are counted from the left and the short one comes last.
    EXPECT_EQ(DefaultSyncPattern(4, false), "111 1");
    EXPECT_EQ(DefaultSyncPattern(4, true), "F");
    EXPECT_EQ(DefaultSyncPattern(16, true), "EB90");
    EXPECT_EQ(DefaultSyncPattern(16, false), RecommendedSyncPattern(16));
    // The 27 recommended patterns cover the lengths 7 to 33, so 34 is the first length beyond them
    // and gets an empty text.
    EXPECT_EQ(DefaultSyncPattern(34, false), "");
    // This form is binary without blanks, whichever radix the text was in.
    EXPECT_EQ(SyncPatternIniText("EB90", true), "1110101110010000");
    EXPECT_EQ(SyncPatternIniText("111 010", false), "111010");
    // Every hexadecimal recommended pattern is the binary one of its length.
    const Entries binary = RecommendedSyncPatterns(false);
    const Entries hex = RecommendedSyncPatterns(true);
    ASSERT_EQ(binary.size(), 27u);
    // Entry i belongs to length i + 7, which the failure message prints.
    for (size_t i = 0; i < binary.size(); ++i)
        EXPECT_EQ(ConvertSyncPatternText(binary[i], kMaxSyncPatternText, true), hex[i]) << i + 7;
}

// Adds nothing to the fixture. The tests that need a stream get a suite name of their own, as TEST
// and TEST_F may not share one.
class PcmSheetRulesTest : public PcmTest {};

// Choosing 1553 makes the words of the common length 24 bits and leaves the others alone.
TEST_F(PcmSheetRulesTest, BusTypeFormatSetsItsFixedAttributes)
{
    MakeFormat(6, 4, 2009);
    PcmStream& s = ThePcmStream();
    SetCommonWordLength(12);
    // Word 3 no longer has the common length of 12, so the type rules must leave it at 8 while the
    // others go to 24.
    s.SetFwpWordLength(3, 8);
    s.typeFormat = "1553";
    EXPECT_TRUE(ApplyTypeFormatRules(nullptr));
    EXPECT_TRUE(s.is1553);
    EXPECT_EQ(s.commonWordLength, 24);
    EXPECT_EQ(s.GetFwpWordLength(1), 24);
    EXPECT_EQ(s.GetFwpWordLength(3), 8);
    EXPECT_EQ(s.minorFrameCount, 1);
    EXPECT_EQ(s.syncPattern, "111 110 101 111 001 100 100 000");
    EXPECT_EQ(s.GetFwpWordLength(0), 24);
    // The sync word has 24 bits, words 1, 2, 4 and 5 have 24 each and word 3 has 8: 24 + 96 + 8 =
    // 128.
    EXPECT_EQ(s.bitsPerMinorFrame, 24 + 4 * 24 + 8);
    EXPECT_EQ(s.parity, "OD");
    EXPECT_EQ(s.syncType, "FPT");
    s.typeFormat = "TWO";
    // The result is true for the bus type and false for this one, and the 1553 mark of the earlier
    // call is cleared.
    EXPECT_FALSE(ApplyTypeFormatRules(nullptr));
    EXPECT_FALSE(s.is1553);
}

// A 1553 format has one minor frame: over an ID counter the type is refused and the stream stays as it
// was; without one the frames follow the type.
TEST_F(PcmSheetRulesTest, BusTypeFormatNeedsOneMinorFrameForItsCounter)
{
    MakeFormat(6, 4, 2009);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    FakeUserInteraction ui;
    ui.Expect("ID counter 'SFID' needs at least 2 minor frames to count, and a 1553 bus format has one.");
    EXPECT_FALSE(ChangeTypeFormat(&ui, "1553"));
    EXPECT_TRUE(ui.AllExpectationsMet());
    // The refusal must come before anything is changed: type, bus mark, frame count and word
    // length all have the values MakeFormat gave them.
    EXPECT_EQ(s.typeFormat, "TWO");
    EXPECT_FALSE(s.is1553);
    EXPECT_EQ(s.minorFrameCount, 4);
    EXPECT_EQ(s.commonWordLength, 16);
    // With the counter gone nothing needs a second frame, so the same change now goes through and
    // brings the frames down to one.
    EXPECT_TRUE(DeleteIdCounter(nullptr, 1));
    EXPECT_TRUE(ChangeTypeFormat(&ui, "1553"));
    EXPECT_EQ(s.typeFormat, "1553");
    EXPECT_TRUE(s.is1553);
    EXPECT_EQ(s.minorFrameCount, 1);
    EXPECT_TRUE(ChangeTypeFormat(&ui, "TWO"));
    EXPECT_FALSE(s.is1553);
}

TEST_F(PcmSheetRulesTest, MinorFrameFilterRowsFollowTheFramesAndTheFile)
{
    MakeFormat(4, 4, 2009);
    // Frame 9 does not exist in a format of 4 minor frames, so loading drops it.
    Write(kWorkFileMinorFrameFilter, "P-1\\MFF\\FDT:EX;\nP-1\\MFF\\N:2;\nP-1\\MFF\\MFN-1:2;\nP-1\\MFF\\MFN-2:9;\n");
    MinorFrameFilterData data = LoadMinorFrameFilterFile(4, false);
    EXPECT_EQ(data.type, "EX");
    // The list starts at index 0 while frames are numbered from 1, so frame 2 is the second entry.
    EXPECT_EQ(data.filtered, (std::vector<bool>{false, true, false, false}));
    ASSERT_TRUE(SaveMinorFrameFilterFile(data));
    // The count is worked out from the marked rows, so it falls from 2 to 1 after the loss of
    // frame 9.
    EXPECT_EQ(Bytes(kWorkFileMinorFrameFilter), "P-1\\MFF\\FDT:EX;\nP-1\\MFF\\N:1;\nP-1\\MFF\\MFN-1:2;\n");
    // Growing keeps the marks and adds unmarked rows; shrinking to one frame below drops the mark
    // of frame 2 with its row.
    SyncMinorFrameFilterRows(data, 6, false);
    EXPECT_EQ(data.filtered, (std::vector<bool>{false, true, false, false, false, false}));
    SyncMinorFrameFilterRows(data, 1, false);
    EXPECT_EQ(data.filtered, (std::vector<bool>{false}));
    data.filtered = {true, true};
    // With the last argument true the list is emptied, although there are 4 frames and both rows
    // were marked.
    SyncMinorFrameFilterRows(data, 4, true);
    EXPECT_TRUE(data.filtered.empty());
    ASSERT_TRUE(SaveMinorFrameFilterFile(data));
    // The filter type and a count of zero are still written when no rows are left.
    EXPECT_EQ(Bytes(kWorkFileMinorFrameFilter), "P-1\\MFF\\FDT:EX;\nP-1\\MFF\\N:0;\n");
    // A count far beyond the file's commands reads no more than the file holds.
    Write(kWorkFileMinorFrameFilter, "P-1\\MFF\\N:2000000000;\nP-1\\MFF\\MFN-1:1;\n");
    EXPECT_EQ(LoadMinorFrameFilterFile(4, false).filtered, (std::vector<bool>{true, false, false, false}));
}

TEST_F(PcmSheetRulesTest, FormatSwitchAndAltTagFilesRoundTrip)
{
    MakeFormat(4, 4, 2009);
    Write(kWorkFileFormatChange, "P-1\\FFI1:3;\nP-1\\FFI2:FW;\nP-1\\MLC\\N:2;\nP-1\\MLC1-1:01;\nP-1\\MLC2-1:A;\n"
                                 "P-1\\MLC1-2:10;\nP-1\\MLC2-2:B;\nP-1\\FSC\\N:1;\nP-1\\FSC1-1:11;\nP-1\\FSC2-1:LINK2;\n");
    FormatSwitchData data = LoadFormatSwitchFile();
    EXPECT_EQ(data.location, "3");
    ASSERT_EQ(data.listChanges.size(), 2u);
    // A row holds the pattern first and the name second, so this is the value of MLC2-2.
    EXPECT_EQ(data.listChanges[1][1], "B");
    ASSERT_EQ(data.formatChanges.size(), 1u);
    EXPECT_EQ(data.formatChanges[0][1], "LINK2");
    // An empty list still writes its count; a row without a pattern writes only its name.
    data.listChanges = {{"", "ONLY"}};
    data.formatChanges.clear();
    ASSERT_TRUE(SaveFormatSwitchFile(data));
    EXPECT_EQ(Bytes(kWorkFileFormatChange),
              "P-1\\FFI1:3;\nP-1\\FFI2:FW;\nP-1\\MLC\\N:1;\nP-1\\MLC2-1:ONLY;\nP-1\\FSC\\N:0;\n");

    Write(kWorkFileAlternateTag, "P-1\\ALT\\N:12;\nP-1\\ALT1:4;\nP-1\\ALT4:R;\n");
    AltTagData tags = LoadAltTagFile();
    EXPECT_EQ(tags.fields[0], "12");
    // A code the file does not have loads as an empty field and is not an error.
    EXPECT_EQ(tags.fields[2], "");
    EXPECT_EQ(tags.sequence, "R");
    tags.fields[2] = "16";
    ASSERT_TRUE(SaveAltTagFile(tags));
    // The new value appears in its place between ALT1 and ALT4. ALT3, which the file never had, is
    // still not written.
    EXPECT_EQ(Bytes(kWorkFileAlternateTag), "P-1\\ALT\\N:12;\nP-1\\ALT1:4;\nP-1\\ALT2:16;\nP-1\\ALT4:R;\n");
}

}  // namespace
}  // namespace vexa::test
