// tests/document/app_settings_test.cpp: server switches, the support-files folder and the shell's INI keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "document/app_globals.h"
#include "document/app_settings.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

TEST(IsServerSwitchCommandLine, OnlyTheWholeRemainderAfterADashOrSlashCounts)
{
    struct Case {
        const char* commandLine;
        bool server;
    };
    const Case kCases[] = {
        {"vexa9 -regserver", true},
        {"vexa9 /Embedding", true},
        {"vexa9 -UNREGSERVER", true},
        {"\"/opt/my apps/vexa9\" /embedding", true},  // the blank inside quotes is part of the name
        {"vexa9 -RegServer now", false},              // the whole remainder must match
        {"vexa9 /home/user/flight.tma", false},       // a file name is not a switch
        {"vexa9 RegServer", false},
        {"vexa9", false},
        {"\"/opt/-regserver\"", false},               // the program name is never read
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(IsServerSwitchCommandLine(c.commandLine), c.server);
    }
    const char* server[] = {"vexa9", "-RegServer"};
    const char* twoWords[] = {"vexa9", "-RegServer", "x"};
    const char* file[] = {"vexa9", "flight.tma"};
    EXPECT_TRUE(IsServerSwitchArguments(2, server));
    EXPECT_FALSE(IsServerSwitchArguments(3, twoWords));
    EXPECT_FALSE(IsServerSwitchArguments(2, file));
    EXPECT_FALSE(IsServerSwitchArguments(1, server));
}

class ShellSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        ini_ = std::make_unique<IniFile>(dir_.File("vexa.ini"));
    }
    void TearDown() override
    {
        ::setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        DiscardAllProfiles();
    }
    test::TempDir dir_;
    std::string saved_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::unique_ptr<IniFile> ini_;
};

TEST_F(ShellSettingsTest, SupportFolderIsCreatedAndTheIniLivesThere)
{
    const std::string folder = dir_.File("data") + "/VexaSupportFiles";
    EXPECT_EQ(SupportFilePath("vexa.ini"), folder + "/vexa.ini");
    test::FakeUserInteraction ui;
    EXPECT_TRUE(EnsureSupportFilesFolder(&ui));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(folder + "/vexa.tmp"));  // the write probe is gone
    EXPECT_EQ(GetSupportFilesPath(""), folder + "/");
    EXPECT_EQ(GetSupportFilesPath(nullptr), AllUsersFolder() + "/VexaSupportFiles/");
}

TEST_F(ShellSettingsTest, AFolderThatCannotBeMadeAsksRetryAndCancelGivesUp)
{
    test::WriteFileBytes(dir_.File("data"), "a file where the folder should be");
    test::FakeUserInteraction ui;
    ui.Expect("Could not create the path", Answer::Retry);
    ui.Expect("Could not create the path", Answer::Cancel);
    EXPECT_FALSE(EnsureSupportFilesFolder(&ui));
    EXPECT_FALSE(EnsureSupportFilesFolder(nullptr));  // silent: no endless retry
}

TEST_F(ShellSettingsTest, DefaultsAndTheDefaultDatabaseWrittenBack)
{
    AppGlobals globals;
    globals.floatPrecision = 3;
    LoadShellSettings(*ini_, globals);
    EXPECT_EQ(globals.floatPrecision, 8);
    EXPECT_EQ(globals.lsbfMaxOrder, 5);
    EXPECT_EQ(globals.databaseVersion, 2);
    EXPECT_EQ(globals.sampleRatePrecision, 2);
    EXPECT_EQ(globals.documentEdition, 2011);
    const std::string database = dir_.File("data") + "/VexaSupportFiles/vexa.mdb";
    EXPECT_EQ(globals.databasePath, database);
    EXPECT_EQ(ini_->GetText("Vexa-9", "MDB", ""), database);
}

TEST_F(ShellSettingsTest, PlacementIsWrittenAtExitUnlessMinimized)
{
    AppGlobals globals;
    globals.databaseAddRoot = true;
    SaveShellSettings(*ini_, globals, {10, 20, 640, 480}, true);
    EXPECT_EQ(ini_->GetText("Vexa-9", "MDBAddRoot", ""), "1");
    EXPECT_EQ(ini_->GetText("Vexa-9", "MDBAddChildren", ""), "0");
    EXPECT_FALSE(ProfileKeyExists("Vexa-9", "X", ini_->Path()));
    SaveShellSettings(*ini_, globals, {10, 20, 640, 480}, false);
    const WindowPlacement read = ReadWindowPlacement(*ini_);
    EXPECT_EQ(read.x, 10);
    EXPECT_EQ(read.y, 20);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_EQ(ProfileKeyNames("Vexa-9", ini_->Path()),
              (std::vector<std::string>{"MDBAddRoot", "MDBAddChildren", "X", "DX", "Y", "DY"}));
}

TEST_F(ShellSettingsTest, WelcomeTextIsTrimmedAndBlankShowsNothing)
{
    test::WriteFileBytes(dir_.File("welcome.txt"), "\r\n  Welcome to the test site.\n\n");
    EXPECT_EQ(ReadWelcomeText(dir_.File("welcome.txt")), "Welcome to the test site.");
    test::WriteFileBytes(dir_.File("blank.txt"), " \r\n\t\n");
    EXPECT_EQ(ReadWelcomeText(dir_.File("blank.txt")), "");
    EXPECT_EQ(ReadWelcomeText(""), "");
}

}  // namespace
}  // namespace vexa
