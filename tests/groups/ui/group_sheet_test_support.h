// tests/groups/ui/group_sheet_test_support.h: the set-up shared by the tests that drive the sheets and
// dialogs of the G, T, R, M, H and V groups offscreen.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <QTest>
#include <QTreeWidget>

#include "app/document_road.h"
#include "app/ui/tmats_tree.h"
#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "groups/group_work_file.h"
#include "groups/ui/general_info_sheet.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa::test {

/// A document with one RF source SRC and its T group.
inline const std::string kRfSourceDocument =
    "G\\106:07;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:SRC;\r\nG\\DST-1:RF;\r\nT-1\\ID:SRC;\r\n";
/// A document with one storage source REC and its R group.
inline const std::string kRecorderSourceDocument =
    "G\\106:07;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:REC;\r\nG\\DST-1:STO;\r\nR-1\\ID:REC;\r\n";

/// The commands of the group |prefix| ("R-2\\", "G\\") in the work file |path|, for values by code.
inline GroupWorkFile ReadGroupFile(const std::string& prefix, const std::string& path)
{
    GroupWorkFile group(prefix);
    EXPECT_EQ(group.LoadFile(path), GroupWorkFile::Load::Loaded);
    return group;
}

/// The same for the numbered group |letter|-|number|.
inline GroupWorkFile ReadGroupFile(char letter, const std::string& path, int number)
{
    return ReadGroupFile(std::string(1, letter) + "-" + std::to_string(number) + "\\", path);
}

/// Types a character into control |id| and takes it back: the text is as it was, but counts as changed.
inline void TypeAndTakeBack(QDialog* sheet, int id)
{
    TypeInto(sheet, id, "x");
    QTest::keyClick(Control(sheet, id), Qt::Key_Backspace);
}

/// Writes |bytes| to |path| and opens it as the document, every message answered.
inline void OpenDocument(const std::string& path, const std::string& bytes)
{
    WriteFileBytes(path, bytes);
    FakeUserInteraction ui;
    ui.AllowAnyMessage();
    ASSERT_TRUE(ProcessTmatsFile(&ui, path, false, false));
}

/// A double click on the one item of the document tree whose text is |text|.
inline void DoubleClickTreeItem(const QString& text)
{
    QTreeWidget* tree = TheTmatsTree().tree;
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    const QList<QTreeWidgetItem*> items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    DoubleClickAt(tree, tree->visualItemRect(items.front()).center());
}

/// "Edit Source Definition" on the general information sheet for its first data source: |nested| gets the
/// sheet it opens, then the general sheet is confirmed; the button was enabled and the OK counts as a change.
inline void EditFirstSourceFromGeneralSheet(std::function<void(QDialog*)> nested)
{
    bool definitionEnabled = false;
    WhenSheetShown(1, [&definitionEnabled, nested = std::move(nested)](QDialog* general) {
        ClickTab(general, 3);
        ClickRow(Control<QTreeWidget>(general, kGeneralSourceListId), 0);
        definitionEnabled = Control(general, kGeneralSourceDefinitionId)->isEnabled();
        // The nested sheet does not become the active window offscreen: a list entry is chosen there.
        WhenSheetShown(2, nested);
        ClickButton(general, kGeneralSourceDefinitionId);
        ClickText(general, "OK");
    });
    FakeUserInteraction sheetUi;
    EXPECT_TRUE(EditGeneralInformation(nullptr, sheetUi));  // the source definition counts as a change
    EXPECT_TRUE(definitionEnabled);
}

/// A fresh work folder per test and a scripted interaction; the waiting steps of a test give up when it ends.
class GroupSheetTest : public DocumentTest {
protected:
    void TearDown() override
    {
        ++StepGeneration();
        DocumentTest::TearDown();
    }

    /// Each file of samples/text in name order, opened afresh as the document (every message answered),
    /// then |each| with that interaction. Call after VEXA_REQUIRE_ANCHOR_FOLDER("samples/text").
    void ForEachRealDocument(const std::function<void(FakeUserInteraction&)>& each)
    {
        std::vector<std::filesystem::path> samples;
        for (const auto& entry : std::filesystem::directory_iterator(AnchorPath("samples/text")))
            samples.push_back(entry.path());
        std::sort(samples.begin(), samples.end());
        ASSERT_FALSE(samples.empty());
        for (const std::filesystem::path& sample : samples) {
            SCOPED_TRACE(sample.filename().string());
            TearDown();
            SetUp();
            FakeUserInteraction ui;
            ui.AllowAnyMessage();
            ASSERT_TRUE(ProcessTmatsFile(&ui, sample.string(), false, false));
            each(ui);
        }
    }

    /// The names of the work files that start with |prefix|, in name order.
    [[nodiscard]] static std::vector<std::string> WorkFilesStartingWith(const std::string& prefix)
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(WorkFolderPath()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    FakeUserInteraction ui_;
};

}  // namespace vexa::test
