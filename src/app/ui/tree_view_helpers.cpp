// src/app/ui/tree_view_helpers.cpp: tree items and their texts, fields, hit tests, expanding and dragging.
#include "app/ui/tree_view_helpers.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTreeWidget>

#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

std::string Trimmed(std::string_view text)
{
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return {};
    const size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(begin, end - begin + 1));
}

// The next token of |text| from |at| ended by any of |delimiters|, leading delimiters skipped, as the
// standard tokenizer reads; false when none is left.
bool NextToken(std::string_view text, size_t& at, std::string_view delimiters, std::string& token)
{
    at = text.find_first_not_of(delimiters, at);
    if (at == std::string_view::npos)
        return false;
    size_t end = text.find_first_of(delimiters, at);
    if (end == std::string_view::npos)
        end = text.size();
    token = std::string(text.substr(at, end - at));
    at = end < text.size() ? end + 1 : end;
    return true;
}

// The one drag of the program.
struct TreeDrag {
    bool dragging = false;
    QPointer<QTreeWidget> tree;
    QPointer<QLabel> image;              // the window that shows the drag image on the desktop
    QPoint hotSpot;                      // where the image was grabbed, from its top-left corner
    QTreeWidgetItem* dropTarget = nullptr;
    QTreeWidgetItem* highlighted = nullptr;
    bool dropAllowed = false;
    bool repaintPending = true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
};

TreeDrag& TheTreeDrag()
{
    static TreeDrag drag;
    return drag;
}

bool BelongsTo(const QTreeWidget* tree, const QTreeWidgetItem* item)
{
    return tree != nullptr && item != nullptr && item->treeWidget() == tree;
}

void SetDropHighlight(QTreeWidgetItem* item)
{
    TreeDrag& drag = TheTreeDrag();
    if (drag.highlighted == item)
        return;
    if (drag.highlighted && BelongsTo(drag.tree, drag.highlighted)) {
        drag.highlighted->setData(0, Qt::BackgroundRole, QVariant());
        drag.highlighted->setData(0, Qt::ForegroundRole, QVariant());
    }
    drag.highlighted = item;
    if (item && drag.tree) {
        const QPalette& palette = drag.tree->palette();
        item->setBackground(0, palette.brush(QPalette::Highlight));
        item->setForeground(0, palette.brush(QPalette::HighlightedText));
    }
}

QTreeWidget* TreeOf(QWidget* dialog, int id)
{
    return qobject_cast<QTreeWidget*>(ControlById(dialog, id));
}

}  // namespace

bool IsTreeBranch(const QTreeWidgetItem* item)
{
    // A branch filled when it opens shows its indicator before it has children.
    return item != nullptr &&
           (item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
}

QTreeWidgetItem* MakeTreeItem(const TreeImageList* images, int image, std::string_view text, bool bold, int code)
{
    auto* item = new QTreeWidgetItem;
    if (!text.empty())
        item->setText(0, ToQt(text));
    if (images && image >= 0 && image < images->size())
        item->setIcon(0, images->at(image));
    if (bold) {
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
    }
    if (code != 0)
        item->setData(0, Qt::UserRole, code);
    return item;
}

QTreeWidgetItem* TreeAddItem(QTreeWidget* tree, QTreeWidgetItem* parent, QTreeWidgetItem* after,
                             const TreeImageList* images, int image, std::string_view text, bool bold, bool expanded,
                             int code)
{
    if (tree == nullptr)
        return nullptr;
    // After |after| (first when it is not among the siblings), or first without it. Lists are built in
    // order, so |after| is mostly the last sibling: found without a search, which would make a branch of
    // many thousand items quadratic.
    int at = 0;
    if (after) {
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        const QTreeWidgetItem* last =
            count == 0 ? nullptr : (parent ? parent->child(count - 1) : tree->topLevelItem(count - 1));
        at = last == after ? count : (parent ? parent->indexOfChild(after) : tree->indexOfTopLevelItem(after)) + 1;
    }
    QTreeWidgetItem* item = MakeTreeItem(images, image, text, bold, code);
    if (parent)
        parent->insertChild(at, item);
    else
        tree->insertTopLevelItem(at, item);
    item->setExpanded(expanded);
    return item;
}

QTreeWidgetItem* TreeAddItemById(QWidget* dialog, int id, QTreeWidgetItem* parent, QTreeWidgetItem* after,
                                 const TreeImageList* images, int image, std::string_view text, bool bold,
                                 bool expanded, int code)
{
    QTreeWidget* tree = TreeOf(dialog, id);
    return tree ? TreeAddItem(tree, parent, after, images, image, text, bold, expanded, code) : nullptr;
}

bool GetTreeItemText(const QTreeWidget* tree, const QTreeWidgetItem* item, std::string& text)
{
    if (!BelongsTo(tree, item))
        return false;
    text = FromQt(item->text(0));
    return true;
}

bool SetTreeItemText(QTreeWidget* tree, QTreeWidgetItem* item, std::string_view text)
{
    if (text.empty() || !BelongsTo(tree, item))
        return false;
    item->setText(0, ToQt(text));
    return true;
}

int ItemCode(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

int GetTreeItemDepth(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (; item != nullptr; item = item->parent())
        ++depth;
    return depth;
}

bool TreeItemFields(const QTreeWidget* tree, const QTreeWidgetItem* item, std::vector<std::string>* names,
                    std::vector<std::string>* values, int maximum)
{
    if (values == nullptr || maximum < 1)
        return false;
    if (item == nullptr && tree != nullptr)
        item = tree->currentItem();
    if (item == nullptr)
        return false;
    values->assign(static_cast<size_t>(maximum), std::string());
    if (names)
        names->assign(static_cast<size_t>(maximum), std::string());
    const std::string text = FromQt(item->text(0));
    size_t at = 0;
    std::string name, value;
    for (size_t i = 0; i < static_cast<size_t>(maximum) && NextToken(text, at, ":", name); ++i) {
        if (names)
            (*names)[i] = Trimmed(name);
        if (NextToken(text, at, ",", value))
            (*values)[i] = Trimmed(value);
    }
    return true;
}

QTreeWidgetItem* TreeHitTestAtCursor(const QTreeWidget* tree)
{
    if (tree == nullptr)
        return nullptr;
    const QWidget* viewport = tree->viewport();
    const QPoint at = viewport->mapFromGlobal(QCursor::pos());
    if (!viewport->rect().contains(at))
        return nullptr;
    // Any x on the row: the row is looked up at the left edge, inside the first column.
    return tree->itemAt(QPoint(0, at.y()));
}

void SizeTreeToClient(QWidget* parent, QWidget* tree, int bottomReserve)
{
    if (parent == nullptr || tree == nullptr)
        return;
    const QRect client = parent->rect();
    tree->setGeometry(client.left(), client.top(), client.width(), std::max(client.height() - bottomReserve, 0));
    tree->update();
}

void TreeExpand(QTreeWidgetItem* item, bool expand, bool withDescendants)
{
    if (!IsTreeBranch(item))
        return;
    item->setExpanded(expand);
    if (!withDescendants)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        TreeExpand(item->child(i), expand, true);
}

QPixmap CreateTextDragImage(const QTreeWidget* tree, const QTreeWidgetItem* item)
{
    if (!BelongsTo(tree, item))
        return {};
    const QFontMetrics metrics(tree->font());
    const QString text = item->text(0);
    const QIcon icon = item->icon(0);
    const QSize iconSize = icon.isNull() ? QSize() : tree->iconSize();
    const int gap = icon.isNull() ? 0 : 2;
    QPixmap image(iconSize.width() + gap + metrics.horizontalAdvance(text) + 4,
                  std::max(iconSize.height(), metrics.height()) + 2);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (!icon.isNull())
        icon.paint(&painter, QRect(QPoint(0, (image.height() - iconSize.height()) / 2), iconSize));
    painter.setFont(tree->font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(iconSize.width() + gap, 0, image.width() - iconSize.width() - gap, image.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

bool BeginTreeDrag(QWidget* dialog, int id, QTreeWidgetItem* item, const QPoint& dragPoint)
{
    TreeDrag& drag = TheTreeDrag();
    QTreeWidget* tree = TreeOf(dialog, id);
    if (drag.dragging || !BelongsTo(tree, item))
        return false;
    drag.tree = tree;
    drag.dropTarget = item;
    drag.highlighted = nullptr;
    drag.dropAllowed = true;
    drag.hotSpot = dragPoint - tree->visualItemRect(item).topLeft();
    auto* image = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setAttribute(Qt::WA_ShowWithoutActivating);
    image->setAttribute(Qt::WA_DeleteOnClose);
    image->setPixmap(CreateTextDragImage(tree, item));
    image->adjustSize();
    image->move(tree->viewport()->mapToGlobal(dragPoint) - drag.hotSpot);
    image->show();
    drag.image = image;
    drag.dragging = true;
    drag.cursor = Qt::CrossCursor;
    QApplication::setOverrideCursor(QCursor(drag.cursor));
    dialog->grabMouse();
    return true;
}

std::optional<Qt::CursorShape> SetTreeDragCursor(bool allowed)
{
    TreeDrag& drag = TheTreeDrag();
    if (!drag.dragging)
        return std::nullopt;
    const Qt::CursorShape previous = drag.cursor;
    drag.cursor = allowed ? Qt::CrossCursor : Qt::ForbiddenCursor;
    drag.dropAllowed = allowed;
    QApplication::changeOverrideCursor(QCursor(drag.cursor));
    return previous;
}

bool TreeDragMove(QWidget* dialog, int id, bool allowed, const QPoint& position)
{
    TreeDrag& drag = TheTreeDrag();
    if (!drag.dragging)
        return false;
    if (drag.image)
        drag.image->move(dialog->mapToGlobal(position) - drag.hotSpot);
    QTreeWidget* tree = TreeOf(dialog, id);
    QTreeWidgetItem* hit = nullptr;
    if (tree != nullptr && tree == drag.tree) {
        const QPoint at = tree->viewport()->mapFrom(dialog, position);
        if (tree->viewport()->rect().contains(at))
            hit = tree->itemAt(at);
    }
    if (hit != nullptr) {
        if (allowed) {
            SetDropHighlight(hit);
            drag.dropTarget = hit;
        } else if (drag.repaintPending) {
            // A refused place: the dialog is repainted once, so that a highlight left over from an
            // earlier place does not stay half drawn.
            drag.repaintPending = false;
            dialog->update();
        }
    }
    (void)SetTreeDragCursor(allowed);
    return true;
}

QTreeWidgetItem* EndTreeDrag(QWidget* dialog, int id)
{
    (void)id;
    TreeDrag& drag = TheTreeDrag();
    if (!drag.dragging)
        return nullptr;
    drag.repaintPending = true;
    if (drag.image)
        drag.image->close();
    drag.image = nullptr;
    SetDropHighlight(nullptr);
    if (dialog != nullptr) {
        dialog->releaseMouse();
        dialog->update();
    }
    QApplication::restoreOverrideCursor();
    drag.dragging = false;
    QTreeWidgetItem* target = drag.dropAllowed ? drag.dropTarget : nullptr;
    drag.dropTarget = nullptr;
    drag.tree = nullptr;
    return target;
}

bool IsTreeDragging()
{
    return TheTreeDrag().dragging;
}

}  // namespace vexa
