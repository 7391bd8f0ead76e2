// tests/pcm/pcm_lost_locations_test.cpp: edits of the format that keep, or take away after asking, the
// locations of measurements: a saved subframe definition and a lower number of minor frames, each
// committed, saved, reopened and loaded again.
#include <functional>
#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/tmats_save.h"
#include "document/work_folder.h"
#include "pcm/data_word_edit.h"
#include "pcm/generate_measurements.h"
#include "pcm/id_counters.h"
#include "pcm/lost_locations.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_frame_cells.h"
#include "pcm/pcm_grid.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/subframe_definition.h"
#include "pcm/word_frame_lists.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Every measurement record the grid shows: (FWP, row, name, type, mode, count, mask, fragment), sorted.
using GridCells = std::multiset<std::string>;

GridCells ShownCells()
{
    GridCells cells;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        for (int row = 1; row <= GetFwpDepth(fwp); ++row)
            for (const MeasurementLocation* r = GetCellByIndex(fwp, row); r; r = r->next.get())
                if (!r->name.empty() && r->asyncFormat == 0)
                    cells.insert(std::to_string(fwp) + "/" + std::to_string(row) + " " + r->name + " " +
                                 r->locationType + " " + r->locationDefinition + " " +
                                 std::to_string(r->locationCount) + " " + r->bitMask + " " +
                                 std::to_string(r->fragmentPosition));
    return cells;
}

class LostLocationsTest : public PcmTest {
protected:
    void TearDown() override
    {
        (void)CloseTmatsFile(nullptr, false);
        PcmTest::TearDown();
    }
    // Opens a TMATS file of fixture |stem| (a P and a D group of link "LINK"), with the command |from|
    // written as |to| when given, and loads the link.
    void Open(const std::string& stem, const char* revision, const std::string& from = {}, const std::string& to = {})
    {
        std::string input =
            "G\\106:" + std::string(revision) + ";\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\n"
            "T-1\\ID:AIRBORNE;\r\nM-1\\ID:AIRBORNE;\r\nM-1\\BB\\DLN:LINK;\r\n" +
            AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/" + stem + ".p"))) +
            AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/" + stem + ".d")));
        if (!from.empty()) {
            ASSERT_NE(input.find(from), std::string::npos) << from;
            input.replace(input.find(from), from.size(), to);
        }
        const std::string source = settings_.File(stem + ".tma");
        WriteFileBytes(source, input);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    }
    // Opens the TMATS text |text| and loads its link "LINK".
    void OpenText(const std::string& text)
    {
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, text);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
    }
    using PcmTest::CommitSaveAndReload;
    // Commits, saves as the next "saved-N.tma", reopens and loads the link again; answers the load's
    // log. A question the reopen asks (|reopenQuestion|) is answered No; any other message fails.
    std::string CommitSaveAndReload(const char* reopenQuestion = nullptr)
    {
        FakeUserInteraction ui;
        if (reopenQuestion != nullptr)
            ui.Expect(reopenQuestion, Answer::No);
        ThePcmStream().changed = true;  // as the display leaves it after an edit
        const std::string saved = settings_.File("saved-" + std::to_string(++saves_) + ".tma");
        (void)CommitSaveAndReload(ui, saved, "LINK", /*loadLogOnly=*/true);
        return Log();
    }
    // Commits, saves and reopens (the load's log empty) and expects the editor and the parser kit to
    // read back the cells |shown| before the save.
    void ExpectReopenedAsShown(const FrameCells& shown, const char* reopenQuestion = nullptr,
                               const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        EXPECT_EQ(CommitSaveAndReload(reopenQuestion), "");
        ExpectReadBackAsShown(shown, saved, file, line);
    }
    // The minor frames in which an asynchronous format lies at word |fwp|.
    static std::vector<int> AsyncFormatFrames(int fwp)
    {
        std::vector<int> frames;
        for (int frame = 1; frame <= ThePcmStream().minorFrameCount; ++frame)
            if (FindAsyncFormatInRange(fwp, frame, 0) != 0)
                frames.push_back(frame);
        return frames;
    }
    int saves_ = 0;
};

// A rename is all that changes: no question, and the reloaded grid holds every cell it held.
TEST_F(LostLocationsTest, RenamingASupercommutatedSubframeKeepsEveryCell)
{
    Open("all_types_2007", "07");
    const GridCells loaded = ShownCells();
    SubframeDefinition renamed = *GetSubframeEntry(12);
    renamed.name = "SUB2X";
    FakeUserInteraction ui;
    ASSERT_TRUE(ValidateAndSaveSubframe(&ui, 12, renamed, *GetSubframeEntry(12), nullptr));
    EXPECT_EQ(ShownCells(), loaded);
    EXPECT_EQ(CommitSaveAndReload(), "");
    EXPECT_EQ(ShownCells(), loaded);
    for (int fwp : {12, 14}) {
        ASSERT_NE(GetSubframeEntry(fwp), nullptr);
        EXPECT_EQ(GetSubframeEntry(fwp)->name, "SUB2X");
    }
}

// The number of minor frames changed on the attributes sheet. Lowering it names the measurements
// that lose locations; Yes lets them lose those (FUEL, only in row 3 of SUB2, goes; TORQ keeps row 1
// of its rows 1 and 4), No keeps the format. What the grid shows afterwards comes back from the
// saved file, without a note in the load's log.
TEST_F(LostLocationsTest, ChangingTheNumberOfMinorFrames)
{
    struct Case {
        const char* stem;
        const char* revision;
        int count;
        const char* question;  // null: no question
        Answer answer;
        int frames;            // after the edit
        std::vector<std::string> gone;
        bool fromFrame2 = false;  // the fixture's ID counter counts from frame 2 (IDC7 2, IDC8 7)
    };
    const char* const kTwo = "Lowering the number of minor frames to 2 takes locations away from these measurements:"
                             "\n\n    FUEL\n    TORQ\n\n";
    const Case kCases[] = {
        {"all_types_2007", "07", 2, kTwo, Answer::Yes, 2, {"FUEL"}},
        {"all_types_2007", "07", 2, kTwo, Answer::No, 8, {}},
        {"all_types_2007", "07", 4, nullptr, Answer::Yes, 4, {}},
        {"all_types_2007", "07", 8, nullptr, Answer::Yes, 8, {}},
        {"all_types_2007", "07", 16, nullptr, Answer::Yes, 16, {}},
        // Word/frame fragments end at the last frame.
        {"word_frame_2011", "11", 2, nullptr, Answer::Yes, 2, {}},
        // An ID counter cannot count one frame: the count is refused, the format stays.
        {"word_frame_2011", "11", 1, "ID counter 'SFID' needs at least 2 minor frames to count.", Answer::No, 8, {}},
        {"all_types_2007", "07", 1, "ID counter 'SFID' needs at least 2 minor frames to count.", Answer::No, 8, {}},
        // Counting from frame 2 it needs 3 frames.
        {"all_types_2007", "07", 2,
         "ID counter 'SFID' needs at least 3 minor frames to count.\n\nDelete the ID counter before lowering the "
         "number of minor frames to 2.",
         Answer::No, 8, {}, true},
        {"all_types_2007", "07", 4, nullptr, Answer::Yes, 4, {}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.stem << " to " << c.count << (c.answer == Answer::No ? " No" : ""));
        TearDown();
        SetUp();
        if (c.fromFrame2)
            Open(c.stem, c.revision, "P-1\\IDC7-1:1;\r\nP-1\\IDC8-1:8;", "P-1\\IDC7-1:2;\r\nP-1\\IDC8-1:7;");
        else
            Open(c.stem, c.revision);
        const GridCells loaded = ShownCells();
        for (const std::string& name : c.gone)
            ASSERT_NE(MeasurementNameLinkNumber(name), 0) << name;
        FakeUserInteraction ui;
        if (c.question != nullptr)
            ui.Expect(c.question, c.answer);
        EXPECT_EQ(ApplyMinorFrameCount(&ui, c.count), c.answer == Answer::Yes);
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(ThePcmStream().minorFrameCount, c.frames);
        if (c.frames == 8) {
            EXPECT_EQ(ShownCells(), loaded);
        }
        const GridCells grid = ShownCells();
        for (const std::string& name : c.gone) {
            int fwp = 0;
            int frame = 0;
            EXPECT_EQ(FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0), nullptr) << name;
            EXPECT_EQ(MeasurementNameLinkNumber(name), 0) << name;  // no longer registered
        }
        EXPECT_EQ(CommitSaveAndReload(), "");
        EXPECT_EQ(ThePcmStream().minorFrameCount, c.frames);
        EXPECT_EQ(ShownCells(), grid);
    }
}

// The question names ten measurements at most.
TEST_F(LostLocationsTest, TheQuestionNamesTenMeasurementsAndCountsTheRest)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i)
        names.push_back("M" + std::to_string(i));
    FakeUserInteraction ui;
    ui.Expect("Cutting takes locations away from these measurements:\n\n    M1\n", Answer::No);
    EXPECT_FALSE(ConfirmLostLocations(&ui, "Cutting", names));
    ASSERT_EQ(ui.Messages().size(), 1u);
    const std::string& text = ui.Messages().front().text;
    EXPECT_NE(text.find("    M10\n    and 2 more\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("M11"), std::string::npos) << text;
    EXPECT_TRUE(ConfirmLostLocations(nullptr, "Cutting", {}));  // nothing lost: nothing asked
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

std::set<std::pair<int, int>> FramesOf(int fwp, std::vector<int> frames)
{
    std::set<std::pair<int, int>> cells;
    for (const int frame : frames)
        cells.insert({fwp, frame});
    return cells;
}

std::vector<int> Frames(int first, int step, int last)
{
    std::vector<int> frames;
    for (int frame = first; frame <= last; frame += step)
        frames.push_back(frame);
    return frames;
}

// The number of minor frames raised on the attributes sheet: a measurement of every frame takes the new
// frames; one whose range has no end of its own in the file (before 106-09) runs on as the file will
// read it; any other keeps its frames. Whatever the span of the ID counter, a frame is a minor frame of
// the major frame. The grid shows it so before the save, and the reopened editor and the parser kit
// read it so.
TEST_F(LostLocationsTest, RaisingTheNumberOfMinorFramesShowsWhatTheFileWillHold)
{
    struct Case {
        const char* title;
        std::string file;
        int count;
        FrameCells expected;  // of the measurements named
    };
    const std::string shortCounter = PcmFileHead("11") + PcmFormatText(8, 8, 4) + PcmMeasurementsHead(4) +
                                     WordFrameMeasurement(1, "F6", 2, 6, 0, 6) +
                                     WordFrameMeasurement(2, "ALL8", 3, 1, 1, 8) +
                                     WordFrameMeasurement(3, "ALL4", 4, 1, 1, 4) +
                                     WordFrameMeasurement(4, "ODD", 5, 1, 2, 7);
    const std::string wordFrame11 = PcmFileHead("11") +
                                    AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/word_frame_2011.p"))) +
                                    AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/word_frame_2011.d")));
    const std::string ranges07 = PcmFileHead("07") + PcmFormatText(8, 8, 8) + PcmMeasurementsHead(4) +
                                 WordFrameMeasurement(1, "ODD", 2, 1, 2, -1) +
                                 WordFrameMeasurement(2, "LATE", 3, 3, 1, -1) +
                                 WordFrameMeasurement(3, "EVEN", 4, 2, 2, -1) +
                                 WordFrameMeasurement(4, "EVERY", 5, 1, 1, -1);
    const Case cases[] = {
        {"106-11, ID counter of 4 frames in 8, to 16", shortCounter, 16,
         {{"F6", FramesOf(2, {6})},
          {"ALL8", FramesOf(3, Frames(1, 1, 16))},
          {"ALL4", FramesOf(4, Frames(1, 1, 4))},
          {"ODD", FramesOf(5, Frames(1, 2, 7))}}},
        {"106-11, ID counters of every frame, to 16", wordFrame11, 16, {{"GPS", FramesOf(5, Frames(1, 1, 16))}}},
        {"106-07, ranges without end frames, to 16", ranges07, 16,
         {{"ODD", FramesOf(2, Frames(1, 2, 15))},
          {"LATE", FramesOf(3, Frames(3, 1, 16))},
          {"EVEN", FramesOf(4, Frames(2, 2, 16))},
          {"EVERY", FramesOf(5, Frames(1, 1, 16))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, c.file);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
        ASSERT_TRUE(ApplyMinorFrameCount(&ui, c.count));
        const FrameCells shown = EditorFrameCells();
        for (const auto& [name, cells] : c.expected) {
            ASSERT_EQ(shown.count(name), 1u) << name;
            EXPECT_EQ(shown.at(name), cells) << name << ": " << ShowCells(shown);
        }
        ExpectReopenedAsShown(shown);
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

std::string FixtureText(const char* stem, const char* edition)
{
    return PcmFileHead(edition) + AsTmatsText(ReadFileBytes(FixturePath(std::string("pcm/d_writer/") + stem + ".p"))) +
           AsTmatsText(ReadFileBytes(FixturePath(std::string("pcm/d_writer/") + stem + ".d")));
}

// A word/frame measurement |name| (measurement |m| of the list) over words |word|, |word| + |step|, ...
// up to |end| (no end word written when |end| is below 0), in every one of |frames| minor frames.
std::string WordRange(int m, const char* name, int word, int step, int end, int frames)
{
    const std::string f = "-1-" + std::to_string(m) + "-1-1:";
    return "D-1\\MN-1-" + std::to_string(m) + ":" + name + ";\r\nD-1\\LT-1-" + std::to_string(m) +
           ":WDFR;\r\nD-1\\MML\\N-1-" + std::to_string(m) + ":1;\r\nD-1\\MNF\\N-1-" + std::to_string(m) +
           "-1:1;\r\nD-1\\WP" + f + std::to_string(word) + ";\r\nD-1\\WI" + f + std::to_string(step) + ";\r\n" +
           (end >= 0 ? "D-1\\EWP" + f + std::to_string(end) + ";\r\nD-1\\EFP" + f + std::to_string(frames) + ";\r\n"
                     : std::string()) +
           "D-1\\FP" + f + "1;\r\nD-1\\FI" + f + "1;\r\nD-1\\WFM" + f + "FW;\r\n";
}

// 12 words of 4 frames with an embedded format EMB at words 2 and 4 (first word and interval), ALT at
// word 3 and the word range STEP over every other word from 5 (to 9, or to the frame's end without end
// words).
std::string EmbeddedAndRange(const char* edition)
{
    const bool ends = std::string(edition) >= "09";
    return PcmFileHead(edition) +
           "P-1\\DLN:LINK;\r\nP-1\\TF:TWO;\r\nP-1\\F1:16;\r\nP-1\\MF\\N:4;\r\nP-1\\MF1:12;\r\nP-1\\MF2:192;\r\n"
           "P-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\nP-1\\ISF\\N:0;\r\n"
           "P-1\\AEF\\N:1;\r\nP-1\\AEF\\DLN-1:EMB;\r\nP-1\\AEF1-1:2;\r\nP-1\\AEF2-1:FI;\r\nP-1\\AEF3-1-1:2;\r\n"
           "P-1\\AEF4-1:2;\r\nP-1\\AEF5-1-1:16;\r\nP-1\\AEF6-1-1:FW;\r\nP-1\\AEF5-1-2:16;\r\nP-1\\AEF6-1-2:FW;\r\n"
           "P-1\\ADM\\N:0;\r\n"
           "P-2\\DLN:EMB;\r\nP-2\\TF:ONE;\r\nP-2\\F1:8;\r\nP-2\\MF\\N:1;\r\nP-2\\MF1:4;\r\n" +
           PcmMeasurementsHead(2) + "D-1\\MN-1-1:ALT;\r\nD-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:3;\r\nD-1\\MFM-1-1:FW;\r\n" +
           WordRange(2, "STEP", 5, 2, ends ? 9 : -1, 4);
}

// 106-09, 12 words of 8 frames: HALF in every other frame of word 5 (a column the program makes under
// the ID counter SFID at word 10), ALL in every frame of word 6; with |second| another ID counter,
// SFID2, at word 1.
std::string CounterAtTheEnd(bool second)
{
    std::string text = PcmFileHead("09") + PcmFormatText(12, 8, 8);
    const std::string counter = "P-1\\IDC1-1:1;";
    text.replace(text.find(counter), counter.size(), "P-1\\IDC1-1:10;");
    if (second) {
        const std::string one = "P-1\\ISF\\N:1;";
        text.replace(text.find(one), one.size(), "P-1\\ISF\\N:2;");
        text += "P-1\\ISF1-2:SFID2;\r\nP-1\\ISF2-2:ID;\r\nP-1\\IDC1-2:1;\r\nP-1\\IDC2-2:16;\r\nP-1\\IDC3-2:1;\r\n"
                "P-1\\IDC4-2:16;\r\nP-1\\IDC6-2:1;\r\nP-1\\IDC7-2:1;\r\nP-1\\IDC8-2:8;\r\nP-1\\IDC9-2:8;\r\n"
                "P-1\\IDC10-2:INC;\r\n";
    }
    return text + PcmMeasurementsHead(2) + WordFrameMeasurement(1, "HALF", 5, 2, 2, 8) +
           WordFrameMeasurement(2, "ALL", 6, 1, 1, 8);
}

// The number of words per minor frame lowered on the attributes sheet. The measurements that lose
// locations and the asynchronous formats that go are named first; No keeps the format. Yes: what lay in
// the words cut goes; a subframe or an ID counter with a column or its word there goes with what its
// columns hold (the program's columns follow an ID counter that stays); a fragmented measurement that
// loses a fragment goes whole, a measurement of several words or a word range keeps the words left. The
// grid shown comes back from the saved file, read so by the parser kit, without a note in the load's log.
TEST_F(LostLocationsTest, LoweringTheNumberOfWordsPerMinorFrame)
{
    struct Case {
        const char* title;
        std::string text;
        int count;
        const char* question;  // null: none
        Answer answer;
        std::set<std::string> gone;
        FrameCells cells;      // of the measurements named, afterwards
    };
    const std::string allTypes = FixtureText("all_types_2007", "07");
    const std::string wordFrame11 = FixtureText("word_frame_2011", "11");
    const char* const kOne = "Lowering the number of words per minor frame to 17 takes locations away from these "
                             "measurements:\n\n    ATT\n\nA measurement left without any location is deleted. "
                             "Continue?";
    const Case cases[] = {
        {"a fragment of ATT cut, No", allTypes, 17, kOne, Answer::No, {}, {{"ATT", FramesOf(16, Frames(1, 1, 8))}}},
        {"a fragment of ATT cut", allTypes, 17, kOne, Answer::Yes, {"ATT"}, {{"GPS", FramesOf(15, Frames(1, 1, 8))}}},
        {"SUB2 and a fragment of CURR cut", allTypes, 12,
         "measurements:\n\n    FLOW\n    FUEL\n    CURR\n    TORQ\n    GPS\n    ATT\n\n", Answer::Yes,
         {"FLOW", "FUEL", "CURR", "TORQ", "GPS", "ATT"},
         {{"RPM", FramesOf(10, {2, 6})}, {"VOLT", {{6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6}, {6, 7}, {6, 8},
                                                    {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}}}},
        {"words of PRES and TEMP cut, VOLT loses a fragment", allTypes, 7, "measurements:\n\n    PRES\n    VOLT\n",
         Answer::Yes, {"VOLT", "RPM", "CURR", "FLOW", "FUEL", "TORQ", "GPS", "ATT"},
         {{"PRES", {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8},
                    {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}}},
          {"TEMP", FramesOf(4, Frames(1, 1, 8))}}},
        {"106-11: a location of ATT cut", wordFrame11, 8, "measurements:\n\n    ATT\n\n", Answer::Yes, {},
         {{"ATT", {{6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6}, {6, 7}, {6, 8},
                   {7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}, {7, 8}}}}},
        {"106-11: both locations of ATT cut", wordFrame11, 7, "measurements:\n\n    ATT\n\n", Answer::Yes, {"ATT"},
         {{"GPS", FramesOf(5, Frames(1, 1, 8))}}},
        {"106-09: the last word of a word range cut", EmbeddedAndRange("09"), 8, "measurements:\n\n    STEP\n\n",
         Answer::Yes, {},
         {{"STEP", {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {7, 1}, {7, 2}, {7, 3}, {7, 4}}},
          {"ALT", FramesOf(3, Frames(1, 1, 4))}}},
        {"106-09: a word of an embedded format cut", EmbeddedAndRange("09"), 4,
         "Lowering the number of words per minor frame to 4 takes locations away from these measurements:\n\n    STEP"
         "\n\nA measurement left without any location is deleted. It deletes these asynchronous formats with all "
         "their locations:\n\n    EMB\n\nContinue?",
         Answer::Yes, {"STEP"}, {{"ALT", FramesOf(3, Frames(1, 1, 4))}}},
        {"106-07: a word range without an end word cut", EmbeddedAndRange("07"), 9, "measurements:\n\n    STEP\n\n",
         Answer::Yes, {}, {{"STEP", {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {7, 1}, {7, 2}, {7, 3}, {7, 4}}}}},
        {"106-09: the ID counter cut, its column freed", CounterAtTheEnd(false), 10,
         "to 10 takes locations away from these measurements:\n\n    HALF\n\n", Answer::Yes, {"HALF"},
         {{"ALL", FramesOf(6, Frames(1, 1, 8))}}},
        {"106-09: the ID counter cut, its column kept by the other", CounterAtTheEnd(true), 10, nullptr, Answer::Yes,
         {}, {{"HALF", FramesOf(5, Frames(2, 2, 8))}, {"ALL", FramesOf(6, Frames(1, 1, 8))}}},
        {"one word", allTypes, 1, "You must enter a number greater than 1.", Answer::Ok, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        OpenText(c.text);
        const int words = ThePcmStream().wordsPerMinorFrame;
        const int formats = ThePcmStream().asyncFormatCount;
        const FrameCells loaded = EditorFrameCells();
        FakeUserInteraction ui;
        if (c.question != nullptr)
            ui.Expect(c.question, c.answer);
        const bool done = c.answer == Answer::Yes;
        EXPECT_EQ(ApplyWordsPerMinorFrame(&ui, c.count, true), done);
        EXPECT_TRUE(ui.AllExpectationsMet());
        if (!done) {
            EXPECT_EQ(ThePcmStream().wordsPerMinorFrame, words);
            EXPECT_EQ(EditorFrameCells(), loaded);
            continue;
        }
        DescribeLocationsAfterFwpChange();  // as the sheet does
        EXPECT_EQ(ThePcmStream().wordsPerMinorFrame, c.count);
        const FrameCells shown = EditorFrameCells();
        for (const auto& [name, cells] : loaded)
            EXPECT_EQ(shown.count(name), c.gone.count(name) == 0 ? 1u : 0u) << name << ": " << ShowCells(shown);
        for (const std::string& name : c.gone)
            EXPECT_EQ(MeasurementNameLinkNumber(name), 0) << name;  // no longer registered
        for (const auto& [name, cells] : c.cells) {
            const auto found = shown.find(name);
            EXPECT_TRUE(found != shown.end() && found->second == cells) << name << ": " << ShowCells(shown);
        }
        // A format no longer embedded is a stream of its own, which asks for a data source at the open.
        const bool formatGone =
            c.question != nullptr && std::string(c.question).find("asynchronous formats") != std::string::npos;
        ExpectReopenedAsShown(shown, formatGone ? "unresolved data link name (EMB)" : nullptr);
        EXPECT_EQ(ThePcmStream().asyncFormatCount, formatGone ? 0 : formats);
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// 106-11, 8 words of 8 minor frames, one ID counter SFID at word 1 counting 4 of them: F3 in frame 3
// alone, ALL8 in every frame, ODD in every other frame.
std::string OneCounter11()
{
    return PcmFileHead("11") + PcmFormatText(8, 8, 4) + PcmMeasurementsHead(3) +
           WordFrameMeasurement(1, "F3", 2, 3, 0, 3) + WordFrameMeasurement(2, "ALL8", 3, 1, 1, 8) +
           WordFrameMeasurement(3, "ODD", 4, 1, 2, 7);
}

// The Delete button of the ID counter and of the subframe definition: the measurements that go with it
// are named first, No keeps everything. Yes: its columns become plain data words that keep what a plain
// word holds (a word/frame measurement of every frame); the columns the program made for word/frame
// locations follow another ID counter, with every cell, when there is one. What the grid shows then comes
// back from the saved file, read so by the parser kit.
TEST_F(LostLocationsTest, DeletingAnIdCounterOrASubframeNamesWhatGoes)
{
    struct Case {
        const char* title;
        std::string text;
        bool counter;       // the ID counter at |fwp|, else the subframe of column |fwp|
        int fwp;
        const char* question;
        std::set<std::string> gone;
    };
    const std::string allTypes = FixtureText("all_types_2007", "07");
    const Case cases[] = {
        {"106-07, SFID", allTypes, true, 1, "ID counter 'SFID' and the 4 measurement(s) it holds: RPM, FLOW, FUEL, TORQ?",
         {"RPM", "FLOW", "FUEL", "TORQ"}},
        {"106-07, supercommutated SUB2", allTypes, false, 14, "Subframe 'SUB2' and the 3 measurement(s) it holds: FLOW, "
         "FUEL, TORQ?", {"FLOW", "FUEL", "TORQ"}},
        {"106-07, SUB1", allTypes, false, 10, "Subframe 'SUB1' and the 1 measurement(s) it holds: RPM?", {"RPM"}},
        {"106-09, the counter of a column the program made", CounterAtTheEnd(false), true, 10,
         "ID counter 'SFID' and the 1 measurement(s) it holds: HALF?", {"HALF"}},
        {"106-09, the program's column follows SFID2", CounterAtTheEnd(true), true, 10, nullptr, {}},
        {"106-11, the program's columns follow SFID2", FixtureText("word_frame_2011", "11"), true, 1, nullptr, {}},
        {"106-11, the only counter", OneCounter11(), true, 1, "ID counter 'SFID' and the 2 measurement(s) it holds: F3, ODD?",
         {"F3", "ODD"}},
    };
    for (const Case& c : cases) {
        for (const Answer answer : {Answer::No, Answer::Yes}) {
            if (c.question == nullptr && answer == Answer::No)
                continue;
            SCOPED_TRACE(std::string(c.title) + (answer == Answer::Yes ? ", Yes" : ", No"));
            TearDown();
            SetUp();
            OpenText(c.text);
            const FrameCells loaded = EditorFrameCells();
            const int counters = CountIdCounters();
            FakeUserInteraction ui;
            if (c.question != nullptr)
                ui.Expect(c.question, answer);
            const bool done = c.counter ? DeleteIdCounter(&ui, c.fwp) : DeleteSubframeDefinition(&ui, c.fwp, true);
            EXPECT_EQ(done, answer == Answer::Yes);
            EXPECT_TRUE(ui.AllExpectationsMet());
            const FrameCells shown = EditorFrameCells();
            if (!done) {
                EXPECT_EQ(shown, loaded);
                EXPECT_EQ(CountIdCounters(), counters);
                continue;
            }
            EXPECT_EQ(ThePcmStream().GetFwpType(c.fwp), kFwpDataWord);
            EXPECT_EQ(CountIdCounters(), c.counter ? counters - 1 : counters);
            for (const auto& [name, cells] : loaded) {
                EXPECT_EQ(shown.count(name), c.gone.count(name) == 0 ? 1u : 0u) << name << ": " << ShowCells(shown);
                if (c.gone.count(name) == 0 && shown.count(name) != 0) {
                    EXPECT_EQ(shown.at(name), cells) << name;  // the frames it is read in stay
                }
            }
            for (const std::string& name : c.gone)
                EXPECT_EQ(MeasurementNameLinkNumber(name), 0) << name;
            ExpectReopenedAsShown(shown);
        }
    }
}

// A measurement held at several places of one subframe keeps them all when the subframe's definition
// changes: renamed while not supercommutated, or made not supercommutated from its later column (which
// then holds TORQ's two rows alone). What the grid shows after the edit comes back from the saved file,
// as the editor and the kit read it.
TEST_F(LostLocationsTest, ASubframeSupercomMeasurementKeepsItsRowsWhenItsSubframeChanges)
{
    struct Case {
        const char* title;
        std::string text;
        int fwp;
        SubframeDefinition (*edit)(SubframeDefinition);
        const char* question;
        std::set<std::string> gone;
    };
    // RPM at places 2 and 4 of the subframe SUB1 (word 10), which is not supercommutated.
    const std::string rpmAtTwoPlaces = [] {
        std::string text = FixtureText("all_types_2007", "07");
        const std::string from = "D-1\\LT-1-5:SF;\r\nD-1\\SF1-1-5:SUB1;\r\nD-1\\SF2-1-5:2;\r\nD-1\\SFM-1-5:FW;\r\n";
        const std::string to = "D-1\\LT-1-5:SFSC;\r\nD-1\\SFS1-1-5:SUB1;\r\nD-1\\SFS\\N-1-5:2;\r\nD-1\\SFS2-1-5:I;\r\n"
                               "D-1\\SFS3-1-5:2;\r\nD-1\\SFS4-1-5:FW;\r\nD-1\\SFS5-1-5:2;\r\n";
        const size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }();
    ASSERT_NE(rpmAtTwoPlaces.find("SFS1-1-5:SUB1"), std::string::npos);
    const Case cases[] = {
        {"renamed, not supercommutated", rpmAtTwoPlaces, 10,
         [](SubframeDefinition d) {
             d.name = "SUB1X";
             return d;
         },
         nullptr, {}},
        {"made not supercommutated from its later column", FixtureText("all_types_2007", "07"), 14,
         [](SubframeDefinition d) {
             d.supercommutation = "NO";
             d.locationDefinition = "NA";
             d.locationInterval = "0";
             return d;
         },
         "subframe 'SUB2' takes locations away from these measurements:\n\n    FLOW\n    FUEL\n\n", {"FLOW", "FUEL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        OpenText(c.text);
        const FrameCells loaded = EditorFrameCells();
        FakeUserInteraction ui;
        if (c.question != nullptr)
            ui.Expect(c.question, Answer::Yes);
        const SubframeDefinition current = *GetSubframeEntry(c.fwp);
        ASSERT_TRUE(ValidateAndSaveSubframe(&ui, c.fwp, c.edit(current), current, nullptr));
        EXPECT_TRUE(ui.AllExpectationsMet());
        const FrameCells shown = EditorFrameCells();
        for (const auto& [name, cells] : loaded) {
            EXPECT_EQ(shown.count(name), c.gone.count(name) == 0 ? 1u : 0u) << name << ": " << ShowCells(shown);
            if (c.gone.count(name) == 0 && shown.count(name) != 0) {
                EXPECT_EQ(shown.at(name), cells) << name;
            }
        }
        ExpectReopenedAsShown(shown);
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// 106-11, 16 words of 7 minor frames with an ID counter at word 1: the embedded format EMB at word 13 in
// frames 4 and 6 (from 4 by 2 to 7).
std::string EmbeddedInSomeFrames11()
{
    return PcmFileHead("11") + PcmFormatText(16, 7, 7) +
           "P-1\\AEF\\N:1;\r\nP-1\\AEF\\DLN-1:EMB;\r\nP-1\\AEF1-1:NO;\r\nP-1\\AEF2-1:NA;\r\nP-1\\AEF3-1-1:13;\r\n"
           "P-1\\AEF5-1-1:16;\r\nP-1\\AEF6-1-1:1111111111111111;\r\nP-1\\AEF7-1-1:1;\r\nP-1\\AEF8-1-1-1:4;\r\n"
           "P-1\\AEF9-1-1-1:2;\r\nP-1\\AEF10-1-1-1:7;\r\nP-1\\ADM\\N:0;\r\n"
           "P-2\\DLN:EMB;\r\nP-2\\TF:ONE;\r\nP-2\\F1:8;\r\nP-2\\MF\\N:1;\r\nP-2\\MF1:4;\r\n" +
           PcmMeasurementsHead(1) + WordFrameMeasurement(1, "ALL", 2, 1, 1, 7);
}

// An embedded format's frames are written back as the file states them: triples over every minor frame
// stay triples, "NO" stays "NO" (both place it in every frame); an edit of another part changes neither.
TEST_F(LostLocationsTest, FrameTriplesOverEveryMinorFrameAreWrittenBackAsRead)
{
    for (const char* frames : {"P-1\\AEF7-1-1:1;\r\nP-1\\AEF8-1-1-1:1;\r\nP-1\\AEF9-1-1-1:1;\r\nP-1\\AEF10-1-1-1:7;\r\n",
                               "P-1\\AEF7-1-1:NO;\r\n"}) {
        SCOPED_TRACE(frames);
        TearDown();
        SetUp();
        std::string text = EmbeddedInSomeFrames11();
        const std::string some = "P-1\\AEF7-1-1:1;\r\nP-1\\AEF8-1-1-1:4;\r\nP-1\\AEF9-1-1-1:2;\r\nP-1\\AEF10-1-1-1:7;\r\n";
        ASSERT_NE(text.find(some), std::string::npos);
        text.replace(text.find(some), some.size(), frames);
        OpenText(text);
        FakeUserInteraction ui;
        ASSERT_TRUE(MoveFwpBlock(nullptr, 2, 2, 5));  // ALL moves; the format's word 13 stays
        const FrameCells shown = EditorFrameCells();
        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        ExpectReopenedAsShown(shown);
        EXPECT_NE(ReadFileBytes(saved).find(frames), std::string::npos) << ReadFileBytes(saved);
        for (int frame = 1; frame <= 7; ++frame)
            EXPECT_NE(FindAsyncFormatInRange(13, frame, 0), 0) << frame;
    }
}

// The number of minor frames raised under an asynchronous format over every minor frame: stated "NO", it
// is over every minor frame still, and the save writes "NO" again; stated by a triple, it keeps the
// frames the triple names, and the save writes the triple as read.
TEST_F(LostLocationsTest, RaisingTheNumberOfMinorFramesKeepsAFormatOfEveryFrameInEveryFrame)
{
    struct Case {
        const char* frames;  // AEF7.. of the file, written back so
        int last;            // the format's last frame at word 13 after the raise to 16
    };
    const Case cases[] = {
        {"P-1\\AEF7-1-1:NO;\r\n", 16},
        {"P-1\\AEF7-1-1:1;\r\nP-1\\AEF8-1-1-1:1;\r\nP-1\\AEF9-1-1-1:1;\r\nP-1\\AEF10-1-1-1:7;\r\n", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        TearDown();
        SetUp();
        std::string text = EmbeddedInSomeFrames11();
        const std::string some = "P-1\\AEF7-1-1:1;\r\nP-1\\AEF8-1-1-1:4;\r\nP-1\\AEF9-1-1-1:2;\r\nP-1\\AEF10-1-1-1:7;\r\n";
        ASSERT_NE(text.find(some), std::string::npos);
        text.replace(text.find(some), some.size(), c.frames);
        OpenText(text);
        FakeUserInteraction ui;
        ASSERT_TRUE(ApplyMinorFrameCount(&ui, 16));
        std::vector<int> expected(static_cast<size_t>(c.last));
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(AsyncFormatFrames(13), expected);
        const FrameCells shown = EditorFrameCells();
        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        ExpectReopenedAsShown(shown);
        EXPECT_NE(ReadFileBytes(saved).find(c.frames), std::string::npos) << ReadFileBytes(saved);
        EXPECT_EQ(AsyncFormatFrames(13), expected);
    }
}

// The number of minor frames lowered under an asynchronous format placed in some frames: its frames end
// at the new last frame, as the file then says; one left without a frame is named first and deleted.
TEST_F(LostLocationsTest, LoweringTheNumberOfMinorFramesEndsTheFramesOfAsynchronousFormats)
{
    struct Case {
        int count;
        const char* question;  // null: none
        std::vector<int> frames;  // the format's frames at word 13 afterwards (empty: the format is gone)
    };
    const Case cases[] = {
        {6, nullptr, {4, 6}},
        {5, nullptr, {4}},
        {3,
         "Lowering the number of minor frames to 3 deletes these asynchronous formats with all their locations:\n\n"
         "    EMB\n\nContinue?",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TearDown();
        SetUp();
        OpenText(EmbeddedInSomeFrames11());
        ASSERT_EQ(AsyncFormatFrames(13), (std::vector<int>{4, 6}));
        FakeUserInteraction ui;
        if (c.question != nullptr)
            ui.Expect(c.question, Answer::Yes);
        ASSERT_TRUE(ApplyMinorFrameCount(&ui, c.count));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(AsyncFormatFrames(13), c.frames);
        EXPECT_EQ(ThePcmStream().asyncFormatCount, c.frames.empty() ? 0 : 1);
        const FrameCells shown = EditorFrameCells();
        EXPECT_EQ(CommitSaveAndReload(c.frames.empty() ? "unresolved data link name (EMB)" : nullptr), "");
        EXPECT_EQ(AsyncFormatFrames(13), c.frames);
        EXPECT_EQ(EditorFrameCells(), shown);
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// 20 words of 8 minor frames; the subframe SUB1 of depth 4 at word 10 shows its rows twice over, row r
// in minor frames r and r + 4; |measurements| word/frame measurements follow.
std::string RepeatingColumn(const char* edition, int count, const std::string& measurements)
{
    return PcmFileHead(edition) + AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.p"))) +
           PcmMeasurementsHead(count) + measurements;
}

// The frames of a word/frame location in a subframe column less deep than the major frame are minor
// frames of the major frame, as the parser kit reads them: a file's location sampling whole rows shows
// in those rows, one that does not is kept as the file has it and noted, and the rows the data word
// editor holds are written as the minor frames they stand for (one location per row where one range
// cannot say them), also after a raise of the number of minor frames.
TEST_F(LostLocationsTest, AWordFrameLocationInARepeatingSubframeColumnNamesMinorFrames)
{
    for (const char* edition : {"07", "09"}) {
        SCOPED_TRACE(edition);
        const bool ends = std::string(edition) == "09";
        TearDown();
        SetUp();
        // Frame 3 alone is not row 3 of SUB1, which the column shows in frames 3 and 7; ALONE's other
        // location, row 1, is not shown without it.
        std::string second = WordFrameMeasurement(2, "ALONE", 10, 3, 0, ends ? 3 : -1);
        second.replace(second.find("MML\\N-1-2:1;"), 12, "MML\\N-1-2:2;");
        second += std::string("D-1\\MNF\\N-1-2-2:1;\r\nD-1\\WP-1-2-2-1:10;\r\nD-1\\WI-1-2-2-1:0;\r\n") +
                  "D-1\\FP-1-2-2-1:1;\r\nD-1\\FI-1-2-2-1:4;\r\n" + (ends ? "D-1\\EFP-1-2-2-1:5;\r\n" : "");
        const std::string alone =
            RepeatingColumn(edition, 2, WordFrameMeasurement(1, "ROW2", 10, 2, 4, ends ? 6 : -1) + second);
        const std::string source = settings_.File("alone.tma");
        WriteFileBytes(source, alone);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        const char* note = "Measurement 'ALONE': minor frames 3 to 3, interval 0, of word 10 are not whole rows of "
                           "subframe 'SUB1'";
        EXPECT_NE(Log().find(note), std::string::npos) << Log();
        FrameCells shown = EditorFrameCells();
        EXPECT_EQ(shown["ROW2"], FramesOf(10, {2, 6}));
        EXPECT_EQ(shown.count("ALONE"), 0u);
        FrameCells kit = KitFrameCells(source, settings_.File("kit-alone.log"));
        EXPECT_EQ(kit["ALONE"], FramesOf(10, {1, 3, 5}));
        kit.erase("ALONE");
        EXPECT_EQ(kit, shown);
        // It is written back as the file has it.
        const std::string kept = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        EXPECT_NE(CommitSaveAndReload().find(note), std::string::npos);
        EXPECT_EQ(EditorFrameCells(), shown);
        const std::string written = ReadFileBytes(kept);
        EXPECT_NE(written.find("D-1\\MN-1-2:ALONE;\r\n"), std::string::npos) << written;
        EXPECT_NE(written.find("D-1\\FP-1-2-1-1:3;\r\nD-1\\FI-1-2-1-1:0;\r\n"), std::string::npos) << written;
        EXPECT_NE(written.find("D-1\\FP-1-2-2-1:1;\r\nD-1\\FI-1-2-2-1:4;\r\n"), std::string::npos) << written;
        EXPECT_EQ(KitFrameCells(kept, settings_.File("kit-kept.log"))["ALONE"], FramesOf(10, {1, 3, 5}));

        TearDown();
        SetUp();
        OpenText(RepeatingColumn(edition, 2,
                                 WordFrameMeasurement(1, "ROW2", 10, 2, 4, ends ? 6 : -1) +
                                     WordFrameMeasurement(2, "EVEN", 10, 2, 2, ends ? 8 : -1)));
        shown = EditorFrameCells();
        EXPECT_EQ(shown["ROW2"], FramesOf(10, {2, 6}));
        EXPECT_EQ(shown["EVEN"], FramesOf(10, {2, 4, 6, 8}));
        // Rows 1 and 2 typed into the data word editor: no one range of minor frames is 1, 2, 5 and 6.
        DataWordEdit edit = ReadDataWord(10, 1, nullptr);
        edit.name = "ROWS12";
        edit.locationType = "WDFR";
        edit.wordFrame.locations = {WordFrameLocation{0, {{10, 0, 10, 1, 1, 2, "FW", "D", 1}}}};
        ASSERT_TRUE(CommitDataWord(&ui, edit));
        shown = EditorFrameCells();
        EXPECT_EQ(shown["ROWS12"], FramesOf(10, {1, 2, 5, 6}));
        // A range over word 9 and the column's word 10 would name other frames in each: refused.
        DataWordEdit mixed = ReadDataWord(9, 1, nullptr);
        mixed.name = "MIXED";
        mixed.locationType = "WDFR";
        mixed.wordFrame.locations = {WordFrameLocation{0, {{9, 1, 10, 1, 1, 2, "FW", "D", 1}}}};
        FakeUserInteraction refusal;
        refusal.Expect("Unable to define measurement 'MIXED' at frame word positions 9 to 10.");
        EXPECT_FALSE(CommitDataWord(&refusal, mixed));
        EXPECT_TRUE(refusal.AllExpectationsMet());
        ExpectReopenedAsShown(shown);

        // Twelve minor frames: each row shows in every cycle of the column, and the file says so.
        ASSERT_TRUE(ApplyMinorFrameCount(&ui, 12));
        shown = EditorFrameCells();
        EXPECT_EQ(shown["ROW2"], FramesOf(10, {2, 6, 10}));
        EXPECT_EQ(shown["EVEN"], FramesOf(10, Frames(2, 2, 12)));
        EXPECT_EQ(shown["ROWS12"], FramesOf(10, {1, 2, 5, 6, 9, 10}));
        ExpectReopenedAsShown(shown);
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// The commands of measurement |name| of list 1 in the TMATS text |text|, its number written "#": those
// whose code, after its name, starts with "-1-<number>" followed by '-' or ':'.
std::vector<std::string> MeasurementCommands(const std::string& text, const std::string& name)
{
    std::vector<std::string> lines;
    for (size_t line = 0; line < text.size();) {
        const size_t end = std::min(text.find("\r\n", line), text.size());
        lines.push_back(text.substr(line, end - line));
        line = end + 2;
    }
    std::string key;
    for (const std::string& line : lines) {
        const size_t colon = line.find(':');
        if (line.rfind("D-1\\MN-1-", 0) == 0 && colon != std::string::npos && line.substr(colon) == ":" + name + ";") {
            key = line.substr(6, colon - 6);  // "-1-<number>"
            break;
        }
    }
    if (key.empty())
        return {};
    std::vector<std::string> commands;
    for (std::string command : lines) {
        const size_t colon = command.find(':');
        const size_t dash = command.find('-', 4);  // the first '-' after "D-1\\"
        if (command.rfind("D-1\\", 0) != 0 || colon == std::string::npos || dash == std::string::npos ||
            dash > colon || command.compare(dash, key.size(), key) != 0 ||
            (command[dash + key.size()] != '-' && command[dash + key.size()] != ':'))
            continue;
        commands.push_back(command.replace(dash, key.size(), "-1-#"));
    }
    return commands;
}

// A measurement kept as it stands (ALONE: frame 3 of word 10, no whole row of SUB1) follows the words
// inserted, deleted or moved before or at its word as a placed one does: the save names its word as it
// is now, and both readers read it there. A deletion or lowering that takes its word or frame names it
// in the question, and it goes with the Yes.
TEST_F(LostLocationsTest, AMeasurementKeptAsItStandsFollowsItsWords)
{
    struct Case {
        const char* what;
        std::function<bool(FakeUserInteraction&)> edit;
        int word;  // where ALONE is afterwards; 0: deleted
    };
    const std::vector<Case> cases = {
        {"insert after 4", [](FakeUserInteraction& ui) {
             return ApplyWordsPerMinorFrame(&ui, 21, true) && InsertBlankFwps(&ui, 4, 1); }, 11},
        {"delete 5", [](FakeUserInteraction& ui) { return DeleteFwps(&ui, 5, 5); }, 9},
        {"move 10 behind 16", [](FakeUserInteraction& ui) { return MoveFwpBlock(&ui, 10, 10, 16); }, 16},
        {"delete 10", [](FakeUserInteraction& ui) {
             ui.Expect("Subframe 'SUB1' column 10 and the 2 measurement(s) it holds: ROW2, ALONE?", Answer::Yes);
             return DeleteFwps(&ui, 10, 10); }, 0},
        {"lower the words to 10", [](FakeUserInteraction& ui) {
             ui.Expect("Lowering the number of words per minor frame to 10 takes locations away", Answer::Yes);
             return ApplyWordsPerMinorFrame(&ui, 10, true); }, 0},
        {"lower the minor frames to 2", [](FakeUserInteraction& ui) {
             ui.Expect("Lowering the number of minor frames to 2 takes locations away", Answer::Yes);
             return ApplyMinorFrameCount(&ui, 2); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::string source = settings_.File("alone.tma");
        WriteFileBytes(source, RepeatingColumn("09", 2,
                                               WordFrameMeasurement(1, "ROW2", 10, 2, 4, 6) +
                                                   WordFrameMeasurement(2, "ALONE", 10, 3, 0, 3)));
        FakeUserInteraction opener;
        ASSERT_TRUE(ProcessTmatsFile(&opener, source, false, false));
        ASSERT_EQ(LoadStream(&opener, "LINK"), kLoadPcm);
        ASSERT_NE(Log().find("kept as it stands: measurement 'ALONE'"), std::string::npos) << Log();
        FakeUserInteraction ui;
        ASSERT_TRUE(c.edit(ui));
        EXPECT_TRUE(ui.AllExpectationsMet());
        if (c.word == 0) {  // the question named it
            ASSERT_FALSE(ui.Messages().empty());
            EXPECT_NE(ui.Messages().front().text.find("ALONE"), std::string::npos) << ui.Messages().front().text;
        }
        const FrameCells shown = EditorFrameCells();
        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        const std::string log = CommitSaveAndReload();
        EXPECT_EQ(EditorFrameCells(), shown) << "shown:    " << ShowCells(shown) << "\nreopened: "
                                             << ShowCells(EditorFrameCells());
        FrameCells kit = KitFrameCells(saved, settings_.File("kit.log"));
        if (c.word == 0) {
            EXPECT_EQ(ReadFileBytes(saved).find("ALONE"), std::string::npos);
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find("minor frames 3 to 3, interval 0, of word " + std::to_string(c.word) + " "), std::string::npos)
                << log;
            EXPECT_EQ(kit["ALONE"], FramesOf(c.word, {3}));
            kit.erase("ALONE");
        }
        EXPECT_EQ(kit, shown) << "kit:   " << ShowCells(kit) << "\nshown: " << ShowCells(shown);
    }
}

// A word/frame range of a measurement kept as it stands (its other location is in the supercommutated
// subframe SUBA) states exactly the words it held after a word command, moved: a tight end word, one
// location per word where they are no longer evenly spaced, and, before 106-09, a range without an end
// word that would reach further is stated word by word too. Within a location of several fragments no
// file could state such a range: the command is refused and nothing changes.
TEST_F(LostLocationsTest, AKeptRangeStatesExactlyItsWordsAfterAWordCommand)
{
    struct Case {
        const char* what;
        const char* edition;
        int words;
        std::vector<WordFrameRange> range;  // the location of the range, its fragments
        std::function<bool(FakeUserInteraction&)> edit;
        std::vector<int> moved;  // the range's words afterwards; empty: refused, the message names RANGE
    };
    const std::vector<Case> cases = {
        {"end word after insertion", "09", 16, {{4, 4, 15, 1, 1, 8}}, [](FakeUserInteraction& ui) {
             return ApplyWordsPerMinorFrame(&ui, 18, true) && InsertBlankFwps(&ui, 14, 2); }, {4, 8, 12}},
        {"uneven after deletion", "09", 12, {{7, 2, 11, 1, 1, 8}}, [](FakeUserInteraction& ui) {
             return DeleteFwps(&ui, 8, 8); }, {7, 8, 10}},
        {"uneven after a move, before 106-09", "07", 12, {{5, 3, 11, 1, 1, 8}}, [](FakeUserInteraction& ui) {
             return MoveFwpBlock(&ui, 6, 6, 8); }, {5, 7, 11}},
        {"uneven in a fragmented location", "09", 12, {{7, 2, 11, 1, 1, 8}, {6, 0, 6, 1, 1, 8}},
         [](FakeUserInteraction& ui) {
             ui.AllowAnyMessage(Answer::Ok);
             return !DeleteFwps(&ui, 8, 8); }, {}},
        {"open-ended after insertion, before 106-09", "07", 11, {{3, 3, 10, 1, 1, 8}}, [](FakeUserInteraction& ui) {
             return ApplyWordsPerMinorFrame(&ui, 13, true) && InsertBlankFwps(&ui, 10, 2); }, {3, 6, 9}},
        {"open-ended after raising, before 106-09", "07", 11, {{3, 3, 10, 1, 1, 8}}, [](FakeUserInteraction& ui) {
             return ApplyWordsPerMinorFrame(&ui, 13, true); }, {3, 6, 9}},
    };
    const std::string supercommutated = "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBA;\r\nP-1\\SF2-1-1:2;\r\nP-1\\SF3-1-1:FI;\r\n"
                                        "P-1\\SF4-1-1-1:2;\r\nP-1\\SF5-1-1:1;\r\nP-1\\SF6-1-1:4;\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const bool ends = std::string(c.edition) != "07";
        const std::string source = settings_.File("range.tma");
        WriteFileBytes(source, PcmFileHead(c.edition) + PcmFormatText(c.words, 8, 8) + supercommutated +
                                   PcmMeasurementsHead(1) +
                                   WordFrameLocations(1, "RANGE", {c.range, {{2, 0, 2, 1, 1, 8}}}, ends));
        FrameCells before = KitFrameCells(source, settings_.File("kit-source.log"));
        FakeUserInteraction opener;
        opener.AllowAnyMessage(Answer::Ok);
        ASSERT_TRUE(ProcessTmatsFile(&opener, source, false, false));
        ASSERT_EQ(LoadStream(&opener, "LINK"), kLoadPcm);
        ASSERT_NE(Log().find("kept as it stands: measurement 'RANGE'"), std::string::npos) << Log();
        FakeUserInteraction ui;
        ASSERT_TRUE(c.edit(ui));
        if (c.moved.empty()) {
            ASSERT_EQ(ui.Messages().size(), 1u);
            EXPECT_NE(ui.Messages().front().text.find("can not be deleted: the words of a word range of measurement "
                                                      "'RANGE' would no longer be evenly spaced"),
                      std::string::npos)
                << ui.Messages().front().text;
        }
        const FrameCells shown = EditorFrameCells();
        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        const std::string log = CommitSaveAndReload();
        EXPECT_EQ(EditorFrameCells(), shown);
        EXPECT_NE(log.find("kept as it stands: measurement 'RANGE'"), std::string::npos) << log;
        FrameCells kit = KitFrameCells(saved, settings_.File("kit.log"));
        std::set<std::pair<int, int>> expected = FramesOf(2, Frames(1, 1, 8));
        for (const int word : c.moved)
            expected.merge(FramesOf(word, Frames(1, 1, 8)));
        EXPECT_EQ(kit["RANGE"], c.moved.empty() ? before["RANGE"] : expected) << ShowCells({{"RANGE", kit["RANGE"]}});
        kit.erase("RANGE");
        EXPECT_EQ(kit, shown) << "kit:   " << ShowCells(kit) << "\nshown: " << ShowCells(shown);
    }
}

// Measurements of the older types that name words of the minor frame (MF, MFSC, MFFR) kept as they
// stand (their words are the columns the program made for COLS's frame 1 of words 6 and 9; HALF is kept
// whole for its range in a supercommutated subframe) follow the words inserted, deleted or moved as the
// word/frame ones do: both readers read them on the words they named, moved. A first word and
// interval whose words a move leaves unevenly spaced is stated by every location. NEXT and NEXTFR (first
// word 5 and interval 1) are refused on their second word alone: they are kept whole too, not shown on
// word 5 without word 6, and opened and saved unchanged every measurement is written back as it was.
TEST_F(LostLocationsTest, AnOlderTypeKeptAsItStandsFollowsItsWords)
{
    struct Case {
        const char* what;
        std::function<bool(FakeUserInteraction&)> edit;
        std::map<std::string, std::vector<int>> words;  // each measurement's words afterwards; none: deleted
    };
    const std::vector<Case> cases = {
        {"none", [](FakeUserInteraction&) { return true; },
         {{"HALF", {6, 9}}, {"WORD", {6}}, {"SUPER", {6, 8, 10}}, {"EVERY", {6, 9}}, {"FRAG", {6, 7}},
          {"NEXT", {5, 6}}, {"NEXTFR", {5, 6}}}},
        {"insert after 4", [](FakeUserInteraction& ui) {
             return ApplyWordsPerMinorFrame(&ui, 13, true) && InsertBlankFwps(&ui, 4, 1); },
         {{"HALF", {7, 10}}, {"WORD", {7}}, {"SUPER", {7, 9, 11}}, {"EVERY", {7, 10}}, {"FRAG", {7, 8}},
          {"NEXT", {6, 7}}, {"NEXTFR", {6, 7}}}},
        {"delete 4", [](FakeUserInteraction& ui) { return DeleteFwps(&ui, 4, 4); },
         {{"HALF", {5, 8}}, {"WORD", {5}}, {"SUPER", {5, 7, 9}}, {"EVERY", {5, 8}}, {"FRAG", {5, 6}},
          {"NEXT", {4, 5}}, {"NEXTFR", {4, 5}}}},
        {"move 8 behind 11", [](FakeUserInteraction& ui) { return MoveFwpBlock(&ui, 8, 8, 11); },
         {{"HALF", {6, 8}}, {"WORD", {6}}, {"SUPER", {6, 11, 9}}, {"EVERY", {6, 8}}, {"FRAG", {6, 7}},
          {"NEXT", {5, 6}}, {"NEXTFR", {5, 6}}}},
        {"move 6 behind 7", [](FakeUserInteraction& ui) { return MoveFwpBlock(&ui, 6, 6, 7); },
         {{"HALF", {7, 9}}, {"WORD", {7}}, {"SUPER", {7, 8, 10}}, {"EVERY", {7, 9}}, {"FRAG", {7, 6}},
          {"NEXT", {5, 7}}, {"NEXTFR", {5, 7}}}},
        {"delete 6", [](FakeUserInteraction& ui) {
             ui.AllowAnyMessage(Answer::Yes);
             return DeleteFwps(&ui, 6, 6); }, {}},
    };
    const std::string older =
        "D-1\\MN-1-2:WORD;\r\nD-1\\LT-1-2:MF;\r\nD-1\\MF-1-2:6;\r\nD-1\\MFM-1-2:FW;\r\n"
        "D-1\\MN-1-3:SUPER;\r\nD-1\\LT-1-3:MFSC;\r\nD-1\\MFS\\N-1-3:3;\r\nD-1\\MFS1-1-3:I;\r\nD-1\\MFS2-1-3:6;\r\n"
        "D-1\\MFS3-1-3:FW;\r\nD-1\\MFS4-1-3:2;\r\n"
        "D-1\\MN-1-4:EVERY;\r\nD-1\\LT-1-4:MFSC;\r\nD-1\\MFS\\N-1-4:2;\r\nD-1\\MFS1-1-4:E;\r\nD-1\\MFSW-1-4-1:6;\r\n"
        "D-1\\MFSM-1-4-1:FW;\r\nD-1\\MFSW-1-4-2:9;\r\nD-1\\MFSM-1-4-2:FW;\r\n"
        "D-1\\MN-1-5:FRAG;\r\nD-1\\LT-1-5:MFFR;\r\nD-1\\FMF\\N-1-5:2;\r\nD-1\\FMF1-1-5:32;\r\nD-1\\FMF2-1-5:I;\r\n"
        "D-1\\FMF3-1-5:6;\r\nD-1\\FMF4-1-5:FW;\r\nD-1\\FMF5-1-5:1;\r\n";
    const std::string next =
        "D-1\\MN-1-7:NEXT;\r\nD-1\\LT-1-7:MFSC;\r\nD-1\\MFS\\N-1-7:2;\r\nD-1\\MFS1-1-7:I;\r\nD-1\\MFS2-1-7:5;\r\n"
        "D-1\\MFS3-1-7:FW;\r\nD-1\\MFS4-1-7:1;\r\n"
        "D-1\\MN-1-8:NEXTFR;\r\nD-1\\LT-1-8:MFFR;\r\nD-1\\FMF\\N-1-8:2;\r\nD-1\\FMF1-1-8:16;\r\nD-1\\FMF2-1-8:I;\r\n"
        "D-1\\FMF3-1-8:5;\r\nD-1\\FMF4-1-8:FW;\r\nD-1\\FMF5-1-8:1;\r\n";
    // Words 2 and 3 are the supercommutated subframe SUBA, where no word/frame range is placed. COLS, in
    // frame 1 of words 6 and 9, makes them columns, where the older types cannot be shown.
    const std::string supercommutated = "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBA;\r\nP-1\\SF2-1-1:2;\r\nP-1\\SF3-1-1:FI;\r\n"
                                        "P-1\\SF4-1-1-1:2;\r\nP-1\\SF5-1-1:1;\r\nP-1\\SF6-1-1:4;\r\n";
    const std::vector<std::string> names = {"HALF", "WORD", "SUPER", "EVERY", "FRAG", "NEXT", "NEXTFR"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::string source = settings_.File("older.tma");
        WriteFileBytes(source, PcmFileHead("07") + PcmFormatText(12, 8, 8) + supercommutated + PcmMeasurementsHead(8) +
                                   WordFrameLocations(1, "COLS", {{{6, 0, 6, 1, 0, 1}}, {{9, 0, 9, 1, 0, 1}}}, false) +
                                   older +
                                   WordFrameLocations(6, "HALF", {{{6, 0, 6, 1, 0, 1}}, {{9, 0, 9, 1, 0, 1}}, {{2, 0, 2, 1, 1, 8}}}, false) +
                                   next);
        FakeUserInteraction opener;
        opener.AllowAnyMessage(Answer::Ok);
        ASSERT_TRUE(ProcessTmatsFile(&opener, source, false, false));
        ASSERT_EQ(LoadStream(&opener, "LINK"), kLoadPcm);
        for (const std::string& name : names)
            ASSERT_NE(Log().find("kept as it stands: measurement '" + name + "'"), std::string::npos) << Log();
        EXPECT_NE(Log().find("Measurement 'NEXT' is defined as a Minor"), std::string::npos) << Log();
        FakeUserInteraction ui;
        ASSERT_TRUE(c.edit(ui));
        if (c.words.empty()) {  // the question named them
            ASSERT_FALSE(ui.Messages().empty());
            for (const std::string& name : names)
                EXPECT_NE(ui.Messages().front().text.find(name), std::string::npos) << ui.Messages().front().text;
        }
        const FrameCells shown = EditorFrameCells();
        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        const std::string log = CommitSaveAndReload();
        EXPECT_EQ(EditorFrameCells(), shown);
        FrameCells kit = KitFrameCells(saved, settings_.File("kit.log"));
        for (const std::string& name : names) {
            const auto found = c.words.find(name);
            if (found == c.words.end()) {
                EXPECT_EQ(ReadFileBytes(saved).find(name), std::string::npos) << name;
                continue;
            }
            EXPECT_NE(log.find("kept as it stands: measurement '" + name + "'"), std::string::npos) << log;
            std::set<std::pair<int, int>> expected;
            for (const int word : found->second)
                expected.merge(name == "HALF" ? FramesOf(word, {1}) : FramesOf(word, Frames(1, 1, 8)));
            if (name == "HALF")
                expected.merge(FramesOf(2, Frames(1, 1, 8)));
            EXPECT_EQ(kit[name], expected) << name << ": " << ShowCells({{name, kit[name]}});
            kit.erase(name);
        }
        EXPECT_EQ(kit, shown) << "kit:   " << ShowCells(kit) << "\nshown: " << ShowCells(shown);
        if (std::string(c.what) == "none") {
            for (const std::string& name : names)
                EXPECT_EQ(MeasurementCommands(ReadFileBytes(saved), name), MeasurementCommands(ReadFileBytes(source), name))
                    << name;
        }
        // Unevenly spaced words are stated by every location, in the order they had.
        if (std::string(c.what) == "move 6 behind 7") {
            const std::vector<std::string> super = MeasurementCommands(ReadFileBytes(saved), "SUPER");
            for (const char* command : {"D-1\\MFS1-1-#:E;", "D-1\\MFSW-1-#-1:7;", "D-1\\MFSW-1-#-2:8;",
                                        "D-1\\MFSW-1-#-3:10;", "D-1\\MFSM-1-#-1:FW;"})
                EXPECT_NE(std::find(super.begin(), super.end(), command), super.end()) << command;
            const std::vector<std::string> frag = MeasurementCommands(ReadFileBytes(saved), "FRAG");
            for (const char* command : {"D-1\\FMF2-1-#:E;", "D-1\\FMF6-1-#-1:7;", "D-1\\FMF6-1-#-2:6;",
                                        "D-1\\FMF9-1-#-2:2;"})
                EXPECT_NE(std::find(frag.begin(), frag.end(), command), frag.end()) << command;
        }
    }
}

// A word/frame range over a plain word and a subframe column whose rows repeat within the major frame
// names minor frames of both: it is placed word by word where those frames are whole rows of the
// column, and its measurement is otherwise kept as the file has it (a fragment cannot be parted, nor a
// range placed in a supercommutated subframe). Both readers read the same cells before and after a
// save, and nothing of the file goes.
TEST_F(LostLocationsTest, AWordFrameRangeOverAPlainWordAndARepeatingColumnKeepsEveryCell)
{
    for (const char* edition : {"07", "09"}) {
        SCOPED_TRACE(edition);
        const bool ends = std::string(edition) == "09";
        TearDown();
        SetUp();
        // Word 10 is SUB1 (depth 4 of 8 frames); 12 and 14 are the supercommutated SUB2. Before 106-09 a
        // range with a word interval runs to word 19: 10 by 9 takes 10 and 19.
        const WordFrameRange mixed = ends ? WordFrameRange{9, 1, 10, 1, 1, 8} : WordFrameRange{10, 9, 19, 1, 1, 8};
        const WordFrameRange alone = ends ? WordFrameRange{9, 1, 10, 3, 0, 3} : WordFrameRange{10, 9, 19, 3, 0, 3};
        const WordFrameRange every5{5, 0, 5, 1, 1, 8};
        const WordFrameRange every7{7, 0, 7, 1, 1, 8};
        const std::vector<std::string> keptAsTheyStand = {"FRAGMENT", "FRAME3", "SUPERCOM"};
        const std::string source = settings_.File("mixed.tma");
        WriteFileBytes(source, RepeatingColumn(edition, 5,
                                               WordFrameLocations(1, "MIXED", {{mixed}}, ends) +
                                                   WordFrameLocations(2, "TWO", {{every5}, {mixed}}, ends) +
                                                   WordFrameLocations(3, "FRAGMENT", {{every5, mixed, every7}}, ends) +
                                                   WordFrameLocations(4, "FRAME3", {{every5}, {alone}}, ends) +
                                                   WordFrameLocations(5, "SUPERCOM", {{every5}, {{11, 1, 12, 1, 1, 8}}},
                                                                      ends)));
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        const std::string log = Log();
        const FrameCells input = KitFrameCells(source, settings_.File("kit-input.log"));
        FrameCells shown = EditorFrameCells();
        const std::set<std::pair<int, int>> mixedCells =
            ends ? FramesOf(9, Frames(1, 1, 8)) : FramesOf(19, Frames(1, 1, 8));
        std::set<std::pair<int, int>> expected = FramesOf(10, Frames(1, 1, 8));
        expected.insert(mixedCells.begin(), mixedCells.end());
        EXPECT_EQ(shown["MIXED"], expected);
        expected.merge(FramesOf(5, Frames(1, 1, 8)));
        EXPECT_EQ(shown["TWO"], expected);
        for (const std::string& name : keptAsTheyStand) {
            EXPECT_EQ(shown.count(name), 0u) << name;
            EXPECT_NE(log.find("Not placed, kept as it stands: measurement '" + name + "'"), std::string::npos) << log;
        }
        // FRAGMENT's word length is kept with it: the masks of the fragments left do not change it.
        EXPECT_EQ(log.find("The Word Length value for this measurement has been changed"), std::string::npos) << log;
        FrameCells placed = input;
        for (const std::string& name : keptAsTheyStand)
            placed.erase(name);
        EXPECT_EQ(shown, placed) << "editor: " << ShowCells(shown) << "\nkit:    " << ShowCells(placed);

        // Saved as the grid shows it; the measurements kept as they stand are written back unchanged.
        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        (void)CommitSaveAndReload();
        EXPECT_EQ(EditorFrameCells(), shown);
        EXPECT_EQ(KitFrameCells(saved, settings_.File("kit-saved.log")), input);
        const std::string before = ReadFileBytes(source);
        const std::string after = ReadFileBytes(saved);
        for (const std::string& name : keptAsTheyStand) {
            EXPECT_FALSE(MeasurementCommands(before, name).empty()) << name;
            EXPECT_EQ(MeasurementCommands(after, name), MeasurementCommands(before, name)) << name;
        }
    }

    // A subframe as deep as the major frame starts to repeat its rows when the minor frames are raised: a
    // range over it and a word the program made a column of draws its frames in each word's own way, and
    // is saved so.
    TearDown();
    SetUp();
    OpenText(PcmFileHead("09") + PcmFormatText(12, 8, 8) +
             "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBX;\r\nP-1\\SF2-1-1:NO;\r\nP-1\\SF4-1-1-1:6;\r\nP-1\\SF6-1-1:8;\r\n" +
             PcmMeasurementsHead(1) + WordFrameLocations(1, "RANGE", {{{5, 1, 6, 2, 2, 8}}}, true));
    FakeUserInteraction ui;
    ASSERT_TRUE(ApplyMinorFrameCount(&ui, 16));
    const FrameCells shown = EditorFrameCells();
    std::set<std::pair<int, int>> expected = FramesOf(5, {2, 4, 6, 8});
    expected.merge(FramesOf(6, Frames(2, 2, 16)));
    EXPECT_EQ(shown.at("RANGE"), expected);
    ExpectReopenedAsShown(shown);
}


// A word/frame measurement the reader takes in part (one location or fragment refused, the rest
// placeable) is kept whole as the file has it: the log names it, a save without an edit writes every
// command of it back, and the parser kit reads the saved file as it read the original.
TEST_F(LostLocationsTest, AMeasurementWithARefusedPartIsKeptWhole)
{
    struct Case {
        const char* title;
        const char* edition;
        std::string format;
        std::vector<std::vector<WordFrameRange>> locations;
        const char* reason;  // in the load's log
    };
    const WordFrameRange every4{4, 0, 4, 1, 1, 5};
    const WordFrameRange every5{5, 0, 5, 1, 1, 5};
    const Case cases[] = {
        {"no ID counter: frame 3 of a plain word beside locations of every frame", "07", PcmFormatText(6, 5, 0),
         {{every4}, {every5}, {{2, 0, 2, 3, 0, 3}}}, "no ID counter counts its frames"},
        {"a fragment on the ID counter word in frame 5 alone beside fragments of other words", "07",
         PcmFormatText(6, 5, 5), {{{5, 0, 5, 5, 0, 5}, {4, 0, 4, 5, 0, 5}, {1, 0, 1, 5, 0, 5}}}, "#287"},
        {"no ID counter: a word range in the last frames beside a location of every frame", "06",
         PcmFormatText(12, 10, 0), {{{2, 0, 2, 1, 1, 10}}, {{4, 1, 11, 8, 1, 10}}}, "no ID counter counts its frames"},
        {"a location on the ID counter word in every other frame beside one of another word", "07",
         PcmFormatText(6, 5, 5), {{every4}, {{1, 0, 1, 1, 2, 5}}}, "#287"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        const std::string source = settings_.File("part.tma");
        WriteFileBytes(source, PcmFileHead(c.edition) + c.format + PcmMeasurementsHead(2) +
                                   WordFrameLocations(1, "MEAS", c.locations, false) +
                                   WordFrameMeasurement(2, "OTHER", 3, 1, 1, -1));
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Ok);
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        const std::string log = Log();
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_NE(log.find("Not placed, kept as it stands: measurement 'MEAS'"), std::string::npos) << log;
        const FrameCells input = KitFrameCells(source, settings_.File("kit-input.log"));
        ASSERT_EQ(input.count("MEAS"), 1u) << ShowCells(input);
        const FrameCells shown = EditorFrameCells();
        FrameCells others = input;
        others.erase("MEAS");
        EXPECT_EQ(shown, others) << "editor: " << ShowCells(shown) << "\nkit:    " << ShowCells(input);

        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        EXPECT_NE(CommitSaveAndReload().find("Not placed, kept as it stands: measurement 'MEAS'"), std::string::npos);
        EXPECT_EQ(EditorFrameCells(), shown);
        const std::vector<std::string> before = MeasurementCommands(ReadFileBytes(source), "MEAS");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(MeasurementCommands(ReadFileBytes(saved), "MEAS"), before);
        const FrameCells kit = KitFrameCells(saved, settings_.File("kit-saved.log"));
        EXPECT_EQ(kit, input) << "saved: " << ShowCells(kit) << "\ninput: " << ShowCells(input);
    }
}

// A location typed into the data word editor with one fragment in a row of a repeating column and one in
// a plain word: each fragment is stated in its own way, so that the file names the minor frames the grid
// shows (row 3 of SUB1 is minor frames 3 and 7); rows that no one range of minor frames says beside a
// fragment of another kind are refused with a message.
TEST_F(LostLocationsTest, FragmentsInARepeatingColumnAndAPlainWordStateTheFramesShown)
{
    for (const char* edition : {"07", "09"}) {
        SCOPED_TRACE(edition);
        TearDown();
        SetUp();
        OpenText(RepeatingColumn(edition, 1, WordFrameMeasurement(1, "PLAIN", 6, 1, 1, -1)));
        FakeUserInteraction ui;
        DataWordEdit edit = ReadDataWord(10, 3, nullptr);
        edit.name = "SPLIT";
        edit.locationType = "WDFR";
        edit.wordFrame = WordFrameDefinition{};
        edit.wordFrame.locations = {WordFrameLocation{
            32, {{10, 0, 10, 3, 0, 3, "FW", "M", 1}, {5, 0, 5, 3, 0, 3, "FW", "L", 2}}}};
        ASSERT_TRUE(CommitDataWord(&ui, edit));
        const FrameCells shown = EditorFrameCells();
        std::set<std::pair<int, int>> expected = FramesOf(10, {3, 7});
        expected.insert({5, 3});
        EXPECT_EQ(shown.at("SPLIT"), expected);
        ExpectReopenedAsShown(shown);

        // Rows 2 and 3 are minor frames 2, 3, 6 and 7: no one range says them beside word 5's frame 2.
        DataWordEdit rows = ReadDataWord(10, 2, nullptr);
        rows.name = "ROWS";
        rows.locationType = "WDFR";
        rows.wordFrame = WordFrameDefinition{};
        rows.wordFrame.locations = {WordFrameLocation{
            32, {{10, 0, 10, 2, 1, 3, "FW", "M", 1}, {7, 0, 7, 2, 0, 2, "FW", "L", 2}}}};
        FakeUserInteraction refusal;
        refusal.Expect("Unable to define measurement 'ROWS' at location 1.");
        EXPECT_FALSE(CommitDataWord(&refusal, rows));
        EXPECT_TRUE(refusal.AllExpectationsMet());
        EXPECT_EQ(EditorFrameCells(), shown);
    }
}


// 106-09, 4 minor frames: SUB1 at word 10 is as deep as the major frame. A raise makes its rows repeat
// (row 1 is minor frames 1 and 5 of 5): a range over word 8 and word 10 then says different frames for
// each. A location of one such fragment is written as two; a fragment of a location of several cannot
// be, so the raise is refused and the measurement stays where the grid shows it. A range over every
// frame goes on over every frame: the plain word's new frame, and the column's rows standing for all five.
TEST_F(LostLocationsTest, RaisingTheMinorFramesUnderAFragmentOverARepeatingColumnAndAPlainWord)
{
    struct Case {
        const char* title;
        std::vector<std::vector<WordFrameRange>> locations;
        int count;
        const char* refusal;  // the message of a refused raise, else null
        std::set<std::pair<int, int>> shown;  // the measurement's cells after the raise
    };
    const std::set<std::pair<int, int>> before{{7, 1}, {7, 2}, {7, 3}, {7, 4}, {8, 1}, {8, 3}, {10, 1}, {10, 3}};
    std::set<std::pair<int, int>> everyFrame = FramesOf(8, {1, 2, 3, 4, 5});
    everyFrame.merge(FramesOf(10, {1, 2, 3, 4, 5}));
    const std::vector<Case> cases{
        {"one fragment", {{{8, 2, 10, 1, 2, 3}}}, 5, nullptr, {{8, 1}, {8, 3}, {10, 1}, {10, 3}, {10, 5}}},
        {"one fragment in every frame", {{{8, 2, 10, 1, 1, 4}}}, 5, nullptr, everyFrame},
        {"a fragment of two, raised to 5", {{{7, 0, 7, 1, 1, 4}, {8, 2, 10, 1, 2, 3}}}, 5,
         "The number of minor frames can not be raised to 5: a fragment of measurement 'SPLIT'", before},
        {"a fragment of two, raised to 8", {{{7, 0, 7, 1, 1, 4}, {8, 2, 10, 1, 2, 3}}}, 8,
         "The number of minor frames can not be raised to 8", before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        std::string text = RepeatingColumn("09", 1, WordFrameLocations(1, "SPLIT", c.locations, true));
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"P-1\\MF\\N:8;", "P-1\\MF\\N:4;"},
                                       {"P-1\\IDC8-1:8;", "P-1\\IDC8-1:4;"},
                                       {"P-1\\IDC9-1:8;", "P-1\\IDC9-1:4;"}}) {
            ASSERT_NE(text.find(from), std::string::npos) << from;
            text.replace(text.find(from), from.size(), to);
        }
        OpenText(text);
        std::set<std::pair<int, int>> opened;
        for (const WordFrameRange& g : c.locations.front())
            for (int word = g.wp; word <= g.ewp; word += std::max(g.wi, 1))
                for (int frame = g.fp; frame <= g.efp; frame += std::max(g.fi, 1))
                    opened.insert({word, frame});
        ASSERT_EQ(EditorFrameCells()["SPLIT"], opened);

        FakeUserInteraction ui;
        if (c.refusal != nullptr)
            ui.Expect(c.refusal);
        EXPECT_EQ(ApplyMinorFrameCount(&ui, c.count), c.refusal == nullptr);
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(ThePcmStream().minorFrameCount, c.refusal == nullptr ? c.count : 4);
        const FrameCells shown = EditorFrameCells();
        EXPECT_EQ(FrameCells(shown)["SPLIT"], c.shown);
        ExpectReopenedAsShown(shown);
    }
}

// Before 106-09 a range with a word interval runs to the last word of the minor frame. More words per
// minor frame leave the range on the words the grid shows (to the old last word), so the file states it
// word by word, also where the reader parted it at a column that repeats its rows (four rows of 8 frames)
// into single words, which the raise leaves as they were: the file's own commands, written back
// unchanged, would now run to the new last word.
TEST_F(LostLocationsTest, RaisingTheWordsLeavesARangeToTheOldLastWordOnItsWords)
{
    const auto range = [](const WordFrameRange& r) { return WordFrameLocations(1, "RANGE", {{r}}, false); };
    const std::string subx = "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBX;\r\nP-1\\SF2-1-1:NO;\r\nP-1\\SF4-1-1-1:10;\r\n"
                             "P-1\\SF6-1-1:4;\r\n";
    struct Case {
        const char* title;
        std::string text;
        std::vector<int> words;
        int raised;
    };
    const std::vector<Case> cases{
        {"over plain words", PcmFileHead("04") + PcmFormatText(20, 8, 0) + PcmMeasurementsHead(1) + range({5, 1, 19, 1, 1, 8}),
         {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 22},
        {"over a repeating column, by 9", RepeatingColumn("04", 1, range({10, 9, 19, 1, 1, 8})), {10, 19}, 22},
        {"parted at a repeating column", PcmFileHead("04") + PcmFormatText(12, 8, 8) + subx + PcmMeasurementsHead(1) +
                                             range({5, 1, 11, 1, 1, 8}),
         {5, 6, 7, 8, 9, 10, 11}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        OpenText(c.text);
        const FrameCells opened = EditorFrameCells();
        std::set<std::pair<int, int>> expected;
        for (const int word : c.words)
            expected.merge(FramesOf(word, Frames(1, 1, 8)));
        ASSERT_EQ(FrameCells(opened)["RANGE"], expected);

        FakeUserInteraction ui;
        // As the stream sheet raises them.
        ASSERT_TRUE(CanRaiseWordsPerMinorFrame(&ui, c.raised));
        ASSERT_TRUE(ApplyWordsPerMinorFrame(&ui, c.raised, true));
        DescribeLocationsAfterFwpChange();
        EXPECT_EQ(EditorFrameCells(), opened);
        ExpectReopenedAsShown(opened);
    }
}

// A fragmented range over words of different lengths states the bits of its first words (words 1 and 2,
// 16 bits each). Written word by word after a raise of the words, each location states the bits of its own
// words (5 of 8 bits and 6): the copies kept the first one's length, which the reopen corrected (message
// 294) and the parser kit read against other masks.
TEST_F(LostLocationsTest, ARangePartedWordByWordStatesTheLengthOfEachLocationsWords)
{
    const std::string text =
        PcmFileHead("07") +
        "P-1\\DLN:LINK;\r\nP-1\\TF:TWO;\r\nP-1\\F1:16;\r\nP-1\\MF\\N:4;\r\nP-1\\MF1:8;\r\nP-1\\MF2:120;\r\n"
        "P-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\nP-1\\MFW1-1:5;\r\nP-1\\MFW2-1:8;\r\nP-1\\ISF\\N:0;\r\n" +
        PcmMeasurementsHead(1) + WordFrameLocations(1, "PAIR", {{{1, 4, 0, 1, 1, 0}, {2, 4, 0, 1, 1, 0}}}, false);
    OpenText(text);
    const FrameCells opened = EditorFrameCells();
    std::set<std::pair<int, int>> expected;
    for (const int word : {1, 2, 5, 6})
        expected.merge(FramesOf(word, Frames(1, 1, 4)));
    ASSERT_EQ(FrameCells(opened)["PAIR"], expected);

    FakeUserInteraction ui;
    ASSERT_TRUE(CanInsertBlankFwps(&ui, 7, 2));
    ASSERT_TRUE(ApplyWordsPerMinorFrame(&ui, 10, true));
    ASSERT_TRUE(InsertBlankFwps(&ui, 7, 2));
    EXPECT_EQ(EditorFrameCells(), opened);
    const auto lengths = [] {
        std::vector<std::string> out;
        for (const WordFrameDefinition& definition : ThePcmStream().wordFrameDefinitions)
            for (const WordFrameLocation& location : definition.locations)
                out.push_back(std::to_string(location.fragments.front().startWord) + ":" +
                              std::to_string(location.wordLength));
        return out;
    };
    EXPECT_EQ(lengths(), (std::vector<std::string>{"1:32", "5:24"}));
    ExpectReopenedAsShown(opened);
    EXPECT_EQ(lengths(), (std::vector<std::string>{"1:32", "5:24"}));
}

// SUB1 seven rows deep in a major frame of 8: rows 5 and 7 are minor frames 5 and 7 alone, which no one
// range says as rows beside word 5's fragment, so the file holds the fragment as the frames it read. In
// a major frame of 12, row 5 is minor frames 5 and 12, and the frames held would say 5, 7, 9 and 11: the
// raise is refused.
TEST_F(LostLocationsTest, RaisingTheMinorFramesUnderAFragmentHeldAsReadIsRefused)
{
    std::string text =
        RepeatingColumn("09", 1, WordFrameLocations(1, "HELD", {{{5, 0, 5, 1, 1, 8}, {10, 0, 10, 5, 2, 7}}}, true));
    const std::string depth = "P-1\\SF6-1-1:4;";
    ASSERT_NE(text.find(depth), std::string::npos);
    text.replace(text.find(depth), depth.size(), "P-1\\SF6-1-1:7;");
    OpenText(text);
    const FrameCells opened = EditorFrameCells();
    std::set<std::pair<int, int>> expected = FramesOf(5, Frames(1, 1, 8));
    expected.merge(FramesOf(10, {5, 7}));
    ASSERT_EQ(FrameCells(opened)["HELD"], expected);

    FakeUserInteraction ui;
    ui.Expect("The number of minor frames can not be raised to 12: a fragment of measurement 'HELD'");
    EXPECT_FALSE(ApplyMinorFrameCount(&ui, 12));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(ThePcmStream().minorFrameCount, 8);
    EXPECT_EQ(EditorFrameCells(), opened);
    ExpectReopenedAsShown(opened);
}

// The P group commands of data link |link| in the TMATS file |path|, numbered "P-#".
std::vector<std::string> LinkFormatCommands(const std::string& path, const std::string& link)
{
    const std::string text = ReadFileBytes(path);
    size_t at = text.find("\\DLN:" + link + ";");
    size_t start = std::string::npos;
    for (; at != std::string::npos; at = text.find("\\DLN:" + link + ";", at + 1)) {
        start = text.rfind('\n', at) + 1;  // 0 on the first line
        if (text.compare(start, 2, "P-") == 0)
            break;
    }
    if (at == std::string::npos)
        return {};
    const std::string prefix = text.substr(start, at - start) + "\\";
    std::vector<std::string> commands;
    for (size_t line = 0; line < text.size();) {
        const size_t end = std::min(text.find('\n', line), text.size());
        std::string command = text.substr(line, end - line);
        if (!command.empty() && command.back() == '\r')
            command.pop_back();
        if (command.compare(0, prefix.size(), prefix) == 0)
            commands.push_back("P-#\\" + command.substr(prefix.size()));
        line = end + 1;
    }
    return commands;
}

// Real streams of one minor frame that carry ID counter commands: a counter beyond ISF\N is not the
// stream's and goes back as the file has it, whatever the number of minor frames does meanwhile; a
// counter whose word lies beyond the frame takes its word when words are inserted, as the file will be
// read again, and the grid shows it so before the save.
TEST_F(LostLocationsTest, OneFrameStreamsOfRealFilesKeepTheirIdCounters)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    const std::string voice = AnchorPath("samples/text/videovoice-m2300-event-g106-7.tmats").string();
    FakeUserInteraction ui;
    ui.AllowAnyMessage(Answer::Yes);
    ASSERT_TRUE(ProcessTmatsFile(&ui, voice, false, false));
    ASSERT_EQ(LoadStream(&ui, "PCMInChan1"), kLoadPcm);
    EXPECT_EQ(CountIdCounters(), 0);
    EXPECT_TRUE(ApplyMinorFrameCount(&ui, 4));
    EXPECT_TRUE(ApplyMinorFrameCount(&ui, 1));
    ThePcmStream().changed = true;
    ASSERT_TRUE(CommitChanges(&ui));
    const std::string saved = settings_.File("voice.tma");
    ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
    (void)CloseTmatsFile(nullptr, false);
    std::vector<std::string> expected = LinkFormatCommands(voice, "PCMInChan1");
    ASSERT_FALSE(expected.empty());
    expected.insert(expected.end(), {"P-#\\AEF\\N:0;", "P-#\\ADM\\N:0;"});  // counts always written
    std::vector<std::string> written = LinkFormatCommands(saved, "PCMInChan1");
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
    const std::string kitLog = settings_.File("kit-voice.log");
    (void)KitFrameCells(saved, kitLog, "PCMInChan1");
    EXPECT_EQ(ReadFileBytes(kitLog).find("ID Counter"), std::string::npos) << ReadFileBytes(kitLog);

    // PCM-3's minor frame is its sync pattern alone: its counter names word 1, beyond the frame.
    const std::string video = AnchorPath("samples/text/heim-d200f-iliad-video-pcm-g106-09.tmats").string();
    ASSERT_TRUE(ProcessTmatsFile(&ui, video, false, false));
    ASSERT_EQ(LoadStream(&ui, "PCM-3"), kLoadPcm);
    ASSERT_EQ(ThePcmStream().wordsPerMinorFrame, 1);
    ASSERT_TRUE(ApplyWordsPerMinorFrame(&ui, 4, true));
    ASSERT_TRUE(InsertBlankFwps(&ui, 0, 3));
    EXPECT_EQ(ThePcmStream().GetFwpType(1), kFwpIdCounterWord);
    const std::string label = GetLabelCell(1).text;
    ThePcmStream().changed = true;
    ASSERT_TRUE(CommitSaveAndReload(ui, settings_.File("video.tma"), "PCM-3"));
    EXPECT_EQ(ThePcmStream().GetFwpType(1), kFwpIdCounterWord);
    EXPECT_EQ(GetLabelCell(1).text, label);
    for (int fwp = 2; fwp < 4; ++fwp)
        EXPECT_EQ(ThePcmStream().GetFwpType(fwp), kFwpDataWord) << fwp;
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// Minor frame fragments measurement |m| of the list, |name|, at |words| (every-location method).
std::string MinorFrameFragments(int m, const char* name, const std::vector<int>& words)
{
    const std::string k = "-1-" + std::to_string(m);
    std::string text = "D-1\\MN" + k + ":" + name + ";\r\nD-1\\LT" + k + ":MFFR;\r\nD-1\\FMF\\N" + k + ":" +
                       std::to_string(words.size()) + ";\r\nD-1\\FMF1" + k + ":" + std::to_string(16 * words.size()) +
                       ";\r\nD-1\\FMF2" + k + ":E;\r\n";
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string at = k + "-" + std::to_string(i + 1) + ":";
        text += "D-1\\FMF6" + at + std::to_string(words[i]) + ";\r\nD-1\\FMF7" + at + "FW;\r\nD-1\\FMF9" + at +
                std::to_string(i + 1) + ";\r\n";
    }
    return text;
}

// A word/frame location in frame 1 alone makes its word a column of its own, and minor frame fragments
// on that word and others cannot be shown beside it (nor it beside them, read first). Whatever the
// order of the two measurements, each is either shown as the parser kit reads it or kept as the file has
// it (named in the log), and the save writes the kept one back unchanged, in the file's order: no
// measurement is shown with a part the save would drop, and the kit reads the save as it read the file.
TEST_F(LostLocationsTest, MinorFrameFragmentsOnAWordMadeAColumnAreShownWholeOrKept)
{
    const std::string wordFrame = WordFrameMeasurement(1, "MEASA", 8, 1, 0, 1);
    const std::string fragments = MinorFrameFragments(2, "MEASB", {6, 7, 8});
    const std::string swapped = WordFrameMeasurement(2, "MEASA", 8, 1, 0, 1) + MinorFrameFragments(1, "MEASB", {6, 7, 8});
    // The fragments kept for a location in frame 1 of word 6 read before them, and a range of some frames
    // over words 7 and 8 read after them: the kit, reading the fragments before the range, shows both. The
    // kept fragments' words stay plain words, so the range is kept too, and the save writes it after them.
    const std::string rangeAfter = WordFrameMeasurement(1, "MEASA", 6, 1, 0, 1) +
                                   MinorFrameFragments(2, "MEASB", {6, 7, 8}) +
                                   WordFrameLocations(3, "MEASC", {{{7, 1, 8, 2, 2, 8}}}, true);
    // The same with the range over word 6, which the location in frame 1 already made a column: the kit
    // makes a subframe of it only at the range, after the fragments.
    const std::string rangeOnTheColumn = WordFrameMeasurement(1, "MEASA", 6, 1, 0, 1) +
                                         MinorFrameFragments(2, "MEASB", {6, 7, 8}) +
                                         WordFrameLocations(3, "MEASC", {{{6, 0, 6, 2, 2, 8}}}, true);
    const struct {
        std::string measurements;
        size_t count;
        size_t shown;
    } cases[] = {{wordFrame + fragments, 2, 1}, {swapped, 2, 1}, {rangeAfter, 3, 1}, {rangeOnTheColumn, 3, 1}};
    for (const auto& [measurements, count, shownCount] : cases) {
        SCOPED_TRACE(measurements.substr(0, 40));
        TearDown();
        SetUp();
        const std::string source = settings_.File("order.tma");
        WriteFileBytes(source, PcmFileHead("09") + PcmFormatText(12, 8, 8) + PcmMeasurementsHead(static_cast<int>(count)) +
                                  measurements);
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Ok);
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        const std::string log = Log();
        const FrameCells input = KitFrameCells(source, settings_.File("kit-input.log"));
        ASSERT_EQ(input.size(), count) << ShowCells(input);
        const FrameCells shown = EditorFrameCells();
        for (const auto& [name, cells] : input) {
            if (shown.count(name) != 0) {
                EXPECT_EQ(shown.at(name), cells) << name << ": editor " << ShowCells(shown);
                continue;
            }
            EXPECT_NE(log.find("Not placed, kept as it stands: measurement '" + name + "'"), std::string::npos) << log;
        }
        EXPECT_EQ(shown.size(), shownCount) << "a word cannot show both: " << ShowCells(shown);

        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        (void)CommitSaveAndReload();
        EXPECT_EQ(EditorFrameCells(), shown);
        for (const auto& [name, cells] : input) {
            if (shown.count(name) == 0) {
                EXPECT_EQ(MeasurementCommands(ReadFileBytes(saved), name),
                          MeasurementCommands(ReadFileBytes(source), name));
            }
        }
        const FrameCells kit = KitFrameCells(saved, settings_.File("kit-saved.log"));
        EXPECT_EQ(kit, input) << "saved: " << ShowCells(kit) << "\ninput: " << ShowCells(input);
    }
}

// Initialize Undefined Measurements fills the plain words but not the column the program made for a
// location in frame 1 of a word that minor frame fragments kept as they stand also name: they fill its
// cells, and a location of another frame there would have the parser kit refuse them, saved after it.
TEST_F(LostLocationsTest, InitializeUndefinedMeasurementsFillsNoColumnOfAKeptMinorFrameWord)
{
    const std::string source = settings_.File("generate.tma");
    WriteFileBytes(source, PcmFileHead("09") + PcmFormatText(12, 8, 8) + PcmMeasurementsHead(2) +
                               WordFrameMeasurement(1, "MEASA", 8, 1, 0, 1) +
                               MinorFrameFragments(2, "MEASB", {6, 7, 8}));
    FakeUserInteraction ui;
    ui.AllowAnyMessage(Answer::Ok);
    ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    ASSERT_NE(Log().find("Not placed, kept as it stands: measurement 'MEASB'"), std::string::npos) << Log();
    const FrameCells input = KitFrameCells(source, settings_.File("kit-input.log"));
    ASSERT_EQ(input.count("MEASB"), 1u) << ShowCells(input);

    FakeUserInteraction generate;
    generate.Expect("This feature will create", Answer::Yes);
    generate.Expect("new measurement definitions were created.");
    EXPECT_NE(GenerateDataWordDefinitions(&generate, [](GeneratedMeasurementDefaults&) { return true; }), 0);
    EXPECT_TRUE(generate.AllExpectationsMet());
    const FrameCells shown = EditorFrameCells();
    EXPECT_EQ(shown.count("FWP0007_FN001"), 1u) << ShowCells(shown);
    for (const auto& [name, cells] : shown)
        for (const auto& [word, frame] : cells)
            EXPECT_FALSE(word == 8 && frame > 1) << name << " in frame " << frame << " of word 8";

    const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
    (void)CommitSaveAndReload();
    EXPECT_EQ(EditorFrameCells(), shown);
    FrameCells expected = shown;
    expected["MEASB"] = input.at("MEASB");
    const FrameCells kit = KitFrameCells(saved, settings_.File("kit-saved.log"));
    EXPECT_EQ(kit, expected) << "saved: " << ShowCells(kit) << "\nexpected: " << ShowCells(expected);
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// 16 words of 8 minor frames; the subframe SUBA (depth 7, ID counter SFID at word 3) is supercommutated
// over words 1 and 2, where the grid shows no word/frame location: MEASA (word 1 in frame 3 alone, and in
// every frame), MEASF (word 1 from frame 8, and in every frame), MEASG (word 1 in frame 5, word 2 in
// frame 6) and MEASH (word 2 in every frame) are kept as the file states them. MEASD is at word 5.
std::string SupercommutatedColumns(const char* edition)
{
    const bool ends = std::string(edition) >= "09";
    const auto every = [](int word) { return std::vector<WordFrameRange>{{word, 0, word, 1, 1, 8}}; };
    std::string format = PcmFormatText(16, 8, 8);
    const std::string counter = "P-1\\IDC1-1:1;";
    format.replace(format.find(counter), counter.size(), "P-1\\IDC1-1:3;");
    return PcmFileHead(edition) + format +
           "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBA;\r\nP-1\\SF2-1-1:2;\r\nP-1\\SF3-1-1:FI;\r\nP-1\\SF4-1-1-1:1;\r\n"
           "P-1\\SF5-1-1:1;\r\nP-1\\SF6-1-1:7;\r\n" +
           PcmMeasurementsHead(5) + "D-1\\MN-1-1:MEASD;\r\nD-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:5;\r\nD-1\\MFM-1-1:FW;\r\n" +
           WordFrameLocations(2, "MEASA", {{{1, 0, 1, 3, 0, 3}}, every(1)}, ends) +
           WordFrameLocations(3, "MEASF", {{{1, 0, 1, 8, 1, 8}}, every(1)}, ends) +
           WordFrameLocations(4, "MEASG", {{{1, 0, 1, 5, 0, 5}}, {{2, 0, 2, 6, 0, 6}}}, ends) +
           WordFrameLocations(5, "MEASH", {every(2)}, ends);
}

// The minor frames lowered to 2 under measurements kept as the file states them: each loses the
// locations that start beyond frame 2 (one left without any goes, its name let go) and keeps the others,
// ended at frame 2, so that the save states what the parser kit reads in the frames that remain. The
// question names them first (MEASH too where its end frame is written), ahead of the long list of
// measurements the grid shows losing rows (those Initialize Undefined Measurements made). What the grid
// shows comes back from the saved file.
TEST_F(LostLocationsTest, LoweringTheMinorFramesEndsTheLocationsOfMeasurementsKeptAsTheyStand)
{
    for (const char* edition : {"07", "09"}) {
        SCOPED_TRACE(edition);
        const bool ends = std::string(edition) == "09";
        TearDown();
        SetUp();
        const std::string source = settings_.File("kept.tma");
        WriteFileBytes(source, SupercommutatedColumns(edition));
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        for (const char* name : {"MEASA", "MEASF", "MEASG"})
            EXPECT_NE(Log().find("Not placed, kept as it stands: measurement '" + std::string(name) + "'"),
                      std::string::npos) << name << Log();
        FrameCells kit = KitFrameCells(source, settings_.File("kit-source.log"));
        EXPECT_EQ(kit["MEASA"], FramesOf(1, Frames(1, 1, 8)));
        EXPECT_EQ(kit["MEASG"], (std::set<std::pair<int, int>>{{1, 5}, {2, 6}}));

        FakeUserInteraction generate;
        generate.Expect("This feature will create", Answer::Yes);
        generate.Expect("new measurement definitions were created.");
        EXPECT_NE(GenerateDataWordDefinitions(&generate, [](GeneratedMeasurementDefaults&) { return true; }), 0);
        FakeUserInteraction lower;
        lower.Expect("Lowering the number of minor frames to 2 takes locations away from these measurements:\n\n"
                     "    MEASA\n    MEASF\n    MEASG\n" + std::string(ends ? "    MEASH\n" : "") +
                         "    FWP0001_FN003\n",
                     Answer::Yes);
        ASSERT_TRUE(ApplyMinorFrameCount(&lower, 2));
        EXPECT_TRUE(lower.AllExpectationsMet());
        EXPECT_EQ(MeasurementNameLinkNumber("MEASG"), 0);
        EXPECT_NE(MeasurementNameLinkNumber("MEASA"), 0);
        const FrameCells shown = EditorFrameCells();
        EXPECT_EQ(shown.at("MEASD"), FramesOf(5, {1, 2}));
        EXPECT_EQ(shown.count("MEASA"), 0u);

        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        const std::string log = CommitSaveAndReload();
        EXPECT_NE(log.find("Not placed, kept as it stands: measurement 'MEASA'"), std::string::npos) << log;
        EXPECT_NE(log.find("Not placed, kept as it stands: measurement 'MEASF'"), std::string::npos) << log;
        EXPECT_EQ(log.find("MEASG"), std::string::npos) << log;
        EXPECT_EQ(EditorFrameCells(), shown);
        const std::string written = ReadFileBytes(saved);
        for (const char* name : {"MEASA", "MEASF", "MEASH"}) {
            const std::string word = name == std::string("MEASH") ? "2" : "1";
            std::vector<std::string> expected{"D-1\\MN-1-#:" + std::string(name) + ";", "D-1\\LT-1-#:WDFR;",
                                              "D-1\\MML\\N-1-#:1;", "D-1\\MNF\\N-1-#-1:1;",
                                              "D-1\\WP-1-#-1-1:" + word + ";", "D-1\\WI-1-#-1-1:0;"};
            if (ends)
                expected.push_back("D-1\\EWP-1-#-1-1:" + word + ";");
            expected.insert(expected.end(), {"D-1\\FP-1-#-1-1:1;", "D-1\\FI-1-#-1-1:1;"});
            if (ends)
                expected.push_back("D-1\\EFP-1-#-1-1:2;");
            expected.push_back("D-1\\WFM-1-#-1-1:FW;");
            EXPECT_EQ(MeasurementCommands(written, name), expected) << written;
        }
        EXPECT_TRUE(MeasurementCommands(written, "MEASG").empty()) << written;
        const std::string kitLog = settings_.File("kit-saved.log");
        kit = KitFrameCells(saved, kitLog);
        EXPECT_EQ(kit["MEASA"], FramesOf(1, {1, 2})) << ReadFileBytes(kitLog);
        EXPECT_EQ(kit["MEASF"], FramesOf(1, {1, 2}));
        EXPECT_EQ(kit["MEASH"], FramesOf(2, {1, 2}));
        for (const char* name : {"MEASA", "MEASF", "MEASH"})
            kit.erase(name);
        EXPECT_EQ(kit, shown);
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// A word/frame measurement in frame 1 alone of plain word 6 makes that word a column, but a part of it on
// a supercommutated subframe's column is refused: the measurement is kept as the file states it, and so
// the grid keeps no column for it. Word 6 stays a plain word, where MEASD (minor frame supercommutated
// over words 6 and 7) is shown; Initialize Undefined Measurements fills words, not a column the file
// never had, and the save states no subframe but SUBA: the parser kit reads every measurement of the
// input as it did.
TEST_F(LostLocationsTest, AColumnMadeForAMeasurementKeptAsItStandsIsGivenBack)
{
    struct Case {
        const char* title;
        std::vector<std::vector<WordFrameRange>> locations;
    };
    const Case cases[] = {
        {"a second location on the subframe's column", {{{6, 0, 6, 1, 0, 1}}, {{1, 0, 1, 1, 1, 8}}}},
        {"a second fragment on the subframe's column", {{{6, 0, 6, 1, 0, 1}, {1, 0, 1, 1, 0, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        std::string format = PcmFormatText(16, 8, 8);
        const std::string counter = "P-1\\IDC1-1:1;";
        format.replace(format.find(counter), counter.size(), "P-1\\IDC1-1:3;");
        const std::string source = settings_.File("column.tma");
        WriteFileBytes(source, PcmFileHead("07") + format +
                                   "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBA;\r\nP-1\\SF2-1-1:2;\r\nP-1\\SF3-1-1:FI;\r\n"
                                   "P-1\\SF4-1-1-1:1;\r\nP-1\\SF5-1-1:1;\r\nP-1\\SF6-1-1:7;\r\n" +
                                   PcmMeasurementsHead(3) +
                                   "D-1\\MN-1-1:MEASB;\r\nD-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:5;\r\nD-1\\MFM-1-1:FW;\r\n" +
                                   WordFrameLocations(2, "MEASC", c.locations, false) +
                                   "D-1\\MN-1-3:MEASD;\r\nD-1\\LT-1-3:MFSC;\r\nD-1\\MFS\\N-1-3:2;\r\n"
                                   "D-1\\MFS1-1-3:I;\r\nD-1\\MFS2-1-3:6;\r\nD-1\\MFS3-1-3:FW;\r\nD-1\\MFS4-1-3:1;\r\n");
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Ok);
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        EXPECT_NE(Log().find("Not placed, kept as it stands: measurement 'MEASC'"), std::string::npos) << Log();
        EXPECT_EQ(ThePcmStream().GetFwpType(6), kFwpDataWord);
        const FrameCells input = KitFrameCells(source, settings_.File("kit-input.log"));
        ASSERT_EQ(input.size(), 3u) << ShowCells(input);
        FrameCells shown = EditorFrameCells();
        EXPECT_EQ(shown["MEASD"], input.at("MEASD"));

        FakeUserInteraction generate;
        generate.Expect("This feature will create", Answer::Yes);
        generate.Expect("new measurement definitions were created.");
        EXPECT_NE(GenerateDataWordDefinitions(&generate, [](GeneratedMeasurementDefaults&) { return true; }), 0);
        shown = EditorFrameCells();
        EXPECT_EQ(shown["MEASD"], input.at("MEASD"));

        const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
        const std::string log = CommitSaveAndReload();
        EXPECT_NE(log.find("Not placed, kept as it stands: measurement 'MEASC'"), std::string::npos) << log;
        EXPECT_EQ(log.find("MEASD"), std::string::npos) << log;
        EXPECT_EQ(EditorFrameCells(), shown);
        const std::string written = ReadFileBytes(saved);
        const auto subframeCommands = [](const std::string& text) {
            std::vector<std::string> commands;
            for (size_t at = text.find("P-1\\SF"); at != std::string::npos; at = text.find("P-1\\SF", at + 1))
                commands.push_back(text.substr(at, text.find(';', at) - at));
            return commands;
        };
        EXPECT_EQ(subframeCommands(written), subframeCommands(ReadFileBytes(source))) << written;
        EXPECT_EQ(MeasurementCommands(written, "MEASC"), MeasurementCommands(ReadFileBytes(source), "MEASC"));
        const std::string kitLog = settings_.File("kit-saved.log");
        FrameCells kit = KitFrameCells(saved, kitLog);
        EXPECT_EQ(ReadFileBytes(kitLog).find("Unable"), std::string::npos) << ReadFileBytes(kitLog);
        for (const auto& [name, cells] : input)
            EXPECT_EQ(kit[name], cells) << name << ": saved " << ShowCells(kit);
        kit.erase("MEASC");
        EXPECT_EQ(kit, shown) << "saved: " << ShowCells(kit) << "\nshown: " << ShowCells(shown);
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// The locations of |name| as the editor holds them.
size_t LocationCount(const char* name)
{
    int fwp = 0;
    int frame = 0;
    const MeasurementLocation* record = FindNextLocation(name, nullptr, &fwp, &frame, 0);
    const WordFrameDefinition* definition = record != nullptr ? GetWordFrameDefinition(record->wordFrameIndex) : nullptr;
    return definition != nullptr ? definition->locations.size() : 0;
}

// Locations may repeat cells (a word move parts a range into one location per word, beside locations on
// the same words): a measurement of more locations than the frame has cells is read, saved and read again
// with every one, as the parser kit reads it.
TEST_F(LostLocationsTest, MoreLocationsThanTheFrameHasCellsAreEachRead)
{
    const std::vector<std::vector<WordFrameRange>> locations(6, std::vector<WordFrameRange>{{2, 0, 2, 1, 0, 1}});
    const std::string text = PcmFileHead("09") + PcmFormatText(4, 1, 0) + PcmMeasurementsHead(1) +
                             WordFrameLocations(1, "MEASA", locations, true);
    OpenText(text);
    EXPECT_EQ(LocationCount("MEASA"), 6u);
    const std::string saved = settings_.File("saved-" + std::to_string(saves_ + 1) + ".tma");
    EXPECT_EQ(CommitSaveAndReload(), "");
    EXPECT_EQ(LocationCount("MEASA"), 6u);
    EXPECT_NE(ReadFileBytes(saved).find("D-1\\MML\\N-1-1:6;"), std::string::npos);
    EXPECT_EQ(KitFrameCells(saved, settings_.File("kit-saved.log")), EditorFrameCells());
}

}  // namespace
}  // namespace vexa::test
