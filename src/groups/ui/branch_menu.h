// src/groups/ui/branch_menu.h: the popup menus of the group editors' trees: showing a list of
// (command, text) entries and the expand/collapse entries every node offers.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vexa {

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
