// tests/pcm/bit_mask_text_test.cpp: mask validation, radix conversion and data bit counts.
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

}  // namespace
}  // namespace vexa::test
