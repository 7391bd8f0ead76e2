// tests/toolkit/ui/placement_checks.h: where a shown window lies and what a user sees of it cut, as the
// window system placed it (with or without a window manager).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "toolkit/ui/list_fit.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {

// What is wrong with the shown top-level |window| as a user meets it: a frame reaching beyond the work
// area, a button narrower than its caption needs, a column caption cut by its column, and a column cut
// at its list's edge where the screen has the room to show every column of the list.
inline std::vector<std::string> PlacementFaults(QWidget* window)
{
    std::vector<std::string> faults;
    const std::string title = window->windowTitle().toStdString() + " (" + window->metaObject()->className() + ")";
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!area.contains(frame))
        faults.push_back(title + ": frame " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
                         std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                         " runs off the work area " + std::to_string(area.width()) + "x" +
                         std::to_string(area.height()));
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->window() != window || !button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        if (button->width() < button->sizeHint().width())
            faults.push_back(title + ": button '" + button->text().toStdString() + "' is " +
                             std::to_string(button->width()) + " wide, its caption needs " +
                             std::to_string(button->sizeHint().width()));
    }
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (header->window() != window || !header->isVisibleTo(window) || header->orientation() != Qt::Horizontal ||
            header->model() == nullptr)
            continue;
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
            if (header->isSectionHidden(section) || caption.isEmpty())
                continue;
            const int needed = header->fontMetrics().horizontalAdvance(caption) + margin;
            if (header->sectionSize(section) < needed)
                faults.push_back(title + ": column '" + caption.toStdString() + "' is " +
                                 std::to_string(header->sectionSize(section)) + " wide, its caption needs " +
                                 std::to_string(needed));
        }
        if (const std::string cut = ColumnCutAtListEdge(header); !cut.empty())
            faults.push_back(title + ": " + cut);
    }
    return faults;
}

// The frame a window of |frame|'s size takes when centred over |owner| and kept on |area|.
inline QRect CentredFrame(const QRect& frame, const QRect& owner, const QRect& area)
{
    QRect centred(QPoint(), frame.size());
    centred.moveCenter(owner.center());
    return KeepRectInArea(centred, area);
}

// The frame of |window| as the window system has placed it now (QWidget's own copy of the frame margins
// is brought up to date only when the window moves).
inline QRect PlacedFrame(const QWidget* window)
{
    return window->windowHandle() ? window->windowHandle()->frameGeometry() : window->frameGeometry();
}

// Under a window manager, windows are framed (title bar, borders) and placed as the program asks once
// they are mapped: waits until |window| is shown and framed there, and its frame has settled.
inline void WaitUntilPlaced(QWidget* window)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return;
    EXPECT_TRUE(QTest::qWaitFor([window] { return PlacedFrame(window) != window->geometry(); }, 5000))
        << "the window manager framed no window";
    // Settled: the same frame over three looks 50 ms apart (a busy machine answers late).
    QRect last;
    for (int round = 0, same = 0; round < 60 && same < 3; ++round) {
        same = last == PlacedFrame(window) ? same + 1 : 0;
        last = PlacedFrame(window);
        QTest::qWait(50);
    }
}

// Waits (up to 5 s) until the frame of |window| lies within 4 pixels of where |wanted| puts a frame of its
// size, and answers that frame: a busy machine's window manager may carry out a move after the frame has
// looked settled.
inline QRect FrameOnceAt(QWidget* window, const std::function<QRect(const QRect&)>& wanted)
{
    (void)QTest::qWaitFor(
        [&] {
            const QRect frame = PlacedFrame(window);
            return (frame.topLeft() - wanted(frame).topLeft()).manhattanLength() <= 4;
        },
        5000);
    return PlacedFrame(window);
}

}  // namespace vexa::test
