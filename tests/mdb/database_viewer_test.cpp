// tests/mdb/database_viewer_test.cpp: the viewer's names, details text and stored placement.
#include "mdb/database_viewer.h"

#include <gtest/gtest.h>

#include "mdb/text_database.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/progress_pacing.h"

namespace vexa {
namespace {

using test::TempDir;

MeasurementRecord Named(const char* name)
{
    MeasurementRecord record;
    record[kSlotName] = name;
    return record;
}

TEST(DatabaseViewerNames, BothFormsGiveEveryNameSortedWithoutRegardToCase)
{
    for (int version : {kDatabaseTextV1, kDatabaseTextV2, kDatabaseXml}) {
        SCOPED_TRACE(version);
        TempDir dir;
        const std::string path = dir.File(version == kDatabaseXml ? "db.xml" : "db.vxb");
        test::WriteFileBytes(path, "");
        {
            MeasurementDb db(version);
            ASSERT_TRUE(db.Open(nullptr, path));
            for (const char* name : {"delta", "Alpha", "charlie", "BRAVO", "alpha"}) {
                MeasurementRecord record = Named(name);
                record[kSlotBitMask] = "FB";
                ASSERT_TRUE(db.Put(record));
            }
            ASSERT_TRUE(db.Save());
        }
        MeasurementDb db(version);
        ASSERT_TRUE(db.Open(nullptr, path));
        ResetOncePerSecond();
        std::vector<int> counts;
        const std::vector<std::string> names = ReadMeasurementNames(db, [&counts](int n) { counts.push_back(n); });
        EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "BRAVO", "charlie", "delta"}));
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.front(), 1);  // the first record read is counted at once
    }
}

TEST(DatabaseViewerNames, AnUnopenedDatabaseGivesNoNames)
{
    MeasurementDb db(kDatabaseTextV2);
    EXPECT_TRUE(ReadMeasurementNames(db).empty());
}

std::string PairValues(int pairs)
{
    std::string text;
    for (int i = 1; i <= pairs; ++i)
        text += std::to_string(i) + " " + std::to_string(i * 10) + " ";
    return text;
}

TEST(DatabaseViewerDetails, TextOfEachPart)
{
    MeasurementRecord full = Named("T1");
    full[3] = "FF00";
    full[6] = "EV";
    full[4] = "M";
    full[26] = "Temperature";
    full[27] = "DEG";
    full[32] = "UNS";
    full[34] = "coe";
    full[35] = "1.5  2 -3";
    MeasurementRecord pairs = Named("P");
    pairs[34] = "PRS";
    pairs[35] = "0 1 2";  // the last pair has no Y
    MeasurementRecord other = Named("D");
    other[34] = "XYZ";
    other[35] = "1 2";
    const struct {
        const char* name;
        MeasurementRecord record;
        std::string text;
    } cases[] = {
        {"name only", Named("N"), "Name: N\n"},
        {"every part", full,
         "Name: T1\nBitMask: FF00\nParity: EV Measurement Transfer Order: M \nDescription: Temperature\nUnits: DEG"
         "\nInput Format: UNS\nConversion Type: Coefficients\n\nConverstion Data:\n\n\tc(0): 1.5\n\tc(1): 2\n\tc(2): -3\n"},
        {"pairs", pairs, "Name: P\nConversion Type: Pair Sets\n\nConverstion Data:\n\n\tX(1): 0\tY(1): 1\n\tX(2): 2"},
        {"unknown type", other, "Name: D\nConversion Type: XYZ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildMeasurementDetails(c.record), c.text) << c.name;
}

TEST(DatabaseViewerDetails, PairSetsAreCutAfterTwenty)
{
    MeasurementRecord record = Named("P");
    record[34] = "PRS";
    record[35] = PairValues(20);
    const std::string twenty = BuildMeasurementDetails(record);
    EXPECT_NE(twenty.find("\tX(20): 20\tY(20): 200\n"), std::string::npos);
    EXPECT_EQ(twenty.find("Truncated"), std::string::npos);
    record[35] = PairValues(21);
    const std::string more = BuildMeasurementDetails(record);
    EXPECT_EQ(more.find("X(21)"), std::string::npos);
    EXPECT_TRUE(more.ends_with("\tY(20): 200\n\n\t(Truncated)")) << more;
}

TEST(DatabaseViewerPlacement, StoredValuesWithinTheScreen)
{
    TempDir dir;
    IniFile ini(dir.File("vexa.ini"));
    EXPECT_FALSE(ReadViewerPlacement(ini, 1920, 1080).has_value());  // nothing stored
    SaveViewerPlacement(ini, {-40, 30, 300, 500});
    const std::optional<ViewerPlacement> placed = ReadViewerPlacement(ini, 1920, 1080);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->x, 40);  // a negative position is used as its absolute value
    EXPECT_EQ(placed->y, 30);
    EXPECT_EQ(placed->width, 300);
    EXPECT_EQ(placed->height, 500);
    EXPECT_EQ(ini.GetText(kSectionViewMdb, "X", ""), "-40");
    // Any value beyond the screen discards all four.
    for (const ViewerPlacement& beyond : {ViewerPlacement{2000, 0, 300, 500}, ViewerPlacement{0, 0, 300, 1100}}) {
        SaveViewerPlacement(ini, beyond);
        EXPECT_FALSE(ReadViewerPlacement(ini, 1920, 1080).has_value());
    }
}

}  // namespace
}  // namespace vexa
