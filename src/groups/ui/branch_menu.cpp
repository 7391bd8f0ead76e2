// src/groups/ui/branch_menu.cpp: the group editors' tree popup menus.
#include "groups/ui/branch_menu.h"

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
