// What the measurement-holding group editors share: erasing a record by its node's place, the tree's
// root, and an added node kept only when its editor changed it.
#include "groups/ui/group_editor_support.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

namespace vexa::test {
namespace {

// A place outside the list (a node whose record is gone) erases nothing.
TEST(GroupEditorSupport, EraseAtTakesOnlyAPlaceInsideTheList)
{
    struct Case {
        int index;
        std::vector<int> left;
    };
    const Case cases[] = {{0, {20, 30}}, {1, {10, 30}}, {2, {10, 20}}, {3, {10, 20, 30}}, {-1, {10, 20, 30}}};
    for (const Case& c : cases) {
        std::vector<int> list{10, 20, 30};
        EraseAt(list, c.index);
        EXPECT_EQ(list, c.left) << c.index;
    }
    std::vector<int> empty;
    EraseAt(empty, 0);
    EXPECT_TRUE(empty.empty());
}

// The root replaces whatever the tree held; an added node whose edit is not kept takes its record
// along, one whose edit is kept stays with its record.
TEST(GroupEditorSupport, RootAndAddedNodes)
{
    QTreeWidget tree;
    new QTreeWidgetItem(&tree, QStringList{"stale"});
    QTreeWidgetItem* root = NewTreeRoot(&tree, 5000, "Streams");
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0), root);
    EXPECT_EQ(root->text(0), "Streams");
    EXPECT_EQ(KindOf(root), 5000);
    EXPECT_TRUE(root->font(0).bold());

    std::vector<std::string> records{"first"};
    NewTreeNode(root, 5001, "first", false);
    auto removeRecord = [&records](QTreeWidgetItem* item) { EraseAt(records, IndexOf(item)); };
    for (const bool edited : {false, true}) {
        records.push_back("added");
        QTreeWidgetItem* node = NewTreeNode(root, 5001, "added", false);
        int editsRun = 0;
        const bool kept = KeepNodeIfEdited(
            node,
            [&editsRun, edited](QTreeWidgetItem*) {
                ++editsRun;
                return edited;
            },
            removeRecord);
        EXPECT_EQ(kept, edited);
        EXPECT_EQ(editsRun, 1);
        EXPECT_EQ(root->childCount(), edited ? 2 : 1) << edited;
        EXPECT_EQ(root->child(0)->text(0), "first");
        EXPECT_EQ(records, edited ? (std::vector<std::string>{"first", "added"}) : std::vector<std::string>{"first"})
            << edited;
    }
}

}  // namespace
}  // namespace vexa::test
