// tests/pcm/pcm_lost_locations_test.cpp: edits of the format that keep, or take away after asking, the
// locations of measurements: a saved subframe definition and a lower number of minor frames, each
// committed, saved, reopened and loaded again.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/tmats_save.h"
#include "document/work_folder.h"
#include "pcm/lost_locations.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/subframe_definition.h"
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
    // Commits, saves, reopens and loads the link again; answers the load's log.
    std::string CommitSaveAndReload()
    {
        FakeUserInteraction ui;
        ThePcmStream().changed = true;  // as the display leaves it after an edit
        EXPECT_TRUE(CommitChanges(&ui));
        const std::string saved = settings_.File("saved-" + std::to_string(++saves_) + ".tma");
        EXPECT_TRUE(SaveTmatsFileAs(&ui, saved));
        (void)CloseTmatsFile(nullptr, false);
        EXPECT_TRUE(ProcessTmatsFile(&ui, saved, false, false));
        (void)std::filesystem::remove(WorkFilePath("%s", kErrorLogName));
        EXPECT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        return Log();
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
