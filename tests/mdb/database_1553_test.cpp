// tests/mdb/database_1553_test.cpp: database records written as 1553 measurements of the bus work store.
#include "mdb/database_1553.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vexa::test
