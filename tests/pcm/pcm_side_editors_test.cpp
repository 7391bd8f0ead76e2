// tests/pcm/pcm_side_editors_test.cpp: the checks and saves of the ID counter and measurement filter editors.
#include <gtest/gtest.h>

#include "document/app_globals.h"
#include "pcm/async_format_edit.h"
#include "pcm/id_counter_edit.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_filter_list.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_test_fixture.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

class SideEditorTest : public PcmTest {
protected:
    static void Name(int fwp, int row, const char* name) { ThePcmStream().fwps[static_cast<size_t>(fwp)].rows[static_cast<size_t>(row)].name = name; }
    [[nodiscard]] std::string FilterFile() const { return Bytes(FormatText(kWorkFileMeasurementFilter, 1)); }
    void SetFilterFile(const std::string& bytes) const { Write(FormatText(kWorkFileMeasurementFilter, 1), bytes); }
};

TEST_F(SideEditorTest, IdCounterValuesAreChecked)
{
    MakeFormat(8, 16);
    FakeUserInteraction ui;
    ui.Expect("The starting subframe number this ID COUNTER is invalid.\n\nThis value cannot be less than 1 or greater than 16.");
    EXPECT_FALSE(CheckIdCounterFrame(&ui, true, 17, 20));
    ui.Expect("Ending subframe number must be greater than starting subframe number.");
    EXPECT_FALSE(CheckIdCounterFrame(&ui, true, 16, 16));  // equal frames are refused
    ui.Expect("The ending subframe number");
    EXPECT_FALSE(CheckIdCounterFrame(&ui, false, 0, 1));
    EXPECT_TRUE(CheckIdCounterFrame(&ui, false, 16, 1));
    ui.Expect("MSB Start Bit value");
    EXPECT_FALSE(CheckIdCounterStartBit(&ui, 0));
    EXPECT_TRUE(CheckIdCounterStartBit(&ui, 1));
    EXPECT_EQ(IdCounterSyncTypeCode("OTher"), "OT");
    EXPECT_EQ(IdCounterTransferOrderCode("Default"), "D");
    EXPECT_EQ(IdCounterDirectionCode("DECrease"), "DEC");
}

// A saved edit keeps the counter's subframes, works the end value out again and refuses a name that
// another counter word has.
TEST_F(SideEditorTest, IdCounterEditIsSavedWithItsSubframes)
{
    MakeFormat(8, 16);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
    ASSERT_TRUE(SelectIdCounter(nullptr, 4, "SUB", 0, 0, 1, 0));
    PcmStream& s = ThePcmStream();
    IdCounterDefinition edited = *s.GetIdCounter(s.GetFwpIdCounterIndex(1));
    edited.subframes.clear();
    edited.name = "SFID2";
    FakeUserInteraction ui;
    ui.Expect("Another ID counter at frame word position #2 has the same name");
    EXPECT_FALSE(SaveIdCounterEdit(&ui, 1, edited));
    edited.name = "COUNTER";
    edited.initialValue = "5";
    edited.startFrame = "1";
    edited.endFrame = "16";
    s.changed = false;
    ASSERT_TRUE(SaveIdCounterEdit(&ui, 1, edited));
    const IdCounterDefinition* saved = s.GetIdCounter(s.GetFwpIdCounterIndex(1));
    EXPECT_EQ(saved->name, "COUNTER");
    EXPECT_EQ(saved->endValue, "20");
    ASSERT_FALSE(saved->subframes.empty());
    EXPECT_EQ(saved->subframes[0].name, "SUB");
    EXPECT_TRUE(s.changed);
    EXPECT_FALSE(SaveIdCounterEdit(&ui, 3, edited));  // no counter word
}

// A new span of frames must hold each subframe of the counter, its depth dividing the span as the
// subframe's own check asks (message 351): a deeper one was cut by the next reading and its measurements
// moved. The program's own columns are as deep as the major frame and take no part; an edit that keeps
// the span is not checked.
TEST_F(SideEditorTest, AnIdCounterSpanMustHoldItsSubframes)
{
    MakeFormat(8, 16, 2005);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 4, "SUB", 0, 0, 1, 0));
    ASSERT_TRUE(SelectIdCounter(nullptr, 5, nullptr, 1, 16, 1, 0));  // a column of the program's own
    PcmStream& s = ThePcmStream();
    s.GetIdCounter(s.GetFwpIdCounterIndex(1))->subframes[0].depth = "4";
    struct Case {
        const char* start;
        const char* end;
        bool saved;
    };
    for (const Case& c : {Case{"1", "2", false}, Case{"1", "6", false}, Case{"3", "8", false}, Case{"1", "8", true},
                          Case{"5", "8", true}, Case{"1", "16", true}}) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end);
        IdCounterDefinition edited = *s.GetIdCounter(s.GetFwpIdCounterIndex(1));
        const std::string before = edited.endFrame;
        edited.startFrame = c.start;
        edited.endFrame = c.end;
        FakeUserInteraction ui;
        if (!c.saved)
            ui.Expect("The depth must divide the depth of ID Counter 'SFID' (" +
                      std::to_string(std::stoi(c.end) - std::stoi(c.start) + 1) + ") evenly.");
        EXPECT_EQ(SaveIdCounterEdit(&ui, 1, edited), c.saved);
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(s.GetIdCounter(s.GetFwpIdCounterIndex(1))->endFrame, c.saved ? c.end : before);
    }
    // A depth that no longer divides the span, as a file may give it, does not stop a rename.
    s.GetIdCounter(s.GetFwpIdCounterIndex(1))->subframes[0].depth = "3";
    IdCounterDefinition edited = *s.GetIdCounter(s.GetFwpIdCounterIndex(1));
    edited.name = "COUNTER";
    FakeUserInteraction ui;
    EXPECT_TRUE(SaveIdCounterEdit(&ui, 1, edited));
}

// A counter counting down from too low an initial value would go below 0 over its frames: its end value
// was written as 0, which states another counter (the parser kit found no interval). Counting down to 0
// exactly, or up, is saved.
TEST_F(SideEditorTest, AnIdCounterCountingDownStaysAtOrAboveZero)
{
    MakeFormat(8, 16);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    PcmStream& s = ThePcmStream();
    struct Case {
        const char* initial;
        const char* direction;
        bool saved;
        const char* endValue;
    };
    for (const Case& c : {Case{"0", "DEC", false, ""}, Case{"14", "DEC", false, ""}, Case{"15", "DEC", true, "0"},
                          Case{"0", "INC", true, "15"}}) {
        SCOPED_TRACE(std::string(c.direction) + " from " + c.initial);
        IdCounterDefinition edited = *s.GetIdCounter(s.GetFwpIdCounterIndex(1));
        edited.startFrame = "1";
        edited.endFrame = "16";
        edited.initialValue = c.initial;
        edited.countDirection = c.direction;
        const std::string before = s.GetIdCounter(s.GetFwpIdCounterIndex(1))->endValue;
        FakeUserInteraction ui;
        if (!c.saved)
            ui.Expect(std::string("counting down from ") + c.initial + " over 16 minor frames would go below 0");
        EXPECT_EQ(SaveIdCounterEdit(&ui, 1, edited), c.saved);
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(s.GetIdCounter(s.GetFwpIdCounterIndex(1))->endValue, c.saved ? c.endValue : before);
    }
}

TEST_F(SideEditorTest, FilterListOf2009KeepsFilteredNamesThatAreNoMeasurements)
{
    MakeFormat(6, 4, 2009);
    ThePcmStream().dGroupNumber = 1;
    Name(2, 0, "PRES");
    Name(3, 0, "ALT");
    Name(4, 0, "ALT");
    SetFilterFile("D-1\\SMF\\N-1:2;\nD-1\\SMF\\SMN-1-1:PRES;\nD-1\\SMF\\SMN-1-2:GONE;\n");
    std::vector<FilterListRow> rows = LoadMeasurementFilterList(2009);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name + rows[0].value, "ALTNo");
    EXPECT_EQ(rows[1].name + rows[1].value, "GONEYes");
    EXPECT_EQ(rows[2].name + rows[2].value, "PRESYes");
    rows[0].value = NextFilterValue(rows[0].value, 2009);
    rows[2].value = NextFilterValue(rows[2].value, 2009);
    ASSERT_TRUE(WriteMeasurementFilterList(rows, 2009));
    EXPECT_EQ(FilterFile(), "D-1\\SMF\\N-1:2;\nD-1\\SMF\\SMN-1-1:ALT;\nD-1\\SMF\\SMN-1-2:GONE;\n");
}

TEST_F(SideEditorTest, FilterListAfter2009CyclesThreeValues)
{
    MakeFormat(6, 4, 2011);
    ThePcmStream().dGroupNumber = 1;
    Name(2, 0, "PRES");
    Name(3, 0, "ALT");
    SetFilterFile("D-1\\SMF\\N:2;\nD-1\\SMF\\SMN-1:PRES;\nD-1\\SMF\\MFOT-1:f;\nD-1\\SMF\\SMN-2:GONE;\n"
                  "D-1\\SMF\\MFOT-2:O;\n");
    std::vector<FilterListRow> rows = LoadMeasurementFilterList(2011);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name + rows[0].value, "ALTNeither");
    EXPECT_EQ(rows[1].name + rows[1].value, "PRESFilter");
    std::string value = rows[0].value;
    for (const char* next : {"Overwrite", "Filter", "Neither"})
        EXPECT_EQ(value = NextFilterValue(value, 2011), next);
    rows[0].value = "Overwrite";
    ASSERT_TRUE(WriteMeasurementFilterList(rows, 2011));
    EXPECT_EQ(FilterFile(), "D-1\\SMF\\N:2;\nD-1\\SMF\\SMN-1:ALT;\nD-1\\SMF\\MFOT-1:O;\nD-1\\SMF\\SMN-2:PRES;\n"
                            "D-1\\SMF\\MFOT-2:F;\n");
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// Without an ID counter a subcommutated measurement asks (358, naming it) to make one at a position the
// chooser gives; mode 1 asks 357; No, or no chooser, makes nothing.
TEST_F(SideEditorTest, SubframeColumnWithoutIdCounterAsksForOne)
{
    MakeFormat(8, 16, 2007);
    PcmStream& s = ThePcmStream();
    FakeUserInteraction ui;
    EXPECT_FALSE(SelectIdCounter(&ui, 5, "TEMP", -1, 16, 1, 0));  // no chooser: nothing asked
    std::vector<int> offered;
    SetIdCounterPositionChooser([&offered](UserInteraction*, const std::vector<int>& candidates) {
        offered = candidates;
        return 2;
    });
    ui.Expect("Measurement 'TEMP' is a subcommutated measurement, but no ID Counter has been defined yet.", Answer::No);
    EXPECT_FALSE(SelectIdCounter(&ui, 5, "TEMP", -1, 16, 1, 0));
    EXPECT_EQ(CountIdCounters(), 0);
    ui.Expect("Measurement '<no name defined>' is a subcommutated measurement", Answer::Yes);
    EXPECT_TRUE(SelectIdCounter(&ui, 5, "", -1, 16, 1, 0));
    EXPECT_EQ(offered, (std::vector<int>{1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(s.GetFwpType(2), kFwpIdCounterWord);
    EXPECT_EQ(s.GetFwpType(5), kFwpSubframeColumn);
    EXPECT_TRUE(DeleteIdCounter(nullptr, 2));
    ui.Expect("You are attempting to create a subcommutated measurement, but no ID Counter", Answer::Yes);
    EXPECT_TRUE(SelectIdCounter(&ui, 6, nullptr, 1, 0, 1, 0));
    EXPECT_EQ(s.GetFwpType(6), kFwpSubframeColumn);
    SetIdCounterPositionChooser({});
    EXPECT_TRUE(SelectIdCounter(nullptr, 7, nullptr, 1, 0, 1, 0));  // the counter made above serves
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// The location list of a supercommutated format follows its count at the step of its definition and
// never reaches the sync word or beyond the frame.
TEST_F(SideEditorTest, AsyncLocationRowsFollowCountAndStep)
{
    MakeFormat(16, 4, 2009);
    AsyncFormatEdit edit = LoadAsyncFormatEdit(nullptr, 0, kAsyncEmbedded, 5, 1);
    ASSERT_EQ(edit.rows.size(), 1u);
    EXPECT_EQ(edit.rows[0].mask, std::string(16, '1'));
    edit.supercommutated = true;
    edit.locationDefinition = "FI";
    edit.interval = 4;
    edit.locationCount = 3;
    FillAsyncLocationRows(nullptr, edit, false);
    std::vector<int> fwps;
    for (const AsyncLocationRow& row : edit.rows)
        fwps.push_back(row.fwp);
    EXPECT_EQ(fwps, (std::vector<int>{5, 9, 13}));
    edit.locationCount = 9;  // stops below the words per minor frame
    FillAsyncLocationRows(nullptr, edit, false);
    EXPECT_EQ(edit.rows.size(), 3u);
    EXPECT_EQ(edit.locationCount, 3);
    edit.cellFwp = 0;  // the sync word
    FillAsyncLocationRows(nullptr, edit, false);
    EXPECT_TRUE(edit.rows.empty());
}

// A format placed in the stream is made supercommutated with new words, each taking all bits (it showed
// an internal error, message 164, for the first word it did not hold and stayed at one location), and
// made a single location again it states "NA", as a reading of the file gives it (it kept "FI", which
// the save wrote and the reopen read as "NA").
TEST_F(SideEditorTest, AnAsyncFormatInTheStreamTakesMoreWordsAndGivesThemBack)
{
    MakeFormat(16, 4, 2009);
    AsyncFormatEdit edit = LoadAsyncFormatEdit(nullptr, 0, kAsyncEmbedded, 5, 1);
    edit.dataLinkName = "EMB";
    FakeUserInteraction ui;
    ASSERT_TRUE(ApplyAsyncFormatEdit(&ui, edit));
    ASSERT_EQ(edit.number, 1);

    edit = LoadAsyncFormatEdit(&ui, 1, kAsyncEmbedded, 5, 1);
    edit.rows[0].mask = "0000000011111111";
    ASSERT_TRUE(ApplyAsyncFormatEdit(&ui, edit));
    edit = LoadAsyncFormatEdit(&ui, 1, kAsyncEmbedded, 5, 1);
    edit.supercommutated = true;
    edit.locationDefinition = "FI";
    edit.interval = 4;
    edit.locationCount = 3;
    FillAsyncLocationRows(&ui, edit, false);
    std::vector<std::string> rows;
    for (const AsyncLocationRow& row : edit.rows)
        rows.push_back(std::to_string(row.fwp) + ":" + row.mask);
    EXPECT_EQ(rows, (std::vector<std::string>{"5:0000000011111111", "9:" + std::string(16, '1'),
                                              "13:" + std::string(16, '1')}));
    ASSERT_TRUE(ApplyAsyncFormatEdit(&ui, edit));
    PcmStream& s = ThePcmStream();
    EXPECT_EQ(s.GetAsyncLocationType(1), "FI");
    for (const int fwp : {5, 9, 13})
        EXPECT_NE(FindAsyncFormatCell(fwp, 1, 1), nullptr) << fwp;

    edit = LoadAsyncFormatEdit(&ui, 1, kAsyncEmbedded, 5, 1);
    ASSERT_EQ(edit.rows.size(), 3u);
    edit.supercommutated = false;
    edit.locationDefinition.clear();
    FillAsyncLocationRows(&ui, edit, false);
    ASSERT_TRUE(ApplyAsyncFormatEdit(&ui, edit));
    EXPECT_EQ(s.GetAsyncLocationType(1), "NA");
    EXPECT_EQ(s.AsyncFormat(1)->supercommutation, "NO");
    EXPECT_NE(FindAsyncFormatCell(5, 1, 1), nullptr);
    EXPECT_EQ(FindAsyncFormatCell(9, 1, 1), nullptr);
    EXPECT_TRUE(ui.AllExpectationsMet());
}

// A word another asynchronous format takes, and a word that is no word of the minor frame, get no location
// of a format made supercommutated: by first word and interval the locations stop before it, listed every
// location passes over it (a new one stood over the other format's cells, which the reopen gave to the new
// one; in a subframe column both readers dropped the format).
TEST_F(SideEditorTest, AnAsyncFormatTakesNoWordOfAnotherFormat)
{
    MakeFormat(16, 4, 2009);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 8));
    FakeUserInteraction ui;
    for (const auto& [fwp, name] : {std::pair{5, "EMB"}, std::pair{6, "OTHER"}}) {
        AsyncFormatEdit edit = LoadAsyncFormatEdit(nullptr, 0, kAsyncEmbedded, fwp, 1);
        edit.dataLinkName = name;
        ASSERT_TRUE(ApplyAsyncFormatEdit(&ui, edit));
    }
    for (const char* definition : {"FI", "EL"}) {
        SCOPED_TRACE(definition);
        AsyncFormatEdit edit = LoadAsyncFormatEdit(&ui, 1, kAsyncEmbedded, 5, 1);
        edit.supercommutated = true;
        edit.locationDefinition = definition;
        edit.interval = 1;
        edit.locationCount = 3;
        FillAsyncLocationRows(&ui, edit, false);
        std::vector<int> fwps;
        for (const AsyncLocationRow& row : edit.rows)
            fwps.push_back(row.fwp);
        const std::vector<int> expected =
            std::string(definition) == "FI" ? std::vector<int>{5} : std::vector<int>{5, 7, 9};
        EXPECT_EQ(fwps, expected);
        ASSERT_TRUE(ApplyAsyncFormatEdit(&ui, edit));
        EXPECT_NE(FindAsyncFormatCell(6, 1, 2), nullptr);
        EXPECT_EQ(FindAsyncFormatCell(6, 1, 1), nullptr);
    }
    EXPECT_TRUE(ui.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa::test
