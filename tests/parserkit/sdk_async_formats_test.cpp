// tests/parserkit/sdk_async_formats_test.cpp: asynchronous embedded formats read by the parse: counts,
// names, word positions, masks, frame definitions and the queries by stream and cell.
#include <gtest/gtest.h>

#include "parserkit/parser_kit_fixture.h"
#include "platform/text_format.h"

namespace vexa::test {
namespace {

// Stream 1: 48 words of 12 bits behind a 12-bit sync word, 64 minor frames.
std::string Stream(const std::string& edition, const std::string& formats)
{
    // MF1 counts the sync word as one word, so 49 stands for 48 data words, and MF2 is the frame
    // in bits: 12 + 48 * 12 = 588. Words 1 to 48 are therefore in range and word 49 is the first
    // outside. The caller's commands are appended as they stand, so each must end in its own ';'.
    return "G\\106:" + edition +
           ";P-1\\DLN:CARRIER;P-1\\F1:12;P-1\\MF\\N:64;P-1\\MF1:49;P-1\\MF2:588;P-1\\MF4:12;" + formats;
}

// Writes each definition as "start interval end;", so one string comparison checks the values, the
// number and the order of the definitions. An empty list gives "".
std::string Describe(const std::vector<AsyncFrameDefinition>& frames)
{
    std::string text;
    for (const AsyncFrameDefinition& d : frames)
        text += FormatText("%d %d %d;", d.startFrame, d.frameInterval, d.endFrame);
    return text;
}

TEST_F(ParserKitTest, AsyncFormatsAreReadWithTheirChecks)
{
    struct Case {
        const char* name;
        std::string file;
        int count;                 // GetNumberOfAsyncFormats(1)
        // Empty means that both the position query and the location query must return false. The
        // format may still be counted, as when its interval is missing: count is 1 there.
        std::vector<int> words;    // of format 0
        const char* mask;          // at the first word of format 0
        const char* frames;        // at the first word of format 0
        const char* logged;        // in the log ("" nothing)
    };
    // Worked numbers: a first word of 10 with an interval of 16 gives 10, 26 and 42. The 4-bit
    // mask 1111 is padded on the left to the 12 bits of the word, and the 14-bit one keeps its
    // first 12. Frames 1, 5 to 61 and 3, 7 to 63 interleave evenly and are joined into "1 2 63".
    // Starting at 1 and 2 the gaps alternate between 1 and 3, so two definitions remain. Without
    // frame commands a word lies in all 64 frames.
    const Case kCases[] = {
        {"ten formats refused", Stream("07", "P-1\\AEF\\N:10;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:4;"), 0, {}, "", "",
         "Value found: 10. This value must be a number between 0 and 9\nNo Embedded Async definitions will be "
         "processed.\n\n"},
        {"none", Stream("07", "P-1\\AEF\\N:0;"), 0, {}, "", "", ""},
        {"fixed interval", Stream("07", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF1-1:3;P-1\\AEF2-1:FI;"
                                        "P-1\\AEF3-1-1:10;P-1\\AEF4-1:16;"),
         1, {10, 26, 42}, "111111111111", "1 1 64;", ""},
        {"interval missing", Stream("07", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF1-1:3;P-1\\AEF2-1:FI;"
                                          "P-1\\AEF3-1-1:10;"),
         1, {}, "", "", "missing\ninterval field (P-1\\AEF4-1). This embedded format will not be processed.\n\n"},
        {"short mask", Stream("07", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:5;P-1\\AEF6-1-1:1111;"), 1, {5},
         "000000001111", "1 1 64;", "This bitmask has been padded with leading zeros to '000000001111'.\n\n"},
        {"long mask", Stream("07", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:5;P-1\\AEF6-1-1:10101010101011;"),
         1, {5}, "101010101010", "1 1 64;", "This bitmask was longer than the bits per word for this FWP (Number of "
                                            "bits: 12).\nThis bitmask has been truncated to '101010101010'.\n\n"},
        {"mask with a letter", Stream("07", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:5;P-1\\AEF5-1-1:8;"
                                            "P-1\\AEF6-1-1:11A1;"),
         1, {5}, "11111111", "1 1 64;", "P-1\\AEF6-1-1:11A1\nThis bit mask will be ignored.\n\n"},
        {"word length beyond the word", Stream("07", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:5;"
                                                     "P-1\\AEF5-1-1:16;"),
         1, {5}, "111111111111", "1 1 64;", "This value has been changed to 12\n\n"},
        {"word beyond the frame", Stream("07", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:49;"), 1, {}, "", "",
         "A FWP (49) definition was out of range in the definition for async format 'A'."},
        {"evenly spaced frames", Stream("11", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:5;P-1\\AEF7-1-1:2;"
                                              "P-1\\AEF8-1-1-1:1;P-1\\AEF9-1-1-1:4;P-1\\AEF10-1-1-1:61;"
                                              "P-1\\AEF8-1-1-2:3;P-1\\AEF9-1-1-2:4;P-1\\AEF10-1-1-2:63;"),
         1, {5}, "111111111111", "1 2 63;", ""},
        {"unevenly spaced frames", Stream("11", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:5;P-1\\AEF7-1-1:2;"
                                                "P-1\\AEF8-1-1-1:1;P-1\\AEF9-1-1-1:4;P-1\\AEF10-1-1-1:61;"
                                                "P-1\\AEF8-1-1-2:2;P-1\\AEF9-1-1-2:4;P-1\\AEF10-1-1-2:62;"),
         1, {5}, "111111111111", "1 4 61;2 4 62;", ""},
        {"not supercommutated, the code in lower case", Stream("07", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF1-1:No;"
                                                                   "P-1\\AEF3-1-1:7;"),
         1, {7}, "111111111111", "1 1 64;", ""},
        {"frames before 106-11 ignored", Stream("09", "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:5;"
                                                      "P-1\\AEF7-1-1:1;P-1\\AEF8-1-1-1:3;P-1\\AEF9-1-1-1:4;"),
         1, {5}, "111111111111", "1 1 64;", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A kit of its own for each case, so no formats carry over from the case before.
        TranslatorSdk kit;
        // A failed ASSERT leaves the whole test, not just this case, so the cases after it would
        // not run.
        ASSERT_TRUE(Parse(kit, c.file));
        EXPECT_EQ(kit.GetWordsPerMinorFrame(), 0);  // no stream is current after the parse
        EXPECT_EQ(kit.GetNumberOfAsyncFormats(1), c.count);
        std::vector<int> words;
        EXPECT_EQ(kit.GetAsyncFormatWordPositions(1, 0, words), !c.words.empty());
        if (!c.words.empty()) {
            EXPECT_EQ(words, c.words);
        }
        // The word positions above are answered without a current stream. The location is asked
        // for only once this call has read the stream's frame layout.
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
        int length = -1;
        std::string mask;
        std::vector<AsyncFrameDefinition> frames;
        // A case without words still asks, for word 5, and expects a refusal that leaves the mask
        // and the frames empty.
        EXPECT_EQ(kit.GetAsyncFormatLocation(1, 0, c.words.empty() ? 5 : c.words[0], length, mask, frames),
                  !c.words.empty());
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(Describe(frames), c.frames);
        const std::string log = LogText();
        if (*c.logged == '\0') {
            // Only messages that mention "Async" count as a failure, other log lines may appear.
            // This relies on LogText giving the log of this case alone, since the refused count in
            // the first case does log that word.
            EXPECT_EQ(log.find("Async"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
    }
}

// A stream without a common word length (no F1) gives its words no length: a format's mask over
// such a word is neither padded nor cut to a negative length.
TEST_F(ParserKitTest, AsyncFormatsOfAStreamWithoutAWordLengthAreReadWithoutAMask)
{
    // No mask at all, a mask without a length, and a 16-digit mask beside a stated length of 4.
    for (const char* mask : {"", "P-1\\AEF6-1-1:1111;", "P-1\\AEF5-1-1:4;P-1\\AEF6-1-1:0000000011111111;"}) {
        SCOPED_TRACE(mask);
        TranslatorSdk kit;
        // Written out instead of calling Stream, because Stream always gives F1. The rest of the
        // frame layout is the same.
        const std::string file = "G\\106:07;P-1\\DLN:CARRIER;P-1\\MF\\N:64;P-1\\MF1:49;P-1\\MF2:588;"
                                 "P-1\\MF4:12;P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:A;P-1\\AEF3-1-1:5;" +
                                 std::string(mask);
        ASSERT_TRUE(Parse(kit, file));
        EXPECT_EQ(kit.GetNumberOfAsyncFormats(1), 1);
        std::vector<int> words;
        // The missing word length must not cost the format its place: word 5 is still reported.
        // The mask itself is not compared.
        EXPECT_TRUE(kit.GetAsyncFormatWordPositions(1, 0, words));
        EXPECT_EQ(words, std::vector<int>{5});
    }
}

TEST_F(ParserKitTest, AsyncFormatsAreFoundByStreamNameAndCell)
{
    TranslatorSdk kit;
    // Edition 11 is needed for the frame commands to count. Format 1 has word 7 in every frame and
    // word 3 from frame 2 at intervals of 8. Format 2 has only word 9 and no name. The second
    // stream has no formats.
    ASSERT_TRUE(Parse(kit, Stream("11", "P-1\\AEF\\N:2;P-1\\AEF\\DLN-1:Inner;P-1\\AEF1-1:2;P-1\\AEF2-1:EL;"
                                        "P-1\\AEF3-1-1:7;P-1\\AEF3-1-2:3;P-1\\AEF7-1-2:1;P-1\\AEF8-1-2-1:2;"
                                        "P-1\\AEF9-1-2-1:8;P-1\\AEF3-2-1:9;") +
                               "P-2\\DLN:SECOND;P-2\\F1:8;P-2\\MF\\N:2;P-2\\MF1:3;P-2\\MF2:24;P-2\\MF4:8;"));
    EXPECT_EQ(kit.GetNumberOfAsyncFormats(1), 2);
    EXPECT_EQ(kit.GetNumberOfAsyncFormats(2), 0);
    // Stream 0 gives the count over both streams, 2 + 0.
    EXPECT_EQ(kit.GetNumberOfAsyncFormats(0), 2);
    EXPECT_EQ(kit.GetAsyncFormatDataLinkName(1, 0), "Inner");
    // Formats are indexed from 0 here but numbered from 1 in the commands, so index 1 is the
    // format whose DLN-2 is missing. Its substitute name carries the command's number, 2.
    EXPECT_EQ(kit.GetAsyncFormatDataLinkName(1, 1), "AsyncDataLink2");
    // One past the last format gives an empty name.
    EXPECT_EQ(kit.GetAsyncFormatDataLinkName(1, 2), "");
    EXPECT_EQ(kit.FindAsyncFormatIndex(2, 0), -1);
    // Matches without regard to case, and only names of embedded formats: the stream's own link,
    // CARRIER, is not one.
    EXPECT_TRUE(kit.IsAsyncDataLink("INNER"));
    EXPECT_FALSE(kit.IsAsyncDataLink("CARRIER"));
    std::vector<int> words;
    ASSERT_TRUE(kit.GetAsyncFormatWordPositions(1, 0, words));
    EXPECT_EQ(words, (std::vector<int>{3, 7}));  // ascending
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
    struct Cell {
        int w, f, k;
    };
    // Each row is word, frame and the expected format index, -1 for none. Word 3 is hit in frame 2
    // and in 2 + 8 = 10 but not in 3. Word 8 belongs to no format, and word 0 lies before the
    // first word.
    const Cell kCells[] = {{7, 1, 0}, {7, 64, 0}, {3, 2, 0}, {3, 10, 0}, {3, 3, -1}, {9, 5, 1}, {8, 1, -1}, {0, 1, -1}};
    for (const Cell& c : kCells) {
        SCOPED_TRACE(FormatText("%d %d", c.w, c.f));
        EXPECT_EQ(kit.FindAsyncFormatAtCell(c.w, c.f, 1), c.k);
    }
    // The missing name is only a warning: the format was kept and counted above.
    EXPECT_NE(LogText().find("WARNING: Unable to locate the 'P-1\\AEF\\DLN-2' command in TMATS file for Async Stream "
                             "Definition #2.\n"),
              std::string::npos);
    // Reset drops the formats of all streams, so the count for stream 0 falls from 2 to 0.
    kit.Reset();
    EXPECT_EQ(kit.GetNumberOfAsyncFormats(0), 0);
}

}  // namespace
}  // namespace vexa::test
