// tests/toolkit/ui/selection_dialog_test.cpp: the "Make Selection" dialog driven as a user drives it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_helper.h"
#include "toolkit/ui/selection_dialog.h"

namespace vexa {
namespace {

using Texts = std::vector<std::string>;
using Lines = std::vector<int>;
using Flags = std::vector<std::uint16_t>;

// What the user saw of the dialog when it opened.
struct Seen {
    QString title;
    QString prompt;
    Texts headings;
    Texts firstColumn;
    Lines selected;
    bool okEnabled = false;
    bool shown = false;
};

// Borrowed pointers into the running dialog. The dialog owns the widgets, so a Window is for use
// inside the callback that drives the dialog, not after the run has returned.
struct Window {
    QDialog* dialog = nullptr;
    ListViewControl* list = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QGroupBox* frame = nullptr;
};

// Finds the controls by object name, which ties these tests to the ids "id102", "id1", "id2" and
// "id101". A missing control or one of another class gives a null pointer instead of a failure
// here, so the caller has to check. The modal pointer itself must not be null.
Window Parts(QWidget* modal)
{
    Window window;
    window.dialog = qobject_cast<QDialog*>(modal);
    window.list = modal->findChild<ListViewControl*>(QStringLiteral("id102"));
    window.ok = modal->findChild<QPushButton*>(QStringLiteral("id1"));
    window.cancel = modal->findChild<QPushButton*>(QStringLiteral("id2"));
    window.frame = modal->findChild<QGroupBox*>(QStringLiteral("id101"));
    return window;
}

// Runs |act| on the dialog once it is up, after noting what it shows.
void WhenShown(Seen* seen, std::function<void(Window&)> act)
{
    // This only arms the callback, so it has to come before RunSingle or RunMulti, which do not
    // return until the dialog is closed. The action is moved into the closure because it runs
    // after this function has returned; whatever it captures by reference, and the Seen object,
    // must live until the run ends.
    test::WhenModalShown([seen, act = std::move(act)](QWidget* modal) {
        Window window = Parts(modal);
        // A failed ASSERT leaves just this lambda, which keeps the action from being called with
        // null pointers.
        ASSERT_TRUE(window.dialog && window.list && window.ok && window.cancel && window.frame);
        // Tests that only drive the dialog pass null and skip the notes.
        if (seen != nullptr) {
            seen->shown = true;
            seen->title = window.dialog->windowTitle();
            seen->prompt = window.frame->title();
            for (int column = 0; column < window.list->columnCount(); ++column)
                seen->headings.push_back(FromQt(window.list->headerItem()->text(column)));
            seen->firstColumn = test::ColumnTexts(window.list, 0);
            seen->selected = test::SelectedLines(window.list);
            seen->okEnabled = window.ok->isEnabled();
        }
        // The action comes last, so the notes above hold the opening state and not the result of
        // its clicks.
        act(window);
    });
}

// Looks once at the event loop: a modal window that a run showed is closed and noted in |shown|. For
// runs that must not show anything (they would otherwise wait for an answer that never comes).
void CloseAnyModalOnce(bool* shown)
{
    // A zero timer fires at the next turn of an event loop. If the run does open a modal window,
    // that window's own loop fires it; if not, it stays pending until the test calls
    // processEvents. The flag is set to true here and never back to false, so one variable can
    // serve several runs.
    QTimer::singleShot(0, [shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *shown = true;
            modal->close();
        }
    });
}

// Data sources found in another file: name, link, stream type.
void FillSources(SelectionTable& table)
{
    // The rows are numbered 0 to 3 in the order added, and that order is sorted neither by name
    // nor by link, so a sort visibly moves lines. The lower-case "alpha" tells byte order from
    // alphabetical order, and the null link in "Bravo" covers the empty cell.
    table.AddRow("Delta", {"Link-D", "PCM"});
    table.AddRow("alpha", {"Link-A", "1553"});
    table.AddRow("Charlie", {"Link-C", "PCM"});
    table.AddRow("Bravo", {nullptr, "ARINC"});
}

TEST(SelectionDialog, ShowsTheTableAndAnswersTheRowClicked)
{
    SelectionDialog dialog(nullptr, 3, true);
    // The second argument takes the place of %s, giving "Select Which RF Stream To Import".
    dialog.SetTitle("Select Which %s Stream To Import", "RF");
    dialog.SetColumnTitle(0, "Data Source Name");
    dialog.SetColumnTitle(1, "Data Link Name");
    FillSources(dialog);
    Seen seen;
    WhenShown(&seen, [](Window& window) {
        test::ClickRow(window.list, 2);
        QTest::mouseClick(window.ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.RunSingle(0), 2);
    EXPECT_EQ(seen.title, QStringLiteral("Select Which RF Stream To Import"));
    EXPECT_EQ(seen.prompt, QStringLiteral("Select one of the following:"));
    // Column 2 was given no title and shows a single space.
    EXPECT_EQ(seen.headings, (Texts{"Data Source Name", "Data Link Name", " "}));
    EXPECT_EQ(seen.firstColumn, (Texts{"Delta", "alpha", "Charlie", "Bravo"}));
    EXPECT_EQ(seen.selected, (Lines{0}));
    EXPECT_TRUE(seen.okEnabled);
    EXPECT_EQ(dialog.ChosenRow(), 2);
    // Row -1 stands for the chosen row, here row 2, so the texts can be read without passing its
    // number.
    EXPECT_EQ(dialog.GetText(-1, 0), "Charlie");
    EXPECT_EQ(dialog.GetText(-1, 1), "Link-C");
    EXPECT_EQ(dialog.GetText(-1, 2), "PCM");
    EXPECT_EQ(dialog.GetText(3, 1), "");   // a null text made an empty cell
}

// With no columns there is nothing to choose from, so both forms answer as if cancelled: -1 for
// the single choice, 0 with an emptied list for the multiple choice.
TEST(SelectionDialog, ZeroColumnsAnswerMinusOneWithoutShowingAnything)
{
    SelectionDialog dialog(nullptr, 0, true);
    dialog.AddRow("a");
    bool shown = false;
    CloseAnyModalOnce(&shown);
    EXPECT_EQ(dialog.RunSingle(0), -1);
    // Lets the pending timer fire while the flag it points to still exists. Without this the final
    // check on the flag could pass before anything had looked for a window.
    QCoreApplication::processEvents();
    // Starts non-empty so that the check for an empty list proves RunMulti cleared it.
    Flags rows = {1};
    // The first timer was used up by the processEvents above, so the second run needs its own.
    CloseAnyModalOnce(&shown);
    EXPECT_EQ(dialog.RunMulti(rows), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(rows.empty());
}

TEST(SelectionDialog, AStartRowOutOfRangeSelectsNothingAndOkWaitsForARow)
{
    SelectionDialog dialog(nullptr, 1, true);
    for (const char* name : {"a", "b", "c"})
        dialog.AddRow(name);
    Seen seen;
    bool stayedOpen = false;
    bool okAfterClick = false;
    WhenShown(&seen, [&](Window& window) {
        QTest::keyClick(window.list, Qt::Key_Return);   // Enter does nothing while no row is selected
        stayedOpen = window.dialog->isVisible();
        test::ClickRow(window.list, 1);
        okAfterClick = window.ok->isEnabled();
        QTest::keyClick(window.list, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.RunSingle(5), 1);
    EXPECT_TRUE(seen.selected.empty());
    EXPECT_FALSE(seen.okEnabled);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(okAfterClick);
    EXPECT_EQ(dialog.GetText(-1, 0), "b");
}

TEST(SelectionDialog, AClickBesideTheRowsTakesTheSelectionAndOkAway)
{
    SelectionDialog dialog(nullptr, 1, true);
    for (const char* name : {"a", "b"})
        dialog.AddRow(name);
    // Starts as true, so the false expected below can only come from the reading taken in the
    // callback.
    bool okEnabled = true;
    WhenShown(nullptr, [&](Window& window) {
        test::ClickAt(window.list, test::BelowRows(window.list));
        okEnabled = window.ok->isEnabled();
        QTest::mouseClick(window.ok, Qt::LeftButton);   // a disabled button does nothing
        // Cancel is what ends this run, since the click on the disabled OK leaves the dialog open.
        QTest::mouseClick(window.cancel, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.RunSingle(1), -1);
    EXPECT_FALSE(okEnabled);
}

// From start row 0, two Down keys move the selection to 1 and then 2, and Enter accepts it without
// the OK button.
TEST(SelectionDialog, EnterAndKeysChooseTheSelectedLine)
{
    SelectionDialog dialog(nullptr, 1, true);
    for (const char* name : {"a", "b", "c"})
        dialog.AddRow(name);
    WhenShown(nullptr, [](Window& window) {
        QTest::keyClick(window.list, Qt::Key_Down);
        QTest::keyClick(window.list, Qt::Key_Down);
        QTest::keyClick(window.list, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.RunSingle(0), 2);
    EXPECT_EQ(dialog.GetText(-1, 0), "c");
}

TEST(SelectionDialog, CancelEscAndTheCloseBoxAnswerMinusOne)
{
    const std::vector<std::pair<const char*, std::function<void(Window&)>>> kWays = {
        {"Cancel", [](Window& window) { QTest::mouseClick(window.cancel, Qt::LeftButton); }},
        {"Esc on the list", [](Window& window) { QTest::keyClick(window.list, Qt::Key_Escape); }},
        {"close box", [](Window& window) { window.dialog->close(); }},
    };
    // Each way of leaving gets a fresh dialog that is run twice: the first run accepts start row
    // 3, so there is an earlier choice for the cancelled second run to wipe out.
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.first);
        const std::function<void(Window&)>& act = way.second;
        SelectionDialog dialog(nullptr, 2, true);
        FillSources(dialog);
        WhenShown(nullptr, [](Window& window) { QTest::mouseClick(window.ok, Qt::LeftButton); });
        ASSERT_EQ(dialog.RunSingle(3), 3);
        WhenShown(nullptr, [&act](Window& window) {
            // Selects a line other than the start row first, so an answer of -1 shows that the
            // selection at the time of cancelling is dropped too.
            test::ClickRow(window.list, 1);
            act(window);
        });
        EXPECT_EQ(dialog.RunSingle(0), -1);
        EXPECT_EQ(dialog.ChosenRow(), -1);
        EXPECT_EQ(dialog.GetText(-1, 0), "");   // the earlier choice is gone
    }
}

TEST(SelectionDialog, ADoubleClickOnALineChoosesItAtOnce)
{
    SelectionDialog dialog(nullptr, 2, true);
    FillSources(dialog);
    bool openAfterEmptyDoubleClick = false;
    WhenShown(nullptr, [&](Window& window) {
        test::DoubleClickAt(window.list, test::BelowRows(window.list));
        openAfterEmptyDoubleClick = window.dialog->isVisible();
        test::DoubleClickRow(window.list, 3);
    });
    EXPECT_EQ(dialog.RunSingle(0), 3);
    EXPECT_TRUE(openAfterEmptyDoubleClick);
    EXPECT_EQ(dialog.GetText(-1, 0), "Bravo");
}

TEST(SelectionDialog, AfterSortingTheChosenLineIsStillTheCallersRow)
{
    SelectionDialog dialog(nullptr, 3, true);
    FillSources(dialog);
    Texts sortedByLink;
    Lines selectedAfterSort;
    bool okAfterSort = false;
    WhenShown(nullptr, [&](Window& window) {
        test::ClickHeading(window.list, 1);   // by link name: "", Link-A, Link-C, Link-D
        sortedByLink = test::ColumnTexts(window.list, 0);
        selectedAfterSort = test::SelectedLines(window.list);
        okAfterSort = window.ok->isEnabled();
        test::ClickRow(window.list, 0);
        QTest::mouseClick(window.ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.RunSingle(1), 3);
    EXPECT_EQ(sortedByLink, (Texts{"Bravo", "alpha", "Charlie", "Delta"}));
    EXPECT_EQ(selectedAfterSort, (Lines{1}));   // "alpha", the start row, stayed selected
    EXPECT_TRUE(okAfterSort);
    EXPECT_EQ(dialog.GetText(-1, 0), "Bravo");
    EXPECT_EQ(dialog.GetText(-1, 2), "ARINC");

    // Sorting by the first column orders by bytes: upper case first.
    Texts sortedByName;
    WhenShown(nullptr, [&](Window& window) {
        test::ClickHeading(window.list, 0);
        sortedByName = test::ColumnTexts(window.list, 0);
        QTest::mouseClick(window.ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.RunSingle(1), 1);
    EXPECT_EQ(sortedByName, (Texts{"Bravo", "Charlie", "Delta", "alpha"}));
}

TEST(SelectionDialog, WithoutSortingTheHeadingsDoNotReorder)
{
    SelectionDialog dialog(nullptr, 3, true);
    FillSources(dialog);
    dialog.SetSortable(false);
    Texts afterClick;
    WhenShown(nullptr, [&](Window& window) {
        test::ClickHeading(window.list, 0);
        afterClick = test::ColumnTexts(window.list, 0);
        test::ClickRow(window.list, 0);
        QTest::mouseClick(window.ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.RunSingle(2), 0);
    EXPECT_EQ(afterClick, (Texts{"Delta", "alpha", "Charlie", "Bravo"}));
}

TEST(SelectionDialog, OneRowAtATimeInTheSingleChoiceForm)
{
    SelectionDialog dialog(nullptr, 1, true);
    for (const char* name : {"a", "b", "c"})
        dialog.AddRow(name);
    Lines selected;
    WhenShown(nullptr, [&](Window& window) {
        test::ClickRow(window.list, 2, Qt::ControlModifier);
        test::ClickRow(window.list, 1, Qt::ShiftModifier);
        selected = test::SelectedLines(window.list);
        QTest::mouseClick(window.ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.RunSingle(0), 1);
    EXPECT_EQ(selected, (Lines{1}));
}

TEST(SelectionDialog, MultipleChoiceWithCtrlAndShift)
{
    SelectionDialog dialog(nullptr, 2, false);
    for (const char* name : {"r0", "r1", "r2", "r3", "r4", "r5"})
        dialog.AddRow(name, {"x"});
    Seen seen;
    Lines afterCtrl;
    bool openAfterDoubleClick = false;
    WhenShown(&seen, [&](Window& window) {
        test::ClickRow(window.list, 0, Qt::ControlModifier);   // adds r0
        test::ClickRow(window.list, 3, Qt::ControlModifier);   // takes r3 away
        afterCtrl = test::SelectedLines(window.list);
        test::ClickRow(window.list, 4, Qt::ControlModifier);
        test::ClickRow(window.list, 5, Qt::ShiftModifier);     // r4 to r5
        test::DoubleClickRow(window.list, 5);                   // no choice by double click here
        openAfterDoubleClick = window.dialog->isVisible();
        test::ClickRow(window.list, 0, Qt::ControlModifier);
        test::ClickRow(window.list, 3, Qt::ControlModifier);
        test::ClickRow(window.list, 1, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::mouseClick(window.ok, Qt::LeftButton);
    });
    // The vector changes meaning during the run. Going in, it holds one flag per row, so {0, 1, 0,
    // 1} preselects rows 1 and 3, and rows 4 and 5, which have no flag, start unselected. Coming
    // out, it holds the chosen row numbers.
    Flags rows = {0, 1, 0, 1};
    EXPECT_EQ(dialog.RunMulti(rows), 1);
    EXPECT_EQ(seen.prompt, QStringLiteral("Select one or more of the following:"));
    EXPECT_EQ(seen.selected, (Lines{1, 3}));
    EXPECT_EQ(afterCtrl, (Lines{0, 1}));
    EXPECT_TRUE(openAfterDoubleClick);
    EXPECT_EQ(rows, (Flags{0, 1, 2, 3, 5}));
    EXPECT_EQ(dialog.ChosenRows(), rows);
}

TEST(SelectionDialog, MultipleChoiceAfterSortingAnswersTheCallersRowsAscending)
{
    SelectionDialog dialog(nullptr, 1, false);
    for (const char* name : {"c", "a", "d", "b"})
        dialog.AddRow(name);
    WhenShown(nullptr, [](Window& window) {
        test::ClickHeading(window.list, 0);                     // a b c d = rows 1 3 0 2
        test::ClickRow(window.list, 1);
        test::ClickRow(window.list, 2, Qt::ShiftModifier);      // b and c
        QTest::mouseClick(window.ok, Qt::LeftButton);
    });
    Flags rows;
    EXPECT_EQ(dialog.RunMulti(rows), 1);
    EXPECT_EQ(rows, (Flags{0, 3}));
}

// The return value 0 marks the cancel, and the incoming flags are cleared, so they cannot be
// mistaken for row numbers.
TEST(SelectionDialog, MultipleChoiceCancelLeavesTheListEmpty)
{
    SelectionDialog dialog(nullptr, 1, false);
    for (const char* name : {"a", "b", "c"})
        dialog.AddRow(name);
    Seen seen;
    WhenShown(&seen, [](Window& window) { QTest::keyClick(window.list, Qt::Key_Escape); });
    Flags rows = {0, 0, 0};   // nothing flagged: the start row is selected
    EXPECT_EQ(dialog.RunMulti(rows), 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(seen.selected, (Lines{0}));
    EXPECT_TRUE(dialog.ChosenRows().empty());
}

TEST(SelectionDialog, TooManyRowsForSixteenBitNumbersAreNotOfferedForSeveralChoices)
{
    SelectionDialog dialog(nullptr, 1, false);
    // The <= adds one row more than the limit, the smallest count that has to be refused.
    for (int row = 0; row <= SelectionTable::kMaxMultiChoiceRows; ++row)
        dialog.AddRow("r");
    Flags rows = {1};
    bool shown = false;
    CloseAnyModalOnce(&shown);
    // Refused in the same way as a cancel: 0, an emptied list and no window.
    EXPECT_EQ(dialog.RunMulti(rows), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace vexa
