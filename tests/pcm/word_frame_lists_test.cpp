// tests/pcm/word_frame_lists_test.cpp: the word/frame table, fragment storage, range checks and placement kinds.
#include <gtest/gtest.h>

#include "pcm/measurement_location.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/word_frame_lists.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// A 32-word, 16-frame format: ID counter word 1, subframe SUBA at word 20 (depth 16), the
// supercommutated subframe SUBB at words 24 and 28 (depth 8).
class WordFrameListsTest : public PcmTest {
protected:
    // The base fixture comes first, then the format is loaded for edition 2009, the default for
    // each test. A fatal failure in Load at this point keeps GoogleTest from running the test body
    // against a half-read format.
    void SetUp() override
    {
        PcmTest::SetUp();
        Load(2009);
    }
    // Can be called again in the middle of a test to switch edition: the stream is reset before
    // the format text is written and read, so nothing of the earlier load is mixed in. The edition
    // is set before ReadPcmFormat runs.
    void Load(int edition)
    {
        ResetPcmStream();
        Globals().documentEdition = edition;
        Write("[vexa]PCMFMT.P01", ReadFileBytes(FixturePath("pcm/d_group/format.txt")));
        ThePcmStream().dataLinkName = "LINK";
        ASSERT_EQ(ReadPcmFormat(nullptr), 0);
    }
    /// A "WDFR" record with a new entry of one location of |fragments| fragments.
    [[nodiscard]] static MeasurementLocation NewRecord(int fragments)
    {
        MeasurementLocation record;
        record.name = "M";
        record.locationType = "WDFR";
        // Passing 0 asks for a new entry instead of reusing one. The record keeps only the entry's
        // 1-based number; the locations and fragments stay in the table.
        record.wordFrameIndex = AllocWordFrameDefinition(0, 1);
        AllocWordFrameFragments(record.wordFrameIndex, 1, fragments);
        return record;
    }
    // The record's number must be in the table, because the pointer from GetWordFrameDefinition is
    // dereferenced without a null check.
    [[nodiscard]] static const WordFrameLocation& LocationOf(const MeasurementLocation& record)
    {
        return GetWordFrameDefinition(record.wordFrameIndex)->locations[0];
    }
};

// Words come first, then frames, each as start, step, end: Ranges(7, 0, 7, 1, 1, 8) is word 7
// alone in frames 1 to 8. A step of 0 goes with a single word or frame. Fields not set here keep
// their defaults.
WordFrameFragment Ranges(int startWord, int wordInterval, int endWord, int startFrame, int frameInterval, int endFrame)
{
    WordFrameFragment f;
    f.startWord = startWord;
    f.wordInterval = wordInterval;
    f.endWord = endWord;
    f.startFrame = startFrame;
    f.frameInterval = frameInterval;
    f.endFrame = endFrame;
    return f;
}

TEST_F(WordFrameListsTest, EntriesAreAppendedReusedAndFreedInTheirSlots)
{
    // A request for no locations gets 0 and takes up no slot, which is why the next call still
    // receives number 1.
    EXPECT_EQ(AllocWordFrameDefinition(0, 0), 0);
    EXPECT_EQ(AllocWordFrameDefinition(0, 2), 1);
    EXPECT_EQ(AllocWordFrameDefinition(0, 1), 2);
    // Gives the entry some content, so that the reuse below has something to wipe.
    GetWordFrameDefinition(1)->idCounterName = "SFID";
    EXPECT_EQ(AllocWordFrameDefinition(1, 3), 1);  // reused: emptied and resized
    EXPECT_EQ(GetWordFrameDefinition(1)->idCounterName, "");
    EXPECT_EQ(GetWordFrameDefinition(1)->locations.size(), 3u);
    EXPECT_EQ(AllocWordFrameDefinition(3, 1), 0);  // beyond the table
    // Both numbers are 1-based: location 2 of entry 1 is the one found at locations[1] below.
    AllocWordFrameFragments(1, 2, 4);
    AllocWordFrameFragments(1, 9, 4);              // no such location: nothing
    EXPECT_EQ(GetWordFrameDefinition(1)->locations[1].fragments.size(), 4u);
    // Freeing empties the slot but keeps it in the table. Removing it would shift entry 2, and
    // records refer to entries by number.
    FreeWordFrameDefinition(1);
    EXPECT_TRUE(GetWordFrameDefinition(1)->locations.empty());
    EXPECT_NE(GetWordFrameDefinition(2), nullptr);  // other numbers stay valid
    EXPECT_EQ(GetWordFrameDefinition(3), nullptr);
}

TEST_F(WordFrameListsTest, StoredFragmentsAreCompletedAndNormalised)
{
    MeasurementLocation record = NewRecord(2);
    // An end of -1 leaves the range open; storing the fragment fills in the last word and the last
    // frame of the format.
    WordFrameFragment f = Ranges(5, 1, -1, 2, 1, -1);
    // Six characters more than the 64 that are kept, to show the cut.
    f.bitMask = std::string(70, '1');
    f.transferOrder = "l";
    // After the fragment number, which counts from 1, comes the word length; 0 gives none, so it
    // has to be worked out from the masks.
    SetWordFrameFragment(record, 1, 2, 1, 0, f, "SFID");
    f = Ranges(6, 0, 6, 1, 0, 1);  // frame 1 alone, also on a data word
    f.bitMask = "11110000";
    // Not a known order, so it is stored as "D", whereas the lower-case "l" above is only raised
    // to "L".
    f.transferOrder = "x";
    SetWordFrameFragment(record, 1, 2, 2, 0, f, "");
    SetWordFrameFragment(record, 1, 2, 3, 0, f, "");  // beyond the fragments: nothing
    const WordFrameLocation& location = LocationOf(record);
    ASSERT_EQ(location.fragments.size(), 2u);
    EXPECT_EQ(location.fragments[0].endWord, 31);       // the last word, not the word count
    EXPECT_EQ(location.fragments[0].endFrame, 16);
    EXPECT_EQ(location.fragments[0].bitMask.size(), 64u);
    EXPECT_EQ(location.fragments[0].transferOrder, "L");
    EXPECT_EQ(location.fragments[1].transferOrder, "D");
    // Step 0 with end 1 must survive as it is: it means frame 1 alone and must not be widened to
    // all 16 frames.
    EXPECT_EQ(location.fragments[1].frameInterval, 0);
    EXPECT_EQ(location.fragments[1].endFrame, 1);
    // The first mask counts 64 after its cut, not 70, and "11110000" adds only its four ones.
    EXPECT_EQ(location.wordLength, 64 + 4);             // fragmented without MWL: the masks' bits
    // The second call passed an empty counter name, which must not erase the one set by the first.
    EXPECT_EQ(GetWordFrameDefinition(record.wordFrameIndex)->idCounterName, "SFID");

    Load(2007);
    MeasurementLocation older = NewRecord(1);
    // A single fragment with a given length of 12 keeps that length; no mask is needed to derive
    // it.
    SetWordFrameFragment(older, 1, 1, 1, 12, Ranges(6, 0, 6, 1, 0, 1), "");
    EXPECT_EQ(LocationOf(older).fragments[0].endFrame, 1);  // before 106-09 too
    EXPECT_EQ(LocationOf(older).wordLength, 12);
}

TEST_F(WordFrameListsTest, FragmentPositionsAreSortedAndRenumbered)
{
    struct Case {
        std::vector<int> positions;
        std::vector<int> words;  // start words after the call, in order
        bool message;
    };
    // Word 5 is given the first position of each row and word 6 the second. {2, 1} is complete and
    // is merely sorted. {1, 1} is a tie, so the order stays but a message is due. {3, 1} sorts to
    // words 6, 5 and is reported because position 2 is skipped.
    const Case kCases[] = {
        {{2, 1}, {6, 5}, false},
        {{1, 1}, {5, 6}, true},
        {{0, 2}, {5, 6}, false},  // the given fragment's position 0 becomes 1
        {{3, 1}, {6, 5}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.positions));
        (void)std::filesystem::remove(folder_ + kErrorLogName);
        MeasurementLocation record = NewRecord(2);
        for (int k = 0; k < 2; ++k) {
            // The start words 5 and 6 serve as labels that show where each fragment ends up after
            // sorting.
            WordFrameFragment f = Ranges(5 + k, 0, 5 + k, 1, 1, 16);
            f.fragmentPosition = c.positions[static_cast<size_t>(k)];
            SetWordFrameFragment(record, 1, 2, k + 1, 16, f, "");
        }
        // Fresh for each row, so a true value can only come from this row's call.
        bool problems = false;
        // This call counts entries from zero, while the record's number counts from 1, hence the
        // subtraction.
        NormalizeFragmentPositions(nullptr, kErrorLogName, "M", record.wordFrameIndex - 1, 0, 0, &problems);
        const auto& fragments = LocationOf(record).fragments;
        EXPECT_EQ((std::vector<int>{fragments[0].startWord, fragments[1].startWord}), c.words);
        // Holds for the reported rows too: a message does not stop the positions from being
        // repaired to 1, 2.
        EXPECT_EQ((std::vector<int>{fragments[0].fragmentPosition, fragments[1].fragmentPosition}),
                  (std::vector<int>{1, 2}));
        EXPECT_EQ(problems, c.message);
        EXPECT_EQ(Log().find("(Vexa Error #288)") != std::string::npos, c.message);
    }
}

TEST_F(WordFrameListsTest, PartialRangesAndCellKinds)
{
    struct Case {
        int edition;
        int start, interval, end;
        bool partial;
    };
    // Partial means that some of the 16 frames are left out by a late start, a step over 1 or a
    // single frame. The edition matters for 1/1/8, a run from frame 1 that stops early: it is
    // partial in 2009 but not in 2007. One frame alone, such as 1/0/1, is partial in both.
    const Case kCases[] = {
        {2009, 1, 1, 16, false}, {2009, 2, 1, 16, true}, {2009, 1, 2, 15, true},
        {2009, 1, 1, 8, true},   {2007, 1, 1, 8, false}, {2009, 1, 0, 1, true},
        {2007, 1, 0, 1, true},   {2004, 2, 0, 2, true},  {2007, 1, 1, 16, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.edition << ": " << c.start << "/" << c.interval << "/" << c.end);
        // Only the edition changes; the format loaded by SetUp stays, so the depth is 16 in each
        // row.
        Globals().documentEdition = c.edition;
        EXPECT_EQ(IsPartialFrameRange(c.start, c.interval, c.end), c.partial);
    }
    EXPECT_EQ(GetWordFrameCellKind(5, 1, 1, 16), 0);   // a data word in every frame
    EXPECT_EQ(GetWordFrameCellKind(1, 1, 1, 16), 0);   // the ID counter word
    // The edition is still 2007 from the last row. IsPartialFrameRange answers false for 1/1/8
    // there, yet a data word used in only half the frames has no cell kind, so the two functions
    // cannot stand in for each other.
    EXPECT_EQ(GetWordFrameCellKind(5, 1, 1, 8), -1);
    EXPECT_EQ(GetWordFrameCellKind(20, 1, 1, 8), 2);   // a subframe column
}

TEST_F(WordFrameListsTest, RangesAreCheckedAgainstTheFormat)
{
    struct Case {
        const char* what;
        WordFrameFragment ranges;
        const char* message;  // null: accepted
    };
    // The rows go from faults in the numbers themselves to faults against the format. Words 2, 6,
    // 10 and so on reach 30, still inside, and then 34, which is past word 31 and is the position
    // named in the message. Word 24 alone is refused because SUBB also occupies word 28. Word 1
    // must be used in every frame, so frames 1, 3 to 15 fail. Frame 17 exceeds the depth of 16 at
    // word 20.
    const Case kCases[] = {
        {"end before start", Ranges(5, 0, 3, 1, 0, 1), "(Vexa Error #292)"},
        {"word range without step", Ranges(5, 0, 7, 1, 0, 1), "'Word Increment' must"},
        {"frame range without step", Ranges(5, 0, 5, 1, 0, 4), "'Frame Increment' must"},
        {"beyond the last word", Ranges(2, 4, 34, 1, 1, 16), "Position:34 Frame Number:1."},
        {"supercommutated subframe", Ranges(24, 0, 24, 1, 0, 1), "(Vexa Error #285)"},
        {"ID counter every second frame", Ranges(1, 0, 1, 1, 2, 15), "(Vexa Error #287)"},
        {"ID counter in every frame", Ranges(1, 0, 1, 1, 1, 16), nullptr},
        {"frames beyond the column", Ranges(20, 0, 20, 1, 1, 17), "(Vexa Error #286)"},
        {"data word, part of the frames", Ranges(5, 0, 5, 1, 1, 8), nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        (void)std::filesystem::remove(folder_ + kErrorLogName);
        // With no user interaction the message goes to the error log, where the row looks for it.
        // An accepted range must leave the log empty.
        EXPECT_EQ(ValidateWordFrameLocation(nullptr, kErrorLogName, "M", c.ranges), c.message == nullptr);
        if (c.message != nullptr)
            EXPECT_NE(Log().find(c.message), std::string::npos) << Log();
        else
            EXPECT_EQ(Log(), "");
    }
    EXPECT_EQ(ThePcmStream().GetFwpType(5), kFwpDataWord);  // not made a column while the mode is off

    FakeUserInteraction ui;
    // The expected text must be registered before the call. It also shows that an empty
    // measurement name is replaced by a placeholder in the message.
    ui.Expect("Unable to define measurement '<no name defined>'. End word (3)");
    EXPECT_FALSE(ValidateWordFrameLocation(&ui, nullptr, "", Ranges(5, 0, 3, 1, 0, 1)));
}

TEST_F(WordFrameListsTest, PartialFramesMakeAColumnInWordFrameMode)
{
    // This switch lets validation alter the stream: the same kind of range on word 5 leaves a data
    // word behind while it is off.
    ThePcmStream().createWdfrEntries = true;
    ASSERT_TRUE(ValidateWordFrameLocation(nullptr, kErrorLogName, "M", Ranges(7, 0, 7, 1, 1, 8)));
    EXPECT_EQ(ThePcmStream().GetFwpType(7), kFwpSubframeColumn);
    // The new column spans all 16 frames of the format, although the range uses only 8 of them.
    EXPECT_EQ(GetFwpDepth(7), 16);

    MeasurementLocation record = NewRecord(1);
    bool problems = false;
    bool abort = false;
    // Relies on the validation above having turned word 7 into a column, so that each frame has a
    // row of its own to hold the location.
    EXPECT_TRUE(PlaceWordFrameFragment(nullptr, Ranges(7, 0, 7, 1, 1, 8), &problems, &abort, kErrorLogName, record));
    // One position for each of the frames 1 to 8; the next two checks pin the border between rows
    // 8 and 9.
    EXPECT_EQ(ListLocationPositions("M", nullptr, nullptr, 0), 8);
    EXPECT_NE(FindLocationInCell(7, 8, "M"), nullptr);
    EXPECT_EQ(FindLocationInCell(7, 9, "M"), nullptr);
    // Every frame of a data word is held once, in row 1.
    EXPECT_TRUE(PlaceWordFrameFragment(nullptr, Ranges(9, 0, 9, 1, 1, 16), &problems, &abort, kErrorLogName, record));
    EXPECT_EQ(CountLocations(9, 1, true), 1);
    // Both placements share these flags, so one check at the end covers the two calls.
    EXPECT_FALSE(problems || abort);
}

}  // namespace
}  // namespace vexa::test
