// tests/pcm/ui/pcm_format_editors_test.cpp: the editors the PCM Format Display opens from its labels and cells.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "document/app_globals.h"
#include "pcm/id_counters.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/pcm_grid_fixture.h"
#include "pcm/ui/frame_sync_dialog.h"
#include "pcm/ui/id_counter_dialog.h"
#include "pcm/ui/measurement_filter_dialog.h"
#include "pcm/ui/pcm_display_window.h"
#include "pcm/ui/pcm_format_editors.h"
#include "pcm/ui/subframe_dialog.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

class PcmFormatEditorsTest : public PcmGridFixture {
protected:
    void SetUp() override
    {
        PcmGridFixture::SetUp();
        LoadAllTypes();
    }
    std::unique_ptr<PcmDisplayDialog> Open()
    {
        SetIni("PCMScroll", "40");
        auto dialog = std::make_unique<PcmDisplayDialog>(ui_, PcmFormatEditorHooks(ui_), nullptr);
        EXPECT_TRUE(dialog->InitDialog());
        dialog->resize(1100, 700);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::setActiveWindow(dialog.get());
        return dialog;
    }
    // The data words of the fixture without any record in their rows.
    static std::vector<int> EmptyDataWords()
    {
        std::vector<int> words;
        for (int fwp = 1; fwp < ThePcmStream().wordsPerMinorFrame; ++fwp) {
            bool empty = ThePcmStream().GetFwpType(fwp) == kFwpDataWord;
            for (int row = 1; empty && row <= GetFwpDepth(fwp); ++row)
                empty = CountLocations(fwp, row, false) == 0;
            if (empty)
                words.push_back(fwp);
        }
        return words;
    }
    static void ClickLabel(PcmDisplayDialog& dialog, int fwp)
    {
        auto* labels = dialog.findChild<QWidget*>(ControlName(kSubframeLabelRowId));
        QTest::mouseClick(labels, Qt::LeftButton, {}, QPoint(dialog.Grid()->GridXFromColumn(fwp) + 5, 5));
    }
    static void ClickCell(PcmDisplayDialog& dialog, int fwp, int frame)
    {
        const PcmGridView& grid = *dialog.Grid();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          QPoint(grid.GridXFromColumn(fwp) + grid.CellWidth() / 2,
                                 grid.GridYFromRow(frame) + grid.CellHeight() / 2));
    }
    static void ClickId(QWidget* window, int id)
    {
        auto* button = window->findChild<QPushButton*>(ControlName(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    FakeUserInteraction ui_;
};

// The label of each kind of column: the sync word edits its pattern, the ID counter word its counter
// (whose subframe list opens a subframe's definition on a double click), a plain data word becomes
// an ID counter word, or a subframe column that a cancelled definition takes back.
TEST_F(PcmFormatEditorsTest, LabelsOpenTheEditorOfTheirColumn)
{
    // One more empty data word at the end.
    ASSERT_TRUE(ThePcmStream().SetWordsPerMinorFrame(nullptr, 21, true));
    ASSERT_TRUE(InsertBlankFwps(nullptr, 19, 1));
    const std::vector<int> empty = EmptyDataWords();
    ASSERT_GE(empty.size(), 2u);
    auto dialog = Open();
    std::string seen;
    {
        ModalScript script;
        script.On<FrameSyncPatternDialog>("sync pattern", [&seen](FrameSyncPatternDialog* box) {
            seen = box->windowTitle().toStdString();
            box->reject();
        });
        ClickLabel(*dialog, 0);
    }
    EXPECT_EQ(seen, "Frame Sync Pattern Definition");
    EXPECT_FALSE(dialog->Changed());

    QStringList subframes;
    std::string subframeName;
    bool editCounterEnabled = true;
    {
        ModalScript script;
        script.On<IdCounterDialog>("ID counter", [&subframes](IdCounterDialog* box) {
            auto* list = box->findChild<QListWidget*>(ControlName(307));
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->isEnabled());
            for (int i = 0; i < list->count(); ++i)
                subframes << list->item(i)->text();
            const auto items = list->findItems("SUB2", Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            const QPoint at = list->visualItemRect(items.front()).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
        script.On<SubframeDialog>("subframe of the list", [&](SubframeDialog* box) {
            subframeName = box->findChild<QLineEdit*>(ControlName(kSubframeNameId))->text().toStdString();
            editCounterEnabled = box->findChild<QPushButton*>(ControlName(kEditIdCounterId))->isEnabled();
            box->reject();  // nothing changed: it closes
        });
        script.On<IdCounterDialog>("ID counter again", [](IdCounterDialog* box) { box->reject(); });
        ClickLabel(*dialog, 1);
    }
    EXPECT_TRUE(subframes.contains("SUB1"));
    EXPECT_EQ(subframeName, "SUB2");
    EXPECT_FALSE(editCounterEnabled);  // opened from the ID counter itself
    EXPECT_FALSE(dialog->Changed());

    // A plain data word: "Create ID Counter", a name, OK.
    std::string caption;
    {
        ModalScript script;
        script.On<QDialog>("new subframe kind", [](QDialog* box) {
            EXPECT_EQ(box->objectName(), "GET_NEW_SUBFRAME_TYPE");
            ClickId(box, 342);
        });
        script.On<IdCounterDialog>("new ID counter", [&caption](IdCounterDialog* box) {
            caption = box->windowTitle().toStdString();
            auto* name = box->findChild<QLineEdit*>(ControlName(315));
            name->clear();
            QTest::keyClicks(name, "FRAMES2");
            ClickId(box, 1);
        });
        ClickLabel(*dialog, empty[0]);
    }
    EXPECT_EQ(caption, "Create New ID Counter Definition (FWP: " + std::to_string(empty[0]) + ")");
    EXPECT_EQ(ThePcmStream().GetFwpType(empty[0]), kFwpIdCounterWord);
    EXPECT_TRUE(dialog->Changed());

    // "Create Subframe": the new definition is edited at once; Cancel (not kept) takes the column back.
    int mode = -1;
    ui_.Expect("Items have changed", Answer::No);
    {
        ModalScript script;
        script.On<QDialog>("new subframe kind", [](QDialog* box) { ClickId(box, 343); });
        script.On<SubframeDialog>("new subframe", [&mode](SubframeDialog* box) {
            mode = box->findChild<QPushButton*>(ControlName(kEditIdCounterId))->isEnabled() ? 1 : 0;
            ClickId(box, 2);
        });
        ClickLabel(*dialog, empty[1]);
    }
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(ThePcmStream().GetFwpType(empty[1]), kFwpDataWord);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// An empty cell offers the new-cell choice (a new measurement opens the data word editor, closed here
// without a change); a cell holding an asynchronous format opens that format's sheet.
TEST_F(PcmFormatEditorsTest, CellsOpenTheNewCellChoiceAndTheAsyncFormatSheet)
{
    const std::vector<int> empty = EmptyDataWords();
    ASSERT_FALSE(empty.empty());
    auto dialog = Open();
    std::string choice;
    {
        ModalScript script;
        script.On<QDialog>("new cell kind", [&choice](QDialog* box) {
            choice = box->windowTitle().toStdString();
            ClickId(box, 285);
        });
        script.On<QDialog>("data word editor", [](QDialog* editor) {
            EXPECT_EQ(editor->objectName(), "Pre_106_11_EditDataWord");
            editor->reject();
        });
        ClickCell(*dialog, empty[0], 1);
    }
    EXPECT_EQ(choice, "Create New PCM Object");
    EXPECT_EQ(CountLocations(empty[0], 1, false), 0);
    EXPECT_FALSE(dialog->Changed());

    std::string title;
    {
        ModalScript script;
        script.On<QDialog>("async sheet", [&title](QDialog* sheet) {
            title = sheet->windowTitle().toStdString();
            sheet->reject();
        });
        ClickCell(*dialog, 18, 3);
    }
    EXPECT_NE(title.find("Async"), std::string::npos) << title;
    EXPECT_FALSE(dialog->Changed());
    EXPECT_EQ(FindAsyncFormatInRange(18, 3, 0), 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// The filter/overwrite list is in the menu from IRIG 106-09 and opens its editor; the definition
// options only before 106-11.
TEST_F(PcmFormatEditorsTest, FilterListAndDefinitionOptionsFromTheMenu)
{
    {
        auto dialog = Open();  // 2007
        EXPECT_EQ(dialog->findChild<QAction*>(ControlName(kCmdFilterOverwriteList)), nullptr);
        ASSERT_NE(dialog->findChild<QAction*>(ControlName(kCmdDefinitionOptions)), nullptr);
    }
    Globals().documentEdition = 2009;
    auto dialog = Open();
    QAction* filter = dialog->findChild<QAction*>(ControlName(kCmdFilterOverwriteList));
    ASSERT_NE(filter, nullptr);
    std::string title;
    {
        ModalScript script;
        script.On<MeasurementFilterDialog>("filter list", [&title](MeasurementFilterDialog* box) {
            title = box->windowTitle().toStdString();
            box->reject();
        });
        filter->trigger();
    }
    EXPECT_EQ(title, "Edit Measurement Filter List");
    EXPECT_FALSE(dialog->Changed());
    Globals().documentEdition = 2011;
    auto later = Open();
    EXPECT_EQ(later->findChild<QAction*>(ControlName(kCmdDefinitionOptions)), nullptr);
}

// A subframe renamed from the ID counter's list stays renamed when the counter's own edit is then
// dropped: the display counts it as a change.
TEST_F(PcmFormatEditorsTest, ASubframeSavedFromTheIdCounterListIsAChange)
{
    auto dialog = Open();
    ui_.Expect("Items have changed", Answer::No);
    {
        ModalScript script;
        script.On<IdCounterDialog>("ID counter", [](IdCounterDialog* box) {
            auto* list = box->findChild<QListWidget*>(ControlName(307));
            const auto items = list->findItems("SUB2", Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            const QPoint at = list->visualItemRect(items.front()).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
        script.On<SubframeDialog>("SUB2", [](SubframeDialog* box) {
            auto* name = box->findChild<QLineEdit*>(ControlName(kSubframeNameId));
            name->selectAll();
            QTest::keyClicks(name, "SUB9");
            ClickId(box, 1);
        });
        script.On<IdCounterDialog>("ID counter again", [](IdCounterDialog* box) { ClickId(box, 2); });
        ClickLabel(*dialog, 1);
    }
    EXPECT_GE(FindSubframeFwp("SUB9", 1), 1);
    EXPECT_TRUE(dialog->Changed());
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa::test
