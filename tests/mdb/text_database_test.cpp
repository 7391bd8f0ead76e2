// tests/mdb/text_database_test.cpp: the text forms: line layout, reading by name, rewriting, checking.
#include "mdb/text_database.h"

#include <gtest/gtest.h>

#include "document/app_globals.h"
#include "document/work_folder.h"
#include "mdb/record_samples.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/progress_pacing.h"
#include "toolkit/small_utilities.h"

namespace vexa {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Writes the bytes exactly as given, so each test decides its own line ends. The name is fixed: a
// second call with the same directory puts new contents under the same path, so a database opened
// on the earlier contents should be gone by then.
std::string MakeDatabase(const TempDir& dir, const std::string& bytes)
{
    const std::string path = dir.File("db.vxb");
    WriteFileBytes(path, bytes);
    return path;
}

// SampleText never yields ';', a line end or a blank at either end. The text form would change
// such characters, and the comparison of whole records would then fail.
TEST(TextDatabase, TwentyThousandRecordsRoundTripInBothVersions)
{
    for (const int version : {kDatabaseTextV1, kDatabaseTextV2}) {
        SCOPED_TRACE(version);
        TempDir dir;
        const std::string path = MakeDatabase(dir, "");
        // Slots 7 to 14 are filled for version 2 only. Version 1 drops them, so a filled one would
        // come back empty and differ.
        const std::vector<MeasurementRecord> records = test::SampleRecords(20000, version == kDatabaseTextV2);
        {
            // The block ends this object before the file is opened again. Save is not called, so
            // the test also shows that appended records reach the file without it.
            TextMeasurementDatabase db(version);
            ASSERT_TRUE(db.Open(path));
            for (const MeasurementRecord& record : records)
                ASSERT_TRUE(db.Append(record));
        }
        TextMeasurementDatabase db(version);
        ASSERT_TRUE(db.Open(path));
        MeasurementRecord read;
        int fields = 0;
        for (const MeasurementRecord& record : records) {
            ASSERT_TRUE(db.Get(nullptr, read, &fields));
            ASSERT_EQ(read, record) << record.Name();
            ASSERT_EQ(fields, GetDatabaseFieldCount(version));
        }
        // One read past the last record has to fail, which shows that no extra line was written.
        EXPECT_FALSE(db.Get(nullptr, read));
    }
}

// Version 2 writes all 36 slots, with 35 separators. Version 1 leaves out slots 7 to 14, so 28
// fields and 27 separators remain.
TEST(TextDatabase, LineLayoutOfBothVersions)
{
    MeasurementRecord record;
    record[0] = "TEMP1";
    record[2] = "12";
    record[3] = "FW";
    record[4] = "M";
    record[6] = "NO";
    record[34] = "COE";
    record[35] = "0.0 1.5";
    EXPECT_EQ(FormatTextRecordLine(record, kDatabaseTextV2), "TEMP1;;12;FW;M;;NO;;;;;;;;;;;;;;;;;;;;;;;;;;;;COE;0.0 1.5");
    record[9] = "RT";  // 1553 data: version 1 has no place for it
    record[28] = "-5";
    const std::string v1 = FormatTextRecordLine(record, kDatabaseTextV1);
    EXPECT_EQ(std::count(v1.begin(), v1.end(), ';'), 27);
    MeasurementRecord read;
    EXPECT_EQ(ParseTextRecordLine(v1, kDatabaseTextV1, read), 28);
    EXPECT_EQ(read[9], "");
    // Slot 28 lies beyond the eight omitted slots, so its value returns to the right place only if
    // writing and reading skip the same ones.
    EXPECT_EQ(read[28], "-5");
    // The one value version 1 lost is put back, so that the comparison covers every other slot.
    read[9] = "RT";
    EXPECT_EQ(read, record);
}

// A ';' becomes a comma, and CR and LF become one blank each, hence the two blanks before "three".
// The count stays 36 and slot 35 keeps its value.
TEST(TextDatabase, SeparatorsAndLineEndsInsideAFieldCannotMoveTheOtherFields)
{
    MeasurementRecord record;
    record[0] = "A";
    record[26] = "one;two\r\nthree";
    record[35] = "last";
    MeasurementRecord read;
    EXPECT_EQ(ParseTextRecordLine(FormatTextRecordLine(record, kDatabaseTextV2), kDatabaseTextV2, read), 36);
    EXPECT_EQ(read[26], "one,two  three");
    EXPECT_EQ(read[35], "last");
}

TEST(TextDatabase, FieldsAreTrimmedShortLinesFillEmptyAndLongOnesAreCut)
{
    MeasurementRecord read;
    EXPECT_EQ(ParseTextRecordLine("A;B", kDatabaseTextV2, read), 2);
    EXPECT_EQ(read[0], "A");
    EXPECT_EQ(read[1], "B");
    EXPECT_EQ(read[2], "");
    // Four separators make five fields, the empty ones included.
    EXPECT_EQ(ParseTextRecordLine(" N ;;;; M ", kDatabaseTextV2, read), 5);
    EXPECT_EQ(read[0], "N");
    EXPECT_EQ(read[4], "M");
    std::string longLine = "X";
    for (int i = 0; i < 40; ++i)
        longLine += ";v" + std::to_string(i);
    // The result counts the fields on the line, not those kept: X and v0 to v39 make 41. X takes
    // slot 0, so v34 lands in slot 35, the last one stored.
    EXPECT_EQ(ParseTextRecordLine(longLine, kDatabaseTextV2, read), 41);
    EXPECT_EQ(read[35], "v34");
    EXPECT_EQ(read[36], "");
}

// The search by name starts after the record read last. "temp1" differs in case and is passed
// over, while "TEMP1 " matches because fields are trimmed. The empty second line is no obstacle.
TEST(TextDatabase, ReadingByNameIsExactWrapsOnceAndKeepsNoLineEnd)
{
    TempDir dir;
    const std::string path = MakeDatabase(dir, "temp1;a\r\n\r\nTEMP1 ;b;x\r\nOTHER;c\r\nTEMP1;d");
    TextMeasurementDatabase db(kDatabaseTextV2);
    ASSERT_TRUE(db.Open(path));
    MeasurementRecord record;
    const std::string name = "TEMP1";
    ASSERT_TRUE(db.Get(&name, record));
    EXPECT_EQ(record[1], "b");
    ASSERT_TRUE(db.Get(&name, record));
    EXPECT_EQ(record[1], "d");  // the last line, without a line end
    ASSERT_TRUE(db.Get(&name, record));
    EXPECT_EQ(record[1], "b");  // wrapped to the start
    ASSERT_TRUE(db.Get(nullptr, record));
    EXPECT_EQ(record.Name(), "OTHER");  // reading goes on after the record found
    const std::string absent = "NONE";
    // A search that finds nothing ends after one round and leaves the record empty, not holding
    // the last line it looked at.
    EXPECT_FALSE(db.Get(&absent, record));
    EXPECT_EQ(record.Name(), "");
}

// Unlike reading by name, Delete and Replace ignore case, and one Delete removes every matching
// line. Changes stay in the object until Save.
TEST(TextDatabase, DeleteAndReplaceIgnoreCaseAndKeepOtherLinesAsTheyWere)
{
    TempDir dir;
    // The line of B holds more fields than version 2 has: it is kept as it was.
    const std::string b = "B;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;32;33;34;35;extra";
    const std::string path = MakeDatabase(dir, "TEMP1;x\r\n" + b + "\r\ntemp1;y\r\n");
    TextMeasurementDatabase db(kDatabaseTextV2);
    ASSERT_TRUE(db.Open(path));
    EXPECT_FALSE(db.Delete(""));  // an empty name is not "every record"
    ASSERT_TRUE(db.Delete("Temp1"));
    EXPECT_EQ(ReadFileBytes(path), "TEMP1;x\r\n" + b + "\r\ntemp1;y\r\n") << "changes reach the file at the save";
    ASSERT_TRUE(db.Save());
    EXPECT_EQ(ReadFileBytes(path), b + "\r\n");
    // No temporary file may remain beside the database after a save.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    MeasurementRecord record;
    record[0] = "b";
    record[1] = "new";
    // "b" matches the line of "B", so the long line is replaced whole, its extra field included.
    ASSERT_TRUE(db.Replace(record));
    ASSERT_TRUE(db.Save());
    EXPECT_EQ(ReadFileBytes(path), FormatTextRecordLine(record, kDatabaseTextV2) + "\r\n");
    record[0] = "C";
    ASSERT_TRUE(db.Replace(record));  // not there: added at the end
    MeasurementRecord read;
    // Reads after Restart already see the replaced and added records, although "C" has not been
    // saved yet.
    ASSERT_TRUE(db.Restart());
    ASSERT_TRUE(db.Get(nullptr, read));
    EXPECT_EQ(read.Name(), "b");
    ASSERT_TRUE(db.Get(nullptr, read));
    EXPECT_EQ(read.Name(), "C");
    ASSERT_TRUE(db.Delete("b"));
    ASSERT_TRUE(db.Delete("c"));
    ASSERT_TRUE(db.Save());
    EXPECT_EQ(ReadFileBytes(path), "");
    ASSERT_TRUE(db.Replace(record));  // into an empty file: the only line
    ASSERT_TRUE(db.Save());
    EXPECT_EQ(ReadFileBytes(path), FormatTextRecordLine(record, kDatabaseTextV2) + "\r\n");
    ASSERT_TRUE(db.DeleteAll());
    ASSERT_TRUE(db.Save());
    EXPECT_EQ(ReadFileBytes(path), "");
}

// An existing empty file does open, as the round trip above relies on; only the absent one is
// refused.
TEST(TextDatabase, OpenFailsForAMissingFile)
{
    TempDir dir;
    TextMeasurementDatabase db(kDatabaseTextV2);
    EXPECT_FALSE(db.Open(dir.File("absent.vxb")));
}

// Validate writes its findings to a file in the work folder, so that folder must exist before each
// test.
class TextDatabaseValidation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeWorkFolder(nullptr, "vexa-mdb-test", false)); }
    void TearDown() override { ResetWorkFolder(); }
    static std::string Log()
    {
        const std::string text = ReadTextFile(WorkFilePath("%s", "VEXA9TMP.TMP"));
        // Removed after reading, so that a case cannot pass on text an earlier one left.
        std::remove(WorkFilePath("%s", "VEXA9TMP.TMP").c_str());
        return text;
    }
};

// Validate gives 1 for a valid file and 0 once a problem is found. Each bad record is a copy of
// the good one with a single field changed, so the logged error can come only from that field.
TEST_F(TextDatabaseValidation, EachProblemIsLoggedAndAValidFileGivesOne)
{
    TempDir dir;
    MeasurementRecord good;
    good[0] = "OK";
    good[4] = "M";
    good[15] = std::string(40, 'T');  // no limit
    good[35] = std::string(300, 'c');  // the conversion data is not checked
    MeasurementRecord longName = good;
    longName[0] = std::string(33, 'N');
    MeasurementRecord parity = good;
    parity[6] = "ev";
    MeasurementRecord noName = good;
    noName[0] = "";
    // FormatTextRecordLine returns the line without its end, so CR LF is added here.
    const auto line = [](const MeasurementRecord& r) { return FormatTextRecordLine(r, kDatabaseTextV2) + "\r\n"; };
    {
        TextMeasurementDatabase db(kDatabaseTextV2);
        ASSERT_TRUE(db.Open(MakeDatabase(dir, line(good))));
        EXPECT_EQ(db.Validate(nullptr, 2011), 1);
        EXPECT_EQ(Log(), "");
    }
    const struct {
        std::string bytes;
        std::string logged;
    } cases[] = {
        {line(longName), "(Vexa Error #408)"},
        {line(parity), "(Vexa Error #409)"},
        {"A;B\r\n", "(measurement 'A') contains 2 fields."},
        {line(noName), "Line #2 of the VEXA Measurement Database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        TextMeasurementDatabase db(kDatabaseTextV2);
        ASSERT_TRUE(db.Open(MakeDatabase(dir, line(good) + c.bytes)));
        EXPECT_EQ(db.Validate(nullptr, 2011), 0);
        const std::string log = Log();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

TEST_F(TextDatabaseValidation, CancelLogsTheMessageAndStops)
{
    TempDir dir;
    TextMeasurementDatabase db(kDatabaseTextV2);
    // Both lines have two fields, which gave 0 in the test above. A result of 1 therefore shows
    // that neither was checked.
    ASSERT_TRUE(db.Open(MakeDatabase(dir, "A;B\r\nC;D\r\n")));
    test::FakeUserInteraction ui;
    ui.CancelAfterPolls(1);
    // Clears pacing state left by earlier tests, which could otherwise hold back the poll that
    // cancels.
    ResetOncePerSecond();
    EXPECT_EQ(db.Validate(&ui, 2011), 1);  // cancelled before the first line was checked
    EXPECT_NE(Log().find("(Vexa Error #411)"), std::string::npos);
}

}  // namespace
}  // namespace vexa
