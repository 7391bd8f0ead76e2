// tests/pcm/subframe_definition_test.cpp: the checks of an edited subframe definition and what applying it does.
#include "pcm/subframe_definition.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "pcm/id_counters.h"
#include "pcm/pcm_grid_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

using SubframeSaveTest = PcmGridFixture;

SubframeDefinition Definition(const char* name, const char* supercom, const char* kind, const char* interval,
                              const char* depth)
{
    SubframeDefinition record;
    record.name = name;
    record.supercommutation = supercom;
    record.locationDefinition = kind;
    record.locationInterval = interval;
    record.depth = depth;
    return record;
}

// One fragment of a subframe fragmented measurement: its subframe, position and fragment number.
struct SubframeFragment {
    const char* subframe;
    int position;
    int number;
};

// A 106-07 file of link LINK: 12 words in 8 minor frames, the ID counter SFID at word 1 and two subframes of
// depth 4, SUB2 supercommutated at words 5 and 7 (positions 2r-1 and 2r in row r) and SUB3 at word 10, with
// the subframe fragmented measurements |measurements| (a name and its fragments, each subframe's in a row).
std::string SubframeFragmentsFile(const std::vector<std::pair<std::string, std::vector<SubframeFragment>>>& measurements)
{
    std::string text =
        PcmFileHead("07") + PcmFormatText(12, 8, 8) +
        "P-1\\SF\\N-1:2;\r\nP-1\\SF1-1-1:SUB2;\r\nP-1\\SF2-1-1:2;\r\nP-1\\SF3-1-1:FI;\r\nP-1\\SF4-1-1-1:5;\r\n"
        "P-1\\SF5-1-1:2;\r\nP-1\\SF6-1-1:4;\r\nP-1\\SF1-1-2:SUB3;\r\nP-1\\SF2-1-2:NO;\r\nP-1\\SF4-1-2-1:10;\r\n"
        "P-1\\SF6-1-2:4;\r\n" +
        PcmMeasurementsHead(static_cast<int>(measurements.size()));
    for (size_t m = 0; m < measurements.size(); ++m) {
        const auto& [name, fragments] = measurements[m];
        const std::string k = "-1-" + std::to_string(m + 1);
        std::vector<std::string> subframes;
        std::set<int> numbers;
        for (const SubframeFragment& f : fragments) {
            numbers.insert(f.number);
            if (std::find(subframes.begin(), subframes.end(), f.subframe) == subframes.end())
                subframes.push_back(f.subframe);
        }
        text += "D-1\\MN" + k + ":" + name + ";\r\nD-1\\LT" + k + ":SFFR;\r\nD-1\\FSF\\N" + k + ":" +
                std::to_string(numbers.size()) + ";\r\nD-1\\FSF1" + k + ":" + std::to_string(16 * numbers.size()) +
                ";\r\nD-1\\FSF2\\N" + k + ":" + std::to_string(subframes.size()) + ";\r\n";
        for (size_t j = 0; j < subframes.size(); ++j) {
            const std::string kj = k + "-" + std::to_string(j + 1);
            text += "D-1\\FSF3" + kj + ":" + subframes[j] + ";\r\nD-1\\FSF4" + kj + ":E;\r\n";
            int i = 0;
            for (const SubframeFragment& f : fragments) {
                if (subframes[j] != f.subframe)
                    continue;
                const std::string kji = kj + "-" + std::to_string(++i) + ":";
                text += "D-1\\FSF8" + kji + std::to_string(f.position) + ";\r\nD-1\\FSF9" + kji + "FW;\r\nD-1\\FSF10" +
                        kji + (f.number == 1 ? "M" : "L") + ";\r\nD-1\\FSF11" + kji + std::to_string(f.number) + ";\r\n";
            }
        }
    }
    return text;
}

TEST_F(SubframeSaveTest, RefusedDefinitionsSayWhyAndChangeNothing)
{
    struct Case {
        const char* what;
        SubframeDefinition edited;
        std::optional<std::vector<int>> everyLocation;
        const char* message;  // null: refused without a message
    };
    const Case kCases[] = {
        {"no name", Definition("", "NO", "NA", "0", "4"), {}, "You must enter a name for this subframe."},
        {"name of another subframe", Definition("SUB2", "NO", "NA", "0", "4"), {}, "This name already exists."},
        {"depth 0", Definition("SUB1", "NO", "NA", "0", "0"), {}, "You must specify a depth greater than zero."},
        {"depth beyond the frames", Definition("SUB1", "NO", "NA", "0", "16"), {}, "number of minor frames (8)"},
        {"depth not dividing the counter's 8", Definition("SUB1", "NO", "NA", "0", "3"), {}, "'SFID' (8) evenly"},
        {"100 locations", Definition("SUB1", "100", "FI", "1", "4"), {}, "between 1 and 99."},
        {"interval 0", Definition("SUB1", "2", "FI", "0", "4"), {}, "between 1 and 9999."},
        {"second location in SUB2", Definition("SUB1", "2", "FI", "2", "4"), {}, "Position 12 belongs to another"},
        {"second location holds CURR", Definition("SUB1", "2", "FI", "1", "4"), {}, "Position 11 already holds"},
        {"second location holds an asynchronous format", Definition("SUB1", "2", "FI", "8", "4"), {},
         "Position 18 already holds"},
        {"every location holding an asynchronous format", Definition("SUB1", "2", "EL", "0", "4"),
         std::vector<int>{10, 18}, "Position 18 already holds"},
        {"third location beyond the frame", Definition("SUB1", "3", "FI", "9", "4"), {}, "Position 28 lies beyond"},
        {"every location beyond the frame", Definition("SUB1", "2", "EL", "0", "4"), std::vector<int>{10, 25},
         "Values must range from 1 to 19"},
        {"every location in SUB2", Definition("SUB1", "2", "EL", "0", "4"), std::vector<int>{10, 14},
         "Position 14 belongs to another"},
        {"every location holding GPS", Definition("SUB1", "2", "EL", "0", "4"), std::vector<int>{15, 10},
         "Position 15 already holds"},
        {"own word not listed", Definition("SUB1", "1", "EL", "0", "4"), std::vector<int>{19},
         "Position 10 must be one of the locations"},
        {"every location without a list", Definition("SUB1", "2", "EL", "0", "4"), {}, nullptr},
    };
    LoadAllTypes();
    const SubframeDefinition current = *GetSubframeEntry(10);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        FakeUserInteraction ui;
        if (c.message != nullptr)
            ui.Expect(c.message);
        EXPECT_FALSE(ValidateAndSaveSubframe(&ui, 10, c.edited, current,
                                             c.everyLocation ? &*c.everyLocation : nullptr));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(GetSubframeEntry(10)->depth, "4");
        EXPECT_EQ(ThePcmStream().GetFwpType(19), kFwpDataWord);
    }
}

// An ID counter word is no location of a subframe: the counter would be saved without its word
// (message 211).
TEST_F(SubframeSaveTest, AnIdCounterWordIsNoLocation)
{
    LoadAllTypes();
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 19));
    const SubframeDefinition current = *GetSubframeEntry(10);
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "every location" : "first word and interval");
        FakeUserInteraction ui;
        ui.Expect("Unable to add subframe 'SUB1' to frame word position 19. This frame word position is defined as "
                  "an ID Counter.");
        const std::vector<int> every{10, 19};
        EXPECT_FALSE(ValidateAndSaveSubframe(&ui, 10, Definition("SUB1", "2", listed ? "EL" : "FI", "9", "4"), current,
                                             listed ? &every : nullptr));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(ThePcmStream().GetFwpType(19), kFwpIdCounterWord);
        EXPECT_EQ(ThePcmStream().GetFwpType(10), kFwpSubframeColumn);
    }
}

// The locations of a supercommutated subframe run from its first column, whichever column its definition
// is edited from: a rename from SUB2's second column (14) keeps columns 12 and 14, where a spread from 14
// took word 16 and released word 12. A definition that would leave the edited column out is refused
// (message 348).
TEST_F(SubframeSaveTest, ASupercommutatedSubframeEditedFromALaterColumnKeepsItsColumns)
{
    LoadAllTypes();
    const auto places = [] {
        std::vector<std::vector<int>> all;
        for (const char* name : {"FLOW", "FUEL"}) {
            std::vector<int> fwps;
            std::vector<int> frames;
            (void)ListLocationPositions(name, &fwps, &frames, 0);
            all.push_back(fwps);
            all.push_back(frames);
        }
        return all;
    };
    const auto before = places();
    const SubframeDefinition current = *GetSubframeEntry(14);
    FakeUserInteraction ui;
    ui.Expect("Frame Word Position 14 must be one of the locations");
    EXPECT_FALSE(ValidateAndSaveSubframe(&ui, 14, Definition("SUB2", "1", "FI", "2", "4"), current, nullptr));
    EXPECT_TRUE(ui.AllExpectationsMet());
    ASSERT_TRUE(ValidateAndSaveSubframe(&ui, 14, Definition("SUBX", "2", "FI", "2", "4"), current, nullptr));
    const PcmStream& s = ThePcmStream();
    for (const int fwp : {12, 14}) {
        EXPECT_EQ(s.GetFwpType(fwp), kFwpSubframeColumn) << fwp;
        EXPECT_EQ(GetSubframeEntry(fwp)->name, "SUBX") << fwp;
    }
    EXPECT_EQ(s.GetFwpType(16), kFwpDataWord);
    EXPECT_EQ(FindSubframeFwp("SUBX", 1), 12);
    EXPECT_EQ(places(), before);
}

TEST_F(SubframeSaveTest, ASupercommutatedDefinitionSpreadsItsCellsOverItsLocations)
{
    LoadAllTypes();
    const SubframeDefinition current = *GetSubframeEntry(10);
    ASSERT_TRUE(ValidateAndSaveSubframe(nullptr, 10, Definition("SUB1", "2", "FI", "9", "4"), current, nullptr));
    PcmStream& s = ThePcmStream();
    EXPECT_EQ(s.GetFwpType(19), kFwpSubframeColumn);
    EXPECT_EQ(GetSubframeEntry(19)->name, "SUB1");
    for (int fwp : {10, 19}) {
        SCOPED_TRACE(fwp);
        const MeasurementLocation* rpm = GetCellByIndex(fwp, 2);
        ASSERT_NE(rpm, nullptr);
        EXPECT_EQ(rpm->name, "RPM");
        EXPECT_EQ(rpm->locationType, "SFSC");
        EXPECT_EQ(rpm->locationDefinition, "E");
        EXPECT_EQ(rpm->locationCount, 2);
    }
    // Back to a single location: word 19 is a plain word again (RPM loses that location, after a
    // question) and RPM a plain subframe location.
    FakeUserInteraction ui;
    ui.Expect("subframe 'SUB1' takes locations away from these measurements:\n\n    RPM\n", Answer::Yes);
    ASSERT_TRUE(ValidateAndSaveSubframe(&ui, 10, Definition("SUB1", "NO", "NA", "0", "8"), *GetSubframeEntry(10),
                                        nullptr));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(s.GetFwpType(19), kFwpDataWord);
    EXPECT_EQ(GetCellByIndex(10, 2)->locationType, "SF");
    EXPECT_EQ(GetCellByIndex(10, 2)->locationCount, 0);
    ASSERT_EQ(s.fwps[10].rows.size(), 8u);  // the new depth: rows 5..8 added as subframe rows
    EXPECT_EQ(GetCellByIndex(10, 7)->locationType, "SF");
    EXPECT_TRUE(GetCellByIndex(10, 7)->name.empty());
}

// A subframe widened by a column: the new column takes a copy of the first one, the columns it had
// keep their own cells, and the supercommutated measurements count the cells they hold.
TEST_F(SubframeSaveTest, ANewColumnTakesACopyAndTheOldColumnsKeepTheirCells)
{
    LoadAllTypes();
    const std::vector<int> every{12, 14, 19};
    FakeUserInteraction ui;  // nothing is lost: no question
    ASSERT_TRUE(ValidateAndSaveSubframe(&ui, 12, Definition("SUB2", "3", "EL", "0", "4"), *GetSubframeEntry(12),
                                        &every));
    EXPECT_EQ(GetSubframeEntry(19)->name, "SUB2");
    struct Cell {
        int fwp;
        int row;
        const char* name;  // "" for an empty cell
    };
    const Cell kCells[] = {
        {12, 1, "FLOW"}, {12, 2, "FLOW"}, {12, 3, "FUEL"}, {12, 4, ""},      // column 12 as loaded
        {14, 1, "TORQ"}, {14, 2, ""},     {14, 3, "FUEL"}, {14, 4, "TORQ"},  // column 14 keeps its own
        {19, 1, "FLOW"}, {19, 2, "FLOW"}, {19, 3, "FUEL"}, {19, 4, ""},      // the new column: column 12's
    };
    for (const Cell& c : kCells) {
        SCOPED_TRACE(testing::Message() << c.fwp << "/" << c.row);
        const MeasurementLocation* cell = GetCellByIndex(c.fwp, c.row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->name, c.name);
    }
    EXPECT_EQ(GetCellByIndex(14, 3)->fragmentPosition, 2);
    EXPECT_EQ(GetCellByIndex(14, 4)->locationCount, 2);  // TORQ: still its two cells
    // FLOW holds four cells now, no longer one interval apart in the three columns.
    EXPECT_EQ(GetCellByIndex(19, 2)->locationCount, 4);
    EXPECT_EQ(GetCellByIndex(12, 1)->locationDefinition, "E");
}

// A list of locations without word 14: TORQ and FUEL (its second fragment) lose cells there. The
// question names them; No keeps everything, Yes releases word 14 and lets both go.
TEST_F(SubframeSaveTest, ARenamedSubframeWithAListOfLocations)
{
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        TearDown();
        SetUp();
        LoadAllTypes();
        const SubframeDefinition current = *GetSubframeEntry(12);
        const std::vector<int> every{12, 19};
        FakeUserInteraction ui;
        ui.Expect("subframe 'SUB2' takes locations away from these measurements:\n\n    TORQ\n    FUEL\n\n", answer);
        EXPECT_EQ(ValidateAndSaveSubframe(&ui, 12, Definition("SUB2B", "2", "EL", "0", "4"), current, &every),
                  answer == Answer::Yes);
        EXPECT_TRUE(ui.AllExpectationsMet());
        if (answer == Answer::No) {
            EXPECT_EQ(ThePcmStream().GetFwpType(14), kFwpSubframeColumn);
            EXPECT_EQ(ThePcmStream().GetFwpType(19), kFwpDataWord);
            EXPECT_EQ(GetCellByIndex(14, 1)->name, "TORQ");
            EXPECT_EQ(GetCellByIndex(14, 3)->name, "FUEL");
            EXPECT_TRUE(IsSubframeNameInUse("SUB2"));
            continue;
        }
        EXPECT_EQ(ThePcmStream().GetFwpType(14), kFwpDataWord);  // its old second location is released
        EXPECT_EQ(GetSubframeEntry(19)->name, "SUB2B");
        EXPECT_EQ(GetCellByIndex(19, 1)->name, "FLOW");
        EXPECT_FALSE(IsSubframeNameInUse("SUB2"));
        for (const char* gone : {"TORQ", "FUEL"}) {
            int fwp = 0;
            int frame = 0;
            EXPECT_EQ(FindNextLocation(gone, nullptr, &fwp, &frame, 0), nullptr) << gone;
        }
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// Moving a subframe to another ID counter takes every one of its columns along, frees its old slot
// and reuses a free slot of the target; a move that cannot happen changes nothing.
TEST_F(SubframeSaveTest, MovingASubframeToAnotherIdCounter)
{
    LoadAllTypes();
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 19));
    const int second = s.GetFwpIdCounterIndex(19);
    ASSERT_EQ(second, 1);

    ASSERT_TRUE(MoveSubframeToIdCounter(nullptr, 14, *GetSubframeEntry(14), second));
    for (int fwp : {12, 14}) {
        SCOPED_TRACE(fwp);
        EXPECT_EQ(s.GetFwpIdCounterIndex(fwp), second);
        EXPECT_EQ(s.GetFwpSubframeIndex(fwp), 0);
        EXPECT_EQ(GetSubframeEntry(fwp)->name, "SUB2");
        EXPECT_EQ(GetSubframeEntry(fwp)->supercommutation, "2");
    }
    EXPECT_TRUE(s.idCounters[0].subframes[1].name.empty());  // a free slot now
    EXPECT_EQ(s.GetFwpIdCounterIndex(10), 0);                // SUB1 stays where it was
    EXPECT_EQ(GetSubframeEntry(10)->name, "SUB1");

    // Back again: the first free slot of the first counter is taken.
    ASSERT_TRUE(MoveSubframeToIdCounter(nullptr, 12, *GetSubframeEntry(12), 0));
    EXPECT_EQ(s.GetFwpSubframeIndex(12), 1);
    EXPECT_EQ(s.GetFwpSubframeIndex(14), 1);
    EXPECT_TRUE(s.idCounters[static_cast<size_t>(second)].subframes[0].name.empty());

    struct Case {
        const char* what;
        int fwp;
        int counter;
    };
    const Case kRefused[] = {
        {"same ID counter", 10, 0}, {"no such ID counter", 10, 7}, {"negative index", 10, -1},
        {"plain data word", 11, second}};
    for (const Case& c : kRefused) {
        SCOPED_TRACE(c.what);
        const SubframeDefinition record = GetSubframeEntry(10) ? *GetSubframeEntry(10) : SubframeDefinition();
        EXPECT_FALSE(MoveSubframeToIdCounter(nullptr, c.fwp, record, c.counter));
        EXPECT_EQ(s.GetFwpIdCounterIndex(10), 0);
        EXPECT_EQ(s.GetFwpSubframeIndex(10), 0);
        EXPECT_EQ(s.GetFwpType(11), kFwpDataWord);
    }
}

TEST_F(SubframeSaveTest, NoMoveIntoAFullIdCounter)
{
    LoadAllTypes();
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 19));
    IdCounterDefinition& full = s.idCounters[1];
    full.subframes.resize(9999);
    for (size_t i = 0; i < full.subframes.size(); ++i)
        full.subframes[i].name = "F" + std::to_string(i);
    FakeUserInteraction ui;
    ui.Expect("PCM format too big");
    EXPECT_FALSE(MoveSubframeToIdCounter(&ui, 10, *GetSubframeEntry(10), 1));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(s.GetFwpIdCounterIndex(10), 0);
    EXPECT_EQ(GetSubframeEntry(10)->name, "SUB1");
    EXPECT_EQ(full.subframes.size(), 9999u);
}


// Supercommutation turned off keeps one column of the subframe, whose rows are minor frames of their own: a
// fragmented measurement keeping two fragment numbers there would have its fragments in different minor
// frames of one word, which the file cannot state: that is refused, naming it. One fragment number met in
// several rows is a sample in each, and stays; a measurement that loses a fragment with the other columns
// is named in the question and goes whole. What is accepted reopens as the window shows it, as the parser
// kit reads it.
TEST_F(SubframeSaveTest, SupercommutationOffKeepsEverySubframeFragmentedMeasurementStatable)
{
    struct Case {
        const char* title;
        std::vector<SubframeFragment> fragments;  // of measurement SFF
        const char* message;                      // the refusal or the question
        bool accepted;
        bool kept;
    };
    const Case cases[] = {
        {"fragments 1 and 2 in rows 3 and 4 of word 5", {{"SUB2", 5, 1}, {"SUB2", 7, 2}},
         "Subframe 'SUB2' can not take this definition: measurement 'SFF' would have more than one fragment in "
         "different frames of frame word position 5.",
         false, true},
        {"fragment 1 in rows 1 and 3 of word 5, fragment 2 in SUB3", {{"SUB2", 1, 1}, {"SUB2", 5, 1}, {"SUB3", 1, 2},
                                                                     {"SUB3", 3, 2}},
         nullptr, true, true},
        {"fragments 1 and 2 in row 2 of words 5 and 7", {{"SUB2", 3, 1}, {"SUB2", 4, 2}},
         "takes locations away from these measurements:\n\n    SFF\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, SubframeFragmentsFile({{"SFF", c.fragments}}));
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        const FrameCells before = EditorFrameCells();
        ASSERT_EQ(before.count("SFF"), 1u) << ShowCells(before);
        if (c.message != nullptr)
            ui.Expect(c.message, Answer::Yes);
        const SubframeDefinition current = *GetSubframeEntry(5);
        EXPECT_EQ(ValidateAndSaveSubframe(&ui, 5, Definition("SUB2", "NO", "NA", "0", "4"), current, nullptr),
                  c.accepted);
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(GetSubframeEntry(5)->supercommutation, c.accepted ? "NO" : "2");
        const FrameCells shown = EditorFrameCells();
        if (c.kept)
            EXPECT_EQ(shown, before) << ShowCells(shown);
        else
            EXPECT_EQ(shown.count("SFF"), 0u) << ShowCells(shown);

        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
        EXPECT_EQ(Log(), "");
        ExpectReadBackAsShown(shown, saved);
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A subframe of word 4 (24 bits) made supercommutated over word 9 (12 bits) by a list of locations:
// the new column takes a copy of word 4's rows, each mask in the 12-bit word with its bits kept from the
// least significant one, as both readers take a mask of another length. A mask with set bits the shorter
// word cannot hold, or one stated once for several positions by first and interval, refuses the
// definition, naming the measurement.
TEST_F(SubframeSaveTest, ANewColumnOfAnotherLengthTakesMasksThatFitIt)
{
    struct Case {
        const char* title;
        std::string measurement;  // of SUBA, list position 1
        bool accepted;
    };
    const std::string sf = "D-1\\MN-1-1:MEASA;\r\nD-1\\MN1-1-1:DE;\r\nD-1\\MN2-1-1:D;\r\nD-1\\MN3-1-1:D;\r\n"
                           "D-1\\LT-1-1:SF;\r\nD-1\\SF1-1-1:SUBA;\r\nD-1\\SF2-1-1:2;\r\nD-1\\SFM-1-1:";
    const std::string sfsc = "D-1\\MN-1-1:MEASA;\r\nD-1\\MN1-1-1:DE;\r\nD-1\\MN2-1-1:D;\r\nD-1\\MN3-1-1:D;\r\n"
                             "D-1\\LT-1-1:SFSC;\r\nD-1\\SFS1-1-1:SUBA;\r\nD-1\\SFS\\N-1-1:2;\r\nD-1\\SFS2-1-1:I;\r\n"
                             "D-1\\SFS3-1-1:1;\r\nD-1\\SFS5-1-1:2;\r\nD-1\\SFS4-1-1:";
    const Case cases[] = {
        {"low bits", sf + "000000000000111111111111;\r\n", true},
        {"every bit", sf + "111111111111111111111111;\r\n", true},
        {"FW", sf + "FW;\r\n", true},
        {"high bits", sf + "111111111111000000000000;\r\n", false},
        {"one mask by interval", sfsc + "000000000000000011111111;\r\n", false},
        {"FW by interval", sfsc + "FW;\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string format = PcmFormatText(12, 8, 4);
        format.replace(format.find("P-1\\MF2:192;"), 12, "P-1\\MF2:196;");
        const std::string source = settings_.File("lengths.tma");
        WriteFileBytes(source, PcmFileHead("07") + format +
                                   "P-1\\MFW1-1:4;\r\nP-1\\MFW2-1:24;\r\nP-1\\MFW1-2:9;\r\nP-1\\MFW2-2:12;\r\n"
                                   "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBA;\r\nP-1\\SF2-1-1:NO;\r\nP-1\\SF4-1-1-1:4;\r\n"
                                   "P-1\\SF6-1-1:4;\r\n" + PcmMeasurementsHead(1) + c.measurement);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
        ASSERT_EQ(ThePcmStream().GetFwpWordLength(9), 12);
        const FrameMasks before = EditorFrameMasks();
        ASSERT_EQ(before.count("MEASA"), 1u);
        if (!c.accepted)
            ui.Expect("Subframe 'SUBA' can not take this definition: the bit mask of measurement 'MEASA', in a word of "
                      "24 bits at frame word position 4, does not fit the word of 12 bits at frame word position 9.",
                      Answer::Ok);
        const std::vector<int> every{4, 9};
        EXPECT_EQ(ValidateAndSaveSubframe(&ui, 4, Definition("SUBA", "2", "EL", "0", "4"), *GetSubframeEntry(4),
                                          &every),
                  c.accepted);
        EXPECT_TRUE(ui.AllExpectationsMet());
        const FrameMasks shown = EditorFrameMasks();
        if (!c.accepted) {
            EXPECT_EQ(ThePcmStream().GetFwpType(9), kFwpDataWord);
            EXPECT_EQ(shown, before) << ShowMasks(shown);
            (void)CloseTmatsFile(nullptr, false);
            continue;
        }
        // Both columns hold the measurement, each mask within its word's bits.
        ThePcmStream().changed = true;  // as the dialog's OK marks it
        ASSERT_EQ(shown.at("MEASA").size(), 2 * before.at("MEASA").size()) << ShowMasks(shown);
        for (const auto& [place, mask] : shown.at("MEASA")) {
            const uint64_t word = (uint64_t{1} << ThePcmStream().GetFwpWordLength(place.first)) - 1;
            EXPECT_EQ(mask & ~word, 0u) << ShowMasks(shown);
            EXPECT_NE(mask, 0u) << ShowMasks(shown);
        }
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
        EXPECT_EQ(Log(), "");
        EXPECT_EQ(EditorFrameMasks(), shown) << ShowMasks(EditorFrameMasks());
        EXPECT_EQ(KitFrameMasks(saved, settings_.File("kit.log")), shown)
            << ShowMasks(KitFrameMasks(saved, settings_.File("kit.log")));
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A word/frame measurement in a subframe's column: no supercommutated subframe can hold it (the file
// places no word/frame location there, and both readers refuse it), so a definition that makes the
// subframe supercommutated is refused, naming it, and the grid stays as it was.
TEST_F(SubframeSaveTest, AWordFrameMeasurementKeepsItsSubframeSingle)
{
    const std::string source = settings_.File("word_frame.tma");
    WriteFileBytes(source, PcmFileHead("07") + PcmFormatText(12, 8, 4) +
                               "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBA;\r\nP-1\\SF2-1-1:NO;\r\nP-1\\SF4-1-1-1:4;\r\n"
                               "P-1\\SF6-1-1:4;\r\n" + PcmMeasurementsHead(1) +
                               WordFrameMeasurement(1, "WF", 4, 2, 4, -1));
    FakeUserInteraction ui;
    ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    ASSERT_EQ(Log(), "");
    const FrameCells before = EditorFrameCells();
    ASSERT_EQ(before.count("WF"), 1u) << ShowCells(before);
    ui.Expect("Unable to define measurement 'WF'. Measurements defined using the 'Word/Frame' method, can not be "
              "assigned to supercommutated subframes. Frame word position 4 is part of supercommutated subframe "
              "'SUBA'.",
              Answer::Ok);
    const std::vector<int> every{4, 9};
    EXPECT_FALSE(
        ValidateAndSaveSubframe(&ui, 4, Definition("SUBA", "2", "EL", "0", "4"), *GetSubframeEntry(4), &every));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(GetSubframeEntry(4)->supercommutation, "NO");
    EXPECT_EQ(ThePcmStream().GetFwpType(9), kFwpDataWord);
    EXPECT_EQ(EditorFrameCells(), before) << ShowCells(EditorFrameCells());
}

// Two measurements share a cell of a subframe made supercommutated by a list of locations: the new column
// takes a copy of both, and each of them, not the cell's first alone, states its positions in every column.
TEST_F(SubframeSaveTest, EveryMeasurementOfACellSpreadsOverTheNewColumns)
{
    const std::string sf = "D-1\\MN1-1-%d:DE;\r\nD-1\\MN2-1-%d:D;\r\nD-1\\MN3-1-%d:D;\r\nD-1\\LT-1-%d:SF;\r\n"
                           "D-1\\SF1-1-%d:SUBA;\r\nD-1\\SF2-1-%d:2;\r\nD-1\\SFM-1-%d:FW;\r\n";
    std::string measurements = PcmMeasurementsHead(2);
    for (const auto& [m, name] : {std::pair{1, "FIRST"}, std::pair{2, "SECOND"}}) {
        std::string text = "D-1\\MN-1-" + std::to_string(m) + ":" + name + ";\r\n" + sf;
        for (size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d"))
            text.replace(at, 2, std::to_string(m));
        measurements += text;
    }
    const std::string source = settings_.File("shared.tma");
    WriteFileBytes(source, PcmFileHead("07") + PcmFormatText(12, 8, 4) +
                               "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBA;\r\nP-1\\SF2-1-1:NO;\r\nP-1\\SF4-1-1-1:4;\r\n"
                               "P-1\\SF6-1-1:4;\r\n" + measurements);
    FakeUserInteraction ui;
    ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    ASSERT_EQ(Log(), "");
    const FrameCells before = EditorFrameCells();
    ASSERT_EQ(before.at("FIRST"), before.at("SECOND")) << ShowCells(before);
    const std::vector<int> every{4, 9};
    ASSERT_TRUE(ValidateAndSaveSubframe(&ui, 4, Definition("SUBA", "2", "EL", "0", "4"), *GetSubframeEntry(4), &every));
    ThePcmStream().changed = true;  // as the dialog's OK marks it
    const FrameCells shown = EditorFrameCells();
    const std::set<std::pair<int, int>> cells{{4, 2}, {4, 6}, {9, 2}, {9, 6}};
    EXPECT_EQ(shown.at("FIRST"), cells) << ShowCells(shown);
    EXPECT_EQ(shown.at("SECOND"), cells) << ShowCells(shown);
    const std::string saved = settings_.File("saved.tma");
    ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
    EXPECT_EQ(Log(), "");
    ExpectReadBackAsShown(shown, saved);
}

}  // namespace
}  // namespace vexa::test
