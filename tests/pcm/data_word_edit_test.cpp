// tests/pcm/data_word_edit_test.cpp: measurements read from the grid into an edit, written back for every
// location type (and read back through the D group reader to the same cells), renamed and deleted.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "conversion/conversion_store.h"
#include "pcm/cell_creation.h"
#include "pcm/data_word_edit.h"
#include "pcm/id_counters.h"
#include "pcm/lost_locations.h"
#include "pcm/pcm_p_group.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_d_writer.h"
#include "pcm/pcm_frame_cells.h"
#include "pcm/pcm_grid_fixture.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/word_frame_lists.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/tmats_command_list.h"

namespace vexa::test {
namespace {

// Every measurement record of the grid as text, in grid order; with |only| just that name's.
std::vector<std::string> Cells(const std::string& only = "")
{
    std::vector<std::string> cells;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < static_cast<int>(s.fwps.size()); ++fwp)
        for (size_t row = 0; row < s.fwps[static_cast<size_t>(fwp)].rows.size(); ++row)
            for (const MeasurementLocation* r = &s.fwps[static_cast<size_t>(fwp)].rows[row]; r; r = r->next.get()) {
                if (r->name.empty() || (!only.empty() && r->name != only))
                    continue;
                std::string wordFrame;
                if (const WordFrameDefinition* d = GetWordFrameDefinition(r->wordFrameIndex))
                    for (const WordFrameLocation& l : d->locations) {
                        wordFrame += FormatText("[%d:", l.wordLength);
                        for (const WordFrameFragment& f : l.fragments)
                            wordFrame += FormatText(" %d,%d,%d/%d,%d,%d %s %s #%d", f.startWord, f.wordInterval,
                                                    f.endWord, f.startFrame, f.frameInterval, f.endFrame,
                                                    f.bitMask.c_str(), f.transferOrder.c_str(), f.fragmentPosition);
                        wordFrame += "]";
                    }
                cells.push_back(FormatText("%d/%zu %s %s %s %s %s mask=%s def=%s n=%d i=%d frag=%d %s wl=%d %s", fwp,
                                           row + 1, r->name.c_str(), r->locationType.c_str(), r->parity.c_str(),
                                           r->parityTransferOrder.c_str(), r->measurementTransferOrder.c_str(),
                                           r->bitMask.c_str(), r->locationDefinition.c_str(), r->locationCount,
                                           r->interval, r->fragmentPosition, r->fragmentTransferOrder.c_str(),
                                           r->wordLength, wordFrame.c_str()));
            }
    return cells;
}

// The cells (fwp/row) holding |name|.
std::vector<std::string> Positions(const std::string& name)
{
    std::vector<std::string> positions;
    for (const std::string& cell : Cells(name))
        positions.push_back(cell.substr(0, cell.find(' ')));
    return positions;
}

// How a table case fills in the locations of an edit.
using Fill = std::function<void(DataWordEdit&)>;

// Locations by interval: |count| of them |interval| apart, with |bitMask| when one is given.
Fill ByInterval(int count, int interval, const char* bitMask = nullptr)
{
    return [=](DataWordEdit& e) {
        e.method = "I";
        e.count = count;
        e.interval = interval;
        if (bitMask != nullptr)
            e.bitMask = bitMask;
    };
}

// Locations listed one by one.
Fill AtEach(std::vector<int> locations)
{
    return [locations = std::move(locations)](DataWordEdit& e) {
        e.method = "E";
        e.everyLocation = locations;
    };
}

class DataWordEditTest : public PcmGridFixture {
protected:
    // The format loaded from its P and D text as a document of |edition|; the D group loads with a result of
    // 0 unless |anyResult| (then any result that is no failure).
    void Load(const std::string& pText, const std::string& dText, int edition = 2007, bool anyResult = false)
    {
        ResetPcmStream();
        Globals().documentEdition = edition;
        ThePcmStream().dataLinkName = "LINK";
        FileStream format = OpenWorkFile(kWorkFilePcmFormat, "w", 1);
        ASSERT_TRUE(format.Write(pText) && format.Close());
        FileStream group = OpenWorkFile(kWorkFilePcmMeasurement, "w", 1);
        ASSERT_TRUE(group.Write(dText) && group.Close());
        ASSERT_GE(ReadPcmFormat(nullptr), 0);
        if (anyResult)
            ASSERT_GE(LoadMeasurementGroup(nullptr), 0);
        else
            ASSERT_EQ(LoadMeasurementGroup(nullptr), 0);
    }
    void LoadFixture()
    {
        pText_ = ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.p").string());
        Load(pText_, ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.d").string()));
    }
    // Writes the D group from the grid and loads the format again from it.
    void WriteAndReload()
    {
        FakeUserInteraction ui;
        ASSERT_TRUE(WriteMeasurementDescription(&ui));
        const std::string dText = Bytes(FormatText(kWorkFilePcmMeasurement, 1));
        Load(pText_, dText);
    }
    static MeasurementLocation* First(const std::string& name)
    {
        int fwp = 0;
        int frame = 0;
        return FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0);
    }
    // A new measurement LATE over frames 3 to 8 of word |fwp|, which the commit refuses with |message|.
    static DataWordEdit RangeOfSomeFramesRefusedAt(
        int fwp, const char* message = "This Frame Word Position already contains measurements.")
    {
        DataWordEdit edit = ReadDataWord(fwp, 1, nullptr);
        edit.name = "LATE";
        edit.locationType = "WDFR";
        edit.wordFrame.locations = {WordFrameLocation{0, {{fwp, 0, fwp, 3, 1, 8, "FW", "D", 1}}}};
        FakeUserInteraction ui;
        ui.Expect(message);
        EXPECT_FALSE(CommitDataWord(&ui, edit));
        EXPECT_TRUE(ui.AllExpectationsMet());
        return edit;
    }
    static DataWordEdit EditOf(const std::string& name)
    {
        int fwp = 0;
        int frame = 0;
        const MeasurementLocation* record = FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0);
        EXPECT_NE(record, nullptr) << name;
        return ReadDataWord(fwp, frame, record);
    }

    // Opens |file| as a document and loads its link "LINK", |ui| answering.
    void OpenDocument(const std::string& file, FakeUserInteraction& ui)
    {
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, file);
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    }
    // Commits, saves as "saved.tma" and reopens: the reopened grid and the parser kit hold the masks
    // |shown|. Answers the saved file's path.
    std::string ExpectMasksComeBack(FakeUserInteraction& ui, const FrameMasks& shown)
    {
        const std::string saved = settings_.File("saved.tma");
        EXPECT_TRUE(CommitSaveAndReload(ui, saved));
        EXPECT_EQ(EditorFrameMasks(), shown) << "shown:    " << ShowMasks(shown)
                                             << "\nreopened: " << ShowMasks(EditorFrameMasks());
        const FrameMasks kit = KitFrameMasks(saved, settings_.File("kit.log"));
        EXPECT_EQ(kit, shown) << "shown: " << ShowMasks(shown) << "\nkit:   " << ShowMasks(kit);
        return saved;
    }

    std::string pText_;
};

// A format of words of 16 bits but word 6, of 8 (no ID counter), as the head of a 106-07 file.
std::string WordSixOfEightBits()
{
    return PcmFileHead("07") +
           "P-1\\DLN:LINK;\r\nP-1\\TF:TWO;\r\nP-1\\F1:16;\r\nP-1\\MF\\N:4;\r\nP-1\\MF1:8;\r\nP-1\\MF2:120;\r\n"
           "P-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\nP-1\\MFW1-1:6;\r\nP-1\\MFW2-1:8;\r\nP-1\\ISF\\N:0;\r\n";
}

TEST_F(DataWordEditTest, EveryMeasurementReadAndCommittedUnchangedKeepsItsCells)
{
    LoadFixture();
    const std::vector<std::string> before = Cells();
    for (const char* name : {"ALT", "PRES", "TEMP", "VOLT", "RPM", "CURR", "FLOW", "FUEL", "TORQ", "GPS", "ATT"}) {
        DataWordEdit edit = EditOf(name);
        FakeUserInteraction ui;
        EXPECT_TRUE(CommitDataWord(&ui, edit)) << name;
        EXPECT_EQ(Cells(), before) << name;
    }
}

TEST_F(DataWordEditTest, EachLocationTypeWrittenReadsBackThroughTheGroupReaderToTheSameCells)
{
    struct Case {
        const char* type;
        int fwp;
        int frame;
        Fill fill;
        std::vector<std::string> cells;
    };
    const std::vector<Case> cases = {
        {"MF", 18, 1, [](DataWordEdit&) {}, {"18/1"}},
        {"SF", 10, 3, [](DataWordEdit&) {}, {"10/3"}},
        {"MFSC", 18, 1, ByInterval(2, 1), {"18/1", "19/1"}},
        {"MFSC", 19, 1, AtEach({19, 18}), {"18/1", "19/1"}},
        // Positions 4 (14/2) and 7 (12/4) of the supercommutated subframe.
        {"SFSC", 14, 2, ByInterval(2, 3), {"12/4", "14/2"}},
        {"SFSC", 14, 2, AtEach({7, 4}), {"12/4", "14/2"}},
        {"MFFR", 18, 1, ByInterval(2, 1, "0000000011111111"), {"18/1", "19/1"}},
        {"MFFR", 18, 1,
         [](DataWordEdit& e) {
             e.method = "E";
             e.minorFragments = {{1, "M", 19, "1111111100000000"}, {2, "L", 18, "0000000011111111"}};
         },
         {"18/1", "19/1"}},
        {"SFFR", 12, 4,
         [](DataWordEdit& e) {
             e.subframeFragments = {{1, "SUB2", 7, "M", "1111111100000000"}, {2, "SUB2", 8, "L", "0000000011111111"}};
         },
         {"12/4", "14/4"}},
        {"WDFR", 18, 1,
         [](DataWordEdit& e) {
             e.wordFrame = {"", {{16, {{18, 0, 18, 1, 1, 8, "1111111100000000", "M", 1},
                                       {19, 0, 19, 1, 1, 8, "0000000011111111", "L", 2}}}}};
         },
         {"18/1", "19/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LoadFixture();
        DataWordEdit edit = ReadDataWord(c.fwp, c.frame, nullptr);
        edit.name = "NEW";
        edit.parity = "OD";
        edit.parityTransferOrder = "T";
        edit.measurementTransferOrder = "L";
        edit.locationType = c.type;
        c.fill(edit);
        FakeUserInteraction ui;
        ASSERT_TRUE(CommitDataWord(&ui, edit));
        EXPECT_EQ(Positions("NEW"), c.cells);
        const std::vector<std::string> written = Cells();
        WriteAndReload();
        EXPECT_EQ(Cells(), written);
        // The edit read back from the reloaded grid commits to the same cells again.
        DataWordEdit again = EditOf("NEW");
        EXPECT_EQ(again.locationType, c.type);
        ASSERT_TRUE(CommitDataWord(&ui, again));
        EXPECT_EQ(Cells(), written);
    }
}

// From 106-11, with two ID counters, the word/frame measurement's ID counter is written and read back.
TEST_F(DataWordEditTest, AWordFrameMeasurementOf2011KeepsItsIdCounterThroughTheGroupReader)
{
    MakeFormat(20, 8, 2011);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(s.SetFrameSyncPattern(nullptr, "1110 1011 1001 0000"));
    s.dGroupNumber = 1;
    s.measurementListCount = 1;
    s.SetMeasurementListName(0, "LIST");
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
    const std::string second = s.idCounters[1].name;
    ASSERT_FALSE(second.empty());
    DataWordEdit edit = ReadDataWord(5, 1, nullptr);
    edit.name = "TIME";
    edit.locationType = "WDFR";
    edit.wordFrame = {second, {{16, {{5, 0, 5, 1, 1, 8, "FW", "M", 1}}}}};
    FakeUserInteraction ui;
    ASSERT_TRUE(CommitDataWord(&ui, edit));
    const std::vector<std::string> written = Cells();
    ASSERT_EQ(Positions("TIME"), std::vector<std::string>{"5/1"});
    ASSERT_TRUE(WritePcmFormat(&ui));
    ASSERT_TRUE(WriteMeasurementDescription(&ui));
    pText_ = Bytes(FormatText(kWorkFilePcmFormat, 1));
    const std::string dText = Bytes(FormatText(kWorkFilePcmMeasurement, 1));
    EXPECT_NE(dText.find("IDCN-1-1:" + second + ";"), std::string::npos) << dText;
    ASSERT_NO_FATAL_FAILURE(Load(pText_, dText, 2011, true));
    // The format reader of 106-11 puts the words behind the ID counters under them: the cells differ in
    // form, the measurement's definition does not.
    const MeasurementLocation* record = First("TIME");
    ASSERT_NE(record, nullptr);
    const WordFrameDefinition* definition = GetWordFrameDefinition(record->wordFrameIndex);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->idCounterName, second);
    const std::string shown = written.front();
    EXPECT_EQ(Cells().front(), shown);
}

TEST_F(DataWordEditTest, ANewSubframeColumnMeasurementStartsWithTheSubframesKindOfLocation)
{
    LoadFixture();
    EXPECT_EQ(ReadDataWord(18, 1, nullptr).locationType, "MF");
    EXPECT_EQ(ReadDataWord(1, 1, nullptr).locationType, "MF");
    EXPECT_EQ(ReadDataWord(10, 1, nullptr).locationType, "SF");
    EXPECT_EQ(ReadDataWord(12, 4, nullptr).locationType, "SFSC");
    // A column the program made for a word/frame range: no subframe definition of the file names it.
    ASSERT_TRUE(SelectIdCounter(nullptr, 18, "RANGE", -1, 8, 1, 0));
    EXPECT_EQ(ReadDataWord(18, 2, nullptr).locationType, "WDFR");
}

TEST_F(DataWordEditTest, RenameMovesEveryLocationTheRegistryAndTheConversion)
{
    LoadFixture();
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "PRES", 1));
    ASSERT_TRUE(EnsureConversionEntry("PRES", nullptr));
    const std::vector<std::string> others = Cells("ALT");
    const std::vector<std::string> places = Positions("PRES");
    ASSERT_EQ(places.size(), 3u);

    DataWordEdit edit = EditOf("PRES");
    edit.name = "PRESSURE";
    FakeUserInteraction ui;
    ASSERT_TRUE(CommitDataWord(&ui, edit));
    EXPECT_EQ(edit.savedName, "PRESSURE");
    EXPECT_TRUE(Positions("PRES").empty());
    EXPECT_EQ(Positions("PRESSURE"), places);
    EXPECT_EQ(Cells("ALT"), others);
    EXPECT_EQ(MeasurementNameLinkNumber("PRESSURE"), 1);
    EXPECT_EQ(MeasurementNameLinkNumber("PRES"), 0);
    EXPECT_TRUE(FindConversionFile("PRESSURE", nullptr));
    EXPECT_FALSE(FindConversionFile("PRES", nullptr));
    EXPECT_TRUE(ThePcmStream().changed);

    // The renamed measurement is written and read back under its new name.
    WriteAndReload();
    EXPECT_EQ(Positions("PRESSURE"), places);
}

// Renaming a measurement whose name another stream also uses asks first: Yes moves the conversion with
// the name, No renames the measurement but leaves the conversion under the old name for the other stream.
TEST_F(DataWordEditTest, RenameOfANameAnotherStreamSharesMovesTheConversionOnlyAfterAYes)
{
    struct Case {
        Answer answer;
        bool conversionMoved;
    };
    for (const Case& c : {Case{Answer::No, false}, Case{Answer::Yes, true}}) {
        SCOPED_TRACE(c.conversionMoved ? "Yes" : "No");
        LoadFixture();
        ThePcmStream().pGroupNumber = 1;
        ResetMeasurementNameRegistry();
        SetCheckForDupMeasurements(false, false);
        ASSERT_TRUE(RegisterMeasurementName(nullptr, "PRES", 2));
        DeleteConversion("PRESSURE");
        DeleteConversion("PRES");
        ASSERT_TRUE(EnsureConversionEntry("PRES", nullptr));
        const std::vector<std::string> places = Positions("PRES");
        ASSERT_EQ(places.size(), 3u);

        DataWordEdit edit = EditOf("PRES");
        edit.name = "PRESSURE";
        FakeUserInteraction ui;
        ui.Expect("rename the EU conversions for measurement 'PRES'", c.answer);
        EXPECT_TRUE(CommitDataWord(&ui, edit));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(edit.savedName, "PRESSURE");
        EXPECT_TRUE(Positions("PRES").empty());
        EXPECT_EQ(Positions("PRESSURE"), places);
        EXPECT_EQ(FindConversionFile("PRESSURE", nullptr), c.conversionMoved);
        EXPECT_EQ(FindConversionFile("PRES", nullptr), !c.conversionMoved);
        EXPECT_TRUE(ThePcmStream().changed);
        WriteAndReload();
        EXPECT_EQ(Positions("PRESSURE"), places);
    }
    SetCheckForDupMeasurements(true, false);
    ResetMeasurementNameRegistry();
}

TEST_F(DataWordEditTest, ANameHeldElsewhereOrEmptyIsRefusedAndTheGridStaysAsItWas)
{
    LoadFixture();
    const std::vector<std::string> before = Cells();
    struct Case {
        const char* from;  // empty: a new measurement at word 18
        const char* to;
        const char* message;
    };
    for (const Case& c : {Case{"PRES", "alt", "already in use at Frame Word Position: 2 Frame Number: 1"},
                          Case{"", "TEMP", "already in use at Frame Word Position: 4 Frame Number: 1"},
                          Case{"PRES", "", "Please enter a measurement name first."},
                          Case{"PRES", "PRES;X", "semi-colon"}}) {
        SCOPED_TRACE(c.to);
        DataWordEdit edit = *c.from ? EditOf(c.from) : ReadDataWord(18, 1, nullptr);
        edit.name = c.to;
        FakeUserInteraction ui;
        ui.Expect(c.message);
        EXPECT_FALSE(CommitDataWord(&ui, edit));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(Cells(), before);
    }
    // Another spelling of the measurement's own name is no conflict.
    DataWordEdit edit = EditOf("PRES");
    edit.name = "Pres";
    FakeUserInteraction ui;
    EXPECT_TRUE(CommitDataWord(&ui, edit));
    EXPECT_EQ(Positions("Pres").size(), 3u);
}

// A measurement kept as it stands is in no cell, but the save writes it: no other measurement takes its name,
// in any letters, by a rename or as a new one. The refusal names it; the save after it holds every measurement
// once, the parser kit reads the kept one where it read it before, and no conversion changes.
TEST_F(DataWordEditTest, ANameOfAMeasurementKeptAsItStandsIsRefused)
{
    const std::string input = settings_.File("kept.tma");
    WriteFileBytes(input, KeptMeasurementsFile());
    const FrameCells kitBefore = KitFrameCells(input, settings_.File("kit.log"));
    ASSERT_EQ(kitBefore.count("KSUP"), 1u) << ShowCells(kitBefore);
    struct Case {
        const char* title;
        const char* from;  // empty: a new measurement at word 9
        const char* to;
        const char* kept;  // the measurement the refusal names
    };
    const Case cases[] = {
        {"PLAIN renamed as a row of a supercommutated column", "PLAIN", "KSUP", "KSUP"},
        {"the same in other letters", "PLAIN", "Ksup", "KSUP"},
        {"a new measurement named as one of a location type the edition does not know", "", "KTYPE", "KTYPE"},
        {"a new measurement named as one beyond its list's count", "", "beyond", "BEYOND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FakeUserInteraction open;
        open.AllowAnyMessage(Answer::Yes);
        ASSERT_TRUE(ProcessTmatsFile(&open, input, false, false));
        ASSERT_EQ(LoadStream(&open, "LINK"), kLoadPcm);
        const FrameCells shown = EditorFrameCells();
        DataWordEdit edit = *c.from ? EditOf(c.from) : ReadDataWord(9, 1, nullptr);
        edit.name = c.to;
        FakeUserInteraction ui;
        ui.Expect(FormatText("in use by measurement '%s', which no cell of the grid shows: it is kept as it stands",
                             c.kept));
        EXPECT_FALSE(CommitDataWord(&ui, edit));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(EditorFrameCells(), shown);

        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(open, saved));
        EXPECT_EQ(EditorFrameCells(), shown);
        EXPECT_EQ(KitFrameCells(saved, settings_.File("kit.log")), kitBefore);
        EXPECT_EQ(MeasurementNamesOf(saved), MeasurementNamesOf(input));
        EXPECT_EQ(ConversionsOf(saved), ConversionsOf(input));
        (void)CloseTmatsFile(nullptr, false);
    }
}

TEST_F(DataWordEditTest, ALocationThatDoesNotFitTheFormatChangesNothing)
{
    LoadFixture();
    const std::vector<std::string> before = Cells();
    DataWordEdit edit = EditOf("PRES");
    edit.interval = 9;  // 3, 12, 21: word 12 is a subframe column
    FakeUserInteraction ui;
    ui.AllowAnyMessage();
    EXPECT_FALSE(CommitDataWord(&ui, edit));
    EXPECT_EQ(Cells(), before);
    edit = EditOf("TORQ");
    edit.everyLocation = {2, 9};  // the subframe has 8 positions
    EXPECT_FALSE(CommitDataWord(&ui, edit));
    EXPECT_EQ(Cells(), before);

    // Two fragments of one sample in different frames of a subframe that is not supercommutated.
    FakeUserInteraction split;
    split.Expect("Invalid Fragment definition.");
    edit = ReadDataWord(10, 1, nullptr);
    edit.name = "SPLIT";
    edit.locationType = "SFFR";
    edit.subframeFragments = {{1, "SUB1", 1, "M", "FW"}, {2, "SUB1", 3, "L", "FW"}};
    EXPECT_FALSE(CommitDataWord(&split, edit));
    EXPECT_TRUE(split.AllExpectationsMet());
    EXPECT_EQ(Cells(), before);
}

// Lists of the editor's panels that would leave a measurement no location, or fragments the file cannot
// state, are refused with a message and change nothing: an emptied list took the measurement away without
// a word; two MFFR fragments in one word are refused by the parser kit, as is one whose fragments leave a
// number out or give one twice (the reopen missed a number the count gave); SFFR fragments numbered past
// their count (or two on one position) are dropped by both readers, and a fragment given again with
// another mask or order reads back as the first; a mask typed for a longer word than its own (a fragment's,
// or a location's of every-location lists) sets bits that word does not have.
TEST_F(DataWordEditTest, ListsThatLeaveNoStatableLocationAreRefused)
{
    LoadFixture();
    const std::vector<std::string> before = Cells();
    struct Case {
        const char* what;
        const char* name;
        std::function<void(DataWordEdit&)> change;
        const char* message;
    };
    const Case kCases[] = {
        {"MFSC every location emptied", "TEMP", [](DataWordEdit& e) { e.everyLocation.clear(); },
         "You must enter a number greater than 0"},
        {"SFSC every location emptied", "TORQ", [](DataWordEdit& e) { e.everyLocation.clear(); },
         "You must enter a number greater than 0"},
        {"MFFR fragments emptied", "CURR", [](DataWordEdit& e) { e.minorFragments.clear(); },
         "You must enter a number greater than 0"},
        {"MFFR fragments in one word", "CURR", [](DataWordEdit& e) { e.minorFragments.at(1).fwp = e.minorFragments.at(0).fwp; },
         "Invalid Fragment definition."},
        {"MFFR fragments numbered past their count", "CURR", [](DataWordEdit& e) { e.minorFragments.at(1).fragment = 3; },
         "Its fragments are to be numbered 1 to 2"},
        {"MFFR fragment numbered twice", "CURR",
         [](DataWordEdit& e) {
             MinorFrameFragmentRow again = e.minorFragments.at(0);
             again.fwp = std::max(e.minorFragments.at(0).fwp, e.minorFragments.at(1).fwp) + 1;
             again.transferOrder = "L";
             e.minorFragments.push_back(again);
         },
         "Its fragments are to be numbered 1 to 3, one number for each fragment"},
        {"MFFR fragment mask typed for a longer word", "CURR",
         [](DataWordEdit& e) { e.minorFragments.at(1).mask = "1" + std::string(16, '0'); },
         "The bit mask of its fragment 2 sets bits beyond the 16 bits of the word it lies in"},
        {"word/frame fragment mask typed for a longer word", "GPS",
         [](DataWordEdit& e) { e.wordFrame.locations.at(0).fragments.at(0).bitMask = "1" + std::string(16, '0'); },
         "sets bits beyond the 16 bits of the word it lies in (15)"},
        {"SFFR fragment mask typed for a longer word", "FUEL",
         [](DataWordEdit& e) { e.subframeFragments.at(1).mask = "1" + std::string(16, '0'); },
         "The bit mask of its fragment 2 sets bits beyond the 16 bits of the word it lies in"},
        {"SFFR fragments emptied", "FUEL", [](DataWordEdit& e) { e.subframeFragments.clear(); },
         "You must enter a number greater than 0"},
        {"SFFR fragments numbered past their count", "FUEL", [](DataWordEdit& e) { e.subframeFragments.at(1).fragment = 3; },
         "Its fragments are to be numbered 1 to 2"},
        {"SFFR fragments on one position", "FUEL",
         [](DataWordEdit& e) { e.subframeFragments.at(1).position = e.subframeFragments.at(0).position; },
         "each fragment row is to name a position of its own"},
        {"SFFR fragment given again with another mask", "FUEL",
         [](DataWordEdit& e) {
             SubframeFragmentRow again = e.subframeFragments.at(0);
             again.position += 2;
             again.mask = "FW";
             e.subframeFragments.push_back(again);
         },
         "Its fragment 1 is given twice with different bit masks or transfer orders"},
        {"MFSC location mask typed for a longer word", "TEMP", [](DataWordEdit& e) { e.bitMask = "1" + std::string(16, '0'); },
         "The bit mask of its location in word 4 sets bits beyond the 16 bits"},
        {"SFSC location mask typed for a longer word", "TORQ", [](DataWordEdit& e) { e.bitMask = "1" + std::string(16, '0'); },
         "The bit mask of its location in word"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        DataWordEdit edit = EditOf(c.name);
        c.change(edit);
        FakeUserInteraction ui;
        ui.Expect(c.message);
        EXPECT_FALSE(CommitDataWord(&ui, edit));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(Cells(), before);
    }
}

TEST_F(DataWordEditTest, DeleteClearsEveryLocationTheNameAndItsConversionAfterAYes)
{
    LoadFixture();
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "ATT", 1));
    ASSERT_TRUE(EnsureConversionEntry("ATT", nullptr));
    std::vector<std::string> rest;
    for (const std::string& cell : Cells())
        if (cell.find(" ATT ") == std::string::npos)
            rest.push_back(cell);
    const int index = First("ATT")->wordFrameIndex;

    FakeUserInteraction no;
    no.Expect("permanently delete the definition for measurement 'ATT'", Answer::No);
    EXPECT_FALSE(DeleteDataWordMeasurement(&no, "ATT"));
    EXPECT_EQ(Positions("ATT").size(), 2u);

    FakeUserInteraction yes;
    yes.Expect("permanently delete the definition for measurement 'ATT'", Answer::Yes);
    EXPECT_TRUE(DeleteDataWordMeasurement(&yes, "ATT"));
    EXPECT_TRUE(yes.AllExpectationsMet());
    EXPECT_EQ(Cells(), rest);
    EXPECT_EQ(MeasurementNameLinkNumber("ATT"), 0);
    EXPECT_FALSE(FindConversionFile("ATT", nullptr));
    ASSERT_NE(GetWordFrameDefinition(index), nullptr);
    EXPECT_TRUE(GetWordFrameDefinition(index)->locations.empty());
    WriteAndReload();
    EXPECT_TRUE(Positions("ATT").empty());
}

// With word/frame creation on, a column of a program-made subframe left empty by the delete becomes a
// plain word again; columns still holding a measurement or an async slot, and user subframes, stay.
TEST_F(DataWordEditTest, DeleteInWordFrameModeGivesBackTheProgramMadeColumnsItEmptied)
{
    for (const bool wordFrameMode : {true, false}) {
        SCOPED_TRACE(wordFrameMode);
        ResetPcmStream();
        MakeFormat(10, 4);
        PcmStream& s = ThePcmStream();
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
        for (int fwp : {3, 4, 5})
            ASSERT_TRUE(SelectIdCounter(nullptr, fwp, nullptr, 1, 0, 1, 0));
        ASSERT_TRUE(SelectIdCounter(nullptr, 6, "USER", 0, 0, 1, 0));
        s.createWdfrEntries = wordFrameMode;
        for (const auto& [fwp, row, name] : {std::tuple{3, 2, "GONE"}, {3, 4, "GONE"}, {4, 3, "KEPT"}, {6, 1, "GONE"}}) {
            MeasurementLocation* record = AddLocationToCell(nullptr, fwp, row);
            ASSERT_NE(record, nullptr);
            record->name = name;
            record->locationType = "SF";
            record->bitMask = "FW";
        }
        AddLocationToCell(nullptr, 5, 2)->asyncFormat = 1;

        EXPECT_TRUE(DeleteDataWordMeasurement(nullptr, "GONE"));
        EXPECT_TRUE(Positions("GONE").empty());
        EXPECT_EQ(s.GetFwpType(3), wordFrameMode ? kFwpDataWord : kFwpSubframeColumn);
        for (int fwp : {4, 5, 6})
            EXPECT_EQ(s.GetFwpType(fwp), kFwpSubframeColumn) << fwp;
        EXPECT_EQ(Positions("KEPT"), std::vector<std::string>{"4/3"});
    }
}

// Word/frame creation: a location of some frames of a plain word makes the word a program-made subframe
// column and sits in those rows; an every-frame one leaves its word plain; a refused commit and the
// deletion of the measurement give the column back.
TEST_F(DataWordEditTest, AWordFrameLocationOfSomeFramesMakesItsWordAProgramMadeColumn)
{
    MakeFormat(10, 4);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    s.createWdfrEntries = true;
    struct Case {
        const char* name;
        int fwp;
        WordFrameFragment fragment;
        int type;
        std::vector<std::string> cells;
    };
    const std::vector<Case> cases = {
        {"PART", 3, {3, 0, 3, 2, 2, 4, "FW", "D", 1}, kFwpSubframeColumn, {"3/2", "3/4"}},
        {"EVERY", 5, {5, 0, 5, 1, 1, 4, "FW", "D", 1}, kFwpDataWord, {"5/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataWordEdit edit = ReadDataWord(c.fwp, 1, nullptr);
        edit.name = c.name;
        edit.locationType = "WDFR";
        edit.wordFrame.locations = {WordFrameLocation{0, {c.fragment}}};
        FakeUserInteraction ui;
        ASSERT_TRUE(CommitDataWord(&ui, edit));
        EXPECT_EQ(s.GetFwpType(c.fwp), c.type);
        EXPECT_EQ(Positions(c.name), c.cells);
    }
    EXPECT_TRUE(IsSubframeInUse(3));

    // A refused commit gives back the column its first fragment made.
    DataWordEdit refused = ReadDataWord(7, 1, nullptr);
    refused.name = "BAD";
    refused.locationType = "WDFR";
    refused.wordFrame.locations = {
        WordFrameLocation{0, {{7, 0, 7, 2, 2, 4, "FW", "D", 1}, {8, 1, 6, 1, 1, 4, "FW", "D", 2}}}};
    FakeUserInteraction ui;
    ui.Expect("End word (6) can not be less than start word (8)");
    EXPECT_FALSE(CommitDataWord(&ui, refused));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(s.GetFwpType(7), kFwpDataWord);
    EXPECT_EQ(s.GetFwpType(3), kFwpSubframeColumn);

    EXPECT_TRUE(DeleteDataWordMeasurement(nullptr, "PART"));
    EXPECT_EQ(s.GetFwpType(3), kFwpDataWord);
    EXPECT_EQ(Positions("EVERY"), std::vector<std::string>{"5/1"});
}

TEST_F(DataWordEditTest, ACellListsItsMeasurementsThenItsAsynchronousFormats)
{
    LoadAllTypes();
    const auto rows = [](int fwp, int frame) {
        std::vector<std::string> texts;
        for (const CellContentRow& r : ListCellContents(fwp, frame))
            texts.push_back(r.name + "|" + r.locationType + "|" + r.bitMask + "|" + r.parity + "|" +
                            r.parityTransferOrder + "|" + r.measurementTransferOrder + (r.async ? "|async" : ""));
        return texts;
    };
    EXPECT_EQ(rows(2, 1), (std::vector<std::string>{"ALT|Minor Frame|FW|Even|Leads Word|MSB", "ALT2|Minor Frame|FW|||"}));
    EXPECT_EQ(rows(13, 1),
              std::vector<std::string>{"CURR|Minor Frame Fragmented (Frag #2)|0000000011111111|Default|Default|Default"});
    EXPECT_EQ(rows(14, 3),
              std::vector<std::string>{"FUEL|Sub Frame Fragmented (Frag #2)|0000000011111111|Default|Default|Default"});
    EXPECT_EQ(rows(12, 2), std::vector<std::string>{"FLOW|Sub Frame Supercom|FW|Default|Default|Default"});
    EXPECT_EQ(rows(16, 1), std::vector<std::string>{"ATT|Word/Frame|(multiple)|Default|Default|Default"});
    EXPECT_EQ(rows(15, 1), std::vector<std::string>{"GPS|Word/Frame|FW|Default|Default|Default"});
    EXPECT_EQ(rows(18, 3), std::vector<std::string>{"ASYNCLINK|Async Stream|||||async"});
    EXPECT_TRUE(rows(19, 1).empty());

    // Two word/frame locations in one cell list the name once.
    DataWordEdit edit = ReadDataWord(19, 1, nullptr);
    edit.name = "TWICE";
    edit.locationType = "WDFR";
    edit.wordFrame = {"", {{8, {{19, 0, 19, 1, 1, 8, "1111111100000000", "M", 1}}},
                           {8, {{19, 0, 19, 1, 1, 8, "1111111100000000", "M", 1}}}}};
    FakeUserInteraction ui;
    ASSERT_TRUE(CommitDataWord(&ui, edit));
    ASSERT_EQ(Positions("TWICE").size(), 2u);
    EXPECT_EQ(rows(19, 1), std::vector<std::string>{"TWICE|Word/Frame|1111111100000000|Default|Default|Default"});
}

TEST_F(DataWordEditTest, MoveOffersDataWordsAndPlainSubframeRowsAndPlacesTheMeasurementThere)
{
    LoadFixture();
    std::vector<std::string> texts;
    for (const MoveTarget& t : ListMoveTargets())
        texts.push_back(t.text);
    // Data words 2-9, 11, 13, 15-19; the rows of SUB1 (word 10); not the ID counter word 1 nor the
    // supercommutated SUB2 (words 12 and 14).
    ASSERT_EQ(texts.size(), 19u);
    EXPECT_EQ(texts.front(), "Word #2 (every frame)");
    EXPECT_EQ(texts[8], "Word #10 Frame #1");
    EXPECT_EQ(texts[11], "Word #10 Frame #4");
    EXPECT_EQ(texts[12], "Word #11 (every frame)");
    EXPECT_EQ(texts.back(), "Word #19 (every frame)");

    const std::vector<std::string> alt = Cells("ALT");
    FakeUserInteraction ui;
    ui.AllowAnyMessage();
    EXPECT_FALSE(MoveDataWord(&ui, EditOf("ALT"), {"", 2, 1}));  // where it is already
    EXPECT_EQ(Cells("ALT"), alt);
    ASSERT_TRUE(MoveDataWord(&ui, EditOf("ALT"), {"", 19, 1}));
    ASSERT_EQ(Cells("ALT").size(), 1u);
    EXPECT_EQ(Cells("ALT")[0], "19/1 ALT MF EV L M mask=FW def= n=0 i=0 frag=0  wl=0 ");
    ASSERT_TRUE(MoveDataWord(&ui, EditOf("RPM"), {"", 10, 4}));
    EXPECT_EQ(Positions("RPM"), std::vector<std::string>{"10/4"});
    ASSERT_TRUE(MoveDataWord(&ui, EditOf("RPM"), {"", 18, 1}));
    EXPECT_EQ(Cells("RPM"), std::vector<std::string>{"18/1 RPM MF DE D D mask=FW def= n=0 i=0 frag=0  wl=0 "});
}

// A word holding a minor frame measurement (ALT at word 2) cannot become a column for a range of some
// frames: the measurement, which the file places in every frame, would be left in the first (message
// 231). The measurement itself may be changed into such a range.
TEST_F(DataWordEditTest, AWordOfAMinorFrameMeasurementTakesNoRangeOfSomeFrames)
{
    LoadFixture();
    (void)RangeOfSomeFramesRefusedAt(2);
    EXPECT_EQ(ThePcmStream().GetFwpType(2), kFwpDataWord);
    EXPECT_TRUE(Positions("LATE").empty());

    FakeUserInteraction ui;
    DataWordEdit alt = EditOf("ALT");
    alt.locationType = "WDFR";
    alt.wordFrame.locations = {WordFrameLocation{0, {{2, 0, 2, 3, 1, 8, "FW", "D", 1}}}};
    ASSERT_TRUE(CommitDataWord(&ui, alt));
    EXPECT_EQ(Positions("ALT"), (std::vector<std::string>{"2/3", "2/4", "2/5", "2/6", "2/7", "2/8"}));
}

// A word that a minor frame measurement kept as it stands names (KEPT: its second fragment lies beyond the
// frame) stays a plain word: the parser kit still reads the measurement there, and refuses it once the word
// is a subframe. A range of some frames and a new subcommutated column are refused there, naming KEPT, which
// no cell shows; the kept measurement's other word is not held, and one dropped holds none.
TEST_F(DataWordEditTest, AWordOfAMinorFrameMeasurementKeptAsItStandsTakesNoColumn)
{
    pText_ = ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.p").string());
    Load(pText_,
         "D-1\\DLN:LINK;\nD-1\\ML\\N:1;\nD-1\\MLN-1:LIST;\nD-1\\MN\\N-1:1;\nD-1\\MN-1-1:KEPT;\nD-1\\LT-1-1:MFFR;\n"
         "D-1\\FMF\\N-1-1:2;\nD-1\\FMF1-1-1:32;\nD-1\\FMF2-1-1:E;\nD-1\\FMF6-1-1-1:2;\nD-1\\FMF7-1-1-1:FW;\n"
         "D-1\\FMF9-1-1-1:1;\nD-1\\FMF6-1-1-2:40;\nD-1\\FMF7-1-1-2:FW;\nD-1\\FMF9-1-1-2:2;\n",
         2007, true);
    ASSERT_EQ(ThePcmStream().keptPlacements.size(), 1u);
    const char* const named = "Frame Word Position 2 holds measurement 'KEPT' in every minor frame. No cell of the "
                              "grid shows it: it is kept as it stands";
    DataWordEdit edit = RangeOfSomeFramesRefusedAt(2, named);
    FakeUserInteraction ui;
    ui.Expect(named);
    EXPECT_FALSE(CanStartSubcommutatedColumn(&ui, 2));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(ThePcmStream().GetFwpType(2), kFwpDataWord);
    EXPECT_TRUE(Positions("LATE").empty());
    EXPECT_TRUE(CanStartSubcommutatedColumn(&ui, 3));

    DropKeptMeasurements(&ui, {"KEPT"});
    EXPECT_TRUE(CanStartSubcommutatedColumn(&ui, 2));
    ASSERT_TRUE(CommitDataWord(&ui, edit));
    EXPECT_EQ(Positions("LATE"), (std::vector<std::string>{"2/3", "2/4", "2/5", "2/6", "2/7", "2/8"}));
}

// A column the program made for a word/frame range (word 19 here) has a subframe that is never written: a
// subframe location there, or a fragment naming its subframe, would be lost at the next reading. The
// editor refuses them (message 323), Move does not offer its rows, and a word/frame location is taken.
TEST_F(DataWordEditTest, AColumnTheProgramMadeTakesOnlyWordFrameLocations)
{
    LoadFixture();
    ASSERT_TRUE(SelectIdCounter(nullptr, 19, nullptr, 1, 0, 1, 0));
    ASSERT_TRUE(IsSubframeInUse(19));
    const std::string made = GetSubframeEntry(19)->name;
    for (const MoveTarget& t : ListMoveTargets())
        EXPECT_NE(t.fwp, 19) << t.text;

    struct Case {
        const char* title;
        const char* type;
        int fwp;
        int frame;
    };
    for (const Case& c : {Case{"SF in the column", "SF", 19, 2}, Case{"SFSC in the column", "SFSC", 19, 2},
                          Case{"SFFR from SUB1 with a fragment in the column", "SFFR", 10, 1}}) {
        SCOPED_TRACE(c.title);
        DataWordEdit edit = ReadDataWord(c.fwp, c.frame, nullptr);
        edit.name = "LOST";
        edit.locationType = c.type;
        edit.first = 2;
        edit.count = 1;
        edit.interval = 1;
        edit.subframeFragments = {{1, "SUB1", 1, "M", "FW"}, {2, made, 2, "L", "FW"}};
        FakeUserInteraction ui;
        ui.Expect("Unable to locate subframe information for this measurement!");
        EXPECT_FALSE(CommitDataWord(&ui, edit));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_TRUE(Positions("LOST").empty());
    }
    DataWordEdit edit = ReadDataWord(19, 2, nullptr);
    edit.name = "KEPT";
    edit.locationType = "WDFR";
    edit.wordFrame.locations = {WordFrameLocation{0, {{19, 0, 19, 2, 0, 2, "FW", "D", 1}}}};
    FakeUserInteraction ui;
    ASSERT_TRUE(CommitDataWord(&ui, edit));
    EXPECT_EQ(Positions("KEPT"), std::vector<std::string>{"19/2"});
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// A word/frame location of some frames typed into the data word editor for a new or an existing
// measurement, committed, saved and reopened: the grid showed, before the save, what the reopened editor
// and the parser kit read. An ID counter the edit needs is offered only at words that hold nothing, and
// no measurement goes.
TEST_F(DataWordEditTest, ALocationOfSomeFramesReopensAsTheGridShowedIt)
{
    const std::string everyFrame11 = PcmFileHead("11") + PcmFormatText(6, 4, 0) + PcmMeasurementsHead(3) +
                                     WordFrameMeasurement(1, "AAA", 1, 1, 1, 4) +
                                     WordFrameMeasurement(2, "BBB", 2, 1, 1, 4) +
                                     WordFrameMeasurement(3, "CCC", 3, 1, 1, 4);
    const std::string allTypes09 =
        PcmFileHead("09") + AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/all_types_2009.p").string())) +
        AsTmatsText(ReadFileBytes(FixturePath("pcm/d_writer/all_types_2009.d").string()));
    const std::string shortCounter11 = PcmFileHead("11") + PcmFormatText(8, 8, 4) + PcmMeasurementsHead(1) +
                                       WordFrameMeasurement(1, "ALL", 2, 1, 1, 8);
    const std::string noCounter09 = PcmFileHead("09") + PcmFormatText(8, 4, 0) + PcmMeasurementsHead(1) +
                                    WordFrameMeasurement(1, "AAA", 1, 1, 1, 4);
    const std::string counter09 = PcmFileHead("09") + PcmFormatText(8, 8, 8) + PcmMeasurementsHead(1) +
                                  WordFrameMeasurement(1, "ALL", 3, 1, 1, 8);
    struct Case {
        const char* title;
        const std::string& file;
        const char* name;  // the measurement edited, or a new one at |fwp|
        int fwp;
        WordFrameFragment fragment;
        std::vector<int> offered;  // the words offered for a new ID counter; empty: none asked for
        std::set<std::pair<int, int>> shown;
    };
    const Case cases[] = {
        {"106-11, AAA made frames 1 and 3: the ID counter is offered at free words only", everyFrame11, "AAA", 1,
         {1, 0, 1, 1, 2, 3, "FW", "D", 1}, {4, 5}, {{1, 1}, {1, 3}}},
        {"106-09 with subframes, new at a plain word, frames 3 and 6", allTypes09, "NEWP", 19,
         {19, 0, 19, 3, 3, 6, "FW", "D", 1}, {}, {{19, 3}, {19, 6}}},
        {"106-09 with subframes, new at a plain word, frame 1 alone", allTypes09, "FIRST", 19,
         {19, 0, 19, 1, 0, 1, "FW", "D", 1}, {}, {{19, 1}}},
        {"106-11, ID counter of 4 frames in 8, new in frame 6", shortCounter11, "SIX", 5,
         {5, 0, 5, 6, 0, 6, "FW", "D", 1}, {}, {{5, 6}}},
        {"106-09 without ID counter, new in frame 2 at words 3 and 4: the ID counter is offered at neither",
         noCounter09, "PAIR", 3, {3, 1, 4, 2, 0, 2, "FW", "D", 1}, {2, 5, 6, 7}, {{3, 2}, {4, 2}}},
        {"106-09, new in frames 3 to 8 at a word whose measurement is in every frame, which stays so", counter09,
         "LATE", 3, {3, 0, 3, 3, 1, 8, "FW", "D", 1}, {}, {{3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, c.file);
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Yes);
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        SetWdfrCreationFromSetting();
        std::vector<int> offered;
        SetIdCounterPositionChooser([&offered](UserInteraction*, const std::vector<int>& candidates) {
            offered = candidates;
            return candidates.empty() ? 0 : candidates.front();
        });
        const FrameCells before = EditorFrameCells();
        const bool existing = before.count(c.name) != 0;
        DataWordEdit edit = existing ? EditOf(c.name) : ReadDataWord(c.fwp, 1, nullptr);
        edit.name = c.name;
        edit.locationType = "WDFR";
        edit.wordFrame.locations = {WordFrameLocation{0, {c.fragment}}};
        ASSERT_TRUE(CommitDataWord(&ui, edit));
        SetIdCounterPositionChooser({});
        EXPECT_EQ(offered, c.offered);
        const FrameCells shown = EditorFrameCells();
        ASSERT_EQ(shown.count(c.name), 1u) << ShowCells(shown);
        EXPECT_EQ(shown.at(c.name), c.shown) << ShowCells(shown);
        FrameCells others = shown;
        FrameCells othersBefore = before;
        others.erase(c.name);
        othersBefore.erase(c.name);
        EXPECT_EQ(others, othersBefore) << "before: " << ShowCells(before) << "\nafter:  " << ShowCells(shown);

        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved));
        ExpectReadBackAsShown(shown, saved);
        (void)CloseTmatsFile(nullptr, false);
    }
}

// From 106-11 a word that holds a measurement does not become an ID counter word: its rows would be made
// anew and the measurement would go without a word.
TEST_F(DataWordEditTest, From2011AWordHoldingAMeasurementIsNoPlaceForANewIdCounter)
{
    MakeFormat(6, 4, 2011);
    ThePcmStream().createWdfrEntries = true;
    DataWordEdit edit = ReadDataWord(2, 1, nullptr);
    edit.name = "BBB";
    edit.locationType = "WDFR";
    edit.wordFrame.locations = {WordFrameLocation{0, {{2, 0, 2, 1, 1, 4, "FW", "D", 1}}}};
    FakeUserInteraction ui;
    ASSERT_TRUE(CommitDataWord(&ui, edit));
    ui.Expect("This Frame Word Position already contains measurements.");
    EXPECT_FALSE(CanStartSubcommutatedColumn(&ui, 2));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_TRUE(CanStartSubcommutatedColumn(&ui, 3));
    EXPECT_EQ(Positions("BBB"), std::vector<std::string>{"2/1"});
}

// Fragments are a Class II attribute: a fragmented measurement made in a Class I stream makes it Class II
// with message 221, as the reader does when it reads such a file; a plain one leaves the type alone.
TEST_F(DataWordEditTest, AFragmentedMeasurementMakesAClassOneStreamClassTwo)
{
    struct Case {
        int edition;
        const char* type;
        const char* typeFormat;
    };
    for (const Case& c : {Case{1999, "MFFR", "OTHR"}, Case{2007, "MFFR", "TWO"}, Case{2007, "MF", "ONE"}}) {
        SCOPED_TRACE(::testing::Message() << c.edition << " " << c.type);
        ResetPcmStream();
        MakeFormat(8, 4, c.edition);
        ThePcmStream().typeFormat = "ONE";
        DataWordEdit edit = ReadDataWord(3, 1, nullptr);
        edit.name = "PAIR";
        edit.locationType = c.type;
        edit.method = "E";
        edit.minorFragments = {{1, "M", 3, "FW"}, {2, "L", 5, "FW"}};
        FakeUserInteraction ui;
        if (std::string(c.type) == "MFFR")
            ui.Expect("This stream contains measurements defined as fragments, which is a Class 2 attribute.");
        ASSERT_TRUE(CommitDataWord(&ui, edit));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(ThePcmStream().typeFormat, c.typeFormat);
        ResetMeasurementNameRegistry();
    }
}

// A word holding an asynchronous format takes no new ID counter or subframe column either (message 231),
// nor is it offered for the ID counter a range of some frames needs: the format would go with its rows.
TEST_F(DataWordEditTest, AWordHoldingAnAsynchronousFormatIsNoPlaceForANewColumn)
{
    for (const int edition : {1996, 2005, 2011}) {
        SCOPED_TRACE(edition);
        ResetPcmStream();
        MakeFormat(6, 4, edition);
        PcmStream& stream = ThePcmStream();
        stream.asyncFormatCount = 1;
        stream.fwps[2].rows[0].asyncFormat = 1;
        FakeUserInteraction ui;
        ui.Expect("This Frame Word Position already contains measurements.");
        EXPECT_FALSE(CanStartSubcommutatedColumn(&ui, 2));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_TRUE(CanStartSubcommutatedColumn(&ui, 3));
        std::vector<int> offered;
        SetIdCounterPositionChooser([&offered](UserInteraction*, const std::vector<int>& candidates) {
            offered = candidates;
            return 0;
        });
        ui.AllowAnyMessage(Answer::Yes);
        EXPECT_FALSE(SelectIdCounter(&ui, 4, "LATE", 1, 4, 1, 0));
        SetIdCounterPositionChooser({});
        EXPECT_EQ(offered, (std::vector<int>{1, 3, 5}));
        EXPECT_EQ(stream.GetFwpType(2), kFwpDataWord);
        EXPECT_EQ(stream.fwps[2].rows[0].asyncFormat, 1);
    }
}

// A word/frame definition whose first location makes a column, and whose next location is then refused:
// the commit changes nothing, neither the column made for it nor a first ID counter asked for it (answered
// Yes), so that the next save writes the P group as the file has it. AAA's column, made from a word it
// sampled in every frame, holds AAA in every row: it goes back to a plain word too.
TEST_F(DataWordEditTest, ARefusedWordFrameDefinitionTakesBackTheIdCounterMadeForIt)
{
    struct Case {
        const char* title;
        const char* edition;
        int counterEnd;   // the file's ID counter counts 1 to this (none when 0)
        int aaaWord;      // AAA samples this word in every frame
        const char* name; // the measurement defined
        int fwp;          // the word of its first location, some frames of it
    };
    for (const Case& c : {Case{"a new measurement and a first counter", "11", 0, 1, "NEW", 3},
                          Case{"a measurement of every frame in a column", "09", 4, 3, "AAA", 3}}) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, PcmFileHead(c.edition) + PcmFormatText(10, 4, c.counterEnd) + PcmMeasurementsHead(1) +
                                   WordFrameMeasurement(1, "AAA", c.aaaWord, 1, 1, 4));
        FakeUserInteraction open;
        open.AllowAnyMessage(Answer::Yes);
        ASSERT_TRUE(ProcessTmatsFile(&open, source, false, false));
        ASSERT_EQ(LoadStream(&open, "LINK"), kLoadPcm);
        SetWdfrCreationFromSetting();
        const int counters = CountIdCounters();
        ASSERT_EQ(counters, c.counterEnd > 0 ? 1 : 0);
        const FrameCells before = EditorFrameCells();
        const bool changedBefore = ThePcmStream().changed;

        SetIdCounterPositionChooser([](UserInteraction*, const std::vector<int>& candidates) {
            return std::find(candidates.begin(), candidates.end(), 8) != candidates.end() ? 8 : 0;
        });
        FakeUserInteraction ui;
        if (counters == 0)
            ui.Expect(std::string("Measurement '") + c.name + "' is a subcommutated measurement", Answer::Yes);
        ui.Expect("End word (2) can not be less than start word (6).");
        DataWordEdit edit = ReadDataWord(c.fwp, 1, GetCellByIndex(c.fwp, 1));
        edit.name = c.name;
        edit.locationType = "WDFR";
        edit.wordFrame.locations = {WordFrameLocation{0, {{c.fwp, 0, c.fwp, 1, 2, 3, "FW", "D", 1}}},
                                    WordFrameLocation{0, {{6, 1, 2, 1, 1, 4, "FW", "D", 1}}}};
        EXPECT_FALSE(CommitDataWord(&ui, edit));
        SetIdCounterPositionChooser({});
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(CountIdCounters(), counters);
        EXPECT_EQ(ThePcmStream().GetFwpType(8), kFwpDataWord);
        EXPECT_EQ(ThePcmStream().GetFwpType(c.fwp), kFwpDataWord);
        EXPECT_EQ(ThePcmStream().changed, changedBefore);
        EXPECT_EQ(EditorFrameCells(), before) << ShowCells(EditorFrameCells());

        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(open, saved));
        const auto pGroup = [](const std::string& path) {
            std::vector<Command> commands;
            for (const Command& command : ReadCommands(path))
                if (GroupLetter(command) == 'P')
                    commands.push_back(command);
            return commands;
        };
        EXPECT_EQ(pGroup(saved), pGroup(source));
        EXPECT_EQ(CountIdCounters(), counters);
        ExpectReadBackAsShown(before, saved);
        (void)CloseTmatsFile(nullptr, false);
    }
}


// A supercommutated measurement given by its first location and an interval has one mask, which the
// file states once (MFS3, SFS4): a mask edited at any of its locations is every location's, before the
// save as after the reopen and in the parser kit. One given location by location (E) keeps a mask each.
TEST_F(DataWordEditTest, AMaskEditedOnASupercommutatedMeasurementByIntervalIsEveryLocations)
{
    const std::string file =
        PcmFileHead("07") + PcmFormatText(10, 4, 4) +
        "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUB1;\r\nP-1\\SF2-1-1:NO;\r\nP-1\\SF4-1-1-1:2;\r\nP-1\\SF6-1-1:4;\r\n" +
        PcmMeasurementsHead(3) +
        "D-1\\MN-1-1:SCI;\r\nD-1\\LT-1-1:MFSC;\r\nD-1\\MFS\\N-1-1:2;\r\nD-1\\MFS1-1-1:I;\r\nD-1\\MFS2-1-1:4;\r\n"
        "D-1\\MFS3-1-1:FW;\r\nD-1\\MFS4-1-1:2;\r\n"
        "D-1\\MN-1-2:SCE;\r\nD-1\\LT-1-2:MFSC;\r\nD-1\\MFS\\N-1-2:2;\r\nD-1\\MFS1-1-2:E;\r\nD-1\\MFSW-1-2-1:7;\r\n"
        "D-1\\MFSM-1-2-1:FW;\r\nD-1\\MFSW-1-2-2:9;\r\nD-1\\MFSM-1-2-2:FW;\r\n"
        "D-1\\MN-1-3:SSC;\r\nD-1\\LT-1-3:SFSC;\r\nD-1\\SFS1-1-3:SUB1;\r\nD-1\\SFS\\N-1-3:2;\r\nD-1\\SFS2-1-3:I;\r\n"
        "D-1\\SFS3-1-3:1;\r\nD-1\\SFS4-1-3:FW;\r\nD-1\\SFS5-1-3:2;\r\n";
    constexpr const char* kMask = "1111111100000000";
    constexpr uint64_t kEdited = 0xFF00;
    constexpr uint64_t kWhole = 0xFFFF;
    struct Case {
        const char* title;
        const char* name;
        int fwp;
        int row;
        std::map<std::pair<int, int>, uint64_t> rowOne;  // the masks of the cells of minor frame 1 and row 3
        const char* statedBy;                            // the code of the one command that states the new mask
    };
    const Case cases[] = {
        {"MFSC I edited at its first word", "SCI", 4, 1, {{{4, 1}, kEdited}, {{6, 1}, kEdited}}, "MFS3"},
        {"MFSC I edited at its later word", "SCI", 6, 1, {{{4, 1}, kEdited}, {{6, 1}, kEdited}}, "MFS3"},
        {"SFSC I edited at its first row", "SSC", 2, 1, {{{2, 1}, kEdited}, {{2, 3}, kEdited}}, "SFS4"},
        {"SFSC I edited at its later row", "SSC", 2, 3, {{{2, 1}, kEdited}, {{2, 3}, kEdited}}, "SFS4"},
        {"MFSC E edited at its later word", "SCE", 9, 1, {{{7, 1}, kWhole}, {{9, 1}, kEdited}}, "MFSM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FakeUserInteraction ui;
        OpenDocument(file, ui);
        DataWordEdit edit = ReadDataWord(c.fwp, c.row, FindLocationInCell(c.fwp, c.row, c.name));
        ASSERT_EQ(edit.savedName, c.name);
        edit.bitMask = kMask;
        ASSERT_TRUE(CommitDataWord(&ui, edit));
        const FrameMasks shown = EditorFrameMasks();
        ASSERT_EQ(shown.count(c.name), 1u);
        for (const auto& [place, mask] : c.rowOne)
            EXPECT_EQ(shown.at(c.name).at(place), mask) << place.first << "/" << place.second << " " << ShowMasks(shown);

        const std::string saved = ExpectMasksComeBack(ui, shown);
        std::vector<std::string> stating;
        for (const Command& command : ReadCommands(saved))
            if (command.second == kMask) {
                const size_t code = command.first.find('\\') + 1;
                stating.push_back(command.first.substr(code, command.first.find('-', code) - code));
            }
        EXPECT_EQ(stating, std::vector<std::string>{c.statedBy});
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A measurement moved to a word of another length takes its mask at the new length, its bits kept from the
// least significant one as a reading takes them; a mask whose set bits the new word cannot hold is refused
// and the measurement stays. The mask stood unchanged on the new word, with set bits beyond it.
TEST_F(DataWordEditTest, AMeasurementMovedToAWordOfAnotherLengthKeepsTheBitsOfItsMask)
{
    const std::string file =
        WordSixOfEightBits() + PcmMeasurementsHead(2) +
        "D-1\\MN-1-1:WIDE;\r\nD-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:3;\r\nD-1\\MFM-1-1:0000000011110000;\r\n"
        "D-1\\MN-1-2:NARROW;\r\nD-1\\LT-1-2:MF;\r\nD-1\\MF-1-2:6;\r\nD-1\\MFM-1-2:11110000;\r\n";
    struct Case {
        const char* title;
        const char* name;
        const char* mask;  // committed in the editor before the move
        int to;
        bool moved;
        const char* written;  // the mask the save states
    };
    const Case cases[] = {
        {"16 bits to 8, set bits kept", "WIDE", "0000000011110000", 6, true, "11110000"},
        {"16 bits to 8, set bits cut", "WIDE", "1111000000000000", 6, false, "1111000000000000"},
        {"8 bits to 16", "NARROW", "11110000", 7, true, "0000000011110000"},
        {"every bit of 16 to 8", "WIDE", "1111111111111111", 6, true, "11111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FakeUserInteraction ui;
        OpenDocument(file, ui);
        DataWordEdit edit = EditOf(c.name);
        const std::string from = Positions(c.name).front();
        edit.bitMask = c.mask;
        ASSERT_TRUE(CommitDataWord(&ui, edit));
        FakeUserInteraction mover;
        if (!c.moved)
            mover.Expect("would cut set bits");
        EXPECT_EQ(MoveDataWord(&mover, EditOf(c.name), {"", c.to, 1}), c.moved);
        EXPECT_TRUE(mover.AllExpectationsMet());
        EXPECT_EQ(Positions(c.name), std::vector<std::string>{c.moved ? std::to_string(c.to) + "/1" : from});
        const FrameMasks shown = EditorFrameMasks();

        // The measurement's own mask command, by the index of its name command.
        const std::vector<Command> commands = ReadCommands(ExpectMasksComeBack(ui, shown));
        std::string index;
        for (const Command& command : commands)
            if (command.first.rfind("D-1\\MN-", 0) == 0 && command.second == c.name)
                index = command.first.substr(std::string("D-1\\MN").size());
        ASSERT_FALSE(index.empty());
        std::string written;
        for (const Command& command : commands)
            if (command.first == "D-1\\MFM" + index)
                written = command.second;
        EXPECT_EQ(written, c.written);
        (void)CloseTmatsFile(nullptr, false);
    }
}

// One mask stated for locations by first word and interval is the mask of each of their words: over
// words of different lengths only FW says the same bits of each (a binary mask of the first word set
// bits beyond a shorter word). A fragmented measurement whose masks select no bit has no length (the
// file stated 0, which the parser kit refuses). Both are refused with the measurement named; the grid
// keeps what it had.
TEST_F(DataWordEditTest, ADefinitionItsMasksCannotStateIsRefused)
{
    const std::string file =
        WordSixOfEightBits() + PcmMeasurementsHead(1) + "D-1\\MN-1-1:MEAS;\r\nD-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:3;\r\nD-1\\MFM-1-1:FW;\r\n";
    struct Case {
        const char* title;
        const char* type;
        int count;
        int interval;  // from word 3
        const char* mask;
        const char* refusal;  // nullptr: taken
    };
    const char* const kLengths = "lie in words of different lengths";
    const char* const kNoBit = "select no bit";
    const Case cases[] = {
        {"MFSC I over 16 and 8 bits, binary", "MFSC", 2, 3, "0000000011110000", kLengths},
        {"MFSC I over 16 and 8 bits, FW", "MFSC", 2, 3, "FW", nullptr},
        {"MFSC I over 16 bits only, binary", "MFSC", 2, 1, "0000000011110000", nullptr},
        {"MFFR I over 16 and 8 bits, binary", "MFFR", 2, 3, "0000000011110000", kLengths},
        {"MFFR I of no bits", "MFFR", 2, 1, "0000000000000000", kNoBit},
        {"MFFR I of one fragment of no bits", "MFFR", 1, 0, "0000000000000000", kNoBit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FakeUserInteraction ui;
        OpenDocument(file, ui);
        const std::vector<std::string> before = Cells();
        DataWordEdit edit = EditOf("MEAS");
        edit.locationType = c.type;
        edit.method = "I";
        edit.first = 3;
        edit.count = c.count;
        edit.interval = c.interval;
        edit.bitMask = c.mask;
        FakeUserInteraction committer;
        if (c.refusal != nullptr)
            committer.Expect(c.refusal);
        EXPECT_EQ(CommitDataWord(&committer, edit), c.refusal == nullptr);
        EXPECT_TRUE(committer.AllExpectationsMet());
        if (c.refusal != nullptr) {
            EXPECT_EQ(Cells(), before);
        } else {
            (void)ExpectMasksComeBack(ui, EditorFrameMasks());
        }
        (void)CloseTmatsFile(nullptr, false);
    }
}

}  // namespace
}  // namespace vexa::test
