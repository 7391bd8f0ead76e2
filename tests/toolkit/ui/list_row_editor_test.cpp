// tests/toolkit/ui/list_row_editor_test.cpp: the "Edit Entry" row editor driven as a user drives it.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;
using test::TypeAndEnter;
using Texts = std::vector<std::string>;

// SourcePage creates its list under this id and the editors find it by the same id. A positive id
// makes a ListRowEditor work on the selected row of that list; the tests without a list pass a
// negative number instead, whose size is the number of free fields, as -5 for five.
constexpr int kSourceListId = 326;

// ---- What the user sees and touches -------------------------------------------------------------------

ListViewControl* EntryList(RowEditorDialog* dialog)
{
    // Child widgets carry an object name made from their control id, so the lookup does not depend
    // on captions or layout. The result is null when the dialog has no such list, and the callers
    // use it unchecked.
    return dialog->findChild<ListViewControl*>(ControlName(kRowEditorListId));
}

QPushButton* Button(QWidget* window, int id)
{
    return window->findChild<QPushButton*>(ControlName(id));
}

QLineEdit* Field(EnterValueBox* box)
{
    return box->findChild<QLineEdit*>(ControlName(kValueFieldId));
}

// Shares its id with Field: the kind of the edited field decides whether the box holds a line edit
// or a combo box. findChild also filters by class, so the helper that does not fit the field's
// kind returns null.
QComboBox* ChoiceField(EnterValueBox* box)
{
    return box->findChild<QComboBox*>(ControlName(kValueFieldId));
}

// Reads the header item column by column, so a heading that is a single blank is returned as " "
// and not dropped.
Texts Headings(const QTreeWidget* list)
{
    Texts headings;
    for (int column = 0; column < list->columnCount(); ++column)
        headings.push_back(FromQt(list->headerItem()->text(column)));
    return headings;
}

void ClickButton(QWidget* window, int id)
{
    QTest::mouseClick(Button(window, id), Qt::LeftButton);
}

// Looks once at the event loop: a modal window that a run showed is closed and noted in |shown|. For
// runs that must not show anything.
void CloseAnyModalOnce(bool* shown)
{
    // A zero timer fires the next time events are processed: in the nested loop of a modal window
    // if the run opens one, otherwise in the caller's processEvents. The bool behind the pointer
    // must still exist at that moment.
    QTimer::singleShot(0, [shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *shown = true;
            modal->close();
        }
    });
}

// A caller's window with a list of rows, one of them selected.
class SourcePage {
public:
    // Columns are added before the rows, because each row fills cells of columns that must exist.
    // A negative selection index leaves the list without a selected row, which is what the
    // "nothing selected" test needs.
    SourcePage(const Texts& titles, const std::vector<Texts>& rows, int selected)
    {
        list_ = new ListViewControl(&window_, kSourceListId, kListSingleSelection);
        for (size_t column = 0; column < titles.size(); ++column)
            ListViewAddColumn(&window_, kSourceListId, static_cast<int>(column), titles[column]);
        for (const Texts& row : rows)
            AddRow(row);
        if (selected >= 0)
            ListViewSelect(&window_, kSourceListId, selected);
    }

    QWidget* Window() { return &window_; }
    [[nodiscard]] const QWidget* Window() const { return &window_; }
    ListViewControl* List() { return list_; }

    // Appends a row and returns its index, which TrackList uses to select the row and to delete it
    // again. The first text is passed on its own and the others as further cells, so an empty
    // vector still gives a row with an empty first cell.
    int AddRow(const Texts& texts)
    {
        // These pointers refer into the caller's strings; they stay valid for the call below
        // because texts outlives it.
        std::vector<const char*> further;
        for (size_t column = 1; column < texts.size(); ++column)
            further.push_back(texts[column].c_str());
        return ListViewAddRow(&window_, kSourceListId, -1, 0, 0, 0, texts.empty() ? "" : texts[0].c_str(), further);
    }

    // Reads the row back through the same helper layer as production callers, one text for each
    // column of the list, including columns the editor was told to hide.
    [[nodiscard]] Texts Row(int row) const
    {
        Texts texts;
        for (int column = 0; column < list_->columnCount(); ++column) {
            std::string text;
            ListViewGetText(&window_, kSourceListId, row, column, &text);
            texts.push_back(text);
        }
        return texts;
    }

private:
    // Owns the list, which is created as its child, so list_ must not be deleted separately. An
    // editor given this window needs the page to outlive it.
    QWidget window_;
    ListViewControl* list_ = nullptr;
};

class ListRowEditorTest : public ::testing::Test {
protected:
    // The value boxes keep state outside the box object, as ValueBoxState shows further down.
    // Resetting it before and after each test keeps one test's settings from changing the boxes of
    // the next.
    void SetUp() override { ResetValueBoxStates(); }
    void TearDown() override { ResetValueBoxStates(); }
};

// ---- A list row -----------------------------------------------------------------------------------------

TEST_F(ListRowEditorTest, AHiddenFieldIsSkippedInTheLinesTheUniquenessColumnAndTheRowWrittenBack)
{
    // The values are chosen to tell the columns apart: row 0 holds "7" in the hidden column and
    // "1" in Tag, while row 1, the edited one, has an empty hidden cell and Tag "2".
    SourcePage page({"Name", "Hidden", "Tag", "Word"}, {{"A", "7", "1", "w"}, {"B", "", "2", "x"}}, 1);
    ListRowEditor editor(page.Window(), kSourceListId);
    editor.SetHidden(1, true);
    editor.SetValue(1, "DEF");  // a default of the hidden field: neither shown nor written
    editor.SetUnique(2);
    Texts names;
    Texts values;
    Texts headings;
    QString title;
    QString frame;
    QString refusal;
    ModalScript script;
    // The steps are queued before Run, because Run blocks in its own modal windows. They are then
    // used in order, one for each window that appears, so the script also states which windows
    // must open and in what sequence.
    script
        .On<RowEditorDialog>("double click on line 1",
                             [&](RowEditorDialog* dialog) {
                                 title = dialog->windowTitle();
                                 frame = dialog->findChild<QGroupBox*>(ControlName(kRowEditorFrameId))->title();
                                 headings = Headings(EntryList(dialog));
                                 names = test::ColumnTexts(EntryList(dialog), 0);
                                 values = test::ColumnTexts(EntryList(dialog), 1);
                                 test::DoubleClickRow(EntryList(dialog), 1);
                             })
        .On<EnterValueBox>("the Tag of row 0", [](EnterValueBox* box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Tag"));
            EXPECT_EQ(Field(box)->text(), QStringLiteral("2"));
            // Row 0 already has Tag "1", so this value is refused with a message and the box opens
            // again.
            TypeAndEnter(Field(box), QStringLiteral("1"));
        })
        .AnswerMessage(QStringLiteral("OK"), &refusal)
        .On<EnterValueBox>("a value only the hidden column holds", [](EnterValueBox* box) {
            // After the refusal the box starts from the refused "1", not from the row's "2", so
            // the user can correct what was typed.
            EXPECT_EQ(Field(box)->text(), QStringLiteral("1"));
            // "7" also stands in row 0, but in the hidden column. It is accepted because
            // uniqueness is checked in column 2; comparing against column 1 would refuse it.
            TypeAndEnter(Field(box), QStringLiteral("7"));
        })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) {
            EXPECT_EQ(test::ColumnTexts(EntryList(dialog), 1), (Texts{"B", "7", "x"}));
            ClickButton(dialog, kRowEditorOkId);
        });
    EXPECT_EQ(editor.Run(), 1);
    EXPECT_EQ(title, QStringLiteral("Edit Entry"));
    EXPECT_EQ(frame, QStringLiteral("Double-click to edit entry"));
    EXPECT_EQ(headings, (Texts{"Item", "Current Value"}));
    EXPECT_EQ(names, (Texts{"Name", "Tag", "Word"}));
    EXPECT_EQ(values, (Texts{"B", "2", "x"}));
    EXPECT_EQ(refusal, QStringLiteral("Another 'Tag' exists with this same value."));
    // The hidden cell stays empty: the "DEF" set for it is not written, and "7" lands in column 2
    // without shifting into the hidden one.
    EXPECT_EQ(page.Row(1), (Texts{"B", "", "7", "x"}));
    EXPECT_EQ(page.Row(0), (Texts{"A", "7", "1", "w"}));
    EXPECT_EQ(ListViewSelection(page.Window(), kSourceListId), 1);
    EXPECT_EQ(editor.GetValue(2), "7");
    // The original value stays what the row held before the run, even after the new value has been
    // written back.
    EXPECT_EQ(editor.GetOriginalValue(2), "2");
}

TEST_F(ListRowEditorTest, OkWithoutAChangeLeavesTheRowAndAnswersTheShownValues)
{
    SourcePage page({"Data Type", "Name"}, {{"pcm", "ALT"}}, 0);
    ListRowEditor editor(page.Window(), kSourceListId);
    editor.SetValueKind(0, kRowValueChoice);
    // Choices come as one string with a line break between them. The cell's "pcm" differs from the
    // choice "PCM" in case alone and is still matched to it.
    editor.SetChoices(0, "PCM\n1553");
    Texts shown;
    ModalScript script;
    script.On<RowEditorDialog>("OK at once", [&](RowEditorDialog* dialog) {
        shown = test::ColumnTexts(EntryList(dialog), 1);
        ClickButton(dialog, kRowEditorOkId);
    });
    EXPECT_EQ(editor.Run(), 1);
    EXPECT_EQ(shown, (Texts{"PCM", "ALT"}));
    // The dialog showed "PCM", but taking over the choice's spelling does not count as an edit, so
    // OK leaves the cell as "pcm". GetValue answers the shown spelling all the same, so a caller
    // can see a value that differs from the list.
    EXPECT_EQ(page.Row(0), (Texts{"pcm", "ALT"}));
    EXPECT_EQ(editor.GetValue(0), "PCM");
    EXPECT_EQ(editor.GetValue(1), "ALT");
}

TEST_F(ListRowEditorTest, AChoiceBoxStartsOnTheMatchedChoiceAndALongChoiceIsCutToTheLength)
{
    SourcePage page({"Data Type", "EU Type"}, {{"PC", "None"}}, 0);
    ListRowEditor editor(page.Window(), kSourceListId);
    editor.SetValueKind(-1, kRowValueChoice);  // a negative field is no field here: nothing changes
    EXPECT_EQ(editor.GetValueKind(0), kRowValueText);
    editor.SetValueKind(0, kRowValueChoice);
    // The cell holds "PC", which equals neither choice but is the beginning of the second one. The
    // box must therefore start on "PCM" and not on the first entry, "1553".
    editor.SetChoices(0, "1553\nPCM");
    editor.SetValueKind(1, kRowValueChoice);
    // The empty entry gets no place among the choices: from "None", a single Down key in the box
    // reaches "Coefficients".
    editor.SetChoiceArray(1, {"None", "", "Coefficients"});
    // The limit of 3 applies to what is taken over from the box. "None" is longer too, yet it is
    // still shown whole when the box opens; the picked "Coefficients" ends up as "Coe".
    editor.SetMaxLength(1, 3);
    QString startedOn;
    QString lockShown;
    ModalScript script;
    script.On<RowEditorDialog>("double click on the data type",
                               [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 0); })
        .On<EnterValueBox>("keeps PCM", [&](EnterValueBox* box) {
            startedOn = ChoiceField(box)->currentText();
            // Return without a change still confirms the choice, so the cell goes from "PC" to the
            // full "PCM".
            QTest::keyClick(ChoiceField(box), Qt::Key_Return);
        })
        .On<RowEditorDialog>("double click on the EU type",
                             [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 1); })
        .On<EnterValueBox>("Coefficients", [](EnterValueBox* box) {
            EXPECT_EQ(ChoiceField(box)->currentText(), QStringLiteral("None"));
            // The boxes opened by the row editor have no lock check box. That setting lives in
            // state shared with boxes opened elsewhere, so the end of the test looks at it again.
            EXPECT_EQ(box->findChild<QCheckBox*>(ControlName(kValueLockId)), nullptr);
            QTest::keyClick(ChoiceField(box), Qt::Key_Down);
            QTest::keyClick(ChoiceField(box), Qt::Key_Return);
        })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); });
    EXPECT_EQ(editor.Run(), 1);
    EXPECT_EQ(startedOn, QStringLiteral("PCM"));
    EXPECT_EQ(page.Row(0), (Texts{"PCM", "Coe"}));
    // Boxes opened elsewhere show the lock check box again.
    EXPECT_TRUE(ValueBoxState(ValueBoxForm::Second).showLock);
}

TEST_F(ListRowEditorTest, AnEmptyChoiceShowsItsFirstChoiceAndCancelAsksFirst)
{
    // The same row is used in three scopes, each with its own page and editor. The parity cell is
    // empty, so the editor fills in the first choice, "Even", before the user does anything.
    const std::vector<Texts> rows = {{"ALT", ""}};
    {
        SCOPED_TRACE("No: nothing is written");
        SourcePage page({"Name", "Parity"}, rows, 0);
        ListRowEditor editor(page.Window(), kSourceListId);
        editor.SetValueKind(1, kRowValueChoice);
        editor.SetChoices(1, "Even\nOdd");
        Texts shown;
        QString question;
        ModalScript script;
        script
            .On<RowEditorDialog>("Cancel",
                                 [&](RowEditorDialog* dialog) {
                                     shown = test::ColumnTexts(EntryList(dialog), 1);
                                     ClickButton(dialog, kRowEditorCancelId);
                                 })
            .AnswerMessage(QStringLiteral("No"), &question);
        // No discards the changes, and the run reports 0 as for any editor left without OK.
        EXPECT_EQ(editor.Run(), 0);
        EXPECT_EQ(shown, (Texts{"ALT", "Even"}));
        // The question appears although the user typed nothing: the filled-in "Even" differs from
        // the empty cell and counts as a change.
        EXPECT_TRUE(question.startsWith(QStringLiteral("Items have changed.")));
        EXPECT_EQ(page.Row(0), rows[0]);
    }
    {
        SCOPED_TRACE("Cancel stays, Yes acts as OK");
        SourcePage page({"Name", "Parity"}, rows, 0);
        ListRowEditor editor(page.Window(), kSourceListId);
        editor.SetValueKind(1, kRowValueChoice);
        editor.SetChoices(1, "Even\nOdd");
        ModalScript script;
        // Esc on the list, the close box and the Cancel button must all lead to the same question.
        // Answering it with Cancel keeps the editor open, which is why another step for the same
        // dialog follows.
        script.On<RowEditorDialog>("Esc", [](RowEditorDialog* dialog) { QTest::keyClick(EntryList(dialog), Qt::Key_Escape); })
            .AnswerMessage(QStringLiteral("Cancel"))
            .On<RowEditorDialog>("still open: the close box", [](RowEditorDialog* dialog) { dialog->close(); })
            .AnswerMessage(QStringLiteral("Yes"));
        // Yes gives the result of OK: the run answers 1 and the filled-in "Even" is written to the
        // row.
        EXPECT_EQ(editor.Run(), 1);
        EXPECT_EQ(page.Row(0), (Texts{"ALT", "Even"}));
    }
    {
        SCOPED_TRACE("ignored default changes: Cancel closes at once");
        SourcePage page({"Name", "Parity"}, rows, 0);
        ListRowEditor editor(page.Window(), kSourceListId);
        editor.SetValueKind(1, kRowValueChoice);
        editor.SetChoices(1, "Even\nOdd");
        // With this set, the filled-in "Even" no longer counts as a change. The script holds no
        // answer for a message, so the Cancel button is expected to end the run at once.
        editor.IgnoreDefaultChanges();
        ModalScript script;
        script.On<RowEditorDialog>("Cancel", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorCancelId); });
        EXPECT_EQ(editor.Run(), 0);
        EXPECT_EQ(page.Row(0), rows[0]);
    }
}

TEST_F(ListRowEditorTest, ForbiddenCharactersAreRefusedAndTheBoxStartsFromTheRefusedValue)
{
    SourcePage page({"Name"}, {{"old"}}, 0);
    ListRowEditor editor(page.Window(), kSourceListId);
    // Here -1 does reach field 0, unlike in SetValueKind, where a negative field changes nothing.
    editor.SetForbiddenChars(-1, ";,");
    QString semicolon;
    QString comma;
    QString title;
    ModalScript script;
    script.On<RowEditorDialog>("double click", [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 0); })
        .On<EnterValueBox>("a;b", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("a;b")); })
        .AnswerMessage(QStringLiteral("OK"), &semicolon, &title)
        .On<EnterValueBox>("a,b", [](EnterValueBox* box) {
            // The refused "a;b" is offered again in place of the row's "old". The next refusal
            // does the same with "a,b", so each attempt builds on the last text typed.
            EXPECT_EQ(Field(box)->text(), QStringLiteral("a;b"));
            TypeAndEnter(Field(box), QStringLiteral("a,b"));
        })
        .AnswerMessage(QStringLiteral("OK"), &comma)
        .On<EnterValueBox>("ab", [](EnterValueBox* box) {
            EXPECT_EQ(Field(box)->text(), QStringLiteral("a,b"));
            TypeAndEnter(Field(box), QStringLiteral("ab"));
        })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); });
    EXPECT_EQ(editor.Run(), 1);
    // The semicolon is named in words, while another forbidden character such as the comma is
    // quoted in the message. Both forms are checked for that reason.
    EXPECT_EQ(semicolon, QStringLiteral("Error: The value you entered can not contain a semi-colon"));
    EXPECT_EQ(comma, QStringLiteral("Error: The value you entered can not contain the ',' character"));
    EXPECT_EQ(title, QStringLiteral("Error"));
    EXPECT_EQ(page.Row(0), (Texts{"ab"}));
}

TEST_F(ListRowEditorTest, NothingSelectedIsReportedAndNothingRuns)
{
    SourcePage page({"Name"}, {{"a"}}, -1);
    ListRowEditor editor(page.Window(), kSourceListId);
    QString text;
    QString title;
    ModalScript script;
    // A message is the sole step in this script, so the run must end after it without opening the
    // editor.
    script.AnswerMessage(QStringLiteral("OK"), &text, &title);
    EXPECT_EQ(editor.Run(), 0);
    EXPECT_EQ(text, QStringLiteral("Unable to edit. Nothing was selected."));
    EXPECT_EQ(title, QStringLiteral("Unable To Edit ListView"));
    // Nothing was known of the row, so there is nothing to restore.
    ListViewSelect(page.Window(), kSourceListId, 0);
    // Row 0 has just been selected, so a restore that wrote empty remembered values would now have
    // a row to overwrite.
    editor.RestoreListRow();
    EXPECT_EQ(page.Row(0), (Texts{"a"}));
}

TEST_F(ListRowEditorTest, EditorsWithoutFieldsAnswerZeroWithoutAWindow)
{
    SourcePage page({"Name"}, {{"a"}}, 0);
    // None of these ids gives any fields: zero, an id no list has, a number whose negation does
    // not fit an int, and one free field more than the maximum. With INT_MIN, simply negating the
    // id to get a field count would overflow.
    for (int listId : {0, 999, INT_MIN, -(kMaxRowEditorFields + 1)}) {
        SCOPED_TRACE(listId);
        ListRowEditor editor(page.Window(), listId);
        EXPECT_EQ(editor.GetFieldCount(), 0);
        bool shown = false;
        // Armed before Run, because a window opened by Run would block until something closed it.
        CloseAnyModalOnce(&shown);
        EXPECT_EQ(editor.Run(), 0);
        // If Run opened no event loop, the timer is still pending. It has to fire here, while the
        // bool it points to is still in scope.
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown);
    }
}

// ---- Free fields ----------------------------------------------------------------------------------------

TEST_F(ListRowEditorTest, FreeFieldsOpenTheBoxOfTheirKind)
{
    // Five free fields without a window or list behind them: names, kinds and start values come
    // from the calls below, and the results are read with GetValue.
    ListRowEditor editor(nullptr, -5);
    const char* names[] = {"Word Count", "Sync Pattern", "Baud Rate", "BitMask", "Comment"};
    for (int field = 0; field < 5; ++field)
        editor.SetFieldName(field, names[field]);
    editor.SetValueKind(0, kRowValueInteger);
    // The limit cuts the typed text instead of refusing it: "123456" becomes "1234".
    editor.SetMaxLength(0, 4);
    editor.SetValueKind(1, kRowValueBinary);
    // For a binary field the length is also the width of the result: "101" is filled up with zeros
    // on the left to "00000101".
    editor.SetMaxLength(1, 8);
    editor.SetValueKind(2, kRowValueFloat);
    // Field 3 is given no kind and so keeps the default, text. Its typed "ff00" is turned into
    // "FF00".
    editor.SetUpperCase(3, true);
    editor.SetValueKind(4, 0);  // shown, but no box opens for it
    editor.SetValue(0, "12");
    editor.SetValue(3, "FW");
    ModalScript script;
    script.On<RowEditorDialog>("integer", [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 0); })
        .On<EnterValueBox>("six digits", [](EnterValueBox* box) {
            EXPECT_EQ(Field(box)->text(), QStringLiteral("12"));
            TypeAndEnter(Field(box), QStringLiteral("123456"));
        })
        .On<RowEditorDialog>("binary", [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 1); })
        .On<EnterValueBox>("101", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("101")); })
        .On<RowEditorDialog>("float", [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 2); })
        .On<EnterValueBox>("two exponents", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("1e2e3")); })
        .AnswerMessage(QStringLiteral("OK"))
        .On<EnterValueBox>("1.5e3", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("1.5e3")); })
        .On<RowEditorDialog>("upper case, then the field without a box, then OK", [](RowEditorDialog* dialog) {
            test::DoubleClickRow(EntryList(dialog), 4);  // no box: a box would fail the script
            test::DoubleClickRow(EntryList(dialog), 3);
        })
        .On<EnterValueBox>("lower case", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("ff00")); })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) {
            EXPECT_EQ(test::ColumnTexts(EntryList(dialog), 1), (Texts{"1234", "00000101", "1.5e3", "FF00", ""}));
            ClickButton(dialog, kRowEditorOkId);
        });
    EXPECT_EQ(editor.Run(), 1);
    EXPECT_EQ(editor.GetValue(0), "1234");
    EXPECT_EQ(editor.GetValue(1), "00000101");
    EXPECT_EQ(editor.GetValue(2), "1.5e3");
    EXPECT_EQ(editor.GetValue(3), "FF00");
    // The originals are the values set before the run, here "12", so a caller can compare them
    // with the results after OK.
    EXPECT_EQ(editor.GetOriginalValue(0), "12");
    EXPECT_EQ(editor.GetOriginalValue(3), "FW");
}

TEST_F(ListRowEditorTest, ARequiredFieldBlocksOkAndItsBoxWaitsForAText)
{
    ListRowEditor editor(nullptr, -2);
    editor.SetFieldName(0, "Name");
    editor.SetFieldName(1, "Note");
    editor.SetRequired(0, true);
    QString message;
    // The two flags start with the opposite of what is expected. If the step that sets them never
    // ran, the checks at the end would fail.
    bool okWhileEmpty = true;
    bool okAfterTyping = false;
    ModalScript script;
    // OK does not end the run while the required name is empty: it brings up the message and the
    // editor stays open, so the next step finds the same dialog again.
    script.On<RowEditorDialog>("OK while empty", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); })
        .AnswerMessage(QStringLiteral("OK"), &message)
        .On<RowEditorDialog>("Enter on the list edits line 0",
                             [](RowEditorDialog* dialog) { QTest::keyClick(EntryList(dialog), Qt::Key_Return); })
        .On<EnterValueBox>("empty box", [&](EnterValueBox* box) {
            // The button with id 1 confirms the box. For a required field it is disabled while the
            // text is empty and enabled after the first character.
            okWhileEmpty = Button(box, 1)->isEnabled();
            QTest::keyClicks(Field(box), QStringLiteral("x"));
            okAfterTyping = Button(box, 1)->isEnabled();
            QTest::keyClick(Field(box), Qt::Key_Return);
        })
        .On<RowEditorDialog>("the note's box is not held", [](RowEditorDialog* dialog) {
            test::DoubleClickRow(EntryList(dialog), 1);
        })
        .On<EnterValueBox>("empty note", [](EnterValueBox* box) {
            // The note is not required, so its box can be confirmed empty. This shows that the
            // hold belongs to the field and is not left over from the box opened before it.
            EXPECT_TRUE(Button(box, 1)->isEnabled());
            QTest::keyClick(Field(box), Qt::Key_Return);
        })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); });
    EXPECT_EQ(editor.Run(), 1);
    EXPECT_EQ(message, QStringLiteral("\"Name\" is a required field. Please enter a value, before continuing"));
    EXPECT_FALSE(okWhileEmpty);
    EXPECT_TRUE(okAfterTyping);
    EXPECT_EQ(editor.GetValue(0), "x");
}

TEST_F(ListRowEditorTest, AReadOnlyFieldIsMarkedAndOpensNoBox)
{
    SourcePage page({"Plot", "Colour"}, {{"Speed", "Red"}}, 0);
    ListRowEditor editor(page.Window(), kSourceListId);
    editor.SetReadOnly(0);
    // The third title heads the column that holds the marks. Passed as an empty text, it appears
    // as a single blank, which the heading check expects.
    editor.SetTitles("Edit Plot", "Setting", "");
    Texts headings;
    Texts marks;
    QString title;
    ModalScript script;
    script.On<RowEditorDialog>("double click on the name, then OK", [&](RowEditorDialog* dialog) {
        title = dialog->windowTitle();
        headings = Headings(EntryList(dialog));
        // Column 2 carries the mark for fields that may not be edited; it stays empty for the
        // others.
        marks = test::ColumnTexts(EntryList(dialog), 2);
        test::DoubleClickRow(EntryList(dialog), 0);  // a box would fail the script
        ClickButton(dialog, kRowEditorOkId);
    });
    EXPECT_EQ(editor.Run(), 1);
    EXPECT_EQ(title, QStringLiteral("Edit Plot"));
    EXPECT_EQ(headings, (Texts{"Setting", "Current Value", " "}));
    EXPECT_EQ(marks, (Texts{"(editing not allowed)", ""}));
    EXPECT_EQ(page.Row(0), (Texts{"Speed", "Red"}));
}

// A list of free field descriptions: the title, a read-only field shown empty and marked, ';' refused in
// a text, the upper case and the length kept; OK sets every value but the read-only one, Cancel none.
TEST_F(ListRowEditorTest, FreeFieldListsSetTheirValuesAtOkOnly)
{
    std::string name = "old";
    std::string note = "kept";
    std::string count = "7";
    // The descriptions hold pointers to the three strings above, and OK writes through them. The
    // strings must therefore outlive the call to RunFreeRowEditor.
    const std::vector<FreeRowField> fields{
        {.name = "Name", .value = &name, .upperCase = true, .required = true},
        {.name = "Note", .value = &note, .readOnly = true},
        {.name = "Count", .value = &count, .kind = kRowValueInteger, .maxLength = 2}};
    QString title;
    QString refused;
    Texts shown;
    Texts marks;
    ModalScript script;
    script
        .On<RowEditorDialog>("name",
                             [&](RowEditorDialog* dialog) {
                                 title = dialog->windowTitle();
                                 // The read-only note is shown empty although its string holds
                                 // "kept". That the string is still "kept" at the end shows that
                                 // this empty text is not written back.
                                 shown = test::ColumnTexts(EntryList(dialog), 1);
                                 marks = test::ColumnTexts(EntryList(dialog), 2);
                                 test::DoubleClickRow(EntryList(dialog), 0);
                             })
        .On<EnterValueBox>("a;b", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("a;b")); })
        .AnswerMessage(QStringLiteral("OK"), &refused)
        .On<EnterValueBox>("ab", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("ab")); })
        .On<RowEditorDialog>("count", [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 2); })
        .On<EnterValueBox>("123", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("123")); })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); });
    // The result is true after OK. By then "ab" has become "AB" through the upper case flag and
    // "123" has been cut to "12" by the length of 2.
    EXPECT_TRUE(RunFreeRowEditor(nullptr, fields, "Edit Thing"));
    EXPECT_EQ(title, QStringLiteral("Edit Thing"));
    EXPECT_EQ(shown, (Texts{"old", "", "7"}));
    EXPECT_EQ(marks, (Texts{"", "(editing not allowed)", ""}));
    EXPECT_EQ(refused, QStringLiteral("Error: The value you entered can not contain a semi-colon"));
    EXPECT_EQ((Texts{name, note, count}), (Texts{"AB", "kept", "12"}));

    // The second run starts from the values the first one stored. Nothing is edited, so Cancel
    // needs no answer to a question.
    ModalScript cancel;
    cancel.On<RowEditorDialog>("Cancel", [&](RowEditorDialog* dialog) {
        title = dialog->windowTitle();
        ClickButton(dialog, kRowEditorCancelId);
    });
    // Without a title argument the dialog uses its default title; reusing the title variable also
    // shows that the second dialog really opened.
    EXPECT_FALSE(RunFreeRowEditor(nullptr, fields));
    EXPECT_EQ(title, QString::fromUtf8(kRowEditorDefaultTitle));
    EXPECT_EQ((Texts{name, note, count}), (Texts{"AB", "kept", "12"}));
}

// ---- Check mode -------------------------------------------------------------------------------------------

TEST_F(ListRowEditorTest, InCheckModeClicksFlipTheMarksAndOkHandsThemBack)
{
    ListRowEditor editor(nullptr, -3);
    editor.SetTitles("Select Streams To Convert", "Convert?", "Stream Name");
    editor.SetCheckMode(true, kBitmapCheckBoxes, 16, 16, 255);
    for (int field = 0; field < 3; ++field) {
        // The name is built from a format and a number, so field 0 becomes "Stream #1".
        editor.SetFieldNameF(field, "Stream #%d", field + 1);
        // The fields start ticked, so a single click in the steps below clears a mark and a second
        // one sets it again.
        editor.SetChecked(field, true);
    }
    editor.SetValue(0, "Link-A");
    std::vector<int> marks;
    QString frame;
    ModalScript script;
    script.On<RowEditorDialog>("ticks", [&](RowEditorDialog* dialog) {
        ListViewControl* list = EntryList(dialog);
        frame = dialog->findChild<QGroupBox*>(ControlName(kRowEditorFrameId))->title();
        test::ClickRow(list, 0);
        test::ClickAt(list, test::CellPoint(list, 1), Qt::NoModifier, Qt::RightButton);
        test::ClickRow(list, 1);
        test::ClickAt(list, test::CellPoint(list, 2), Qt::NoModifier, Qt::RightButton);
        test::ClickRow(list, 2);
        // A click in the empty area under the last line must not flip a mark, not even that of the
        // nearest line.
        test::ClickAt(list, test::BelowRows(list));
        for (int row = 0; row < 3; ++row)
            marks.push_back(ListViewStateImage(list, row));
        ClickButton(dialog, kRowEditorOkId);
    });
    EXPECT_EQ(editor.Run(), 1);
    EXPECT_EQ(frame, QStringLiteral("Click to select or de-select"));
    // State image 1 stands for a cleared mark and 2 for a ticked one; the IsChecked answers below
    // follow the same order.
    EXPECT_EQ(marks, (std::vector<int>{1, 2, 2}));
    EXPECT_FALSE(editor.IsChecked(0));
    EXPECT_TRUE(editor.IsChecked(1));
    EXPECT_TRUE(editor.IsChecked(2));
    // Field 3 is one past the last of the three fields and answers false.
    EXPECT_FALSE(editor.IsChecked(3));
    EXPECT_EQ(editor.GetValue(0), "Link-A");
}

TEST_F(ListRowEditorTest, InCheckModeATickIsAChangeAndCancelAsks)
{
    ListRowEditor editor(nullptr, -2);
    editor.SetCheckMode(true, kBitmapCheckBoxes, 16, 16, 255);
    ModalScript script;
    script.On<RowEditorDialog>("tick, Cancel", [](RowEditorDialog* dialog) {
              test::ClickRow(EntryList(dialog), 1);
              ClickButton(dialog, kRowEditorCancelId);
          })
        .AnswerMessage(QStringLiteral("No"));
    EXPECT_EQ(editor.Run(), 0);
    // After No the tick is dropped: the editor still answers the state from before the run.
    EXPECT_FALSE(editor.IsChecked(1));
}

// In check mode a double click ticks the line once (its first click) and edits the field; Enter
// edits the selected line's field and ticks nothing.
TEST_F(ListRowEditorTest, InCheckModeADoubleClickTicksOnceAndEditsAndEnterOnlyEdits)
{
    ListRowEditor editor(nullptr, -2);
    // No field is ticked here, so each line starts with mark 1.
    editor.SetCheckMode(true, kBitmapCheckBoxes, 16, 16, 255);
    editor.SetFieldName(0, "Stream #1");
    editor.SetFieldName(1, "Stream #2");
    editor.SetValue(1, "Link-B");
    std::vector<int> marks;
    ModalScript script;
    script.On<RowEditorDialog>("double click on line 0",
                               [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 0); })
        .On<EnterValueBox>("its name", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("Link-A")); })
        .On<RowEditorDialog>("down to line 1, Enter",
                             [](RowEditorDialog* dialog) {
                                 QTest::keyClick(EntryList(dialog), Qt::Key_Down);
                                 QTest::keyClick(EntryList(dialog), Qt::Key_Return);
                             })
        .On<EnterValueBox>("cancelled", [](EnterValueBox* box) {
            EXPECT_EQ(Field(box)->text(), QStringLiteral("Link-B"));
            // Esc leaves the box without taking a value, and the editor stays open with "Link-B"
            // unchanged.
            QTest::keyClick(Field(box), Qt::Key_Escape);
        })
        .On<RowEditorDialog>("OK", [&](RowEditorDialog* dialog) {
            for (int row = 0; row < 2; ++row)
                marks.push_back(ListViewStateImage(EntryList(dialog), row));
            ClickButton(dialog, kRowEditorOkId);
        });
    EXPECT_EQ(editor.Run(), 1);
    EXPECT_EQ(marks, (std::vector<int>{2, 1}));
    EXPECT_TRUE(editor.IsChecked(0));
    EXPECT_FALSE(editor.IsChecked(1));
    EXPECT_EQ(editor.GetValue(0), "Link-A");
    EXPECT_EQ(editor.GetValue(1), "Link-B");
}

TEST_F(ListRowEditorTest, CheckModeWithoutItsImagesReportsAndRunsNothing)
{
    ListRowEditor editor(nullptr, -2);
    // No image set is found under 999. The marks could then not be drawn, so the run is expected
    // to report this and answer 0 without opening the editor.
    editor.SetCheckMode(true, 999, 16, 16, 255);
    QString text;
    QString title;
    ModalScript script;
    script.AnswerMessage(QStringLiteral("OK"), &text, &title);
    EXPECT_EQ(editor.Run(), 0);
    EXPECT_EQ(text, QStringLiteral("ERROR: Unable to create listview"));
    EXPECT_EQ(title, QStringLiteral("Internal Error"));
}

// ---- How callers use the editor ---------------------------------------------------------------------------

TEST_F(ListRowEditorTest, ACallerRejectingAnEditRestoresTheRowAndRunsAgain)
{
    // The caller refuses a name it holds elsewhere; the row must show what it held before each run.
    SourcePage page({"Name", "Word Length"}, {{"ALT", ""}}, 0);
    // One editor object serves both runs; it has to remember the row's contents for RestoreListRow
    // between them.
    ListRowEditor editor(page.Window(), kSourceListId);
    editor.SetValue(1, "12");  // shown for the empty cell; not what the row held
    ModalScript script;
    Texts rowOnSecondRun;
    script.On<RowEditorDialog>("first run", [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 0); })
        .On<EnterValueBox>("taken name", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("SPEED")); })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); })
        .On<RowEditorDialog>("second run", [&](RowEditorDialog* dialog) {
            // Read while the second dialog is open, to prove that the restored row is what the
            // user sees behind it.
            rowOnSecondRun = page.Row(0);
            test::DoubleClickRow(EntryList(dialog), 0);
        })
        .On<EnterValueBox>("free name", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("ALT2")); })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); });
    int runs = 0;
    // Run answers 1 for OK, so a cancelled editor would end the loop. A caller that refuses the
    // value restores the row and goes round again; one that accepts it breaks out.
    while (editor.Run() == 1) {
        ++runs;
        if (editor.GetValue(0) != "SPEED")
            break;
        // OK has already written the row when the caller gets to judge the name: both the typed
        // "SPEED" and the default "12" are in the list.
        EXPECT_EQ(page.Row(0), (Texts{"SPEED", "12"}));
        // Puts back what the row held, so the second cell becomes empty again and not "12".
        // Without this call the refused name would stay in the list if the user cancelled the next
        // run.
        editor.RestoreListRow();
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(rowOnSecondRun, (Texts{"ALT", ""}));
    EXPECT_EQ(page.Row(0), (Texts{"ALT2", "12"}));
    // The second run still counts "ALT" as the original, because the row was restored before it.
    // The refused "SPEED" leaves no trace here.
    EXPECT_EQ(editor.GetOriginalValue(0), "ALT");
}

// A caller's Add/Edit/Delete list of tracks, at most kMaxTracks rows, as the editors build it: Add
// appends an empty row, selects it and runs the row editor on it, and removes it again when the
// editor is cancelled; Edit runs the editor on the selected row.
class TrackList {
public:
    static constexpr int kMaxTracks = 3;
    static constexpr int kAddId = 308;
    static constexpr int kEditId = 309;
    static constexpr int kDeleteId = 310;

    explicit TrackList(const std::vector<Texts>& rows) : page_({"Track Number", "Recording Technique"}, rows, -1)
    {
        // The buttons are children of the page's window, which deletes them; the list helpers find
        // them by these ids.
        for (int id : {kAddId, kEditId, kDeleteId})
            WithId(new QPushButton(page_.Window()), id);
        // The handler captures this object. That holds because the QWidget inside page_ makes the
        // class impossible to copy or move.
        page_.List()->SetNotifyHandler([this](ListNotification& note) {
            ListViewNotify(page_.Window(), note, kSourceListId, kAddId, kEditId, kDeleteId, kMaxTracks);
        });
        // Sets the first state of the buttons, since no user action on the list has happened yet.
        UpdateButtons();
    }

    QWidget* Window() { return page_.Window(); }
    [[nodiscard]] const SourcePage& Page() const { return page_; }
    [[nodiscard]] bool Enabled(int id) const { return ControlById(page_.Window(), id)->isEnabled(); }

    // Adds the row first and edits it afterwards, because the editor works on a row that is
    // already in the list. The caller gets true if the user confirmed it.
    bool Add()
    {
        const int row = page_.AddRow({"", ""});
        // The editor takes the selected row, so the new one must be selected before EditTrackRow
        // runs; otherwise another row, or none, would be edited.
        ListViewSelect(page_.Window(), kSourceListId, row);
        const bool confirmed = EditTrackRow();
        if (!confirmed) {
            ListViewDeleteRow(page_.Window(), kSourceListId, row);
            // Deleting the row takes the selection with it, so the row before it is selected. With
            // two rows, a cancelled third one had index 2 and row 1 is selected again.
            ListViewSelect(page_.Window(), kSourceListId, row - 1);
        }
        // The number of rows and the selection may both have changed, and the buttons depend on
        // both.
        UpdateButtons();
        return confirmed;
    }

    bool Edit()
    {
        const bool confirmed = EditTrackRow();
        UpdateButtons();
        return confirmed;
    }

private:
    bool EditTrackRow()
    {
        // A new editor for each edit, so that no values or originals from another row are carried
        // over.
        ListRowEditor editor(page_.Window(), kSourceListId);
        editor.SetValueKind(0, kRowValueInteger);
        // Together these rules keep the track number given, different from the other rows and at
        // most two digits long. The second column offers its two choices and starts on "PCM" when
        // the cell is empty.
        editor.SetRequired(0, true);
        editor.SetUnique(0);
        editor.SetMaxLength(0, 2);
        editor.SetValueKind(1, kRowValueChoice);
        editor.SetChoices(1, "PCM\nFM");
        return editor.Run() == 1;
    }

    void UpdateButtons() { ListViewUpdateButtons(page_.Window(), kSourceListId, kAddId, kEditId, kDeleteId, kMaxTracks); }

    SourcePage page_;
};

TEST_F(ListRowEditorTest, ACallersAddAndEditUseTheEditorWithinTheListsLimit)
{
    TrackList tracks(std::vector<Texts>{{"1", "PCM"}});
    EXPECT_TRUE(tracks.Enabled(TrackList::kAddId));
    // The page was built without a selection, so there is no row that Edit could work on.
    EXPECT_FALSE(tracks.Enabled(TrackList::kEditId));

    // Add: the new row's number must be given and must be new; the technique starts on the first choice.
    ModalScript add;
    add.On<RowEditorDialog>("edit the number", [](RowEditorDialog* dialog) {
           // The new row's cells are both empty. The number stays empty and has to be typed, while
           // the technique already shows its first choice.
           EXPECT_EQ(test::ColumnTexts(EntryList(dialog), 1), (Texts{"", "PCM"}));
           test::DoubleClickRow(EntryList(dialog), 0);
       })
        .On<EnterValueBox>("a number in use", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("1")); })
        .AnswerMessage(QStringLiteral("OK"))
        .On<EnterValueBox>("three digits for two", [](EnterValueBox* box) {
            // "123" is cut to "12", which no other row holds, so the box closes without a message.
            TypeAndEnter(Field(box), QStringLiteral("123"));
        })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); });
    EXPECT_TRUE(tracks.Add());
    EXPECT_EQ(tracks.Page().Row(1), (Texts{"12", "PCM"}));

    // Add cancelled: the row goes again.
    ModalScript cancelled;
    cancelled.On<RowEditorDialog>("Cancel", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorCancelId); })
        .AnswerMessage(QStringLiteral("No"));  // the first choice filled in counts as a change
    EXPECT_FALSE(tracks.Add());
    // The two rows are the first track and the confirmed "12"; the row appended for the cancelled
    // Add is gone.
    EXPECT_EQ(ListViewCount(tracks.Window(), kSourceListId), 2);
    EXPECT_EQ(ListViewSelection(tracks.Window(), kSourceListId), 1);

    // Edit of the selected row; a number that only this row holds is its own.
    ModalScript edit;
    // Edit needs no selection step here: the cancelled Add left row 1 selected, which is the track
    // "12".
    edit.On<RowEditorDialog>("technique", [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 1); })
        .On<EnterValueBox>("FM", [](EnterValueBox* box) {
            QTest::keyClick(ChoiceField(box), Qt::Key_Down);
            QTest::keyClick(ChoiceField(box), Qt::Key_Return);
        })
        .On<RowEditorDialog>("number kept", [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 0); })
        .On<EnterValueBox>("same", [](EnterValueBox* box) { QTest::keyClick(Field(box), Qt::Key_Return); })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); });
    EXPECT_TRUE(tracks.Edit());
    EXPECT_EQ(tracks.Page().Row(1), (Texts{"12", "FM"}));
    EXPECT_EQ(tracks.Page().Row(0), (Texts{"1", "PCM"}));

    // The third row fills the list: Add is disabled.
    ModalScript third;
    // The technique is not touched in this run; its filled-in first choice is accepted with OK
    // along with the number 3.
    third.On<RowEditorDialog>("number", [](RowEditorDialog* dialog) { test::DoubleClickRow(EntryList(dialog), 0); })
        .On<EnterValueBox>("3", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("3")); })
        .On<RowEditorDialog>("OK", [](RowEditorDialog* dialog) { ClickButton(dialog, kRowEditorOkId); });
    EXPECT_TRUE(tracks.Add());
    EXPECT_EQ(ListViewCount(tracks.Window(), kSourceListId), TrackList::kMaxTracks);
    // With three of three rows Add is disabled, while Edit stays enabled because the new row is
    // selected.
    EXPECT_FALSE(tracks.Enabled(TrackList::kAddId));
    EXPECT_TRUE(tracks.Enabled(TrackList::kEditId));
}

}  // namespace
}  // namespace vexa
