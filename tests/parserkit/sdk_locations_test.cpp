// tests/parserkit/sdk_locations_test.cpp: the parser kit places a measurement of each location type in
// the right cells, with the right location fields, and drops or refuses the faulty ones.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "parserkit/parser_kit_fixture.h"
#include "platform/text_format.h"

namespace vexa::test {
namespace {

// A stream "L" of |words| data words and |frames| minor frames, 16 bits each, with an ID counter at
// word 1 over 16 frames and subframe SUB (depth 4) at word 9 (SUB16: depth 16 at word 11).
std::string Format(int words, int frames, const std::string& edition = "07")
{
    return "G\\106:" + edition + ";P-1\\DLN:L;P-1\\TF:ONE;P-1\\F1:16;" +
           FormatText("P-1\\MF\\N:%d;P-1\\MF1:%d;", frames, words + 1) +
           "P-1\\ISF\\N:1;P-1\\ISF1-1:IDC;P-1\\ISF2-1:ID;P-1\\IDC1-1:1;P-1\\IDC6-1:0;P-1\\IDC7-1:1;P-1\\IDC8-1:15;"
           "P-1\\IDC9-1:16;P-1\\SF\\N-1:2;P-1\\SF1-1-1:SUB;P-1\\SF2-1-1:NO;P-1\\SF4-1-1-1:9;P-1\\SF6-1-1:4;"
           "P-1\\SF1-1-2:SUB16;P-1\\SF2-1-2:NO;P-1\\SF4-1-2-1:11;P-1\\SF6-1-2:16;"
           "D-1\\DLN:L;D-1\\ML\\N:1;D-1\\MLN-1:LIST;D-1\\MN\\N-1:1;D-1\\MN-1-1:X;";
}

// A stream "L" of 8 data words and 4 minor frames with the supercommutated subframe SUP (depth 2) at
// words 5 and 7: its locations numbered across the two, 1 and 2 in frame 1, 3 and 4 in frame 2.
std::string SupercomFormat()
{
    return "G\\106:07;P-1\\DLN:L;P-1\\TF:ONE;P-1\\F1:16;P-1\\MF\\N:4;P-1\\MF1:9;P-1\\ISF\\N:1;P-1\\ISF1-1:IDC;"
           "P-1\\ISF2-1:ID;P-1\\IDC1-1:1;P-1\\IDC6-1:0;P-1\\IDC7-1:1;P-1\\IDC8-1:3;P-1\\IDC9-1:4;P-1\\SF\\N-1:1;"
           "P-1\\SF1-1-1:SUP;P-1\\SF2-1-1:2;P-1\\SF3-1-1:FI;P-1\\SF4-1-1-1:5;P-1\\SF5-1-1:2;P-1\\SF6-1-1:2;"
           "D-1\\DLN:L;D-1\\ML\\N:1;D-1\\MLN-1:LIST;D-1\\MN\\N-1:1;D-1\\MN-1-1:X;D-1\\LT-1-1:SF;D-1\\SF1-1-1:SUP;";
}

// The cells of measurement 1 as "w,f,fragment" items, frames ascending, words ascending within.
std::string Cells(const TranslatorSdk& kit)
{
    std::string cells;
    for (int f = 1; f <= kit.GetMinorFramesPerMajorFrame(); ++f) {
        for (int w = 1; w <= kit.GetWordsPerMinorFrame(); ++w) {
            const SdkFrameCell* cell = kit.GetFrameCell(w, f);
            for (const SdkFrameCell::Entry& entry : cell->entries) {
                if (entry.measurement == 1)
                    cells += FormatText("%d,%d,%u ", w, f, entry.fragment);
            }
        }
    }
    return cells;
}

std::string Fields(const SdkMeasurementInfo& r)
{
    return FormatText("%d %d %d / %d %d %d", r.startWord, r.wordInterval, r.endWord, r.startFrame, r.frameInterval,
                      r.endFrame);
}

TEST_F(ParserKitTest, EachLocationTypeIsPlacedInItsCells)
{
    struct Case {
        const char* name;
        std::string text;
        int result;          // of InitMeasurements
        const char* cells;   // measurement 1
        const char* fields;  // location fields of record 1; null: not checked
    };
    const Case kCases[] = {
        {"MF", Format(8, 2) + "D-1\\LT-1-1:MF;D-1\\MF-1-1:5;", 1, "5,1,0 5,2,0 ", "5 0 5 / 1 1 2"},
        {"MF at the ID counter word", Format(8, 1) + "D-1\\LT-1-1:MF;D-1\\MF-1-1:1;", 1, "1,1,0 ", nullptr},
        {"MF at a subframe word", Format(10, 1) + "D-1\\LT-1-1:MF;D-1\\MF-1-1:9;", 0, "", nullptr},
        {"MF without a position", Format(8, 1) + "D-1\\LT-1-1:MF;", 0, "", nullptr},
        {"MFSC I", Format(40, 1) + "D-1\\LT-1-1:MFSC;D-1\\MFS\\N-1-1:4;D-1\\MFS1-1-1:I;D-1\\MFS2-1-1:2;D-1\\MFS4-1-1:10;",
         1, "2,1,0 12,1,0 22,1,0 32,1,0 ", "2 10 32 / 1 1 1"},
        {"MFSC I beyond the frame", Format(40, 1) + "D-1\\LT-1-1:MFSC;D-1\\MFS\\N-1-1:4;D-1\\MFS1-1-1:I;"
                                                     "D-1\\MFS2-1-1:12;D-1\\MFS4-1-1:10;",
         0, "", nullptr},
        {"MFSC lower-case method", Format(40, 1) + "D-1\\LT-1-1:MFSC;D-1\\MFS\\N-1-1:2;D-1\\MFS1-1-1:i;", 1, "", nullptr},
        {"MFSC E", Format(20, 1) + "D-1\\LT-1-1:MFSC;D-1\\MFS\\N-1-1:3;D-1\\MFS1-1-1:E;D-1\\MFSW-1-1-1:3;"
                                    "D-1\\MFSW-1-1-2:10;D-1\\MFSW-1-1-3:17;",
         1, "3,1,0 10,1,0 17,1,0 ", "3 7 17 / 1 1 1"},
        {"MFSC E uneven", Format(20, 1) + "D-1\\LT-1-1:MFSC;D-1\\MFS\\N-1-1:3;D-1\\MFS1-1-1:E;D-1\\MFSW-1-1-1:3;"
                                           "D-1\\MFSW-1-1-2:10;D-1\\MFSW-1-1-3:18;",
         1, "3,1,0 10,1,0 18,1,0 ", "3 -1 18 / 1 1 1"},
        {"MFSC E with a subframe word", Format(20, 1) + "D-1\\LT-1-1:MFSC;D-1\\MFS\\N-1-1:3;D-1\\MFS1-1-1:E;"
                                                         "D-1\\MFSW-1-1-1:3;D-1\\MFSW-1-1-2:9;D-1\\MFSW-1-1-3:15;",
         1, "3,1,0 15,1,0 ", "3 12 -1 / 1 1 1"},
        {"SF", Format(12, 16) + "D-1\\LT-1-1:SF;D-1\\SF1-1-1:SUB;D-1\\SF2-1-1:3;", 1, "9,3,0 9,7,0 9,11,0 9,15,0 ",
         "9 0 9 / 3 4 15"},
        {"SF of depth 16", Format(12, 16) + "D-1\\LT-1-1:SF;D-1\\SF1-1-1:SUB16;D-1\\SF2-1-1:3;", 1, "11,3,0 ",
         "11 0 11 / 3 0 3"},
        {"SF beyond the depth", Format(12, 16) + "D-1\\LT-1-1:SF;D-1\\SF1-1-1:SUB;D-1\\SF2-1-1:5;", 0, "", nullptr},
        {"SF in a supercommutated subframe's second column", SupercomFormat() + "D-1\\SF2-1-1:2;", 1,
         "7,1,0 7,3,0 ", "7 0 7 / 1 2 3"},
        {"SF in a supercommutated subframe's second row", SupercomFormat() + "D-1\\SF2-1-1:3;", 1, "5,2,0 5,4,0 ",
         "5 0 5 / 2 2 4"},
        {"SF beyond every column of a supercommutated subframe", SupercomFormat() + "D-1\\SF2-1-1:5;", 0, "",
         nullptr},
        {"SF of an unknown subframe", Format(12, 16) + "D-1\\LT-1-1:SF;D-1\\SF1-1-1:NONE;D-1\\SF2-1-1:1;", 0, "",
         nullptr},
        {"SFSC I", Format(12, 16) + "D-1\\LT-1-1:SFSC;D-1\\SFS1-1-1:SUB16;D-1\\SFS\\N-1-1:4;D-1\\SFS2-1-1:I;"
                                     "D-1\\SFS3-1-1:2;D-1\\SFS5-1-1:4;",
         1, "11,2,0 11,6,0 11,10,0 11,14,0 ", "11 0 11 / 2 -1 14"},
        {"SFSC E", Format(12, 16) + "D-1\\LT-1-1:SFSC;D-1\\SFS1-1-1:SUB16;D-1\\SFS\\N-1-1:2;D-1\\SFS2-1-1:E;"
                                     "D-1\\SFS6-1-1-1:2;D-1\\SFS6-1-1-2:8;",
         1, "11,2,0 11,8,0 ", "11 0 11 / 2 -1 8"},
        {"MFFR E", Format(8, 2) + "D-1\\LT-1-1:MFFR;D-1\\FMF\\N-1-1:2;D-1\\FMF1-1-1:32;D-1\\FMF2-1-1:E;"
                                   "D-1\\FMF6-1-1-1:3;D-1\\FMF9-1-1-1:1;D-1\\FMF6-1-1-2:5;D-1\\FMF9-1-1-2:2;",
         1, "3,1,1 5,1,2 3,2,1 5,2,2 ", nullptr},
        {"MFFR I", Format(8, 1) + "D-1\\LT-1-1:MFFR;D-1\\FMF\\N-1-1:3;D-1\\FMF1-1-1:48;D-1\\FMF2-1-1:I;"
                                   "D-1\\FMF3-1-1:2;D-1\\FMF5-1-1:2;",
         1, "2,1,1 4,1,2 6,1,3 ", nullptr},
        {"MFFR twice in one word", Format(8, 1) + "D-1\\LT-1-1:MFFR;D-1\\FMF\\N-1-1:2;D-1\\FMF1-1-1:32;"
                                                   "D-1\\FMF2-1-1:E;D-1\\FMF6-1-1-1:7;D-1\\FMF9-1-1-1:1;"
                                                   "D-1\\FMF6-1-1-2:7;D-1\\FMF9-1-1-2:2;",
         0, "7,1,1 ", nullptr},
        {"SFFR E", Format(12, 8) + "D-1\\LT-1-1:SFFR;D-1\\FSF\\N-1-1:2;D-1\\FSF1-1-1:32;D-1\\FSF2\\N-1-1:2;"
                                    "D-1\\FSF3-1-1-1:SUB;D-1\\FSF4-1-1-1:E;D-1\\FSF8-1-1-1-1:1;D-1\\FSF11-1-1-1-1:1;"
                                    "D-1\\FSF3-1-1-2:SUB16;D-1\\FSF4-1-1-2:e;D-1\\FSF8-1-1-2-1:3;"
                                    "D-1\\FSF11-1-1-2-1:2;",
         1, "9,1,1 11,3,2 9,5,1 ", nullptr},
        {"SFFR twice in one subframe word", Format(12, 8) + "D-1\\LT-1-1:SFFR;D-1\\FSF\\N-1-1:2;D-1\\FSF1-1-1:32;"
                                                             "D-1\\FSF2\\N-1-1:1;D-1\\FSF3-1-1-1:SUB;D-1\\FSF4-1-1-1:E;"
                                                             "D-1\\FSF8-1-1-1-1:1;D-1\\FSF11-1-1-1-1:1;"
                                                             "D-1\\FSF8-1-1-1-2:3;D-1\\FSF11-1-1-1-2:2;",
         0, "9,1,1 9,5,1 ", nullptr},
        {"SFFR I", Format(12, 8) + "D-1\\LT-1-1:SFFR;D-1\\FSF\\N-1-1:2;D-1\\FSF1-1-1:32;D-1\\FSF2\\N-1-1:1;"
                                    "D-1\\FSF3-1-1-1:SUB;D-1\\FSF4-1-1-1:I;",
         0, "", nullptr},
        {"WDFR", Format(8, 16) + "D-1\\LT-1-1:WDFR;D-1\\MML\\N-1-1:1;D-1\\WP-1-1-1-1:7;D-1\\WI-1-1-1-1:0;"
                                  "D-1\\FP-1-1-1-1:2;D-1\\FI-1-1-1-1:4;",
         1, "7,2,0 7,6,0 7,10,0 7,14,0 ", nullptr},
        {"WDFR in a single frame", Format(8, 4) + "D-1\\LT-1-1:WDFR;D-1\\MML\\N-1-1:1;D-1\\WP-1-1-1-1:3;"
                                                   "D-1\\FP-1-1-1-1:3;D-1\\FI-1-1-1-1:0;",
         1, "3,3,0 ", nullptr},
        {"WDFR before 106-04", Format(8, 4, "99") + "D-1\\LT-1-1:WDFR;D-1\\MML\\N-1-1:1;D-1\\WP-1-1-1-1:3;"
                                                     "D-1\\FP-1-1-1-1:3;",
         1, "", nullptr},
        {"TD", Format(8, 2, "11") + "D-1\\LT-1-1:TD;D-1\\TD\\N-1-1:1;D-1\\TD2-1-1-1:7;D-1\\TD5-1-1-1:1;", 1, "",
         nullptr},
        {"no location type", Format(8, 2), 1, "", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, c.text));
        PcmFormatInfo info;
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, &info));
        int count = 0;
        EXPECT_EQ(kit.InitMeasurements("L", nullptr, nullptr, &count), c.result);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(Cells(kit), c.cells);
        if (c.fields != nullptr) {
            EXPECT_EQ(Fields(*kit.GetMeasurementRecord(1)), c.fields);
        }
    }
}

// A subframe position beyond the subframe is refused with the numbers it has: a supercommutated subframe
// counts its locations across its columns, so its depth is not the limit.
TEST_F(ParserKitTest, AnSfPositionBeyondItsSubframeIsRefusedWithTheSubframesNumbers)
{
    const std::pair<std::string, const char*> kCases[] = {
        {Format(12, 16) + "D-1\\LT-1-1:SF;D-1\\SF1-1-1:SUB;D-1\\SF2-1-1:5;",
         "Illegal subframe frame number (D-1\\SF2-1-1:5)\ndefinition found in TMATS file. This value must be a number "
         "between\n1 and 4. Subframe 'SUB' has a depth of 4.\n"},
        {SupercomFormat() + "D-1\\SF2-1-1:5;",
         "Illegal subframe frame number (D-1\\SF2-1-1:5)\ndefinition found in TMATS file. This value must be a number "
         "between\n1 and 4. Subframe 'SUP' has a depth of 2 and 4 locations.\n"},
    };
    for (const auto& [text, message] : kCases) {
        SCOPED_TRACE(message);
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, text));
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
        EXPECT_EQ(kit.InitMeasurements("L", nullptr, nullptr, nullptr), 0);
        EXPECT_NE(LogText().find(message), std::string::npos) << LogText();
    }
}

TEST_F(ParserKitTest, WordFrameFragmentOutsideEveryFrameGetsItsOwnSubframe)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, Format(8, 16) + "D-1\\LT-1-1:WDFR;D-1\\MML\\N-1-1:1;D-1\\WP-1-1-1-1:7;D-1\\FP-1-1-1-1:2;"
                                           "D-1\\FI-1-1-1-1:4;"));
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
    ASSERT_EQ(kit.InitMeasurements("L", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(kit.GetWordPositionSubframe(7), 3);
    ASSERT_EQ(kit.Subframes().size(), 3u);
    EXPECT_EQ(kit.Subframes()[2].name, "SF_3");
    EXPECT_EQ(kit.Subframes()[2].depth, 16);
}

TEST_F(ParserKitTest, BitMasksAreReadFromEveryForm)
{
    struct Case {
        const char* value;  // MFM value; null: no MFM command
        uint32_t low;
        int bits;
    };
    // A mask longer than 64 characters is cut to its first 64: the last two ones are left out.
    const std::string tooLong = std::string(62, '0') + "1111";
    const Case kCases[] = {{"0x0F0", 0x0F0, 4}, {nullptr, 0xFFF, 12}, {"FW", 0xFFF, 12}, {"101", 5, 2},
                           {"0xg1", 1, 1}, {tooLong.c_str(), 3, 2}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "missing");
        TranslatorSdk kit;
        std::string text = "P-1\\DLN:L;P-1\\F1:12;P-1\\MF\\N:1;P-1\\MF1:4;D-1\\DLN:L;D-1\\MN\\N-1:1;D-1\\MN-1-1:X;"
                           "D-1\\LT-1-1:MF;D-1\\MF-1-1:2;";
        if (c.value != nullptr)
            text += std::string("D-1\\MFM-1-1:") + c.value + ";";
        ASSERT_TRUE(Parse(kit, text));
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
        ASSERT_EQ(kit.InitMeasurements("L", nullptr, nullptr, nullptr), 1);
        const SdkMeasurementInfo* record = kit.GetMeasurementRecord(1);
        EXPECT_EQ(record->maskLow, c.low);
        EXPECT_EQ(record->maskHigh, 0u);
        EXPECT_EQ(record->wordLength, 12);
        EXPECT_EQ(__builtin_popcount(record->maskLow), c.bits);
    }
}

TEST_F(ParserKitTest, MeasurementsAreBuiltOncePerStream)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, Format(8, 2) + "D-1\\LT-1-1:MF;D-1\\MF-1-1:5;D-1\\COM:the list;"));
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
    std::string prefix;
    std::string comment;
    int count = 0;
    EXPECT_EQ(kit.InitMeasurements("L", &prefix, &comment, &count), 1);
    EXPECT_EQ(prefix, "D-1\\");
    EXPECT_EQ(comment, "the list");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(kit.InitMeasurements("L", &prefix, &comment, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(kit.GetMeasurementNameByNumber(1), "X");
    EXPECT_EQ(Cells(kit), "5,1,0 5,2,0 ");
    // Making the stream current again starts over.
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
    EXPECT_EQ(kit.InitMeasurements("L", nullptr, nullptr, &count), 1);
    EXPECT_EQ(Cells(kit), "5,1,0 5,2,0 ");
}

// The filtered measurements in the edition's form, or in the other edition's when the file gives only
// that: each name with the tag the file gives it ("-" for none), and measurement X's own tag (MFOT,
// 106-09 only), as the file gives it.
TEST_F(ParserKitTest, FilteredMeasurementsAreReadInEitherForm)
{
    const std::string listForm = "D-1\\SMF\\N-1:2;D-1\\SMF\\SMN-1-1:A;D-1\\SMF\\SMN-1-2:X;";
    const std::string groupForm = "D-1\\SMF\\N:3;D-1\\SMF\\SMN-1:A;D-1\\SMF\\MFOT-1:O;D-1\\SMF\\SMN-2:X;"
                                  "D-1\\SMF\\SMN-3:B;D-1\\SMF\\MFOT-3:F;";
    struct Case {
        const char* edition;
        std::string d;
        const char* filtered;  // name/tag ...
        const char* tag;       // X's own tag, as given
    };
    const Case kCases[] = {
        {"09", listForm + "D-1\\MFOT-1-1:n;", "A/- X/- ", "n"},
        {"09", groupForm, "A/O X/- B/F ", "-"},
        {"09", listForm + groupForm, "A/- X/- ", "-"},
        {"11", groupForm + "D-1\\MFOT-1-1:O;", "A/O X/- B/F ", "-"},
        {"11", listForm, "A/- X/- ", "-"},
        {"07", listForm + groupForm + "D-1\\MFOT-1-1:O;", "", "-"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.d);
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, Format(8, 1, c.edition) + c.d));
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
        int count = 0;
        (void)kit.InitMeasurements("L", nullptr, nullptr, &count);
        ASSERT_EQ(count, 1);
        std::string filtered;
        const std::vector<std::string>& names = kit.GetFilteredMeasurementNames();
        const std::vector<std::optional<std::string>>& tags = kit.GetFilteredMeasurementTags();
        ASSERT_EQ(tags.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i)
            filtered += names[i] + "/" + tags[i].value_or("-") + " ";
        EXPECT_EQ(filtered, c.filtered);
        EXPECT_EQ(kit.GetMeasurementRecord(1)->filterTagGiven.value_or("-"), c.tag);
    }
}

// Everything the kit holds of the current stream's measurements and cells, a line each.
std::string StreamDump(const TranslatorSdk& kit)
{
    std::string dump;
    for (int m = 1; m <= kit.GetNumberOfMeasurements(); ++m) {
        const SdkMeasurementInfo& r = *kit.GetMeasurementRecord(m);
        dump += FormatText("%s|%d|%s|%d|%d|%d|%u %u|%d|%s|%s|%d %d|", r.name.c_str(), r.parityCode,
                           r.parityTransferOrder.c_str(), r.measurementTransferOrder, r.filterTag, r.wordLength,
                           r.maskHigh, r.maskLow, r.locationType, r.idCounterName.c_str(), Fields(r).c_str(),
                           r.userValue1, r.userValue2);
        for (const SdkWordFrameLocation& location : r.locations) {
            dump += FormatText("L%d:", location.wordLength);
            for (const SdkWordFrameFragment& e : location.fragments)
                dump += FormatText("%d,%d,%d,%d,%d,%d,%d,%u,%u,%d,%d ", e.startWord, e.wordInterval, e.endWord,
                                   e.startFrame, e.frameInterval, e.endFrame, e.wordLength, e.maskHigh, e.maskLow,
                                   e.transferOrder, e.fragmentPosition);
        }
        for (const SdkFragmentInfo& e : r.fragments)
            dump += FormatText("F%d,%d,%d,%d,%d,%u,%u ", e.wordPosition, e.frame, e.frameInterval, e.transferOrder,
                               e.wordLength, e.maskHigh, e.maskLow);
        for (size_t t = 0; t < r.tagNumbers.size(); ++t)
            dump += FormatText("T%u ", r.tagNumbers[t]);
        for (size_t t = 0; t < r.tagMasks.size(); ++t)
            dump += "M" + r.tagMasks[t] + " ";
        for (size_t t = 0; t < r.tagTransferOrders.size(); ++t)
            dump += "O" + r.tagTransferOrders[t] + " ";
        for (const auto& [location, mask] : r.locationMasks)
            dump += FormatText("S%d,%llu ", location, static_cast<unsigned long long>(mask));
        dump += '\n';
    }
    for (int f = 1; f <= kit.GetMinorFramesPerMajorFrame(); ++f) {
        for (int w = 1; w <= kit.GetWordsPerMinorFrame(); ++w) {
            const SdkFrameCell* cell = kit.GetFrameCell(w, f);
            dump += FormatText("%d,%d:%d,%d", w, f, cell->locationNumber, cell->userValue);
            for (const SdkFrameCell::Entry& entry : cell->entries)
                dump += FormatText(" %u/%u", entry.measurement, entry.fragment);
            dump += '\n';
        }
    }
    return dump;
}

TEST_F(ParserKitTest, AStreamMadeCurrentAfterAnotherHoldsNothingOfTheOther)
{
    // Stream LA: long names, every field a record can hold, 8 x 16 cells. Stream LB: two plain
    // measurements in 4 x 1 cells, made current after LA and before it.
    const auto pGroup = [](int n, const char* link, int words, int frames) {
        return FormatText("P-%d\\DLN:%s;P-%d\\TF:ONE;P-%d\\F1:16;P-%d\\MF\\N:%d;P-%d\\MF1:%d;", n, link, n, n, n,
                          frames, n, words + 1);
    };
    const std::string text =
        "G\\106:11;" + pGroup(1, "LA", 8, 16) + pGroup(2, "LB", 4, 1) +
        "D-1\\DLN:LA;D-1\\ML\\N:1;D-1\\MLN-1:LIST;D-1\\MN\\N-1:5;"
        "D-1\\MN-1-1:A_LONG_MEASUREMENT_NAME_1;D-1\\MN1-1-1:EV;D-1\\MN2-1-1:LM;D-1\\MN3-1-1:L;D-1\\LT-1-1:MF;"
        "D-1\\MF-1-1:5;"
        "D-1\\MN-1-2:A_LONG_MEASUREMENT_NAME_2;D-1\\IDCN-1-2:AN_ID_COUNTER_OF_SOME_LENGTH;D-1\\LT-1-2:WDFR;"
        "D-1\\MML\\N-1-2:2;D-1\\WP-1-2-1-1:7;D-1\\WI-1-2-1-1:0;D-1\\FP-1-2-1-1:2;D-1\\FI-1-2-1-1:4;"
        "D-1\\WP-1-2-2-1:3;D-1\\FP-1-2-2-1:1;D-1\\FI-1-2-2-1:0;"
        "D-1\\MN-1-3:A_LONG_MEASUREMENT_NAME_3;D-1\\LT-1-3:TD;D-1\\TD\\N-1-3:1;D-1\\TD2-1-3-1:7;D-1\\TD5-1-3-1:1;"
        "D-1\\MN-1-4:A_LONG_MEASUREMENT_NAME_4;D-1\\LT-1-4:MFFR;D-1\\FMF\\N-1-4:2;D-1\\FMF1-1-4:32;"
        "D-1\\FMF2-1-4:E;D-1\\FMF6-1-4-1:3;D-1\\FMF9-1-4-1:1;D-1\\FMF6-1-4-2:6;D-1\\FMF9-1-4-2:2;"
        "D-1\\MN-1-5:A_LONG_MEASUREMENT_NAME_5;D-1\\LT-1-5:MFSC;D-1\\MFS\\N-1-5:3;D-1\\MFS1-1-5:E;"
        "D-1\\MFSW-1-5-1:2;D-1\\MFSW-1-5-2:4;D-1\\MFSW-1-5-3:8;"
        "D-2\\DLN:LB;D-2\\ML\\N:1;D-2\\MLN-1:LISTB;D-2\\MN\\N-1:2;D-2\\MN-1-1:B1;D-2\\LT-1-1:MF;D-2\\MF-1-1:2;"
        "D-2\\MN-1-2:B2;D-2\\LT-1-2:MF;D-2\\MF-1-2:4;";
    const auto fresh = [&](int stream, const char* link) {
        TranslatorSdk kit;
        EXPECT_TRUE(Parse(kit, text));
        EXPECT_TRUE(kit.ParseTmatsPcmFormatInfo(stream, nullptr));
        EXPECT_EQ(kit.InitMeasurements(link, nullptr, nullptr, nullptr), 1);
        return StreamDump(kit);
    };
    const std::string a = fresh(1, "LA");
    const std::string b = fresh(2, "LB");
    // What a stale record or cell would show.
    ASSERT_NE(a.find("AN_ID_COUNTER_OF_SOME_LENGTH"), std::string::npos) << a;
    ASSERT_NE(a.find("|T7 "), std::string::npos) << a;
    ASSERT_NE(a.find("3,1:1,0 2/0"), std::string::npos) << a;
    ASSERT_EQ(b.find("A_LONG"), std::string::npos) << b;

    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, text));
    for (const auto& [stream, link, expected] :
         {std::tuple{1, "LA", a}, {2, "LB", b}, {1, "LA", a}, {2, "LB", b}, {2, "LB", b}}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(stream, nullptr));
        ASSERT_EQ(kit.InitMeasurements(link, nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(StreamDump(kit), expected);
        int found = 0;
        EXPECT_TRUE(kit.FindMeasurementByName(stream == 1 ? "A_LONG_MEASUREMENT_NAME_4" : "B2", found));
        EXPECT_EQ(found, stream == 1 ? 4 : 2);
        EXPECT_FALSE(kit.FindMeasurementByName(stream == 1 ? "B2" : "A_LONG_MEASUREMENT_NAME_2", found));
        // A converter's values stay with their stream.
        (void)kit.SetMeasurementUserValue(1, 1, 7);
        (void)kit.SetMeasurementUserValue(2, 2, 8);
        (void)kit.SetCellUserValue(1, 1, 9);
    }
}

// A measurement whose location commands the kit cannot read is left out (its name kept aside) and the
// measurements after it are placed; the count of measurements read is the stream's own, whichever
// stream was current before.
TEST_F(ParserKitTest, ARefusedMeasurementIsLeftOutAndTheNextOnesArePlaced)
{
    const auto pGroup = [](int n, const char* link) {
        return FormatText("P-%d\\DLN:%s;P-%d\\TF:ONE;P-%d\\F1:16;P-%d\\MF\\N:2;P-%d\\MF1:9;", n, link, n, n, n, n);
    };
    const std::string text =
        "G\\106:07;" + pGroup(1, "LA") + pGroup(2, "LB") +
        "D-1\\DLN:LA;D-1\\ML\\N:1;D-1\\MLN-1:A;D-1\\MN\\N-1:2;D-1\\MN-1-1:A1;D-1\\LT-1-1:MF;D-1\\MF-1-1:2;"
        "D-1\\MN-1-2:A2;D-1\\LT-1-2:MF;D-1\\MF-1-2:3;"
        // B1 has no word position; B3 is a word/frame measurement without its frame.
        "D-2\\DLN:LB;D-2\\ML\\N:1;D-2\\MLN-1:B;D-2\\MN\\N-1:4;D-2\\MN-1-1:B1;D-2\\LT-1-1:MF;"
        "D-2\\MN-1-2:B2;D-2\\LT-1-2:MF;D-2\\MF-1-2:4;"
        "D-2\\MN-1-3:B3;D-2\\LT-1-3:WDFR;D-2\\MML\\N-1-3:1;D-2\\WP-1-3-1-1:5;"
        "D-2\\MN-1-4:B4;D-2\\LT-1-4:MF;D-2\\MF-1-4:6;";
    for (const bool bFirst : {false, true}) {
        SCOPED_TRACE(bFirst ? "LB made current first" : "LA made current first");
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, text));
        for (const int stream : bFirst ? std::vector<int>{2, 1} : std::vector<int>{1, 2}) {
            ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(stream, nullptr));
            int count = 0;
            (void)kit.InitMeasurements(stream == 1 ? "LA" : "LB", nullptr, nullptr, &count);
            EXPECT_EQ(kit.LocatedMeasurementCount(), count);
            std::string placed;
            std::string refused;
            for (int m = 1; m <= count; ++m) {
                std::vector<int> words;
                if (kit.ListMeasurementCells(m, &words, nullptr) > 0)
                    placed += FormatText("%s@%d ", kit.GetMeasurementNameByNumber(m).c_str(), words.front());
                if (const std::string* name = kit.RefusedMeasurementName(m))
                    refused += *name + " ";
            }
            EXPECT_EQ(placed, stream == 1 ? "A1@2 A2@3 " : "B2@4 B4@6 ");
            EXPECT_EQ(refused, stream == 1 ? "" : "B1 B3 ");
        }
    }
}

// A fragment of a 32-bit measurement in 16-bit words has, in its cell, the bits of that word only.
TEST_F(ParserKitTest, AWordFrameFragmentCellMaskHoldsItsOwnWordOnly)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, Format(8, 2) + "D-1\\LT-1-1:WDFR;D-1\\MML\\N-1-1:1;D-1\\MNF\\N-1-1-1:2;"
                                          "D-1\\MWL-1-1-1:32;D-1\\WP-1-1-1-1:3;D-1\\FP-1-1-1-1:1;D-1\\FI-1-1-1-1:1;"
                                          "D-1\\WFM-1-1-1-1:FW;D-1\\WFP-1-1-1-1:1;D-1\\WP-1-1-1-2:4;D-1\\FP-1-1-1-2:1;"
                                          "D-1\\FI-1-1-1-2:1;D-1\\WFM-1-1-1-2:0000000011111111;D-1\\WFP-1-1-1-2:2;"));
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
    ASSERT_EQ(kit.InitMeasurements("L", nullptr, nullptr, nullptr), 1);
    for (const auto& [word, expected] : {std::pair{3, uint64_t{0xFFFF}}, {4, uint64_t{0x00FF}}}) {
        uint64_t mask = 0;
        ASSERT_TRUE(kit.GetCellBitMask(1, word, 2, mask));
        EXPECT_EQ(mask, expected) << word;
    }
    std::string text;
    ASSERT_TRUE(kit.GetMeasurementBitMask(1, 1, text, false));
    EXPECT_EQ(text, std::string(16, '1'));
}

// A mask stated "FW" once for locations in words of different lengths is, in each cell, every bit of that
// cell's word: not the first location's bits, by which the mask was read.
TEST_F(ParserKitTest, AFullWordMaskTakesEachCellsWholeWord)
{
    // Words 4, 5 and 7 of 8, 24 and 12 bits; the supercommutated subframe SUP at words 6 and 7.
    const std::string format =
        "G\\106:07;P-1\\DLN:L;P-1\\TF:TWO;P-1\\F1:16;P-1\\MF\\N:2;P-1\\MF1:9;P-1\\MFW1-1:4;P-1\\MFW2-1:8;"
        "P-1\\MFW1-2:5;P-1\\MFW2-2:24;P-1\\MFW1-3:7;P-1\\MFW2-3:12;P-1\\ISF\\N:1;P-1\\ISF1-1:IDC;P-1\\ISF2-1:ID;"
        "P-1\\IDC1-1:1;P-1\\IDC6-1:0;P-1\\IDC7-1:1;P-1\\IDC8-1:1;P-1\\IDC9-1:2;P-1\\SF\\N-1:1;P-1\\SF1-1-1:SUP;"
        "P-1\\SF2-1-1:2;P-1\\SF3-1-1:FI;P-1\\SF4-1-1-1:6;P-1\\SF5-1-1:1;P-1\\SF6-1-1:2;"
        "D-1\\DLN:L;D-1\\ML\\N:1;D-1\\MLN-1:LIST;D-1\\MN\\N-1:1;D-1\\MN-1-1:X;";
    struct Case {
        const char* type;
        const char* location;
        std::vector<std::tuple<int, int, uint64_t>> cells;  // word, frame, mask
    };
    const Case kCases[] = {
        {"MF", "D-1\\MF-1-1:4;D-1\\MFM-1-1:FW;", {{4, 1, 0xFF}}},
        {"MFSC", "D-1\\MFS\\N-1-1:3;D-1\\MFS1-1-1:I;D-1\\MFS2-1-1:3;D-1\\MFS3-1-1:FW;D-1\\MFS4-1-1:1;",
         {{3, 1, 0xFFFF}, {4, 1, 0xFF}, {5, 2, 0xFFFFFF}}},
        {"MFSC", "D-1\\MFS\\N-1-1:2;D-1\\MFS1-1-1:E;D-1\\MFSW-1-1-1:3;D-1\\MFSM-1-1-1:FW;D-1\\MFSW-1-1-2:5;"
                 "D-1\\MFSM-1-1-2:FW;",
         {{3, 1, 0xFFFF}, {5, 1, 0xFFFFFF}}},
        {"MFFR", "D-1\\FMF\\N-1-1:2;D-1\\FMF1-1-1:32;D-1\\FMF2-1-1:I;D-1\\FMF3-1-1:4;D-1\\FMF4-1-1:FW;"
                 "D-1\\FMF5-1-1:1;",
         {{4, 1, 0xFF}, {5, 2, 0xFFFFFF}}},
        {"WDFR", "D-1\\MML\\N-1-1:1;D-1\\MNF\\N-1-1-1:1;D-1\\WP-1-1-1-1:3;D-1\\WI-1-1-1-1:1;D-1\\EWP-1-1-1-1:5;"
                 "D-1\\FP-1-1-1-1:1;D-1\\FI-1-1-1-1:1;D-1\\EFP-1-1-1-1:2;D-1\\WFM-1-1-1-1:FW;",
         {{3, 1, 0xFFFF}, {4, 2, 0xFF}, {5, 1, 0xFFFFFF}}},
        {"SF", "D-1\\SF1-1-1:SUP;D-1\\SF2-1-1:2;D-1\\SFM-1-1:FW;", {{7, 1, 0xFFF}}},
        {"SFSC", "D-1\\SFS1-1-1:SUP;D-1\\SFS\\N-1-1:2;D-1\\SFS2-1-1:I;D-1\\SFS3-1-1:1;D-1\\SFS4-1-1:FW;"
                 "D-1\\SFS5-1-1:1;",
         {{6, 1, 0xFFFF}, {7, 1, 0xFFF}}},
        {"SFSC", "D-1\\SFS1-1-1:SUP;D-1\\SFS\\N-1-1:2;D-1\\SFS2-1-1:E;D-1\\SFS6-1-1-1:1;D-1\\SFS7-1-1-1:FW;"
                 "D-1\\SFS6-1-1-2:4;D-1\\SFS7-1-1-2:FW;",
         {{6, 1, 0xFFFF}, {7, 2, 0xFFF}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.location);
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, format + "D-1\\LT-1-1:" + c.type + ";" + c.location));
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
        ASSERT_EQ(kit.InitMeasurements("L", nullptr, nullptr, nullptr), 1) << LogText();
        for (const auto& [word, frame, expected] : c.cells) {
            uint64_t mask = 0;
            ASSERT_TRUE(kit.GetCellBitMask(1, word, frame, mask)) << word << "/" << frame;
            EXPECT_EQ(mask, expected) << word << "/" << frame;
        }
    }
}

// Each location of a supercommutated measurement stated every location keeps its own mask in its cell, also
// where another measurement placed after it shares the word: the cell's location number was the last
// measurement's, and the mask read was the first location's.
TEST_F(ParserKitTest, ALocationMaskIsTheMeasurementsOwnInACellItShares)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "G\\106:07;P-1\\DLN:L;P-1\\TF:TWO;P-1\\F1:16;P-1\\MF\\N:2;P-1\\MF1:8;P-1\\ISF\\N:0;"
                           "D-1\\DLN:L;D-1\\ML\\N:1;D-1\\MLN-1:LIST;D-1\\MN\\N-1:2;D-1\\MN-1-1:SC;D-1\\LT-1-1:MFSC;"
                           "D-1\\MFS\\N-1-1:2;D-1\\MFS1-1-1:E;D-1\\MFSW-1-1-1:3;D-1\\MFSM-1-1-1:1111111100000000;"
                           "D-1\\MFSW-1-1-2:6;D-1\\MFSM-1-1-2:0000000000001111;D-1\\MN-1-2:MF6;D-1\\LT-1-2:MF;"
                           "D-1\\MF-1-2:6;D-1\\MFM-1-2:1000000000000000;"));
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
    ASSERT_EQ(kit.InitMeasurements("L", nullptr, nullptr, nullptr), 1) << LogText();
    for (const auto& [m, word, expected] :
         {std::tuple{1, 3, 0xFF00u}, std::tuple{1, 6, 0x000Fu}, std::tuple{2, 6, 0x8000u}}) {
        for (const int frame : {1, 2}) {
            uint64_t mask = 0;
            ASSERT_TRUE(kit.GetCellBitMask(m, word, frame, mask)) << m << " " << word << "/" << frame;
            EXPECT_EQ(mask, expected) << m << " " << word << "/" << frame;
        }
    }
}

TEST_F(ParserKitTest, FormatAttributesAndFrameModel)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "P-1\\DLN:L;P-1\\D1:OTHER;P-1\\D2:5.5E6;P-1\\TF:ONE;P-1\\F1:12;P-1\\F2:l;P-1\\MF\\N:4;"
                           "P-1\\MF1:5;P-1\\MF2:64;P-1\\MF4:16;P-1\\MF5:1110101110010000;P-1\\MFW1-1:3;"
                           "P-1\\MFW2-1:8;P-1\\MFW1-2:9;P-1\\MFW2-2:16;P-1\\COM:Fast [VEXA: D1=NRZ-S];"
                           "P-2\\DLN:BUS;P-2\\TF:1553;P-2\\F1:16;P-2\\MF\\N:1;P-2\\MF1:3;B-1\\DLN:RECORDED;"));
    PcmFormatInfo info;
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, &info));
    EXPECT_EQ(info.pcmCode, "NRZ-S");
    EXPECT_EQ(info.statedPcmCode, "OTHER");
    EXPECT_EQ(info.comment, "Fast ");
    EXPECT_DOUBLE_EQ(info.bitRate, 5.5e6);
    EXPECT_EQ(info.wordsPerMinorFrame, 4);
    EXPECT_EQ(info.syncWords, 1);
    EXPECT_EQ(info.syncPatternHex, "EB90");
    EXPECT_EQ(info.syncMaskHex, "FFFF");
    EXPECT_EQ(kit.GetFrameSyncWords(), 1);
    EXPECT_EQ(kit.GetStreamTransferOrder(), 'L');
    EXPECT_EQ(kit.GetWordLength(3), 8);
    EXPECT_EQ(kit.GetWordLength(2), 12);
    EXPECT_EQ(kit.GetWordPositionSubframe(0), -2);
    EXPECT_NE(LogText().find("Invalid variable word length definition (P-1\\MFW2-2)"), std::string::npos);
    // Words 1, 2 and 4 of 12 bits, word 3 of 8, the 16 sync bits: 60, not the 64 stated.
    EXPECT_NE(LogText().find("Should be: 60."), std::string::npos);

    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(2, &info));
    EXPECT_EQ(info.commonWordLength, 24);
    EXPECT_TRUE(kit.IsCurrentStream1553());
    EXPECT_EQ(kit.GetStreamTransferOrder(), 0);  // P-2 has no F2: it does not inherit P-1's
    EXPECT_FALSE(kit.ParseTmatsPcmFormatInfo(3, &info));
    EXPECT_NE(LogText().find("There are only 2 streams in this TMATS file."), std::string::npos);
}

TEST_F(ParserKitTest, FramesTooLargeToHoldAreRefused)
{
    for (const char* frame : {"P-1\\MF\\N:65536;P-1\\MF1:3;", "P-1\\MF\\N:2000;P-1\\MF1:2000;",
                              "P-1\\MF\\N:0;P-1\\MF1:3;", "P-1\\MF\\N:2;P-1\\MF1:1;"}) {
        SCOPED_TRACE(frame);
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, std::string("P-1\\DLN:L;P-1\\F1:16;") + frame));
        EXPECT_FALSE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
        EXPECT_EQ(kit.GetFrameCell(1, 1), nullptr);
    }
}

TEST_F(ParserKitTest, SubframesNumberTheirCells)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "P-1\\DLN:L;P-1\\F1:16;P-1\\MF\\N:32;P-1\\MF1:21;P-1\\ISF\\N:1;P-1\\ISF1-1:C;"
                           "P-1\\ISF2-1:ID;P-1\\IDC1-1:1;P-1\\IDC6-1:0;P-1\\IDC7-1:1;P-1\\IDC8-1:15;P-1\\IDC9-1:16;"
                           "P-1\\SF\\N-1:3;P-1\\SF1-1-1:A;P-1\\SF2-1-1:NO;P-1\\SF4-1-1-1:12;P-1\\SF6-1-1:20;"
                           "P-1\\SF1-1-2:B;P-1\\SF2-1-2:2;P-1\\SF3-1-2:FI;P-1\\SF4-1-2-1:5;P-1\\SF5-1-2:10;"
                           "P-1\\SF6-1-2:4;P-1\\SF1-1-3:C3;P-1\\SF4-1-3-1:1;"));
    ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
    // A: depth 20 cut to the ID counter's 16; frames 1..32 carry 1..16 twice.
    EXPECT_EQ(kit.GetSubframeDepth("A"), 16);
    EXPECT_NE(LogText().find("truncated to the ID Counter depth"), std::string::npos);
    EXPECT_EQ(kit.GetFrameCell(12, 17)->locationNumber, 1);
    EXPECT_EQ(kit.GetFrameCell(12, 16)->locationNumber, 16);
    // B: words 5 and 15, two locations a frame, 8 in all, then again from 1.
    EXPECT_TRUE(kit.IsSubframeSupercommutated("B"));
    const int expected[][3] = {{1, 1, 2}, {2, 3, 4}, {4, 7, 8}, {5, 1, 2}};
    for (const auto& row : expected) {
        EXPECT_EQ(kit.GetFrameCell(5, row[0])->locationNumber, row[1]) << row[0];
        EXPECT_EQ(kit.GetFrameCell(15, row[0])->locationNumber, row[2]) << row[0];
    }
    // C3 names the ID counter word: refused, the word stays the counter's.
    EXPECT_EQ(kit.GetWordPositionSubframe(1), -1);
    EXPECT_EQ(kit.FindSubframeWordPosition("C3", 1), -1);
    EXPECT_NE(LogText().find("is already defined as a SUBFRAME or ID COUNTER"), std::string::npos);
}

// An ID counter that ends at frame 0 gives a subframe without a depth of its own no frames to cycle
// through: its cells are all location 1, as in a subframe one frame deep.
TEST_F(ParserKitTest, SubframeOfAnIdCounterEndingAtFrameZeroNumbersItsCellsOne)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "P-1\\DLN:L;P-1\\F1:16;P-1\\MF\\N:8;P-1\\MF1:21;P-1\\ISF\\N:1;P-1\\ISF1-1:C;"
                           "P-1\\ISF2-1:ID;P-1\\IDC1-1:1;P-1\\IDC6-1:0;P-1\\IDC7-1:1;P-1\\IDC8-1:15;P-1\\IDC9-1:0;"
                           "P-1\\SF\\N-1:1;P-1\\SF1-1-1:A;P-1\\SF2-1-1:NO;P-1\\SF4-1-1-1:12;"));
    (void)kit.ParseTmatsPcmFormatInfo(1, nullptr);
    ASSERT_NE(kit.GetFrameCell(12, 8), nullptr);
    for (int f = 1; f <= 8; ++f)
        EXPECT_EQ(kit.GetFrameCell(12, f)->locationNumber, 1) << f;
}

}  // namespace
}  // namespace vexa::test
