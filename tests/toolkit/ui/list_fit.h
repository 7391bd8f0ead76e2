// tests/toolkit/ui/list_fit.h: whether a list shows its columns whole where its screen has the room.
#pragma once

#include <string>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace vexa::test {

/// Whether the list of |header| as wide as its columns, with the rest of its window beside it, fits the
/// work area of its window's screen.
inline bool ListHasRoomForItsColumns(const QHeaderView* header)
{
    const QWidget* window = header->window();
    const int shown = header->viewport()->width();
    const int room = window->screen()->availableGeometry().width() - (window->frameGeometry().width() - shown) -
                     header->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, header);
    return header->length() <= room;
}

/// The first column of |header|'s list cut at the list's edge although the screen has the room to show
/// every column ("column 'X' is cut at the list's edge (500 of 800 shown)"); empty when there is none.
inline std::string ColumnCutAtListEdge(const QHeaderView* header)
{
    const int shown = header->viewport()->width();
    if (header->length() <= shown || !ListHasRoomForItsColumns(header))
        return {};
    for (int section = 0; section < header->count(); ++section)
        if (!header->isSectionHidden(section) &&
            header->sectionViewportPosition(section) + header->sectionSize(section) > shown)
            return "column '" + header->model()->headerData(section, Qt::Horizontal).toString().toStdString() +
                   "' is cut at the list's edge (" + std::to_string(shown) + " of " +
                   std::to_string(header->length()) + " shown)";
    return {};
}

}  // namespace vexa::test
