// tests/pcm/id_counters_test.cpp: ID counter slots and names, subframe slots, coverage and hidden columns.
#include <climits>

#include <gtest/gtest.h>

#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Checks how frame word columns become ID counter words and subframe columns, and how they turn
// back into data words. Each test first lays out a format with MakeFormat, words per minor frame
// and then minor frames, because counters, columns and cells belong to the one stream that
// ThePcmStream returns. A counter must exist before SelectIdCounter can attach a subframe to a
// column, so the subframe tests add one first. Setup calls pass a null owner; where a message
// matters, a FakeUserInteraction is told its text before the call that shows it.
class IdCounterTest : public PcmTest {};

TEST_F(IdCounterTest, DefaultNamesReuseFreedSlots)
{
    MakeFormat(120, 16);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 3));
    PcmStream& s = ThePcmStream();
    EXPECT_EQ(s.idCounters[2].name, "SFID3");
    EXPECT_EQ(s.idCounters[0].endFrame, "16");
    // The counter word has a row for each minor frame, so its depth is the 16 frames of the
    // format.
    EXPECT_EQ(GetFwpDepth(1), 16);
    // Deleting empties slot 0 but does not shift slots 1 and 2, so the indexes held by the other
    // counter columns stay valid. The next counter, at word 4, takes slot 0 and the default name
    // of that slot, plain "SFID".
    ASSERT_TRUE(DeleteIdCounter(nullptr, 1));
    EXPECT_EQ(s.GetFwpType(1), kFwpDataWord);
    EXPECT_EQ(CountIdCounters(), 2);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 4));
    EXPECT_EQ(s.idCounters[0].name, "SFID");
    EXPECT_EQ(s.GetFwpIdCounterIndex(4), 0);
    EXPECT_FALSE(IdCounterNameExists("sfid"));
}

// A counter counts from its start frame to a later one: in a stream of one minor frame a new one is
// refused with a message (it would be saved with equal start and end frames), as a count lowered to
// one frame is refused while a counter exists.
TEST_F(IdCounterTest, ANewCounterNeedsTwoMinorFrames)
{
    for (const int frames : {1, 2}) {
        SCOPED_TRACE(frames);
        // Starts each pass from an empty stream, so the counter count below speaks of this pass
        // alone.
        ResetPcmStream();
        MakeFormat(8, frames);
        FakeUserInteraction ui;
        if (frames == 1)
            ui.Expect("An ID counter needs at least 2 minor frames to count.");
        EXPECT_EQ(AddIdCounterDefinition(&ui, 3), frames == 2);
        // A false result would also fit a silent refusal; this proves that the message was shown.
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(ThePcmStream().GetFwpType(3), frames == 2 ? kFwpIdCounterWord : kFwpDataWord);
        EXPECT_EQ(CountIdCounters(), frames == 2 ? 1 : 0);
    }
}

TEST_F(IdCounterTest, CounterNamesMustBeGivenAndUnique)
{
    MakeFormat(8, 16);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 5));
    FakeUserInteraction ui;
    ui.Expect("You must enter a name for this ID COUNTER.");
    EXPECT_FALSE(ValidateIdCounterName(&ui, 5, ""));
    // Word 1 got the default name "SFID", so word 5 may not take it. The message gives the
    // position of the counter that holds the name, not of the one being named.
    ui.Expect("Another ID counter at frame word position #1 has the same name");
    EXPECT_FALSE(ValidateIdCounterName(&ui, 5, "SFID"));
    EXPECT_TRUE(ValidateIdCounterName(&ui, 5, "sfid"));   // case counts
    EXPECT_TRUE(ValidateIdCounterName(&ui, 1, "SFID"));   // its own name
}

TEST_F(IdCounterTest, TheHundredthCounterIsRefused)
{
    // With 120 words, position 100 is still a free data word after 99 counters, so the refusal can
    // come only from the counter limit.
    MakeFormat(120, 16);
    for (int fwp = 1; fwp <= 99; ++fwp)
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, fwp));
    FakeUserInteraction ui;
    ui.Expect("only allows up to 99 ID Counter definitions");
    EXPECT_FALSE(AddIdCounterDefinition(&ui, 100));
    EXPECT_EQ(ThePcmStream().GetFwpType(100), kFwpDataWord);
}

TEST_F(IdCounterTest, UncoveredMinorFrames)
{
    MakeFormat(4, 16);
    struct Case {
        std::vector<FrameTriple> triples;
        bool uncovered;
    };
    // A triple is start frame, interval, end frame. {1, 2, 15} covers the odd frames and {2, 2,
    // 16} the even ones, so together they leave no gap. An interval of 0 or below covers no more
    // than the start. {-7, 4, INT_MAX} reaches 1, 5, 9 and 13 within the 16 frames and leaves the
    // rest open.
    const Case kCases[] = {
        {{{1, 2, 15}, {2, 2, 16}}, false},
        {{{1, 2, 15}}, true},
        {{{1, 1, 16}}, false},
        {{{1, 0, 16}}, true},
        {{{0, 1, 20}}, false},
        {{}, true},
        // Ends and starts as large as a file may give: the walk stays within the frames.
        {{{1, 1, INT_MAX}}, false},
        {{{2, INT_MAX, INT_MAX}}, true},
        {{{INT_MIN, 1, 16}}, false},
        {{{-7, 4, INT_MAX}}, true},
        {{{1, -3, 16}}, true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(HasUncoveredMinorFrame(c.triples), c.uncovered) << c.triples.size();
}

TEST_F(IdCounterTest, ImplicitSubframeNamesAvoidTakenOnes)
{
    MakeFormat(20, 16);
    FakeUserInteraction ui;
    ui.Expect("there must be at least one ID Counter defined");
    EXPECT_FALSE(SelectIdCounter(&ui, 12, nullptr, 0, 0, 1, 0));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    PcmStream& s = ThePcmStream();
    // Takes the name that column 12 would get by default, so the naming has to add a suffix and
    // arrives at "SF-12-1".
    s.idCounters[0].subframes.push_back(SubframeDefinition{"SF-12", 0, "NO", "NA", "", "4"});
    ASSERT_TRUE(SelectIdCounter(nullptr, 12, nullptr, 1, 0, 1, 0));
    const SubframeDefinition* made = GetSubframeEntry(12);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "SF-12-1");
    // A depth of 0 in the call means the full cycle: the definition stores the 16 minor frames, as
    // text.
    EXPECT_EQ(made->depth, "16");
    EXPECT_EQ(made->hidden, 1);
    // Depth 8, three columns, interval 4: positions 3, 3 + 4 = 7 and 7 + 4 = 11 share one subframe
    // definition.
    ASSERT_TRUE(SelectIdCounter(nullptr, 3, "USER", 0, 8, 3, 4));
    for (int fwp : {3, 7, 11})
        EXPECT_EQ(GetSubframeEntry(fwp)->name, "USER") << fwp;
    EXPECT_EQ(GetSubframeEntry(3)->supercommutation, "3");
    EXPECT_EQ(GetFwpDepth(7), 8);
    ui.Expect("This name already exists");
    // Column 5 is still a plain data word, so the name alone causes this refusal.
    EXPECT_FALSE(SelectIdCounter(&ui, 5, "USER", 0, 8, 1, 0));
    EXPECT_FALSE(SelectIdCounter(nullptr, 3, nullptr, 1, 0, 1, 0));  // no longer a plain word
    EXPECT_TRUE(IsSubframeNameInUse("USER"));
    EXPECT_FALSE(IsSubframeNameInUse("user"));
}

TEST_F(IdCounterTest, SubframeSlotsStopAtTheLimit)
{
    MakeFormat(4, 16);
    IdCounterDefinition counter;
    // A local counter filled to the limit leaves the stream untouched. The entries need names
    // because an empty name marks a slot as free.
    counter.subframes.resize(kMaxSubframes);
    for (SubframeDefinition& subframe : counter.subframes)
        subframe.name = "X";
    counter.subframes[17].name.clear();
    // The freed slot in the middle is handed out again even though the list is at its full length.
    EXPECT_EQ(AllocateSubframeSlot(nullptr, counter), 17);
    counter.subframes[17].name = "X";
    FakeUserInteraction ui;
    ui.Expect("only allows 9999 subframe definitions for each ID Counter");
    EXPECT_EQ(AllocateSubframeSlot(&ui, counter), -1);
    // The failed request must not have grown the list.
    EXPECT_EQ(counter.subframes.size(), static_cast<size_t>(kMaxSubframes));
}

// 106-11: plain columns become hidden subframes; every-frame word/frame measurements are spread.
TEST_F(IdCounterTest, ExpandWordFrameColumnsSpreadsEveryFrameMeasurements)
{
    MakeFormat(5, 4, 2011);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    // The first definition samples word 3 in frames 1 to 4 at interval 1, the second at interval
    // 2, which gives frames 1 and 3. Cells refer to them by a number that starts at 1, not 0.
    s.wordFrameDefinitions.push_back(WordFrameDefinition{"SFID", {WordFrameLocation{16, {{3, 0, 3, 1, 1, 4, "FW", "M", 0}}}}});
    s.wordFrameDefinitions.push_back(WordFrameDefinition{"SFID", {WordFrameLocation{16, {{3, 0, 3, 1, 2, 4, "FW", "M", 0}}}}});
    GetCell(3, 1)->name = "EVERY";
    GetCell(3, 1)->locationType = "WDFR";
    GetCell(3, 1)->wordFrameIndex = 1;
    MeasurementLocation* odd = AddLocationToCell(nullptr, 3, 1);
    odd->name = "ODD";
    odd->locationType = "WDFR";
    odd->wordFrameIndex = 2;
    // Until here column 3 has one row that serves all frames. Afterwards it has a row per frame,
    // so "EVERY" must be present in four rows, while "ODD" must be missing from frame 2.
    ExpandWordFrameColumns(nullptr);
    for (int fwp = 2; fwp <= 4; ++fwp)
        EXPECT_EQ(s.GetFwpType(fwp), kFwpSubframeColumn) << fwp;
    // Columns 2, 3 and 4 each get a subframe of their own; column 1 is the counter itself.
    EXPECT_EQ(s.idCounters[0].subframes.size(), 3u);
    for (int frame = 1; frame <= 4; ++frame)
        EXPECT_NE(FindLocationInCell(3, frame, "EVERY"), nullptr) << frame;
    EXPECT_EQ(FindLocationInCell(3, 2, "ODD"), nullptr);
}

// A column leaves its subframe; the subframe's slot is freed with its last column; a supercommutated
// subframe keeps its other columns.
TEST_F(IdCounterTest, RemoveSubframeColumnFreesTheSubframeWithItsLastColumn)
{
    MakeFormat(10, 4);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 3, nullptr, 1, 0, 1, 0));
    ASSERT_TRUE(SelectIdCounter(nullptr, 5, "USER", 0, 0, 3, 1));  // columns 5, 6, 7
    const int slot = s.GetFwpSubframeIndex(3);
    // Joins column 8 to the subframe by hand. The type and both indexes are set before the rows
    // are allocated, because the column's depth is found through them.
    s.SetFwpType(8, kFwpSubframeColumn);  // a second column of 3's subframe
    s.SetFwpIdCounterIndex(8, s.GetFwpIdCounterIndex(3));
    s.SetFwpSubframeIndex(8, slot);
    ASSERT_TRUE(s.AllocateFwpRows(nullptr, 8));
    // Copied by value, since the slot's own name is emptied when column 8 leaves and is still
    // needed after that.
    const std::string name = GetSubframeEntry(3)->name;

    EXPECT_FALSE(RemoveSubframeColumn(nullptr, 2, true));  // a data word
    // Supercommutated: the other columns stay, one location fewer, their interval described again.
    EXPECT_TRUE(RemoveSubframeColumn(nullptr, 6, true));
    EXPECT_EQ(s.GetFwpType(6), kFwpDataWord);
    ASSERT_NE(GetSubframeEntry(5), nullptr);
    EXPECT_EQ(GetSubframeEntry(5), GetSubframeEntry(7));
    // Columns 5 and 7 remain of 5, 6 and 7, so the count drops from 3 to 2 and the interval grows
    // from 1 to 7 - 5 = 2.
    EXPECT_EQ(GetSubframeEntry(5)->supercommutation, "2");
    EXPECT_EQ(GetSubframeEntry(5)->locationDefinition, "FI");
    EXPECT_EQ(GetSubframeEntry(5)->locationInterval, "2");
    EXPECT_EQ(GetFwpDepth(7), 4);

    // Cleared after the setup, so that a set flag can come only from the removal that follows.
    s.changed = false;
    EXPECT_TRUE(RemoveSubframeColumn(nullptr, 3, true));
    EXPECT_TRUE(s.changed);
    EXPECT_EQ(s.GetFwpType(3), kFwpDataWord);
    EXPECT_EQ(s.GetFwpSubframeIndex(3), -1);
    EXPECT_EQ(GetFwpDepth(3), 1);
    ASSERT_NE(GetSubframeEntry(8), nullptr);
    EXPECT_EQ(GetSubframeEntry(8)->name, name);  // column 8 still holds it

    EXPECT_TRUE(RemoveSubframeColumn(nullptr, 8, true));
    EXPECT_EQ(s.GetFwpType(8), kFwpDataWord);
    // The slot stays in the list with an empty name instead of being erased, so the indexes of
    // other subframes such as "USER" still fit.
    EXPECT_TRUE(s.idCounters[0].subframes[static_cast<size_t>(slot)].name.empty());
    EXPECT_FALSE(IsSubframeNameInUse(name));
    EXPECT_TRUE(IsSubframeNameInUse("USER"));
}

}  // namespace
}  // namespace vexa::test
