// src/app/ui/tree_view_helpers.h: small helpers over tree widgets: adding items, depth, fields, expanding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace vexa {

/// Adds an item with |text| under |parent| (null: at the top level) after |after| (null: first).
/// |code|, when not 0, is kept as the item's data (ItemCode). Answers the new item.
QTreeWidgetItem* TreeAddItem(QTreeWidget* tree, QTreeWidgetItem* parent, QTreeWidgetItem* after,
                             std::string_view text, bool bold, bool expanded, int code);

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

/// Expands (or collapses) |item| when it has children; with |withDescendants| every descendant that has
/// children too, depth first.
void TreeExpand(QTreeWidgetItem* item, bool expand, bool withDescendants);

}  // namespace vexa
