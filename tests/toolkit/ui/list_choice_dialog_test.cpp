// tests/toolkit/ui/list_choice_dialog_test.cpp: the list choice dialog, driven as a user would.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "toolkit/ui/list_choice_dialog.h"
#include "toolkit/ui/modal_helper.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

// The names are left unsorted on purpose: a dialog that sorted them would put ALPHA first and fail
// the order checks. The indices the tests expect, 0 to 2, are positions in this vector.
const std::vector<std::string> kNames = {"ZULU", "ALPHA", "MIKE"};

// Finds the list by its control id. The cast gives null when that control is missing or is no
// QListWidget; the first test asserts on this, the later ones use the result directly.
QListWidget* ListOf(const QWidget& dialog)
{
    return qobject_cast<QListWidget*>(ControlById(&dialog, kListChoiceListId));
}

TEST(ListChoiceDialog, ShowsTheNamesInOrderWithTheStartEntrySelected)
{
    // Start entry 7 lies past the last index, 2, so the dialog has to fall back to row 0.
    ListChoiceDialog dialog(nullptr, "Select PCM Stream", "Choose:", kNames, 7);
    EXPECT_EQ(dialog.windowTitle(), "Select PCM Stream");
    EXPECT_EQ(qobject_cast<QLabel*>(ControlById(&dialog, kListChoiceTextId))->text(), "Choose:");
    QListWidget* list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "ZULU");  // not sorted
    EXPECT_EQ(list->item(2)->text(), "MIKE");
    EXPECT_EQ(list->currentRow(), 0);  // a start entry out of range selects the first
    ListChoiceDialog second(nullptr, "c", "t", kNames, 2);
    EXPECT_EQ(ListOf(second)->currentRow(), 2);
}

TEST(ListChoiceDialog, OkDoubleClickAndCancelEndTheDialog)
{
    struct Case {
        const char* name;
        int select;       // row selected before the action (-1: selection cleared)
        int action;       // 0 Ok, 1 double click, 2 Cancel
        int result;       // QDialog result
        int chosen;
    };
    const Case kCases[] = {
        {"Ok on the third", 2, 0, QDialog::Accepted, 2},
        {"double click on the second", 1, 1, QDialog::Accepted, 1},
        {"Ok with nothing selected", -1, 0, QDialog::Accepted, -1},
        {"Cancel", 1, 2, QDialog::Rejected, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ListChoiceDialog dialog(nullptr, "caption", "text", kNames, 0);
        dialog.show();
        QListWidget* list = ListOf(dialog);
        // clearSelection leaves the list's current row where it was, at the start entry 0.
        // Expecting -1 from ChosenIndex in that case therefore shows that the answer follows the
        // selection and not the current row.
        if (c.select < 0)
            list->clearSelection();
        else
            list->setCurrentRow(c.select);
        if (c.action == 0) {
            QTest::mouseClick(qobject_cast<QPushButton*>(ControlById(&dialog, kListChoiceOkId)), Qt::LeftButton);
        } else if (c.action == 1) {
            // Emitting the signal runs its directly connected slots before the next line, so the
            // dialog has already ended when the checks below run.
            emit list->itemDoubleClicked(list->item(c.select));  // what the list sends on a double click
        } else {
            QTest::mouseClick(qobject_cast<QPushButton*>(ControlById(&dialog, kListChoiceCancelId)), Qt::LeftButton);
        }
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
        // In the Cancel case row 1 is still selected in the list, yet the answer must be -1.
        EXPECT_EQ(dialog.ChosenIndex(), c.chosen);
    }
}

TEST(ListChoiceDialog, TheQtInteractionAsksThroughIt)
{
    QtUserInteraction ui(nullptr);
    // The handler has to be in place before AskListChoice, which comes back only after the dialog
    // has ended.
    test::WhenModalShown([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Choose One Data Source");
        ListOf(*modal)->setCurrentRow(1);
        qobject_cast<QPushButton*>(ControlById(modal, kListChoiceOkId))->click();
    });
    // Starts at 0 while the handler picks row 1, so an index that was never written would be
    // noticed.
    int index = 0;
    ASSERT_TRUE(ui.AskListChoice("Choose One Data Source", "RF sources:", kNames, index));
    EXPECT_EQ(index, 1);
    test::ClickWhenShown("Cancel");
    EXPECT_FALSE(ui.AskListChoice("Choose One Data Source", "RF sources:", kNames, index));
}

}  // namespace
}  // namespace vexa
