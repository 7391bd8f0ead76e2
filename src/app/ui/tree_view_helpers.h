// src/app/ui/tree_view_helpers.h: small helpers over tree widgets: items, texts, hit tests, expanding, dragging.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPoint>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vexa {

/// The pictures a tree's items may carry, by index.
using TreeImageList = QList<QIcon>;

/// An item in no tree yet, with its picture (slot |image| of |images|), text, weight and code: many of them
/// go into a branch at once (QTreeWidgetItem::addChildren) far faster than one by one.
[[nodiscard]] QTreeWidgetItem* MakeTreeItem(const TreeImageList* images, int image, std::string_view text, bool bold,
                                            int code);

/// True when |item| opens and closes: it has children, or shows that it will have them when it opens.
[[nodiscard]] bool IsTreeBranch(const QTreeWidgetItem* item);

/// Adds an item with |text| under |parent| (null: at the top level) after |after| (null: first).
/// With |images|, the item shows picture |image| of the list (none when |image| is out of its range).
/// |code|, when not 0, is kept as the item's data (ItemCode). Answers the new item; null without a tree.
QTreeWidgetItem* TreeAddItem(QTreeWidget* tree, QTreeWidgetItem* parent, QTreeWidgetItem* after,
                             const TreeImageList* images, int image, std::string_view text, bool bold, bool expanded,
                             int code);

/// TreeAddItem into the tree control |id| of |dialog|; null when the dialog has no such tree.
QTreeWidgetItem* TreeAddItemById(QWidget* dialog, int id, QTreeWidgetItem* parent, QTreeWidgetItem* after,
                                 const TreeImageList* images, int image, std::string_view text, bool bold,
                                 bool expanded, int code);

/// The whole text of |item| of |tree| into |text|; false (|text| unchanged) for a null item or one of
/// another tree.
bool GetTreeItemText(const QTreeWidget* tree, const QTreeWidgetItem* item, std::string& text);

/// Gives |item| of |tree| the text |text|; false, and nothing changed, for an empty text, a null item
/// or one of another tree.
bool SetTreeItemText(QTreeWidget* tree, QTreeWidgetItem* item, std::string_view text);

/// The code stored with |item|; 0 for a null item or one without a code.
[[nodiscard]] int ItemCode(const QTreeWidgetItem* item);

/// 1 for a top-level item, one more for every further ancestor; 0 for a null item.
[[nodiscard]] int GetTreeItemDepth(const QTreeWidgetItem* item);

/// Reads "name: value, name: value, ..." from the text of |item| (null: the selected item of |tree|):
/// names run to the next ':', values to the next ',', both trimmed of blanks; at most |maximum| pairs.
/// Both lists are emptied and sized to |maximum| first. False (nothing done) without a value list, with
/// a maximum below 1 or without an item.
bool TreeItemFields(const QTreeWidget* tree, const QTreeWidgetItem* item, std::vector<std::string>* names,
                    std::vector<std::string>* values, int maximum);

/// The item whose row lies under the mouse cursor (anywhere on the row); null when there is none or
/// the cursor is not over the tree.
[[nodiscard]] QTreeWidgetItem* TreeHitTestAtCursor(const QTreeWidget* tree);

/// Expands (or collapses) |item| when it has children; with |withDescendants| every descendant that has
/// children too, depth first.
void TreeExpand(QTreeWidgetItem* item, bool expand, bool withDescendants);

/// Puts |tree| at the top-left corner of |parent|'s client area, as wide as it and as high less
/// |bottomReserve| (the status bar below it). Nothing without both.
void SizeTreeToClient(QWidget* parent, QWidget* tree, int bottomReserve);

// Dragging an item of a tree in a dialog: one drag at a time in the program. The dialog's mouse
// handlers call TreeDragMove for each move and EndTreeDrag on release; the tree must not be rebuilt
// while the drag runs.

/// The picture that follows the cursor while |item| is dragged: the item's text (behind its picture,
/// when it has one) on white, as large as the item's text area. Null for a null item.
[[nodiscard]] QPixmap CreateTextDragImage(const QTreeWidget* tree, const QTreeWidgetItem* item);

/// Starts dragging |item| of tree |id| of |dialog|, grabbed at |dragPoint| (the tree's viewport
/// coordinates): the item becomes the drop target, its drag image follows the cursor, the cursor shows
/// an allowed drop and the dialog takes the mouse. False (nothing started) while a drag runs, or
/// without the tree or the item.
bool BeginTreeDrag(QWidget* dialog, int id, QTreeWidgetItem* item, const QPoint& dragPoint);

/// While dragging: the cross cursor when a drop is allowed, the no-entry cursor otherwise; the flag is
/// remembered. Answers the cursor shown before; nothing when no drag runs.
std::optional<Qt::CursorShape> SetTreeDragCursor(bool allowed);

/// While dragging: the drag image moves to |position| (|dialog|'s coordinates) and the tree is hit
/// there; with |allowed| the item hit gets the drop highlight and becomes the drop target. Then the
/// cursor follows |allowed|. Answers whether a drag runs.
bool TreeDragMove(QWidget* dialog, int id, bool allowed, const QPoint& position);

/// Ends the drag: image, highlight, mouse grab and cursor go. Answers the drop target when the last
/// move allowed a drop, else null (also when no drag ran).
QTreeWidgetItem* EndTreeDrag(QWidget* dialog, int id);

/// True while a drag runs.
[[nodiscard]] bool IsTreeDragging();

}  // namespace vexa
