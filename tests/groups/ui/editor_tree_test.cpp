// The group editors' tree nodes and the expand/collapse entries and commands of their menus.
#include "groups/ui/editor_tree.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

namespace vexa::test {
namespace {

// Checks the helpers that build and read editor tree nodes, then the expand and collapse entries
// of a node's menu. Nodes hang under a parent and are read back by text, kind and child place. The
// menu half first compares the entry lists, then runs each branch command on the middle one of
// three nested nodes and looks at all three.
TEST(EditorTree, NodesCarryTheirKindPlaceAndText)
{
    EXPECT_EQ(LabelledPairs({{"Stream", "S1"}, {"Type", ""}, {"Length", "12"}}), "Stream:S1, Type:, Length:12");
    EXPECT_EQ(LabelledPairs({}), "");
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree);
    QTreeWidgetItem* plain = NewTreeNode(root, 7, "a:1", false);
    QTreeWidgetItem* folder = NewTreeNode(root, 9, "Fields", true);
    EXPECT_EQ(plain->text(0), "a:1");
    EXPECT_EQ(KindOf(plain), 7);
    EXPECT_EQ(KindOf(folder), 9);
    EXPECT_EQ(KindOf(nullptr), 0);
    EXPECT_EQ(IndexOf(folder), 1);
    // The root hangs directly on the tree and has no parent item, so it has no place among
    // children.
    EXPECT_EQ(IndexOf(root), -1);
    EXPECT_FALSE(plain->font(0).bold());
    EXPECT_TRUE(folder->font(0).bold());
}

TEST(BranchMenu, EntriesFollowTheNodeEntriesAfterASeparator)
{
    // An empty menu gets the branch entries alone, with no leading separator.
    MenuEntries none;
    AddBranchMenuEntries(none);
    MenuEntries some{{800, "Add"}};
    AddBranchMenuEntries(some);
    const MenuEntries branch{{kBranchCmdExpand, "Expand Branch"},
                             {kBranchCmdExpandAll, "Expand Branch And Its Children"},
                             {0, ""},
                             {kBranchCmdCollapse, "Collapse Branch"},
                             {kBranchCmdCollapseAll, "Collapse Branch And Its Children"}};
    EXPECT_EQ(none, branch);
    MenuEntries expected{{800, "Add"}, {0, ""}};
    expected.insert(expected.end(), branch.begin(), branch.end());
    EXPECT_EQ(some, expected);
}

TEST(BranchMenu, CommandsExpandOrCollapseTheNodeAndOnlyTheChildrenOnesBelowIt)
{
    struct Case {
        int command;
        bool startExpanded;
        bool top, middle, lower;  // expanded after the command on the middle node
    };
    // Starting states are the opposite of what each command sets, so a node that should stay
    // untouched shows any overreach: kBranchCmdCollapse turns only middle to false.
    const Case cases[] = {
        {kBranchCmdExpand, false, false, true, false},
        {kBranchCmdExpandAll, false, false, true, true},
        {kBranchCmdCollapse, true, true, false, true},
        {kBranchCmdCollapseAll, true, true, false, false},
    };
    for (const Case& c : cases) {
        QTreeWidget tree;
        auto* top = new QTreeWidgetItem(&tree);
        auto* middle = new QTreeWidgetItem(top);
        auto* lower = new QTreeWidgetItem(middle);
        (void)new QTreeWidgetItem(lower);
        for (QTreeWidgetItem* item : {top, middle, lower})
            item->setExpanded(c.startExpanded);
        EXPECT_TRUE(RunBranchCommand(middle, c.command)) << c.command;
        EXPECT_EQ(top->isExpanded(), c.top) << c.command;
        EXPECT_EQ(middle->isExpanded(), c.middle) << c.command;
        EXPECT_EQ(lower->isExpanded(), c.lower) << c.command;
    }
    QTreeWidget tree;
    auto* item = new QTreeWidgetItem(&tree);
    (void)new QTreeWidgetItem(item);
    // A command that is not a branch one is refused with false and leaves the node collapsed.
    EXPECT_FALSE(RunBranchCommand(item, 800));
    EXPECT_FALSE(item->isExpanded());
}

}  // namespace
}  // namespace vexa::test
