// tests/pcm/pcm_grid_test.cpp: what the PCM format grid shows per cell, its depths, zoom steps and keyboard moves.
#include "pcm/pcm_grid.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/work_folder.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_frame_cells.h"
#include "pcm/pcm_grid_fixture.h"
#include "platform/file_stream.h"

namespace vexa::test {
namespace {

using PcmGridTest = PcmGridFixture;

// Turns a colour into a short word so that a failed comparison prints "idc" rather than three
// numbers. The first match wins; a colour outside the list comes back as its components, so an
// unexpected one still fails the comparison and shows what it was.
std::string ColourName(const GridRgb& c)
{
    if (c == kGridBlack) return "black";
    if (c == kGridBlue) return "blue";
    if (c == kGridOrange) return "orange";
    if (c == kGridIdCounterFill) return "idc";
    if (c == kGridSyncFill) return "sync";
    if (c == kGridAsyncFill) return "async";
    if (c == kGridAsyncBeyondFill) return "async-beyond";
    if (c == kGridButtonFace) return "face";
    if (c == kGridButtonFaceDark) return "face-dark";
    return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// One expected cell of the grid. With a null text the two colour names are never read, so they may
// be null as well.
struct CellCase {
    int fwp;
    int frame;
    const char* text;   // null: the cell is not drawn
    const char* textColour;
    const char* fill;
};

// Asks the grid for the look of each listed cell and compares text, text colour and fill by name.
// The trace adds the word and frame to each failure, since all rows share the same expectation
// lines.
void ExpectCells(const std::vector<CellCase>& cases, const GridViewOptions& options)
{
    for (const CellCase& c : cases) {
        SCOPED_TRACE("FWP " + std::to_string(c.fwp) + " frame " + std::to_string(c.frame));
        GridCellLook look;
        const bool drawn = GetGridCell(c.fwp, c.frame, options, look);
        // Fatal because the comparisons below would otherwise run with a null expected text when a
        // cell is drawn that should not be. It leaves this helper only: the remaining rows are
        // skipped, while the calling test goes on.
        ASSERT_EQ(drawn, c.text != nullptr);
        if (!drawn)
            continue;
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(ColourName(look.textColour), c.textColour);
        EXPECT_EQ(ColourName(look.fill), c.fill);
    }
}

TEST_F(PcmGridTest, CellsShowEachLocationTypeIdCounterSubframeAndAsyncFormat)
{
    LoadAllTypes();
    GridViewOptions options;
    options.highlight = true;
    // Stands in for the conversion lookup. GPS and ALT both answer true, so the rows below tell
    // the two colours apart: GPS, alone in its word, turns orange, while ALT shares its word with
    // a second name and stays blue.
    options.hasConversion = [](const std::string& name) { return name == "GPS" || name == "ALT"; };
    ExpectCells({
        {0, 1, "FSP", "black", "sync"},            {0, 8, "FSP", "black", "sync"},
        {1, 1, "", "black", "idc"},                // the ID counter word holds no measurement
        {2, 1, "ALT", "blue", "face"},             // two names: the first, in blue, though ALT has a conversion
        {2, 8, "ALT", "blue", "face"},             // a plain word shows the same cell in every frame
        {3, 4, "PRES", "black", "face"},           {5, 1, "PRES", "black", "face"},
        {4, 2, "TEMP", "black", "face"},           {9, 2, "TEMP", "black", "face"},
        {6, 1, "VOLT", "black", "face"},           {8, 1, "VOLT", "black", "face"},
        {11, 3, "CURR", "black", "face"},          {13, 3, "CURR", "black", "face"},
        {10, 2, "RPM", "black", "face"},           {10, 1, "", "black", "face"},
        {10, 4, "", "black", "face"},              {10, 5, nullptr, nullptr, nullptr},  // beyond SUB1's depth 4
        {12, 1, "FLOW", "black", "face"},          {12, 2, "FLOW", "black", "face"},  // SUB2 locations 1, 3
        {14, 1, "TORQ", "black", "face"},          {14, 4, "TORQ", "black", "face"},  // SUB2 locations 2, 8
        {15, 5, "GPS", "orange", "face"},          // one name with a conversion, highlighted
        {16, 1, "ATT", "black", "face"},           {17, 8, "ATT", "black", "face"},
        {18, 1, "Async: ASYNCLINK", "black", "async"},
        {18, 2, "Async: ASYNCLINK", "black", "async"},  // a plain word: one row for every frame
        {19, 8, "", "black", "face"},              {20, 1, nullptr, nullptr, nullptr},
    }, options);
}


// The counter word's number is the count in that frame, not the frame number: starting at 1 the
// two agree, so the test then starts the counter at 0 to tell them apart.
TEST_F(PcmGridTest, IdCounterWordShowsItsCountAndShowAllDrawsBeyondTheDepth)
{
    LoadAllTypes();
    MeasurementLocation* word = GetCellByIndex(1, 1);
    ASSERT_NE(word, nullptr);
    // The counter word has no name after the load and shows an empty cell; the count appears in
    // brackets behind a name.
    word->name = "IDWORD";
    GridViewOptions options;
    ExpectCells({{1, 1, "IDWORD (1)", "black", "idc"}, {1, 8, "IDWORD (8)", "black", "idc"},
                 {12, 3, "FUEL", "black", "face"}, {14, 3, "FUEL", "black", "face"},  // SUB2 locations 5, 6
                 {10, 6, nullptr, nullptr, nullptr}},
                options);
    // Shifts every count down by one: frame 1 shows 0 and frame 8 shows 7.
    GetIdCounterDefinition(1)->initialValue = "0";
    // Rows beyond a subframe's depth are now drawn as repeats. With depth 4, frame 6 is row 6 - 4
    // = 2, which holds RPM; frame 9 is past the last minor frame and stays undrawn.
    options.showAll = true;
    ExpectCells({{1, 1, "IDWORD (0)", "black", "idc"}, {1, 8, "IDWORD (7)", "black", "idc"},
                 {10, 4, "", "black", "face"},          // within SUB1's depth
                 {10, 5, "", "black", "face-dark"},     // beyond it: row 1 again, darker
                 {10, 6, "RPM", "black", "face-dark"},  {10, 9, nullptr, nullptr, nullptr}},
                options);
}

TEST_F(PcmGridTest, LabelRowNamesCountersSubframesAndTheSyncWord)
{
    LoadAllTypes();
    struct Case { int fwp; const char* text; GridRgb fill; };
    // A hidden subframe shows no name in the label row, so the flag is cleared before SUB1 is
    // expected there and set again further down.
    GetSubframeEntry(10)->hidden = 0;
    for (const Case& c : {Case{0, "FSP", {0, 255, 255}}, Case{1, "SFID", {255, 255, 0}}, Case{2, "", {0, 192, 0}},
                          Case{10, "SUB1", {0, 255, 0}}, Case{14, "SUB2", {0, 255, 0}}}) {
        SCOPED_TRACE(c.fwp);
        const GridCellLook look = GetLabelCell(c.fwp);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.fill, c.fill);
    }
    GetSubframeEntry(10)->hidden = 1;  // made by the program: no name shown
    EXPECT_EQ(GetLabelCell(10).text, "");
    EXPECT_EQ(GetLabelCell(10).fill, (GridRgb{0, 192, 0}));
    GetIdCounterDefinition(1)->name.clear();
    EXPECT_EQ(GetLabelCell(1).text, "??");
    // The pressed colour depends on what the cell holds and on the last argument: word 2 is grey
    // without it and green with it, and the asynchronous format in word 18 is red.
    EXPECT_EQ(GetPressedFill(18, 1, false), (GridRgb{192, 0, 0}));
    EXPECT_EQ(GetPressedFill(2, 1, false), (GridRgb{128, 128, 128}));
    EXPECT_EQ(GetPressedFill(2, 1, true), (GridRgb{0, 128, 0}));
    EXPECT_EQ(GetPressedFill(1, 1, true), (GridRgb{128, 128, 0}));
}

TEST_F(PcmGridTest, From2011AColumnOfEveryFrameWordFrameMeasurementsShowsOneRow)
{
    MakeFormat(6, 4, 2011);
    PcmStream& s = ThePcmStream();
    // Word 2 in frames 1 to 4, step 1: all four minor frames of this format, which is what allows
    // the column to shrink to a single row.
    WordFrameFragment fragment;
    fragment.startWord = 2;
    fragment.startFrame = 1;
    fragment.frameInterval = 1;
    fragment.endFrame = 4;
    s.wordFrameDefinitions.push_back({"", {WordFrameLocation{16, {fragment}}}});
    MeasurementLocation* every = GetCellByIndex(2, 1);
    every->name = "EVERY";
    every->locationType = "WDFR";
    // The index counts from 1, so this names the definition just added at the front of the list.
    every->wordFrameIndex = 1;
    MeasurementLocation* plain = GetCellByIndex(3, 1);
    plain->name = "PLAIN";
    plain->locationType = "MF";
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 5));
    GetIdCounterDefinition(5)->startFrame = "1";
    GetIdCounterDefinition(5)->endFrame = "3";
    // Expected depths: word 2 shrinks to one row unless everything is shown, PLAIN keeps four
    // because it is not a word/frame measurement, and the empty word 4 needs one. The counter in
    // word 5 has three rows, its frames 1 to 3, either way. Word 6 is past the last word, 5, and
    // has none.
    struct Case { int fwp; bool showAll; int depth; };
    for (const Case& c : {Case{2, false, 1}, Case{3, false, 4}, Case{4, false, 1}, Case{5, false, 3},
                          Case{2, true, 4}, Case{5, true, 3}, Case{6, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.fwp) + (c.showAll ? " all" : ""));
        EXPECT_EQ(GetDisplayDepth(c.fwp, c.showAll), c.depth);
    }
    Globals().documentEdition = 2009;  // before 106-11 a data word shows every minor frame
    EXPECT_EQ(GetDisplayDepth(2, false), 4);
}

// From 106-11 a frame of a word/frame location is a minor frame of the major frame: with an ID counter
// that counts 4 of the 8 frames, each column has a row for every frame, shown as one of its own.
TEST_F(PcmGridTest, From2011EveryMinorFrameIsARowOfItsOwnWhateverTheIdCountersSpan)
{
    Globals().documentEdition = 2011;
    ThePcmStream().dataLinkName = "LINK";
    FileStream format = OpenWorkFile(kWorkFilePcmFormat, "w", 1);
    // Eight words, eight minor frames and a counter over four of them. Each file must be written
    // and closed before the readers below open it.
    ASSERT_TRUE(format.Write(PcmFormatText(8, 8, 4)) && format.Close());
    FileStream group = OpenWorkFile(kWorkFilePcmMeasurement, "w", 1);
    // The arguments after the name are word, first frame, frame interval and end frame: F3 is in
    // frame 3 of word 2 alone, ALL in every frame of word 4.
    ASSERT_TRUE(group.Write(PcmMeasurementsHead(3) + WordFrameMeasurement(1, "F3", 2, 3, 0, 3) +
                            WordFrameMeasurement(2, "F6", 3, 6, 0, 6) + WordFrameMeasurement(3, "ALL", 4, 1, 1, 8)) &&
                group.Close());
    ASSERT_GE(ReadPcmFormat(nullptr), 0);
    ASSERT_EQ(LoadMeasurementGroup(nullptr), 0);
    EXPECT_EQ(GetFwpDepth(2), 8);
    EXPECT_EQ(GetDisplayDepth(1, true), 4);  // the ID counter word counts its own frames
    GridViewOptions all;
    all.showAll = true;
    for (const int fwp : {2, 3, 4})
        EXPECT_EQ(GetDisplayDepth(fwp, true), 8) << fwp;
    // If the rows repeated with the counter's span of 4, F3 would show again in frame 7 and F6 in
    // frame 2; both cells must be empty.
    ExpectCells({{2, 3, "F3", "black", "face"}, {2, 7, "", "black", "face"}, {3, 2, "", "black", "face"},
                 {3, 6, "F6", "black", "face"}, {4, 1, "ALL", "black", "face"}, {4, 8, "ALL", "black", "face"}},
                all);
    // Without the show-all option the column ends at frame 6, the one frame F6 lies in.
    EXPECT_EQ(GetDisplayDepth(3, false), 6);
}

// From 106-11 an asynchronous format sampled in some frames stays in a plain word when no ID counter
// could be found or made for it: the grid shows it in the frames of its triples only.
TEST_F(PcmGridTest, From2011AnAsyncFormatInAPlainWordShowsInItsFramesOnly)
{
    MakeFormat(6, 8, 2011);
    PcmStream& s = ThePcmStream();
    s.asyncFormatCount = 1;
    s.SetAsyncName(1, "EMB");
    // First frame, interval, last frame: 2, 5 and 8.
    const std::vector<FrameTriple> triples{{2, 3, 8}};
    s.SetAsyncFrameTriples(1, 3, triples);
    ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, 3, triples, "FW"));
    // Guards the premise: had the placement turned word 3 into a subframe column, the checks below
    // would test something else.
    ASSERT_EQ(s.GetFwpType(3), kFwpDataWord);
    EXPECT_EQ(GetDisplayDepth(3, false), 8);
    ExpectCells({{3, 1, "", "black", "face"}, {3, 2, "Async: EMB", "black", "async"},
                 {3, 3, "", "black", "face"}, {3, 5, "Async: EMB", "black", "async"},
                 {3, 7, "", "black", "face"}, {3, 8, "Async: EMB", "black", "async"}},
                GridViewOptions());
    // The pressed colour follows the frame too: frame 1 is not among the triple's frames and is
    // grey, frame 5 is and is red.
    EXPECT_EQ(GetPressedFill(3, 1, false), (GridRgb{128, 128, 128}));
    EXPECT_EQ(GetPressedFill(3, 5, false), (GridRgb{192, 0, 0}));
    Globals().documentEdition = 2009;  // before 106-11 a format in a data word is in every frame
    ExpectCells({{3, 1, "Async: EMB", "black", "async"}}, GridViewOptions());
}

TEST(PcmGridZoom, CommandsAndPercentStayWithinTheLimits)
{
    struct Case { int command; int width; int result; };
    // Widths stop at 5 and 150. Zooming out from 30 gives 20, but from 12 it stops at 5. The fixed
    // steps are shares of 150 rounded down, so 25% is 37 and 75% is 112. An unknown command leaves
    // the width alone.
    for (const Case& c : {Case{kCmdZoomIn, 145, 150}, Case{kCmdZoomIn, 150, 150}, Case{kCmdZoomOut, 12, 5},
                          Case{kCmdZoomOut, 30, 20}, Case{kCmdZoom25, 5, 37}, Case{kCmdZoom50, 5, 75},
                          Case{kCmdZoom75, 5, 112}, Case{kCmdZoom100, 5, 150}, Case{999, 44, 44}}) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(ZoomCommandWidth(c.command, c.width), c.result);
    }
    EXPECT_EQ(ClampCellWidth(4), 5);
    EXPECT_EQ(ClampCellWidth(151), 150);
    // Percent of the full width 150, rounded down: 5 * 100 / 150 gives 3.
    EXPECT_EQ(ZoomPercentText(5), "3");
    EXPECT_EQ(ZoomPercentText(150), "100");
    EXPECT_EQ(ZoomPercentText(30), "20");
}

TEST_F(PcmGridTest, KeysMoveTheSelectionWithinEachColumnsDepth)
{
    LoadAllTypes();
    struct Case { GridCellPos from; GridMove move; GridCellPos to; bool selectable; };
    // A move may answer a cell that cannot be selected, such as row 5 of SUB1; the separate
    // selectable check is what rejects it. Page moves instead stop at the first row or the
    // column's last: from row 1 of word 10 a page of 5 ends at row 4. Home and End change the
    // column and keep the row.
    const Case kCases[] = {
        {{2, 1}, GridMove::Right, {3, 1}, true},    {{2, 1}, GridMove::Left, {1, 1}, true},
        {{0, 1}, GridMove::Left, {-1, 1}, false},   {{2, 1}, GridMove::Up, {2, 0}, false},
        {{10, 4}, GridMove::Down, {10, 5}, false},  // past SUB1's depth: the selection stays
        {{9, 8}, GridMove::Right, {10, 8}, false},  {{10, 1}, GridMove::PageDown, {10, 4}, true},
        {{2, 2}, GridMove::PageDown, {2, 7}, true}, {{2, 6}, GridMove::PageDown, {2, 8}, true},
        {{2, 8}, GridMove::PageUp, {2, 3}, true},   {{2, 2}, GridMove::PageUp, {2, 1}, true},   {{10, 2}, GridMove::End, {19, 2}, true},
        {{12, 3}, GridMove::Home, {0, 3}, true},    {{2, 8}, GridMove::Home, {0, 8}, true},
        {{19, 8}, GridMove::Right, {20, 8}, false}, {{-1, -1}, GridMove::Down, {-1, -1}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.from.column) + "," + std::to_string(c.from.frame) + " key " +
                     std::to_string(static_cast<int>(c.move)));
        // The page is 5 rows, and the last argument leaves repeated rows out of the depth.
        const GridCellPos to = MoveGridSelection(c.from, c.move, 5, false);
        EXPECT_EQ(to, c.to);
        EXPECT_EQ(IsSelectableCell(to, false), c.selectable);
    }
    EXPECT_EQ(MoveGridSelection({2, 8}, GridMove::End, 5, false), (GridCellPos{19, 8}));
}

TEST_F(PcmGridTest, GoToTextsAndSubframeNames)
{
    LoadAllTypes();
    struct Case { const char* text; int count; int first; int second; };
    // -5 is a marker the parser cannot have produced from these texts: " 7 " must leave the second
    // number untouched.
    for (const Case& c : {Case{"12 40", 2, 12, 40}, Case{" 7 ", 1, 7, -5}, Case{"7x", 0, -5, -5},
                          Case{"1 2 3", 0, -5, -5}, Case{"", 0, -5, -5}, Case{"3\t4", 2, 3, 4}}) {
        SCOPED_TRACE(c.text);
        int first = -5;
        int second = -5;
        EXPECT_EQ(ParseGoToText(c.text, first, second), c.count);
        if (c.count > 0) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(second, c.second);
        }
    }
    // SUB2 occupies words 12 and 14; the search answers the first. Counter names are found as
    // well, as the next line shows.
    EXPECT_EQ(FindSubframeNameColumn("SUB2"), 12);
    EXPECT_EQ(FindSubframeNameColumn("SFID"), 1);
    EXPECT_EQ(FindSubframeNameColumn("sub2"), -1);  // exact: case counts
    EXPECT_EQ(FindSubframeNameColumn("SUB2 "), -1);
    // Words run from 0 to 19 and frames from 1 to 8, so each coordinate is pulled to its nearest
    // limit on its own.
    EXPECT_EQ(ClampScrollTarget(99, 0), (GridCellPos{19, 1}));
    EXPECT_EQ(ClampScrollTarget(-3, 99), (GridCellPos{0, 8}));
}

}  // namespace
}  // namespace vexa::test
