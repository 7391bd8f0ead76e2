// tests/pcm/generate_measurements_test.cpp: a generated measurement for every unused cell, with unique names,
// the stored attributes and what survives a save.
#include "pcm/generate_measurements.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "conversion/conversion_store.h"
#include "pcm/cell_creation.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_frame_cells.h"
#include "pcm/pcm_grid_fixture.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/word_frame_lists.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Runs the command that fills unused PCM cells with generated measurements, and checks the grid,
// name registry, conversions, stored settings and saved files afterwards. The tests act on one
// global stream: each builds or loads a format, scripts the expected prompts in a fake user
// interface, runs the generator and then reads cells back by frame word position and row.
// Expectations must be queued before the command runs. The last test instead takes whole TMATS
// files through load, generation, save and reopening, and compares the cells shown before and
// after.
constexpr const char* kProceed = "create basic measurement definitions";
constexpr const char* kDone = "new measurement definitions were created";

class GenerateMeasurementsTest : public PcmGridFixture {
protected:
    // The name registry outlives a single test. Names left in it would still count as in use, so a
    // later test expecting FWP0001_FN001 could get a suffixed name instead.
    void TearDown() override
    {
        ResetMeasurementNameRegistry();
        PcmGridFixture::TearDown();
    }

    // Runs the command, confirming the question and the attributes editor (which may change them).
    int Generate(const std::function<void(GeneratedMeasurementDefaults&)>& change = {})
    {
        ui_.Expect(kProceed, Answer::Yes);
        ui_.Expect(kDone);
        return GenerateDataWordDefinitions(&ui_, [&](GeneratedMeasurementDefaults& d) {
            // Copied before the change is applied, so a test can check what the editor was offered
            // separately from what was confirmed.
            offered_ = d;
            if (change)
                change(d);
            return true;
        });
    }

    // Gives an empty string for a cell whose head has no name and a marker for a cell that does
    // not exist, so a comparison with "" cannot pass on a position outside the grid.
    [[nodiscard]] static std::string NameAt(int fwp, int row)
    {
        const MeasurementLocation* head = GetCellByIndex(fwp, row);
        return head ? head->name : std::string("<no cell>");
    }

    // Every row of every data word and subframe column holds a measurement or an asynchronous format.
    static void ExpectNoFreeCell()
    {
        const PcmStream& s = ThePcmStream();
        for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp) {
            const int type = s.GetFwpType(fwp);
            if (type != kFwpDataWord && type != kFwpSubframeColumn)
                continue;
            for (int row = 1; row <= GetFwpDepth(fwp); ++row) {
                const MeasurementLocation* head = GetCellByIndex(fwp, row);
                ASSERT_NE(head, nullptr);
                // A cell without a name still counts as taken if it carries an asynchronous format
                // itself or lies in the range of one.
                EXPECT_TRUE(!head->name.empty() || head->asyncFormat != 0 || FindAsyncFormatInRange(fwp, row, 0) != 0)
                    << "free cell at FWP " << fwp << " row " << row;
            }
        }
    }

    FakeUserInteraction ui_;
    GeneratedMeasurementDefaults offered_;
};

TEST_F(GenerateMeasurementsTest, EveryFreeCellGetsAMeasurementThatSurvivesTheSave)
{
    LoadAllTypes();
    // The names are copied out before generation, so the later comparison is with the state as
    // loaded.
    const std::string alt = NameAt(2, 1);
    const std::string rpmCell = NameAt(10, 2);
    ASSERT_EQ(Generate(), 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_TRUE(ThePcmStream().changed);
    ExpectNoFreeCell();

    // What was there stays; the ID counter word and the asynchronous cells take nothing.
    EXPECT_EQ(NameAt(2, 1), alt);
    EXPECT_EQ(NameAt(10, 2), rpmCell);
    EXPECT_EQ(NameAt(1, 1), "");
    EXPECT_EQ(NameAt(18, 1), "");
    // A free data word and a free subframe row, with the stored attributes.
    EXPECT_EQ(NameAt(19, 1), "FWP0019_FN001");
    const MeasurementLocation* data = GetCellByIndex(19, 1);
    EXPECT_EQ(data->locationType, "MF");
    EXPECT_EQ(data->bitMask, "FW");
    EXPECT_EQ(data->parity, "DE");
    EXPECT_EQ(data->parityTransferOrder, "D");
    EXPECT_EQ(data->measurementTransferOrder, "D");
    int subframeRows = 0;
    for (int row = 1; row <= GetFwpDepth(10); ++row)
        if (NameAt(10, row) == FormatText("FWP0010_FN%3.3d", row)) {
            EXPECT_EQ(GetCellByIndex(10, row)->locationType, "SF");
            ++subframeRows;
        }
    // Row 2 of FWP 10 may already hold a measurement. If it does, one row fewer than the depth
    // carries a generated name; otherwise every row does.
    EXPECT_EQ(subframeRows, GetFwpDepth(10) - (rpmCell.empty() ? 0 : 1));

    // The report counts what was made; each is registered for the link and has a conversion.
    const std::string& report = ui_.Messages().back().text;
    // Collects the generated names from the grid itself, so the reported count is checked against
    // the cells and not against another counter.
    std::vector<std::string> made;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        for (int row = 1; row <= GetFwpDepth(fwp); ++row)
            if (NameAt(fwp, row).rfind("FWP", 0) == 0)
                made.push_back(NameAt(fwp, row));
    // The leading newline anchors the number: without it, a count of 2 would also be found inside
    // "12 new".
    EXPECT_NE(report.find(FormatText("\n%zu new", made.size())), std::string::npos) << report;
    for (const std::string& name : made) {
        EXPECT_EQ(MeasurementNameLinkNumber(name), 1) << name;
        EXPECT_TRUE(FindConversionFile(name, nullptr)) << name;
    }

    // Saved and read again, each generated measurement is back in its cell.
    ASSERT_TRUE(CommitChanges(nullptr));
    // The work file bytes are held across the reset and written back, so the reading below starts
    // from exactly what was committed, whatever the reset does to those files.
    const std::string format = Bytes(FormatText(kWorkFilePcmFormat, 1));
    const std::string group = Bytes(FormatText(kWorkFilePcmMeasurement, 1));
    ResetPcmStream();
    ThePcmStream().dataLinkName = "LINK";
    Write(FormatText(kWorkFilePcmFormat, 1), format);
    Write(FormatText(kWorkFilePcmMeasurement, 1), group);
    ASSERT_GE(ReadPcmFormat(nullptr), 0);
    ASSERT_EQ(LoadMeasurementGroup(nullptr), 0);
    for (int fwp = 1; fwp < ThePcmStream().wordsPerMinorFrame; ++fwp) {
        for (int row = 1; row <= GetFwpDepth(fwp); ++row) {
            // Generated names carry their own position, so a measurement read back into the wrong
            // cell shows up as a mismatch, for example FWP0019_FN001 found at FWP 10.
            if (NameAt(fwp, row).rfind("FWP", 0) == 0) {
                EXPECT_EQ(NameAt(fwp, row), FormatText("FWP%4.4d_FN%3.3d", fwp, row));
            }
        }
    }
    // The loop above skips cells without a generated name and would pass on an empty grid. Here
    // every name collected before the save must be in use.
    int reread = 0;
    for (const std::string& name : made)
        reread += IsMeasurementNameInUse(nullptr, name) ? 1 : 0;
    EXPECT_EQ(reread, static_cast<int>(made.size()));
}

TEST_F(GenerateMeasurementsTest, ANameInUseAnywhereGetsASuffix)
{
    MakeFormat(8, 4);
    // In this grid, in another link, and as a conversion of its own.
    MeasurementLocation* there = AddLocationToCell(nullptr, 6, 1);
    // Lower case on purpose: FWP 2 must still get the suffix, which shows that names are compared
    // without regard to case.
    there->name = "fwp0002_fn001";
    there->locationType = "MF";
    there->bitMask = "FW";
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "FWP0003_FN001", 2));
    ASSERT_TRUE(CreateConversionFromDefaults("FWP0004_FN001", false));
    // With both the plain name and _2 taken by conversions, the search has to go on to _3 for FWP
    // 4.
    ASSERT_TRUE(CreateConversionFromDefaults("FWP0004_FN001_2", false));
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(NameAt(1, 1), "FWP0001_FN001");
    EXPECT_EQ(NameAt(2, 1), "FWP0002_FN001_2");
    EXPECT_EQ(NameAt(3, 1), "FWP0003_FN001_2");
    EXPECT_EQ(NameAt(4, 1), "FWP0004_FN001_3");
    EXPECT_EQ(NameAt(6, 1), "fwp0002_fn001");
    // The name registered for link 2 stays with that link; generation in this link does not take
    // it over.
    EXPECT_EQ(MeasurementNameLinkNumber("FWP0003_FN001"), 2);
    // Eight words per minor frame give positions 1 to 7, and FWP 6 is already occupied, which
    // leaves 6 new measurements.
    EXPECT_NE(ui_.Messages().back().text.find("\n6 new"), std::string::npos);
}

TEST_F(GenerateMeasurementsTest, WordFrameStreamsGetOneWordFrameLocationPerCell)
{
    MakeFormat(5, 4, 2011);
    ThePcmStream().createWdfrEntries = true;
    // The two masks differ so that the one offered reveals which key was read.
    SetIni(kKeyGeneratedMask, "1111000000000000");
    SetIni(kKeyGeneratedWordFrameMask, "0000000011111111");
    // One word gets a length of its own, to show that the location takes the length of its word
    // and not a common one.
    ThePcmStream().SetFwpWordLength(2, 12);
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(offered_.bitMask, "0000000011111111");  // the word/frame key, not DMask
    for (int fwp = 1; fwp < 5; ++fwp) {
        const MeasurementLocation* head = GetCellByIndex(fwp, 1);
        ASSERT_EQ(head->name, FormatText("FWP%4.4d_FN001", fwp));
        EXPECT_EQ(head->locationType, "WDFR");
        const WordFrameDefinition* definition = GetWordFrameDefinition(head->wordFrameIndex);
        ASSERT_NE(definition, nullptr);
        ASSERT_EQ(definition->locations.size(), 1U);
        const WordFrameLocation& location = definition->locations.front();
        EXPECT_EQ(location.wordLength, fwp == 2 ? 12 : 16);
        ASSERT_EQ(location.fragments.size(), 1U);
        const WordFrameFragment& f = location.fragments.front();
        // A single fragment covers the whole column: for FWP 3 it is word 3 to 3, frames 1 to 4 in
        // steps of 1, at fragment position 1.
        EXPECT_EQ(std::vector<int>({f.startWord, f.endWord, f.startFrame, f.frameInterval, f.endFrame, f.fragmentPosition}),
                  std::vector<int>({fwp, fwp, 1, 1, 4, 1}));
        EXPECT_EQ(f.bitMask, "0000000011111111");
        EXPECT_EQ(f.transferOrder, "D");
        EXPECT_TRUE(CoversEveryMinorFrame(head));
    }
}

TEST_F(GenerateMeasurementsTest, DecliningOrCancellingChangesNothing)
{
    MakeFormat(6, 4);
    // Cleared after the format is built, so that a set flag at the end could only come from the
    // command.
    ThePcmStream().changed = false;
    ui_.Expect(kProceed, Answer::No);
    bool asked = false;
    // The callback records that it was called; a No to the question must end the command before
    // the editor opens.
    EXPECT_EQ(GenerateDataWordDefinitions(&ui_, [&](GeneratedMeasurementDefaults&) { return asked = true; }), 0);
    EXPECT_FALSE(asked);
    ui_.Expect(kProceed, Answer::Yes);
    // The editor changes the parity and then cancels. The changed value must not reach the ini
    // file, which the missing key confirms at the end.
    EXPECT_EQ(GenerateDataWordDefinitions(&ui_, [](GeneratedMeasurementDefaults& d) {
                  d.parity = "OD";
                  return false;
              }),
              0);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(NameAt(1, 1), "");
    EXPECT_FALSE(ThePcmStream().changed);
    EXPECT_FALSE(ProfileKeyExists(kSectionVexa, kKeyGeneratedParity, Globals().iniPath));
}

TEST_F(GenerateMeasurementsTest, ConfirmedAttributesAreStoredAndAnInvalidMaskBecomesFullWord)
{
    MakeFormat(4, 2);
    // Generate() is not used here because the mask warning comes as an additional message between
    // the question and the report.
    ui_.Expect(kProceed, Answer::Yes);
    ui_.Expect("Invalid Bitmask entered. The Bitmask value will be changed to 'FW'");
    ui_.Expect("\n3 new");
    ASSERT_EQ(GenerateDataWordDefinitions(&ui_,
                                          [](GeneratedMeasurementDefaults& d) {
                                              // The texts are the long forms a user picks in the
                                              // editor, turned into stored codes such as OD for
                                              // "Odd". The mask 10x1 is invalid because of the x.
                                              d = GeneratedDefaultsFromFields(
                                                  {"Odd", "Trails Word", "LSB", "10x1", "TWO's Complement", "Coefficients"});
                                              return true;
                                          }),
              1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    const GeneratedMeasurementDefaults stored = ReadGeneratedMeasurementDefaults(false);
    // The stored mask is FW and not 10x1, so the correction is made before the attributes are
    // written, and the cells below use the same corrected value.
    EXPECT_EQ(GeneratedDefaultsToFields(stored), (std::vector<std::string>{"OD", "T", "L", "FW", "TWO", "COE"}));
    const MeasurementLocation* head = GetCellByIndex(1, 1);
    EXPECT_EQ(std::vector<std::string>({head->parity, head->parityTransferOrder, head->measurementTransferOrder,
                                        head->bitMask}),
              std::vector<std::string>({"OD", "T", "L", "FW"}));
    // The conversion takes the chosen type and binary format.
    std::string path;
    // The conversion file is read as a profile whose section is the measurement name, with the
    // data type and binary format as keys in it.
    ASSERT_TRUE(FindConversionFile("FWP0001_FN001", &path));
    EXPECT_EQ(GetProfileText("FWP0001_FN001", "DCT", "", path), "COE");
    EXPECT_EQ(GetProfileText("FWP0001_FN001", "BFM", "", path), "TWO");
}

TEST_F(GenerateMeasurementsTest, ACancelKeepsWhatWasMadeAndReportsIt)
{
    MakeFormat(6, 4);
    // The fourth poll cancels before the row of FWP 2 is filled, so only FWP 1 has its measurement
    // and the report says 1.
    ui_.CancelAfterPolls(4);  // polls: FWP 1, its row, FWP 2, its row
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(NameAt(1, 1), "FWP0001_FN001");
    EXPECT_EQ(NameAt(3, 1), "");
    EXPECT_NE(ui_.Messages().back().text.find("\n1 new"), std::string::npos);
    // The percentage is the position over the words per minor frame, cut to a whole number: 1 of 6
    // gives 16.
    EXPECT_NE(ui_.BusyTexts().front().find("Frame Word Position #1 (16% complete)"), std::string::npos);
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// A stream with subframes of its own (word/frame creation off): the free rows of a column the program
// made for a word/frame range get word/frame locations of their frames, since no subframe definition of
// the file names that column. Committed, saved and reopened, the grid shown, the reopened editor and the
// parser kit hold the same cells, and the reopening logs nothing.
TEST_F(GenerateMeasurementsTest, TheProgramsOwnColumnsGetWordFrameLocations)
{
    struct Case {
        const char* title;
        std::string file;
        int fwp;                 // the program's column
        std::vector<int> rows;   // its free rows
    };
    const std::string allTypes09 =
        PcmFileHead("09") + AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/all_types_2009.p").string())) +
        AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/all_types_2009.d").string()));
    std::string half09 = allTypes09;
    // The file states how many measurements it holds, so the count is raised from 11 to 12 to take
    // in HALF, appended below as number 12. If the text were not found, replace would throw and
    // fail the test.
    const std::string count = "D-1\\MN\\N-1:11;";
    half09.replace(half09.find(count), count.size(), "D-1\\MN\\N-1:12;");
    half09 += WordFrameMeasurement(12, "HALF", 19, 2, 2, 8);
    const std::string odd07 = PcmFileHead("07") + PcmFormatText(6, 4, 4) + "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUB;\r\n"
                              "P-1\\SF2-1-1:NO;\r\nP-1\\SF3-1-1:NA;\r\nP-1\\SF4-1-1-1:2;\r\nP-1\\SF6-1-1:4;\r\n" +
                              PcmMeasurementsHead(1) + WordFrameMeasurement(1, "ODD", 4, 1, 2, -1);
    // The free rows are the frames the range leaves out: HALF starts at frame 2 and steps by 2 up
    // to 8, leaving 1, 3, 5 and 7; ODD takes 1 and 3 of four frames, leaving 2 and 4.
    const Case cases[] = {{"106-09, HALF in frames 2, 4, 6, 8", half09, 19, {1, 3, 5, 7}},
                          {"106-07, ODD in frames 1 and 3", odd07, 4, {2, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, c.file);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        // The log must be empty already here, so that an entry found after the reopening can be
        // put down to the later steps.
        ASSERT_EQ(Log(), "");
        SetWdfrCreationFromSetting();
        // Guards the premise of the test: with word/frame creation on, WDFR locations would be no
        // surprise.
        ASSERT_FALSE(ThePcmStream().createWdfrEntries);
        ASSERT_TRUE(IsSubframeInUse(c.fwp));
        EXPECT_GT(GenerateMeasurementsInFreeCells(&ui, {}), 0);
        for (const int row : c.rows) {
            const MeasurementLocation* head = GetCellByIndex(c.fwp, row);
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(head->name, FormatText("FWP%4.4d_FN%3.3d", c.fwp, row));
            EXPECT_EQ(head->locationType, "WDFR");
            const WordFrameDefinition* definition = GetWordFrameDefinition(head->wordFrameIndex);
            ASSERT_NE(definition, nullptr);
            const WordFrameFragment& f = definition->locations.front().fragments.front();
            // Each free row becomes a location of one frame, with equal start and end and an
            // interval of 0: row 3 of FWP 19 gives 19, 19, 3, 0, 3.
            EXPECT_EQ(std::vector<int>({f.startWord, f.endWord, f.startFrame, f.frameInterval, f.endFrame}),
                      std::vector<int>({c.fwp, c.fwp, row, 0, row}));
        }
        // Taken before the save and reload, because the reload replaces the stream these cells are
        // read from.
        const FrameCells shown = EditorFrameCells();
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved));
        EXPECT_EQ(Log(), "");
        ExpectReadBackAsShown(shown, saved);
        (void)CloseTmatsFile(nullptr, false);
        // TearDown runs only after both cases. Names left from the first would be in use in the
        // second, where the generated names are expected without a suffix.
        ResetMeasurementNameRegistry();
    }
}

}  // namespace
}  // namespace vexa::test
