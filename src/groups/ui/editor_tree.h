// src/groups/ui/editor_tree.h: the trees of the group editors: their nodes (kind, place, text) and popup
// menus (a list of (command, text) entries and the expand/collapse entries every node offers).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vexa {

/// The kind of a node (Qt::UserRole of column 0); 0 for none.
[[nodiscard]] int KindOf(const QTreeWidgetItem* item);
/// The place of a node among its parent's children; -1 for a top node or none.
[[nodiscard]] int IndexOf(const QTreeWidgetItem* item);
/// The element at |index| of |list|; null when out of range.
template <typename T>
[[nodiscard]] T* At(std::vector<T>& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
}
/// A node of |kind| showing |text| below |parent|, in bold when |bold| (the folders).
QTreeWidgetItem* NewTreeNode(QTreeWidgetItem* parent, int kind, const std::string& text, bool bold);
/// A node text: "label:value" pairs joined by ", ".
[[nodiscard]] std::string LabelledPairs(const std::vector<std::pair<const char*, std::string>>& pairs);

/// A popup menu's entries: (command, text) in order, command 0 for a separator.
using MenuEntries = std::vector<std::pair<int, std::string>>;

/// The expand and collapse commands of a tree node's menu.
inline constexpr int kBranchCmdExpand = 50;
inline constexpr int kBranchCmdExpandAll = 51;
inline constexpr int kBranchCmdCollapse = 53;
inline constexpr int kBranchCmdCollapseAll = 54;

/// Appends the expand and collapse entries to |items|, after a separator when it holds any.
void AddBranchMenuEntries(MenuEntries& items);

/// Carries out an expand or collapse |command| on |item| (the "...And Its Children" ones on every node
/// below it too); false when |command| is none of them.
bool RunBranchCommand(QTreeWidgetItem* item, int command);

/// Pops up |items| at |global| and hands the chosen command to |run|.
void ShowCommandMenu(QWidget* owner, const QPoint& global, const MenuEntries& items,
                     const std::function<void(int)>& run);

/// A right-click on a node of |tree| makes it current and pops up |items| of it; |run| carries out the
/// chosen command on it.
void SetTreeMenu(QTreeWidget* tree, std::function<MenuEntries(QTreeWidgetItem*)> items,
                 std::function<void(QTreeWidgetItem*, int)> run);

}  // namespace vexa
