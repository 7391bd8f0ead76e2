// tests/mdb/database_settings_test.cpp: switching the database on and off, the check of its file,
// the creation of a missing file and the stored selection.
#include "mdb/database_settings.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "document/app_globals.h"
#include "document/work_folder.h"
#include "mdb/measurement_db.h"
#include "mdb/text_database.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Records the error log the check shows in the messages window.
class LogCatchingUi : public test::FakeUserInteraction {
public:
    // Reads the file during the call and keeps the text, so a test can examine the log whatever
    // happens to the file afterwards.
    bool ShowTextFile(std::string_view title, std::string_view heading, const std::string& path) override
    {
        (void)heading;
        titles.emplace_back(title);
        logs.push_back(ReadFileBytes(path));
        return true;
    }
    std::vector<std::string> titles;
    std::vector<std::string> logs;
};

// The globals are reset before and after each test, so that no setting passes from one test to the
// next. The work folder is needed because the check keeps its log there.
class DatabaseSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ASSERT_TRUE(MakeWorkFolder(nullptr, "vexa-mdb-settings-test", false));
    }
    void TearDown() override
    {
        ResetWorkFolder();
        ResetGlobals();
    }
    TempDir dir_;
};

TEST_F(DatabaseSettings, MissingFileAnsweredYesIsCreatedAndEnablesTheDatabase)
{
    // Both forms start from the same empty file: a database without records has no header or root
    // element that would have to be written first.
    for (int version : {kDatabaseTextV2, kDatabaseXml}) {
        SCOPED_TRACE(version);
        AppGlobals globals;
        globals.databaseVersion = version;
        globals.databasePath = dir_.File(version == kDatabaseXml ? "new.xml" : "new.vxb");
        IniFile ini(dir_.File("vexa.ini"));
        LogCatchingUi ui;
        ui.Expect("does not exist. Would you like to create it?", Answer::Yes);
        EXPECT_TRUE(EnableMeasurementDatabase(&ui, globals, &ini, kCmdEnableDatabase));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_TRUE(globals.databaseEnabled);
        EXPECT_EQ(ini.GetText(kSectionVexa, kKeyMdbEnabled, ""), "1");
        // The file is created with no bytes at all; the lines below then open it and put a record
        // into it.
        EXPECT_EQ(ReadFileBytes(globals.databasePath), "");
        // The empty file is a usable database of that form.
        MeasurementDb db(version);
        ASSERT_TRUE(db.Open(&ui, globals.databasePath));
        MeasurementRecord record;
        record[kSlotName] = "T1";
        ASSERT_TRUE(db.Put(record));
    }
}

TEST_F(DatabaseSettings, NoUsableFileLeavesTheDatabaseDisabled)
{
    const struct {
        const char* name;
        std::string path;
        // None stands for the row in which the question does not come up, because without a path
        // there is no file to create.
        Answer answer;          // to the question whether to create the file
        const char* message;    // the message that ends the check
    } cases[] = {
        {"answered No", dir_.File("absent.vxb"), Answer::No, "Unable to open measurement database"},
        {"cannot be created", dir_.File("no-folder/absent.vxb"), Answer::Yes, "Unable to open measurement database"},
        {"no path", "", Answer::None, "filename has not been defined yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppGlobals globals;
        globals.databasePath = c.path;
        // The database starts as enabled both here and in the ini file, so the checks below prove
        // that a failed check switches off both and does not just leave them alone.
        globals.databaseEnabled = true;
        IniFile ini(dir_.File("vexa.ini"));
        ini.WriteText(kSectionVexa, kKeyMdbEnabled, "1");
        test::FakeUserInteraction ui;
        // Where the question is expected, it comes before the closing message. Even after Yes the
        // closing message follows if the file cannot be created, as with a folder that does not
        // exist.
        if (c.answer != Answer::None)
            ui.Expect("does not exist. Would you like to create it?", c.answer);
        ui.Expect(c.message);
        EXPECT_FALSE(EnableMeasurementDatabase(&ui, globals, &ini, kCmdEnableDatabase));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_FALSE(globals.databaseEnabled);
        EXPECT_EQ(ini.GetText(kSectionVexa, kKeyMdbEnabled, ""), "0");
        // The row without a path has no file to look for.
        if (!c.path.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.path));
        }
    }
}

// Faults in the content and a file that cannot be used are treated differently. The check returns
// 0 and shows its log, yet enabling succeeds, and the file keeps its bytes.
TEST_F(DatabaseSettings, ProblemsInsideATextFileAreShownButStillEnable)
{
    AppGlobals globals;
    globals.databaseVersion = kDatabaseTextV2;
    globals.databasePath = dir_.File("short.vxb");
    // The line has two fields, fewer than the version 2 layout wants, which is what the log has to
    // report.
    WriteFileBytes(globals.databasePath, "A;B\r\n");
    IniFile ini(dir_.File("vexa.ini"));
    LogCatchingUi ui;
    EXPECT_EQ(ValidateMeasurementDatabase(&ui, globals), 0);
    ASSERT_EQ(ui.logs.size(), 1u);
    EXPECT_NE(ui.logs[0].find("#416"), std::string::npos) << ui.logs[0];
    EXPECT_NE(ui.logs[0].find("contains 2 fields"), std::string::npos) << ui.logs[0];
    EXPECT_TRUE(EnableMeasurementDatabase(&ui, globals, &ini, kCmdEnableDatabase));
    EXPECT_EQ(ini.GetText(kSectionVexa, kKeyMdbEnabled, ""), "1");
    EXPECT_EQ(ReadFileBytes(globals.databasePath), "A;B\r\n");
}

TEST_F(DatabaseSettings, ValidFileShowsNoLogAndTheBusyPopupOpensAndCloses)
{
    AppGlobals globals;
    globals.databaseVersion = kDatabaseTextV2;
    globals.databasePath = dir_.File("good.vxb");
    MeasurementRecord record;
    record[kSlotName] = "GOOD";
    // The line is built by the formatter for version 2, so it has the number of fields the check
    // expects although only the name is filled.
    WriteFileBytes(globals.databasePath, FormatTextRecordLine(record, kDatabaseTextV2) + "\r\n");
    // A log left over from an earlier operation is not shown as this check's.
    WriteFileBytes(WorkFilePath("%s", "VEXA9TMP.TMP"), "old problem\n");
    LogCatchingUi ui;
    std::vector<bool> popup;
    // The callback is told true when the popup opens and false when it closes. Recording the calls
    // shows that each happens once and in this order, and the result 1 stands for a file without
    // problems.
    EXPECT_EQ(ValidateMeasurementDatabase(&ui, globals, [&](bool open) { popup.push_back(open); }), 1);
    EXPECT_TRUE(ui.logs.empty());
    EXPECT_EQ(popup, (std::vector<bool>{true, false}));
    ASSERT_FALSE(ui.BusyTexts().empty());
    EXPECT_EQ(ui.BusyTexts().front(), "Validating Measurement Database");
    ASSERT_FALSE(ui.ProgressValues().empty());
    EXPECT_LT(ui.ProgressValues().back(), 0);  // the progress bar is removed
}

TEST_F(DatabaseSettings, DisablingChecksNothing)
{
    AppGlobals globals;
    globals.databaseEnabled = true;  // no path: a check would show a message
    IniFile ini(dir_.File("vexa.ini"));
    test::FakeUserInteraction ui;
    // Returns the new state, so false is the success here. No message is expected from the user
    // interaction, and with an empty path a check would have to show one.
    EXPECT_FALSE(EnableMeasurementDatabase(&ui, globals, &ini, kCmdDisableDatabase));
    EXPECT_EQ(ini.GetText(kSectionVexa, kKeyMdbEnabled, ""), "0");
    // Loading takes the stored flag as it is: the path is still empty, yet the state is enabled as
    // soon as the ini file holds "1".
    ini.WriteText(kSectionVexa, kKeyMdbEnabled, "1");
    EXPECT_TRUE(LoadDatabaseEnabledState(ini, globals));
}

TEST_F(DatabaseSettings, CreateLeavesAnExistingFileUnchanged)
{
    const std::string path = dir_.File("kept.vxb");
    WriteFileBytes(path, "X;Y\r\n");
    // A file that already exists counts as success and is not emptied. Only the call without a
    // path gives 0 here.
    EXPECT_EQ(CreateDatabaseFile(path), 1);
    EXPECT_EQ(ReadFileBytes(path), "X;Y\r\n");
    EXPECT_EQ(CreateDatabaseFile(""), 0);
}

TEST_F(DatabaseSettings, ANewVersionIsStoredWithoutTouchingTheFile)
{
    AppGlobals globals;
    globals.databasePath = dir_.File("v2.vxb");
    MeasurementRecord record;
    // Each value carries the number of its slot, so a value read back shows which position it came
    // from.
    for (int slot = 0; slot < 36; ++slot)
        record[slot] = "F" + std::to_string(slot);
    const std::string line = FormatTextRecordLine(record, kDatabaseTextV2) + "\r\n";
    WriteFileBytes(globals.databasePath, line);
    IniFile ini(dir_.File("vexa.ini"));
    // Changes the version in the globals and in the ini file but converts nothing: the line stays
    // in the version 2 layout and is merely read differently afterwards.
    StoreDatabaseSelection(globals, ini, globals.databasePath, kDatabaseTextV1);
    EXPECT_EQ(globals.databaseVersion, kDatabaseTextV1);
    // Version 1 is stored as "0", so the text in the ini file is not the number in the name of the
    // constant.
    EXPECT_EQ(ini.GetText(kSectionVexa, kKeyMdbVersion, ""), "0");
    EXPECT_EQ(ini.GetText(kSectionVexa, kKeyMdbPath, ""), globals.databasePath);
    EXPECT_EQ(ReadFileBytes(globals.databasePath), line);
    // Read in the version 1 layout: the first 28 positions, slot 7 onwards shifted to 15.
    MeasurementDb db(globals.databaseVersion);
    ASSERT_TRUE(db.Open(nullptr, globals.databasePath));
    MeasurementRecord read;
    int fields = 0;
    ASSERT_TRUE(db.Get(nullptr, read, &fields));
    // Position 6 lies before the shift and stays in slot 6. Position 7 moves to slot 15, so F7 is
    // found there, and slot 7 gets nothing.
    EXPECT_EQ(read[6], "F6");
    EXPECT_EQ(read[15], "F7");
    EXPECT_EQ(read[7], "");
}

// Paths are compared exactly, character by character and over their whole length: a different
// case, one more character at the end or one other letter in a folder name makes two files. Two
// empty paths count as the same.
TEST(DatabasePaths, NamesThatDifferOnlyInCaseAreTwoFiles)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"/data/Vexa.MDB", "/data/vexa.mdb", false},
        {"/data/db.vxb", "/data/DB.vxb", false},
        {"/data/vexa.mdb", "/data/vexa.mdb", true},
        {"/data/vexa.mdb", "/data/vexa.mdb2", false},
        {"/data/vexa.mdb", "/date/vexa.mdb", false},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameDatabasePath(c.a, c.b), c.same) << c.a << " | " << c.b;
}

}  // namespace
}  // namespace vexa
