// tests/reports/report_settings_test.cpp: layout files (open, save, save as, close), field selections, captions.
#include "reports/report_settings.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "reports/report_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;

// Drives ReportLayoutFiles without real file dialogs. A test sets openAnswer_ or saveAsAnswer_ to
// the path the user would pick, or leaves it empty to cancel. fields_ and sort_ stand in for the
// controls of a dialog: the load hook fills them from a layout and the save hook writes them out.
class ReportLayoutFilesTest : public test::ReportTest {
protected:
    // The hooks capture this fixture and the result works with the address of ui, so ui has to be
    // declared before the returned object and outlive it.
    ReportLayoutFiles Files(FakeUserInteraction& ui)
    {
        ReportLayoutFiles::Hooks hooks;
        hooks.chooseOpen = [this](std::string& path) {
            // Counted ahead of the cancel check, so cancelled dialogs are included in opens_.
            ++opens_;
            if (openAnswer_.empty())
                return false;
            path = openAnswer_;
            return true;
        };
        hooks.chooseSaveAs = [this](std::string& path) {
            if (saveAsAnswer_.empty())
                return false;
            path = saveAsAnswer_;
            return true;
        };
        hooks.loadFieldSelection = [this](const std::string& file) {
            sort_ = LoadReportFieldSelection(file, false, fields_, 2);
        };
        hooks.saveFieldSelection = [this](const std::string& file) {
            SaveReportFieldSelection(file, false, fields_, sort_);
        };
        return ReportLayoutFiles(&ui, hooks);
    }
    // Writes a small layout with a title and only field 1 selected, then drops the cached profile
    // so that the test starts from the file. Opening it gives fields_ the value {false, true,
    // false}.
    std::string Layout(const char* name, const char* title)
    {
        const std::string path = home_.File(name);
        SetReportKey("MesReptTitle", title, path);
        SetReportKey("M1", "1", path);
        DiscardProfile(path);
        return path;
    }

    std::string openAnswer_;
    std::string saveAsAnswer_;
    int opens_ = 0;
    // Three entries correspond to the keys M0 to M2.
    std::vector<bool> fields_ = std::vector<bool>(3, false);
    int sort_ = 0;
};

TEST_F(ReportLayoutFilesTest, SaveAsWithoutLayoutCopiesTheUserSettingsOrDefaults)
{
    // The only layout key stored by the user here; the others must arrive in the new file with
    // their defaults. The break bytes have to be copied as they are.
    SetReportKey("PlotTitle", "Line one\x14\x15Line two", Globals().iniPath);
    FakeUserInteraction ui;
    ReportLayoutFiles files = Files(ui);
    fields_ = {true, false, true};
    sort_ = 1;
    saveAsAnswer_ = home_.File("new.rpt");
    ASSERT_TRUE(files.Save(false, true));
    // Cached values are dropped so that the checks below look at what reached the file.
    DiscardAllProfiles();
    const std::string saved = saveAsAnswer_;
    for (const ReportLayoutKey& key : ReportLayoutKeys()) {
        const std::string expected = std::string(key.key) == "PlotTitle" ? "Line one\x14\x15Line two" : key.defaultValue;
        EXPECT_EQ(ReportKey(key.key, saved), expected) << key.key;
    }
    EXPECT_EQ(ReportKey("M0", saved), "1");
    EXPECT_EQ(ReportKey("M1", saved), "0");
    EXPECT_EQ(ReportKey("M2", saved), "1");
    EXPECT_EQ(ReportKey("MesRptSort", saved), "1");
    EXPECT_EQ(ReportKey("MesRptSort", Globals().iniPath), "<missing>");  // the user file is untouched
    EXPECT_EQ(TheReportLayoutSettings().openLayoutPath, saved);
    // The newly written file has become the open layout: it can be closed, and it has no unsaved
    // changes.
    EXPECT_TRUE(files.CloseEnabled());
    EXPECT_FALSE(files.SaveEnabled());
    EXPECT_EQ(ReportGenerationCaption(TheReportLayoutSettings().activeSettingsPath, saved), "Report Generation (new.rpt)");
}

TEST_F(ReportLayoutFilesTest, OpenPromptsForTheChangedLayoutAndCancelKeepsIt)
{
    FakeUserInteraction ui;
    ReportLayoutFiles files = Files(ui);
    const std::string first = Layout("first.rpt", "First");
    openAnswer_ = first;
    files.Open();
    ASSERT_TRUE(files.CloseEnabled());
    EXPECT_EQ(fields_, (std::vector<bool>{false, true, false}));
    // An open layout is edited through a working copy, so the active settings path differs from
    // the path of the layout itself.
    const std::string working = TheReportLayoutSettings().activeSettingsPath;
    EXPECT_EQ(ReportKey("MesReptTitle", working), "First");
    files.MarkChanged();
    EXPECT_TRUE(files.SaveEnabled());

    // The question comes before the file dialog. Answering No only gives up the changes; it does
    // not yet close the layout.
    ui.Expect("'" + first + "'\n\nhas changed. Do you wish to save it first?", Answer::No);
    openAnswer_.clear();  // the file dialog is cancelled
    files.Open();
    EXPECT_EQ(opens_, 2);
    // Since no new file was chosen, the old layout and its working copy must still be in use.
    // Removing the copy before the choice is known would break this.
    EXPECT_EQ(TheReportLayoutSettings().openLayoutPath, first);
    EXPECT_EQ(TheReportLayoutSettings().activeSettingsPath, working);
    EXPECT_TRUE(std::filesystem::exists(working));
}

TEST_F(ReportLayoutFilesTest, CloseWithNoDiscardsAndYesWritesBack)
{
    // Layout() writes the title Kept again in each round, so the second answer does not depend on
    // the first.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        FakeUserInteraction ui;
        ReportLayoutFiles files = Files(ui);
        const std::string path = Layout("layout.rpt", "Kept");
        openAnswer_ = path;
        files.Open();
        const std::string working = TheReportLayoutSettings().activeSettingsPath;
        // The edit goes to the working copy only. The file at path changes if Yes copies it back,
        // and keeps its title after No.
        SetReportKey("MesReptTitle", "Changed", working);
        files.MarkChanged();
        ui.Expect("has changed", answer);
        files.Close();
        // Closing removes the working copy and makes the user's own settings active again,
        // whichever answer was given.
        EXPECT_FALSE(std::filesystem::exists(working));
        EXPECT_EQ(TheReportLayoutSettings().activeSettingsPath, Globals().iniPath);
        EXPECT_TRUE(TheReportLayoutSettings().openLayoutPath.empty());
        EXPECT_FALSE(files.SaveEnabled() || files.CloseEnabled());
        DiscardAllProfiles();
        EXPECT_EQ(ReportKey("MesReptTitle", path), answer == Answer::Yes ? "Changed" : "Kept");
        EXPECT_EQ(ReportGenerationCaption(TheReportLayoutSettings().activeSettingsPath, ""), "Report Generation");
    }
}

TEST_F(ReportLayoutFilesTest, LayoutNamedLikeAWorkFileLeavesTheWorkFileAlone)
{
    // A layout file whose name is that of an open document's work file.
    const std::string workFile = WorkFilePath("%s", "1553.INI");
    // If the working copy took its name from the layout, Open would overwrite this file and Close
    // would delete it. Comparing the bytes after both calls catches either.
    test::WriteFileBytes(workFile, "[1553]\nDLN=BUS\n");
    FakeUserInteraction ui;
    ReportLayoutFiles files = Files(ui);
    openAnswer_ = Layout("1553.INI", "Layout");
    files.Open();
    files.Close();
    EXPECT_EQ(test::ReadFileBytes(workFile), "[1553]\nDLN=BUS\n");
}

TEST_F(ReportLayoutFilesTest, FailedSaveKeepsTheLayoutMarkedChanged)
{
    FakeUserInteraction ui;
    ReportLayoutFiles files = Files(ui);
    const std::string path = Layout("ro.rpt", "T");
    openAnswer_ = path;
    files.Open();
    files.MarkChanged();
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // the layout file can no longer be written
    ui.Expect("Unable to copy");
    // The result is true even though the copy failed; the failure shows in the message and in Save
    // staying enabled.
    EXPECT_TRUE(files.Save(false, false));
    EXPECT_TRUE(files.SaveEnabled());
    ui.Expect("has changed", Answer::No);  // so closing still asks
    files.Close();
}

TEST_F(ReportLayoutFilesTest, FieldSelectionsOfBothStreamKindsAndSortBounds)
{
    const std::string file = home_.File("sel.rpt");
    SaveReportFieldSelection(file, false, {true, false}, 1);
    // Field keys of the two kinds differ, M1 against M15531 for field 1, so this call leaves the
    // PCM selection in place. The sort key is shared and goes from 1 to 2.
    SaveReportFieldSelection(file, true, {false, true}, 2);
    // The size of each vector sets how many fields the test expects back.
    std::vector<bool> pcm(2), bus(2);
    // One sort key serves both kinds: the 1553 sort 2 is beyond the two PCM entries, so the first is chosen.
    EXPECT_EQ(LoadReportFieldSelection(file, false, pcm, 2), 0);
    // With three entries the valid sorts are 0 to 2, so the stored 2 is kept.
    EXPECT_EQ(LoadReportFieldSelection(file, true, bus, 3), 2);
    EXPECT_EQ(pcm, (std::vector<bool>{true, false}));
    EXPECT_EQ(bus, (std::vector<bool>{false, true}));
    EXPECT_EQ(ReportKey("M15531", file), "1");
}

}  // namespace
}  // namespace vexa
