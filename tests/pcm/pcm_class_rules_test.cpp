// tests/pcm/pcm_class_rules_test.cpp: Class I limits, word lengths and the frame size rules.
#include <gtest/gtest.h>

#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_test_fixture.h"
#include "support/test_env.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

class ClassRulesTest : public PcmTest {};

TEST_F(ClassRulesTest, FirstBrokenClassOneRule)
{
    struct Case {
        int edition;
        const char* bitRate;
        int words;
        int asyncFormats;
        int longWord;
        const char* reason;
    };
    const Case kCases[] = {
        {2005, "10000000", 8, 0, 0, nullptr},
        {2005, "10000001", 8, 0, 0, "a bitrate greater than 10,000,000"},
        {2004, "5000001", 8, 1, 0, "a bitrate greater than 5,000,000"},
        {2004, "1000", 8, 1, 0, "Async Embedded Formats"},
        {2004, "1000", 8, 0, 20, "word lengths greater than 16"},
        {2009, "1000", 8, 0, 20, nullptr},
        {2009, "1000", 1100, 0, 0, "more than 8192 bits per minor frame"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bitRate);
        ResetPcmStream();
        MakeFormat(c.words, 4, c.edition);
        PcmStream& s = ThePcmStream();
        s.typeFormat = "ONE";
        s.commonWordLength = 8;
        for (int fwp = 1; fwp < c.words; ++fwp)
            s.SetFwpWordLength(fwp, 8);
        if (c.longWord)
            s.SetFwpWordLength(3, c.longWord);
        (void)s.UpdateBitsPerMinorFrame();
        s.SetBitRate(c.bitRate);
        s.asyncFormatCount = c.asyncFormats;
        const char* reason = CheckClassOneLimits();
        if (c.reason == nullptr)
            EXPECT_EQ(reason, nullptr);
        else
            EXPECT_STREQ(reason, c.reason);
    }
}

// The bit rate of the file is read with its point whatever the user's locale.
TEST_F(ClassRulesTest, BitRateWithAPointIsReadInAnyLocale)
{
    test::ScopedCommaLocale comma;
    if (!comma.Available())
        GTEST_SKIP() << "no locale with a decimal comma here";
    MakeFormat(8, 4, 2005);
    PcmStream& s = ThePcmStream();
    s.typeFormat = "ONE";
    s.commonWordLength = 8;
    for (int fwp = 1; fwp < 8; ++fwp)
        s.SetFwpWordLength(fwp, 8);
    (void)s.UpdateBitsPerMinorFrame();
    s.SetBitRate("1.0001E+7");
    EXPECT_STREQ(CheckClassOneLimits(), "a bitrate greater than 10,000,000");
}

TEST_F(ClassRulesTest, ReviewDemotesAndTellsWhy)
{
    MakeFormat(4, 4, 2007);
    PcmStream& s = ThePcmStream();
    s.typeFormat = "ONE";
    s.asyncFormatCount = 1;
    FakeUserInteraction ui;
    ui.Expect("PCM stream 'LINK' was identified as a 'Class 1' stream, but it contains 'Class 2' attributes. "
              "This stream contains Async Embedded Formats");
    EXPECT_TRUE(ReviewClassOneType(&ui));
    EXPECT_EQ(s.typeFormat, "TWO");
    EXPECT_FALSE(ReviewClassOneType(&ui));
}

TEST_F(ClassRulesTest, WordLengthLimitsByTypeFormat)
{
    struct Case {
        const char* typeFormat;
        int edition;
        int length;
        bool allowed;
        const char* message;
    };
    const Case kCases[] = {
        {"ONE", 2004, 16, true, nullptr},   {"ONE", 2004, 17, false, "between 4 and 16 bits"},
        {"ONE", 2005, 32, true, nullptr},   {"ONE", 2005, 3, false, "between 4 and 32 bits"},
        {"1553", 2007, 24, true, nullptr},  {"1553", 2007, 16, false, "must be 24 bits"},
        {"TWO", 2007, 64, true, nullptr},   {"", 2007, 16, false, "Unable to detect PCM Format Type"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        Globals().documentEdition = c.edition;
        ThePcmStream().typeFormat = c.typeFormat;
        FakeUserInteraction ui;
        if (c.message)
            ui.Expect(c.message);
        EXPECT_EQ(CheckWordLength(&ui, c.length), c.allowed);
    }
}

TEST_F(ClassRulesTest, CommonWordLengthKeepsOtherLengthsAndTheSync)
{
    MakeFormat(5, 4);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(s.SetFrameSyncPattern(nullptr, "1010"));
    s.SetFwpWordLength(2, 10);
    ASSERT_TRUE(ApplyCommonWordLength(nullptr, 12));
    EXPECT_EQ(s.GetFwpWordLength(0), 4);
    EXPECT_EQ(s.GetFwpWordLength(1), 12);
    EXPECT_EQ(s.GetFwpWordLength(2), 10);
    EXPECT_EQ(s.bitsPerMinorFrame, 4 + 12 + 10 + 12 + 12);
}

TEST_F(ClassRulesTest, LoweringTheFrameCountCutsCountersAndSubframes)
{
    MakeFormat(6, 64);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 3, "DEEP", 0, 32, 1, 0));
    FakeUserInteraction ui;
    ui.Expect("You must enter a number between 1 and 256.");
    EXPECT_FALSE(ApplyMinorFrameCount(&ui, 257));
    ASSERT_TRUE(ApplyMinorFrameCount(nullptr, 16));
    EXPECT_EQ(ThePcmStream().idCounters[0].endFrame, "16");
    EXPECT_EQ(ThePcmStream().idCounters[0].endValue, "16");  // follows the end frame it rests on
    EXPECT_EQ(GetSubframeEntry(3)->depth, "16");
    ASSERT_TRUE(ApplyMinorFrameCount(nullptr, 64));
    EXPECT_EQ(ThePcmStream().minorFrameCount, 64);
    EXPECT_EQ(ThePcmStream().idCounters[0].endFrame, "16");
}

TEST_F(ClassRulesTest, WordsPerMinorFrameLimits)
{
    MakeFormat(130, 1);
    PcmStream& s = ThePcmStream();
    s.is1553 = true;
    for (int count : {127, 257}) {
        FakeUserInteraction ui;
        ui.Expect("This is a 1553 format.");
        EXPECT_FALSE(ApplyWordsPerMinorFrame(&ui, count, true)) << count;
    }
    EXPECT_TRUE(ApplyWordsPerMinorFrame(nullptr, 128, true));
    EXPECT_TRUE(ApplyWordsPerMinorFrame(nullptr, 256, true));
    EXPECT_EQ(s.wordsPerMinorFrame, 256);
}

TEST_F(ClassRulesTest, ShrinkingRemovesCountersAndSubframesOfVanishedWords)
{
    MakeFormat(10, 8);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 8));
    ASSERT_TRUE(SelectIdCounter(nullptr, 9, "GONE", 0, 4, 1, 0));
    ASSERT_TRUE(ApplyWordsPerMinorFrame(nullptr, 6, true));
    EXPECT_EQ(CountIdCounters(), 0);
    EXPECT_FALSE(IsSubframeNameInUse("GONE"));
    EXPECT_EQ(ThePcmStream().bitsPerMinorFrame, 6 * 16);  // FWP 0 was made with the common length
}

}  // namespace
}  // namespace vexa::test
