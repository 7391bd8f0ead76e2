// tests/pcm/pcm_p_writer_test.cpp: what the P group writer writes for models built in the test.
#include <gtest/gtest.h>

#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Each test builds a small PCM model, has it written as a P group and compares the text with exact
// lines. The model is one global stream: MakeFormat must run first, then a test changes the stream
// through ThePcmStream() or the counter and async format functions. Written() runs the writer and
// reads back the bytes it left, and Has and HasCode search them for a whole line or for a code
// with any value. Tests that write twice change the same model in between, so a difference in the
// text comes from that change alone.
class PWriterTest : public PcmTest {
protected:
    // The written P group; fails the test when the writer fails.
    [[nodiscard]] std::string Written(UserInteraction* ui = nullptr)
    {
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. A
        // failed write is recorded and the test goes on with whatever bytes are there.
        EXPECT_TRUE(WritePcmFormat(ui));
        return Bytes("[vexa]PCMFMT.P01");
    }
    // The added newline ties the match to the end of a line, so a value cannot match as the start
    // of a longer one. The text may hold several lines joined by newlines, which also checks that
    // they follow each other directly.
    static bool Has(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }
    // The colon closes the code: asking for "ISF1-1" does not find "ISF1-10". Used mostly to show
    // that a code is absent whatever its value would be.
    static bool HasCode(const std::string& text, const std::string& code)
    {
        return text.find("P-1\\" + code + ":") != std::string::npos;
    }
};

TEST_F(PWriterTest, SyncPatternIsWrittenInBinaryCutToItsLength)
{
    struct Case {
        bool hex;
        const char* pattern;
        int length;
        const char* mf5;  // null: neither MF4 nor MF5
    };
    // Blanks are dropped and a pattern longer than its length loses digits on the left. "0 EB90"
    // is 20 bits and keeps the last 16; "11 0101" is 6 bits and keeps the last 4, "0101". The
    // empty pattern of length 0 writes neither code.
    const Case kCases[] = {
        {false, "", 0, nullptr},
        {true, "EB90", 16, "1110101110010000"},
        {true, "0 EB90", 16, "1110101110010000"},
        {false, "1 110 101 110 010 000", 16, "1110101110010000"},
        {false, "11 0101", 4, "0101"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pattern);
        // The stream is global, so it is reset before each case; otherwise the pattern of the case
        // before could carry over.
        ResetPcmStream();
        MakeFormat(3, 2);
        PcmStream& s = ThePcmStream();
        s.hexSyncFlag = c.hex;
        s.syncPattern = c.pattern;
        s.syncPatternLength = c.length;
        const std::string text = Written();
        if (c.mf5 == nullptr) {
            EXPECT_FALSE(HasCode(text, "MF4"));
            EXPECT_FALSE(HasCode(text, "MF5"));
        } else {
            EXPECT_TRUE(Has(text, "P-1\\MF4:" + std::to_string(c.length) + ";"));
            EXPECT_TRUE(Has(text, std::string("P-1\\MF5:") + c.mf5 + ";"));
        }
    }
}

TEST_F(PWriterTest, OnlyWordsOfAnotherLengthGetAPair)
{
    MakeFormat(12, 2);
    PcmStream& s = ThePcmStream();
    s.commonWordLength = 8;
    // Starts at 1 because position 0 is the sync word. Only word 3 differs from the common length
    // of 8.
    for (int fwp = 1; fwp < 12; ++fwp)
        s.SetFwpWordLength(fwp, fwp == 3 ? 16 : 8);
    const std::string text = Written();
    // One search for both lines, so the position and its length must stand together as a pair.
    EXPECT_TRUE(Has(text, "P-1\\MFW1-1:3;\nP-1\\MFW2-1:16;"));
    EXPECT_FALSE(HasCode(text, "MFW1-2"));
}

TEST_F(PWriterTest, CountersAreNumberedWithoutTheFreeSlots)
{
    MakeFormat(8, 4);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 4));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 6));
    // Deleting the middle counter leaves a free slot between the first and the third.
    ASSERT_TRUE(DeleteIdCounter(nullptr, 4));
    const std::string text = Written();
    EXPECT_TRUE(Has(text, "P-1\\ISF\\N:2;"));
    EXPECT_TRUE(Has(text, "P-1\\ISF1-1:SFID;"));
    // The third counter keeps the name it got when it was made, SFID3, but is written as number 2:
    // the numbers in the file run without gaps and are not the slot numbers of the stream.
    EXPECT_TRUE(Has(text, "P-1\\ISF1-2:SFID3;"));
    EXPECT_TRUE(Has(text, "P-1\\IDC1-2:6;"));
    EXPECT_FALSE(HasCode(text, "ISF1-3"));
}

// A new counter is written with every field the reader gives a counter, so that reopening and saving
// the file again writes what the first save wrote.
TEST_F(PWriterTest, NewCounterWritesEveryFieldTheReaderGivesIt)
{
    MakeFormat(8, 4);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
    const std::string text = Written();
    // With 4 minor frames a new counter starts at 1 in frame 1 and counts up by one a frame, so it
    // ends at 1 + 3 = 4 in frame 4.
    for (const char* line : {"P-1\\IDC2-1:16;", "P-1\\IDC3-1:1;", "P-1\\IDC4-1:16;", "P-1\\IDC6-1:1;",
                             "P-1\\IDC7-1:1;", "P-1\\IDC8-1:4;", "P-1\\IDC9-1:4;", "P-1\\IDC10-1:INC;"})
        EXPECT_TRUE(Has(text, line)) << line;
}

TEST_F(PWriterTest, HiddenSubframesAndEdition2011WriteNoSubframeKeys)
{
    MakeFormat(8, 4);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 3, "USER", 0, 4, 1, 0));
    // A null name makes a column of the program's own at position 5. It must be neither counted
    // nor written, which is why the count below is 1 and not 2.
    ASSERT_TRUE(SelectIdCounter(nullptr, 5, nullptr, 1, 0, 1, 0));
    std::string text = Written();
    EXPECT_TRUE(Has(text, "P-1\\SF\\N-1:1;"));
    EXPECT_TRUE(Has(text, "P-1\\SF1-1-1:USER;"));
    EXPECT_FALSE(HasCode(text, "SF1-1-2"));
    EXPECT_FALSE(HasCode(text, "SF3-1-1"));  // "NO" writes no location definition
    // The model stays as it is and only the edition changes, so the missing keys in the second
    // text are due to the edition.
    Globals().documentEdition = 2011;
    text = Written();
    EXPECT_FALSE(HasCode(text, "SF\\N-1"));
    EXPECT_FALSE(HasCode(text, "SF1-1-1"));
}

TEST_F(PWriterTest, EmptyModelStillWritesTheCounts)
{
    MakeFormat(3, 2);
    const std::string text = Written();
    // A count of zero is stated and not left out, unlike the sync pattern codes, which disappear
    // when there is no pattern.
    for (const char* line : {"P-1\\ISF\\N:0;", "P-1\\AEF\\N:0;", "P-1\\ADM\\N:0;"})
        EXPECT_TRUE(Has(text, line)) << line;
}

TEST_F(PWriterTest, NonStandardCodeGoesIntoTheCommentTag)
{
    MakeFormat(3, 2);
    PcmStream& s = ThePcmStream();
    s.pcmCode = "OTHER";
    s.nonStandardPcmCode = "BIPH-X";
    s.comment = "A comment";
    const std::string text = Written();
    // The code's own text travels in a tag at the front of the comment, and the user's comment
    // follows directly after the closing bracket. The two searches leave open what else the tag
    // holds between its opening and D1.
    EXPECT_NE(text.find("P-1\\COM:[VEXA:"), std::string::npos);
    EXPECT_NE(text.find("D1=BIPH-X]A comment;"), std::string::npos);
}

// A format whose cells are gone is reported and left out; the next one is still written.
TEST_F(PWriterTest, FormatWithoutCellsIsLeftOutAlone)
{
    MakeFormat(8, 4);
    PcmStream& s = ThePcmStream();
    // The count is set by hand and only format 2 gets cells below, which leaves format 1 as a name
    // without any place in the stream.
    s.asyncFormatCount = 2;
    s.SetAsyncName(1, "LOST");
    s.SetAsyncSupercom(1, 0);
    s.SetAsyncName(2, "KEPT");
    s.SetAsyncSupercom(2, 0);
    s.SetAsyncLocationType(2, "NA");
    ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 2, 5, {{1, 1, 4}}, "1111"));
    FakeUserInteraction ui;
    ui.Expect("assigned to Async Format 'LOST'");
    const std::string text = Written(&ui);
    // The count covers only what is written, and KEPT, number 2 in the stream, becomes number 1 in
    // the file. Its location is word 5, where it was placed.
    EXPECT_TRUE(Has(text, "P-1\\AEF\\N:1;"));
    EXPECT_TRUE(Has(text, "P-1\\AEF\\DLN-1:KEPT;"));
    EXPECT_TRUE(Has(text, "P-1\\AEF3-1-1:5;"));
    EXPECT_TRUE(Has(text, "P-1\\AEF5-1-1:4;"));
}

TEST_F(PWriterTest, IntervalLocationsMustHoldTheFormat)
{
    MakeFormat(12, 4);
    PcmStream& s = ThePcmStream();
    s.asyncFormatCount = 1;
    s.SetAsyncKind(1, kAsyncDataMerge);
    s.SetAsyncName(1, "MERGE");
    // Three locations at an interval of 2 from word 3 are words 3, 5 and 7. The loop below places
    // only 3 and 5, so the first write finds nothing at 7.
    s.SetAsyncSupercom(1, 3);
    s.SetAsyncLocationType(1, "FI");
    s.SetAsyncInterval(1, 2);
    for (int fwp : {3, 5})
        ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, fwp, {{1, 1, 4}}, ""));
    FakeUserInteraction ui;
    ui.Expect("(Frame Word Position: 7 Interval: 2 number of locations: 3)");
    // The writer still succeeds: the incomplete format is reported, left out and not counted.
    EXPECT_TRUE(Has(Written(&ui), "P-1\\ADM\\N:0;"));
    ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, 7, {{1, 1, 4}}, ""));
    const std::string text = Written();
    // Once word 7 is filled the same format is written, as its first word 3 followed by the
    // interval 2.
    EXPECT_TRUE(Has(text, "P-1\\ADM3-1-1:3;\nP-1\\ADM4-1:2;"));
}

// A first-and-interval format names its first location only; an every-location format names each.
TEST_F(PWriterTest, OnlyEveryLocationFormatsNameTheirFurtherLocations)
{
    struct Case {
        int kind;
        const char* definition;
        const char* location;  // the base of the location key
        bool further;          // locations 2 and 3 named
    };
    const Case kCases[] = {
        {kAsyncEmbedded, "FI", "AEF3", false},
        {kAsyncEmbedded, "EL", "AEF3", true},
        {kAsyncDataMerge, "FI", "ADM3", false},
        {kAsyncDataMerge, "EL", "ADM3", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.location) + " " + c.definition);
        // Runs the fixture's teardown and setup by hand so that each case has a fresh fixture. The
        // order matters: the framework has already called SetUp before the test and calls TearDown
        // after it, so the calls stay paired.
        TearDown();
        SetUp();
        MakeFormat(12, 4);
        PcmStream& s = ThePcmStream();
        s.asyncFormatCount = 1;
        s.SetAsyncKind(1, c.kind);
        s.SetAsyncName(1, "ASYNC");
        s.SetAsyncSupercom(1, 3);
        s.SetAsyncLocationType(1, c.definition);
        s.SetAsyncInterval(1, 2);
        // All three words are placed in every case, so only the location definition decides which
        // of them are named.
        for (int fwp : {3, 5, 7})
            ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, fwp, {{1, 1, 4}}, "1111"));
        const std::string text = Written();
        const std::string key = std::string("P-1\\") + c.location;
        EXPECT_TRUE(Has(text, key + "-1-1:3;"));
        // Compared with the flag and not just expected true, so the "FI" cases fail if a further
        // location is written.
        EXPECT_EQ(Has(text, key + "-1-2:5;"), c.further);
        EXPECT_EQ(Has(text, key + "-1-3:7;"), c.further);
    }
}

}  // namespace
}  // namespace vexa::test
