// tests/pcm/pcm_p_group_test.cpp: the P group reader and writer over a table of P group files.
#include <functional>

#include <gtest/gtest.h>

#include "pcm/measurement_location.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

struct PGroupCase {
    const char* name;       // tests/fixtures/pcm/p_group/<name>.txt, .log and .out
    const char* link;
    int edition;
    int result;
    std::function<void(PcmStream&)> check;
};

void CheckClassOne(PcmStream& s)
{
    EXPECT_EQ(s.pcmCode, "OTHER");
    EXPECT_EQ(s.nonStandardPcmCode, "RZ-X");
    EXPECT_EQ(s.comment, " Plain comment");
    EXPECT_EQ(s.randomizerLength, "ABC");  // cut to its 3 characters
    EXPECT_EQ(s.syncPattern, "1 110 101 110 010 000");
    EXPECT_EQ(s.syncPatternLength, 16);
    EXPECT_EQ(s.GetFwpWordLength(5), 12);
    EXPECT_EQ(s.GetFwpWordLength(7), 8);   // length 0 refused
    EXPECT_EQ(s.GetFwpWordLength(8), 8);   // MFW2 missing
    EXPECT_EQ(s.bitsPerMinorFrame, 92);
    EXPECT_FALSE(s.HasFormat() && s.is1553);
}

void CheckSubframes(PcmStream& s)
{
    ASSERT_EQ(s.idCounters.size(), 1u);
    const IdCounterDefinition& counter = s.idCounters[0];
    EXPECT_EQ(counter.startFrame, "1");
    EXPECT_EQ(counter.endValue, "16");
    EXPECT_EQ(counter.counterLength, "16");
    ASSERT_EQ(counter.subframes.size(), 4u);
    EXPECT_EQ(counter.subframes[0].depth, "16");         // depth 1 replaced by the counter's depth
    EXPECT_EQ(counter.subframes[2].supercommutation, "2");  // one of three EL locations dropped
    EXPECT_TRUE(counter.subframes[3].name.empty());         // duplicate name left free
    for (int fwp : {5, 9, 13})
        EXPECT_EQ(s.GetFwpSubframeIndex(fwp), 1) << fwp;
    for (int fwp : {6, 15})
        EXPECT_EQ(s.GetFwpSubframeIndex(fwp), 2) << fwp;
    EXPECT_EQ(s.GetFwpType(1), kFwpIdCounterWord);
    EXPECT_EQ(GetFwpDepth(5), 8);
}

void CheckDuplicates(PcmStream& s)
{
    ASSERT_EQ(s.idCounters.size(), 2u);
    EXPECT_EQ(s.idCounters[0].type, "ID");
    EXPECT_TRUE(s.idCounters[1].name.empty());
    EXPECT_EQ(s.GetFwpType(3), kFwpDataWord);
}

void Check1553(PcmStream& s)
{
    EXPECT_TRUE(s.is1553);
    EXPECT_EQ(s.minorFrameCount, 1);
    EXPECT_EQ(s.wordTransferOrder, "M");
    EXPECT_EQ(s.parity, "OD");
    EXPECT_EQ(s.parityTransferOrder, "L");
    EXPECT_EQ(s.syncType, "FPT");
    EXPECT_EQ(s.syncPatternLength, 24);
    EXPECT_TRUE(s.idCounters.empty());
}

void CheckBadSync(PcmStream& s)
{
    EXPECT_TRUE(s.syncPattern.empty());
    EXPECT_EQ(s.syncPatternLength, 0);
    EXPECT_EQ(s.GetFwpWordLength(0), 0);
}

void CheckCounters2011(PcmStream& s)
{
    ASSERT_EQ(s.idCounters.size(), 1u);
    EXPECT_EQ(s.idCounters[0].subframes.size(), 4u);  // hidden columns 2..5, no SF keys read
    for (int fwp = 2; fwp <= 5; ++fwp) {
        const SubframeDefinition* subframe = GetSubframeEntry(fwp);
        ASSERT_NE(subframe, nullptr) << fwp;
        EXPECT_EQ(subframe->hidden, 1);
        EXPECT_EQ(subframe->name, "SF-" + std::to_string(fwp));
    }
    ASSERT_EQ(s.asyncFormatCount, 1);
    EXPECT_EQ(FindAsyncFormatInRange(3, 2, 1), 1);
    EXPECT_EQ(FindAsyncFormatInRange(3, 4, 1), 1);
    EXPECT_EQ(FindAsyncFormatInRange(3, 1, 1), 0);
}

void CheckAsync(PcmStream& s)
{
    ASSERT_EQ(s.asyncFormatCount, 4);  // the third embedded format is rejected
    EXPECT_EQ(s.GetAsyncName(1), "EMB_EL");
    EXPECT_EQ(s.GetAsyncLocationType(1), "EL");
    EXPECT_EQ(s.GetAsyncKind(3), kAsyncDataMerge);
    EXPECT_EQ(s.GetAsyncName(3), "MERGE_FI");
    EXPECT_EQ(s.GetAsyncParity(3), "OD");
    EXPECT_EQ(s.asyncFormats[2].overheadMask, "00001111");
    for (int fwp : {12, 17, 22})
        EXPECT_NE(FindAsyncFormatCell(fwp, -1, 3), nullptr) << fwp;
    std::vector<FrameTriple> triples;
    ASSERT_TRUE(s.GetAsyncFrameTriples(2, 8, triples));
    ASSERT_EQ(triples.size(), 1u);
    EXPECT_EQ(triples[0].start, 1);     // 0 raised to 1
    EXPECT_EQ(triples[0].interval, 0);  // a negative number reads as 0: the start frame only
    EXPECT_EQ(triples[0].end, 8);       // 9 cut to the frames
    const MeasurementLocation* wide = FindAsyncFormatCell(10, -1, 1);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->bitMask, "0000000011111111");
    EXPECT_EQ(FindAsyncFormatCell(4, -1, 1)->bitMask, std::string(16, '1'));
}

void CheckSubframeRepairs(PcmStream& s)
{
    const IdCounterDefinition& counter = s.idCounters[0];
    EXPECT_EQ(counter.msbStartBit, "1");
    EXPECT_EQ(counter.endFrame, "8");   // 9 is beyond the frames
    EXPECT_EQ(counter.endValue, "1");   // 3 - (8 - 2) is below 1
    ASSERT_EQ(counter.subframes.size(), 5u);
    EXPECT_EQ(counter.subframes[0].locationDefinition, "NA");
    EXPECT_EQ(counter.subframes[1].supercommutation, "NO");
    EXPECT_EQ(counter.subframes[3].name, "SF#4");
    // "FI" from 5 every 4: 9 is the ID counter word (refused), 13 lies beyond the frame.
    EXPECT_EQ(s.GetFwpType(9), kFwpIdCounterWord);
    EXPECT_EQ(s.GetFwpSubframeIndex(5), 4);
    EXPECT_EQ(s.GetFwpType(8), kFwpIdCounterWord);
}

class PGroupTest : public PcmTest {};

TEST_F(PGroupTest, ReadsAndWritesEachFixture)
{
    const PGroupCase kCases[] = {
        {"class_one", "CLASS1", 2007, 1, CheckClassOne},
        {"subframes", "SUBFRAMES", 2004, 1, CheckSubframes},
        {"subframe_repairs", "REPAIRS", 2007, 1, CheckSubframeRepairs},
        {"duplicate_counters", "DUPS", 2007, 1, CheckDuplicates},
        {"bus_1553", "BUS1", 2007, 1, Check1553},
        {"bad_sync", "BADSYNC", 2007, 1, CheckBadSync},
        {"counters_2011", "NEW2011", 2011, 0, CheckCounters2011},
        {"async_formats", "ASYNC", 2011, 0, CheckAsync},
    };
    for (const PGroupCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Globals().documentEdition = c.edition;
        const std::string base = std::string("pcm/p_group/") + c.name;
        Write("[vexa]PCMFMT.P01", ReadFileBytes(FixturePath(base + ".txt")));
        PcmStream& stream = ThePcmStream();
        stream.dataLinkName = c.link;
        EXPECT_EQ(ReadPcmFormat(nullptr), c.result);
        EXPECT_EQ(stream.pGroupNumber, 1);
        c.check(stream);
        ExpectMatchesGolden(Log(), base + ".log");
        ASSERT_TRUE(WritePcmFormat(nullptr));
        ExpectMatchesGolden(Bytes("[vexa]PCMFMT.P01"), base + ".out");
    }
}

// A written P group reads back into the same model and writes the same text again.
TEST_F(PGroupTest, WrittenGroupReadsBackUnchanged)
{
    for (const char* name : {"class_one", "subframes", "async_formats", "counters_2011"}) {
        SCOPED_TRACE(name);
        const std::string golden = ReadFileBytes(FixturePath(std::string("pcm/p_group/") + name + ".out"));
        TearDown();
        SetUp();
        Globals().documentEdition = std::string(name) == "subframes" ? 2004 : 2011;
        Write("[vexa]PCMFMT.P01", golden);
        ThePcmStream().dataLinkName = golden.substr(golden.find(':') + 1, golden.find(';') - golden.find(':') - 1);
        EXPECT_EQ(ReadPcmFormat(nullptr), 0);
        EXPECT_EQ(Log(), "");
        ASSERT_TRUE(WritePcmFormat(nullptr));
        EXPECT_EQ(Bytes("[vexa]PCMFMT.P01"), golden);
    }
}

TEST_F(PGroupTest, MissingGroupTakesIniDefaults)
{
    SetIni("PF1", "12");
    SetIni("PMFN", "4");
    SetIni("PMF1", "8");
    SetIni("PD1", "NRZ-L");
    FakeUserInteraction ui;
    ui.Expect("PCM format definition not found. Creating new PCM format definition.");
    PcmStream& stream = ThePcmStream();
    stream.dataLinkName = "NEWLINK";
    EXPECT_EQ(ReadPcmFormat(&ui), 0);
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(stream.pGroupNumber, 1);
    EXPECT_EQ(stream.typeFormat, "ONE");
    EXPECT_EQ(stream.minorFrameCount, 4);
    EXPECT_EQ(stream.wordsPerMinorFrame, 8);
    EXPECT_EQ(stream.syncPattern, "1 110 101 110 010 000");
    EXPECT_EQ(stream.syncPatternLength, 16);
    EXPECT_EQ(stream.bitsPerMinorFrame, 7 * 12 + 16);
    EXPECT_TRUE(stream.changed);
    ASSERT_TRUE(WritePcmFormat(nullptr));
    ExpectMatchesGolden(Bytes("[vexa]PCMFMT.P01"), "pcm/p_group/ini_defaults.out");
}

TEST_F(PGroupTest, HexadecimalSyncPatternIsShownInHexAndWrittenInBinary)
{
    SetIni("HexFSP", "565");
    ResetPcmStream();
    Globals().documentEdition = 2007;
    Write("[vexa]PCMFMT.P01", "P-1\\DLN:HEX;\nP-1\\TF:TWO;\nP-1\\F1:8;\nP-1\\MF1:2;\nP-1\\MF2:24;\nP-1\\MF4:16;\n"
                              "P-1\\MF5:1110101110010000;\n");
    ThePcmStream().dataLinkName = "HEX";
    EXPECT_EQ(ReadPcmFormat(nullptr), 0);
    EXPECT_EQ(ThePcmStream().syncPattern, "EB90");
    EXPECT_EQ(ThePcmStream().syncPatternLength, 16);
    ASSERT_TRUE(WritePcmFormat(nullptr));
    EXPECT_NE(Bytes("[vexa]PCMFMT.P01").find("P-1\\MF4:16;\nP-1\\MF5:1110101110010000;\n"), std::string::npos);
}

// A refused "EL" location is logged and skipped; the format keeps the others and is written with them.
TEST_F(PGroupTest, RefusedEveryLocationKeepsTheOthers)
{
    Globals().documentEdition = 2007;
    Write("[vexa]PCMFMT.P01", "P-1\\DLN:EL;\nP-1\\TF:TWO;\nP-1\\F1:8;\nP-1\\MF1:10;\nP-1\\MF2:72;\n"
                              "P-1\\AEF\\N:1;\nP-1\\AEF\\DLN-1:E;\nP-1\\AEF1-1:3;\nP-1\\AEF2-1:EL;\n"
                              "P-1\\AEF3-1-1:2;\nP-1\\AEF3-1-2:12;\nP-1\\AEF3-1-3:7;\n");
    ThePcmStream().dataLinkName = "EL";
    EXPECT_EQ(ReadPcmFormat(nullptr), 0);
    EXPECT_NE(Log().find("(frame word position #12)"), std::string::npos);
    EXPECT_EQ(ThePcmStream().asyncFormatCount, 1);
    EXPECT_EQ(ThePcmStream().GetAsyncSupercom(1), "2");
    ASSERT_TRUE(WritePcmFormat(nullptr));
    const std::string text = Bytes("[vexa]PCMFMT.P01");
    EXPECT_NE(text.find("P-1\\AEF1-1:2;\nP-1\\AEF2-1:EL;\nP-1\\AEF3-1-1:2;\n"), std::string::npos);
    EXPECT_NE(text.find("P-1\\AEF3-1-2:7;\n"), std::string::npos);
}

TEST_F(PGroupTest, EmbeddedMasksAreKeptInBinary)
{
    const struct {
        const char* value;
        const char* mask;
    } kCases[] = {
        {"0000 1111", "00001111"}, {"0F", "00001111"}, {"fw", "11111111"}, {"XYZ", "11111111"}, {"  ", "11111111"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value);
        TearDown();
        SetUp();
        Globals().documentEdition = 2007;
        Write("[vexa]PCMFMT.P01", std::string("P-1\\DLN:M;\nP-1\\TF:TWO;\nP-1\\F1:8;\nP-1\\MF1:4;\nP-1\\MF2:24;\n"
                                              "P-1\\AEF\\N:1;\nP-1\\AEF\\DLN-1:E;\nP-1\\AEF3-1-1:2;\nP-1\\AEF6-1-1:") +
                                      c.value + ";\n");
        ThePcmStream().dataLinkName = "M";
        EXPECT_EQ(ReadPcmFormat(nullptr), 0);
        const MeasurementLocation* cell = FindAsyncFormatCell(2, -1, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->bitMask, c.mask);
    }
}

TEST_F(PGroupTest, AtMostEighteenAsyncFormats)
{
    struct Case {
        int embedded;
        int merged;
        int loaded;
        const char* message;
    };
    const Case kCases[] = {
        {19, 0, 0, "(Vexa Error #187)"},
        {10, 8, 18, nullptr},
        {10, 9, 10, "(Vexa Error #215)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.merged);
        TearDown();
        SetUp();
        Globals().documentEdition = 2007;
        std::string text = "P-1\\DLN:MANY;\nP-1\\TF:TWO;\nP-1\\F1:8;\nP-1\\MF1:30;\nP-1\\MF2:232;\n";
        text += "P-1\\AEF\\N:" + std::to_string(c.embedded) + ";\nP-1\\ADM\\N:" + std::to_string(c.merged) + ";\n";
        for (int n = 1; n <= c.embedded; ++n)
            text += "P-1\\AEF\\DLN-" + std::to_string(n) + ":E" + std::to_string(n) + ";\nP-1\\AEF3-" +
                    std::to_string(n) + "-1:" + std::to_string(n) + ";\n";
        for (int n = 1; n <= c.merged; ++n)
            text += "P-1\\ADM\\DMN-" + std::to_string(n) + ":M" + std::to_string(n) + ";\nP-1\\ADM3-" +
                    std::to_string(n) + "-1:" + std::to_string(n + 10) + ";\n";
        Write("[vexa]PCMFMT.P01", text);
        ThePcmStream().dataLinkName = "MANY";
        EXPECT_EQ(ReadPcmFormat(nullptr), 0);
        EXPECT_EQ(ThePcmStream().asyncFormatCount, c.loaded);
        if (c.message)
            EXPECT_NE(Log().find(c.message), std::string::npos);
        else
            EXPECT_EQ(Log(), "");
    }
}

TEST_F(PGroupTest, UnopenableWorkFileIsReportedAsFailure)
{
    MakeFormat(4, 2);
    ThePcmStream().pGroupNumber = 1;
    std::filesystem::create_directory(folder_ + "[vexa]PCMFMT.P01");
    FakeUserInteraction ui;
    ui.Expect("Unable to open PCM Format Definition File. Operation Aborted");
    EXPECT_FALSE(WritePcmFormat(&ui));
    EXPECT_TRUE(ui.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa::test
