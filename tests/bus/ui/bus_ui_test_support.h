// tests/bus/ui/bus_ui_test_support.h: the user's hands shared by the tests of the bus list, the Edit Bus
// and Edit Bus Message sheets and the measurement dialogs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTreeWidget>

#include "bus/ui/bus_list_dialog.h"
#include "bus/ui/bus_sheet.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {

/// One bus with one message that has the measurement SPEED at word 2.
inline const std::string kOneMessageBusGroup =
    "B-1\\DLN:BUS1;\nB-1\\BP:NO;\nB-1\\NBS\\N:1;\nB-1\\BID-1:001;\nB-1\\BNA-1:Only;\nB-1\\BT-1:1553;\n"
    "B-1\\NMS\\N-1:1;\nB-1\\MID-1-1:1;\nB-1\\MNA-1-1:M1;\nB-1\\TRN-1-1:NAV;\nB-1\\TRA-1-1:00101;\n"
    "B-1\\STN-1-1:SUB;\nB-1\\STA-1-1:00011;\nB-1\\TRM-1-1:0;\nB-1\\MN\\N-1-1:1;\nB-1\\MN-1-1-1:SPEED;\n"
    "B-1\\MT-1-1-1:D;\nB-1\\MN1-1-1-1:OD;\nB-1\\MN2-1-1-1:T;\nB-1\\NML\\N-1-1-1:1;\nB-1\\MWN-1-1-1-1:2;\n"
    "B-1\\MBM-1-1-1-1:FW;\nB-1\\MTO-1-1-1-1:MSB;\nB-1\\MFP-1-1-1-1:1;\n";

/// A click on control |id| of |window|.
inline void Click(QWidget* window, int id)
{
    QWidget* button = ControlById(window, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QComboBox* ComboOf(QWidget* window, int id) { return qobject_cast<QComboBox*>(ControlById(window, id)); }

/// The rows of list |listId| of |window|, cells joined by '|'.
inline std::vector<std::string> ListRows(const QWidget* window, int listId)
{
    std::vector<std::string> rows;
    const QTreeWidget* list = ListViewById(window, listId);
    for (int r = 0; list && r < list->topLevelItemCount(); ++r) {
        std::string row;
        for (int c = 0; c < list->columnCount(); ++c)
            row += (c ? "|" : "") + list->topLevelItem(r)->text(c).toStdString();
        rows.push_back(row);
    }
    return rows;
}

/// True when |text| holds the command |line| (without its ';') on a line of its own.
inline bool HasLine(const std::string& text, const std::string& line)
{
    return text.find(line + ";\n") != std::string::npos;
}

/// In the bus list: bus |busRow| edited; on its messages page message |messageRow| edited, where |script|
/// gets the message sheet (and ends it); then the Edit Bus sheet is confirmed.
inline void EditBusMessage(QWidget* list, int busRow, int messageRow, std::function<void(QDialog* message)> script)
{
    WhenSheetShown(1, [messageRow, script = std::move(script)](QDialog* sheet) {
        ClickTab(sheet, 2);
        WhenSheetShown(2, script);
        ClickRow(ListViewById(PropertySheetPage(2), kBusMessageListId), messageRow);
        Click(PropertySheetPage(2), kBusMessageEditId);
        ClickText(sheet, "OK");
    });
    ClickRow(ListViewById(list, kBusListId), busRow);
    Click(list, kBusEditId);
}

}  // namespace vexa::test
