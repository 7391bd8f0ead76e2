// tests/mdb/database_drop_test.cpp: a database measurement dropped on a cell of the loaded PCM format.
#include "mdb/database_drop.h"

#include <gtest/gtest.h>

#include "conversion/conversion_store.h"
#include "mdb/measurement_db.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/word_frame_lists.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

class DatabaseDropTest : public PcmTest {
protected:
    void SetUp() override
    {
        PcmTest::SetUp();
        ResetConversionStore();
        ResetMeasurementNameRegistry();
        MakeFormat(8, 4);
        database_ = dir_.File("db.xml");
        MeasurementDb db(kDatabaseXml);
        ASSERT_TRUE(db.Open(nullptr, database_));
        MeasurementRecord record;
        record[kSlotName] = "TEMP1";
        record[kSlotWordLength] = "12";
        record[kSlotBitMask] = "111111111111";
        record[kSlotTransferOrder] = "M";
        record[kSlotParityTransferOrder] = "L";
        record[kSlotParity] = "OD";
        record[27] = "DEG C";
        record[kSlotEuType] = "COE";
        record[kSlotConversionData] = "1.5 2.5";
        ASSERT_TRUE(db.Put(record));
        record[kSlotName] = "PRESS";
        record[kSlotEuType] = "";
        record[kSlotConversionData] = "";
        ASSERT_TRUE(db.Put(record));
        record[kSlotName] = "KSUP";  // named as a measurement of KeptMeasurementsFile() kept as it stands
        ASSERT_TRUE(db.Put(record));
        ASSERT_TRUE(db.Save());
    }
    void TearDown() override
    {
        ResetMeasurementNameRegistry();
        PcmTest::TearDown();
    }
    bool Drop(UserInteraction* ui, const char* name, int fwp, int row)
    {
        return PlaceDatabaseMeasurement(ui, name, fwp, row, kDatabaseXml, database_);
    }
    [[nodiscard]] static std::vector<std::string> CellNames(int fwp, int frame)
    {
        std::vector<std::string> names;
        for (const MeasurementLocation* location = GetCell(fwp, frame); location; location = location->next.get())
            if (!location->name.empty())
                names.push_back(location->name);
        return names;
    }
    TempDir dir_;
    std::string database_;
};

TEST_F(DatabaseDropTest, TheLocationTakesTheRecordAndTheConversionIsMade)
{
    FakeUserInteraction ui;
    ASSERT_TRUE(Drop(&ui, "temp1", 3, 1));  // the name as the viewer shows it; the record found without case
    const MeasurementLocation* placed = FindLocationInCell(3, 1, "TEMP1");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->name, "temp1");
    EXPECT_EQ(placed->locationType, "MF");
    EXPECT_EQ(placed->bitMask, "111111111111");
    EXPECT_EQ(placed->measurementTransferOrder, "M");
    EXPECT_EQ(placed->parityTransferOrder, "L");
    EXPECT_EQ(placed->parity, "OD");
    EXPECT_TRUE(ThePcmStream().changed);
    EXPECT_EQ(MeasurementNameLinkNumber("TEMP1"), 1);
    std::string path;
    ASSERT_TRUE(FindConversionFile("temp1", &path));
    EXPECT_EQ(ReadConversionValue("temp1", "CO-1", "", path), "2.5");
    EXPECT_EQ(ReadConversionValue("temp1", "MN3", "", path), "DEG C");
    // A second measurement on the same cell goes behind the first in its chain.
    ASSERT_TRUE(Drop(&ui, "PRESS", 3, 1));
    EXPECT_EQ(CellNames(3, 1), (std::vector<std::string>{"temp1", "PRESS"}));
}

// The ID counter word holds minor frame measurements as a data word does: a drop there is one, and the
// saved file states its location type (without it the file was read back asking for one).
TEST_F(DatabaseDropTest, TheIdCounterWordTakesAMinorFrameLocation)
{
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(Drop(nullptr, "TEMP1", 1, 1));
    const MeasurementLocation* placed = FindLocationInCell(1, 1, "TEMP1");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->locationType, "MF");
    EXPECT_EQ(placed->bitMask, "111111111111");
}

TEST_F(DatabaseDropTest, RefusedDropsChangeNothing)
{
    ASSERT_TRUE(Drop(nullptr, "PRESS", 5, 1));
    ThePcmStream().changed = false;
    struct Case {
        const char* what;
        const char* name;
        int fwp;
        int row;
        const char* message;  // expected message part, or null for none
    };
    const Case cases[] = {
        {"the sync word", "TEMP1", 0, 1, nullptr},
        {"past the last word", "TEMP1", 8, 1, nullptr},
        {"row 0", "TEMP1", 3, 0, nullptr},
        {"below the depth of a data word (one row)", "TEMP1", 3, 2, nullptr},
        {"a name the database does not hold", "GONE", 3, 1, "could not be read from the measurement database"},
        {"a name the stream already uses", "press", 3, 1, "already in use at Frame Word Position: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeUserInteraction ui;
        if (c.message)
            ui.Expect(c.message);
        EXPECT_FALSE(Drop(&ui, c.name, c.fwp, c.row));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_TRUE(CellNames(3, 1).empty());
        EXPECT_FALSE(ThePcmStream().changed);
    }
    EXPECT_EQ(MeasurementNameLinkNumber("GONE"), 0);
    EXPECT_FALSE(FindConversionFile("TEMP1", nullptr));
}

TEST_F(DatabaseDropTest, ANameOfAnotherDataLinkIsRefused)
{
    SetCheckForDupMeasurements(true, false);
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "TEMP1", 2));
    FakeUserInteraction ui;
    ui.Expect("already being used in stream");
    EXPECT_FALSE(Drop(&ui, "TEMP1", 3, 1));
    EXPECT_TRUE(CellNames(3, 1).empty());
    EXPECT_FALSE(FindConversionFile("TEMP1", nullptr));
}

// The cell of a plain word stands for every minor frame: the location says so in every edition (a frame
// interval of 0 would name frame 1 alone).
TEST_F(DatabaseDropTest, WordFrameOptionDefinesTheFramesTheCellShows)
{
    for (const int edition : {2004, 2007, 2009}) {
        SCOPED_TRACE(edition);
        ResetPcmStream();
        ResetMeasurementNameRegistry();
        MakeFormat(8, 4, edition);
        ThePcmStream().createWdfrEntries = true;
        ASSERT_TRUE(Drop(nullptr, "TEMP1", 4, 1));
        const MeasurementLocation* placed = FindLocationInCell(4, 1, "TEMP1");
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->locationType, "WDFR");
        EXPECT_TRUE(placed->bitMask.empty());
        const WordFrameDefinition* definition = GetWordFrameDefinition(placed->wordFrameIndex);
        ASSERT_NE(definition, nullptr);
        ASSERT_EQ(definition->locations.size(), 1u);
        EXPECT_EQ(definition->locations[0].wordLength, 12);
        ASSERT_EQ(definition->locations[0].fragments.size(), 1u);
        const WordFrameFragment& fragment = definition->locations[0].fragments[0];
        EXPECT_EQ((std::vector<int>{fragment.startWord, fragment.wordInterval, fragment.endWord, fragment.startFrame,
                                    fragment.frameInterval, fragment.endFrame, fragment.fragmentPosition}),
                  (std::vector<int>{4, 0, 4, 1, 1, 4, 1}));
        EXPECT_EQ(fragment.bitMask, "111111111111");
        EXPECT_EQ(fragment.transferOrder, "D");
    }
}

// A column the program made for a word/frame range has no subframe definition in the file: a drop there
// is placed by word and frame too, in that frame alone.
TEST_F(DatabaseDropTest, TheProgramsOwnColumnTakesAWordFrameLocation)
{
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 5, "RANGE", -1, 4, 1, 0));
    ASSERT_TRUE(IsSubframeInUse(5));
    ASSERT_FALSE(ThePcmStream().createWdfrEntries);
    ASSERT_TRUE(Drop(nullptr, "TEMP1", 5, 3));
    const MeasurementLocation* placed = FindLocationInCell(5, 3, "TEMP1");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->locationType, "WDFR");
    const WordFrameDefinition* definition = GetWordFrameDefinition(placed->wordFrameIndex);
    ASSERT_NE(definition, nullptr);
    const WordFrameFragment& fragment = definition->locations.at(0).fragments.at(0);
    EXPECT_EQ((std::vector<int>{fragment.startWord, fragment.endWord, fragment.startFrame, fragment.frameInterval,
                                fragment.endFrame}),
              (std::vector<int>{5, 5, 3, 0, 3}));
    EXPECT_EQ(CellNames(5, 3), std::vector<std::string>{"TEMP1"});
    EXPECT_TRUE(CellNames(5, 2).empty());
}

// A minor frame measurement kept as it stands on the word fills every row of the column the program made
// there: a drop in one row is refused, naming it (no cell shows it), as the data word editor refuses such a
// location, until it goes.
TEST_F(DatabaseDropTest, AColumnOnTheWordOfAKeptMinorFrameMeasurementTakesNoDrop)
{
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 5, "RANGE", -1, 4, 1, 0));
    KeptPlacement kept;
    kept.name = "KEPT";
    kept.fragments.push_back(KeptFragment{.startWord = 5, .endWord = 5});  // location 0: a minor frame word
    ThePcmStream().AddKeptPlacement(kept);
    ThePcmStream().changed = false;
    FakeUserInteraction ui;
    ui.Expect("Frame Word Position 5 holds measurement 'KEPT' in every minor frame. No cell of the grid shows it");
    EXPECT_FALSE(Drop(&ui, "TEMP1", 5, 3));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_TRUE(CellNames(5, 3).empty());
    EXPECT_FALSE(ThePcmStream().changed);
    EXPECT_EQ(MeasurementNameLinkNumber("TEMP1"), 0);

    ThePcmStream().DropKeptPlacement(ThePcmStream().keptPlacements.back());
    EXPECT_TRUE(Drop(nullptr, "TEMP1", 5, 3));
    EXPECT_EQ(CellNames(5, 3), std::vector<std::string>{"TEMP1"});
}

// A measurement kept as it stands is in no cell, but the save writes it: a record of its name dropped on a free
// cell is refused, naming it, and the save holds it once, where the parser kit read it before.
TEST_F(DatabaseDropTest, ANameOfAMeasurementKeptAsItStandsIsRefused)
{
    const std::string input = dir_.File("kept.tma");
    WriteFileBytes(input, KeptMeasurementsFile());
    const FrameCells kitBefore = KitFrameCells(input, dir_.File("kit.log"));
    FakeUserInteraction open;
    open.AllowAnyMessage(Answer::Yes);
    ASSERT_TRUE(ProcessTmatsFile(&open, input, false, false));
    ASSERT_EQ(LoadStream(&open, "LINK"), kLoadPcm);
    FakeUserInteraction ui;
    ui.Expect("in use by measurement 'KSUP', which no cell of the grid shows: it is kept as it stands");
    EXPECT_FALSE(Drop(&ui, "ksup", 9, 1));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_TRUE(CellNames(9, 1).empty());

    const std::string saved = dir_.File("saved.tma");
    ASSERT_TRUE(CommitSaveAndReload(open, saved));
    EXPECT_EQ(KitFrameCells(saved, dir_.File("kit.log")), kitBefore);
    EXPECT_EQ(MeasurementNamesOf(saved), MeasurementNamesOf(input));
    (void)CloseTmatsFile(nullptr, false);
}

}  // namespace
}  // namespace vexa::test
