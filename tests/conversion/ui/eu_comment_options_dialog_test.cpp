// tests/conversion/ui/eu_comment_options_dialog_test.cpp: the EU comment entries driven as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "conversion/ui/eu_comment_options_dialog.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;
using Rows = std::vector<std::vector<std::string>>;

// Entry 1 has an empty E key: it counts as absent.
constexpr const char* kStored =
    "[EUComment]\r\nC=3\r\nE0=Yes\r\nR0=No\r\nS0=Units\r\nD0=volts\r\nE1=\r\nS1=Gone\r\n"
    "E2=No\r\nR2=Yes\r\nS2=Range\r\nD2=\r\n";

// Finds a button by the object name made from its numeric id. A missing button is reported with
// that id, but the null pointer is still returned, because gtest's ASSERT macros cannot be used in
// a function that returns a value.
QPushButton* Button(QWidget* dialog, int id)
{
    auto* button = dialog->findChild<QPushButton*>(ControlName(id));
    EXPECT_NE(button, nullptr) << id;
    return button;
}

// Reads the cells back through the list view helpers, so the tests compare what the list shows and
// not the dialog's own data. Columns 0 to 3 hold the E, R, S and D values of an entry; an empty
// list gives an empty result.
Rows ListRows(QWidget* dialog)
{
    Rows rows;
    for (int row = 0; row < ListViewCount(dialog, kIdEuCommentList); ++row) {
        rows.emplace_back();
        for (int column = 0; column < 4; ++column) {
            std::string text;
            ListViewGetText(dialog, kIdEuCommentList, row, column, &text);
            rows.back().push_back(text);
        }
    }
    return rows;
}

// In the row editor: double click on |line|, then type |text| into its text box (or pick it from its
// choices) and press Enter.
void SetInEditor(ModalScript& script, int line, const QString& text)
{
    // Nothing is clicked yet: two steps are queued, to be taken in this order once the editor is
    // open. The lambdas copy |line| and |text| because they run after this function has returned.
    script
        .On<RowEditorDialog>("double click on line " + std::to_string(line),
                             [line](RowEditorDialog* editor) {
                                 test::DoubleClickRow(
                                     editor->findChild<ListViewControl*>(ControlName(kRowEditorListId)), line);
                             })
        .On<EnterValueBox>("enter " + text.toStdString(), [text](EnterValueBox* box) {
            // Choice lines and text lines use the same field id with different widget types, so
            // the combo box is tried first and its absence means a text line.
            if (auto* list = box->findChild<QComboBox*>(ControlName(kValueFieldId))) {
                // findText() gives -1 for an unknown choice, which clears the selection; the check
                // below then fails and Enter is not pressed.
                list->setCurrentIndex(list->findText(text));
                ASSERT_EQ(list->currentText(), text);
                QTest::keyClick(list, Qt::Key_Return);
                return;
            }
            auto* edit = box->findChild<QLineEdit*>(ControlName(kValueFieldId));
            ASSERT_NE(edit, nullptr);
            // Without the selection the typed characters would be added to the old text instead of
            // replacing it.
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        });
}

// Queues a click on the editor's OK or Cancel button. It has to come after the edits of the same
// script, since it ends the editing.
void EditorButton(ModalScript& script, int id)
{
    script.On<RowEditorDialog>(id == kRowEditorOkId ? "editor OK" : "editor Cancel", [id](RowEditorDialog* editor) {
        QTest::mouseClick(editor->findChild<QPushButton*>(ControlName(id)), Qt::LeftButton);
    });
}

class EuCommentOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { test::WriteFileBytes(ini_, kStored); }
    void TearDown() override { DiscardAllProfiles(); }

    // Joins the keys in the order they are returned, so a comparison with the result checks the
    // order of the entries as well as their values.
    [[nodiscard]] std::string Section() const
    {
        DiscardAllProfiles();  // read what the file holds, not a cached copy
        std::string text;
        for (const std::string& key : ProfileKeyNames("EUComment", ini_))
            text += key + "=" + GetProfileText("EUComment", key.c_str(), "", ini_) + "\n";
        return text;
    }

    // Has to stay above |ini_|, whose initializer calls it: members are initialized in the order
    // of their declaration.
    test::TempDir dir_;
    std::string ini_ = dir_.File("vexa.ini");
    // Answers the questions the dialog asks through its interaction object, such as deleting or
    // saving. The messages of the row editor's boxes are answered by a ModalScript instead.
    test::FakeUserInteraction ui_;
};

TEST_F(EuCommentOptionsDialogTest, ShowsTheStoredEntriesWithoutTheAbsentOne)
{
    EuCommentOptionsDialog dialog(ini_, ui_, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("EU Comment Field Options"));
    // The count of 3 yields two rows. Entry 2 stays although its D value is empty, as only an
    // empty E key makes an entry absent.
    EXPECT_EQ(ListRows(&dialog), (Rows{{"Yes", "No", "Units", "volts"}, {"No", "Yes", "Range", ""}}));
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kIdEuCommentList, 2), "Text To Be Added To Comment");
    EXPECT_FALSE(Button(&dialog, kIdEuCommentEdit)->isEnabled());  // nothing selected yet
    EXPECT_TRUE(Button(&dialog, kIdEuCommentAdd)->isEnabled());
}

TEST_F(EuCommentOptionsDialogTest, AddedEntryIsStoredOnOkWithTheOthersRenumbered)
{
    EuCommentOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    {
        ModalScript script;
        SetInEditor(script, 1, QStringLiteral("No"));
        SetInEditor(script, 2, QStringLiteral("Serial"));
        SetInEditor(script, 3, QStringLiteral("A7"));
        EditorButton(script, kRowEditorOkId);
        // The editor is modal: this click returns only after the editor has closed, so each step
        // must be queued before it.
        QTest::mouseClick(Button(&dialog, kIdEuCommentAdd), Qt::LeftButton);
        EXPECT_TRUE(script.Done());
    }
    // A new row's choices start at their first choice.
    EXPECT_EQ(ListRows(&dialog).back(), (std::vector<std::string>{"Yes", "No", "Serial", "A7"}));
    QTest::mouseClick(Button(&dialog, 1), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    // Stored entry 2 moves up to number 1 and the new row becomes number 2, so C is 3 again, now
    // without a gap.
    EXPECT_EQ(Section(), "C=3\nE0=Yes\nR0=No\nS0=Units\nD0=volts\nE1=No\nR1=Yes\nS1=Range\nD1=\n"
                         "E2=Yes\nR2=No\nS2=Serial\nD2=A7\n");
}

TEST_F(EuCommentOptionsDialogTest, CancelledAddLeavesNoRowAndNoChange)
{
    // Taken before the dialog exists, so that a write during its construction would show up too.
    const std::string before = test::ReadFileBytes(ini_);
    EuCommentOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    {
        ModalScript script;
        EditorButton(script, kRowEditorCancelId);
        script.AnswerMessage(QStringLiteral("No"));  // the new row's first choices count as a change
        // Called directly instead of through the Add button, because the click would not give the
        // return value.
        EXPECT_FALSE(dialog.AddRow());
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(ListRows(&dialog).size(), 2u);
    QTest::mouseClick(Button(&dialog, 2), Qt::LeftButton);  // unchanged: Cancel asks nothing
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(test::ReadFileBytes(ini_), before);
}

TEST_F(EuCommentOptionsDialogTest, SemicolonInTheTextIsRefusedAndTheEditStored)
{
    EuCommentOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QString refusal;
    {
        ModalScript script;
        SetInEditor(script, 2, QStringLiteral("Unit;s"));
        script.AnswerMessage(QStringLiteral("OK"), &refusal);
        // No second double click is queued: after the refusal a value box is there to type in
        // again.
        script.On<EnterValueBox>("retype", [](EnterValueBox* box) {
            auto* edit = box->findChild<QLineEdit*>(ControlName(kValueFieldId));
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("Unit"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        EditorButton(script, kRowEditorOkId);
        test::DoubleClickRow(dialog.findChild<ListViewControl*>(ControlName(kIdEuCommentList)), 0);
        // Waits in steps of 5 ms, 200 at most, so a script that gets stuck ends in a failed check
        // after about a second instead of a hang.
        for (int tick = 0; tick < 200 && !script.Done(); ++tick)  // the double click clicks Edit afterwards
            QTest::qWait(5);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("semi-colon"))) << refusal.toStdString();
    QTest::mouseClick(Button(&dialog, 1), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Section(), "C=2\nE0=Yes\nR0=No\nS0=Unit\nD0=volts\nE1=No\nR1=Yes\nS1=Range\nD1=\n");
}

TEST_F(EuCommentOptionsDialogTest, DeletingEveryEntryLeavesTheCountOnly)
{
    EuCommentOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    // Row 1 is the last of the two, which makes the selection move up when it is deleted.
    ListViewSelect(&dialog, kIdEuCommentList, 1);
    ui_.Expect("Delete This Entry?", Answer::No);
    QTest::mouseClick(Button(&dialog, kIdEuCommentDelete), Qt::LeftButton);
    EXPECT_EQ(ListRows(&dialog).size(), 2u);
    ui_.Expect("Delete This Entry?", Answer::Yes);
    QTest::mouseClick(Button(&dialog, kIdEuCommentDelete), Qt::LeftButton);
    EXPECT_EQ(ListViewSelection(&dialog, kIdEuCommentList), 0);  // the last row went: the one above
    // Needs no new selection, as row 0 became selected by the deletion before.
    ui_.Expect("Delete This Entry?", Answer::Yes);
    QTest::mouseClick(Button(&dialog, kIdEuCommentDelete), Qt::LeftButton);
    EXPECT_FALSE(Button(&dialog, kIdEuCommentDelete)->isEnabled());
    QTest::mouseClick(Button(&dialog, 1), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    // The keys of the old entries must be gone, not just left behind a count of 0.
    EXPECT_EQ(Section(), "C=0\n");
}

TEST_F(EuCommentOptionsDialogTest, CancelAfterAChangeAsksAndNoKeepsTheFile)
{
    const std::string before = test::ReadFileBytes(ini_);
    EuCommentOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QTest::mouseClick(Button(&dialog, kIdEuCommentEnableAll), Qt::LeftButton);
    // Row 1 is the one to look at: row 0 was "Yes" before the click.
    EXPECT_EQ(ListRows(&dialog)[1][0], "Yes");
    ui_.Expect("Save changes", Answer::No);
    QTest::mouseClick(Button(&dialog, 2), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(test::ReadFileBytes(ini_), before);
}

TEST_F(EuCommentOptionsDialogTest, DisableAllThenOkStoresIt)
{
    EuCommentOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QTest::mouseClick(Button(&dialog, kIdEuCommentDisableAll), Qt::LeftButton);
    QTest::mouseClick(Button(&dialog, 1), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    // Only the E values turn to "No"; R1 keeps its "Yes".
    EXPECT_EQ(Section(), "C=2\nE0=No\nR0=No\nS0=Units\nD0=volts\nE1=No\nR1=Yes\nS1=Range\nD1=\n");
}

TEST_F(EuCommentOptionsDialogTest, OkWithoutChangeWritesNothing)
{
    const std::string before = test::ReadFileBytes(ini_);
    EuCommentOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QTest::mouseClick(Button(&dialog, 1), Qt::LeftButton);
    // OK without a change ends with the same result as Cancel, so 1 means that something was
    // stored.
    EXPECT_EQ(dialog.result(), 0);
    // Brings any pending write into the file before the comparison. A save would be noticed even
    // with equal rows, since it would close the gap and turn C=3 into C=2.
    FlushAllProfiles();
    EXPECT_EQ(test::ReadFileBytes(ini_), before);
}

}  // namespace
}  // namespace vexa
