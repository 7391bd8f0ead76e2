// tests/mdb/measurement_db_test.cpp: the facade over both forms, the name index and the field table.
#include "mdb/measurement_db.h"

#include <gtest/gtest.h>

#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// Fills slot 0 alone, the slot that Name() and the name index are tested against.
MeasurementRecord Named(const char* name)
{
    MeasurementRecord record;
    record[0] = name;
    return record;
}

// The text forms get an empty file to open, while the XML path names a file that does not exist
// yet, so Open is tried on both starting points.
std::string DatabasePath(const TempDir& dir, int version)
{
    const std::string path = dir.File(version == kDatabaseXml ? "db.xml" : "db.vxb");
    if (version != kDatabaseXml)
        WriteFileBytes(path, "");
    return path;
}

TEST(MeasurementFieldTable, NamesLimitsAndValuesByEdition)
{
    const MeasurementFieldTable old(1996);
    EXPECT_EQ(old.GetMaxLength(18), 4);
    EXPECT_EQ(old.GetValues(32).find("FPT"), std::string_view::npos);
    const MeasurementFieldTable newer(2007);
    EXPECT_EQ(newer.GetMaxLength(18), 2);
    EXPECT_TRUE(newer.GetValues(32).ends_with("BWT"));
    EXPECT_EQ(newer.GetName(0), "Measurement Name");
    EXPECT_EQ(newer.GetName(35), "Eu Conversion Data");
    // Slot 35 is the last one; numbers beyond it, and -1 below, must give an empty name or a zero
    // length instead of reading outside the table.
    EXPECT_EQ(newer.GetName(36), "");
    EXPECT_EQ(newer.GetName(37), "");
    EXPECT_EQ(newer.GetMaxLength(-1), 0);
    EXPECT_TRUE(IsAllowedValue(newer.GetValues(6), "EV"));
    EXPECT_FALSE(IsAllowedValue(newer.GetValues(6), "ev"));
    // "E" is part of the listed "EV", so a plain substring search would wrongly accept it; the
    // whole entry must match, in its own letter case.
    EXPECT_FALSE(IsAllowedValue(newer.GetValues(6), "E"));
}

TEST(MeasurementFieldTable, LineLayoutByVersion)
{
    EXPECT_EQ(GetDatabaseFieldCount(0), 28);
    EXPECT_EQ(GetDatabaseFieldCount(1), 36);
    EXPECT_EQ(GetDatabaseFieldCount(2), 36);
    EXPECT_EQ(GetDatabaseFieldCount(3), 0);
    // Version 0 lines hold 28 fields for 36 slots. Fields up to 6 keep their number, then field 7
    // lands in slot 15 and field 27 in slot 35, both shifted by 8.
    EXPECT_EQ(GetRecordSlot(6, 0), 6);
    EXPECT_EQ(GetRecordSlot(7, 0), 15);
    EXPECT_EQ(GetRecordSlot(27, 0), 35);
    EXPECT_EQ(GetRecordSlot(7, 1), 7);
}

TEST(MeasurementDb, UnknownVersionFailsEveryOperation)
{
    TempDir dir;
    MeasurementDb db(3);
    // The path is one made for version 1, so the file exists and the failure comes from the
    // version number 3.
    EXPECT_FALSE(db.Open(nullptr, DatabasePath(dir, 1)));
    EXPECT_FALSE(db.Restart());
    MeasurementRecord record = Named("A");
    EXPECT_FALSE(db.Put(record));
    EXPECT_FALSE(db.Get(nullptr, record));
    EXPECT_FALSE(db.BuildIndex(nullptr));
    EXPECT_FALSE(db.DeleteAll());
}

class MeasurementDbForms : public ::testing::TestWithParam<int> {};

// Runs once for each database version listed at the end of the file, so text and XML must behave
// alike.
TEST_P(MeasurementDbForms, IndexIgnoresCaseAndFollowsPutAndDelete)
{
    TempDir dir;
    MeasurementDb db(GetParam());
    ASSERT_TRUE(db.Open(nullptr, DatabasePath(dir, GetParam())));
    EXPECT_TRUE(db.Restart());  // an empty database
    MeasurementRecord upper = Named("ABC");
    MeasurementRecord lower = Named("abc");
    ASSERT_TRUE(db.Put(upper));
    ASSERT_TRUE(db.Put(lower));
    EXPECT_FALSE(db.Contains("Abc"));  // no index yet
    ASSERT_TRUE(db.BuildIndex(nullptr));
    EXPECT_TRUE(db.Contains("Abc"));
    MeasurementRecord again = Named("ABC");
    // Put appends and does not replace: with ABC, abc, this one and New, the pass below counts 4.
    ASSERT_TRUE(db.Put(again));  // a second record of that name
    MeasurementRecord added = Named("New");
    ASSERT_TRUE(db.Put(added));
    EXPECT_TRUE(db.Contains("NEW"));
    int count = 0;
    MeasurementRecord read;
    // A null name makes Get read the next record, so Restart must come first; the loop ends when
    // Get returns false.
    for (db.Restart(); db.Get(nullptr, read);)
        ++count;
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(db.Delete(""));
    // Removes all three spellings at once, as the next read from the start already gives New.
    ASSERT_TRUE(db.Delete("abc"));
    EXPECT_FALSE(db.Contains("ABC"));
    db.Restart();
    ASSERT_TRUE(db.Get(nullptr, read));
    EXPECT_EQ(read.Name(), "New");
    ASSERT_TRUE(db.DeleteAll());
    EXPECT_FALSE(db.Contains("New"));
    db.Restart();
    EXPECT_FALSE(db.Get(nullptr, read));
}

TEST_P(MeasurementDbForms, CancelledIndexIsDropped)
{
    TempDir dir;
    MeasurementDb db(GetParam());
    ASSERT_TRUE(db.Open(nullptr, DatabasePath(dir, GetParam())));
    MeasurementRecord record = Named("A");
    ASSERT_TRUE(db.Put(record));
    test::FakeUserInteraction ui;
    ui.CancelAfterPolls(1);
    // A cancelled build leaves no index at all, so Contains says false for "A" although the record
    // is stored.
    EXPECT_FALSE(db.BuildIndex(&ui));
    EXPECT_FALSE(db.HasIndex());
    EXPECT_FALSE(db.Contains("A"));
}

INSTANTIATE_TEST_SUITE_P(Versions, MeasurementDbForms, ::testing::Values(kDatabaseTextV1, kDatabaseTextV2, kDatabaseXml));

}  // namespace
}  // namespace vexa
