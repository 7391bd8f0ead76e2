// tests/mdb/database_1553_test.cpp: database records written as 1553 measurements of the bus work store.
#include "mdb/database_1553.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/ini_file.h"
#include "support/test_env.h"

namespace vexa::test {
namespace {

MeasurementRecord Record(const char* name, const char* order, const char* parityOrder, const char* parity)
{
    MeasurementRecord record;
    record[kSlotName] = name;
    record[kSlotBitMask] = "1111000011110000";
    record[kSlotTransferOrder] = order;
    record[kSlotParityTransferOrder] = parityOrder;
    record[kSlotParity] = parity;
    record[kSlot1553WordNumber] = "7";
    return record;
}

// Coded fields are written only with the values the bus editor knows; each pick of a measurement adds a
// location after the ones it has.
TEST(Database1553Test, KeysOfEachCodeAndConsecutiveLocations)
{
    TempDir dir;
    const std::string path = dir.File("1553.INI");
    IniFile store(path);
    ASSERT_EQ(Write1553MeasurementKeys(store, 2, 3, 1, Record("SPEED", "L", "T", "OD")), 1);
    ASSERT_EQ(Write1553MeasurementKeys(store, 2, 3, 2, Record("ALT", "D", "D", "DE")), 1);
    ASSERT_EQ(Write1553MeasurementKeys(store, 2, 3, 3, Record("HDG", "M", "L", "")), 1);
    ASSERT_EQ(Write1553MeasurementKeys(store, 2, 3, 3, Record("HDG", "M", "L", "NO")), 2);
    EXPECT_EQ(Write1553MeasurementKeys(store, 0, 3, 3, Record("BAD", "M", "L", "EV")), 0);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadFileBytes(path),
              "[1553]\n"
              "MN-2-3-1=SPEED\nMN1-2-3-1=OD\nMN2-2-3-1=T\nNML\\N-2-3-1=1\n"
              "MWN-2-3-1-1=7\nMBM-2-3-1-1=1111000011110000\nMTO-2-3-1-1=LSB\nMFP-2-3-1-1=1\n"
              "MN-2-3-2=ALT\nNML\\N-2-3-2=1\n"
              "MWN-2-3-2-1=7\nMBM-2-3-2-1=1111000011110000\nMFP-2-3-2-1=1\n"
              "MN-2-3-3=HDG\nMN2-2-3-3=L\nNML\\N-2-3-3=2\n"
              "MWN-2-3-3-1=7\nMBM-2-3-3-1=1111000011110000\nMTO-2-3-3-1=MSB\nMFP-2-3-3-1=1\n"
              "MN1-2-3-3=NO\n"
              "MWN-2-3-3-2=7\nMBM-2-3-3-2=1111000011110000\nMTO-2-3-3-2=MSB\nMFP-2-3-3-2=1\n");
}

// A location count in the store that cannot grow adds nothing.
TEST(Database1553Test, ACountThatCannotGrowWritesNothing)
{
    TempDir dir;
    const std::string path = dir.File("1553.INI");
    WriteFileBytes(path, "[1553]\nNML\\N-1-1-1=2147483647\n");
    IniFile store(path);
    EXPECT_EQ(Write1553MeasurementKeys(store, 1, 1, 1, Record("X", "L", "T", "OD")), 0);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadFileBytes(path), "[1553]\nNML\\N-1-1-1=2147483647\n");
}

TEST(Database1553Test, OnlyARecordWithEvery1553FieldNamesA1553Word)
{
    MeasurementRecord record;
    record[kSlotName] = "W";
    for (const int slot : {kSlot1553Bus, kSlot1553RtAddress, kSlot1553SubAddress, kSlot1553TransmitReceive,
                           kSlot1553WordNumber})
        record[slot] = "1";
    EXPECT_TRUE(Has1553Fields(record));
    for (const int slot : {kSlot1553Bus, kSlot1553RtAddress, kSlot1553SubAddress, kSlot1553TransmitReceive,
                           kSlot1553WordNumber}) {
        MeasurementRecord missing = record;
        missing[slot].clear();
        EXPECT_FALSE(Has1553Fields(missing)) << slot;
    }
}

// Records go to the message their bus number, RT address, subaddress and T/R mode name (binary with the
// store's digits, else decimal), after the measurements the message has; a record that names no message,
// lacks a 1553 field or has a name the store or the stream already uses adds nothing.
TEST(Database1553Test, RecordsGoToTheMessageTheyName)
{
    TempDir dir;
    const std::string path = dir.File("1553.INI");
    const std::string before =
        "[1553]\nBID-1=001\nNMS\\N-1=2\n"
        "TRA-1-1=00101\nSTA-1-1=00011\nTRM-1-1=1\nMN\\N-1-1=1\nMN-1-1-1=SPEED\n"
        "TRA-1-2=00101\nSTA-1-2=00011\nTRM-1-2=0\nMN\\N-1-2=0\n"
        "BID-2=010\nNMS\\N-2=1\nTRA-2-1=00110\nSTA-2-1=00001\nTRM-2-1=1\n";
    WriteFileBytes(path, before);
    struct Case {
        const char* name;
        const char* bus;
        const char* rt;
        const char* sa;
        const char* tr;
        std::optional<std::pair<int, int>> message;
    };
    const Case cases[] = {
        {"A", "1", "5", "3", "T", std::pair{1, 1}},
        {"B", "001", "00101", "00011", "R", std::pair{1, 2}},
        {"C", "2", "6", "1", "1", std::pair{2, 1}},
        {"D", "010", "00110", "00001", "R", std::nullopt},  // bus 2 receives nothing there
        {"E", "3", "5", "3", "T", std::nullopt},            // no such bus
        {"F", "1", "5", "3", "", std::nullopt},             // no T/R mode
        {"SPEED", "1", "5", "3", "T", std::nullopt},        // in the store
        {"ELSEWHERE", "1", "5", "3", "T", std::nullopt},    // in the stream
        {"A", "1", "5", "3", "T", std::nullopt},            // added just now
        {"G", " 1", "00101", "3", "t", std::pair{1, 1}},
    };
    Database1553Adder adder(path);
    const auto taken = [](const std::string& name) { return name == "ELSEWHERE"; };
    for (const Case& c : cases) {
        MeasurementRecord record;
        record[kSlotName] = c.name;
        record[kSlotBitMask] = "FW";
        record[kSlot1553Bus] = c.bus;
        record[kSlot1553RtAddress] = c.rt;
        record[kSlot1553SubAddress] = c.sa;
        record[kSlot1553TransmitReceive] = c.tr;
        record[kSlot1553WordNumber] = "4";
        EXPECT_EQ(adder.Add(record, taken), c.message) << c.name << " " << c.bus << " " << c.tr;
    }
    IniFile store(path);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadFileBytes(path),
              "[1553]\nBID-1=001\nNMS\\N-1=2\n"
              "TRA-1-1=00101\nSTA-1-1=00011\nTRM-1-1=1\nMN\\N-1-1=3\nMN-1-1-1=SPEED\n"
              "TRA-1-2=00101\nSTA-1-2=00011\nTRM-1-2=0\nMN\\N-1-2=1\n"
              "BID-2=010\nNMS\\N-2=1\nTRA-2-1=00110\nSTA-2-1=00001\nTRM-2-1=1\n"
              "MN-1-1-2=A\nNML\\N-1-1-2=1\nMWN-1-1-2-1=4\nMBM-1-1-2-1=FW\nMFP-1-1-2-1=1\n"
              "MN-1-2-1=B\nNML\\N-1-2-1=1\nMWN-1-2-1-1=4\nMBM-1-2-1-1=FW\nMFP-1-2-1-1=1\n"
              "MN-2-1-1=C\nNML\\N-2-1-1=1\nMWN-2-1-1-1=4\nMBM-2-1-1-1=FW\nMFP-2-1-1-1=1\nMN\\N-2-1=1\n"
              "MN-1-1-3=G\nNML\\N-1-1-3=1\nMWN-1-1-3-1=4\nMBM-1-1-3-1=FW\nMFP-1-1-3-1=1\n");
}

}  // namespace
}  // namespace vexa::test
