// tests/conversion/sample_rates_test.cpp: sample rates from the PCM format, their precision and their check.
#include "conversion/sample_rates.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "conversion/conversion_fixture.h"
#include "document/app_globals.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

using test::ConversionTest;
using test::FakeUserInteraction;

// The documented stream: 1,000,000 bit/s, 10-bit words, 100 words and a 20-bit sync, 4 minor frames.
const SampleRateFrame kFrame{10, 4, 100, 20, "1000000"};

struct AutomaticRates {
    explicit AutomaticRates(int precision)
    {
        ResetGlobals();
        Globals().checkSampleRates = 1;
        Globals().sampleRatePrecision = precision;
    }
    ~AutomaticRates() { ResetGlobals(); }
};

TEST(CalcSampleRate, FollowsTheFrameRateAndTheOccurrences)
{
    struct Case { const char* what; SampleRateFrame frame; int occurrences; int check; const char* rate; };
    const Case kCases[] = {
        {"documented stream, trimming off", kFrame, 2, 0, "495.049505"},
        {"documented stream, cut to 2 digits", kFrame, 2, 1, "495.04"},
        {"24-bit sync with 16-bit words adds one word", {16, 1, 10, 24, "1600"}, 1, 0, "10.000000"},
        {"no word length", {0, 4, 100, 20, "1000000"}, 1, 0, "0"},
        {"no minor frames", {10, 0, 100, 20, "1000000"}, 1, 0, "0"},
        {"no words", {10, 4, 0, 5, "1000000"}, 1, 0, "0"},
        {"sync only, no data words", {10, 4, 1, 5, "1000000"}, 1, 0, "0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        AutomaticRates settings(2);
        Globals().checkSampleRates = c.check;
        EXPECT_EQ(CalcSampleRate(c.frame, c.occurrences), c.rate);
    }
    AutomaticRates settings(2);
    const SampleRateFrame huge{1, 1, 1, 0, "1e300"};
    EXPECT_LE(CalcSampleRate(huge, 1).size(), 32u) << "a rate text is at most 32 characters";
}

TEST(TrimToSampleRatePrecision, CutsWithoutRoundingOnlyWhenAutomatic)
{
    struct Case { int check; int precision; const char* text; const char* trimmed; };
    const Case kCases[] = {
        {1, 0, "12.99", "12"},     {1, 0, "100.000", "100"}, {1, 0, "100", "100"}, {1, 2, "495.049505", "495.04"},
        {1, 5, "1.500000", "1.5"}, {1, 2, "7.", "7"},       {0, 0, "12.99", "12.99"}, {1, 3, "", ""},
    };
    for (const Case& c : kCases) {
        AutomaticRates settings(c.precision);
        Globals().checkSampleRates = c.check;
        std::string text = c.text;
        TrimToSampleRatePrecision(text);
        EXPECT_EQ(text, c.trimmed) << c.text;
    }
}

// A loaded stream in which the measurements A, B and C are placed, twice per major frame each.
class CheckSampleRatesTest : public ConversionTest {
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        Globals().checkSampleRates = 1;
        Globals().sampleRatePrecision = 2;
        SampleRateStream stream;
        stream.frame = [] { return kFrame; };
        stream.countSamples = [](const std::string&) { return 2; };
        stream.isPlaced = [](const std::string& name) { return std::set<std::string>{"A", "B", "C"}.contains(name); };
        stream.recalculationPending = [this] { return pending_; };
        stream.clearRecalculation = [this] { pending_ = false; };
        SetSampleRateStream(std::move(stream));
        Write(ConversionFileName(0), "[A]\nSR=495.040000\n[B]\nDCT=NON\n");
        Write(ConversionFileName(1), "[C]\nSR=12\n[UNPLACED]\nSR=1\n");
    }
    bool pending_ = true;
};

TEST_F(CheckSampleRatesTest, RewritesDifferingRatesAndLogsEachChange)
{
    EXPECT_TRUE(CheckSampleRates(nullptr, kErrorLogName));
    EXPECT_EQ(GetProfileText("A", "SR", "", StorePath(0)), "495.040000") << "equal as numbers: kept";
    EXPECT_EQ(GetProfileText("B", "SR", "", StorePath(0)), "495.04");
    EXPECT_EQ(GetProfileText("C", "SR", "", StorePath(1)), "495.04");
    EXPECT_EQ(GetProfileText("UNPLACED", "SR", "", StorePath(1)), "1");
    const std::string log = Bytes(kErrorLogName);
    EXPECT_NE(log.find("#431"), std::string::npos) << log;
    EXPECT_NE(log.find("#432"), std::string::npos) << log;
    EXPECT_EQ(log.find("'A'"), std::string::npos) << log;
    EXPECT_FALSE(pending_);
    EXPECT_FALSE(CheckSampleRates(nullptr, kErrorLogName)) << "nothing runs until the stream changes again";
}

// Stored rates are read as they are written, with a point, whatever the user's locale.
TEST_F(CheckSampleRatesTest, RatesCompareAsNumbersInACommaLocale)
{
    test::ScopedCommaLocale comma;
    if (!comma.Available())
        GTEST_SKIP() << "no locale with a decimal comma here";
    WriteProfileText("C", "SR", "495.9", StorePath(1));
    EXPECT_TRUE(CheckSampleRates(nullptr, kErrorLogName));
    EXPECT_EQ(GetProfileText("A", "SR", "", StorePath(0)), "495.040000") << "equal as numbers: kept";
    EXPECT_EQ(GetProfileText("C", "SR", "", StorePath(1)), "495.04") << "495.9 is not 495.04";
}

TEST_F(CheckSampleRatesTest, NothingRunsWhenRatesAreEnteredByHand)
{
    Globals().checkSampleRates = 0;
    EXPECT_FALSE(CheckSampleRates(nullptr, kErrorLogName));
    EXPECT_FALSE(ProfileKeyExists("B", "SR", StorePath(0)));
    EXPECT_TRUE(pending_);
}

TEST_F(CheckSampleRatesTest, CancelWarnsOnlyWhenARateWasAlreadyWritten)
{
    FakeUserInteraction first;
    first.CancelAfterPolls(1);
    EXPECT_FALSE(CheckSampleRates(&first, nullptr));
    EXPECT_FALSE(pending_) << "the flag is cleared after a cancel too";

    pending_ = true;
    FakeUserInteraction second;
    second.CancelAfterPolls(3);  // after A and B: B's rate was written
    second.Expect("Some sample rates were not calculated");
    EXPECT_TRUE(CheckSampleRates(&second, nullptr));
    EXPECT_EQ(GetProfileText("B", "SR", "", StorePath(0)), "495.04");
    EXPECT_EQ(GetProfileText("C", "SR", "", StorePath(1)), "12");
}

}  // namespace
}  // namespace vexa
