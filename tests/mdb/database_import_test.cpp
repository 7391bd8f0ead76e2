// tests/mdb/database_import_test.cpp: splitting delimited lines, and importing each kind of file.
#include "mdb/database_import.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "mdb/dbase_samples.h"
#include "mdb/measurement_db.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Gathers the lines of a text by calling SplitDelimitedLine until it returns 0. The position is
// carried from call to call, so each call goes on where the one before it stopped. The one field
// list is reused for all lines, so the function must replace its contents: after "a,b", the line
// "lonely" has to give one field, not three.
std::vector<std::vector<std::string>> SplitAll(std::string_view text, char delimiter)
{
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields;
    size_t position = 0;
    while (SplitDelimitedLine(text, position, delimiter, &fields) > 0)
        lines.push_back(fields);
    return lines;
}

using Lines = std::vector<std::vector<std::string>>;

TEST(SplitDelimitedLine, TableOfCases)
{
    // Each row pairs a text with the fields it must split into. Quotes count only when they
    // enclose a whole field: "x,y" in quotes stays one field and loses them, while the inch mark
    // in 12" long is kept as a character. Blanks are trimmed outside quotes but kept inside, and a
    // delimiter at the very end adds one more empty field.
    const struct {
        const char* name;
        std::string text;
        char delimiter;
        // One inner list for each line that has content. An empty outer list means that the very
        // first call already returned 0.
        Lines lines;
    } cases[] = {
        {"plain", "a,b,c", ',', {{"a", "b", "c"}}},
        {"separator inside quotes", "a,\"x,y\",c", ',', {{"a", "x,y", "c"}}},
        {"every part quoted", "\"one\",\"two\"", ',', {{"one", "two"}}},
        {"odd quote is a character", "pipe,12\" long", ',', {{"pipe", "12\" long"}}},
        {"blanks around fields", "  a  ,   b ", ',', {{"a", "b"}}},
        {"blank inside quotes kept", "\" a b \",c", ',', {{"a b", "c"}}},
        {"empty fields", "a,,c,", ',', {{"a", "", "c", ""}}},
        {"line without the delimiter is one field", "a,b\nlonely\nc,d", ',', {{"a", "b"}, {"lonely"}, {"c", "d"}}},
        {"short and long lines", "a,b,c\nd\ne,f,g,h,i", ',', {{"a", "b", "c"}, {"d"}, {"e", "f", "g", "h", "i"}}},
        {"blank lines skipped", "\n\na,b\n   \n\nc,d\n", ',', {{"a", "b"}, {"c", "d"}}},
        {"CR LF and lone CR", "a,b\r\nc,d\re,f\r\n", ',', {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"last line without a line end", "a,b\nc,d", ',', {{"a", "b"}, {"c", "d"}}},
        {"tab", "a\tb c\t\"d\"", '\t', {{"a", "b c", "d"}}},
        {"other delimiter leaves commas", "a,b;c", ';', {{"a,b", "c"}}},
        {"empty text", "", ',', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitAll(c.text, c.delimiter), c.lines);
    }
    // A zero delimiter gives 0 even though the text holds a comma. No field list is passed here,
    // so the call has nowhere to store a field.
    size_t position = 0;
    EXPECT_EQ(SplitDelimitedLine("a,b", position, '\0', nullptr), 0);
}

TEST(ImportInputText, ByteOrderMarkMakesTheTextUtf8)
{
    // The literal is split after the mark because a hex escape takes in all hex digits that follow
    // it, and c, a and f are hex digits. With the mark, the two bytes C3 A9 are one UTF-8 letter
    // and become the single Windows-1252 byte E9; the mark itself is dropped.
    EXPECT_EQ(ImportInputText("\xEF\xBB\xBF" "caf\xC3\xA9,x"), "caf\xE9,x");
    EXPECT_EQ(ImportInputText("caf\xE9,x"), "caf\xE9,x");  // no mark: Windows-1252 as it is
}

// Every test gets its own temporary folder for inputs and outputs, and a work folder that is set
// up before it and reset after it.
class DatabaseImport : public ::testing::Test {
protected:
    // The work folder keeps an existing output database's backup while the import writes.
    void SetUp() override { ASSERT_TRUE(MakeWorkFolder(nullptr, "vexa-mdb-import-test", false)); }
    void TearDown() override { ResetWorkFolder(); }
    // Builds settings for an import from a file in the test folder to out.xml. The index in
    // sources is the slot of the record to fill; the text there says where the value comes from: a
    // field number for delimited files, a starting column for fixed columns, a column name for
    // dBase. An empty text leaves the slot without a source.
    ImportSettings Settings(const std::string& input, std::vector<std::string> sources) const
    {
        ImportSettings settings;
        settings.inputPath = dir_.File(input);
        settings.outputPath = dir_.File("out.xml");
        settings.layoutVersion = kDatabaseTextV2;
        settings.outputVersion = kDatabaseXml;
        settings.sources = std::move(sources);
        // Pads the short list of a test with empty entries up to 36 slots. Tests rely on this when
        // they set sources[26] or sizes[0] afterwards; without it those would index past the end.
        settings.sources.resize(36);
        settings.sizes.resize(36);
        settings.delimiter = ',';
        return settings;
    }
    // Reads a written database back through MeasurementDb, record by record until Get returns
    // false, so the tests check what a later reader sees and not the raw bytes. The version must
    // be the one the import wrote with; the default arguments match the values in Settings.
    std::vector<MeasurementRecord> Output(int version = kDatabaseXml, const std::string& name = "out.xml") const
    {
        MeasurementDb db(version);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(db.Open(nullptr, dir_.File(name)));
        std::vector<MeasurementRecord> records;
        MeasurementRecord record;
        while (db.Get(nullptr, record))
            records.push_back(record);
        return records;
    }
    // Keeps the order of the records, so comparing the names also checks the order in which they
    // were written or are returned.
    static std::vector<std::string> Names(const std::vector<MeasurementRecord>& records)
    {
        std::vector<std::string> names;
        for (const MeasurementRecord& record : records)
            names.push_back(record.Name());
        return names;
    }
    TempDir dir_;
};

TEST_F(DatabaseImport, DelimitedFileWithQuotesBomAndCrLf)
{
    // The input joins several hazards: a byte order mark, a comma inside quotes, a blank line, a
    // line with too few fields, a name that repeats in another case and a last line without a line
    // end.
    WriteFileBytes(dir_.File("in.csv"), "\xEF\xBB\xBF" "T1,\"word, length\",12\r\n\r\nT2,\"caf\xC3\xA9\"\r\nt1,dup,8\r\nT3");
    // Slot 0, the name, comes from field 1 and slot 2 from field 3. Field 2 goes to slot 26 below,
    // so the order of the fields in the file need not be that of the slots.
    ImportSettings settings = Settings("in.csv", {"1", "", "3"});
    settings.sources[26] = "2";
    const ImportResult result = ImportExternalFile(nullptr, ImportFileType::Delimited, settings);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.added, 3);
    // Names are compared without regard to case: t1 meets the T1 already imported and is refused,
    // so the first one wins. It is listed in its own spelling and not counted in added, which is
    // why four named lines give 3.
    EXPECT_EQ(result.notImported, std::vector<std::string>{"t1"});
    const std::vector<MeasurementRecord> records = Output();
    ASSERT_EQ(Names(records), (std::vector<std::string>{"T1", "T2", "T3"}));
    EXPECT_EQ(records[0][2], "12");
    EXPECT_EQ(records[0][26], "word, length");
    EXPECT_EQ(records[1][26], "caf\xE9");
    EXPECT_EQ(records[1][2], "");  // a short line leaves the field empty
}

TEST_F(DatabaseImport, DelimitedFieldsBeyondTheFirstLineAskFirst)
{
    // The first line has three fields, while slot 1 asks for field 5. This raises a question and
    // not a refusal, so both answers are tried on the same settings.
    WriteFileBytes(dir_.File("in.csv"), "A,B,C\nD,E,F\n");
    ImportSettings settings = Settings("in.csv", {"1", "5"});
    {
        // The block gives the first run a user interaction of its own, so its messages and
        // expectations do not mix with those of the second run.
        FakeUserInteraction ui;
        ui.Expect("There are only 3 fields found", Answer::No);
        const ImportResult result = ImportExternalFile(&ui, ImportFileType::Delimited, settings);
        EXPECT_FALSE(result.completed);
        // The question names the field number asked for together with the label of the slot it was
        // meant for.
        EXPECT_EQ(ui.Messages().at(0).text.find("Field #5 (Root Word Name)\n") != std::string::npos, true);
        // The answer No has to take effect before the output is created, not merely before records
        // are added.
        EXPECT_FALSE(std::filesystem::exists(settings.outputPath));
    }
    FakeUserInteraction ui;
    ui.Expect("There are only 3 fields found", Answer::Yes);
    const ImportResult result = ImportExternalFile(&ui, ImportFileType::Delimited, settings);
    EXPECT_EQ(result.added, 2);
    // After Yes the lines are imported all the same, and the slot whose field does not exist stays
    // empty.
    EXPECT_EQ(Output()[0][1], "");
}

// Slot 0 holds the name and is the one slot that must have a source here. Slot 1 does get one, so
// the refusal is about the missing name and not about an empty list of sources.
TEST_F(DatabaseImport, NameWithoutSourceIsRefused)
{
    WriteFileBytes(dir_.File("in.csv"), "A,B\n");
    FakeUserInteraction ui;
    ui.Expect("Measurement Name is a required field in the Vexa Database, and must be defined.");
    EXPECT_FALSE(ImportExternalFile(&ui, ImportFileType::Delimited, Settings("in.csv", {"", "1"})).completed);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("out.xml")));
}

// The report is built from an ImportResult alone, so the test fills one by hand and needs no file.
// A paragraph is added only for what happened: refused names one to a line after a tab, records
// without a name as a mere count.
TEST(ImportResultText, CountAndTheNamesNotImported)
{
    ImportResult result;
    result.added = 3;
    EXPECT_EQ(ImportResultText(result), "Conversion complete. 3 measurements were converted.");
    result.notImported = {"A", "b"};
    EXPECT_EQ(ImportResultText(result),
              "Conversion complete. 3 measurements were converted.\n\nThe following measurements were not imported into "
              "the database, because they already existed in the VEXA database, or were duplicates:\n\n\tA\n\tb\n");
    // Records without a name are counted, not dropped silently.
    result.notImported.clear();
    result.skipped = 79;
    EXPECT_EQ(ImportResultText(result), "Conversion complete. 3 measurements were converted.\n\n79 records were not "
                                        "imported, because their measurement name was empty.");
}

// SplitDelimitedLine skips blank lines, so this file gives no line at all. The import must refuse
// it instead of completing with zero records.
TEST_F(DatabaseImport, BlankDelimitedFileIsRefused)
{
    WriteFileBytes(dir_.File("in.csv"), "\r\n   \r\n");
    FakeUserInteraction ui;
    ui.Expect("Could not locate any delimiters in the import file.");
    EXPECT_FALSE(ImportExternalFile(&ui, ImportFileType::Delimited, Settings("in.csv", {"1"})).completed);
}

TEST_F(DatabaseImport, FixedColumnTableOfCases)
{
    // In each row the name takes columns 1 to 5 and the length columns 6 and 7, so "T1   08" gives
    // T1 and 08. The last row shows that a line is cut after 2047 characters and the rest is read
    // as a line of its own: the first piece gives LLLLL and LL, the rest gives T3 and 24.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> names;
        std::vector<std::string> lengths;
        // True when a field starts beyond the end of a line. "T2" ends at column 2, before column
        // 6, and brings the message. "T2" with five blanks is 7 characters long, so its length
        // field is there but blank, and no message comes.
        bool pastLine;
    } cases[] = {
        {"plain", "T1   08\nT2   16\n", {"T1", "T2"}, {"08", "16"}, false},
        {"CR LF", "T1   08\r\nT2   16\r\n", {"T1", "T2"}, {"08", "16"}, false},
        {"BOM", "\xEF\xBB\xBFT1   08\nT2   16", {"T1", "T2"}, {"08", "16"}, false},
        {"blank lines give no record", "T1   08\n\n   \nT2   16\n", {"T1", "T2"}, {"08", "16"}, false},
        {"short line: the field past its end is empty", "T1   08\nT2\n", {"T1", "T2"}, {"08", ""}, true},
        {"blank field is not carried from the line before", "T1   08\nT2     \n", {"T1", "T2"}, {"08", ""}, false},
        {"long line cut into pieces", std::string(2047, 'L') + "T3   24\n", {"LLLLL", "T3"}, {"LL", "24"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir_.File("in.prn"), c.text);
        // For fixed columns the sources are starting columns counted from 1. Each one needs an
        // entry in sizes at the same index, which the next lines give.
        ImportSettings settings = Settings("in.prn", {"1", "", "6"});
        settings.sizes[0] = "5";
        settings.sizes[2] = "2";
        FakeUserInteraction ui;
        if (c.pastLine)
            ui.Expect("because you requested fields that past the end of the line.");
        const ImportResult result = ImportExternalFile(&ui, ImportFileType::FixedColumn, settings);
        // A field past the end of a line is only reported. The import still completes, with that
        // value empty.
        EXPECT_TRUE(result.completed);
        const std::vector<MeasurementRecord> records = Output();
        EXPECT_EQ(Names(records), c.names);
        std::vector<std::string> lengths;
        for (const MeasurementRecord& record : records)
            lengths.push_back(record[2]);
        EXPECT_EQ(lengths, c.lengths);
    }
}

TEST_F(DatabaseImport, FixedColumnWithoutSizeIsRefusedBeforeTheOutputIsTouched)
{
    WriteFileBytes(dir_.File("in.prn"), "T1\n");
    // An output that already holds a record lets the end of the test tell a refusal made in time
    // from one made after the file was opened for writing.
    WriteFileBytes(dir_.File("out.xml"), "<Vexa><Measurement><Name>KEEP</Name></Measurement></Vexa>");
    ImportSettings settings = Settings("in.prn", {"1", "", "6"});
    settings.sizes[0] = "2";
    FakeUserInteraction ui;
    // The message counts entries from 1, so slot 2, which has a starting column but no size, is
    // entry #3.
    ui.Expect("Entry #3 in the list has a starting column of '6', but no Field Size was specified.");
    EXPECT_FALSE(ImportExternalFile(&ui, ImportFileType::FixedColumn, settings).completed);
    EXPECT_EQ(Names(Output()), std::vector<std::string>{"KEEP"});
}

TEST_F(DatabaseImport, DbaseRecordsMarkedDeletedAreSkippedAndNamesAppended)
{
    // Each row starts with the mark of the record: a blank for a live one, an asterisk for a
    // deleted one. GONE is therefore neither added nor listed as refused.
    WriteFileBytes(dir_.File("in.dbf"), test::MakeDbase({{"MNAME", 'C', 12}, {"WLEN", 'N', 2}, {"DESC", 'C', 20}},
                                                        {{' ', {"T1", "12", "caf\xE9"}},
                                                         {'*', {"GONE", "8", ""}},
                                                         {' ', {"keep", "16", ""}},
                                                         {' ', {"T2", " 4", ""}}}));
    WriteFileBytes(dir_.File("out.vxb"), "KEEP;x\r\n");
    // For dBase files the sources are column names, not numbers.
    ImportSettings settings = Settings("in.dbf", {"MNAME", "", "WLEN"});
    settings.sources[26] = "DESC";
    settings.outputPath = dir_.File("out.vxb");
    settings.outputVersion = kDatabaseTextV2;
    // The import appends, so KEEP stays first and takes part in the check for duplicates: "keep"
    // is refused because of a record that was in the database before.
    settings.overwrite = false;
    const ImportResult result = ImportExternalFile(nullptr, ImportFileType::Dbase, settings);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.notImported, std::vector<std::string>{"keep"});
    const std::vector<MeasurementRecord> records = Output(kDatabaseTextV2, "out.vxb");
    ASSERT_EQ(Names(records), (std::vector<std::string>{"KEEP", "T1", "T2"}));
    EXPECT_EQ(records[1][2], "12");
    EXPECT_EQ(records[1][26], "caf\xE9");
    // The numeric cell is padded on the left to its width of 2, and the blank is removed on the
    // way: " 4" arrives as "4".
    EXPECT_EQ(records[2][2], "4");
}

TEST_F(DatabaseImport, DbaseVersionOneLayoutPutsPositionSevenIntoSlotFifteen)
{
    WriteFileBytes(dir_.File("in.dbf"), test::MakeDbase({{"N", 'C', 4}, {"T", 'C', 4}}, {{' ', {"T1", "TT"}}}));
    // T is the eighth entry, at index 7. In the version 1 layout that position belongs to slot 15,
    // so the import has to shift it. The layout of the sources is separate from the form of the
    // output, which is XML here.
    ImportSettings settings = Settings("in.dbf", {"N", "", "", "", "", "", "", "T"});
    settings.layoutVersion = kDatabaseTextV1;
    ASSERT_EQ(ImportExternalFile(nullptr, ImportFileType::Dbase, settings).added, 1);
    EXPECT_EQ(Output()[0][15], "TT");
}

TEST_F(DatabaseImport, MalformedOrMismatchedDbaseChangesNothing)
{
    const std::string kept = "<Vexa><Measurement><Name>KEEP</Name></Measurement></Vexa>";
    std::string truncated = test::MakeDbase({{"MNAME", 'C', 12}}, {{' ', {"T1"}}, {' ', {"T2"}}});
    // A record takes 13 bytes, one for the mark and 12 for the name. Cutting 8 bytes off the end
    // breaks into the second record while the header still announces two.
    truncated.resize(truncated.size() - 8);
    const struct {
        const char* name;
        std::string bytes;
        // The second row asks for "mname" where the column is MNAME: column names are matched with
        // regard to case, unlike measurement names.
        std::vector<std::string> sources;
        const char* message;
    } cases[] = {
        {"records cut off", truncated, {"MNAME"}, "promises 2 records"},
        {"column not in the file", test::MakeDbase({{"MNAME", 'C', 12}}, {{' ', {"T1"}}}), {"mname"},
         "'mname' was not found in the Dbase file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir_.File("in.dbf"), c.bytes);
        // Both files are written anew for each row, so no row can depend on what the one before it
        // left.
        WriteFileBytes(dir_.File("out.xml"), kept);
        FakeUserInteraction ui;
        ui.Expect(c.message);
        ImportSettings settings = Settings("in.dbf", c.sources);
        EXPECT_FALSE(ImportExternalFile(&ui, ImportFileType::Dbase, settings).completed);
        // Compares bytes and not records, since a rewritten file could hold the same record and
        // still differ.
        EXPECT_EQ(ReadFileBytes(dir_.File("out.xml")), kept);
    }
}

// Where the import writes: a destination no file can be written at is refused with the reason and
// nothing is written anywhere; a good one holds the records afterwards. Every output form, from a
// delimited and a dBase input.
TEST_F(DatabaseImport, EveryDestinationIsWrittenOrRefusedWithItsReason)
{
    WriteFileBytes(dir_.File("in.csv"), "T1,12\nT2,16\n");
    WriteFileBytes(dir_.File("in.dbf"), test::MakeDbase({{"MNAME", 'C', 8}, {"WLEN", 'C', 2}},
                                                        {{' ', {"T1", "12"}}, {' ', {"T2", "16"}}}));
    // Serves as a path component that exists but is no folder.
    WriteFileBytes(dir_.File("plain"), "a file, not a folder");
    const struct {
        const char* what;
        std::string path;  // relative to the test folder; none for the empty path
        const char* reason;  // the refusal; none when the import succeeds
    } destinations[] = {
        {"no path", "", "No file was named for the database."},
        {"folder missing", "missing/out.db", "The folder '"},
        {"inside a file", "plain/out.db", "' is not a folder."},
        {"a folder", "sub", "It is a folder."},
        {"new file", "sub/out.db", nullptr},
    };
    std::filesystem::create_directory(dir_.File("sub"));
    // Lists everything below the test folder, so a stray file left anywhere by a refused import
    // shows up. The list is sorted because the iterator promises no order, and two lists could
    // otherwise differ without any change.
    const auto listing = [this] {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path()))
            files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    // Three output forms, two inputs and five destinations make 30 imports.
    for (const int version : {kDatabaseTextV1, kDatabaseTextV2, kDatabaseXml})
        for (const ImportFileType type : {ImportFileType::Delimited, ImportFileType::Dbase})
            for (const auto& d : destinations) {
                SCOPED_TRACE(FormatText("version %d, %s, %s", version, type == ImportFileType::Dbase ? "dBase" : "delimited",
                                        d.what));
                // The accepted destination exists after each round that reaches it. It is removed
                // so that the next round again writes a new file; removing a file that is not
                // there is no error.
                std::filesystem::remove(dir_.File("sub/out.db"));
                const bool dbase = type == ImportFileType::Dbase;
                ImportSettings settings = Settings(dbase ? "in.dbf" : "in.csv", {dbase ? "MNAME" : "1", "", dbase ? "WLEN" : "2"});
                // The form of the output follows from this version and not from the file name:
                // sub/out.db is written in all three forms.
                settings.outputVersion = version;
                // The empty path has to reach the import as it is and must not be joined to the
                // test folder.
                settings.outputPath = d.path.empty() ? std::string() : dir_.File(d.path);
                // Taken after the removal above and just before the import, so that any difference
                // comes from the import.
                const std::vector<std::string> before = listing();
                FakeUserInteraction ui;
                if (d.reason)
                    ui.Expect(d.reason);
                const ImportResult result = ImportExternalFile(&ui, type, settings);
                EXPECT_TRUE(ui.AllExpectationsMet());
                if (d.reason) {
                    EXPECT_FALSE(result.completed);
                    EXPECT_EQ(listing(), before);
                    continue;
                }
                EXPECT_TRUE(result.completed);
                EXPECT_EQ(result.added, 2);
                const std::vector<MeasurementRecord> records = Output(version, d.path);
                EXPECT_EQ(Names(records), (std::vector<std::string>{"T1", "T2"}));
            }
}

// An existing database that cannot take the import (a full disk, here a file-size limit), in every form,
// by Overwrite and by Append: the failure is reported as a save of that database with its reason (not as
// one that could not be created), the file is as it was (no records half added, none emptied away), and
// nothing is counted.
TEST_F(DatabaseImport, AFailedWriteIntoAnExistingDatabaseKeepsItAsItWas)
{
    std::string input;
    // The names alone take 200 * 13 = 2600 characters, more than the 2000 bytes of room that the
    // limit below leaves beyond the old file.
    for (int k = 0; k < 200; ++k)
        input += FormatText("IMPORTED_%04d,description %d\r\n", k, k);
    WriteFileBytes(dir_.File("in.csv"), input);
    for (const int version : {kDatabaseTextV1, kDatabaseTextV2, kDatabaseXml})
        for (const bool overwrite : {true, false}) {
            SCOPED_TRACE(FormatText("version %d, %s", version, overwrite ? "Overwrite" : "Append"));
            ImportSettings settings = Settings("in.csv", {"1"});
            settings.sources[26] = "2";
            settings.outputVersion = version;
            settings.overwrite = overwrite;
            settings.outputPath = dir_.File(version == kDatabaseXml ? "old.xml" : "old.vxb");
            // Both text versions and both modes share one file name, so each round starts by
            // emptying the file and then fills it with three records in its own form.
            WriteFileBytes(settings.outputPath, "");
            {
                // The block closes the database before its bytes are read and before the import
                // opens the same file.
                MeasurementDb db(version);
                ASSERT_TRUE(db.Open(nullptr, settings.outputPath));
                for (const char* name : {"OLD1", "OLD2", "OLD3"}) {
                    MeasurementRecord record;
                    record[kSlotName] = name;
                    ASSERT_TRUE(db.Put(record));
                }
                ASSERT_TRUE(db.Save());
            }
            const std::string before = ReadFileBytes(settings.outputPath);
            FakeUserInteraction ui;
            ui.Expect("Unable to save the measurement database '" + settings.outputPath + "'.\n\nReason: ");
            ImportResult result;
            {
                // The limit is measured from the saved file and lives only in this block, around
                // the import. The result is declared outside so that it can be checked afterwards.
                const test::FileSizeLimit full(before.size() + 2000);
                // Without a limit in force the import would succeed, and the checks below would
                // fail for a reason that has nothing to do with it.
                ASSERT_TRUE(full.Active());
                result = ImportExternalFile(&ui, ImportFileType::Delimited, settings);
            }
            EXPECT_TRUE(ui.AllExpectationsMet());
            // Exactly one message: the failed save must not bring a second report with it.
            ASSERT_EQ(ui.Messages().size(), 1u);
            EXPECT_NE(ui.Messages()[0].text.find("File too large"), std::string::npos) << ui.Messages()[0].text;
            EXPECT_FALSE(result.completed);
            // Records were accepted before the save failed, but none of them reached the file, so
            // the count has to be 0.
            EXPECT_EQ(result.added, 0);
            EXPECT_EQ(ReadFileBytes(settings.outputPath), before);
        }
}

// An import that adds nothing still leaves the database file it was asked to create.
TEST_F(DatabaseImport, NewDatabaseIsWrittenEvenWithoutRecords)
{
    WriteFileBytes(dir_.File("in.csv"), ",12\n");  // a line without a name
    for (const int version : {kDatabaseTextV2, kDatabaseXml}) {
        SCOPED_TRACE(version);
        // Removes the file of the round before; otherwise the check for existence would pass
        // without this import having written anything.
        std::filesystem::remove(dir_.File("out.xml"));
        ImportSettings settings = Settings("in.csv", {"1", "", "2"});
        settings.outputVersion = version;
        const ImportResult result = ImportExternalFile(nullptr, ImportFileType::Delimited, settings);
        EXPECT_TRUE(result.completed);
        EXPECT_EQ(result.added, 0);
        // The line has a value but an empty name. It counts as skipped, apart from the names
        // refused as duplicates.
        EXPECT_EQ(result.skipped, 1);
        EXPECT_TRUE(std::filesystem::exists(settings.outputPath));
        EXPECT_TRUE(Output(version).empty());
    }
}

// A dBase table marked with its code page: the letters are read in that code page; what Windows-1252
// cannot hold becomes '?' and is counted, and the report says so.
TEST_F(DatabaseImport, DbaseTextIsReadInTheTablesCodePage)
{
    const struct {
        const char* what;
        // Selects the code page the cells are decoded from. The same letter has different bytes:
        // byte 82 in DOS 437 is the accented e that Windows-1252 holds as E9.
        unsigned char driver;  // language driver byte
        std::string cell;
        // In the Cyrillic row the expected text is written as two literals, so that two question
        // marks and a hyphen do not form a trigraph.
        std::string imported;
        // Counts cells, while the next field counts letters. The Cyrillic cell has two letters
        // without a Windows-1252 form, so it gives 1 and 2; its last byte, AB, is the same
        // quotation mark in both code pages and is kept.
        int replacedValues;
        int replacedCharacters;
    } cases[] = {
        {"Windows-1252", 0x03, "caf\xE9", "caf\xE9", 0, 0},
        {"no mark: bytes as they are", 0x00, "\xE0\xEC", "\xE0\xEC", 0, 0},
        {"DOS 437", 0x01, "caf\x82 \x9C", "caf\xE9 \xA3", 0, 0},
        {"DOS 850", 0x02, "\x9D \xA0", "\xD8 \xE1", 0, 0},
        {"Windows-1251 Cyrillic", 0xC9, "\xE0\xEC-1 \xAB", "?" "?-1 \xAB", 1, 2},
        {"Windows-1250", 0xC8, "\x8A\xE8", "\x8A?", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string table = test::MakeDbase({{"MNAME", 'C', 8}, {"DESC", 'C', 12}},
                                            {{' ', {"T1", c.cell}}, {' ', {"T2", "plain"}}});
        // Byte 29 of a dBase header is the language driver. It is patched into the finished table
        // because the calls to MakeDbase here pass no driver.
        table[29] = static_cast<char>(c.driver);
        WriteFileBytes(dir_.File("in.dbf"), table);
        ImportSettings settings = Settings("in.dbf", {"MNAME"});
        settings.sources[26] = "DESC";
        const ImportResult result = ImportExternalFile(nullptr, ImportFileType::Dbase, settings);
        ASSERT_TRUE(result.completed);
        EXPECT_EQ(Output()[0][26], c.imported);
        EXPECT_EQ(result.replacedValues, c.replacedValues);
        EXPECT_EQ(result.replacedCharacters, c.replacedCharacters);
        const bool said = ImportResultText(result).find("imported as '?'") != std::string::npos;
        EXPECT_EQ(said, c.replacedValues > 0);
    }
}

TEST_F(DatabaseImport, RealCyrillicTableSaysWhatItCouldNotCarry)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("dbase");
    // The input name is a placeholder; the path is replaced below by a sample outside the test
    // folder, while the output still goes to out.xml there.
    ImportSettings settings = Settings("unused", {"RN"});
    settings.sources[26] = "NAME";
    settings.inputPath = test::AnchorPath("dbase/cp1251.dbf").string();
    const ImportResult result = ImportExternalFile(nullptr, ImportFileType::Dbase, settings);
    ASSERT_TRUE(result.completed);
    // The settings name no code page, so the number can only come from the table.
    EXPECT_EQ(result.codePage, 1251);
    EXPECT_GT(result.replacedValues, 0);
    // The counts are taken from the result and not fixed here; the test asks that the report
    // quotes the same two numbers.
    EXPECT_NE(ImportResultText(result).find(FormatText("%d values held %d characters of code page 1251", result.replacedValues,
                                                       result.replacedCharacters)),
              std::string::npos);
}

TEST_F(DatabaseImport, RealTableImportsItsLiveRecords)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("dbase");
    ImportSettings settings = Settings("unused", {"AFACCD"});
    settings.inputPath = test::AnchorPath("dbase/PYACFL.DBF").string();
    const ImportResult result = ImportExternalFile(nullptr, ImportFileType::Dbase, settings);
    EXPECT_TRUE(result.completed);
    // Each live record ends in exactly one of three groups: added, refused by name or skipped for
    // an empty name. The sum is therefore 15 however many names in the table repeat.
    EXPECT_EQ(result.added + static_cast<int>(result.notImported.size()) + result.skipped, 15);
}

}  // namespace
}  // namespace vexa
