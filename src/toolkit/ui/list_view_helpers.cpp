// src/toolkit/ui/list_view_helpers.cpp: report-style lists: filling, reading, selecting, sorting, notifications.
#include "toolkit/ui/list_view_helpers.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>

#include "platform/text_format.h"
#include "toolkit/list_view_rows.h"
#include "toolkit/progress_pacing.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// The list shows state images (check boxes) once ListViewSetStateImages gave it some.
constexpr const char* kStateImagesProperty = "vexaStateImages";

bool ShowsStateImages(const QTreeWidget* list)
{
    // A list that was never given the property yields an invalid variant, which reads as false.
    return list->property(kStateImagesProperty).toBool();
}

const QTreeWidget* ListOf(const QWidget* dialogOrList, int listId)
{
    // An id below 1 means the widget passed in is the list itself; the cast gives null when it is
    // not a tree.
    if (listId < 1)
        return qobject_cast<const QTreeWidget*>(dialogOrList);
    return ListViewById(dialogOrList, listId);
}

// |start| itself is part of the search, and a start outside the rows begins again at 0. With rows
// 1 and 4 of five selected, start 2 gives 4 but start 5 gives 1, so a caller stepping on with row
// + 1 must stop at the last row itself.
int FirstSelectedFrom(const QTreeWidget* list, int start)
{
    const int rows = list->topLevelItemCount();
    if (start < 1 || start >= rows)
        start = 0;
    for (int row = start; row < rows; ++row)
        if (list->topLevelItem(row)->isSelected())
            return row;
    return -1;
}

// The item of |row|; a negative row is the first selected row. Null when there is none.
QTreeWidgetItem* RowItem(const QTreeWidget* list, int row)
{
    if (list == nullptr)
        return nullptr;
    // With nothing selected this gives -1, which the range test below turns into null.
    if (row < 0)
        row = FirstSelectedFrom(list, 0);
    return row >= 0 && row < list->topLevelItemCount() ? list->topLevelItem(row) : nullptr;
}

// A column the list does not have reads as an empty text, the same as an empty cell.
std::string CellText(const QTreeWidget* list, const QTreeWidgetItem* item, int column)
{
    if (column < 0 || column >= list->columnCount())
        return {};
    return FromQt(item->text(column));
}

void SetCell(const QTreeWidget* list, QTreeWidgetItem* item, int column, std::string_view text)
{
    // A text for a column the list does not have is dropped, so a caller may pass more texts than
    // there are columns.
    if (column >= 0 && column < list->columnCount())
        item->setText(column, ToQt(text));
}

// Column 0 with |first|, then the further texts up to the first null; nothing at all without |first|.
void WriteTexts(const QTreeWidget* list, QTreeWidgetItem* item, const char* first,
                const std::vector<const char*>& further)
{
    if (first == nullptr)
        return;
    SetCell(list, item, 0, first);
    // Entry 0 goes to column 1. An empty string blanks its cell, whereas a null ends the writing
    // and leaves the later cells as they are.
    for (size_t i = 0; i < further.size() && further[i] != nullptr; ++i)
        SetCell(list, item, static_cast<int>(i) + 1, further[i]);
}

// Draws the stored number as a check box: 1 empty, 2 ticked. For other numbers, or a list without
// state images, an invalid variant takes the box away, since Qt draws one as soon as the role
// holds a check state.
void ShowStateImage(const QTreeWidget* list, QTreeWidgetItem* item)
{
    const int image = item->data(0, kListStateImageRole).toInt();
    if (ShowsStateImages(list) && (image == 1 || image == 2))
        item->setData(0, Qt::CheckStateRole, image == 2 ? Qt::Checked : Qt::Unchecked);
    else
        item->setData(0, Qt::CheckStateRole, QVariant());
}

// The number is stored even while the list shows no images, so that ListViewSetStateImages can
// draw the boxes of rows added earlier.
void SetStateImage(const QTreeWidget* list, QTreeWidgetItem* item, int image)
{
    item->setData(0, kListStateImageRole, image);
    ShowStateImage(list, item);
}

void SelectItem(QTreeWidget* list, QTreeWidgetItem* item, bool select)
{
    // The flag Rows extends the change from this one cell to the whole row.
    const QModelIndex index = list->indexFromItem(item);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    if (!select)
        flags |= QItemSelectionModel::Deselect;
    else if (list->selectionMode() == QAbstractItemView::SingleSelection)
        flags |= QItemSelectionModel::ClearAndSelect;
    else
        flags |= QItemSelectionModel::Select;
    list->selectionModel()->select(index, flags);
}

void FocusItem(QTreeWidget* list, QTreeWidgetItem* item)
{
    // NoUpdate moves the current row without touching the selection, which a plain setCurrentItem
    // would change.
    list->selectionModel()->setCurrentIndex(list->indexFromItem(item), QItemSelectionModel::NoUpdate);
}

// A new row with the item data and the state under the mask; the selection and focus come once it
// is in the list.
QTreeWidgetItem* NewRow(const QTreeWidget* list, std::uint32_t itemData, unsigned state, unsigned stateMask)
{
    auto* item = new QTreeWidgetItem;
    // The user's clicks do not tick boxes by themselves: the dialog decides what a click does.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setData(0, kListItemDataRole, static_cast<uint>(itemData));
    // The image number stands above the low twelve bits of the state: 0x2000 shifted by 12 is 2,
    // the ticked box. Bits that |stateMask| leaves out count as 0, so no image.
    const unsigned image = (state & stateMask & kListStateImageMask) >> 12;
    SetStateImage(list, item, static_cast<int>(image));
    return item;
}

// The item must already be in the list, as it has no valid index before. A masked selection bit
// can select or deselect; the focus can only be given, not taken away.
void ApplyRowState(QTreeWidget* list, QTreeWidgetItem* item, unsigned state, unsigned stateMask)
{
    if (stateMask & kListStateSelected)
        SelectItem(list, item, (state & kListStateSelected) != 0);
    if ((stateMask & kListStateFocused) && (state & kListStateFocused))
        FocusItem(list, item);
}

void UseFullRowSelection(QTreeWidget* list)
{
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
}

// The row at the height of |point| (anywhere along it, also beside the columns), -1 for none.
int RowAt(const QTreeWidget* list, QPoint point)
{
    // Points outside the viewport are turned down first, since the test below would look only at
    // their height.
    if (list->columnCount() < 1 || !list->viewport()->rect().contains(point))
        return -1;
    const int firstColumn = list->header()->logicalIndex(0);
    // The point is moved sideways to one pixel inside the leftmost column and keeps its height.
    // That is what makes a hit beside the last column count for its row.
    const QPoint onFirstColumn(list->columnViewportPosition(firstColumn) + 1, point.y());
    const QModelIndex index = list->indexAt(onFirstColumn);
    return index.isValid() ? index.row() : -1;
}

int HitTestAt(const QTreeWidget* list, QPoint point, ListHitTestInfo* info)
{
    const int row = RowAt(list, point);
    if (info != nullptr) {
        info->point = point;
        info->row = row;
        // Beside the columns the row is found but columnAt gives -1, so a filled-in row does not
        // promise a valid column.
        info->column = row >= 0 ? list->columnAt(point.x()) : -1;
        info->flags = row >= 0 ? kListHitOnItem : kListHitNowhere;
    }
    return row;
}

void EnableButton(QWidget* dialog, int id, bool enable)
{
    // An id of 0 or less says that the dialog has no such button.
    if (id <= 0)
        return;
    if (QWidget* button = ControlById(dialog, id))
        button->setEnabled(enable);
}

// Clicks the button once the current event is handled, as a command posted to the dialog.
void PostClick(QWidget* dialog, int id)
{
    if (id <= 0)
        return;
    // The button is the context of the queued call, so Qt drops the call if the button is
    // destroyed before it runs.
    if (auto* button = qobject_cast<QAbstractButton*>(ControlById(dialog, id)))
        QMetaObject::invokeMethod(button, [button] { button->click(); }, Qt::QueuedConnection);
}

class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; the destructor
    // guarantees it on every way out.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Puts the rows of |list| into |order| (entry i: the row shown at line i), keeping the selected
// rows and the focused row, with the busy popup's progress.
void RebuildInOrder(QWidget* dialog, QTreeWidget* list, const std::vector<int>& order)
{
    // Row count, selection and focus are read before the rows are taken out, because taking them
    // out loses all three. They are kept as item pointers, which stay valid while the row numbers
    // change.
    const int rows = list->topLevelItemCount();
    QList<QTreeWidgetItem*> selected = list->selectedItems();
    QTreeWidgetItem* focused = list->currentItem();
    // From here until addTopLevelItems the tree does not own the items; leaving the function in
    // between would leak them.
    QList<QTreeWidgetItem*> items = list->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(rows);
    for (int line = 0; line < rows; ++line) {
        if (OncePerSecond())
            FormatCancelText(dialog, "%d%% Complete", static_cast<int>(100LL * line / rows));
        // |order| must name each old row exactly once: {2, 0, 1} puts old row 2 on top. A missing
        // entry would lose an item, a repeated one would insert it twice.
        sorted.append(items.at(order[static_cast<size_t>(line)]));
    }
    list->addTopLevelItems(sorted);
    // The rows are gathered into one selection and applied in a single call, so listeners do not
    // hear of every row separately.
    QItemSelection selection;
    for (QTreeWidgetItem* item : selected) {
        const QModelIndex index = list->indexFromItem(item);
        selection.select(index, index);
    }
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (focused != nullptr) {
        FocusItem(list, focused);
        list->scrollToItem(focused);
    }
}

void SortRows(QWidget* dialog, int listId, int column, KeyCompare mode)
{
    QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr)
        return;
    const int rows = list->topLevelItemCount();
    const int columns = list->columnCount();
    // Fewer than two rows, or a column that is not there, ends without any message.
    if (rows < 2 || columns < 1 || column < 0 || column >= columns)
        return;
    // Stays false when no order comes back; the rows have then not been moved.
    bool sorted = false;
    {
        // The inner block ends the busy popup and the wait cursor before the message box below can
        // open.
        BusyScope busy(dialog, -1, false);
        SetCancelWindowTitle(dialog, FormatText("Sorting Column #%d", column + 1));
        const WaitCursor wait;
        // Painting is held back while rows are taken out and put back, and must be switched on
        // again for both widgets before the block ends.
        list->setUpdatesEnabled(false);
        dialog->setUpdatesEnabled(false);
        const std::string title = FromQt(list->headerItem()->text(column));
        // All texts are copied out once, so that comparing works on plain strings instead of
        // fetching and converting item texts each time.
        std::vector<std::string> keys;
        keys.reserve(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row)
            keys.push_back(FromQt(list->topLevelItem(row)->text(column)));
        const std::optional<std::vector<int>> order = SortedRowOrder(keys, mode, [&](int row) {
            if (OncePerSecond())
                FormatCancelText(dialog, "Sorting list by '%s'\n%d%% Complete", title.c_str(),
                                 static_cast<int>(100LL * row / rows));
        });
        if (order) {
            SetCancelWindowTitle(dialog, "Rebuilding List");
            RebuildInOrder(dialog, list, *order);
            sorted = true;
        }
        dialog->setUpdatesEnabled(true);
        list->setUpdatesEnabled(true);
        list->viewport()->repaint();
    }
    if (!sorted) {
        QtUserInteraction ui(dialog);
        (void)ui.ShowMessage("Error", "Sort failed", kButtonsOk | kIconInformation);
    }
}

// Widens |list| so that its columns show whole, its headings not cut at its edge, when its window then
// still fits on its screen; a list of more columns than that is widened as far as the screen has the room,
// and scrolls sideways over the rest.
void FitListToColumns(QTreeWidget* list)
{
    QWidget* window = list->window();
    // A list that is itself the window has no layout around it to widen.
    if (window == list || list->columnCount() == 0)
        return;
    QHeaderView* header = list->header();
    const int last = list->columnCount() - 1;
    int columns = 0;
    for (int column = 0; column < last; ++column)
        columns += list->isColumnHidden(column) ? 0 : header->sectionSize(column);
    // The last column is stretched over the room left: its own width is that of its texts or heading.
    if (!list->isColumnHidden(last)) {
        // While stretched, the last section has the width of the space left over, which says
        // nothing about its texts. Stretching is switched off for the measuring and then put back
        // as it was.
        const bool stretched = header->stretchLastSection();
        header->setStretchLastSection(false);
        list->resizeColumnToContents(last);
        columns += header->sectionSize(last);
        header->setStretchLastSection(stretched);
    }
    // Columns of 300 pixels in all, a frame of 1 and a scroll bar of 16 make 300 + 2 + 16 = 318.
    const int wanted = columns + 2 * list->frameWidth() +
                       list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);  // rows may come
    // The minimum width is only ever raised here: a list already held at least that wide is left
    // alone.
    if (wanted <= list->minimumWidth())
        return;
    constexpr int kWindowFrame = 16;
    constexpr int kScreenRoom = 40;  // the placement keeps a window 10 pixels inside the work area
    // The window as wide as it would lay itself out with the list that wide (what lies beside the list
    // counts, what lies above or below it does not): kept only when that fits the screen.
    const int before = list->minimumWidth();
    // Layouts keep their size hints. Each widget from the list up to the window is reported as
    // changed and every layout invalidated, as otherwise sizeHint would answer with the old width.
    const auto relayout = [list, window] {
        for (QWidget* widget = list; widget != nullptr && widget != window; widget = widget->parentWidget())
            widget->updateGeometry();
        for (QLayout* layout : window->findChildren<QLayout*>())
            layout->invalidate();
    };
    // A widget that is not shown yet (a panel put in just now) is left out of the window's layout: the
    // frames and margins around the list count in any case.
    int around = 0;
    // Adds up the left and right margins of each widget around the list and of its layout, the
    // window included.
    for (QWidget* widget = list->parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        const QMargins margins = widget->contentsMargins();
        around += margins.left() + margins.right();
        if (const QLayout* layout = widget->layout())
            around += layout->contentsMargins().left() + layout->contentsMargins().right();
        if (widget == window)
            break;
    }
    const int room = WorkAreaFor(window->frameGeometry()).width() - kWindowFrame;
    // Sets the width first and measures afterwards, so a false answer leaves the list at the width
    // that was tried; the code below has to set another one.
    const auto widenTo = [&](int width) {
        list->setMinimumWidth(width);
        relayout();
        // The larger of the two counts, since the hint may leave the list out while it is not
        // shown.
        return std::max(window->sizeHint().width(), width + around) <= room;
    };
    if (widenTo(wanted))
        return;
    // Too many columns for the screen: the list as wide as the screen has the room for, inside the margin
    // the placement keeps (it scrolls sideways over the rest), where that is wider than it was.
    const int overshoot = std::max(window->sizeHint().width(), wanted + around) - (room - kScreenRoom);
    // With room 1000 the goal is 960. A list wanting 1200 with 20 around it overshoots by 1220 -
    // 960 = 260 and is tried at 940. That is taken only if it is wider than before.
    if (wanted - overshoot > before && widenTo(wanted - overshoot))
        return;
    // Neither width fitted, so the minimum from before the attempts is put back and the layouts
    // are measured again.
    list->setMinimumWidth(before);
    relayout();
}

}  // namespace

// ---- The control ------------------------------------------------------------------------------------

ListViewControl::ListViewControl(QWidget* parent, int id, unsigned styles)
    : QTreeWidget(parent), id_(id)
{
    setObjectName(ControlName(id));
    // QTreeWidget starts with one column; it is removed so that ListViewAddColumn counts from 0.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With Qt's own sorting on, rows would move as soon as a text changed, and row numbers held by
    // callers would go stale.
    setSortingEnabled(false);
    UseFullRowSelection(this);
    setSelectionMode((styles & kListSingleSelection) ? QAbstractItemView::SingleSelection
                                                     : QAbstractItemView::ExtendedSelection);
    setFocusPolicy(Qt::StrongFocus);
    // Without clickable sections the header sends no sectionClicked, so no ColumnClick arrives and
    // ListViewNotify does not sort.
    header()->setSectionsClickable((styles & kListNoSortHeader) == 0);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Columns are sized to every row's text, not only to the rows in view.
    header()->setResizeContentsPrecision(-1);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int column) { Notify(ListNotifyCode::ColumnClick, -1, column, QPoint()); });
    // This also fires when code changes the selection, for example through ListViewSelect, so a
    // handler can be entered again while it is still at work. The item is the first selected row,
    // -1 when none is left.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Notify(ListNotifyCode::SelectionChanged, FirstSelectedFrom(this, 0), -1, QPoint()); });
}

void ListViewControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Stored before the base class runs: that call can change the selection and so notify a
    // handler, whose hit test must already see this press.
    messagePosition_ = point;
    // A new press starts a new click, even if the release after a double click never reached the
    // list.
    afterDoubleClick_ = false;
    QTreeWidget::mousePressEvent(event);
}

void ListViewControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    messagePosition_ = point;
    QTreeWidget::mouseReleaseEvent(event);
    // Qt sends press, release, double click, release. The second release belongs to the double
    // click and must not be reported as another Click, which would for instance tick a check mark
    // a second time.
    if (afterDoubleClick_) {
        afterDoubleClick_ = false;
        return;
    }
    // Beside the columns there is no index, so the item is -1; ListViewNotify finds the row from
    // the point instead.
    const QModelIndex index = indexAt(point);
    const int item = index.isValid() ? index.row() : -1;
    const int column = index.isValid() ? index.column() : -1;
    if (event->button() == Qt::LeftButton)
        Notify(ListNotifyCode::Click, item, column, point);
    else if (event->button() == Qt::RightButton)
        Notify(ListNotifyCode::RightClick, item, column, point);
}

void ListViewControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    messagePosition_ = point;
    QTreeWidget::mouseDoubleClickEvent(event);
    // Set before the handler is called, since that may open a dialog and return much later. It
    // holds for any button, so the release after a double right click gives no RightClick either.
    afterDoubleClick_ = true;
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(point);
    Notify(ListNotifyCode::DoubleClick, index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1,
           point);
}

void ListViewControl::Notify(ListNotifyCode code, int item, int column, QPoint point)
{
    if (!handler_)
        return;
    // The handler gets a note of its own to change; what it writes there is dropped when it
    // returns.
    ListNotification note{id_, code, item, column, point};
    const NotifyHandler handler = handler_;  // the handler may replace itself while it runs
    handler(note);
}

// ---- Helpers ----------------------------------------------------------------------------------------

QTreeWidget* ListViewById(const QWidget* dialog, int listId)
{
    // Null both when there is no such control and when the control is not a tree; the helpers
    // below rely on that one test.
    return qobject_cast<QTreeWidget*>(ControlById(dialog, listId));
}

bool ListViewAddColumn(QWidget* dialog, int listId, int column, std::string_view title)
{
    QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr || column < 0)
        return false;
    const int count = list->columnCount();
    // A position past the end is drawn in: column 9 of a list with two columns becomes column 2.
    const int at = std::min(column, count);
    QHeaderView* header = list->header();
    // The widths are noted before the column count changes and are then handed on with the texts.
    std::vector<int> widths;
    for (int c = 0; c < count; ++c)
        widths.push_back(header->sectionSize(c));
    list->setColumnCount(count + 1);
    QTreeWidgetItem* heading = list->headerItem();
    const int rows = list->topLevelItemCount();
    // Goes from right to left so that nothing is overwritten before it has moved. With three
    // columns and a new one at 1, column 2 goes to 3, then 1 goes to 2. Only texts and widths
    // move; item data and state image stay on column 0.
    for (int c = count; c > at; --c) {
        heading->setText(c, heading->text(c - 1));
        for (int row = 0; row < rows; ++row)
            list->topLevelItem(row)->setText(c, list->topLevelItem(row)->text(c - 1));
        header->resizeSection(c, widths[static_cast<size_t>(c - 1)]);
    }
    heading->setText(at, ToQt(title));
    heading->setTextAlignment(at, Qt::AlignLeft | Qt::AlignVCenter);
    // The rows still hold the text that was just copied to the right, so the new column has to be
    // blanked.
    for (int row = 0; row < rows; ++row)
        list->topLevelItem(row)->setText(at, QString());
    header->resizeSection(at, kListColumnWidth);
    return true;
}

int ListViewAddRow(QWidget* dialog, int listId, int row, std::uint32_t itemData, unsigned state, unsigned stateMask,
                   const char* first, const std::vector<const char*>& further)
{
    QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr)
        return -1;
    UseFullRowSelection(list);
    const int count = list->topLevelItemCount();
    // For an existing row only the texts are written; item data and state are ignored. A negative
    // row, or one past the end, appends a new row instead.
    if (row >= 0 && row < count) {
        WriteTexts(list, list->topLevelItem(row), first, further);
        return row;
    }
    QTreeWidgetItem* item = NewRow(list, itemData, state, stateMask);
    WriteTexts(list, item, first, further);
    list->addTopLevelItem(item);
    ApplyRowState(list, item, state, stateMask);
    // The count from before the insertion is the number of the new last row.
    return count;
}

// Makes all items first and adds them in one call, which spares the view an update for every row.
// The rows get item data 0 and no state; texts beyond the last column are dropped.
int ListViewAppendRows(QWidget* dialog, int listId, const std::vector<std::vector<std::string>>& rows)
{
    QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr)
        return 0;
    UseFullRowSelection(list);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const std::vector<std::string>& texts : rows) {
        QTreeWidgetItem* item = NewRow(list, 0, 0, 0);
        for (size_t column = 0; column < texts.size(); ++column)
            SetCell(list, item, static_cast<int>(column), texts[column]);
        items.append(item);
    }
    list->addTopLevelItems(items);
    return static_cast<int>(items.size());
}

bool ListViewInsertRow(QWidget* dialog, int listId, int position, std::uint32_t itemData, unsigned state,
                       unsigned stateMask, const char* first, const std::vector<const char*>& further)
{
    QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr)
        return false;
    const int count = list->topLevelItemCount();
    // -1 stands for the end, and |count| is allowed as it means the same place. Anything else
    // outside the rows is refused before an item is made.
    if (position < -1 || position > count)
        return false;
    if (position == -1)
        position = count;
    UseFullRowSelection(list);
    QTreeWidgetItem* item = NewRow(list, itemData, state, stateMask);
    WriteTexts(list, item, first, further);
    list->insertTopLevelItem(position, item);
    ApplyRowState(list, item, state, stateMask);
    // The new row is selected and scrolled into view whatever |state| asked for.
    ListViewSelect(dialog, listId, position);
    return true;
}

int ListViewColumnCount(const QWidget* dialog, int listId)
{
    const QTreeWidget* list = ListViewById(dialog, listId);
    return list ? list->columnCount() : 0;
}

std::string ListViewGetColumnTitle(const QWidget* dialog, int listId, int column)
{
    const QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr || column < 0 || column >= list->columnCount())
        return {};
    std::string title = FromQt(list->headerItem()->text(column));
    // The limit counts bytes of the converted string, not characters.
    if (title.size() > static_cast<size_t>(kListColumnTitleLength))
        title.resize(static_cast<size_t>(kListColumnTitleLength));
    return title;
}

void ListViewAutoSize(QWidget* dialog, int listId)
{
    QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr)
        return;
    // Set here too, because the list may be a plain QTreeWidget that did not go through the
    // constructor of ListViewControl.
    list->header()->setResizeContentsPrecision(-1);
    for (int column = 0; column < list->columnCount(); ++column)
        list->resizeColumnToContents(column);
    FitListToColumns(list);
}

// Without a usable buffer the answer is the full length of the text; with one it is the number of
// bytes copied. The buffer is ended with a zero even when the row is missing.
int ListViewGetTextBuf(const QWidget* dialogOrList, int listId, int row, int column, char* buffer, int bufferSize)
{
    const bool withBuffer = buffer != nullptr && bufferSize > 0;
    if (withBuffer)
        buffer[0] = '\0';
    const QTreeWidget* list = ListOf(dialogOrList, listId);
    const QTreeWidgetItem* item = RowItem(list, row);
    if (item == nullptr)
        return 0;
    const std::string text = CellText(list, item, column);
    if (!withBuffer)
        return static_cast<int>(text.size());
    // One byte is kept for the closing zero: "Hello" into a buffer of 4 copies "Hel" and answers
    // 3, so a result of bufferSize - 1 may mean a cut text.
    const size_t copied = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

int ListViewGetText(const QWidget* dialogOrList, int listId, int row, int column, std::string* text)
{
    // Cleared first, so a missing row does not leave an old text behind. A result of 0 does not
    // tell a missing row from an empty cell.
    if (text != nullptr)
        text->clear();
    const QTreeWidget* list = ListOf(dialogOrList, listId);
    const QTreeWidgetItem* item = RowItem(list, row);
    if (item == nullptr)
        return 0;
    std::string cell = CellText(list, item, column);
    const int length = static_cast<int>(cell.size());
    if (text != nullptr)
        *text = std::move(cell);
    return length;
}

void ListViewSetText(QWidget* dialog, int listId, int row, int column, std::string_view text)
{
    const QTreeWidget* list = ListViewById(dialog, listId);
    if (QTreeWidgetItem* item = RowItem(list, row))
        SetCell(list, item, column, text);
}

void ListViewSetTextF(QWidget* dialog, int listId, int row, int column, const char* format, ...)
{
    std::string text;
    // A null or empty format skips the formatting and blanks the cell.
    if (format != nullptr && *format != '\0') {
        va_list arguments;
        va_start(arguments, format);
        text = FormatTextV(format, arguments);
        va_end(arguments);
    }
    ListViewSetText(dialog, listId, row, column, text);
}

void ListViewDeleteRow(QWidget* dialog, int listId, int row)
{
    // Deleting an item takes it out of its tree, and deleting null does nothing. A negative row
    // deletes the first selected one.
    delete RowItem(ListViewById(dialog, listId), row);
}

void ListViewDeleteRowSelectNext(QWidget* dialog, int listId, int row)
{
    ListViewDeleteRow(dialog, listId, row);
    const int count = ListViewCount(dialog, listId);
    // The row that followed now has the deleted row's number. After the last of five rows, 4, is
    // deleted, min(4, 3) selects the new last one. A negative |row| selects nothing here.
    if (count > 0)
        (void)ListViewSelect(dialog, listId, std::min(row, count - 1));
}

void ListViewTakeBackRow(QWidget* dialog, int listId, int row)
{
    ListViewDeleteRow(dialog, listId, row);
    // Row 0 has no row above it, so nothing is selected on purpose then.
    if (row > 0)
        (void)ListViewSelect(dialog, listId, row - 1);
}

bool ListViewDeleteColumns(QWidget* dialog, int listId)
{
    QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr)
        return false;
    list->setColumnCount(0);
    return true;
}

int ListViewCount(const QWidget* dialog, int listId)
{
    const QTreeWidget* list = ListViewById(dialog, listId);
    return list ? list->topLevelItemCount() : 0;
}

int ListViewSelection(const QWidget* dialog, int listId)
{
    const QTreeWidget* list = ListViewById(dialog, listId);
    return list ? FirstSelectedFrom(list, 0) : -1;
}

int ListViewSelectionFrom(const QWidget* dialog, int listId, int start)
{
    return ListViewNextSelected(ListViewById(dialog, listId), start);
}

int ListViewNextSelected(const QTreeWidget* list, int start)
{
    return list ? FirstSelectedFrom(list, start) : -1;
}

int ListViewFindRow(const QWidget* dialog, int listId, int column, std::string_view text)
{
    const QTreeWidget* list = ListViewById(dialog, listId);
    // An empty text finds nothing, even if the column has empty cells. Other texts must match a
    // cell exactly, case included.
    if (list == nullptr || text.empty())
        return -1;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (CellText(list, list->topLevelItem(row), column) == text)
            return row;
    return -1;
}

int ListViewSelect(QWidget* dialog, int listId, int row)
{
    QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr || row < 0 || row >= list->topLevelItemCount())
        return -1;
    QTreeWidgetItem* item = list->topLevelItem(row);
    SelectItem(list, item, true);
    FocusItem(list, item);
    list->scrollToItem(item);
    // In a list with extended selection the row is added to those already selected, so the answer
    // can be another row: with row 1 selected, selecting 4 answers 1.
    return FirstSelectedFrom(list, 0);
}

int ListViewHitTest(const QTreeWidget* list, ListHitTestInfo* info)
{
    if (list == nullptr)
        return -1;
    QPoint point = list->viewport()->mapFromGlobal(QCursor::pos());
    // The position of the last mouse event is preferred to that of the cursor, which may have
    // moved on by the time the handler runs. Other lists have just the cursor.
    if (const auto* control = qobject_cast<const ListViewControl*>(list); control && control->MessagePosition())
        point = *control->MessagePosition();
    return HitTestAt(list, point, info);
}

void ListViewSortByColumn(QWidget* dialog, int listId, int column)
{
    SortRows(dialog, listId, column, KeyCompare::Text);
}

void ListViewSortByNumber(QWidget* dialog, int listId, int column)
{
    const QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr || column < 0 || column >= list->columnCount())
        return;
    // A column with nothing but empty cells has no numbers to order, so the sort and its busy
    // popup are skipped.
    bool anyText = false;
    for (int row = 0; row < list->topLevelItemCount() && !anyText; ++row)
        anyText = !list->topLevelItem(row)->text(column).isEmpty();
    if (anyText)
        SortRows(dialog, listId, column, KeyCompare::FloatingPoint);
}

bool ListViewIsUniqueInColumn(const QWidget* dialog, int listId, int skipRow, int column, bool caseSensitive,
                              std::string_view text)
{
    const QTreeWidget* list = ListViewById(dialog, listId);
    if (list == nullptr)
        return true;
    // |skipRow| is the row being edited; -1 compares with all rows. A missing list counts as
    // unique, so it does not block an entry.
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (row != skipRow && SameListCellText(CellText(list, list->topLevelItem(row), column), text, caseSensitive))
            return false;
    return true;
}

int ListViewNotify(QWidget* dialog, ListNotification& note, int listId, int addId, int editId, int deleteId,
                   int maximumRows)
{
    QTreeWidget* list = ListViewById(dialog, listId);
    // Notes from another list, or for a disabled one, are turned down before anything changes.
    if (list == nullptr || note.listId != listId || !list->isEnabled())
        return -1;
    switch (note.code) {
    case ListNotifyCode::ColumnClick:
        ListViewSortByColumn(dialog, listId, note.column);
        return -1;
    case ListNotifyCode::Click:
    case ListNotifyCode::DoubleClick: {
        const int row = HitTestAt(list, note.point, nullptr);
        // A click beside the columns has no item yet, but its height hits a row, which is then
        // selected here. Only for a single click is the row also written into the note for the
        // caller.
        if (row >= 0 && note.item == -1) {
            ListViewSelect(dialog, listId, row);
            if (note.code == ListNotifyCode::Click)
                note.item = row;
        }
        // A maximum below 1 means no limit; otherwise adding is open until the list holds that
        // many rows.
        EnableButton(dialog, addId, maximumRows < 1 || list->topLevelItemCount() < maximumRows);
        EnableButton(dialog, editId, row >= 0);
        EnableButton(dialog, deleteId, row >= 0);
        if (row < 0 || note.code != ListNotifyCode::DoubleClick)
            return -1;
        // The edit button was enabled just above, and its click is queued, so the caller gets the
        // row back before the edit starts. With an edit id of 0 acting on the row is left to the
        // caller.
        PostClick(dialog, editId);
        return row;
    }
    case ListNotifyCode::SelectionChanged:
        ListViewUpdateButtons(dialog, listId, addId, editId, deleteId, maximumRows);
        return -1;
    case ListNotifyCode::RightClick:
        break;
    }
    return -1;
}

void ListViewUpdateButtons(QWidget* dialog, int listId, int addId, int editId, int deleteId, int maximumRows)
{
    // Any selected row is enough for edit and delete. Helpers that change the selection reach this
    // through SelectionChanged when the dialog passes its notes to ListViewNotify.
    const bool selected = ListViewSelection(dialog, listId) >= 0;
    EnableButton(dialog, editId, selected);
    EnableButton(dialog, deleteId, selected);
    EnableButton(dialog, addId, maximumRows < 1 || ListViewCount(dialog, listId) < maximumRows);
}

bool ListViewSetStateImages(QWidget* dialog, int listId, int bitmapId, int imageWidth, int imageHeight,
                            unsigned maskColour)
{
    // The check boxes are drawn by the style, which needs no transparent colour.
    (void)maskColour;
    QTreeWidget* list = ListViewById(dialog, listId);
    // Only the check box bitmap is accepted. The sizes must be positive but are otherwise not
    // used, as the style decides how large a box is drawn.
    if (list == nullptr || bitmapId != kBitmapCheckBoxes || imageWidth < 1 || imageHeight < 1)
        return false;
    list->setProperty(kStateImagesProperty, true);
    // Rows added before this call already carry their image number and get their boxes now, so the
    // order of filling and setting images does not matter.
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        ShowStateImage(list, list->topLevelItem(row));
    return true;
}

void ListViewToggleCheck(QTreeWidget* list, int row)
{
    if (QTreeWidgetItem* item = RowItem(list, row))
        SetStateImage(list, item, item->data(0, kListStateImageRole).toInt() == 1 ? 2 : 1);
}

int ListViewStateImage(const QTreeWidget* list, int row)
{
    const QTreeWidgetItem* item = RowItem(list, row);
    // Gives the stored number even when the list draws no boxes; 0 stands for no image as well as
    // for no row.
    return item ? item->data(0, kListStateImageRole).toInt() : 0;
}

std::uint32_t ListViewItemData(const QTreeWidget* list, int row)
{
    const QTreeWidgetItem* item = RowItem(list, row);
    // 0 is also a valid item data, so a caller that must tell the two apart has to check the row
    // first.
    return item ? item->data(0, kListItemDataRole).toUInt() : 0;
}

}  // namespace vexa
