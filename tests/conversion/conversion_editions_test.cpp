// tests/conversion/conversion_editions_test.cpp: the conversion store converted between IRIG 106 editions.
#include "conversion/conversion_editions.h"

#include <string>

#include <gtest/gtest.h>

#include "conversion/conversion_fixture.h"
#include "document/open_save_fixture.h"

namespace vexa {
namespace {

// Tests the converters that rewrite the whole store when a document moves to another edition. Each
// test writes store files as INI text, runs a converter over them and compares the resulting
// bytes, so the order of the keys counts as well as their values. A converter returns whether it
// changed anything, and a file that it can't write is reported in the error log while the
// remaining files are still converted.
class ConversionEditionsTest : public test::ConversionTest {
protected:
    // A log that was never created reads as empty, so a test can expect "" when nothing was
    // reported.
    [[nodiscard]] std::string Log() const { return Exists(kErrorLogName) ? Bytes(kErrorLogName) : std::string(); }
};

// Each converter over every entry of every store file; each entry is judged on its own keys.
TEST_F(ConversionEditionsTest, EveryEntryOfEveryStoreFileIsConverted)
{
    struct Case {
        const char* name;
        bool (*convert)(UserInteraction*);
        std::string before0;  // store file 0
        std::string before1;  // store file 1
        // A changed value stays in its place while a renamed or added key goes to the end of its
        // section, as MA1-1 and MA\N do in the first case.
        std::string after0;
        std::string after1;
    };
    // To 1999, a missing or NON type is filled from the voice or video keys: VIDEO becomes VID,
    // and ODD, which has both, becomes VOI. TALK keeps its DER and loses VOI\E=PCM instead. To
    // 1996, MA1-1 and MA2-1 become MA1 and MA2 while the later rows are deleted, and DP\N=12 is
    // cut to 1. Codes are compared exactly, so "oth" and "fpt" stay, and the empty MOT6 and FPF
    // survive where filled ones are deleted.
    const Case kCases[] = {
        {"to 1999: codes, date, the alarm limits as the first row, voice and video types",
         UpdateConversionsTo106_99,
         "[ALT]\nTRD4=OTH\nTRD5=12-25-96\nMA1=-40.0\nDCT=COE\n"
         "[VOICE]\nTRD4=oth\nVOI\\E=CVSD-16K\n"
         "[PLAIN]\nMA2=1\nMA3=2\nDCT=NON\n",
         "[VIDEO]\nVID\\D=Camera 1\nDCT=NON\n"
         "[TALK]\nVOI\\D=Cockpit\nVOI\\E=PCM\nDCT=DER\n"
         "[ODD]\nVOI\\E=OTHR\nVID\\E=MPEG\n",
         "[ALT]\nTRD4=O\nTRD5=12-25-1996\nDCT=COE\nMA1-1=-40.0\nMA\\N=1\n"
         "[VOICE]\nTRD4=oth\nVOI\\E=CVSD\nDCT=VOI\n"
         "[PLAIN]\nDCT=NON\nMA2-1=1\nMA3-1=2\nMA\\N=1\n",
         "[VIDEO]\nVID\\D=Camera 1\nDCT=VID\n"
         "[TALK]\nVOI\\D=Cockpit\nDCT=DER\n"
         "[ODD]\nVOI\\E=OTHR\nVID\\E=MPEG\nDCT=VOI\n"},
        {"to 1996: the first alarm row back, what 1996 does not know deleted", DowngradeConversionsTo106_96,
         "[ALT]\nTRD4=O\nTRD5=12-25-1996\nMNA=ALT\nBFM=FPT\nMN\\N=2\nMA\\N=2\nMA1-1=-40.0\nMA2-1=125.0\n"
         "MA1-2=-50.0\nMA3-3=X\nMOT5=1\nMOT6=\nDCT=PTM\nPTM=H\n",
         "[SUM]\nDCT=DER\nDP\\N=12\nDPC\\N=2\nDPC-1=A\nDPC-2=B\nBTM=L\nBFM=fpt\n"
         "[KEEP]\nTRD4=OTH\nDCT=COE\nDP\\N=2\nMA1=3\n",
         "[ALT]\nTRD4=OTH\nTRD5=12-25-96\nBFM=OTH\nMA\\N=2\nMOT6=\nMA1=-40.0\nMA2=125.0\n",
         "[SUM]\nDCT=DER\nDP\\N=1\nBFM=fpt\n"
         "[KEEP]\nTRD4=OTH\nDCT=COE\nDP\\N=2\nMA1=3\n"},
        {"the additions of 106-00 removed", Remove106_00ConversionChanges,
         "[A]\nBFM=BCD\nFPF=NO\n[B]\nBFM=sim\nFPF=\n", "[C]\nBFM=UNS\n",
         "[A]\nBFM=OTH\n[B]\nBFM=SIG\nFPF=\n", "[C]\nBFM=UNS\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Drops what the INI functions still hold from the previous case, which could otherwise
        // mix with the files written next.
        DiscardAllProfiles();
        Write(ConversionFileName(0), c.before0);
        Write(ConversionFileName(1), c.before1);
        EXPECT_TRUE(c.convert(nullptr));
        test::ExpectSameBytes(Bytes(ConversionFileName(0)), c.after0, "store file 0");
        test::ExpectSameBytes(Bytes(ConversionFileName(1)), c.after1, "store file 1");
        EXPECT_FALSE(c.convert(nullptr)) << "a second run changes nothing";
    }
    EXPECT_EQ(Log(), "");
}

// Converted there and back, an entry of 1996 keeps its alarm limits; the count of rows stays.
TEST_F(ConversionEditionsTest, AlarmLimitsGoToTheFirstRowAndBack)
{
    Write(ConversionFileName(0), "[ALT]\nMA1=-40.0\n");
    EXPECT_TRUE(UpdateConversionsTo106_99(nullptr));
    EXPECT_EQ(Bytes(ConversionFileName(0)), "[ALT]\nMA1-1=-40.0\nMA\\N=1\n");
    EXPECT_TRUE(DowngradeConversionsTo106_96(nullptr));
    EXPECT_EQ(Bytes(ConversionFileName(0)), "[ALT]\nMA\\N=1\nMA1=-40.0\n");
}

// A store file that cannot be written is named in the error log; the other files are converted.
TEST_F(ConversionEditionsTest, AStoreFileThatCannotBeWrittenIsLogged)
{
    // The 6,000-byte comment puts this file above the limit of 4,000 bytes set below, while file 1
    // stays far under it.
    Write(ConversionFileName(0), "[BIG]\nCOM=" + std::string(6000, 'x') + "\nFPF=NO\n");
    Write(ConversionFileName(1), "[SMALL]\nFPF=NO\n");
    bool changed = false;
    {
        // The limit holds for this block only, so that the log can be read and checked without it.
        const test::FileSizeLimit limit(4000);
        ASSERT_TRUE(limit.Active());
        changed = Remove106_00ConversionChanges(nullptr);
    }
    // One converted file is enough for true, even though the other one failed.
    EXPECT_TRUE(changed);
    // Reads the disk directly; Bytes would first flush pending writes and could alter what the
    // converter left.
    EXPECT_EQ(test::ReadFileBytes(StorePath(1)), "[SMALL]\n");
    EXPECT_NE(test::ReadFileBytes(StorePath(0)).find("FPF=NO"), std::string::npos);
    EXPECT_EQ(Log(), "Vexa-9 Error\n\n\tA part of the file could not be converted to the new IRIG 106 edition.\n"
                     "\tThe data conversion work file [vexa]00000000.C_O could not be written; its conversions "
                     "may be saved only partly converted.\n\n");
}

}  // namespace
}  // namespace vexa
