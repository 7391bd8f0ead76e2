// tests/pcm/bit_mask_text_test.cpp: mask validation, radix conversion and data bit counts.
#include <string>

#include <gtest/gtest.h>

#include "pcm/bit_mask_text.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

class BitMaskTextTest : public PcmTest {};

TEST_F(BitMaskTextTest, ValidateMaskString)
{
    struct Case {
        const char* text;
        bool hex;
        bool valid;
        const char* after;
        const char* message;
    };
    const Case kCases[] = {
        {" 1010 1", false, true, "10101", nullptr},
        {"fw", false, true, "fw", nullptr},
        {"", false, true, "", nullptr},
        {"12", false, false, "12", "a binary string of 1's and 0's"},
        {"1F a", true, true, "1Fa", nullptr},
        {"G1", true, false, "G1", "a hex string (0-9,A-F)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        FakeUserInteraction ui;
        if (c.message)
            ui.Expect(c.message);
        std::string text = c.text;
        EXPECT_EQ(ValidateMaskString(&ui, text, c.hex), c.valid);
        EXPECT_EQ(text, c.after);
    }
}

TEST_F(BitMaskTextTest, MaskToCurrentRadix)
{
    EXPECT_EQ(MaskToCurrentRadix("F0", kRadixHexadecimal), "11110000");
    EXPECT_EQ(MaskToCurrentRadix("1010", kRadixBinary), "1010");
    EXPECT_EQ(MaskToCurrentRadix("FW", kRadixHexadecimal), "FW");
    SetIni("HexBM", "565");
    EXPECT_EQ(MaskToCurrentRadix("11110000", kRadixBinary), "F0");
    EXPECT_EQ(MaskToCurrentRadix("F0", kRadixHexadecimal), "F0");
    EXPECT_EQ(MaskToCurrentRadix("12", kRadixBinary), "12");  // no conversion: unchanged
}

TEST_F(BitMaskTextTest, MaskAndMeasurementBitCounts)
{
    MakeFormat(6, 4);
    ThePcmStream().SetFwpWordLength(2, 12);
    EXPECT_EQ(MaskBitCount(-10, "FW", false), 10);
    EXPECT_EQ(MaskBitCount(2, "FW", false), 12);
    EXPECT_EQ(MaskBitCount(0, "FW", false), 0);
    EXPECT_EQ(MaskBitCount(2, "0110", false), 2);
    EXPECT_EQ(MaskBitCount(2, "F0", true), 0);  // binary radix: the text is counted as it is
    SetIni("HexBM", "565");
    EXPECT_EQ(MaskBitCount(2, "F0", true), 4);
    // Fragments in two words of the minor frame add up; a plain measurement counts its mask.
    for (int fwp : {2, 4}) {
        MeasurementLocation* record = GetCell(fwp, 1);
        record->name = "SPLIT";
        record->locationType = "MFFR";
        record->bitMask = fwp == 2 ? "111100000000" : "";
    }
    EXPECT_EQ(MeasurementBitCount("SPLIT"), 4 + 16);
    GetCell(5, 1)->name = "PLAIN";
    GetCell(5, 1)->locationType = "MF";
    EXPECT_EQ(MeasurementBitCount("PLAIN"), 16);  // no mask: the word length
    EXPECT_EQ(MeasurementBitCount("NONE"), 0);
}

TEST_F(BitMaskTextTest, StoredMasksAreFittedToTheWordForShowing)
{
    struct Case { const char* stored; int wordLength; const char* shown; };
    const Case kCases[] = {
        {"101", 12, "000000000101"},
        {"1110000000001", 12, "110000000001"},  // the first digits go
        {"1111", 12, "FW"},                     // no '0': every bit of the word
        {"111111111111", 12, "FW"},
        {"fw", 12, "fw"},
        {"0110", 4, "0110"},
        {"0110", 0, "0110"},                    // no word known: left as it is
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(FitMaskToWordLength(c.stored, c.wordLength), c.shown);
    }
}

// A word that changes length keeps the bits of its masks where they were, counted from the least
// significant one; a mask of the whole word stays the whole word; no set bit is cut.
TEST_F(BitMaskTextTest, StoredMasksFollowTheirWordToAnotherLength)
{
    struct Case { const char* stored; int from; int to; bool fits; const char* after; };
    const Case kCases[] = {
        {"0000000011110000", 16, 12, true, "000011110000"},
        {"0000000011110000", 16, 24, true, "000000000000000011110000"},
        {"1111111100000000", 16, 12, false, "1111111100000000"},
        {"1111111111111111", 16, 12, true, "111111111111"},  // every bit of the old word
        {"1111111111111111", 16, 20, true, "11111111111111111111"},
        {"1111", 16, 12, true, "000000001111"},  // shorter than its word: its lowest bits
        {"FW", 16, 12, true, "FW"},
        {"0F0F", 16, 12, true, "0F0F"},  // no binary text: left as it is
        {"0011", 4, 0, true, "0011"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(c.to));
        std::string mask = c.stored;
        EXPECT_EQ(RefitMaskToWordLength(mask, c.from, c.to), c.fits);
        EXPECT_EQ(mask, c.after);
    }
}

TEST_F(BitMaskTextTest, TypedMasksStandForTheMostSignificantBits)
{
    struct Case { const char* typed; bool hex; int width; const char* fitted; const char* binary; };
    const Case kCases[] = {
        {"11", false, 12, "110000000000", "110000000000"},
        {"1111000011110", false, 12, "111100001111", "111100001111"},
        {"F", true, 12, "F00", "111100000000"},
        {"ABCD", true, 12, "ABC", "101010111100"},
        {"fw", true, 12, "FW", "FW"},
        {"Fw", false, 12, "FW", "FW"},
        {"101", false, 0, "101", "101"},
        {"A", true, 0, "A", "1010"},
        // A word that does not fill its first hex digit: the digit holds pad bits in front, as the
        // mask is shown, so that a shown mask typed back gives the same bits.
        {"3C0", true, 10, "3C0", "1111000000"},
        {"3C", true, 10, "3C0", "1111000000"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        const std::string fitted = FitEnteredMask(c.typed, c.hex, c.width);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_EQ(EnteredMaskBinary(fitted, c.hex, c.width), c.binary);
    }
    // What a 10-bit mask is shown as comes back as the same mask.
    SetIni("HexBM", "565");
    const std::string shown = MaskToCurrentRadix("1111000000", kRadixBinary);
    EXPECT_EQ(EnteredMaskBinary(FitEnteredMask(shown, true, 10), true, 10), "1111000000");
}

}  // namespace
}  // namespace vexa::test
