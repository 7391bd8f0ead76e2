// tests/parserkit/sdk_queries_test.cpp: the parser kit's measurement queries: mask texts, occurrences in
// the major frame, cell runs, argument checks and the user values.
#include <gtest/gtest.h>

#include "parserkit/parser_kit_fixture.h"
#include "platform/text_format.h"

namespace vexa::test {
namespace {

// A stream of 4 words of 16 bits and 4 minor frames behind one 16-bit sync word; measurement A (MF)
// at word 2, B (fragmented, 2 fragments) at words 3 and 4, C (WDFR) in cell (1, 3) only.
const char kStream[] =
    "G\\106:07;P-1\\DLN:L;P-1\\F1:16;P-1\\MF\\N:4;P-1\\MF1:5;P-1\\MF2:80;P-1\\MF4:16;P-1\\MF5:1110101110010000;"
    "D-1\\DLN:L;D-1\\ML\\N:1;D-1\\MN\\N-1:3;"
    "D-1\\MN-1-1:A;D-1\\LT-1-1:MF;D-1\\MF-1-1:2;D-1\\MFM-1-1:0000111111110000;"
    "D-1\\MN-1-2:B;D-1\\LT-1-2:MFFR;D-1\\FMF\\N-1-2:2;D-1\\FMF1-1-2:32;D-1\\FMF2-1-2:E;D-1\\FMF6-1-2-1:3;"
    "D-1\\FMF9-1-2-1:1;D-1\\FMF6-1-2-2:4;D-1\\FMF9-1-2-2:2;D-1\\FMF7-1-2-2:0xF;"
    "D-1\\MN-1-3:C;D-1\\LT-1-3:WDFR;D-1\\MML\\N-1-3:1;D-1\\WP-1-3-1-1:1;D-1\\FP-1-3-1-1:3;D-1\\FI-1-3-1-1:0;";

// Fixture for queries that need a stream already parsed and its measurements set up. GoogleTest
// builds a new fixture for each test, so user values set by one test and messages it logs through
// the kit do not reach the next.
class ParserKitQueryTest : public ParserKitTest {
protected:
    // The steps depend on each other: the file is parsed, then the format of stream 1 is read,
    // then the measurements of link "L" are placed in that format. A failed ASSERT here is fatal,
    // so GoogleTest skips the test body instead of querying a kit that is half set up.
    void SetUp() override
    {
        ParserKitTest::SetUp();
        ASSERT_TRUE(Parse(kit_, kStream));
        ASSERT_TRUE(kit_.ParseTmatsPcmFormatInfo(1, nullptr));
        ASSERT_EQ(kit_.InitMeasurements("L", nullptr, nullptr, nullptr), 1);
        // The expected positions and intervals below rest on this: MF1 counts 5 words per minor
        // frame, one of them the sync word, which leaves words 1 to 4 for data.
        ASSERT_EQ(kit_.GetFrameSyncWords(), 1);
    }
    TranslatorSdk kit_;
};

TEST(FormatBitMask, WritesTheWordLengthInBinaryOrRoundedUpInHexadecimal)
{
    // The text depends on the word length as well as the mask. In hexadecimal, 10 bits round up to
    // 3 digits and 70 bits stop at the 16 digits a 64-bit mask can fill. Length 0 gives an empty
    // text in hexadecimal but all 64 digits in binary.
    struct Case {
        int wordLength;
        // The two halves of one 64-bit mask: high 0x80000000 with low 1 reads "8000000000000001".
        uint32_t high, low;
        bool hex;
        const char* text;
    };
    const Case kCases[] = {
        {10, 0, 0x3FF, false, "1111111111"},
        {10, 0, 0x3FF, true, "3FF"},
        {12, 0, 0x0FF0, false, "111111110000"},
        {12, 0, 0x0FF0, true, "FF0"},
        {0, 0, 1, true, ""},
        {64, 0x80000000u, 1, true, "8000000000000001"},
        {70, 0, 1, true, "0000000000000001"},
        {0, 0, 1, false, "0000000000000000000000000000000000000000000000000000000000000001"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TranslatorSdk::FormatBitMask(c.wordLength, c.high, c.low, c.hex), c.text);
    }
}

TEST_F(ParserKitQueryTest, OccurrencesCountSerialPositionsThroughTheMajorFrame)
{
    // The results start at -1, which no expectation below accepts, so a value the query fails to
    // write shows up as a failure.
    int ordinal = -1;
    int interval = -1;
    int position = -1;
    // A in word 2 of every frame, one sync word before each frame: positions 3, 8, 13, 18.
    EXPECT_EQ(kit_.CountMeasurementOccurrences(1, 2, 3, &ordinal, &interval, &position), 4);
    // Word 2 of frame 3 comes after two whole frames of 5 words and one sync word: 2 x 5 + 1 + 2 =
    // 13, the third of A's four positions.
    EXPECT_EQ(ordinal, 3);
    EXPECT_EQ(interval, 5);
    EXPECT_EQ(position, 13);
    // C in one cell: the interval is the whole major frame, 4 x (1 + 4).
    EXPECT_EQ(kit_.CountMeasurementOccurrences(3, 0, 0, &ordinal, &interval, &position), 1);
    EXPECT_EQ(interval, 20);
    // B's fragment 2 only, asked for at one of its cells.
    EXPECT_EQ(kit_.CountMeasurementOccurrences(2, 4, 1, &ordinal, &interval, &position), 4);
    // Word 4 of frame 1 behind one sync word is position 5. The count is 4, one for each minor
    // frame, because the cells of fragment 1 at word 3 are left out.
    EXPECT_EQ(position, 5);
    // Measurement numbers start at 1, so 0 matches nothing: the count is 0 and the interval reads
    // 0 as well.
    EXPECT_EQ(kit_.CountMeasurementOccurrences(0, 0, 0, &ordinal, &interval, &position), 0);
    EXPECT_EQ(interval, 0);
}

TEST_F(ParserKitQueryTest, CellRunsBecomeRowsOfFirstFrameIntervalAndLastFrame)
{
    // Cells go in as parallel lists of words and frames. Rows come out as parallel lists of word,
    // first frame, interval and last frame.
    struct Case {
        std::vector<int> words, frames;
        std::vector<int> rowWords, rowFrames, intervals, lasts;
    };
    // Frames 1, 3, 5 of word 4 are evenly spaced and fold into one row with interval 2. Frames 1,
    // 3, 6 are not, so each cell keeps a row of its own with interval 0 and its last frame equal
    // to its first. A change of word starts a new row: word 2 in frames 1 and 2 folds, word 5 in
    // frame 4 stands alone.
    const Case kCases[] = {
        {{4, 4, 4}, {1, 3, 5}, {4}, {1}, {2}, {5}},
        {{4, 4, 4}, {1, 3, 6}, {4, 4, 4}, {1, 3, 6}, {0, 0, 0}, {1, 3, 6}},
        {{4}, {2}, {4}, {2}, {0}, {2}},
        {{2, 2, 5}, {1, 2, 4}, {2, 5}, {1, 4}, {1, 0}, {2, 4}},
    };
    for (const Case& c : kCases) {
        // CompressCellRuns replaces the cell lists with the row lists in place, so it works on
        // copies of the constant case.
        std::vector<int> words = c.words;
        std::vector<int> frames = c.frames;
        std::vector<int> intervals;
        std::vector<int> lasts;
        kit_.CompressCellRuns(words, frames, intervals, lasts);
        EXPECT_EQ(words, c.rowWords);
        EXPECT_EQ(frames, c.rowFrames);
        EXPECT_EQ(intervals, c.intervals);
        EXPECT_EQ(lasts, c.lasts);
    }
    std::vector<int> words, firsts, intervals, lasts;
    // A fills word 2 in frames 1 to 4, which folds into a single row, hence the return value 1.
    EXPECT_EQ(kit_.GetMeasurementCells(1, &words, &firsts, &intervals, &lasts), 1);
    EXPECT_EQ(words, std::vector<int>{2});
    EXPECT_EQ(intervals, std::vector<int>{1});
    EXPECT_EQ(lasts, std::vector<int>{4});
    // With no lists to fill, the return value is the number of cells, 4, and not the number of
    // compressed rows, 1. Callers cannot use this form to learn how many rows to expect.
    EXPECT_EQ(kit_.GetMeasurementCells(1, nullptr, nullptr, nullptr, nullptr), 4);
    EXPECT_EQ(kit_.GetMeasurementCells(2, &words, &firsts, &intervals, &lasts), 0);  // fragmented
}

TEST_F(ParserKitQueryTest, MaskQueriesCheckTheirArguments)
{
    std::string text;
    ASSERT_TRUE(kit_.GetMeasurementBitMask(1, 5, text, false));  // no fragments: any fragment means 0
    EXPECT_EQ(text, "0000111111110000");
    int high = 0;
    int low = 0;
    // The last argument chooses the bit numbering. With true, bits count from 1 at the most
    // significant end, so the ones of 0000111111110000 run from 5 to 12. With false, they count
    // from 0 at the least significant end and run from 11 down to 4. The return value is the
    // number of bits set, 8, either way.
    EXPECT_EQ(kit_.GetMeasurementBitMaskBitLocations(1, 0, high, low, true), 8);
    EXPECT_EQ(high, 5);
    EXPECT_EQ(low, 12);
    EXPECT_EQ(kit_.GetMeasurementBitMaskBitLocations(1, 0, high, low, false), 8);
    EXPECT_EQ(high, 11);
    EXPECT_EQ(low, 4);
    EXPECT_FALSE(kit_.IsMeasurementBitMaskAFullWord(1, 0, true));
    // The stream gives C no mask, and a measurement without one counts as using the whole word.
    EXPECT_TRUE(kit_.IsMeasurementBitMaskAFullWord(3, 0, true));

    EXPECT_EQ(kit_.GetNumberOfFragments(2), 2);
    ASSERT_TRUE(kit_.GetMeasurementBitMask(2, 2, text, true));
    // The mask 0xF is padded to the 16-bit word length, which takes four hexadecimal digits.
    EXPECT_EQ(text, "000F");
    EXPECT_FALSE(kit_.GetMeasurementBitMask(2, 0, text, true));   // a fragmented measurement needs one
    EXPECT_FALSE(kit_.GetMeasurementBitMask(2, 10, text, true));  // no fragment 10
    EXPECT_FALSE(kit_.GetMeasurementBitMask(4, 0, text, true));   // no measurement 4
    int fragment = 9;
    // This check accepts 9 although B has only 2 fragments, whereas the mask query above refuses
    // 10. Passing it therefore does not prove that the measurement has such a fragment.
    EXPECT_TRUE(kit_.CheckMeasurementArguments(2, fragment, "Query"));
    // The log is read after the refused queries so that it holds their messages. The texts name
    // the query that was called and the value it was given.
    const std::string log = LogText();
    EXPECT_NE(log.find("Measurement B is a fragment."), std::string::npos);
    EXPECT_NE(log.find("ERROR: Invalid Fragment Number (10) passed to GetMeasurementBitMask()"), std::string::npos);
    EXPECT_NE(log.find("ERROR: Invalid measurement index (4) passed to GetMeasurementBitMask()"), std::string::npos);
    EXPECT_TRUE(kit_.AreFragmentsAdjacent(2));   // words 3 and 4 of frame 1
    EXPECT_FALSE(kit_.AreFragmentsAdjacent(1));  // no fragments
    // Word 4 holds B's fragment 2. Word 2 belongs to A, so the answer there is 0, meaning no
    // fragment.
    EXPECT_EQ(kit_.GetFragmentAtCell(4, 2, 2), 2);
    EXPECT_EQ(kit_.GetFragmentAtCell(2, 2, 2), 0);
}

TEST_F(ParserKitQueryTest, CellAndRecordQueriesRefuseWhatIsOutOfRange)
{
    EXPECT_EQ(kit_.GetCellMeasurementCount(2, 1), 1);
    // The last argument is an index from 0 among the measurements of the cell, while the result is
    // a measurement number from 1. Both an index past the count and a word past the 4 data words
    // give -1.
    EXPECT_EQ(kit_.GetCellMeasurement(2, 1, 0), 1);
    EXPECT_EQ(kit_.GetCellMeasurement(2, 1, 1), -1);
    EXPECT_EQ(kit_.GetCellMeasurement(5, 1, 0), -1);
    // Fragment 0 asks for the measurement as a whole and matches any of its fragments. Word 4
    // carries fragment 2, so asking for fragment 1 there fails.
    EXPECT_TRUE(kit_.CellHasMeasurement(2, 4, 1, 0));
    EXPECT_TRUE(kit_.CellHasMeasurement(2, 4, 1, 2));
    EXPECT_FALSE(kit_.CellHasMeasurement(2, 4, 1, 1));
    EXPECT_EQ(kit_.GetWordPositionSubframe(0), -2);
    int number = 0;
    // A failed search still writes the number: it goes from 0 to 1, which is also A's valid
    // number. Only the return value tells whether the name was found.
    EXPECT_FALSE(kit_.FindMeasurementByName("Z", number));
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(kit_.FindMeasurementByName("C", number));
    EXPECT_EQ(number, 3);
    // The stream states neither a parity nor a filter tag for A, so these two are the values the
    // kit reports when the commands are absent.
    EXPECT_EQ(kit_.GetMeasurementParity(1), 4);
    EXPECT_EQ(kit_.GetMeasurementFilterTag(1), 'N');
    EXPECT_EQ(kit_.GetMeasurementLocationType(3), kSdkLocationWDFR);
    EXPECT_EQ(kit_.GetMeasurementWordLength(3), 16);

    // The setter returns the value it replaces: 0 for a cell not set before, then 5 when 6 is
    // stored. Word 0 is no cell, and setting it returns 0.
    EXPECT_EQ(kit_.SetCellUserValue(2, 1, 5), 0);
    EXPECT_EQ(kit_.SetCellUserValue(2, 1, 6), 5);
    EXPECT_EQ(kit_.GetCellUserValue(2, 1), 6);
    EXPECT_EQ(kit_.SetCellUserValue(0, 1, 6), 0);
    // Here -1 stands for every measurement and for both user values, as the loop below confirms
    // for measurements 1 to 3.
    EXPECT_EQ(kit_.SetMeasurementUserValue(-1, -1, 7), 0);
    for (int m = 1; m <= 3; ++m) {
        EXPECT_EQ(kit_.GetMeasurementUserValue(m, 1), 7);
        EXPECT_EQ(kit_.GetMeasurementUserValue(m, 2), 7);
    }
    EXPECT_EQ(kit_.SetMeasurementUserValue(2, 1, 9), 7);
    // Each measurement has user values 1 and 2 only. Number 3 is refused by the setter and read as
    // 0, and value 1 keeps the 9 stored just before.
    EXPECT_EQ(kit_.SetMeasurementUserValue(2, 3, 9), 0);
    EXPECT_EQ(kit_.GetMeasurementUserValue(2, 1), 9);
    EXPECT_EQ(kit_.GetMeasurementUserValue(2, 3), 0);
}

// One measurement X of the given location commands in stream "L" of |words| words and |frames| frames
// with subframe SUB (depth |depth|) at word 9 behind an ID counter at word 1.
std::string SubframeStream(int words, int frames, int depth, const std::string& commands)
{
    // MF1 includes the sync word, hence words + 1. The ID counter runs from 0 in frame 1 to frames
    // - 1 in the last frame, so it spans the whole major frame. The subframe sits at word 9, so
    // |words| must be at least 9.
    return FormatText("G\\106:09;P-1\\DLN:L;P-1\\F1:16;P-1\\MF\\N:%d;P-1\\MF1:%d;", frames, words + 1) +
           FormatText("P-1\\ISF\\N:1;P-1\\ISF1-1:C;P-1\\ISF2-1:ID;P-1\\IDC1-1:1;P-1\\IDC6-1:0;P-1\\IDC7-1:1;"
                      "P-1\\IDC8-1:%d;P-1\\IDC9-1:%d;P-1\\SF\\N-1:1;P-1\\SF1-1-1:SUB;P-1\\SF2-1-1:NO;"
                      "P-1\\SF4-1-1-1:9;P-1\\SF6-1-1:%d;",
                      frames - 1, frames, depth) +
           "D-1\\DLN:L;D-1\\MN\\N-1:1;D-1\\MN-1-1:X;" + commands;
}

// Row |row| of X's word/frame location: word |word| (on to |endWord| every |interval| words when an interval
// is given) of every frame.
std::string WordFrameRow(int row, int word, int interval = 0, int endWord = 0)
{
    std::string text = FormatText("D-1\\WP-1-1-%d-1:%d;", row, word);
    // Without an interval the row names one word, and both WI and EWP are left out; |endWord| is
    // then ignored.
    if (interval != 0)
        text += FormatText("D-1\\WI-1-1-%d-1:%d;D-1\\EWP-1-1-%d-1:%d;", row, interval, row, endWord);
    return text + FormatText("D-1\\FP-1-1-%d-1:1;D-1\\FI-1-1-%d-1:1;", row, row);
}

// X as a word/frame measurement of two rows.
std::string WordFrame(const std::string& first, const std::string& second)
{
    // The 2 is the number of rows announced, so the callers must number their rows 1 and 2.
    return "D-1\\LT-1-1:WDFR;D-1\\MML\\N-1-1:2;" + first + second;
}

// X as one 16-bit fragment of subframe SUB at the given locations of the subframe.
std::string SubframeFragment(const std::vector<int>& locations)
{
    std::string text = "D-1\\LT-1-1:SFFR;D-1\\FSF\\N-1-1:1;D-1\\FSF1-1-1:16;D-1\\FSF2\\N-1-1:1;D-1\\FSF3-1-1-1:SUB;"
                       "D-1\\FSF4-1-1-1:E;";
    // The location commands are numbered from 1. Each location gets fragment position 1, so {1, 5,
    // 9, 13} describes one fragment that occurs four times, not four fragments.
    for (size_t i = 0; i < locations.size(); ++i)
        text += FormatText("D-1\\FSF8-1-1-1-%zu:%d;D-1\\FSF11-1-1-1-%zu:1;", i + 1, locations[i], i + 1);
    return text;
}

// X as one 16-bit fragment of the minor frame at word 3.
const char kMinorFragment[] =
    "D-1\\LT-1-1:MFFR;D-1\\FMF\\N-1-1:1;D-1\\FMF1-1-1:16;D-1\\FMF2-1-1:E;D-1\\FMF6-1-1-1:3;D-1\\FMF9-1-1-1:1;";

TEST_F(ParserKitTest, IntervalsOfEachKindOfMeasurement)
{
    struct Case {
        const char* name;
        std::string text;
        // 0 for measurements without fragments, otherwise the fragment number counted from 1.
        int fragment;
        bool result;
        const char* intervals;  // "start interval end / start interval end"
    };
    // A word interval of 0 means a single word, and -1 means several words without a common step:
    // 3, 7, 12 are 4 and 5 apart, yet start, end and result stay valid. Subframe locations repeat
    // with the depth: 2 and 4 of depth 4 give frames 2, 4 and so on to 16, while location 1 of
    // depth 16 in 64 frames gives 1, 17, 33, 49.
    const Case kCases[] = {
        {"WDFR words 3, 7 and 11", SubframeStream(16, 4, 4, WordFrame(WordFrameRow(1, 3, 4, 7), WordFrameRow(2, 11))),
         0, true, "3 4 11 / 1 1 4"},
        {"WDFR words 3, 7 and 12", SubframeStream(16, 4, 4, WordFrame(WordFrameRow(1, 3, 4, 7), WordFrameRow(2, 12))),
         0, true, "3 -1 12 / 1 1 4"},
        {"SFSC at locations 2 and 4", SubframeStream(12, 16, 4,
             "D-1\\LT-1-1:SFSC;D-1\\SFS1-1-1:SUB;D-1\\SFS\\N-1-1:2;D-1\\SFS2-1-1:E;D-1\\SFS6-1-1-1:2;"
             "D-1\\SFS6-1-1-2:4;"),
         0, true, "9 0 9 / 2 2 16"},
        {"SFFR every 4th frame", SubframeStream(12, 64, 16, SubframeFragment({1, 5, 9, 13})), 1, true,
         "9 0 9 / 1 4 61"},
        {"SFFR every 16th frame", SubframeStream(12, 64, 16, SubframeFragment({1})), 1, true, "9 0 9 / 1 16 49"},
        {"MFFR fragment", SubframeStream(12, 4, 4, kMinorFragment), 1, true, "3 0 3 / 1 1 4"},
        {"MFFR without a fragment number", SubframeStream(12, 4, 4, kMinorFragment), 0, false,
         "-1 -1 -1 / -1 -1 -1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own kit, because a kit that has parsed one file refuses another
        // until it is reset.
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, c.text));
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
        ASSERT_EQ(kit.InitMeasurements("L", nullptr, nullptr, nullptr), 1);
        SdkIntervals i;
        EXPECT_EQ(kit.GetPcmMeasurementIntervals(true, 1, c.fragment, i), c.result);
        // All six fields are compared as one text, so a mismatch shows the complete intervals. The
        // refused query is compared too and must read -1 throughout.
        EXPECT_EQ(FormatText("%d %d %d / %d %d %d", i.startWord, i.wordInterval, i.endWord, i.startFrame,
                             i.frameInterval, i.endFrame),
                  c.intervals);
    }
}

TEST_F(ParserKitTest, LocationRowsFollowWhatIsKnownOfTheIntervals)
{
    TranslatorSdk kit;
    // The source has two rows, word 3 alone and words 7 to 12 in steps of 5. Three rows come back,
    // so the result follows the combined word list 3, 7, 12 and not the rows as written.
    ASSERT_TRUE(Parse(kit, SubframeStream(16, 4, 4, WordFrame(WordFrameRow(1, 3), WordFrameRow(2, 7, 5, 12)))));
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
    ASSERT_EQ(kit.InitMeasurements("L", nullptr, nullptr, nullptr), 1);
    // Words 3, 7 and 12 (no common interval) in every frame: one row per word.
    std::vector<SdkIntervals> rows;
    ASSERT_TRUE(kit.GetPcmMeasurementLocations(false, 1, 0, rows));
    std::string text;
    for (const SdkIntervals& r : rows)
        text += FormatText("(%d %d %d %d %d %d)", r.startWord, r.wordInterval, r.endWord, r.startFrame,
                           r.frameInterval, r.endFrame);
    EXPECT_EQ(text, "(3 0 3 1 1 4)(7 0 7 1 1 4)(12 0 12 1 1 4)");
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

TEST_F(ParserKitQueryTest, BufferFormOfTheMaskNeedsRoomForTheTerminator)
{
    // A's mask is 0000111111110000: "0FF0" in hexadecimal, sixteen binary digits.
    struct Case {
        // The size told to the query, not the real size of the buffer, which is 32 in each case.
        // The terminator counts: four hexadecimal digits need 5, sixteen binary digits need 17.
        size_t size;
        bool hex;
        bool ok;
        const char* text;
    };
    const Case kCases[] = {
        {5, true, true, "0FF0"}, {4, true, false, ""}, {17, false, true, "0000111111110000"}, {16, false, false, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.size);
        char buffer[32];
        // The fill makes an untouched buffer recognisable: a refused call must not even write a
        // terminator at the start.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        EXPECT_EQ(kit_.GetMeasurementBitMask(1, 0, buffer, c.size, c.hex), c.ok);
        if (c.ok)
            EXPECT_STREQ(buffer, c.text);
        else
            EXPECT_EQ(buffer[0], 'x');  // nothing written
    }
    EXPECT_NE(LogText().find("ERROR: Buffer size too small to hold bitmask for measurement 'A'\n\n"),
              std::string::npos);
    char buffer[8];
    EXPECT_FALSE(kit_.GetMeasurementBitMask(4, 0, buffer, sizeof buffer, true));  // no measurement 4
}

TEST_F(ParserKitTest, TaggedDataFragmentsAreCopiedForTaggedDataMeasurementsOnly)
{
    TranslatorSdk kit;
    // T lists its fragments against their positions: the first has TD5 2 and the second has TD5 1.
    // A result in file order would therefore differ from the expected one.
    ASSERT_TRUE(Parse(kit, "G\\106:11;P-1\\DLN:L;P-1\\F1:16;P-1\\MF\\N:2;P-1\\MF1:3;P-1\\MF2:48;P-1\\MF4:16;"
                           "D-1\\DLN:L;D-1\\ML\\N:1;D-1\\MN\\N-1:2;D-1\\MN-1-1:A;D-1\\LT-1-1:MF;D-1\\MF-1-1:2;"
                           "D-1\\MN-1-2:T;D-1\\LT-1-2:TD;D-1\\TD\\N-1-2:2;"
                           "D-1\\TD2-1-2-1:7;D-1\\TD3-1-2-1:1100;D-1\\TD4-1-2-1:M;D-1\\TD5-1-2-1:2;"
                           "D-1\\TD2-1-2-2:9;D-1\\TD3-1-2-2:0011;D-1\\TD4-1-2-2:L;D-1\\TD5-1-2-2:1;"));
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
    ASSERT_EQ(kit.InitMeasurements("L", nullptr, nullptr, nullptr), 1);
    // The lists start with old contents, of different lengths, to show that the query replaces
    // them and does not append.
    std::vector<uint16_t> tags{1, 2, 3};
    std::vector<std::string> masks{"old"};
    // Any of the three lists may be null when the caller does not want it; the call further down
    // asks for the orders alone.
    kit.GetTaggedDataFragments(2, &tags, &masks, nullptr);
    EXPECT_EQ(tags, (std::vector<uint16_t>{9, 7}));  // by fragment position
    EXPECT_EQ(masks, (std::vector<std::string>{"0011", "1100"}));
    std::vector<std::string> orders{"kept"};
    kit.GetTaggedDataFragments(1, &tags, &masks, &orders);  // not tagged data: nothing changes
    EXPECT_EQ(orders, std::vector<std::string>{"kept"});
    // The tags still hold the two entries of T from the first call, since A is located by MF and
    // the query leaves all three lists as they were.
    EXPECT_EQ(tags.size(), 2u);
    kit.GetTaggedDataFragments(2, nullptr, nullptr, &orders);
    EXPECT_EQ(orders, (std::vector<std::string>{"L", "M"}));
}

}  // namespace
}  // namespace vexa::test
