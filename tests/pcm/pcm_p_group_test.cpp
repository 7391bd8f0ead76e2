// tests/pcm/pcm_p_group_test.cpp: the P group reader and writer over a table of P group files.
#include <functional>

#include <gtest/gtest.h>

#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_test_fixture.h"
#include "platform/text_format.h"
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
    EXPECT_EQ(triples[0].interval, 1);  // a negative interval becomes 1, with message 214
    EXPECT_EQ(triples[0].end, 8);       // 9 cut to the frames
    const MeasurementLocation* wide = FindAsyncFormatCell(10, -1, 1);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->bitMask, "0000000011111111");
    EXPECT_EQ(FindAsyncFormatCell(4, -1, 1)->bitMask, std::string(16, '1'));
}

void CheckSubframeRepairs(PcmStream& s)
{
    const IdCounterDefinition& counter = s.idCounters[0];
    EXPECT_EQ(counter.msbStartBit, "0");  // reported, kept as read
    EXPECT_EQ(counter.endFrame, "8");     // 9 is beyond the frames
    EXPECT_EQ(counter.endValue, "0");     // worked out again after the end frame's repair: 3 - (8 - 2), at least 0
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

// ---- What the file gives is kept -------------------------------------------------------------------

// A P group of link "L" (prefix P-1\) with |body| after a 10-word frame of 16-bit words.
std::string Group(const std::string& body, const std::string& frame = "P-1\\TF:TWO;\nP-1\\F1:16;\nP-1\\MF\\N:4;\n"
                                                                      "P-1\\MF1:10;\nP-1\\MF2:160;\nP-1\\MF4:16;\n"
                                                                      "P-1\\MF5:1110101110010000;\n")
{
    return "P-1\\DLN:L;\n" + frame + body;
}

class PGroupKeepTest : public PcmTest {
protected:
    // Reads |text| as the P group of link "L" in |edition|; answers the reader's result.
    int Read(const std::string& text, int edition = 2007)
    {
        Globals().documentEdition = edition;
        Write("[vexa]PCMFMT.P01", text);
        ThePcmStream().dataLinkName = "L";
        return ReadPcmFormat(nullptr);
    }
    std::string Written()
    {
        EXPECT_TRUE(WritePcmFormat(nullptr));
        return Bytes("[vexa]PCMFMT.P01");
    }
    static bool Has(const std::string& text, const std::string& line)
    {
        return text.find(line + "\n") != std::string::npos;
    }
};

// A sync pattern keeps its length (its binary digits) and bits whatever the display radix, and
// blanks between digit groups count for nothing.
TEST_F(PGroupKeepTest, SyncPatternKeepsItsDigitsInEitherDisplay)
{
    struct Case {
        const char* mf4;
        const char* mf5;
        const char* binary;  // as written back
        const char* hexShown;
    };
    const Case kCases[] = {
        {"32", "00011111011101001110100101001001", "00011111011101001110100101001001", "1F74 E949"},
        {"4", "0000", "0000", "0"},
        {"9", "0 0000 0001", "000000001", "001"},
        {"32", "1111 1110 0110 1011 0010 1000 0100 0000", "11111110011010110010100001000000", "FE6B 2840"},
        {"33", "1 1111 1110 0110 1011 0010 1000 0100 0000", "111111110011010110010100001000000", "1 FE6B 2840"},
    };
    for (const bool hex : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.mf5) + (hex ? " hexadecimal" : " binary"));
            TearDown();
            SetUp();
            SetIni("HexFSP", hex ? "565" : "564");
            ResetPcmStream();
            const int length = static_cast<int>(std::string(c.binary).size());
            const std::string frame = FormatText("P-1\\TF:TWO;\nP-1\\F1:16;\nP-1\\MF\\N:1;\nP-1\\MF1:2;\nP-1\\MF2:%d;\n"
                                                 "P-1\\MF4:%s;\nP-1\\MF5:%s;\n",
                                                 length + 16, c.mf4, c.mf5);
            EXPECT_EQ(Read(Group("", frame)), 0);
            EXPECT_EQ(Log(), "");
            PcmStream& s = ThePcmStream();
            EXPECT_EQ(s.syncPatternLength, length);
            EXPECT_EQ(s.GetFwpWordLength(0), length);
            EXPECT_EQ(s.bitsPerMinorFrame, length + 16);
            if (hex) {
                EXPECT_EQ(s.syncPattern, c.hexShown);
            }
            const std::string text = Written();
            EXPECT_TRUE(Has(text, FormatText("P-1\\MF4:%d;\nP-1\\MF5:%s;", length, c.binary))) << text;
        }
    }
}

// The new-format setting PMF5 is binary too: in the hexadecimal display it keeps its leading zeros.
TEST_F(PGroupKeepTest, NewFormatSyncSettingKeepsItsLeadingZeros)
{
    SetIni("HexFSP", "565");
    SetIni("PMF5", "0001 1111 0111 0100 1110 1001 0100 1001");
    ResetPcmStream();
    FakeUserInteraction ui;
    ui.Expect("PCM format definition not found.");
    ThePcmStream().dataLinkName = "NEW";
    EXPECT_EQ(ReadPcmFormat(&ui), 0);
    EXPECT_EQ(ThePcmStream().syncPatternLength, 32);
    EXPECT_TRUE(Has(Written(), "P-1\\MF4:32;\nP-1\\MF5:00011111011101001110100101001001;"));
}

// Codes the model does not hold, repeats of unread codes and count keys a 1553 stream does not
// read are written back as read, after the group's own commands and in the file's order.
TEST_F(PGroupKeepTest, CommandsTheModelDoesNotHoldAreWrittenBack)
{
    EXPECT_EQ(Read(Group("P-1\\XYZ:unknown P code;\nP-1\\ISF\\N:0;\nP-1\\Vendor\\A-1:x;\nP-1\\xyz:again;\n"
                         "P-1\\COM:note;\nP-1\\ZZ;\n")),
              0);
    const std::string text = Written();
    EXPECT_TRUE(text.ends_with("P-1\\COM:note;\nP-1\\XYZ:unknown P code;\nP-1\\Vendor\\A-1:x;\nP-1\\xyz:again;\n"
                               "P-1\\ZZ;\n"))
        << text;
    // Read again, the same group comes out.
    ResetPcmStream();
    EXPECT_EQ(Read(text), 0);
    EXPECT_EQ(Written(), text);

    // A later command of a code the model read with another value is reported, not repeated.
    ResetPcmStream();
    EXPECT_EQ(Read(Group("P-1\\F1:12;\n")), 0);
    EXPECT_NE(Log().find("P-1\\F1 appears more than once"), std::string::npos);
    EXPECT_EQ(Written().find("F1:12"), std::string::npos);
}

TEST_F(PGroupKeepTest, BusStreamKeepsTheCountsItDoesNotRead)
{
    EXPECT_EQ(Read("P-1\\DLN:L;\nP-1\\TF:1553;\nP-1\\F1:24;\nP-1\\MF\\N:1;\nP-1\\MF1:130;\nP-1\\MF2:3120;\n"
                   "P-1\\MF3:FPT;\nP-1\\MF4:24;\nP-1\\MF5:111110101111001100100000;\nP-1\\F2:M;\nP-1\\F3:OD;\n"
                   "P-1\\F4:L;\nP-1\\ISF\\N:1;\nP-1\\ISF1-1:C;\nP-1\\AEF\\N:1;\nP-1\\AEF\\DLN-1:E;\n"),
              0);
    const std::string text = Written();
    for (const char* line : {"P-1\\ISF\\N:1;", "P-1\\ISF1-1:C;", "P-1\\AEF\\N:1;", "P-1\\AEF\\DLN-1:E;",
                             "P-1\\ADM\\N:0;"})
        EXPECT_TRUE(Has(text, line)) << line;
    EXPECT_EQ(text.find("ISF\\N:0"), std::string::npos);
    EXPECT_EQ(text.find("AEF\\N:0"), std::string::npos);
}

// Counts of the kept entries (minor frame filter, format change) follow the entries the group
// holds; the load stays short and says so once.
TEST_F(PGroupKeepTest, HugeKeptCountsFollowTheEntriesHeld)
{
    EXPECT_EQ(Read(Group("P-1\\MLC\\N:999999999;\nP-1\\MLC1-1:A;\nP-1\\MLC2-1:B;\nP-1\\FSC\\N:2000000000;\n"
                         "P-1\\MFF\\N:2000000000;\nP-1\\MFF\\MFN-1:3;\nP-1\\MFF\\MFN-2:4;\n"),
                   2009),
              1);
    const std::string log = Log();
    EXPECT_NE(log.find("P-1\\MLC\\N is 999999999, but the P group holds no more than 1"), std::string::npos) << log;
    EXPECT_NE(log.find("P-1\\FSC\\N is 2000000000, but the P group holds no more than 0"), std::string::npos);
    EXPECT_NE(log.find("P-1\\MFF\\N is 2000000000, but the P group holds no more than 2"), std::string::npos);
    const std::string text = Written();
    EXPECT_TRUE(Has(text, "P-1\\MFF\\N:2;\nP-1\\MFF\\MFN-1:3;\nP-1\\MFF\\MFN-2:4;")) << text;
    EXPECT_TRUE(Has(text, "P-1\\MLC\\N:1;\nP-1\\MLC1-1:A;\nP-1\\MLC2-1:B;\nP-1\\FSC\\N:0;")) << text;
}

// Subframe counts beyond the subframes held, and locations beyond the SF4 keys held, read nothing
// more and log one line, not one per missing subframe.
TEST_F(PGroupKeepTest, SubframeCountsFollowTheSubframesHeld)
{
    std::string body = "P-1\\ISF\\N:1;\nP-1\\ISF1-1:C;\nP-1\\ISF2-1:ID;\nP-1\\IDC1-1:1;\nP-1\\IDC7-1:1;\n"
                       "P-1\\IDC8-1:4;\nP-1\\IDC9-1:4;\nP-1\\SF\\N-1:9999;\nP-1\\SF1-1-1:S;\nP-1\\SF2-1-1:999;\n"
                       "P-1\\SF3-1-1:EL;\nP-1\\SF4-1-1-1:3;\nP-1\\SF4-1-1-2:5;\nP-1\\SF6-1-1:4;\n";
    EXPECT_EQ(Read(Group(body)), 1);
    const std::string log = Log();
    EXPECT_NE(log.find("P-1\\SF\\N-1 is 9999, but the P group holds no more than 1 subframes"), std::string::npos);
    EXPECT_EQ(log.find("#208"), std::string::npos);
    EXPECT_EQ(log.find("#213"), std::string::npos);
    EXPECT_EQ(log.find("(Vexa Error #186)", log.find("(Vexa Error #186)") + 1), std::string::npos);  // once
    ASSERT_EQ(ThePcmStream().idCounters.size(), 1u);
    EXPECT_EQ(ThePcmStream().idCounters[0].subframes.size(), 1u);
    EXPECT_EQ(ThePcmStream().idCounters[0].subframes[0].supercommutation, "2");
}

// ISF\N below the ID counters the group defines: those beyond it are not the stream's, as the parser
// kit reads it; they are noted and written back as the file has them. A count above them makes up none.
TEST_F(PGroupKeepTest, IdCountersFollowTheCountersDefined)
{
    const std::string counter = "P-1\\ISF1-1:C;\nP-1\\ISF2-1:ID;\nP-1\\IDC1-1:1;\nP-1\\IDC2-1:16;\nP-1\\IDC3-1:1;\n"
                                "P-1\\IDC4-1:16;\nP-1\\IDC5-1:M;\nP-1\\IDC6-1:1;\nP-1\\IDC7-1:1;\nP-1\\IDC8-1:4;\n"
                                "P-1\\IDC9-1:4;\nP-1\\IDC10-1:INC;\n";
    EXPECT_EQ(Read(Group("P-1\\ISF\\N:0;\n" + counter)), 0);
    EXPECT_NE(Log().find("P-1\\ISF\\N is 0, but the P group defines ID counters up to number 1; those beyond the "
                         "count are not read"),
              std::string::npos);
    EXPECT_EQ(ThePcmStream().GetFwpType(1), kFwpDataWord);
    EXPECT_EQ(CountIdCounters(), 0);
    std::string text = Written();
    EXPECT_TRUE(Has(text, "P-1\\ISF\\N:0;")) << text;
    EXPECT_TRUE(Has(text, counter.substr(0, counter.size() - 1))) << text;

    ResetPcmStream();
    EXPECT_EQ(Read(Group("P-1\\ISF\\N:99;\n" + counter)), 1);
    EXPECT_NE(Log().find("(Vexa Error #203)"), std::string::npos);
    EXPECT_EQ(Log().find("(Vexa Error #202)"), std::string::npos);  // no counter named from nothing
    EXPECT_EQ(CountIdCounters(), 1);
}

// A second ID counter whose word is the first counter's word or one of its subframe columns is
// refused with a log line; both counters and the subframe are written back as read.
TEST_F(PGroupKeepTest, CounterWordOnATakenPositionIsRefused)
{
    for (const char* taken : {"5", "2"}) {
        SCOPED_TRACE(taken);
        TearDown();
        SetUp();
        const std::string second = std::string("P-1\\ISF1-2:B;\nP-1\\ISF2-2:ID;\nP-1\\IDC1-2:") + taken + ";\n";
        const std::string body = "P-1\\ISF\\N:2;\nP-1\\ISF1-1:A;\nP-1\\ISF2-1:ID;\nP-1\\IDC1-1:2;\nP-1\\IDC7-1:1;\n"
                                 "P-1\\IDC8-1:4;\nP-1\\IDC9-1:4;\nP-1\\SF\\N-1:1;\nP-1\\SF1-1-1:SUB;\nP-1\\SF2-1-1:NO;\n"
                                 "P-1\\SF4-1-1-1:5;\nP-1\\SF6-1-1:4;\n" +
                                 second + "P-1\\IDC7-2:1;\nP-1\\IDC8-2:4;\nP-1\\IDC9-2:4;\n";
        EXPECT_EQ(Read(Group(body)), 1);
        EXPECT_NE(Log().find(std::string("ID Counter 'B': P-1\\IDC1-2 names frame word position ") + taken),
                  std::string::npos);
        PcmStream& s = ThePcmStream();
        EXPECT_EQ(s.GetFwpType(2), kFwpIdCounterWord);
        EXPECT_EQ(s.GetFwpIdCounterIndex(2), 0);
        EXPECT_EQ(s.GetFwpType(5), kFwpSubframeColumn);
        const std::string text = Written();
        EXPECT_TRUE(Has(text, "P-1\\IDC1-1:2;"));
        EXPECT_TRUE(Has(text, std::string("P-1\\IDC1-2:") + taken + ";"));
        EXPECT_TRUE(Has(text, "P-1\\SF\\N-1:1;\nP-1\\SF1-1-1:SUB;")) << text;
    }
}

// Values nothing in the model rests on, and values worked out from others that the file gives
// differently, are written back as read; they follow their inputs only after an edit.
TEST_F(PGroupKeepTest, ValuesAreWrittenBackAsReadUntilTheirInputsChange)
{
    struct Case {
        const char* frame;
        const char* body;
        const char* kept;  // as written back
        std::function<void(PcmStream&)> edit;
        const char* edited;  // as written after the edit
    };
    const Case kCases[] = {
        // The sync pattern counted as three 10-bit words.
        {"P-1\\TF:TWO;\nP-1\\F1:10;\nP-1\\MF\\N:4;\nP-1\\MF1:120;\nP-1\\MF2:1200;\nP-1\\MF4:30;\n"
         "P-1\\MF5:111110101111001100110100000000;\n",
         "", "P-1\\MF2:1200;", [](PcmStream& s) { ASSERT_TRUE(s.SetFrameSyncPattern(nullptr, "1110101110010000")); },
         "P-1\\MF2:1206;"},
        {nullptr,
         "P-1\\ISF\\N:1;\nP-1\\ISF1-1:C;\nP-1\\ISF2-1:ID;\nP-1\\IDC1-1:1;\nP-1\\IDC3-1:0;\nP-1\\IDC6-1:1;\n"
         "P-1\\IDC7-1:1;\nP-1\\IDC8-1:4;\nP-1\\IDC9-1:4;\n",
         "P-1\\IDC3-1:0;", nullptr, nullptr},
        // A decreasing counter that ends at 0 (the file's own end value disagrees with the others).
        {nullptr,
         "P-1\\ISF\\N:1;\nP-1\\ISF1-1:C;\nP-1\\ISF2-1:ID;\nP-1\\IDC1-1:1;\nP-1\\IDC6-1:15;\nP-1\\IDC7-1:1;\n"
         "P-1\\IDC8-1:0;\nP-1\\IDC9-1:4;\nP-1\\IDC10-1:DEC;\n",
         "P-1\\IDC8-1:0;", [](PcmStream&) { ASSERT_TRUE(ApplyMinorFrameCount(nullptr, 2)); }, "P-1\\IDC8-1:14;"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kept);
        TearDown();
        SetUp();
        EXPECT_EQ(Read(c.frame ? Group(c.body, c.frame) : Group(c.body)), 0);
        EXPECT_NE(Log().find("kept as read"), std::string::npos);
        EXPECT_TRUE(Has(Written(), c.kept));
        if (c.edit) {
            c.edit(ThePcmStream());
            EXPECT_TRUE(Has(Written(), c.edited));
        }
    }
}

// A group that holds only its link name gets a new format from the settings, never one of zeros;
// a format without F1 takes the common word length setting.
TEST_F(PGroupKeepTest, GroupWithoutFormatTakesTheNewFormatSettings)
{
    SetIni("PMF1", "4");
    SetIni("PF1", "0");  // no word length: the default one
    SetIni("PD1", "NRZ-L");
    EXPECT_EQ(Read("P-1\\DLN:L;\nP-1\\D1:RZ;\nP-1\\COM:kept;\nP-1\\QQ:kept too;\n"), 1);
    EXPECT_NE(Log().find("holds no format definition"), std::string::npos);
    const std::string text = Written();
    EXPECT_EQ(text.find("NRZ-L"), std::string::npos);
    for (const char* line : {"P-1\\D1:RZ;", "P-1\\TF:ONE;", "P-1\\F1:16;", "P-1\\MF\\N:1;", "P-1\\MF1:4;",
                             "P-1\\MF2:64;",
                             "P-1\\MF4:16;", "P-1\\COM:kept;", "P-1\\QQ:kept too;"})
        EXPECT_TRUE(Has(text, line)) << line << "\n" << text;

    ResetPcmStream();
    SetIni("PF1", "12");
    EXPECT_EQ(Read("P-1\\DLN:L;\nP-1\\TF:TWO;\nP-1\\MF1:3;\n"), 1);
    EXPECT_NE(Log().find("P-1\\F1 is missing or below 1; the common word length is set to 12."), std::string::npos);
    EXPECT_EQ(ThePcmStream().GetFwpWordLength(2), 12);
    EXPECT_TRUE(Has(Written(), "P-1\\F1:12;"));
}

// A new format does not take the comment or PCM code text of the stream loaded before it.
TEST_F(PGroupKeepTest, NewFormatStartsWithoutTheLastComment)
{
    EXPECT_EQ(Read(Group("P-1\\D1:OTHER;\nP-1\\COM:[VEXA:D1=RZ] old comment;\n")), 0);
    ASSERT_EQ(ThePcmStream().comment, " old comment");
    ASSERT_EQ(ThePcmStream().nonStandardPcmCode, "RZ");
    ThePcmStream().Clear();  // as the next load does: the texts stay in the model
    ThePcmStream().Reset();
    std::filesystem::remove(folder_ + "[vexa]PCMFMT.P01");
    FakeUserInteraction ui;
    ui.Expect("PCM format definition not found.");
    ThePcmStream().dataLinkName = "NEW";
    EXPECT_EQ(ReadPcmFormat(&ui), 0);
    EXPECT_EQ(ThePcmStream().comment, "");
    EXPECT_EQ(ThePcmStream().nonStandardPcmCode, "");
    EXPECT_EQ(Written().find("COM"), std::string::npos);
}

// Data merge triples are taken as read, however far their end frame lies.
TEST_F(PGroupKeepTest, HugeDataMergeEndFrameLoads)
{
    EXPECT_EQ(Read(Group("P-1\\ISF\\N:1;\nP-1\\ISF1-1:C;\nP-1\\ISF2-1:ID;\nP-1\\IDC1-1:1;\nP-1\\IDC7-1:1;\n"
                         "P-1\\IDC8-1:4;\nP-1\\IDC9-1:4;\nP-1\\ADM\\N:1;\nP-1\\ADM\\DMN-1:DM;\nP-1\\ADM1-1:NO;\n"
                         "P-1\\ADM3-1-1:5;\nP-1\\ADM8-1-1:1;\nP-1\\ADM9-1-1-1:2;\nP-1\\ADM10-1-1-1:1;\n"
                         "P-1\\ADM11-1-1-1:99999999999;\n"),
                   2011),
              0);
    EXPECT_EQ(ThePcmStream().asyncFormatCount, 1);
    const std::string text = Written();
    EXPECT_TRUE(Has(text, "P-1\\ADM8-1-1:1;\nP-1\\ADM9-1-1-1:2;\nP-1\\ADM10-1-1-1:1;\nP-1\\ADM11-1-1-1:2147483647;"))
        << text;
}

}  // namespace
}  // namespace vexa::test
