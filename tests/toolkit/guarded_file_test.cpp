// tests/toolkit/guarded_file_test.cpp: guarded opening, backups, path parts and filter extensions.
#include "toolkit/guarded_file.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::FakeUserInteraction;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

constexpr const char* kOverwriteQuestion = "already exists\n\nOverwrite?";

// An existing "flight.tma" in a fresh folder.
class GuardedFileTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFileBytes(path_, "old contents"); }

    // Opens with |mode|, writes "new" when the stream opened, and closes.
    bool OpenAndWrite(UserInteraction* ui, const char* mode, int backupMode)
    {
        FileStream stream = OpenFileGuarded(ui, path_, mode, backupMode);
        if (!stream)
            return false;
        stream.Write("new");
        return stream.Close();
    }

    TempDir dir_;
    std::string path_ = dir_.File("flight.tma");
    std::string backup_ = dir_.File("flight.bak");
};

TEST_F(GuardedFileTest, OverwriteQuestionAndBackupFollowTheModes)
{
    struct Case {
        const char* name;
        const char* mode;
        int backupMode;
        std::optional<Answer> answer;  // the overwrite question is asked when set
        const char* contents;          // of the file afterwards
        bool backedUp;
    };
    const Case kCases[] = {
        {"answered No keeps the file", "w", 0, Answer::No, "old contents", false},
        {"answered Yes overwrites", "w", 0, Answer::Yes, "new", false},
        {"Yes with backup", "wb", 1, Answer::Yes, "new", true},
        {"No with backup makes none", "w", 1, Answer::No, "old contents", false},
        {"negative backup mode asks nothing", "w", -1, std::nullopt, "new", true},
        {"appending asks nothing", "a", 1, std::nullopt, "old contentsnew", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path_, "old contents");
        fs::remove(backup_);
        FakeUserInteraction ui;
        if (c.answer)
            ui.Expect("The file: '" + path_ + "' already exists\n\nOverwrite?", *c.answer);
        OpenAndWrite(&ui, c.mode, c.backupMode);
        EXPECT_EQ(ReadFileBytes(path_), c.contents);
        EXPECT_EQ(fs::exists(backup_), c.backedUp);
        if (c.backedUp) {
            EXPECT_EQ(ReadFileBytes(backup_), "old contents");
        }
        if (c.answer) {
            EXPECT_EQ(ui.Messages().at(0).caption, "File Already Exists");
        }
    }
}

TEST_F(GuardedFileTest, WithoutAnOwnerOverwritesSilentlyAfterTheBackup)
{
    EXPECT_TRUE(OpenAndWrite(nullptr, "w", 1));
    EXPECT_EQ(ReadFileBytes(path_), "new");
    EXPECT_EQ(ReadFileBytes(backup_), "old contents");
}

TEST_F(GuardedFileTest, EmptyPathIsRefused)
{
    FakeUserInteraction ui;
    ui.Expect("No pathname was entered");
    EXPECT_FALSE(OpenFileGuarded(&ui, "", "w", 0));
    EXPECT_EQ(ui.Messages().at(0).caption, "Unable To Open File");
    EXPECT_FALSE(OpenFileGuarded(&ui, "", "w", -1));  // silent
    EXPECT_FALSE(OpenFileGuarded(nullptr, "", "w", 0));
}

TEST_F(GuardedFileTest, OpenFailureGivesTheReason)
{
    FakeUserInteraction ui;
    const std::string missing = dir_.File("no folder/x.tma");
    ui.Expect("Unable to open '" + missing + "'\n\nReason: No such file or directory");
    EXPECT_FALSE(OpenFileGuarded(&ui, missing, "w", 0));
    EXPECT_EQ(ui.Messages().at(0).style & kIconMask, kIconStop);
}

TEST_F(GuardedFileTest, OpenFailureOfAReadOnlyFileSaysSo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    fs::permissions(path_, fs::perms::owner_read);
    FakeUserInteraction ui;
    ui.Expect(kOverwriteQuestion, Answer::Yes);
    ui.Expect("Reason: Permission denied (File is Read-Only)");
    EXPECT_FALSE(OpenFileGuarded(&ui, path_, "w", 0));
    EXPECT_EQ(ReadFileBytes(path_), "old contents");
}

// A backup that cannot be written: a folder already holds the backup's name.
class FailingBackupTest : public GuardedFileTest {
protected:
    void SetUp() override
    {
        GuardedFileTest::SetUp();
        fs::create_directory(backup_);
    }
};

TEST_F(FailingBackupTest, WithoutAnOwnerTheOverwriteIsRefused)
{
    EXPECT_FALSE(MakeBackupFile(nullptr, path_));
    EXPECT_FALSE(OpenAndWrite(nullptr, "w", 1));
    EXPECT_FALSE(OpenAndWrite(nullptr, "w", -1));
    EXPECT_EQ(ReadFileBytes(path_), "old contents");
}

TEST_F(FailingBackupTest, TheUserDecidesWhetherToGoOn)
{
    const std::string question = "Unable to create backup file '" + backup_ +
                                 "'\n\nUnable to save contents of original file (" + path_ +
                                 ") to backup file.\n\nContinue anyway?";
    FakeUserInteraction ui;
    ui.Expect(kOverwriteQuestion, Answer::Yes);
    ui.Expect(question, Answer::No);
    EXPECT_FALSE(OpenAndWrite(&ui, "w", 1));
    EXPECT_EQ(ReadFileBytes(path_), "old contents");
    EXPECT_EQ(ui.Messages().at(1).caption, "ERROR: Unable To Create Backup File");

    ui.Expect(kOverwriteQuestion, Answer::Yes);
    ui.Expect(question, Answer::Yes);
    EXPECT_TRUE(OpenAndWrite(&ui, "w", 1));
    EXPECT_EQ(ReadFileBytes(path_), "new");
}

TEST(BackupFileName, ReplacesTheExtensionOfTheFileName)
{
    struct Case {
        const char* path;
        const char* backup;
    };
    const Case kCases[] = {
        {"E:\\dir.old\\readme", "E:\\dir.old\\readme.bak"},
        {"/data/dir.old/readme", "/data/dir.old/readme.bak"},
        {"/data/flight.tmt", "/data/flight.bak"},
        {"/data/b.c.txt", "/data/b.c.bak"},
        {"name.", "name.bak"},
        {"/data/old.bak", "/data/old.bak"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(BackupFileName(c.path), c.backup) << c.path;
}

TEST_F(GuardedFileTest, BackupRefusals)
{
    const std::string bak = dir_.File("copy.bak");
    WriteFileBytes(bak, "x");
    FakeUserInteraction ui;
    ui.Expect("Unable to create backup file. File names are the same.");
    ui.Expect("Unable to read '" + dir_.File("missing.tma") + "'.");
    EXPECT_FALSE(MakeBackupFile(&ui, bak));
    EXPECT_FALSE(MakeBackupFile(&ui, dir_.File("missing.tma")));
    EXPECT_FALSE(MakeBackupFile(nullptr, bak));
    EXPECT_EQ(ReadFileBytes(bak), "x");
}

TEST_F(GuardedFileTest, BackupCopiesBytesExactly)
{
    const std::string bytes("line\r\n\x14\x15\0end", 12);
    WriteFileBytes(path_, bytes);
    EXPECT_TRUE(MakeBackupFile(nullptr, path_));
    EXPECT_EQ(ReadFileBytes(backup_), bytes);
}

TEST(FileExists, OnlyReadableFiles)
{
    TempDir dir;
    WriteFileBytes(dir.File("f"), "");
    EXPECT_TRUE(FileExists(dir.File("f")));
    EXPECT_FALSE(FileExists(dir.File("missing")));
    EXPECT_FALSE(FileExists(dir.Path().string()));
    EXPECT_FALSE(FileExists(""));
}

TEST(IsBinaryStream, FollowsTheOpenMode)
{
    TempDir dir;
    WriteFileBytes(dir.File("f"), "x");
    EXPECT_TRUE(IsBinaryStream(FileStream::Open(dir.File("f"), "rb")));
    EXPECT_FALSE(IsBinaryStream(FileStream::Open(dir.File("f"), "r")));
    EXPECT_FALSE(IsBinaryStream(FileStream()));
}

TEST(SplitPath, PartsAndFlags)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
        int flags;
    };
    const Case kCases[] = {
        {"E:\\a\\b.c.txt", "E:", "\\a\\", "b.c", "txt", 30},
        {"name.", "", "", "name", "", 6},
        {"E:\\dir.old\\readme", "E:", "\\dir.old\\", "readme", "", 28},
        {"/home/u/x.tma", "", "/home/u/", "x", "tma", 14},
        {"/home/u/", "", "/home/u/", "", "", 8},
        {"E:", "E:", "", "", "", 16},
        {"", "", "", "", "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        std::string drive = "stale", folder = "stale", name = "stale", extension = "stale";
        EXPECT_EQ(SplitPath(c.path, &drive, &folder, &name, &extension), c.flags);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(SplitPath(c.path, nullptr, nullptr, nullptr, nullptr), c.flags);
    }
}

TEST(FilterExtension, ByIndexAndByExtension)
{
    using namespace std::string_view_literals;
    const std::string_view kFilters[] = {
        "TMATS Files (*.tma;*.tmt)\0*.tma;*.tmt\0Text Files (*.txt)\0*.TXT\0All Files (*.*)\0*.*\0\0"sv,
        "TMATS Files (*.tma;*.tmt)\n*.tma;*.tmt\nText Files (*.txt)\n*.TXT\nAll Files (*.*)\n*.*\n"sv,
    };
    struct Case {
        const char* extensionIn;
        int index;
        int result;
        const char* extensionOut;
    };
    const Case kCases[] = {
        {"", 1, 1, "tma"},   {"old", 2, 2, "TXT"}, {"old", 3, 3, ""},   {"old", 4, 0, ""},
        {"TMA", 0, 1, "TMA"}, {"txt", -1, 2, "txt"}, {"tmt", 0, 0, "tmt"}, {"", 0, 0, ""},
    };
    for (std::string_view filter : kFilters) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.extensionIn) + " " + std::to_string(c.index));
            std::string extension = c.extensionIn;
            EXPECT_EQ(FilterExtension(extension, filter, c.index), c.result);
            EXPECT_EQ(extension, c.extensionOut);
        }
    }
}

}  // namespace
}  // namespace vexa
