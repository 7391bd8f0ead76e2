// tests/pcm/pcm_grid_commands_test.cpp: inserting and moving frame word positions, with the word numbers of
// word/frame fragments and asynchronous placements following their words.
#include "pcm/pcm_grid_commands.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "pcm/measurement_location.h"
#include "pcm/pcm_test_fixture.h"

namespace vexa::test {
namespace {

class FwpCommandTest : public PcmTest {
protected:
    static void MakeNumberedFormat();
};

// A 10-word format whose word p has word length 100 + p, so that the order of the records shows;
// a word/frame fragment names word 3 and an asynchronous format is placed at word 9.
void FwpCommandTest::MakeNumberedFormat()
{
    MakeFormat(10, 4);
    PcmStream& s = ThePcmStream();
    for (int fwp = 0; fwp < 10; ++fwp)
        s.SetFwpWordLength(fwp, 100 + fwp);
    WordFrameFragment fragment;
    fragment.startWord = 3;
    fragment.endWord = 3;
    s.wordFrameDefinitions.push_back({"", {WordFrameLocation{16, {fragment}}}});
    s.asyncFormatCount = 1;
    s.SetAsyncFrameTriples(1, 9, {FrameTriple{1, 1, 4}});
}

// The original number of each position now (new empty words: -1).
std::vector<int> Order()
{
    std::vector<int> order;
    for (const FrameWordPosition& position : ThePcmStream().fwps)
        order.push_back(position.wordLength >= 100 ? position.wordLength - 100 : -1);
    return order;
}

int FragmentWord() { return ThePcmStream().wordFrameDefinitions[0].locations[0].fragments[0].startWord; }

int AsyncWord()
{
    const auto& locations = ThePcmStream().AsyncFormat(1)->locations;
    return locations.size() == 1 ? locations.begin()->first : -1;
}

TEST_F(FwpCommandTest, InsertedWordsAreEmptyAndTheLaterWordsKeepTheirReferences)
{
    MakeNumberedFormat();
    ASSERT_TRUE(ThePcmStream().SetWordsPerMinorFrame(nullptr, 12, true));
    ASSERT_TRUE(InsertBlankFwps(nullptr, 5, 2));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, -1, -1, 6, 7, 8, 9}));
    for (int fwp : {6, 7}) {
        EXPECT_EQ(ThePcmStream().GetFwpType(fwp), kFwpDataWord);
        EXPECT_EQ(ThePcmStream().GetFwpWordLength(fwp), 16);
        EXPECT_TRUE(ThePcmStream().fwps[static_cast<size_t>(fwp)].hasRows);
    }
    EXPECT_EQ(FragmentWord(), 3);  // before the insertion: unchanged
    EXPECT_EQ(AsyncWord(), 11);
    EXPECT_FALSE(InsertBlankFwps(nullptr, 11, 1));  // no room made for it
}

TEST_F(FwpCommandTest, MovedBlocksLandBehindTheirTargetWithTheirReferences)
{
    struct Case {
        int first;
        int last;
        int after;
        std::vector<int> order;
        int fragmentWord;
        int asyncWord;
    };
    const Case kCases[] = {
        {3, 4, 7, {0, 1, 2, 5, 6, 7, 3, 4, 8, 9}, 6, 9},
        {6, 7, 2, {0, 1, 2, 6, 7, 3, 4, 5, 8, 9}, 5, 9},
        {9, 9, 1, {0, 1, 9, 2, 3, 4, 5, 6, 7, 8}, 4, 2},
        {1, 3, 9, {0, 4, 5, 6, 7, 8, 9, 1, 2, 3}, 9, 6},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " after " + std::to_string(c.after));
        ResetPcmStream();
        MakeNumberedFormat();
        ASSERT_TRUE(MoveFwpBlock(nullptr, c.first, c.last, c.after));
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(FragmentWord(), c.fragmentWord);
        EXPECT_EQ(AsyncWord(), c.asyncWord);
    }
    ResetPcmStream();
    MakeNumberedFormat();
    for (const auto& [first, last, after] : {std::tuple{3, 5, 3}, std::tuple{3, 5, 5}, std::tuple{3, 5, 4},
                                             std::tuple{0, 2, 5}, std::tuple{3, 10, 1}, std::tuple{3, 5, 10},
                                             std::tuple{5, 3, 8}, std::tuple{3, 5, 0}}) {
        EXPECT_FALSE(CanMoveFwps(first, last, after)) << first << ".." << last << " after " << after;
        EXPECT_FALSE(MoveFwpBlock(nullptr, first, last, after));
    }
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(CanMoveFwps(3, 5, 2));  // behind the word before the block: allowed, nothing moves
}


TEST_F(FwpCommandTest, ARemovedWordTakesItsMeasurementsAndTheLaterWordsMoveDown)
{
    MakeNumberedFormat();
    PcmStream& s = ThePcmStream();
    for (int fwp : {2, 6}) {  // one measurement in two words
        GetCellByIndex(fwp, 1)->name = "TWICE";
        GetCellByIndex(fwp, 1)->locationType = "MF";
    }
    ClearFwpLocations(nullptr, 2);
    EXPECT_EQ(CountLocations(6, 1, true), 0);  // cleared from the whole grid
    EXPECT_FALSE(RemoveFwp(nullptr, 0));        // the sync word stays
    EXPECT_FALSE(RemoveFwp(nullptr, 10));
    ASSERT_TRUE(RemoveFwp(nullptr, 2));
    EXPECT_EQ(s.wordsPerMinorFrame, 9);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(FragmentWord(), 2);
    EXPECT_EQ(AsyncWord(), 8);
}

}  // namespace
}  // namespace vexa::test
