// tests/document/work_folder_test.cpp: the working folder, work-file access and the clean-ups.
#include "app/document_road.h"
#include "document/work_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "document/section_store.h"
#include "platform/folders.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::FakeUserInteraction;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every test starts without a working folder and leaves none behind.
class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorkFolder();
        ResetSectionStore();
    }
    void TearDown() override { RemoveWorkFolder(); }

    // A new working folder holding |names| (each file holds its own name).
    fs::path FolderWith(const std::vector<std::string>& names)
    {
        EXPECT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        const fs::path folder = TheWorkFolder().path;
        for (const std::string& name : names)
            WriteFileBytes(folder / name, name);
        return folder;
    }
};

TEST_F(WorkFolderTest, CreatedOwnerOnlyUnderTheTemporaryFolder)
{
    FakeUserInteraction ui;
    ASSERT_TRUE(CreateWorkFolder(&ui, "Vexa-9"));
    const fs::path folder = TheWorkFolder().path;
    EXPECT_EQ(folder.parent_path(), fs::path(TemporaryFolder()));
    EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("Vexa-9-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
        << folder;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(WorkFolderPath(), folder.string() + "/");
    EXPECT_EQ(WorkFilePath(kWorkFilePcmFormat, 3), folder.string() + "/[vexa]PCMFMT.P03");
}

TEST_F(WorkFolderTest, AnExistingFolderAsksWhetherAnotherCopyRuns)
{
    fs::create_directory(TemporaryFolder() + "/Vexa-9-fixed");
    const std::string question = "Is there another copy of this application already running?";

    FakeUserInteraction ui;
    ui.Expect(question, Answer::Yes);
    ui.Expect("This application cannot run until all other copies have terminated.");
    EXPECT_FALSE(MakeWorkFolder(&ui, "Vexa-9-fixed", true));
    EXPECT_EQ(WorkFolderPath(), "");
    EXPECT_EQ(ui.Messages().at(0).caption, "WARNING: Temporary Directory Already Exists");
    EXPECT_EQ(ui.Messages().at(1).caption, "Unable To Start Application");

    ui.Expect(question, Answer::No);
    EXPECT_TRUE(MakeWorkFolder(&ui, "Vexa-9-fixed", true));
    EXPECT_EQ(WorkFolderPath(), TemporaryFolder() + "/Vexa-9-fixed/");

    EXPECT_TRUE(MakeWorkFolder(&ui, "Vexa-9-fixed/", false));  // no question
    EXPECT_EQ(TheWorkFolder().path, TemporaryFolder() + "/Vexa-9-fixed");
}

TEST_F(WorkFolderTest, AFolderThatCannotBeMadeIsReported)
{
    WriteFileBytes(TemporaryFolder() + "/a-file", "");
    FakeUserInteraction ui;
    ui.Expect("Error: Unable to create temporary directory '" + TemporaryFolder() +
              "/a-file/Vexa-9'. This software can not continue.");
    EXPECT_FALSE(MakeWorkFolder(&ui, "a-file/Vexa-9", false));
    EXPECT_EQ(TheWorkFolder().path, "");
    fs::remove(TemporaryFolder() + "/a-file");

    EXPECT_FALSE(MakeWorkFolder(&ui, nullptr, false));
}

// Without a working folder nothing may land in, or be deleted from, the current directory.
TEST_F(WorkFolderTest, WorkFilesAreRefusedWithoutAWorkFolder)
{
    TempDir current;
    const fs::path before = fs::current_path();
    fs::current_path(current.Path());
    WriteFileBytes(current.File("DATA1.TMP"), "user file");
    WriteFileBytes(current.File("[vexa]GTMP.G"), "user file");

    FakeUserInteraction ui;  // nothing may be shown
    EXPECT_EQ(WorkFolderPath(), "");
    EXPECT_EQ(WorkFilePath("DATA%d.TMP", 1), "");
    EXPECT_FALSE(OpenWorkFile("DATA%d.TMP", "w", 2));
    EXPECT_FALSE(OpenWorkFile("DATA1.TMP", "r"));
    EXPECT_FALSE(WorkFileExists("DATA1.TMP"));
    EXPECT_FALSE(DeleteWorkFiles(&ui, "*.*"));
    EXPECT_FALSE(ConfirmDeleteWorkFile(&ui, "DATA1.TMP"));
    DeleteAllTempFiles(&ui);
    DeleteAllTempFilesQuietly(&ui);
    DeleteMeasurementChunkFiles(&ui, 1);
    RemoveWorkFolder();

    fs::current_path(before);
    EXPECT_EQ(NamesIn(current.Path()), (std::vector<std::string>{"DATA1.TMP", "[vexa]GTMP.G"}));
}

TEST_F(WorkFolderTest, OpenWorkFileTakesTheModeBeforeTheArguments)
{
    const fs::path folder = FolderWith({});
    FileStream written = OpenWorkFile(kWorkFilePcmMeasurement, "w", 12);
    ASSERT_TRUE(written);
    written.WriteLine("D-12\\DLN:LINK12;");
    EXPECT_TRUE(written.Close());
    EXPECT_EQ(ReadFileBytes(folder / "[vexa]PCMMEAS.D12"), "D-12\\DLN:LINK12;\n");
    EXPECT_TRUE(WorkFileExists(kWorkFilePcmMeasurement, 12));

    EXPECT_FALSE(OpenWorkFile(kWorkFilePcmMeasurement, "r", 13));
    EXPECT_FALSE(WorkFileExists(kWorkFilePcmMeasurement, 13));
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"[vexa]PCMMEAS.D12"});
}

TEST_F(WorkFolderTest, ConfirmDeleteWorkFileDeletesOnlyOnYes)
{
    const fs::path folder = FolderWith({"DATA1.TMP"});
    const std::string question = "The following file exists on your disk:\n\n\t" + (folder / "DATA1.TMP").string();
    FakeUserInteraction ui;
    ui.Expect(question, Answer::No);
    ui.Expect("Please remove this file before continuing.");
    EXPECT_FALSE(ConfirmDeleteWorkFile(&ui, "DATA%d.TMP", 1));
    EXPECT_TRUE(fs::exists(folder / "DATA1.TMP"));
    EXPECT_EQ(ui.Messages().at(0).caption, "Initialization Error");
    EXPECT_EQ(ui.Messages().at(1).caption, "Program Terminating");

    ui.Expect(question, Answer::Yes);
    EXPECT_TRUE(ConfirmDeleteWorkFile(&ui, "DATA%d.TMP", 1));
    EXPECT_FALSE(fs::exists(folder / "DATA1.TMP"));
}

TEST_F(WorkFolderTest, MeasurementChunkFilesStopAtTheFirstGap)
{
    const fs::path folder = FolderWith({"[vexa]D00000000.D04", "[vexa]D00000001.D04", "[vexa]D00000003.D04",
                                        "[vexa]D00000000.D05"});
    DeleteMeasurementChunkFiles(nullptr, 4);
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"[vexa]D00000000.D05", "[vexa]D00000003.D04"}));
}

// Files of a document in every family the clean-up knows, and files it must leave alone.
const std::vector<std::string> kDocumentFiles = {
    "[vexa]GTMP.G",        "VEXA9TMP.TMP",        "Vexa9Report.txt",       "Vexa9Report.xml",
    "[vexa]MULTIPLX.TMP",  "DATA1.TMP",           "DATA2.TMP",             "1553.TMP",
    "1553.INI",            "1553Term.ini",        "[vexa]TmpPCMMEASCOM",   "[vexa]H.HHH",
    "SGROUP.TMP",          "[vexa]TmpPCMFMT.MFF", "[vexa]TmpPCMFMT.FFI",   "[vexa]TmpPCMFMT.ALTTAG",
    "[vexa]DSRCE.T01",     "[vexa]DSRCE.R99",     "[vexa]MULT.M07",        "[vexa]V.V02",
    "[vexa]PCMFMT.P01",    "[vexa]PCMMEAS.D01",   "[vexa]PCMS.S05",        "[vexa]PCM1553.B99",
    "[vexa]PCMPAM.A03",    "[vexa]D00000000.D01", "[vexa]D00000002.D01",   "[vexa]DSMF0000.D01",
    "[vexa]DTAG0000.D02",  "[vexa]00000001.C_O",  "[vexa]speed.C_COM",
};
const std::vector<std::string> kOtherFiles = {"[vexa]PCMFMT.P100", "keep.txt"};

TEST_F(WorkFolderTest, DeleteAllDocumentFilesEmptiesTheDocumentWithProgress)
{
    std::vector<std::string> names = kDocumentFiles;
    names.insert(names.end(), kOtherFiles.begin(), kOtherFiles.end());
    const fs::path folder = FolderWith(names);
    fs::create_directory(folder / "EuDefinitions");  // the conversion backup goes with the document
    WriteFileBytes(folder / "EuDefinitions" / "[vexa]00000000.C_O", "[M1]\n");
    FakeUserInteraction ui;
    DeleteAllDocumentFiles(&ui);
    EXPECT_EQ(NamesIn(folder), kOtherFiles);
    const std::vector<int>& progress = ui.ProgressValues();
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
    EXPECT_EQ(progress[progress.size() - 2], 100);
    EXPECT_EQ(progress.back(), -1);
    EXPECT_EQ(ui.StatusTexts().at(2), "");

    FakeUserInteraction second;  // a document closed twice: nothing to delete, nothing reported
    DeleteAllDocumentFiles(&second);
    EXPECT_EQ(NamesIn(folder), kOtherFiles);
}

TEST_F(WorkFolderTest, DeleteAllDocumentFilesQuietlySetsNoStatusText)
{
    std::vector<std::string> names = kDocumentFiles;
    names.insert(names.end(), kOtherFiles.begin(), kOtherFiles.end());
    const fs::path folder = FolderWith(names);
    fs::create_directory(folder / "EuDefinitions");
    FakeUserInteraction ui;
    DeleteAllDocumentFilesQuietly(&ui);
    EXPECT_EQ(NamesIn(folder), kOtherFiles);
    EXPECT_EQ(ui.StatusTexts(), (std::map<int, std::string>{{2, ""}}));
    EXPECT_EQ(ui.ProgressValues().back(), -1);
}

TEST_F(WorkFolderTest, RemoveWorkFolderDeletesTheFolderOnce)
{
    const fs::path folder = FolderWith({"[vexa]GTMP.G", "DATA1.TMP"});
    fs::create_directory(folder / "EuDefinitions");
    WriteFileBytes(folder / "EuDefinitions" / "x.C_O", "x");
    RemoveWorkFolder();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(TheWorkFolder().path, "");
    RemoveWorkFolder();
}

}  // namespace
}  // namespace vexa
