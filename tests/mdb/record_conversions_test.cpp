// tests/mdb/record_conversions_test.cpp: conversion data text into store keys and back, and a record's
// conversion made into a store entry.
#include "mdb/record_conversions.h"

#include <gtest/gtest.h>

#include "conversion/conversion_fixture.h"
#include "conversion/conversion_store.h"
#include "mdb/measurement_db.h"
#include "platform/ini_file.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using RecordConversions = test::ConversionTest;

// Each row gives a type, its data text, the expected result and the keys to look up. An expected
// "" also matches a key that is absent, since "" is the default passed to the read. CO\N holds the
// highest coefficient number, 2 for three coefficients, while PS\N and DIC\N count pairs: "0 1
// 100" makes two pairs, the second with an empty PS4-2.
TEST_F(RecordConversions, DataTextOfEachTypeBecomesItsKeys)
{
    const struct {
        const char* type;
        const char* data;
        bool written;
        std::vector<std::pair<const char*, const char*>> keys;
    } cases[] = {
        {"COE", "1.0 0.5 0.25", true, {{"CO", "1.0"}, {"CO-1", "0.5"}, {"CO-2", "0.25"}, {"CO\\N", "2"}, {"DCT", "COE"}}},
        {"PRS", "0 1 100", true, {{"PS3-1", "0"}, {"PS4-1", "1"}, {"PS3-2", "100"}, {"PS4-2", ""}, {"PS\\N", "2"}}},
        {"DIS", "0 Valve_Closed 1 Valve_Open", true,
         {{"DICC-1", "0"}, {"DICP-1", "Valve Closed"}, {"DICC-2", "1"}, {"DICP-2", "Valve Open"}, {"DIC\\N", "2"}}},
        {"DIS", "0=\"Valve Closed\" 1=\"Valve Open\"", true,
         {{"DICC-1", "0"}, {"DICP-1", "Valve Closed"}, {"DICC-2", "1"}, {"DICP-2", "Valve Open"}, {"DIC\\N", "2"}}},
        {"OTH", "any text", true, {{"OTH", "any text"}, {"DCT", "OTH"}}},
        {"DER", "A+B", true, {{"DPA", "A+B"}}},
        {"NON", "1 2", false, {{"DCT", ""}}},
        {"COE", "   ", false, {{"CO", ""}, {"DCT", ""}}},
    };
    const std::string path = StorePath(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data);
        // All rows share the name M1, so keys left by the row before, such as DCT, would spoil the
        // rows that expect nothing to be written.
        DeleteConversion("M1");
        EXPECT_EQ(ApplyConversionDataString(nullptr, "M1", c.type, c.data, path), c.written);
        for (const auto& [key, value] : c.keys)
            EXPECT_EQ(ReadConversionValue("M1", key, "", path), value) << key;
    }
    EXPECT_FALSE(ApplyConversionDataString(nullptr, "M1", "COE", "", path));
}

TEST_F(RecordConversions, KeysBecomeDataTextAgain)
{
    const std::string path = StorePath(0);
    WriteConversionValue("M1", "CO", "1.5", path);
    WriteConversionValue("M1", "CO-1", "2.5", path);
    WriteConversionValue("M1", "CO-3", "9", path);  // after a gap: not taken
    // Reading stops at the first missing number: CO-2 is absent, so CO-3 is left out. Each
    // coefficient is followed by a blank, the last one too.
    EXPECT_EQ(BuildConversionDataString("M1", "COE", path), "1.5 2.5 ");
    ASSERT_TRUE(ApplyConversionDataString(nullptr, "M2", "DIS", "0=\"Valve Closed\" 1=\"Open\"", path));
    // Blanks separate codes from labels in the text, so a blank inside a label is written as an
    // underscore; reading turns it back, and the two forms of DIS text give the same keys.
    EXPECT_EQ(BuildConversionDataString("M2", "DIS", path), "0 Valve_Closed 1 Open");
    ASSERT_TRUE(ApplyConversionDataString(nullptr, "M3", "PRS", "0 1 100 200", path));
    EXPECT_EQ(BuildConversionDataString("M3", "PRS", path), "0 1 100 200 ");
    EXPECT_EQ(BuildConversionDataString("M3", "NON", path), "");
    ASSERT_TRUE(ApplyConversionDataString(nullptr, "M5", "SP", "special text", path));
    EXPECT_EQ(ReadConversionValue("M5", "DCT", "", path), "SP");
    EXPECT_EQ(BuildConversionDataString("M5", "SP", path), "special text");
    WriteConversionValue("M4", "DIC\\N", "99999999999", path);  // a count from a file is bounded
    // The stored count is far above what 32 bits hold and M4 has no pairs behind it, so the text
    // must come out empty.
    EXPECT_EQ(BuildConversionDataString("M4", "DIS", path), "");
}

TEST_F(RecordConversions, RecordConversionBecomesAnEntryOnlyWhenThereIsNone)
{
    test::TempDir dir;
    const std::string database = dir.File("db.xml");
    {
        // The block ends the life of db before the database is opened again by path. Save is not
        // called here, so the record has to be in the file once db is gone.
        MeasurementDb db(kDatabaseXml);
        ASSERT_TRUE(db.Open(nullptr, database));
        MeasurementRecord record;
        record[0] = "TEMP1";
        record[15] = "RTD";
        record[27] = "DEG C";
        record[34] = "COE";
        record[35] = "0.0 1.5";
        ASSERT_TRUE(db.Put(record));
    }
    ASSERT_TRUE(CreateConversionFromDatabase(nullptr, "TEMP1", kDatabaseXml, database));
    std::string path;
    ASSERT_TRUE(FindConversionFile("TEMP1", &path));
    EXPECT_EQ(ReadConversionValue("TEMP1", "TRD1", "", path), "RTD");
    EXPECT_EQ(ReadConversionValue("TEMP1", "MN3", "", path), "DEG C");
    EXPECT_EQ(ReadConversionValue("TEMP1", "CO-1", "", path), "1.5");
    EXPECT_EQ(ReadConversionValue("TEMP1", "Chg", "", path), "1");
    // Changes a value that came from the record, so that a second conversion overwriting the entry
    // would show up as "RTD" again.
    WriteConversionValue("TEMP1", "TRD1", "mine", path);
    EXPECT_FALSE(CreateConversionFromDatabase(nullptr, "TEMP1", kDatabaseXml, database));  // has an entry
    EXPECT_EQ(ReadConversionValue("TEMP1", "TRD1", "", path), "mine");
    EXPECT_FALSE(CreateConversionFromDatabase(nullptr, "ABSENT", kDatabaseXml, database));
}

}  // namespace
}  // namespace vexa

#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/word_frame_lists.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Gives each test an 8 by 4 format and an XML database in which WORD is the root of BIT1, BIT2 and
// PART. The tests pass the database path, not an open object, to AutoAddRootAndChildren and then
// compare the names in the cell.
class AutoAddTest : public PcmTest {
protected:
    void SetUp() override
    {
        PcmTest::SetUp();
        ResetConversionStore();
        MakeFormat(8, 4);
        database_ = dir_.File("db.xml");
        MeasurementDb db(kDatabaseXml);
        ASSERT_TRUE(db.Open(nullptr, database_));
        // A failed ASSERT_TRUE returns from this lambda only, not from SetUp, so the later records
        // are still tried.
        const auto put = [&db](const char* name, const char* root, const char* parity) {
            MeasurementRecord record;
            record[0] = name;
            record[1] = root;
            record[3] = "FW";
            record[6] = parity;
            record[34] = "COE";
            record[35] = "1 2";
            ASSERT_TRUE(db.Put(record));
        };
        put("WORD", "", "EV");
        put("BIT1", "WORD", "OD");
        put("BIT2", "WORD", "NO");
        // Root words are compared by letter case, unlike names in the index, so BIT3 must not
        // appear in any of the expected cells.
        put("BIT3", "word", "NO");  // root word in other letter case: not a child
        put("PART", "WORD", "NO");
        // Has to come before the tests run, as they reach these records through the file.
        ASSERT_TRUE(db.Save());
    }
    // Walks the chain of locations from the cell's first one, so the result shows their order as
    // well as their names; an empty cell gives an empty list.
    [[nodiscard]] std::vector<std::string> CellNames(int fwp, int frame) const
    {
        std::vector<std::string> names;
        for (const MeasurementLocation* location = GetCell(fwp, frame); location; location = location->next.get())
            names.push_back(location->name);
        return names;
    }
    TempDir dir_;
    std::string database_;
};

TEST_F(AutoAddTest, RootTakesTheMeasurementsPlaceAndChildrenFollow)
{
    MeasurementLocation* placed = AddLocationToCell(nullptr, 3, 1);
    ASSERT_NE(placed, nullptr);
    placed->name = "PART";
    placed->locationType = "MF";
    MeasurementLocation* elsewhere = AddLocationToCell(nullptr, 5, 1);
    elsewhere->name = "BIT2";  // already in the format: not added again
    // The two flags ask for the root word and for the children, here the root alone. The blanks
    // after "MF" do not matter, the result is the number of measurements added, and WORD goes in
    // front of PART.
    EXPECT_EQ(AutoAddRootAndChildren(nullptr, "PART", "MF  ", 3, 1, true, false, kDatabaseXml, database_), 1);
    EXPECT_EQ(CellNames(3, 1), (std::vector<std::string>{"WORD", "PART"}));
    // Parity and bit mask come from slots 6 and 3 of WORD's record.
    EXPECT_EQ(GetCell(3, 1)->parity, "EV");
    EXPECT_EQ(GetCell(3, 1)->bitMask, "FW");
    std::string path;
    // Adding a measurement also makes a conversion entry from its record, here the COE data "1 2".
    EXPECT_TRUE(FindConversionFile("WORD", &path));
    // Of the records with root WORD, PART is in the cell and BIT2 sits at word 5, which leaves
    // BIT1 as the one added, at the end of the chain.
    EXPECT_EQ(AutoAddRootAndChildren(nullptr, "WORD", "MF", 3, 1, false, true, kDatabaseXml, database_), 1);
    EXPECT_EQ(CellNames(3, 1), (std::vector<std::string>{"WORD", "PART", "BIT1"}));
    // The root WORD is present by now and no record names PART as its root, so asking for both
    // adds nothing.
    EXPECT_EQ(AutoAddRootAndChildren(nullptr, "PART", "MF", 3, 1, true, true, kDatabaseXml, database_), 0);
}

// Words added beside a word/frame measurement are word/frame measurements of the cell (every minor frame of
// a data word), registered as measurements of the stream.
TEST_F(AutoAddTest, WordFrameWordsGetALocationOfTheirCell)
{
    // Names registered by another test would affect the link numbers checked below; the reset at
    // the end does the same for tests that follow.
    ResetMeasurementNameRegistry();
    MeasurementLocation* placed = AddLocationToCell(nullptr, 3, 1);
    ASSERT_NE(placed, nullptr);
    placed->name = "PART";
    placed->locationType = "WDFR";
    EXPECT_EQ(AutoAddRootAndChildren(nullptr, "PART", "WDFR", 3, 1, true, false, kDatabaseXml, database_), 1);
    // Gives 2, not 1 as in the test before, because here BIT2 is not placed anywhere else in the
    // format.
    EXPECT_EQ(AutoAddRootAndChildren(nullptr, "WORD", "WDFR", 3, 1, false, true, kDatabaseXml, database_), 2);
    EXPECT_EQ(CellNames(3, 1), (std::vector<std::string>{"WORD", "PART", "BIT1", "BIT2"}));
    for (const char* name : {"WORD", "BIT1", "BIT2"}) {
        SCOPED_TRACE(name);
        const MeasurementLocation* added = FindLocationInCell(3, 1, name);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->locationType, "WDFR");
        const WordFrameDefinition* definition = GetWordFrameDefinition(added->wordFrameIndex);
        ASSERT_NE(definition, nullptr);
        ASSERT_EQ(definition->locations.size(), 1u);
        ASSERT_EQ(definition->locations[0].fragments.size(), 1u);
        const WordFrameFragment& f = definition->locations[0].fragments[0];
        // Start and end word are both 3 with interval 0, so the fragment stays on one word; frames
        // run from 1 to 4 in steps of 1, the whole depth of the format made in SetUp.
        EXPECT_EQ(std::vector<int>({f.startWord, f.wordInterval, f.endWord, f.startFrame, f.frameInterval, f.endFrame}),
                  std::vector<int>({3, 0, 3, 1, 1, 4}));
        EXPECT_EQ(f.bitMask, "FW");
        EXPECT_EQ(MeasurementNameLinkNumber(name), 1);
    }
    EXPECT_EQ(FindLocationInCell(3, 1, "PART")->wordFrameIndex, 0);  // the measurement keeps its own (none here)
    ResetMeasurementNameRegistry();
}

// A measurement kept as it stands is in no cell, but the save writes it: no root word or child of its name is
// added beside it.
TEST_F(AutoAddTest, NamesOfMeasurementsKeptAsTheyStandAreNotAddedAgain)
{
    MeasurementLocation* placed = AddLocationToCell(nullptr, 3, 1);
    ASSERT_NE(placed, nullptr);
    placed->name = "PART";
    placed->locationType = "MF";
    // Both entries differ in letter case from the records' WORD and BIT1 and still block them, so
    // kept names are matched without regard to case.
    ThePcmStream().keptNames = {"word", "Bit1"};
    EXPECT_EQ(AutoAddRootAndChildren(nullptr, "PART", "MF", 3, 1, true, false, kDatabaseXml, database_), 0);
    // WORD itself was not added, yet its children can still be asked for by name: BIT1 is kept,
    // PART is in the cell, and BIT2 remains.
    EXPECT_EQ(AutoAddRootAndChildren(nullptr, "WORD", "MF", 3, 1, false, true, kDatabaseXml, database_), 1);
    EXPECT_EQ(CellNames(3, 1), (std::vector<std::string>{"PART", "BIT2"}));
}

TEST_F(AutoAddTest, OtherLocationTypesAreRefused)
{
    FakeUserInteraction ui;
    // One message is expected for the two calls; the second asks for neither root nor children and
    // also returns 0.
    ui.Expect("Unable to add 'Root Word' or 'Children' definitions for 'PART'");
    EXPECT_EQ(AutoAddRootAndChildren(&ui, "PART", "MFSC", 3, 1, true, true, kDatabaseXml, database_), 0);
    EXPECT_EQ(AutoAddRootAndChildren(&ui, "PART", "MFSC", 3, 1, false, false, kDatabaseXml, database_), 0);
}

}  // namespace
}  // namespace vexa::test

namespace vexa {
namespace {

// Checks the way back: cell values and the stored conversion are merged into a database record,
// first over an existing line, then as a new one.
TEST_F(RecordConversions, DataWordStoredWithItsConversion)
{
    test::TempDir dir;
    const std::string database = dir.File("db.vxb");
    // TEMP1 is the second line and already has slots 1 and 2 filled. The update must find it by
    // name, keep KEEPROOT, which the data word does not supply, and replace 8 with 12.
    test::WriteFileBytes(database, "OTHER;x\r\nTEMP1;KEEPROOT;8\r\n");
    std::string path;
    ASSERT_FALSE(FindConversionFile("TEMP1", &path));  // names the file a new entry goes into
    WriteConversionValue("TEMP1", "TRD4", "UNCL", path);
    // 40 digits are more than slot 28 takes; the record is expected to hold the first 32.
    WriteConversionValue("TEMP1", "MOT2", std::string(40, '9'), path);
    WriteConversionValue("TEMP1", "DCT", "COE", path);
    WriteConversionValue("TEMP1", "CO", "0.5", path);
    WriteConversionValue("TEMP1", "CO-1", "2", path);
    DataWordValues values{"12", "a", true, "MSB", "L", "EVEN"};
    ASSERT_TRUE(UpdateDatabaseFromDataWord(nullptr, "TEMP1", values, 2007, kDatabaseTextV2, database));
    MeasurementDb db(kDatabaseTextV2);
    ASSERT_TRUE(db.Open(nullptr, database));
    MeasurementRecord record;
    const std::string name = "TEMP1";
    // With a name given, Get searches for that record and passes over OTHER; with null it would
    // read the next one.
    ASSERT_TRUE(db.Get(&name, record));
    EXPECT_EQ(record[1], "KEEPROOT");
    EXPECT_EQ(record[2], "12");
    // The mask "a" is stored in binary, 1010.
    EXPECT_EQ(record[3], "1010");
    // Longer words are cut to the database's short forms: MSB becomes M and EVEN becomes EV.
    EXPECT_EQ(record[4], "M");
    EXPECT_EQ(record[6], "EV");
    // The conversion holds UNCL, which edition 2007 limits to two characters; the field table test
    // shows a limit of 4 for 1996.
    EXPECT_EQ(record[18], "UN");  // two characters after 1996
    EXPECT_EQ(record[28], std::string(32, '9'));
    EXPECT_EQ(record[34], "COE");
    EXPECT_EQ(record[35], "0.5 2");  // the reader trims the writer's last blank

    // A measurement the database does not hold yet, without a conversion: added, naming itself as root.
    ASSERT_TRUE(UpdateDatabaseFromDataWord(nullptr, "NEW1", values, 1996, kDatabaseTextV2, database));
    const std::string added = "NEW1";
    // NEW1 was written by a separate call while db was open, so the search starts over from the
    // first record.
    db.Restart();
    ASSERT_TRUE(db.Get(&added, record));
    EXPECT_EQ(record[1], "NEW1");
    // With no conversion entry the type is written as NON, the type for which
    // ApplyConversionDataString writes no keys.
    EXPECT_EQ(record[34], "NON");
}

}  // namespace
}  // namespace vexa
