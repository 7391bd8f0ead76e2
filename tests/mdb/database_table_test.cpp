// tests/mdb/database_table_test.cpp: the editor's table of records: columns by version, the check of
// discrete texts, sample entries, reading and writing the whole table, and the backup copy.
#include "mdb/database_table.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "mdb/database_settings.h"
#include "mdb/text_database.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/other_user.h"
#include "support/test_env.h"
#include "toolkit/guarded_file.h"

namespace vexa {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

MeasurementRecord Numbered()
{
    MeasurementRecord record;
    for (int slot = 0; slot < 36; ++slot)
        record[slot] = "F" + std::to_string(slot);
    return record;
}

TEST(DatabaseTable, ColumnsFollowTheVersionsLineLayout)
{
    const MeasurementRecord record = Numbered();
    const DatabaseRow v1 = RecordToRow(record, kDatabaseTextV1);
    ASSERT_EQ(v1.size(), 28u);
    EXPECT_EQ(v1[6], "F6");
    EXPECT_EQ(v1[7], "F15");  // no 1553 fields in version 1
    EXPECT_EQ(v1[27], "F35");
    MeasurementRecord back = RowToRecord(v1, kDatabaseTextV1);
    for (int slot = 7; slot <= 14; ++slot)
        EXPECT_EQ(back[slot], "") << slot;
    EXPECT_EQ(back[15], "F15");
    for (int version : {kDatabaseTextV2, kDatabaseXml}) {
        const DatabaseRow row = RecordToRow(record, version);
        ASSERT_EQ(row.size(), 36u);
        EXPECT_EQ(RowToRecord(row, version), record);
    }
}

TEST(DatabaseTable, DiscreteTextCheck)
{
    const struct {
        const char* type;
        const char* text;
        bool sound;
    } cases[] = {
        {"DIS", "0 OFF 1 ON_STATE", true},                  // the program's own form
        {"DIS", "0=\"Value0\" 1=\"Value1\"", true},          // the form the message shows
        {"dis", "0=\"Value0", false},                        // one equals sign, one quote
        {"DIS", "", true},
        {"COE", "0=\"", true},                               // only discrete texts are checked
    };
    for (const auto& c : cases) {
        MeasurementRecord record;
        record[kSlotEuType] = c.type;
        record[kSlotConversionData] = c.text;
        EXPECT_EQ(IsDiscreteTextSound(record), c.sound) << c.type << " " << c.text;
    }
    std::vector<DatabaseRow> rows(3, DatabaseRow(36));
    rows[2][34] = "DIS";
    rows[2][35] = "1=\"A";
    EXPECT_EQ(FindUnsoundRow(rows, kDatabaseTextV2), 2);
    rows.pop_back();
    EXPECT_EQ(FindUnsoundRow(rows, kDatabaseTextV2), -1);
}

TEST(DatabaseTable, SampleEntry)
{
    const MeasurementRecord record = SampleRecord(7);
    EXPECT_EQ(record[0], "Measurement_7");
    EXPECT_EQ(record[1], "Measurement_7");
    EXPECT_EQ(record[3], "FW");
    EXPECT_EQ(record[6], "DE");
    EXPECT_EQ(record[29], "65535.0");
    EXPECT_EQ(record[34], "COE");
    EXPECT_EQ(record[35], "1.0 0.01 0.02");
    EXPECT_EQ(record[2], "");
}

TEST(DatabaseTable, WritingTheTableReplacesTheFileAndReadsBackTheSame)
{
    for (int version : {kDatabaseTextV1, kDatabaseTextV2, kDatabaseXml}) {
        SCOPED_TRACE(version);
        TempDir dir;
        const std::string path = dir.File(version == kDatabaseXml ? "db.xml" : "db.vxb");
        WriteFileBytes(path, "");
        std::vector<DatabaseRow> rows = {RecordToRow(SampleRecord(2), version), RecordToRow(SampleRecord(1), version)};
        {
            MeasurementDb db(version);
            ASSERT_TRUE(db.Open(nullptr, path));
            MeasurementRecord old;
            old[0] = "OLD";
            ASSERT_TRUE(db.Put(old));
            test::FakeUserInteraction ui;
            ASSERT_TRUE(WriteDatabaseRows(db, rows, version, &ui));
            ASSERT_FALSE(ui.BusyTexts().empty());
            EXPECT_EQ(ui.BusyTexts().back(), "Saving Database (Entry #1: 50% complete)");
        }
        MeasurementDb db(version);
        ASSERT_TRUE(db.Open(nullptr, path));
        std::vector<DatabaseRow> read;
        ASSERT_TRUE(ReadDatabaseRows(db, version, nullptr, read));
        EXPECT_EQ(read, rows);
    }
}

TEST(DatabaseTable, ACancelWhileReadingStops)
{
    TempDir dir;
    const std::string path = dir.File("db.vxb");
    WriteFileBytes(path, FormatTextRecordLine(SampleRecord(1), kDatabaseTextV2) + "\r\n" +
                             FormatTextRecordLine(SampleRecord(2), kDatabaseTextV2) + "\r\n");
    MeasurementDb db(kDatabaseTextV2);
    ASSERT_TRUE(db.Open(nullptr, path));
    test::FakeUserInteraction ui;
    ui.CancelAfterPolls(1);
    std::vector<DatabaseRow> rows;
    EXPECT_FALSE(ReadDatabaseRows(db, kDatabaseTextV2, &ui, rows));
    EXPECT_EQ(rows.size(), 1u);
}

TEST(DatabaseTable, BackupCopyKeepsEveryByte)
{
    TempDir dir;
    const std::string bytes = std::string("A;B\r\n\0\xff", 7);
    WriteFileBytes(dir.File("db.vxb"), bytes);
    WriteFileBytes(dir.File("backup.tmp"), "longer old content");
    ASSERT_TRUE(CopyFileBytes(dir.File("db.vxb"), dir.File("backup.tmp")));
    EXPECT_EQ(ReadFileBytes(dir.File("backup.tmp")), bytes);
    WriteFileBytes(dir.File("empty.vxb"), "");
    ASSERT_TRUE(CopyFileBytes(dir.File("empty.vxb"), dir.File("backup.tmp")));
    EXPECT_EQ(ReadFileBytes(dir.File("backup.tmp")), "");
    EXPECT_FALSE(CopyFileBytes(dir.File("absent.vxb"), dir.File("backup.tmp")));
    EXPECT_FALSE(CopyFileBytes("", dir.File("backup.tmp")));
}

// A database that cannot be copied before it is written is reported with what keeps it from being read.
TEST(DatabaseTable, ACopyThatCannotBeMadeSaysWhy)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
    WriteFileBytes(dir.File("db.vxb"), "");
    EXPECT_EQ(DatabaseCopyFailureReason(dir.File("folder")), "It is a folder.");
    EXPECT_EQ(DatabaseCopyFailureReason(dir.File("pipe")), "It is not a regular file.");
    EXPECT_EQ(DatabaseCopyFailureReason("/dev/null"), "It is not a regular file.");
    EXPECT_EQ(DatabaseCopyFailureReason(dir.File("db.vxb")), "No copy of it could be kept while it is written.");
}

class DatabaseEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ASSERT_TRUE(MakeWorkFolder(nullptr, "vexa-mdb-table-test", false));
        globals_.databaseVersion = kDatabaseTextV2;
        globals_.databasePath = dir_.File("db.vxb");
        globals_.databaseEnabled = true;
    }
    void TearDown() override
    {
        ResetWorkFolder();
        ResetGlobals();
    }
    [[nodiscard]] static bool BackupExists() { return std::filesystem::exists(WorkFilePath("%s", kDatabaseBackupName)); }

    TempDir dir_;
    AppGlobals globals_;
};

// The end of the edit puts the file back only when a save of the table wrote to it (here one whose rows
// the file check refused); an edit that saved nothing writes nothing, so that records another program
// added meanwhile stay.
TEST_F(DatabaseEditing, LeavingPutsTheFileBackOnlyAfterTheTableWroteToIt)
{
    const std::string original = FormatTextRecordLine(SampleRecord(1), kDatabaseTextV2) + "\r\n";
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "a refused save" : "nothing saved, another program added a record");
        WriteFileBytes(globals_.databasePath, original);
        const std::string added = original + FormatTextRecordLine(SampleRecord(2), kDatabaseTextV2) + "\r\n";
        bool ran = false;
        EditMeasurementDatabase(nullptr, globals_, nullptr, [&] {
            ran = true;
            EXPECT_TRUE(BackupExists());
            if (!saved) {
                WriteFileBytes(globals_.databasePath, added);
                return;
            }
            std::vector<DatabaseRow> rows = {RecordToRow(SampleRecord(5), kDatabaseTextV2)};
            rows[0][6] = "XX";  // a parity the file check refuses
            test::FakeUserInteraction ui;
            ui.Expect("these changes have not been permanently saved");
            EXPECT_EQ(SaveDatabaseTable(&ui, globals_, rows), TableSaveResult::NotValid);
            EXPECT_NE(ReadFileBytes(globals_.databasePath), original);
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(ReadFileBytes(globals_.databasePath), saved ? original : added);
        EXPECT_FALSE(BackupExists());
    }
}

TEST_F(DatabaseEditing, AMissingFileSwitchesTheDatabaseOff)
{
    IniFile ini(dir_.File("vexa.ini"));
    test::FakeUserInteraction ui;
    ui.Expect("Unable to open measurement database");
    bool ran = false;
    EditMeasurementDatabase(&ui, globals_, &ini, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_FALSE(globals_.databaseEnabled);
    EXPECT_EQ(ini.GetText(kSectionVexa, kKeyMdbEnabled, ""), "0");
}

TEST_F(DatabaseEditing, SavingTheTable)
{
    const std::string original = FormatTextRecordLine(SampleRecord(9), kDatabaseTextV2) + "\r\n";
    WriteFileBytes(globals_.databasePath, original);
    std::vector<DatabaseRow> rows = {RecordToRow(SampleRecord(1), kDatabaseTextV2),
                                     RecordToRow(SampleRecord(2), kDatabaseTextV2)};
    rows[1][34] = "DIS";
    rows[1][35] = "0=\"OFF";
    EditMeasurementDatabase(nullptr, globals_, nullptr, [&] {
        // A discrete text that fails the check: the row is named and the file is not touched.
        test::FakeUserInteraction ui;
        ui.Expect("for measurement 'Measurement_2'");
        int row = -1;
        EXPECT_EQ(SaveDatabaseTable(&ui, globals_, rows, &row), TableSaveResult::UnsoundRow);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(ReadFileBytes(globals_.databasePath), original);
        // A row the file check refuses (a bad parity value): message 427, the backup stays.
        rows[1][35] = "0 OFF 1 ON";
        rows[0][6] = "XX";
        ui.Expect("these changes have not been permanently saved");
        EXPECT_EQ(SaveDatabaseTable(&ui, globals_, rows), TableSaveResult::NotValid);
        EXPECT_TRUE(BackupExists());
        rows[0][6] = "DE";
        EXPECT_EQ(SaveDatabaseTable(&ui, globals_, rows), TableSaveResult::Saved);
        EXPECT_FALSE(BackupExists());
    });
    EXPECT_EQ(ReadFileBytes(globals_.databasePath), FormatTextRecordLine(RowToRecord(rows[0], kDatabaseTextV2), kDatabaseTextV2) +
                                                        "\r\n" +
                                                        FormatTextRecordLine(RowToRecord(rows[1], kDatabaseTextV2), kDatabaseTextV2) +
                                                        "\r\n");
}

// A file that cannot take the table (a full disk, here a file-size limit): the failure is reported with its
// reason, the file is put back from the backup, nothing is claimed saved and the backup stays, so that the
// user's rows can be saved again. The text limit falls between two records, where the old file would have
// passed the check with the rows written so far.
TEST_F(DatabaseEditing, AWriteTheFileCannotTakeIsReportedAndTheFileKept)
{
    for (const int version : {kDatabaseTextV2, kDatabaseXml}) {
        SCOPED_TRACE(version);
        globals_.databaseVersion = version;
        globals_.databasePath = dir_.File(version == kDatabaseXml ? "full.xml" : "full.vxb");
        WriteFileBytes(globals_.databasePath, "");
        {
            MeasurementDb db(version);
            ASSERT_TRUE(db.Open(nullptr, globals_.databasePath));
            ASSERT_TRUE(WriteDatabaseRows(db, {RecordToRow(SampleRecord(1), version)}, version, nullptr));
        }
        const std::string original = ReadFileBytes(globals_.databasePath);
        std::vector<DatabaseRow> rows;
        std::string lines;
        for (int k = 1; k <= 400; ++k) {
            rows.push_back(RecordToRow(SampleRecord(k), version));
            lines += FormatTextRecordLine(SampleRecord(k), version) + "\r\n";
        }
        const std::size_t limit = version == kDatabaseXml ? original.size() + 2000 : lines.find('\n', 2000) + 1;
        EditMeasurementDatabase(nullptr, globals_, nullptr, [&] {
            test::FakeUserInteraction ui;
            ui.Expect("Unable to save the measurement database");
            TableSaveResult result = TableSaveResult::Saved;
            {
                const test::FileSizeLimit full(limit);
                ASSERT_TRUE(full.Active());
                result = SaveDatabaseTable(&ui, globals_, rows);
            }
            EXPECT_EQ(result, TableSaveResult::WriteFailed);
            EXPECT_TRUE(ui.AllExpectationsMet());
            EXPECT_EQ(ReadFileBytes(globals_.databasePath), original);
            EXPECT_TRUE(BackupExists());
        });
        EXPECT_EQ(ReadFileBytes(globals_.databasePath), original);
    }
}

// The editor's save keeps the database file what the user made of it, in both forms: a read-only file is
// refused with the reason (WriteFailed) and kept with its mode; a path that is a symbolic link saves the
// rows into the file it names and stays a link; a writable file in a folder where no new file may be made
// is saved in place (as a user without privileges, who may not write into such a folder).
TEST_F(DatabaseEditing, TheSaveKeepsTheUsersFileWhatItIs)
{
    namespace fs = std::filesystem;
    enum class Kind { ReadOnlyFile, Link, ReadOnlyFolder };
    for (const int version : {kDatabaseTextV2, kDatabaseXml})
        for (const Kind kind : {Kind::ReadOnlyFile, Kind::Link, Kind::ReadOnlyFolder}) {
            SCOPED_TRACE(std::string(version == kDatabaseXml ? "XML, " : "text, ") +
                         (kind == Kind::ReadOnlyFile ? "read-only file"
                          : kind == Kind::Link       ? "symbolic link"
                                                     : "read-only folder"));
            if (kind == Kind::ReadOnlyFolder && !test::UnprivilegedUserAvailable()) {
                std::cout << "read-only folder row skipped: no user without privileges can be had here\n";
                continue;
            }
            const std::string folder = dir_.File("dbs");
            fs::remove_all(folder);
            fs::create_directory(folder);
            const std::string real = folder + (version == kDatabaseXml ? "/db.xml" : "/db.vxb");
            WriteFileBytes(real, "");
            {
                MeasurementDb db(version);
                ASSERT_TRUE(db.Open(nullptr, real));
                ASSERT_TRUE(WriteDatabaseRows(db, {RecordToRow(SampleRecord(1), version)}, version, nullptr));
            }
            fs::permissions(real, fs::perms(kind == Kind::ReadOnlyFile ? 0444 : 0604));
            const std::string original = ReadFileBytes(real);
            globals_.databaseVersion = version;
            globals_.databasePath = real;
            if (kind == Kind::Link) {
                globals_.databasePath = dir_.File("link");
                fs::remove(globals_.databasePath);
                fs::create_symlink(real, globals_.databasePath);
            }
            struct stat before {};
            ASSERT_EQ(::stat(real.c_str(), &before), 0);
            const std::vector<DatabaseRow> rows = {RecordToRow(SampleRecord(7), version),
                                                   RecordToRow(SampleRecord(8), version)};
            const auto run = [&] {
                if (kind == Kind::ReadOnlyFolder && ::chmod(folder.c_str(), 0555) != 0)
                    return false;
                test::FakeUserInteraction ui;
                if (kind == Kind::ReadOnlyFile)
                    ui.Expect("Permission denied");
                TableSaveResult result = TableSaveResult::NotValid;
                EditMeasurementDatabase(&ui, globals_, nullptr,
                                        [&] { result = SaveDatabaseTable(&ui, globals_, rows); });
                return ui.AllExpectationsMet() &&
                       result == (kind == Kind::ReadOnlyFile ? TableSaveResult::WriteFailed : TableSaveResult::Saved);
            };
            const bool ran =
                kind == Kind::ReadOnlyFolder ? test::RunAsUnprivilegedUser(run, {folder, WorkFolderPath()}) : run();
            fs::permissions(folder, fs::perms(0755));
            EXPECT_TRUE(ran);
            struct stat after {};
            ASSERT_EQ(::stat(real.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            EXPECT_EQ(fs::is_symlink(globals_.databasePath), kind == Kind::Link);
            if (kind == Kind::ReadOnlyFile) {
                EXPECT_EQ(ReadFileBytes(real), original);
                continue;
            }
            MeasurementDb db(version);
            std::vector<DatabaseRow> saved;
            ASSERT_TRUE(db.Open(nullptr, real));
            ASSERT_TRUE(ReadDatabaseRows(db, version, nullptr, saved));
            EXPECT_EQ(saved, rows);
        }
}

// When the database cannot be put back at the end of an edit whose save wrote to it (rows the file check
// refused; then its path became a folder), the backup, the
// only copy of the old records, is not deleted: it is kept where it outlasts the program (beside the
// database under a name of its own, or in the temporary folder when a file of that name is there) and
// the message names it, as private as the database was. The backup a TMATS file of the same stem gets later
// does not take its place.
TEST_F(DatabaseEditing, ABackupThatCannotBePutBackIsKeptAndNamed)
{
    namespace fs = std::filesystem;
    struct Case {
        bool bakThere;
        unsigned mode;
    };
    for (const Case& c : {Case{false, 0600}, Case{true, 0600}, Case{false, 0640}, Case{true, 0640}}) {
        const bool bakThere = c.bakThere;
        const unsigned mode = c.mode;
        SCOPED_TRACE(testing::Message() << (bakThere ? "its name already taken" : "its name free") << ", mode "
                                        << std::oct << mode);
        fs::remove_all(globals_.databasePath);
        const std::string original = FormatTextRecordLine(SampleRecord(1), kDatabaseTextV2) + "\r\n";
        WriteFileBytes(globals_.databasePath, original);
        fs::permissions(globals_.databasePath, fs::perms(mode));
        const std::string bak = KeptRecordsName(globals_.databasePath);
        fs::remove(bak);
        if (bakThere)
            WriteFileBytes(bak, "the user's own");
        test::FakeUserInteraction ui;
        ui.Expect("these changes have not been permanently saved");
        ui.Expect("The measurement database '" + globals_.databasePath + "' could not be put back as it was.");
        EditMeasurementDatabase(&ui, globals_, nullptr, [&] {
            std::vector<DatabaseRow> rows = {RecordToRow(SampleRecord(5), kDatabaseTextV2)};
            rows[0][6] = "XX";  // a parity the file check refuses
            EXPECT_EQ(SaveDatabaseTable(&ui, globals_, rows), TableSaveResult::NotValid);
            fs::remove(globals_.databasePath);
            fs::create_directory(globals_.databasePath);
        });
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_FALSE(BackupExists());
        ASSERT_EQ(ui.Messages().size(), 2u);
        const std::string& text = ui.Messages()[1].text;
        const size_t quote = text.find("are kept in '");
        ASSERT_NE(quote, std::string::npos) << text;
        const std::string kept = text.substr(quote + 13, text.rfind('\'') - quote - 13);
        EXPECT_EQ(ReadFileBytes(kept), original);
        struct stat keptInfo {};
        ASSERT_EQ(::stat(kept.c_str(), &keptInfo), 0);
        EXPECT_EQ(keptInfo.st_mode & 0777, mode) << "the copy is as private as the database";
        WriteFileBytes(dir_.File("db.tma"), "G\\PN:P;\r\n");
        ASSERT_TRUE(MakeBackupFile(nullptr, dir_.File("db.tma")));
        EXPECT_EQ(ReadFileBytes(kept), original);
        if (bakThere) {
            EXPECT_EQ(ReadFileBytes(bak), "the user's own");
            EXPECT_NE(kept, bak);
            fs::remove(kept);
        } else {
            EXPECT_EQ(kept, bak);
        }
    }
}

// A save that fails where the file cannot be put back either (a folder put in its place) says so with the
// failure, and the end of the edit, trying again, keeps the old records and names where.
TEST_F(DatabaseEditing, ASaveWhoseFileCannotBePutBackSaysSo)
{
    namespace fs = std::filesystem;
    const std::string original = FormatTextRecordLine(SampleRecord(1), kDatabaseTextV2) + "\r\n";
    WriteFileBytes(globals_.databasePath, original);
    test::FakeUserInteraction ui;
    ui.Expect("Reason: It is a folder. The file could not be put back as it was; the editor tries again when it is "
              "closed.");
    ui.Expect("could not be put back as it was.\n\nIts old records are kept in '" +
              KeptRecordsName(globals_.databasePath) + "'.");
    EditMeasurementDatabase(&ui, globals_, nullptr, [&] {
        fs::remove(globals_.databasePath);
        fs::create_directory(globals_.databasePath);
        EXPECT_EQ(SaveDatabaseTable(&ui, globals_, {RecordToRow(SampleRecord(5), kDatabaseTextV2)}),
                  TableSaveResult::WriteFailed);
    });
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(ReadFileBytes(KeptRecordsName(globals_.databasePath)), original);
}

}  // namespace
}  // namespace vexa
