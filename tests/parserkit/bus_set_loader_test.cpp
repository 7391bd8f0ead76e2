// tests/parserkit/bus_set_loader_test.cpp: a B group read into a bus set, and the kit's 1553 stream queries.
#include <gtest/gtest.h>

#include "parserkit/bus_set_loader.h"
#include "parserkit/parser_kit_fixture.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Bus 1 (BID 101 = 5) with two messages: the first without measurements, the second with three.
const char* const kGroup =
    "B-2\\DLN:BUSLINK;B-2\\TA:F-16;B-2\\NBS\\N:3;"
    "B-2\\BID-1:101;B-2\\BNA-1:MAIN;B-2\\UMN1-1:U1;B-2\\U1M-1:FF00;B-2\\TK\\N-1:2;B-2\\TS-1-1:3;B-2\\TS-1-2:4;"
    "B-2\\NMS\\N-1:3;"
    "B-2\\MID-1-1:1;B-2\\MN\\N-1-1:0;B-2\\DWC-1-1:1X0X1;B-2\\STA-1-1:10X01;B-2\\LBL-1-1:77;"
    "B-2\\MID-1-2:2;B-2\\TRA-1-2:10101;B-2\\STA-1-2:00011;B-2\\TRM-1-2:1;B-2\\MN\\N-1-2:4;"
    "B-2\\MN-1-2-1:ALT;B-2\\MT-1-2-1:Q;B-2\\MN2-1-2-1:M;B-2\\BME\\FOT-1-2-1:T;B-2\\NML\\N-1-2-1:12;"
    "B-2\\MWN-1-2-1-1:3;B-2\\MBM-1-2-1-1:FW;B-2\\MTO-1-2-1-1:LSX;"
    "B-2\\MWN-1-2-1-2:4;B-2\\MBM-1-2-1-2:0000000011111111;B-2\\MTO-1-2-1-2:lsb;B-2\\MFP-1-2-1-2:7;"
    "B-2\\MN-1-2-2:SPEED;B-2\\MT-1-2-2:c;B-2\\MN1-1-2-2:OD;B-2\\MN2-1-2-2:T;B-2\\NML\\N-1-2-2:1;B-2\\MWN-1-2-2-1:9;"
    "B-2\\MN-1-2-3:alt;"
    "B-2\\MID-1-3:2;B-2\\MN\\N-1-3:1;B-2\\MN-1-3-1:LOST;"
    "B-2\\BID-2:1A;B-2\\NMS\\N-2:1;B-2\\MID-2-1:9;"
    "B-2\\BID-3:11;B-2\\BT-3:a429;B-2\\NMS\\N-3:1;B-2\\MID-3-1:4;B-2\\LBL-3-1:77;B-2\\MN\\N-3-1:1;"
    "B-2\\MN-3-1-1:FUEL;B-2\\NML\\N-3-1-1:1;";

class BusSetLoaderTest : public ParserKitTest {
protected:
    std::unique_ptr<BusSet1553> Load(const std::string& text, int group, UserInteraction* owner = nullptr)
    {
        log_ = FileStream::Open(files_.File("bus.log"), "w");
        TmatsReader reader;
        return Load1553FromTmats(owner, reader, WriteTmats(text, "bus.tmt"), group, nullptr, &log_);
    }
    std::string BusLog()
    {
        std::fflush(log_.Get());
        return ReadFileBytes(files_.File("bus.log"));
    }
};

TEST_F(BusSetLoaderTest, GroupIsReadWithItsChecksAndDefaults)
{
    const std::unique_ptr<BusSet1553> set = Load(kGroup, 2);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->groupNumber, 2);
    EXPECT_EQ(set->linkName.value_or("-"), "BUSLINK");
    EXPECT_EQ(set->testArticle.value_or("-"), "F-16");
    EXPECT_FALSE(set->busParity.has_value());
    // Bus 2 has a letter in its BID: reported and skipped.
    ASSERT_EQ(set->Buses().size(), 2u);
    const BusRecord1553& bus = *set->Buses()[0];
    EXPECT_EQ(bus.number, "5");
    EXPECT_EQ(bus.busId, "101");
    EXPECT_EQ(bus.name, "MAIN");
    EXPECT_EQ(bus.type, "1553");
    EXPECT_EQ(bus.userWords[0].name, "U1");
    EXPECT_EQ(bus.userWords[0].bitMask, "FF00");
    EXPECT_EQ(bus.tracks->RowCount(), 2);
    // The third message repeats MID 2 and is skipped with its measurements.
    ASSERT_EQ(bus.messages->RowCount(), 2);
    ASSERT_EQ(bus.measurementTables.size(), 2u);
    ASSERT_TRUE(bus.messages->FindRow("1"));
    EXPECT_STREQ(bus.messages->CellText(9), "1X0X1");  // DWC may hold X
    EXPECT_STREQ(bus.messages->CellText(7), "");       // STA may not
    EXPECT_STREQ(bus.messages->CellText(14), "");      // LBL only for an A429 bus
    EXPECT_EQ(bus.measurementTables[0]->RowCount(), 0);
    // The next message's measurements stay with it; "alt" repeats "ALT" and is skipped.
    RowTable& table = *bus.measurementTables[1];
    ASSERT_EQ(table.RowCount(), 2);
    ASSERT_TRUE(table.FindRow("ALT"));
    struct Cell {
        int column;
        const char* text;
    };
    const Cell kAlt[] = {{1, "D"}, {2, "NO"}, {3, ""}, {4, "T"}, {5, "9"},
                         {6, "3"}, {8, "1111111111111111"}, {9, "MSB"}, {10, "1"},
                         {11, "4"}, {13, "0000000011111111"}, {14, "lsb"}, {15, "7"},
                         {46, ""}, {48, "1111111111111111"}, {49, "MSB"}, {50, "9"}};
    for (const Cell& c : kAlt) {
        SCOPED_TRACE(c.column);
        EXPECT_STREQ(table.CellText(c.column), c.text);
    }
    ASSERT_TRUE(table.FindRow("SPEED"));
    EXPECT_STREQ(table.CellText(1), "c");
    EXPECT_STREQ(table.CellText(2), "OD");
    EXPECT_STREQ(table.CellText(3), "T");
    EXPECT_STREQ(table.CellText(5), "1");
    const BusRecord1553& arinc = *set->Buses()[1];
    EXPECT_EQ(arinc.number, "3");
    ASSERT_TRUE(arinc.messages->FindRow("4"));
    EXPECT_STREQ(arinc.messages->CellText(14), "77");

    const std::string log = BusLog();
    const char* const kMessages[] = {
        "\"B-2\\BID-2:1A;\"\nAccording to the TMATS specification, this value must be a binary string made\n"
        "up of zeros and ones. \n\n",
        "\"B-2\\STA-1-1:10X01;\"\nAccording to the TMATS specification, this value must be a binary string made\n"
        "up of zeros and ones. \n\n",
        "'B-2\\MT-1-2-1:Q;' is wrong.\nAllowable values are: D, C, S, T\n\n",
        "'B-2\\MN2-1-2-1:M;' is wrong.\n",
        "(B-2\\NML\\N-1-2-1:12).\nThis software can only support 9 fragments. This value has been truncated to 9.\n\n",
        "'B-2\\MTO-1-2-1-1:LSX;' is wrong.\nAllowable values are: MSB or LSB\n\n",
        "INTERNAL ERROR: Unable to add bus measurement 'alt'\n\n",
    };
    for (const char* message : kMessages)
        EXPECT_NE(log.find(message), std::string::npos) << message << "\nin\n" << log;
    EXPECT_EQ(log.find("DWC"), std::string::npos) << log;
}

TEST_F(BusSetLoaderTest, GroupNumberBusCountAndHostileCountsAreBounded)
{
    // A group number below 1 comes from the first command.
    std::unique_ptr<BusSet1553> set =
        Load("B-12\\DLN:X;B-1\\NBS\\N:1;B-1\\BID-1:1;B-12\\NBS\\N:1;B-12\\BID-1:10;", 0);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->groupNumber, 12);
    ASSERT_EQ(set->Buses().size(), 1u);
    EXPECT_EQ(set->Buses()[0]->number, "2");
    EXPECT_FALSE(Load("P-1\\DLN:X;B-1\\NBS\\N:1;", 0));
    EXPECT_NE(Load("", 1), nullptr);

    // NBS\N of 20 loads buses 1 to 16 only: bus 17 (BID 0, as bus 1) would add its message to bus 0.
    std::string twenty = "B-1\\NBS\\N:20;";
    for (int i = 1; i <= 16; ++i)
        twenty += FormatText("B-1\\BID-%d:%d%d%d%d;", i, (i - 1) >> 3 & 1, (i - 1) >> 2 & 1, (i - 1) >> 1 & 1,
                             (i - 1) & 1);
    twenty += "B-1\\BID-17:0;B-1\\NMS\\N-17:1;B-1\\MID-17-1:99;";
    set = Load(twenty, 1);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Buses().size(), 16u);
    EXPECT_EQ(set->Buses()[0]->messages->RowCount(), 0);

    // Counts far above what the file holds end at once.
    set = Load("B-1\\NBS\\N:1;B-1\\BID-1:1;B-1\\NMS\\N-1:2000000000;B-1\\TK\\N-1:2000000000;B-1\\MID-1-1:1;"
               "B-1\\MN\\N-1-1:2000000000;B-1\\MN-1-1-1:A;",
               1);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->Buses().size(), 1u);
    EXPECT_EQ(set->CountMeasurements(), 1);
}

TEST_F(BusSetLoaderTest, CancellingGivesNoBusSet)
{
    FakeUserInteraction ui;
    ui.CancelAfterPolls(2);
    EXPECT_FALSE(Load(kGroup, 2, &ui));
}

// A recorder 1553 channel whose data link is B-2 (B-1 belongs to another link).
const char* const kBusStreamFile =
    "G\\106:07;R-1\\N:1;R-1\\CDT-1:1553IN;R-1\\CDLN-1:BUSLINK;"
    "B-1\\DLN:OTHER;B-1\\NBS\\N:1;B-1\\BID-1:0;B-1\\NMS\\N-1:1;B-1\\MID-1-1:1;B-1\\MN\\N-1-1:1;B-1\\MN-1-1-1:WRONG;";

class BusStreamTest : public ParserKitTest {
protected:
    void SetUp() override
    {
        ParserKitTest::SetUp();
        ASSERT_TRUE(Parse(kit_, std::string(kBusStreamFile) + kGroup));
        ASSERT_TRUE(kit_.ParseTmatsPcmFormatInfo(1, nullptr));
        ASSERT_TRUE(kit_.IsCurrentStream1553());
        int count = -1;
        ASSERT_EQ(kit_.InitMeasurements("BUSLINK", nullptr, nullptr, &count), 1);
        ASSERT_EQ(count, 3);
    }
    TranslatorSdk kit_;
};

TEST_F(BusStreamTest, RecordsComeFromTheStreamsOwnBGroup)
{
    const char* const kNames[] = {"ALT", "SPEED", "FUEL"};
    for (int m = 1; m <= 3; ++m) {
        SCOPED_TRACE(m);
        const SdkMeasurementInfo* record = kit_.GetMeasurementRecord(m);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, kNames[m - 1]);
        EXPECT_EQ(record->wordLength, 24);
        ASSERT_TRUE(record->busMeasurement);
    }
    EXPECT_EQ(kit_.GetMeasurementRecord(1)->parityCode, 1);  // "NO"
    EXPECT_EQ(kit_.GetMeasurementRecord(2)->parityCode, 3);  // "OD"
    ASSERT_NE(kit_.GetBusSet(), nullptr);
    EXPECT_EQ(kit_.GetBusSet()->groupNumber, 2);
    EXPECT_EQ(kit_.GetWordLength(1), 16);
}

TEST_F(BusStreamTest, BusQueriesAnswerFromTheBusMeasurement)
{
    Sdk1553MeasurementInfo info;
    ASSERT_TRUE(kit_.Get1553MeasurementInfo(1, 1, false, false, info));
    EXPECT_EQ(info.busNumber, 5);
    EXPECT_EQ(info.remoteTerminalAddress, 21);  // 10101
    EXPECT_EQ(info.subaddress, 3);              // 00011
    EXPECT_EQ(info.messageNumber, 2);
    EXPECT_EQ(info.wordNumber, 4);
    EXPECT_EQ(info.transmitReceive, '1');
    ASSERT_TRUE(kit_.Get1553MeasurementInfo(1, 0, true, true, info));
    EXPECT_EQ(info.busNumber, 101);
    EXPECT_EQ(info.remoteTerminalAddress, 10101);
    EXPECT_EQ(info.subaddress, 11);
    EXPECT_EQ(info.wordNumber, 3);
    EXPECT_FALSE(kit_.Get1553MeasurementInfo(1, 9, false, false, info));
    EXPECT_FALSE(kit_.Get1553MeasurementInfo(4, 0, false, false, info));
    EXPECT_NE(LogText().find("ERROR: Invalid Fragment Number (9) passed to Get1553MeasurementInfo()"),
              std::string::npos);

    EXPECT_EQ(kit_.Count1553Measurements(21, 3), 2);
    EXPECT_EQ(kit_.Count1553Measurements(3, 21), 0);
    EXPECT_EQ(kit_.Find1553Measurement(0, 21, 3), 1);
    EXPECT_EQ(kit_.Find1553Measurement(1, 21, 3), 2);
    EXPECT_EQ(kit_.Find1553Measurement(2, 21, 3), 0);

    // Every location index 0..8 is accepted; the mask is the B group's text whatever the flag.
    EXPECT_EQ(kit_.GetNumberOfFragments(1), 9);
    std::string mask;
    for (int l = 0; l <= 8; ++l) {
        SCOPED_TRACE(l);
        EXPECT_TRUE(kit_.GetMeasurementBitMask(1, l, mask, true));
    }
    ASSERT_TRUE(kit_.GetMeasurementBitMask(1, 1, mask, true));
    EXPECT_EQ(mask, "0000000011111111");
    EXPECT_TRUE(kit_.IsMeasurementBitMaskAFullWord(1, 0, true));
    EXPECT_FALSE(kit_.IsMeasurementBitMaskAFullWord(1, 1, true));
    int high = 0;
    int low = 0;
    EXPECT_EQ(kit_.GetMeasurementBitMaskBitLocations(1, 1, high, low, true), 8);
    EXPECT_EQ(high, 9);
    EXPECT_EQ(low, 16);
    // ALT's words are 3, 4 and then none; SPEED has one location.
    EXPECT_FALSE(kit_.AreFragmentsAdjacent(1));
    EXPECT_TRUE(kit_.AreFragmentsAdjacent(2));
    EXPECT_EQ(kit_.GetMeasurementTransferOrder(1), 'M');
    EXPECT_EQ(kit_.GetParityTransferOrder(1), 'D');
    EXPECT_EQ(kit_.GetParityTransferOrder(2), 'T');
}

}  // namespace
}  // namespace vexa::test
