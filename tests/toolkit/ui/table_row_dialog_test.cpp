// tests/toolkit/ui/table_row_dialog_test.cpp: the table row dialog, driven as a user would.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "toolkit/ui/modal_helper.h"
#include "toolkit/ui/table_row_dialog.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

const std::vector<std::string> kHeadings = {"NAME", "LEN"};
const std::vector<std::vector<std::string>> kRows = {{"ALPHA", "8"}, {"ALPHABET", "12"}, {"ALPHA3", "4"}};

QTreeWidget* ListOf(QWidget* dialog)
{
    return qobject_cast<QTreeWidget*>(ControlById(dialog, kTableRowListId));
}

TEST(TableRowDialog, ShowsEveryColumnAndRowAndAnswersTheUsersChoice)
{
    struct Case {
        const char* name;
        int select;  // line selected first, -1 none
        int action;  // 0 OK, 1 double click, 2 New, 3 Cancel, 4 window closed
        bool okEnabled;
        int answer;
    };
    const Case kCases[] = {
        {"OK on the third line", 2, 0, true, 2},
        {"double click on the second", 1, 1, true, 1},
        {"New", -1, 2, false, kTableRowNew},
        {"New with a line selected", 0, 2, true, kTableRowNew},
        {"Cancel", 1, 3, true, kTableRowCancelled},
        {"closed", 1, 4, true, kTableRowCancelled},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> headings, cells;
        std::string caption, group;
        bool okEnabled = false;
        test::WhenModalShown([&](QWidget* dialog) {
            caption = dialog->windowTitle().toStdString();
            group = dialog->findChild<QGroupBox*>()->title().toStdString();
            QTreeWidget* list = ListOf(dialog);
            for (int column = 0; column < list->columnCount(); ++column)
                headings.push_back(list->headerItem()->text(column).toStdString());
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                for (int column = 0; column < list->columnCount(); ++column)
                    cells.push_back(list->topLevelItem(row)->text(column).toStdString());
            const auto button = [dialog](int id) { return qobject_cast<QPushButton*>(ControlById(dialog, id)); };
            EXPECT_FALSE(button(kTableRowOkId)->isEnabled());  // nothing selected yet
            if (c.select >= 0) {
                QTreeWidgetItem* item = list->topLevelItem(c.select);
                const QRect rect = list->visualItemRect(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
                if (c.action == 1)
                    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            }
            okEnabled = button(kTableRowOkId)->isEnabled();
            switch (c.action) {
            case 0: QTest::mouseClick(button(kTableRowOkId), Qt::LeftButton); break;
            case 2: QTest::mouseClick(button(kTableRowNewId), Qt::LeftButton); break;
            case 3: QTest::mouseClick(button(kTableRowCancelId), Qt::LeftButton); break;
            case 4: dialog->close(); break;
            default: break;
            }
        });
        EXPECT_EQ(ChooseTableRow(nullptr, "Multiple Entries Found - Select Entry To Be Used", "Multiple Entries Found for 'AL'",
                                 kHeadings, kRows),
                  c.answer);
        EXPECT_EQ(caption, "Multiple Entries Found - Select Entry To Be Used");
        EXPECT_EQ(group, "Multiple Entries Found for 'AL'");
        EXPECT_EQ(headings, kHeadings);
        EXPECT_EQ(cells, (std::vector<std::string>{"ALPHA", "8", "ALPHABET", "12", "ALPHA3", "4"}));
        EXPECT_EQ(okEnabled, c.okEnabled);
    }
}

}  // namespace
}  // namespace vexa
