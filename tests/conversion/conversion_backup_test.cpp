// tests/conversion/conversion_backup_test.cpp: the store backed up when a PCM sheet opens and restored on cancel.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "conversion/conversion_fixture.h"
#include "conversion/conversion_store.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

using test::ConversionTest;
namespace fs = std::filesystem;

class ConversionBackupTest : public ConversionTest {
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        Write(ConversionFileName(0), "[A]\nDCT=NON\n");
        Write(ConversionFileName(1), "[B]\nDCT=COE\n");
        Write(ConversionCommentFileName("B", false), "comment of B");
    }
    [[nodiscard]] std::vector<std::string> StoreFiles() const
    {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(Folder()))
            if (item.is_regular_file())
                names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ConversionBackupTest, RestoreReturnsTheStoreExactlyToTheBackedUpSet)
{
    const std::vector<std::string> before = StoreFiles();
    BackupConversionFiles(nullptr);
    WriteProfileText("B", "DCT", "PRS", StorePath(1));                 // changed
    DeleteConversion("B");                                           // its comment file goes
    ASSERT_TRUE(CreateConversionFromDefaults("NEW", false));         // a new entry ...
    Write(ConversionFileName(2), "[LATER]\nDCT=NON\n");              // ... and a new store file
    Write(ConversionCommentFileName("LATER", false), "new comment");
    RestoreConversionFiles(nullptr);
    EXPECT_EQ(StoreFiles(), before);
    EXPECT_EQ(Bytes(ConversionFileName(1)), "[B]\nDCT=COE\n");
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(GetConversionComment("B", Folder(), false), "comment of B");
}

TEST_F(ConversionBackupTest, BusyPopupTellsWhatIsCopied)
{
    test::FakeUserInteraction ui;
    BackupConversionFiles(&ui);
    EXPECT_EQ(ui.BusyTexts(), (std::vector<std::string>{"Copying EU files", ""}));
    WriteProfileText("B", "DCT", "PRS", StorePath(1));
    RestoreConversionFiles(&ui);
    EXPECT_EQ(ui.BusyTexts(), (std::vector<std::string>{"Copying EU files", "", "Restoring EU files", ""}));
    EXPECT_EQ(Bytes(ConversionFileName(1)), "[B]\nDCT=COE\n");
}

TEST_F(ConversionBackupTest, UntouchedFilesAreNotCopiedBack)
{
    BackupConversionFiles(nullptr);
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(StorePath(0), old);
    WriteProfileText("B", "DCT", "PRS", StorePath(1));
    RestoreConversionFiles(nullptr);
    EXPECT_EQ(fs::last_write_time(StorePath(0)), old);
    EXPECT_EQ(GetProfileText("B", "DCT", "", StorePath(1)), "COE");
}

TEST_F(ConversionBackupTest, EmptyStoreRestoresToEmptyAndTheBackupCanBeDeleted)
{
    fs::remove(StorePath(0));
    fs::remove(StorePath(1));
    fs::remove(PathOf(ConversionCommentFileName("B", false)));
    BackupConversionFiles(nullptr);
    ASSERT_TRUE(CreateConversionFromDefaults("NEW", false));
    RestoreConversionFiles(nullptr);
    EXPECT_TRUE(AllNames().empty());
    EXPECT_TRUE(fs::is_directory(PathOf("EuDefinitions")));
    DeleteConversionBackup();
    EXPECT_FALSE(fs::exists(PathOf("EuDefinitions")));
    RestoreConversionFiles(nullptr);  // without a backup nothing happens
    EXPECT_TRUE(AllNames().empty());
}

TEST_F(ConversionBackupTest, BackupListNamingOtherFilesIsIgnored)
{
    BackupConversionFiles(nullptr);
    Write("EuDefinitions/backup.lst", "../outside.C_O\t1\n[vexa]00000000.C_O\t1\n");
    Write("EuDefinitions/../outside.C_O", "must stay");
    RestoreConversionFiles(nullptr);
    EXPECT_EQ(Bytes("outside.C_O"), "must stay");
    EXPECT_EQ(AllNames(), std::vector<std::string>{"A"}) << "files not in the list are removed";
}

}  // namespace
}  // namespace vexa
