// tests/groups/ui/editor_tree_test_support.h: the user's hands shared by the tests of the message and
// packet editors (tree nodes, row editors, the conversion sheet they open).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <QTest>
#include <QTreeWidget>

#include "conversion/conversion_store.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {

/// The node of |tree| at |path| of child indexes from its first top-level item; null where there is none.
inline QTreeWidgetItem* TreeNode(QTreeWidget* tree, std::initializer_list<int> path)
{
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (int index : path)
        item = item ? item->child(index) : nullptr;
    return item;
}

/// A node's label ("<none>" for no node).
inline std::string TextOf(QTreeWidgetItem* item) { return item ? item->text(0).toStdString() : "<none>"; }

/// The next row editor gets |value| typed into line |row| and OK; its opening lines ("name=value") go to
/// |lines|; |after| runs once OK was pressed (to answer the editor shown next).
inline void AnswerRowEditor(int row, const QString& value, std::vector<std::string>* lines = nullptr,
                            std::function<void()> after = {})
{
    WhenShown<RowEditorDialog>([row, value, lines, after](RowEditorDialog* editor) {
        if (lines) {
            lines->clear();
            for (const RowEditorLine& line : editor->Form().Lines())
                lines->push_back(line.name + "=" + line.value);
        }
        AnswerValueBox(value);
        DoubleClickRow(ListViewById(editor, kRowEditorListId), row);
        QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
        if (after)
            after();
    });
}

/// The value under |key| of the conversion stored for measurement |name|; "<none>" when there is none.
inline std::string ConversionValue(const char* name, const char* key)
{
    std::string path;
    return FindConversionFile(name, &path) ? ReadConversionValue(name, key, "", path) : std::string("<none>");
}

/// The conversion sheet opened at depth 2 over the editor: its caption, and |typed| into the measurand
/// description before OK.
inline void AnswerConversionSheet(std::string& caption, const char* typed)
{
    constexpr int kMeasurandEdit = 373;  // the conversion sheet's measurand description
    WhenSheetShown(2, [&caption, typed](QDialog* sheet) {
        caption = sheet->windowTitle().toStdString();
        QWidget* edit = ControlById(PropertySheetPage(1), kMeasurandEdit);
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, typed);
        ClickButton(sheet, kIdSheetOk);
    });
}

/// The commands of a context menu's entries, in order.
inline std::vector<int> MenuCommands(const std::vector<std::pair<int, std::string>>& items)
{
    std::vector<int> commands;
    for (const auto& [command, text] : items)
        commands.push_back(command);
    return commands;
}

}  // namespace vexa::test
