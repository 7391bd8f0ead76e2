// src/groups/ui/editor_tree.cpp: the group editors' tree nodes and popup menus.
#include "groups/ui/editor_tree.h"

#include <QMenu>
#include <QTreeWidget>

#include "toolkit/ui/qt_user_interaction.h"

namespace vexa {

namespace {

void ExpandBranch(QTreeWidgetItem* item, bool expand, bool withDescendants)
{
    item->setExpanded(expand);
    if (withDescendants)
        for (int i = 0; i < item->childCount(); ++i)
            ExpandBranch(item->child(i), expand, true);
}

}  // namespace

int KindOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : 0; }

int IndexOf(const QTreeWidgetItem* item)
{
    return item && item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item)) : -1;
}

QTreeWidgetItem* NewTreeNode(QTreeWidgetItem* parent, int kind, const std::string& text, bool bold)
{
    auto* item = new QTreeWidgetItem(parent, QStringList{ToQt(text)});
    item->setData(0, Qt::UserRole, kind);
    if (bold) {
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
    }
    return item;
}

std::string LabelledPairs(const std::vector<std::pair<const char*, std::string>>& pairs)
{
    std::string text;
    for (const auto& [label, value] : pairs) {
        if (!text.empty())
            text += ", ";
        text += label;
        text += ':';
        text += value;
    }
    return text;
}

void AddBranchMenuEntries(MenuEntries& items)
{
    if (!items.empty())
        items.emplace_back(0, "");
    items.emplace_back(kBranchCmdExpand, "Expand Branch");
    items.emplace_back(kBranchCmdExpandAll, "Expand Branch And Its Children");
    items.emplace_back(0, "");
    items.emplace_back(kBranchCmdCollapse, "Collapse Branch");
    items.emplace_back(kBranchCmdCollapseAll, "Collapse Branch And Its Children");
}

bool RunBranchCommand(QTreeWidgetItem* item, int command)
{
    switch (command) {
    case kBranchCmdExpand: ExpandBranch(item, true, false); return true;
    case kBranchCmdExpandAll: ExpandBranch(item, true, true); return true;
    case kBranchCmdCollapse: ExpandBranch(item, false, false); return true;
    case kBranchCmdCollapseAll: ExpandBranch(item, false, true); return true;
    default: return false;
    }
}

void ShowCommandMenu(QWidget* owner, const QPoint& global, const MenuEntries& items,
                     const std::function<void(int)>& run)
{
    QMenu menu(owner);
    for (const auto& [command, text] : items) {
        if (command == 0)
            menu.addSeparator();
        else
            menu.addAction(ToQt(text))->setData(command);
    }
    if (QAction* chosen = menu.exec(global))
        run(chosen->data().toInt());
}

void SetTreeMenu(QTreeWidget* tree, std::function<MenuEntries(QTreeWidgetItem*)> items,
                 std::function<void(QTreeWidgetItem*, int)> run)
{
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tree, &QTreeWidget::customContextMenuRequested, tree,
                     [tree, items = std::move(items), run = std::move(run)](const QPoint& at) {
                         QTreeWidgetItem* item = tree->itemAt(at);
                         if (item == nullptr)
                             return;
                         tree->setCurrentItem(item);
                         ShowCommandMenu(tree, tree->viewport()->mapToGlobal(at), items(item),
                                         [&run, item](int command) { run(item, command); });
                     });
}

}  // namespace vexa
