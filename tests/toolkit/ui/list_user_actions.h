// tests/toolkit/ui/list_user_actions.h: a user's mouse on a report-style list: rows, headings, empty space.
#pragma once

#include <string>
#include <vector>

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include "toolkit/ui/qt_user_interaction.h"

namespace vexa::test {

/// The centre of the cell of |row| and |column|, in the list's viewport.
inline QPoint CellPoint(const QTreeWidget* list, int row, int column = 0)
{
    return list->visualRect(list->model()->index(row, column)).center();
}

/// A point of the viewport below the last row.
inline QPoint BelowRows(const QTreeWidget* list)
{
    const int rows = list->topLevelItemCount();
    const int bottom = rows > 0 ? list->visualItemRect(list->topLevelItem(rows - 1)).bottom() : 0;
    return {5, bottom + 10};
}

/// A left click at |point| of the list's viewport (press and release).
inline void ClickAt(QTreeWidget* list, QPoint point, Qt::KeyboardModifiers keys = Qt::NoModifier,
                    Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(list->viewport(), button, keys, point);
}

inline void ClickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    ClickAt(list, CellPoint(list, row), keys);
}

/// A double click as the mouse makes it: press, release, double click, release.
inline void DoubleClickAt(QTreeWidget* list, QPoint point)
{
    QWidget* viewport = list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, point);
}

inline void DoubleClickRow(QTreeWidget* list, int row)
{
    DoubleClickAt(list, CellPoint(list, row));
}

/// A click on the heading of |column|.
inline void ClickHeading(QTreeWidget* list, int column)
{
    QHeaderView* header = list->header();
    const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

/// The texts of |column| from the first line to the last.
inline std::vector<std::string> ColumnTexts(const QTreeWidget* list, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts.push_back(FromQt(list->topLevelItem(row)->text(column)));
    return texts;
}

/// The selected lines, ascending.
inline std::vector<int> SelectedLines(const QTreeWidget* list)
{
    std::vector<int> lines;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected())
            lines.push_back(row);
    return lines;
}

}  // namespace vexa::test
