// tests/pcm/pcm_d_reader_test.cpp: reading D groups of every location type into PcmStream, with their error logs.
#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_d_writer.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/word_frame_lists.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

class DGroupReaderTest : public PcmTest {
protected:
    /// Loads the P group fixture |format| of link "LINK" as the loader does, in |edition|.
    void LoadFormat(const char* format, int edition)
    {
        Globals().documentEdition = edition;
        Write("[vexa]PCMFMT.P01", ReadFileBytes(FixturePath(std::string("pcm/d_group/") + format)));
        ThePcmStream().dataLinkName = "LINK";
        ASSERT_EQ(ReadPcmFormat(nullptr), 0);
        ASSERT_EQ(Log(), "") << "the format fixture itself must be clean";
        DetectWordFrameOnlyStream(nullptr);
    }
    /// Reads |dGroup| as the D work file of the link.
    [[nodiscard]] int LoadText(const std::string& dGroup, UserInteraction* ui)
    {
        Write("[vexa]PCMMEAS.D01", dGroup);
        return LoadMeasurementGroup(ui);
    }
    [[nodiscard]] bool NoChunkFiles() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("[vexa]D0", 0) == 0)
                return false;
        }
        return true;
    }
};

/// The record of |name| in cell (fwp, frame); fails the test when it is not there.
const MeasurementLocation& At(int fwp, int frame, const char* name)
{
    static const MeasurementLocation kNone;
    const MeasurementLocation* record = FindLocationInCell(fwp, frame, name);
    EXPECT_NE(record, nullptr) << name << " at " << fwp << "/" << frame;
    return record ? *record : kNone;
}

/// The cells (fwp, row) holding a record of |name|, FWPs and rows ascending.
[[nodiscard]] std::vector<std::pair<int, int>> CellsOf(const std::string& name)
{
    std::vector<std::pair<int, int>> cells;
    const PcmStream& stream = ThePcmStream();
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp)
        for (int row = 1; row <= GetFwpDepth(fwp); ++row)
            for (const MeasurementLocation* r = GetCellByIndex(fwp, row); r; r = r->next.get())
                if (r->name == name)
                    cells.emplace_back(fwp, row);
    return cells;
}

[[nodiscard]] std::vector<std::string> NamesIn(int fwp, int frame)
{
    std::vector<std::string> names;
    for (const MeasurementLocation* r = GetCell(fwp, frame); r; r = r->next.get())
        if (!r->name.empty())
            names.push_back(r->name);
    return names;
}

void CheckMinorFrameAndSubframe()
{
    // Two measurements of one data word end up in name order.
    EXPECT_EQ(NamesIn(5, 1), (std::vector<std::string>{"ALPHA", "ZETA"}));
    const MeasurementLocation& zeta = At(5, 1, "ZETA");
    EXPECT_EQ(zeta.parity, "OD");
    EXPECT_EQ(zeta.parityTransferOrder, "M");
    EXPECT_EQ(zeta.measurementTransferOrder, "L");
    EXPECT_EQ(zeta.bitMask, "1111000011110000");
    const MeasurementLocation& alpha = At(5, 1, "ALPHA");
    EXPECT_EQ(alpha.parity, "DE");
    EXPECT_EQ(alpha.parityTransferOrder, "D");
    EXPECT_EQ(alpha.measurementTransferOrder, "D");
    EXPECT_EQ(alpha.locationType, "MF");
    EXPECT_EQ(At(20, 3, "SFMEAS").bitMask, "FW");
    EXPECT_EQ(CountMeasurementSamples("SFMEAS"), 1);
    EXPECT_EQ(ListLocationPositions("BADMF", nullptr, nullptr, 0), 0);  // FWP 20 is a subframe column
    EXPECT_EQ(ThePcmStream().measurementListCount, 1);
    ASSERT_NE(ThePcmStream().GetMeasurementListName(0), nullptr);
    EXPECT_EQ(*ThePcmStream().GetMeasurementListName(0), "LIST1");
}

void CheckSupercom()
{
    for (int fwp : {3, 11, 19, 27}) {
        const MeasurementLocation& r = At(fwp, 1, "MFSC_I");
        EXPECT_EQ(r.locationCount, 4);
        EXPECT_EQ(r.interval, 8);
        EXPECT_EQ(r.locationDefinition, "I");
    }
    EXPECT_EQ(At(6, 1, "MFSC_E").bitMask, "1111000000000000");
    EXPECT_EQ(At(7, 1, "MFSC_E").bitMask, "1111000000000000");  // no mask of its own: the previous one stays
    EXPECT_EQ(At(7, 1, "MFSC_E").locationCount, 2);            // the third word is missing
    EXPECT_EQ(At(24, 1, "SFSC_I").locationCount, 2);           // positions 1 and 4 of SUBB
    EXPECT_EQ(At(28, 2, "SFSC_I").locationCount, 2);
    EXPECT_EQ(ListLocationPositions("SFSC_I", nullptr, nullptr, 0), 4);  // two rows of depth 8 in 16 frames
    EXPECT_EQ(At(28, 1, "SFSC_E").bitMask, "0000000011111111");
    EXPECT_EQ(At(28, 1, "SFSC_E").locationCount, 1);
    // Its fourth word, 33, lies outside the format: the measurement is kept as the file states it, not
    // shown on its first three words with a count the save would write as 3.
    EXPECT_TRUE(CellsOf("MFSC_CUT").empty());
}

void CheckFragments()
{
    for (int k = 1; k <= 3; ++k) {
        const MeasurementLocation& r = At(7 + k, 1, "MFFR_I");
        EXPECT_EQ(r.fragmentPosition, k);
        EXPECT_EQ(r.wordLength, 48);
        EXPECT_EQ(r.locationCount, 3);
    }
    EXPECT_EQ(At(14, 1, "MFFR_E").fragmentTransferOrder, "L");
    EXPECT_EQ(At(14, 1, "MFFR_E").fragmentPosition, 1);
    EXPECT_EQ(At(15, 1, "MFFR_E").fragmentPosition, 3);
    EXPECT_EQ(At(15, 1, "MFFR_E").bitMask, "FW");
    EXPECT_EQ(At(15, 1, "MFFR_E").locationCount, 2);
    EXPECT_EQ(At(20, 2, "SFFR_I").fragmentPosition, 1);
    EXPECT_EQ(At(20, 10, "SFFR_I").fragmentPosition, 2);
    EXPECT_EQ(ListLocationPositions("SFFR_ZERO", nullptr, nullptr, 0), 1);  // interval 0: one location
    EXPECT_EQ(At(20, 5, "SFFR_ZERO").fragmentPosition, 1);
    EXPECT_EQ(At(24, 2, "SFFR_E").bitMask, "1111000000000000");
    EXPECT_EQ(At(24, 3, "SFFR_E").fragmentPosition, 2);
    EXPECT_EQ(At(20, 14, "SFFR_MASKS").bitMask, "1100");  // the first mask of fragment 1 wins
    EXPECT_EQ(At(20, 4, "SFFR_BOTH").fragmentPosition, 1);
    EXPECT_EQ(At(24, 4, "SFFR_BOTH").fragmentPosition, 2);
    EXPECT_EQ(ListLocationPositions("SFFR_BOTH", nullptr, nullptr, 0), 1 + 2);
}

void CheckWordFrame2009()
{
    // Start frame 1 without an interval or end frame names frame 1 alone, as the parser kit reads it:
    // the word becomes a column of the program's own.
    const MeasurementLocation& every = At(5, 1, "EVERY");
    EXPECT_EQ(every.filterOverwrite, "Y");
    EXPECT_EQ(every.locationType, "WDFR");
    EXPECT_FALSE(CoversEveryMinorFrame(&every));
    EXPECT_EQ(ThePcmStream().GetFwpType(5), kFwpSubframeColumn);
    EXPECT_EQ(ListLocationPositions("EVERY", nullptr, nullptr, 0), 1);
    const MeasurementLocation& split = At(6, 1, "SPLIT");
    const WordFrameDefinition* entry = GetWordFrameDefinition(split.wordFrameIndex);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->locations.size(), 1u);
    const WordFrameLocation& location = entry->locations[0];
    EXPECT_EQ(location.wordLength, 32);  // MWL 12 corrected to the masks' bits
    ASSERT_EQ(location.fragments.size(), 2u);
    EXPECT_EQ(location.fragments[0].startWord, 7);  // WFP 1 first
    EXPECT_EQ(location.fragments[0].transferOrder, "D");
    EXPECT_EQ(location.fragments[1].startWord, 6);
    EXPECT_EQ(location.fragments[1].transferOrder, "M");
    for (int row : {3, 7, 11, 15})
        EXPECT_EQ(At(20, row, "INSUB").bitMask, "");
    EXPECT_EQ(ListLocationPositions("INSUB", nullptr, nullptr, 0), 4);
    EXPECT_EQ(ListLocationPositions("BACKWARDS", nullptr, nullptr, 0), 0);
    const WordFrameDefinition* same = GetWordFrameDefinition(At(9, 1, "SAMEPOS").wordFrameIndex);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->locations[0].fragments[1].fragmentPosition, 2);  // 1, 1 renumbered 1, 2
    EXPECT_EQ(ListLocationPositions("TAGGED", nullptr, nullptr, 0), 0);
}

void CheckWordFrame2011()
{
    const PcmStream& stream = ThePcmStream();
    EXPECT_EQ(stream.GetFwpType(7), kFwpSubframeColumn);  // frames 1-8 of 16 need a column of its own
    EXPECT_EQ(GetFwpDepth(7), 16);
    EXPECT_EQ(ListLocationPositions("PARTIAL", nullptr, nullptr, 0), 8);
    EXPECT_EQ(FindLocationInCell(7, 9, "PARTIAL"), nullptr);
    // FI 2 on the ID counter word is refused: the whole measurement is kept as the file has it, its first
    // location too, so that a save does not write it without the second.
    EXPECT_EQ(ListLocationPositions("COUNTER", nullptr, nullptr, 0), 0);
    EXPECT_EQ(FindLocationInCell(1, 1, "COUNTER"), nullptr);
    std::vector<int> fwps;
    EXPECT_EQ(ListLocationPositions("STRIDE", &fwps, nullptr, 0), 7 * 16);  // words 4, 8, ... 28
    EXPECT_EQ(GetWordFrameDefinition(At(28, 1, "STRIDE").wordFrameIndex)->locations[0].fragments[0].endWord, 31);
    EXPECT_EQ(ListLocationPositions("OLDTYPE", nullptr, nullptr, 0), 0);
    EXPECT_EQ(ListLocationPositions("TAGGED", nullptr, nullptr, 0), 0);
    ExpectMatchesGolden(ReadFileBytes(WorkFilePath("[vexa]DTAG0000.D01")), "pcm/d_group/wdfr_2011.dtag");
}

struct FixtureCase {
    const char* name;     // tests/fixtures/pcm/d_group/<name>.txt (D group) and <name>.log (error log)
    const char* format;   // P group fixture
    int edition;
    int result;
    std::function<void()> check;
    const char* question = nullptr;  // a Yes/No box expected (answered Yes)
};

TEST_F(DGroupReaderTest, EachFixtureLoadsWithItsLog)
{
    const FixtureCase kCases[] = {
        {"mf_sf_2007", "format.txt", 2007, 1, CheckMinorFrameAndSubframe},
        {"supercom_2007", "format.txt", 2007, 1, CheckSupercom},
        {"fragments_2007", "format.txt", 2007, 1, CheckFragments},
        {"wdfr_2009", "format.txt", 2009, 1, CheckWordFrame2009},
        {"wdfr_2011", "format_2011.txt", 2011, 1, CheckWordFrame2011, "Set this measurement's location type to Word/Frame?"},
    };
    for (const FixtureCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ResetPcmStream();
        (void)std::filesystem::remove(folder_ + kErrorLogName);
        // The D group is in place before the format loads, as the word/frame detection reads it.
        Write("[vexa]PCMMEAS.D01", ReadFileBytes(FixturePath(std::string("pcm/d_group/") + c.name + ".txt")));
        LoadFormat(c.format, c.edition);
        FakeUserInteraction ui;
        if (c.question != nullptr)
            ui.Expect(c.question, Answer::Yes);
        EXPECT_EQ(LoadMeasurementGroup(&ui), c.result);
        c.check();
        ExpectMatchesGolden(Log(), std::string("pcm/d_group/") + c.name + ".log");
        EXPECT_TRUE(NoChunkFiles());
    }
}

// The D group head: "D-1\DLN:LINK;" and one list of |count| measurements, then |body|.
[[nodiscard]] std::string Group(int count, const std::string& body)
{
    return "D-1\\DLN:LINK;\nD-1\\ML\\N:1;\nD-1\\MLN-1:L;\nD-1\\MN\\N-1:" + std::to_string(count) + ";\n" + body;
}

[[nodiscard]] std::string MinorFrameMeasurement(int list, int m, const std::string& name, int fwp)
{
    const std::string key = std::to_string(list) + "-" + std::to_string(m);
    return "D-1\\MN-" + key + ":" + name + ";\nD-1\\LT-" + key + ":MF;\nD-1\\MF-" + key + ":" + std::to_string(fwp) +
           ";\n";
}

TEST_F(DGroupReaderTest, ChunkFilesHoldOneHundredMeasurementNumbersEach)
{
    LoadFormat("format.txt", 2007);
    std::string body = "D-1\\COM:comment;\n";
    for (int m = 1; m <= 250; ++m)
        body += MinorFrameMeasurement(1, m, "M" + std::to_string(m), 2 + m % 17);
    body += "D-1\\MN-2-5:OTHERLIST;\n";
    Write("[vexa]PCMMEAS.D01", Group(250, body));
    ASSERT_TRUE(SplitMeasurementGroupFile(nullptr, "[vexa]PCMMEAS.D01", 1));
    const std::string chunk0 = Bytes("[vexa]D00000000.D01");
    for (const char* line : {"D-1\\ML\\N:1;\n", "D-1\\MLN-1:L;\n", "D-1\\MN\\N-1:250;\n", "D-1\\COM:comment;\n",
                             "D-1\\MN-1-99:M99;\n", "D-1\\MN-2-5:OTHERLIST;\n"})
        EXPECT_NE(chunk0.find(line), std::string::npos) << line;
    EXPECT_EQ(chunk0.find("MN-1-100:"), std::string::npos);
    EXPECT_NE(Bytes("[vexa]D00000001.D01").find("D-1\\MN-1-100:M100;\n"), std::string::npos);
    EXPECT_NE(Bytes("[vexa]D00000001.D01").find("D-1\\MN-1-199:M199;\n"), std::string::npos);
    EXPECT_NE(Bytes("[vexa]D00000002.D01").find("D-1\\MN-1-250:M250;\n"), std::string::npos);
    EXPECT_FALSE(Exists("[vexa]D00000003.D01"));

    FakeUserInteraction ui;
    EXPECT_EQ(LoadMeasurementGroup(&ui), 0);
    EXPECT_EQ(Log(), "");
    for (int m : {1, 99, 100, 199, 200, 250})
        EXPECT_EQ(ListLocationPositions("M" + std::to_string(m), nullptr, nullptr, 0), 16) << m;
    EXPECT_TRUE(NoChunkFiles());
    EXPECT_EQ(Bytes("[vexa]TmpPCMMEASCOM"), "comment");
}

TEST_F(DGroupReaderTest, FilterStatementsGoToTheirOwnFileFrom2009)
{
    LoadFormat("format.txt", 2009);
    FakeUserInteraction ui;
    EXPECT_EQ(LoadText(Group(1, MinorFrameMeasurement(1, 1, "A", 5) + "D-1\\SMF\\SN-1:A;\nd-1\\smf\\mfot-1:Y;\n"), &ui),
              0);
    EXPECT_EQ(Bytes("[vexa]DSMF0000.D01"), "D-1\\SMF\\SN-1:A;\nd-1\\smf\\mfot-1:Y;\n");
    EXPECT_EQ(ThePcmStream().dGroupNumber, 1);
}

// The code and value tests read a command in place as SplitCommand would give it: the group's prefix
// gone, ';' left out wherever it stands, ASCII letters in either case.
TEST(CommandCodeView, MatchesTheCodeAndValueSplitCommandGives)
{
    struct Case {
        const char* command;
        const char* word;
        bool whole;
        bool matches;
    };
    const Case kCases[] = {
        {"D-1\\SMF\\SN-1:A;", "SMF\\", false, true},
        {"d-1\\smf\\mfot-1:Y;", "SMF\\", false, true},
        {"D-1\\SM;F\\SN-1:A;", "SMF\\", false, true},  // a ';' a substitution put there
        {"D-1\\SMF:A;", "SMF\\", false, false},
        {"SMF\\N:2;", "SMF\\", false, false},  // the code is what follows the first '\\': "N"
        {"D-1\\LT-1-1:WDFR;", "LT-", false, true},
        {"D-1\\LT;", "LT-", false, false},
        {"D-1\\LTX-1-1:WDFR;", "LT-", false, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MatchesWithoutSemicolons(CommandCodeView(c.command), c.word, c.whole), c.matches) << c.command;
    const std::pair<std::string_view, bool> kValues[] = {{"WDFR;", true}, {"wdfr", true}, {"WD;FR", true},
                                                         {"WDFRX;", false}, {"WDF;", false}, {"", false}};
    for (const auto& [value, matches] : kValues)
        EXPECT_EQ(MatchesWithoutSemicolons(value, "WDFR", true), matches) << value;
}

// One case of the list and measurement problems: the D group, the boxes and their answers, the result.
struct ProblemCase {
    const char* what;
    std::string group;
    std::vector<std::pair<const char*, Answer>> boxes;
    int result;
    const char* logPart;  // in the error log (empty: the log stays empty)
};

TEST_F(DGroupReaderTest, ListAndMeasurementProblems)
{
    const std::string two = MinorFrameMeasurement(1, 1, "SAME", 5) + MinorFrameMeasurement(1, 2, "same", 6);
    const ProblemCase kCases[] = {
        {"no list count", "D-1\\DLN:LINK;\nD-1\\MLN-1:L;\nD-1\\MN\\N-1:0;\n", {}, 1, "(ML\\N) definition"},
        {"list count 0", "D-1\\DLN:LINK;\nD-1\\ML\\N:0;\nD-1\\MLN-1:L;\nD-1\\MN\\N-1:0;\n", {}, 1,
         "(D-1\\ML\\N) found was 0"},
        {"no list name", "D-1\\DLN:LINK;\nD-1\\ML\\N:1;\nD-1\\MN\\N-1:0;\n", {}, 1, "'Measurement List #1'"},
        {"no measurement count", "D-1\\DLN:LINK;\nD-1\\ML\\N:1;\nD-1\\MLN-1:L;\n", {}, 0, "(MN\\N)"},
        {"no name", Group(1, "D-1\\LT-1-1:MF;\n"), {}, 0, "(D-1\\MN-1-1)"},
        {"same name twice", Group(2, two), {}, 1, "(D-1\\MN-1-2). Measurement 'same'"},
        {"no type, Yes", Group(1, "D-1\\MN-1-1:A;\nD-1\\MF-1-1:5;\n"), {{"to Minor Word?", Answer::Yes}}, 1, ""},
        {"no type, No", Group(1, "D-1\\MN-1-1:A;\n"),
         {{"to Minor Word?", Answer::No}, {"Unable to display PCM Format Information", Answer::Ok}}, -1, ""},
        {"word/frame before 106-04", Group(1, "D-1\\MN-1-1:A;\nD-1\\LT-1-1:WDFR;\n"), {}, 1, "This TMATS file is a 106-01"},
        {"SF2 0, Yes", Group(1, "D-1\\MN-1-1:A;\nD-1\\LT-1-1:SF;\nD-1\\SF1-1-1:SUBA;\nD-1\\SF2-1-1:0;\n"),
         {{"Location in subframe found was 0", Answer::Yes}}, 1, ""},
        {"SF2 99, No", Group(1, "D-1\\MN-1-1:A;\nD-1\\LT-1-1:SF;\nD-1\\SF1-1-1:SUBA;\nD-1\\SF2-1-1:99;\n"),
         {{"Subframe is only 16 words deep", Answer::No}, {"Unable to display", Answer::Ok}}, -1, ""},
        {"MFSC without count", Group(2, "D-1\\MN-1-1:A;\nD-1\\LT-1-1:MFSC;\n" + MinorFrameMeasurement(1, 2, "B", 5)),
         {{"Unable to display", Answer::Ok}}, -1, "number of locations for Minor Frame Supercom 'A'"},
    };
    for (const ProblemCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ResetPcmStream();
        (void)std::filesystem::remove(folder_ + kErrorLogName);
        LoadFormat("format.txt", std::string(c.what).find("106-04") != std::string::npos ? 2001 : 2007);
        FakeUserInteraction ui;
        for (const auto& [text, answer] : c.boxes)
            ui.Expect(text, answer);
        EXPECT_EQ(LoadText(c.group, &ui), c.result);
        if (*c.logPart == '\0')
            EXPECT_EQ(Log(), "");
        else
            EXPECT_NE(Log().find(c.logPart), std::string::npos) << Log();
        EXPECT_TRUE(NoChunkFiles());
    }
}

TEST_F(DGroupReaderTest, CorrectedLocationTypeAndPositionArePlaced)
{
    LoadFormat("format.txt", 2007);
    FakeUserInteraction ui;
    ui.Expect("to Minor Word?", Answer::Yes);
    ui.Expect("Location in subframe found was 0", Answer::Yes);
    const std::string body = "D-1\\MN-1-1:A;\nD-1\\MF-1-1:5;\n"
                             "D-1\\MN-1-2:B;\nD-1\\LT-1-2:SF;\nD-1\\SF1-1-2:SUBA;\nD-1\\SF2-1-2:0;\n";
    EXPECT_EQ(LoadText(Group(2, body), &ui), 1);
    EXPECT_EQ(At(5, 1, "A").locationType, "MF");
    EXPECT_NE(FindLocationInCell(20, 1, "B"), nullptr);
}

TEST_F(DGroupReaderTest, MissingGroupIsCreatedLater)
{
    LoadFormat("format.txt", 2007);
    FakeUserInteraction ui;
    ui.Expect("Previous 'Measurement Description Group (D)' TMATS definition was not found");
    EXPECT_EQ(LoadMeasurementGroup(&ui), 0);
    EXPECT_EQ(ThePcmStream().dGroupNumber, 1);
    EXPECT_TRUE(NoChunkFiles());
}

TEST_F(DGroupReaderTest, CancelDuringTheSplitLeavesNoChunkFile)
{
    LoadFormat("format.txt", 2007);
    std::string body;
    for (int m = 1; m <= 150; ++m)
        body += MinorFrameMeasurement(1, m, "M" + std::to_string(m), 5);
    FakeUserInteraction ui;
    ui.CancelAfterPolls(200);
    EXPECT_EQ(LoadText(Group(150, body), &ui), -1);
    EXPECT_TRUE(NoChunkFiles());
}

TEST_F(DGroupReaderTest, CancelWhileReadingFailsTheLoad)
{
    LoadFormat("format.txt", 2007);
    std::string body;
    for (int m = 1; m <= 20; ++m)
        body += MinorFrameMeasurement(1, m, "M" + std::to_string(m), 5);
    FakeUserInteraction ui;
    ui.CancelAfterPolls(70);  // the split polls once per command (64 here)
    ui.Expect("Unable to display PCM Format Information");
    EXPECT_EQ(LoadText(Group(20, body), &ui), -1);
    EXPECT_TRUE(NoChunkFiles());
}

// The mended faults of the word/frame and fragment readers.
TEST_F(DGroupReaderTest, WordRangeWithoutEndStopsAtTheLastWord)
{
    LoadFormat("format_2011.txt", 2007);
    ASSERT_TRUE(ThePcmStream().SetWordsPerMinorFrame(nullptr, 20, true));
    FakeUserInteraction ui;
    const std::string body = "D-1\\MN-1-1:STEP;\nD-1\\LT-1-1:WDFR;\nD-1\\MML\\N-1-1:1;\nD-1\\WP-1-1-1-1:4;\n"
                             "D-1\\WI-1-1-1-1:4;\nD-1\\FP-1-1-1-1:1;\nD-1\\FI-1-1-1-1:1;\n";
    EXPECT_EQ(LoadText(Group(1, body), &ui), 0);
    EXPECT_EQ(Log(), "");
    std::vector<int> fwps;
    std::vector<int> frames;
    ASSERT_EQ(ListLocationPositions("STEP", &fwps, &frames, 0), 4 * 16);
    EXPECT_EQ(std::vector<int>(fwps.begin(), fwps.begin() + 4), (std::vector<int>{4, 8, 12, 16}));
}

// A refused fragment or location leaves its whole measurement unplaced: the log names it and why, no
// emptied fragment stays behind, and a save writes its commands back as they stand.
TEST_F(DGroupReaderTest, ARefusedFragmentKeepsItsMeasurementAsItStands)
{
    LoadFormat("format_2011.txt", 2009);
    FakeUserInteraction ui;
    const std::string body = "D-1\\MN-1-1:PAIR;\nD-1\\LT-1-1:WDFR;\nD-1\\MML\\N-1-1:2;\nD-1\\MNF\\N-1-1-1:3;\n"
                             "D-1\\WP-1-1-1-1:40;\nD-1\\FP-1-1-1-1:1;\nD-1\\FI-1-1-1-1:1;\n"
                             "D-1\\WP-1-1-1-2:5;\nD-1\\FP-1-1-1-2:1;\nD-1\\FI-1-1-1-2:1;\nD-1\\WFP-1-1-1-2:1;\n"
                             "D-1\\FP-1-1-1-3:1;\n"
                             "D-1\\WP-1-1-2-1:50;\nD-1\\FP-1-1-2-1:1;\n";
    EXPECT_EQ(LoadText(Group(1, body), &ui), 1);
    EXPECT_EQ(ListLocationPositions("PAIR", nullptr, nullptr, 0), 0);  // word 5 of fragment 2 is not placed alone
    for (const WordFrameDefinition& entry : ThePcmStream().wordFrameDefinitions)
        for (const WordFrameLocation& location : entry.locations)
            EXPECT_FALSE(location.fragments.empty());
    const std::string log = Log();
    for (const char* line : {"'Start Word' TMATS command (D-1\\WP-1-1-1-3)",
                             "Not placed, kept as it stands: measurement 'PAIR' (D-1\\LT-1-1:WDFR)."})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ASSERT_TRUE(WriteMeasurementDescription(nullptr));
    const std::string written = Bytes("[vexa]PCMMEAS.D01");
    EXPECT_NE(written.find(body), std::string::npos) << written;
}

// Fragment positions that are not 1..n are put right, and the log says so, for a measurement the grid places.
// One kept as it stands (a fragment or a location of it refused) keeps the file's positions: the log says that
// it is not placed, and not that anything was corrected.
TEST_F(DGroupReaderTest, FragmentPositionsAreSaidCorrectedOnlyForAPlacedMeasurement)
{
    // Fragment f of location i of FRAG at |word| in every minor frame, with fragment position |position|.
    const auto fragment = [](int i, int f, int word, int position) {
        const std::string at = FormatText("-1-1-%d-%d:", i, f);
        return FormatText("D-1\\WP%s%d;\nD-1\\FP%s1;\nD-1\\FI%s1;\nD-1\\WFP%s%d;\n", at.c_str(), word,
                          at.c_str(), at.c_str(), at.c_str(), position);
    };
    const std::string head = "D-1\\MN-1-1:FRAG;\nD-1\\LT-1-1:WDFR;\n";
    struct Case {
        const char* title;
        std::string body;
        bool placed;
    };
    const Case cases[] = {
        {"two fragments both at position 1, placed", head + "D-1\\MML\\N-1-1:1;\nD-1\\MNF\\N-1-1-1:2;\n" +
                                                         fragment(1, 1, 5, 1) + fragment(1, 2, 6, 1),
         true},
        {"fragment 1 beyond the minor frame, fragment 2 left alone",
         head + "D-1\\MML\\N-1-1:1;\nD-1\\MNF\\N-1-1-1:2;\n" + fragment(1, 1, 40, 1) + fragment(1, 2, 6, 2), false},
        {"two fragments at position 1 in location 1, location 2 beyond the minor frame",
         head + "D-1\\MML\\N-1-1:2;\nD-1\\MNF\\N-1-1-1:2;\n" + fragment(1, 1, 5, 1) + fragment(1, 2, 6, 1) +
             "D-1\\MNF\\N-1-1-2:1;\n" + fragment(2, 1, 40, 1),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ResetPcmStream();
        (void)std::filesystem::remove(folder_ + kErrorLogName);
        LoadFormat("format_2011.txt", 2009);
        ASSERT_EQ(LoadText(Group(1, c.body), nullptr), 1);
        const std::string log = Log();
        EXPECT_EQ(!CellsOf("FRAG").empty(), c.placed);
        EXPECT_EQ(log.find("(Vexa Error #288)") != std::string::npos, c.placed) << log;
        EXPECT_EQ(log.find("Not placed, kept as it stands: measurement 'FRAG'") != std::string::npos, !c.placed)
            << log;
        if (c.placed)
            continue;
        ASSERT_TRUE(WriteMeasurementDescription(nullptr));
        const std::string written = Bytes("[vexa]PCMMEAS.D01");
        EXPECT_NE(written.find(c.body), std::string::npos) << written;
    }
}

// Subframe fragments by interval: a step that does not move on reads one location, with a note.
TEST_F(DGroupReaderTest, SubframeFragmentIntervalsThatDoNotAdvanceReadOneLocation)
{
    struct Case {
        const char* subframe;   // SUBA: one column of 16 rows; SUBB: supercommutated over columns 24 and 28
        const char* interval;
        std::vector<std::pair<int, int>> cells;
        bool noted;
    };
    const Case kCases[] = {
        {"SUBA", "-2", {{20, 3}}, true},
        {"SUBB", "-1", {{24, 3}}, true},
        {"SUBB", "0", {{24, 3}, {28, 3}}, false},  // 0 takes the next column
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.subframe) + " " + c.interval);
        ResetPcmStream();
        (void)std::filesystem::remove(folder_ + kErrorLogName);
        LoadFormat("format.txt", 2007);
        FakeUserInteraction ui;
        const std::string body = std::string("D-1\\MN-1-1:NEG;\nD-1\\LT-1-1:SFFR;\nD-1\\FSF\\N-1-1:2;\n") +
                                 "D-1\\FSF2\\N-1-1:1;\nD-1\\FSF3-1-1-1:" + c.subframe + ";\nD-1\\FSF4-1-1-1:I;\n" +
                                 "D-1\\FSF5-1-1-1:3;\nD-1\\FSF7-1-1-1:" + c.interval + ";\n";
        EXPECT_EQ(LoadText(Group(1, body), &ui), c.noted ? 1 : 0);
        EXPECT_EQ(CellsOf("NEG"), c.cells);
        EXPECT_EQ(Log().find(std::string("the interval ") + c.interval + " of subframe") != std::string::npos,
                  c.noted) << Log();
    }
}

// A count far beyond what the measurement describes is cut to what its commands can describe: the
// reader does not walk thousands of locations that have no command, each with its message.
TEST_F(DGroupReaderTest, LocationCountsAreBoundedByTheCommandsOfTheMeasurement)
{
    struct Case {
        const char* what;
        std::string body;
        const char* note;
        const char* message;
        size_t messages;  // one per location the count still asks for
    };
    const Case kCases[] = {
        {"word/frame", "D-1\\MN-1-1:A;\nD-1\\LT-1-1:WDFR;\nD-1\\MML\\N-1-1:5000;\n",
         "D-1\\MML\\N-1-1 is 5000; only 3 are read.", "#284", 3},
        {"supercommutated, every location", "D-1\\MN-1-1:A;\nD-1\\LT-1-1:MFSC;\nD-1\\MFS\\N-1-1:5000;\nD-1\\MFS1-1-1:E;\n",
         "D-1\\MFS\\N-1-1 is 5000; only 4 are read.", "#249", 4},
        {"subframe supercommutated, every location",
         "D-1\\MN-1-1:A;\nD-1\\LT-1-1:SFSC;\nD-1\\SFS1-1-1:SUBA;\nD-1\\SFS\\N-1-1:5000;\nD-1\\SFS2-1-1:E;\n",
         "D-1\\SFS\\N-1-1 is 5000; only 5 are read.", "#253", 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ResetPcmStream();
        (void)std::filesystem::remove(folder_ + kErrorLogName);
        LoadFormat("format.txt", 2007);
        FakeUserInteraction ui;
        EXPECT_EQ(LoadText(Group(1, c.body), &ui), 1);
        const std::string log = Log();
        EXPECT_NE(log.find(c.note), std::string::npos) << log.substr(0, 1000);
        size_t messages = 0;
        for (size_t at = log.find(c.message); at != std::string::npos; at = log.find(c.message, at + 1))
            ++messages;
        EXPECT_EQ(messages, c.messages);
    }
}

// The commands shown with a refused word/frame location are the measurement's and that location's.
TEST_F(DGroupReaderTest, ARefusedLocationShowsItsOwnCommandsOnly)
{
    LoadFormat("format.txt", 2007);
    FakeUserInteraction ui;
    std::string body = "D-1\\MN-1-1:A;\nD-1\\LT-1-1:WDFR;\nD-1\\MML\\N-1-1:3;\n";
    for (int i = 1; i <= 3; ++i)
        body += FormatText("D-1\\MNF\\N-1-1-%d:1;\n", i);
    EXPECT_EQ(LoadText(Group(1, body), &ui), 1);
    const std::string log = Log();
    const size_t last = log.rfind("Last TMATS commands read:");
    ASSERT_NE(last, std::string::npos) << log;
    const std::string block = log.substr(last);
    for (const char* command : {"D-1\\MN-1-1:A;", "D-1\\LT-1-1:WDFR;", "D-1\\MML\\N-1-1:3;", "D-1\\MNF\\N-1-1-3:1;"})
        EXPECT_NE(block.find(command), std::string::npos) << command;
    EXPECT_EQ(block.find("MNF\\N-1-1-1"), std::string::npos) << block;
    EXPECT_EQ(block.find("MNF\\N-1-1-2"), std::string::npos) << block;
}

// A fragment of the every-location methods without a transfer order of its own has none.
TEST_F(DGroupReaderTest, AFragmentWithoutTransferOrderDoesNotTakeThePreviousOne)
{
    LoadFormat("format.txt", 2007);
    FakeUserInteraction ui;
    const std::string body =
        "D-1\\MN-1-1:MINOR;\nD-1\\LT-1-1:MFFR;\nD-1\\FMF\\N-1-1:2;\nD-1\\FMF2-1-1:E;\n"
        "D-1\\FMF6-1-1-1:5;\nD-1\\FMF8-1-1-1:L;\nD-1\\FMF9-1-1-1:1;\nD-1\\FMF6-1-1-2:6;\nD-1\\FMF9-1-1-2:2;\n"
        "D-1\\MN-1-2:SUB;\nD-1\\LT-1-2:SFFR;\nD-1\\FSF\\N-1-2:2;\nD-1\\FSF2\\N-1-2:1;\nD-1\\FSF3-1-2-1:SUBB;\n"
        "D-1\\FSF4-1-2-1:E;\nD-1\\FSF8-1-2-1-1:1;\nD-1\\FSF10-1-2-1-1:M;\nD-1\\FSF11-1-2-1-1:1;\n"
        "D-1\\FSF8-1-2-1-2:2;\nD-1\\FSF11-1-2-1-2:2;\n";
    EXPECT_EQ(LoadText(Group(2, body), &ui), 0);
    EXPECT_EQ(At(5, 1, "MINOR").fragmentTransferOrder, "L");
    EXPECT_EQ(At(6, 1, "MINOR").fragmentTransferOrder, "");
    EXPECT_EQ(At(24, 1, "SUB").fragmentTransferOrder, "M");  // SUBB: positions 1 and 2 in columns 24 and 28
    EXPECT_EQ(At(28, 1, "SUB").fragmentTransferOrder, "");
}

// Codes are found whatever their case, and of a repeated code the first command with a value answers;
// over more measurements than one chunk file holds, so that the lookups go through more than one index.
TEST_F(DGroupReaderTest, CodesAreFoundWithoutRegardToCaseAndTheirFirstValueAnswers)
{
    LoadFormat("format.txt", 2007);
    FakeUserInteraction ui;
    std::string body;
    const int count = kMeasurementsPerChunk + 20;
    for (int m = 1; m <= count; ++m) {
        const std::string key = "1-" + std::to_string(m);
        body += "d-1\\mn-" + key + ":M" + std::to_string(m) + ";\nD-1\\Mn1-" + key + ":;\nD-1\\MN1-" + key +
                ":OD;\nd-1\\mn1-" + key + ":EV;\nD-1\\lt-" + key + ":mf;\nD-1\\mF-" + key + ":" +
                std::to_string(1 + m % 16) + ";\nD-1\\MN3-" + key + ":L;\nD-1\\mn3-" + key + ":M;\n";
    }
    EXPECT_EQ(LoadText(Group(count, body), &ui), 0) << Log();
    for (const int m : {1, 99, 100, count}) {
        const MeasurementLocation& record = At(1 + m % 16, 1, ("M" + std::to_string(m)).c_str());
        EXPECT_EQ(record.parity, "OD") << m;
        EXPECT_EQ(record.measurementTransferOrder, "L") << m;
        EXPECT_EQ(record.locationType, "MF") << m;
    }
}

// Measurements that place nothing without a message of the reading rules are logged, and their
// commands are written back as they stand.
TEST_F(DGroupReaderTest, MeasurementsThatPlaceNothingAreLoggedAndKept)
{
    LoadFormat("format.txt", 2007);
    FakeUserInteraction ui;
    const std::string body =
        "D-1\\MN-1-1:NOSF2;\nD-1\\LT-1-1:SF;\nD-1\\SF1-1-1:SUBA;\nD-1\\SFM-1-1:FW;\n"
        "D-1\\MN-1-2:NOMETHOD;\nD-1\\LT-1-2:MFSC;\nD-1\\MFS\\N-1-2:2;\nD-1\\MFSW-1-2-1:4;\n"
        "D-1\\MN-1-3:NOSFS2;\nD-1\\LT-1-3:SFSC;\nD-1\\SFS1-1-3:SUBB;\nD-1\\SFS\\N-1-3:1;\nD-1\\SFS6-1-3-1:1;\n"
        "D-1\\MN-1-4:ODDMETHOD;\nD-1\\LT-1-4:SFFR;\nD-1\\FSF\\N-1-4:1;\nD-1\\FSF2\\N-1-4:1;\nD-1\\FSF3-1-4-1:SUBA;\n"
        "D-1\\FSF4-1-4-1:X;\n";
    (void)LoadText(Group(4, body), &ui);
    const std::string log = Log();
    for (const char* line : {"No subframe position (D-1\\SF2-1-1) for measurement 'NOSF2'",
                             "No usable location method (D-1\\MFS1-1-2:) for measurement 'NOMETHOD'.",
                             "No usable location method (D-1\\SFS2-1-3:) for measurement 'NOSFS2'.",
                             "No usable location method (D-1\\FSF4-1-4-1:X) for measurement 'ODDMETHOD'.",
                             "Not placed, kept as it stands: measurement 'NOSF2' (D-1\\LT-1-1:SF).",
                             "Not placed, kept as it stands: measurement 'ODDMETHOD' (D-1\\LT-1-4:SFFR)."})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ASSERT_TRUE(WriteMeasurementDescription(nullptr));
    const std::string written = Bytes("[vexa]PCMMEAS.D01");
    size_t start = 0;
    for (size_t end = body.find('\n'); end != std::string::npos; start = end + 1, end = body.find('\n', start))
        EXPECT_NE(written.find(body.substr(start, end - start + 1)), std::string::npos) << body.substr(start, end - start);
    EXPECT_NE(written.find("D-1\\MN\\N-1:4;\n"), std::string::npos) << written;
}

TEST_F(DGroupReaderTest, CountsFromTheFileAreBounded)
{
    LoadFormat("format.txt", 2007);
    FakeUserInteraction ui;
    std::string body = "D-1\\MN-1-1:MANY;\nD-1\\LT-1-1:MFFR;\nD-1\\FMF\\N-1-1:50;\nD-1\\FMF2-1-1:E;\n";
    for (int i = 1; i <= 12; ++i)
        body += FormatText("D-1\\FMF6-1-1-%d:%d;\nD-1\\FMF9-1-1-%d:%d;\n", i, i + 1, i, i);
    body += "D-1\\MN-1-2:NEG;\nD-1\\LT-1-2:WDFR;\nD-1\\MML\\N-1-2:-3;\n";
    EXPECT_EQ(LoadText(Group(2, body), &ui), 1);
    EXPECT_NE(Log().find("Measurement 'MANY': D-1\\FMF\\N-1-1 is 50; only 9 are read."), std::string::npos) << Log();
    EXPECT_EQ(ListLocationPositions("MANY", nullptr, nullptr, 0), 9 * 16);
    EXPECT_EQ(At(10, 1, "MANY").locationCount, 9);
    EXPECT_EQ(ListLocationPositions("NEG", nullptr, nullptr, 0), 0);
}

TEST_F(DGroupReaderTest, ListAndMeasurementCountsBeyondTheFileAreCut)
{
    LoadFormat("format.txt", 2007);
    FakeUserInteraction ui;
    const std::string group = "D-1\\DLN:LINK;\nD-1\\ML\\N:2000000000;\nD-1\\MLN-1:L;\nD-1\\MLN-2:K;\n"
                              "D-1\\MN\\N-1:2000000000;\n" + MinorFrameMeasurement(1, 1, "ONLY", 5);
    EXPECT_EQ(LoadText(group, &ui), 1);
    EXPECT_EQ(ThePcmStream().measurementListCount, 2);
    EXPECT_NE(FindLocationInCell(5, 1, "ONLY"), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("D-1\\ML\\N is 2000000000, but the measurement description holds no more than 2;"),
              std::string::npos) << log;
    EXPECT_NE(log.find("D-1\\MN\\N-1 is 2000000000, but the measurement description holds no more than 99;"),
              std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '#'), 99 - 1 + 1);  // measurements 2..99 of list 1; list 2's count
}

TEST_F(DGroupReaderTest, DetectsWordFrameOnlyStreams)
{
    struct Case {
        const char* format;
        int edition;
        std::string types;
        bool wordFrameOnly;
    };
    const Case kCases[] = {
        {"format_2011.txt", 2009, "D-1\\LT-1-1:WDFR;\nD-1\\LT-1-2:wdfr;\n", true},
        {"format_2011.txt", 2009, "D-1\\LT-1-1:WDFR;\nD-1\\LT-1-2:MF;\n", false},
        {"format_2011.txt", 2009, "d-1\\lt-1-1:WDFR;\nD-1\\LTX-1-2:MF;\nD-1\\LT:MF;\n", true},  // other codes
        {"format_2011.txt", 2009, "D-1\\LT-1-1:WDFR;\nD-1\\LT-1-2:WDFRX;\n", false},
        {"format_2011.txt", 2009, "D-1\\LT-1-1:WDFR;\nD-1\\LT-1-2:WDF;\n", false},
        {"format_2011.txt", 2001, "D-1\\LT-1-1:WDFR;\n", false},
        {"format.txt", 2009, "D-1\\LT-1-1:WDFR;\n", false},  // the format defines subframes
        {"format_2011.txt", 2009, "", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.types + c.format);
        ResetPcmStream();
        Write("[vexa]PCMMEAS.D01", "D-1\\DLN:LINK;\n" + c.types);
        LoadFormat(c.format, c.edition);
        EXPECT_EQ(ThePcmStream().createWdfrEntries, c.wordFrameOnly);
    }
}

TEST_F(DGroupReaderTest, OverlongValuesAreReportedAndCut)
{
    LoadFormat("format.txt", 2007);
    FakeUserInteraction ui;
    const std::string name(40, 'N');
    EXPECT_EQ(LoadText(Group(1, MinorFrameMeasurement(1, 1, name, 5)), &ui), 0);
    EXPECT_NE(FindLocationInCell(5, 1, name.substr(0, 32)), nullptr);
    EXPECT_NE(Log().find(name), std::string::npos);  // the command reader's report names the whole value
    EXPECT_TRUE(ThePcmStream().changed);
}

// A description read, written back and read again gives the same grid, without problems.
[[nodiscard]] std::string GridText()
{
    std::string text;
    const PcmStream& stream = ThePcmStream();
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp)
        for (int row = 1; row <= GetFwpDepth(fwp); ++row)
            for (const MeasurementLocation* r = GetCellByIndex(fwp, row); r; r = r->next.get())
                if (!r->name.empty())
                    text += FormatText("%d/%d %s %s %s %s %s %s %s %d %d %d %d\n", fwp, row, r->name.c_str(),
                                       r->parity.c_str(), r->parityTransferOrder.c_str(),
                                       r->measurementTransferOrder.c_str(), r->locationType.c_str(),
                                       r->bitMask.c_str(), r->fragmentTransferOrder.c_str(), r->locationCount,
                                       r->wordLength, r->fragmentPosition, r->interval);
    std::vector<std::string> entries;  // in any order: the writer numbers them by the grid walk
    for (const WordFrameDefinition& entry : stream.wordFrameDefinitions)
        for (const WordFrameLocation& location : entry.locations)
            for (const WordFrameFragment& f : location.fragments)
                entries.push_back(FormatText("%d: %d %d %d %d %d %d %s %s %d\n", location.wordLength, f.startWord,
                                   f.wordInterval, f.endWord, f.startFrame, f.frameInterval, f.endFrame,
                                   f.bitMask.c_str(), f.transferOrder.c_str(), f.fragmentPosition));
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries)
        text += entry;
    return text;
}

TEST_F(DGroupReaderTest, WrittenDescriptionReadsBackTheSame)
{
    struct Case {
        const char* name;
        const char* format;
        int edition;
    };
    const Case kCases[] = {{"mf_sf_2007", "format.txt", 2007},
                           {"supercom_2007", "format.txt", 2007},
                           {"fragments_2007", "format.txt", 2007},
                           {"wdfr_2009", "format.txt", 2009},
                           {"wdfr_2011", "format_2011.txt", 2011}};
    for (const auto& [name, format, edition] : kCases) {
        SCOPED_TRACE(name);
        ResetPcmStream();
        (void)std::filesystem::remove(folder_ + kErrorLogName);
        Write("[vexa]PCMMEAS.D01", ReadFileBytes(FixturePath(std::string("pcm/d_group/") + name + ".txt")));
        LoadFormat(format, edition);
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Yes);
        (void)LoadMeasurementGroup(&ui);
        const std::string first = GridText();
        const std::string tagged = Exists("[vexa]DTAG0000.D01") ? Bytes("[vexa]DTAG0000.D01") : "";
        // Without the text the load kept, every measurement is written from the grid.
        std::filesystem::remove(folder_ + "[vexa]DKEEP000.D01");
        ASSERT_TRUE(WriteMeasurementDescription(nullptr));
        ResetPcmStream();
        (void)std::filesystem::remove(folder_ + kErrorLogName);
        LoadFormat(format, edition);
        FakeUserInteraction again;  // nothing left to ask
        (void)LoadMeasurementGroup(&again);
        EXPECT_EQ(GridText(), first);
        EXPECT_EQ(Exists("[vexa]DTAG0000.D01") ? Bytes("[vexa]DTAG0000.D01") : "", tagged);
    }
}

}  // namespace
}  // namespace vexa::test
