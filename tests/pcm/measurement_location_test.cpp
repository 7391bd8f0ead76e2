// tests/pcm/measurement_location_test.cpp: grid cells, records and asynchronous format placements.
#include <gtest/gtest.h>

#include "pcm/grid_name_index.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// A 16-frame format of 21 words: ID counter word 1 (frames 1..16), subframe "SUB" of depth 4 at 10 and 20.
class GridTest : public PcmTest {
protected:
    // Builds the grid that the tests below count on. The base set-up runs first, then the format,
    // then the counter that owns the subframe.
    void SetUp() override
    {
        PcmTest::SetUp();
        MakeFormat(21, 16);
        PcmStream& s = ThePcmStream();
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
        s.idCounters[0].subframes.push_back(SubframeDefinition{"SUB", 0, "NO", "NA", "", "4"});
        // Both columns point to counter slot 0 and subframe slot 0, so they share one definition
        // while each has its own four rows. The rows are allocated last, as the depth is read
        // through the type and the two indexes.
        for (int fwp : {10, 20}) {
            s.SetFwpType(fwp, kFwpSubframeColumn);
            s.SetFwpIdCounterIndex(fwp, 0);
            s.SetFwpSubframeIndex(fwp, 0);
            ASSERT_TRUE(s.AllocateFwpRows(nullptr, fwp));
        }
    }
};

TEST_F(GridTest, CellsFollowTheColumnDepth)
{
    EXPECT_EQ(GetFwpDepth(3), 1);
    // A data word has a single row, so frames 1 and 16 lead to the same record.
    EXPECT_EQ(GetCell(3, 1), GetCell(3, 16));
    EXPECT_EQ(GetFwpDepth(10), 4);
    // Frames wrap onto the rows: frame 6 at depth 4 is row (6 - 1) % 4 + 1 = 2.
    EXPECT_EQ(GetCell(10, 6), GetCellByIndex(10, 2));
    EXPECT_EQ(GetCellByIndex(10, 5), nullptr);
    EXPECT_EQ(GetFwpDepth(1), 16);
    GetSubframeEntry(10)->depth = "999";  // more rows than a format can have frames
    EXPECT_EQ(GetFwpDepth(10), 256);
    // The depth is text and is held between 1 and 256 when read, so "0" still yields one row.
    GetSubframeEntry(10)->depth = "0";
    EXPECT_EQ(GetFwpDepth(10), 1);
    GetSubframeEntry(10)->depth = "4";
    EXPECT_NE(GetCellByIndex(1, 1), nullptr);
    // The counter column reports a depth of 16 but has a cell in row 1 only, so depth alone does
    // not tell how many cells can be fetched here.
    EXPECT_EQ(GetCellByIndex(1, 2), nullptr);
    EXPECT_EQ(GetCell(0, 1), nullptr);
    // A format of 21 words has cells at positions 1 to 20; position 21 gives null, as do position
    // 0 and frame 17.
    EXPECT_EQ(GetCell(21, 1), nullptr);
    EXPECT_EQ(GetCell(3, 17), nullptr);
    EXPECT_EQ(GetIdCounterWordOfSubframe(20), 1);
    // The search begins at position 11, so it passes over column 10, and it ignores letter case.
    EXPECT_EQ(FindSubframeFwp("sub", 11), 20);
}

TEST_F(GridTest, RecordsOfACell)
{
    MeasurementLocation* head = GetCell(5, 1);
    // An unnamed first record counts as empty and is handed out again. Once it is named, the next
    // call appends a new record to the chain.
    EXPECT_EQ(AddLocationToCell(nullptr, 5, 1), head);
    head->name = "A";
    MeasurementLocation* second = AddLocationToCell(nullptr, 5, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(head->next.get(), second);
    second->asyncFormat = 2;
    MeasurementLocation* third = AddLocationToCell(nullptr, 5, 1);
    third->name = "B";
    // With true, the record holding asynchronous format 2 is skipped, leaving "A" and "B"; with
    // false it counts as well. GetNthLocation numbers the records by the same choice, so the
    // second one differs.
    EXPECT_EQ(CountLocations(5, 1, true), 2);
    EXPECT_EQ(CountLocations(5, 1, false), 3);
    EXPECT_EQ(GetNthLocation(5, 1, 2, true), third);
    EXPECT_EQ(GetNthLocation(5, 1, 2, false), second);
    EXPECT_EQ(FindLocationInCell(5, 1, "b"), third);
    // Copying a measurement onto a format slot keeps the slot's number and the chain.
    head->CopyTo(*second);
    EXPECT_EQ(second->name, "A");
    EXPECT_EQ(second->asyncFormat, 2);
    EXPECT_EQ(second->next.get(), third);
}

TEST_F(GridTest, FindNextLocationWalksFramesThenPositions)
{
    for (int row = 1; row <= 4; ++row) {
        MeasurementLocation* record = AddLocationToCell(nullptr, 20, row);
        record->name = "FRAG";
        // Rows 1 and 3 get position 2, rows 2 and 4 get position 1, so a search for fragment 2
        // must skip half of the rows.
        record->fragmentPosition = row % 2 + 1;
    }
    GetCell(3, 1)->name = "frag";
    int fwp = 0;
    int frame = 0;
    std::vector<std::pair<int, int>> seen;
    // The first call names the measurement; later calls pass a null name to go on from the last
    // hit. Column 3 is left out because its record was not given position 2. Rows 1 and 3 come
    // round every 4 frames, which gives the odd frames 1 to 15.
    for (MeasurementLocation* r = FindNextLocation("FRAG", nullptr, &fwp, &frame, 2); r;
         r = FindNextLocation(nullptr, nullptr, &fwp, &frame, 2))
        seen.emplace_back(fwp, frame);
    const std::vector<std::pair<int, int>> expected{{20, 1}, {20, 3}, {20, 5}, {20, 7}, {20, 9}, {20, 11}, {20, 13},
                                                    {20, 15}};
    EXPECT_EQ(seen, expected);
    int count = 0;
    // Fragment 0 accepts any position. The walk goes on without the position pointers too, so its
    // place does not depend on the caller's variables.
    for (MeasurementLocation* r = FindNextLocation("FRAG", nullptr, nullptr, nullptr, 0); r;
         r = FindNextLocation(nullptr, nullptr, nullptr, nullptr, 0))
        ++count;
    EXPECT_EQ(count, 16 + 16);  // the data word every frame, the subframe once per row per cycle
}

TEST_F(GridTest, PlacementFollowsTheTriples)
{
    struct Case {
        int fwp;
        FrameTriple triple;
        std::vector<int> rows;
    };
    // A triple is start, interval, end. Interval 0 gives the start frame alone; {1, 1, 16} runs
    // through the four rows four times; {5, 4, 16} means frames 5, 9 and 13, which fall into the
    // one row of a data word.
    const Case kCases[] = {
        {20, {1, 0, 4}, {1}},
        {20, {2, 2, 4}, {2, 4}},
        {20, {1, 1, 16}, {1, 2, 3, 4}},
        {3, {5, 4, 16}, {1}},  // a data word has one row
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fwp);
        ThePcmStream().asyncFormatCount = 1;
        ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, c.fwp, {c.triple}, "11"));
        std::vector<int> rows;
        for (int row = 1; row <= GetFwpDepth(c.fwp); ++row)
            if (FindAsyncFormatCell(c.fwp, row, 1))
                rows.push_back(row);
        EXPECT_EQ(rows, c.rows);
        // Takes the format out of the grid again, as several cases use column 20 and would
        // otherwise see older placements. The search with -1, -1 spans the whole grid and returns
        // 0 when it finds no format.
        ClearAsyncFormatLocations(1, false);
        EXPECT_EQ(FindAsyncFormatInRange(-1, -1, 0), 0);
    }
}

TEST_F(GridTest, FormatInALaterRowOfASubframeIsFound)
{
    ThePcmStream().asyncFormatCount = 1;
    ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, 10, {{3, 0, 3}}, ""));
    EXPECT_EQ(FindAsyncFormatInRange(-1, -1, 0), 1);
    EXPECT_EQ(FindAsyncFormatInRange(10, 3, 0), 1);
    // GetCell would wrap frame 7 to row (7 - 1) % 4 + 1 = 3, where the format sits. This search
    // does not wrap, so it looks in row 4 and finds nothing.
    EXPECT_EQ(FindAsyncFormatInRange(10, 7, 0), 0);  // a frame beyond the depth is taken as the last row
    EXPECT_EQ(FindAsyncFormatInRange(10, 2, 0), 0);
}

// Two formats in one cell: deleting the first renumbers the second there too.
TEST_F(GridTest, DeletingRenumbersEveryLaterPlacement)
{
    PcmStream& s = ThePcmStream();
    s.asyncFormatCount = 3;
    for (int n = 1; n <= 3; ++n)
        s.SetAsyncName(n, "F" + std::to_string(n));
    // Numbers 1 and 3 share the cell at word 5, and number 2 is at word 6. Removing number 1 must
    // therefore turn 3 into 2 in the same cell and 2 into 1 in another, with the names moving
    // along.
    ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, 5, {{1, 1, 1}}, ""));
    ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 3, 5, {{1, 1, 1}}, ""));
    ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 2, 6, {{1, 1, 1}}, ""));
    ASSERT_TRUE(DeleteAsyncFormats(nullptr, "F1", 5, 1));
    EXPECT_EQ(s.asyncFormatCount, 2);
    EXPECT_EQ(FindAsyncFormatByName("F3", 5, 1), 2);
    EXPECT_EQ(FindAsyncFormatByName("F2", 6, 1), 1);
    std::vector<int> numbers;
    EXPECT_EQ(CollectAsyncFormatsInRange(-1, -1, numbers), 2);
    // A null name takes whatever formats the cell holds, here just F3 with number 2. F2 keeps
    // number 1 as nothing below it goes.
    ASSERT_TRUE(DeleteAsyncFormats(nullptr, nullptr, 5, 1));
    EXPECT_EQ(s.asyncFormatCount, 1);
    EXPECT_EQ(s.GetAsyncName(1), "F2");
}

TEST_F(GridTest, DeletingAsksTheOwnerFirst)
{
    PcmStream& s = ThePcmStream();
    s.asyncFormatCount = 1;
    ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, 5, {{1, 1, 1}}, ""));
    FakeUserInteraction ui;
    // The question is put before anything is touched, so No leaves the count at 1 and the same
    // call can be repeated with Yes.
    ui.Expect("You are about to delete the link", Answer::No);
    EXPECT_FALSE(DeleteAsyncFormats(&ui, nullptr, 5, 1));
    EXPECT_EQ(s.asyncFormatCount, 1);
    ui.Expect("You are about to delete the link", Answer::Yes);
    EXPECT_TRUE(DeleteAsyncFormats(&ui, nullptr, 5, 1));
    EXPECT_EQ(s.asyncFormatCount, 0);
}

// From IRIG 106-11 a column sampled only in some frames becomes a hidden subframe column.
TEST_F(GridTest, PartialTriplesMakeAHiddenSubframeFrom2011)
{
    Globals().documentEdition = 2011;
    ThePcmStream().asyncFormatCount = 1;
    // Frames 2, 4 and so on to 16 cannot be told apart in a single row, so column 7 gets 16 rows:
    // row 3 stays empty and row 4 holds the format.
    ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, 7, {{2, 2, 16}}, "1"));
    const SubframeDefinition* hidden = GetSubframeEntry(7);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->hidden, 1);
    EXPECT_EQ(hidden->name, "SF-7");
    EXPECT_EQ(GetFwpDepth(7), 16);
    EXPECT_EQ(FindAsyncFormatInRange(7, 3, 1), 0);
    EXPECT_EQ(FindAsyncFormatInRange(7, 4, 1), 1);
}

TEST_F(GridTest, SubframePositionsRunRowByRow)
{
    // Two columns of four rows give 8 positions. They count across the columns before going down a
    // row, so position = (row - 1) * 2 + column order: 2 is word 20 in row 1, and 3 is word 10 in
    // row 2.
    EXPECT_EQ(CountSubframeOccurrences("SUB"), 8);
    int fwp = 0;
    int row = 0;
    EXPECT_EQ(GetSubframeOccurrence("SUB", 2, &fwp, &row), 1);
    EXPECT_EQ(std::make_pair(fwp, row), std::make_pair(20, 1));
    EXPECT_EQ(GetSubframeOccurrence("sub", 3, &fwp, &row), 1);
    EXPECT_EQ(std::make_pair(fwp, row), std::make_pair(10, 2));
    // Past the end, the result is the number of positions, negated, which sets it apart from the 0
    // for an unknown subframe.
    EXPECT_EQ(GetSubframeOccurrence("SUB", 9, &fwp, &row), -8);
    EXPECT_EQ(GetSubframeOccurrence("NONE", 1, &fwp, &row), 0);
    EXPECT_EQ(FindOccurrenceByPosition("SUB", 20, 2), 4);
    EXPECT_EQ(FindOccurrenceByPosition("SUB", 15, 1), 0);
    // Word 20 in row 2 is position 2 + 2 = 4, and word 10 in row 4 is 6 + 1 = 7. The walk returns
    // them in that order, whatever the order of naming.
    GetCellByIndex(20, 2)->name = "M";
    GetCellByIndex(10, 4)->name = "M";
    std::vector<int> positions;
    int position = 0;
    for (MeasurementLocation* r = FindNextSubframeLocation("SUB", "m", &position); r;
         r = FindNextSubframeLocation(nullptr, "m", &position))
        positions.push_back(position);
    EXPECT_EQ(positions, (std::vector<int>{4, 7}));
}

TEST_F(GridTest, SamplesPerMajorFrame)
{
    GetCell(3, 1)->name = "WORD";
    GetCellByIndex(10, 2)->name = "SUBCOM";
    // The measurement is split over words 4 and 5. Its 32 fragment places in 16 frames make 32 / 2
    // = 16 whole samples.
    for (int fwp : {4, 5}) {
        GetCell(fwp, 1)->name = "FRAG";
        GetCell(fwp, 1)->locationType = "MFFR";
        GetCell(fwp, 1)->locationCount = 2;
    }
    EXPECT_EQ(CountMeasurementSamples("WORD"), 16);
    // Row 2 of a 4-row column comes up in frames 2, 6, 10 and 14.
    EXPECT_EQ(CountMeasurementSamples("SUBCOM"), 4);
    EXPECT_EQ(CountMeasurementSamples("FRAG"), 16);
    EXPECT_EQ(CountMeasurementSamples("NONE"), 0);
    std::vector<int> fwps;
    EXPECT_EQ(ListLocationPositions("SUBCOM", &fwps, nullptr, 0), 4);
    // The column is listed once per sample, not once per cell.
    EXPECT_EQ(fwps, (std::vector<int>{10, 10, 10, 10}));
}

TEST_F(GridTest, NamesInUseInTheGridAndInTaggedData)
{
    GetCell(3, 1)->name = "USED";
    FakeUserInteraction ui;
    ui.Expect("already in use at Frame Word Position: 3 Frame Number: 1");
    EXPECT_TRUE(IsMeasurementNameInUse(&ui, "used"));
    // Ties the stream to group D-2, the group under which the tagged name is written next.
    ThePcmStream().dGroupNumber = 2;
    Write("[vexa]DTAG0000.D02", "D-2\\MN-1-1:TAGGED;\n");
    EXPECT_FALSE(IsMeasurementNameInUse(&ui, "TAGGED"));  // before 106-11 tagged data do not count
    Globals().documentEdition = 2011;
    ui.Expect("already in use in a Tagged Data definition");
    EXPECT_TRUE(IsMeasurementNameInUse(&ui, "tagged"));
    EXPECT_FALSE(IsMeasurementNameInUse(nullptr, "FREE"));
}

// A measurement kept as it stands is in no cell, but the save writes it: its name is in use, in any letters,
// until it is deleted with the words it names. The one-pass collection agrees.
TEST_F(GridTest, NamesOfMeasurementsKeptAsTheyStandAreInUseUntilTheyAreDeleted)
{
    PcmStream& stream = ThePcmStream();
    stream.keptNames = {"KEPT", "Beyond"};
    KeptPlacement placement;
    placement.name = "KEPT";
    placement.fragments.push_back(KeptFragment{.startWord = 5, .endWord = 5});
    stream.AddKeptPlacement(placement);
    FakeUserInteraction ui;
    ui.Expect("in use by measurement 'Beyond', which no cell of the grid shows: it is kept as it stands");
    EXPECT_TRUE(IsMeasurementNameInUse(&ui, "BEYOND"));
    EXPECT_TRUE(IsMeasurementNameInUse(nullptr, "kept"));
    // The collected set holds folded names, so expected names must go through the same folding.
    EXPECT_EQ(CollectNamesInUse(), (std::unordered_set<std::string>{FoldMeasurementName("KEPT"),
                                                                    FoldMeasurementName("BEYOND")}));
    // Dropping the placement also takes "KEPT" out of use, while "Beyond", which has no placement,
    // stays in use.
    stream.DropKeptPlacement(stream.keptPlacements.back());
    EXPECT_FALSE(IsMeasurementNameInUse(&ui, "kept"));
    EXPECT_EQ(CollectNamesInUse(), std::unordered_set<std::string>{FoldMeasurementName("BEYOND")});
}

}  // namespace
}  // namespace vexa::test
