// What the measurement-holding group editors share: erasing a record by its node's place, the tree's
// root, and an added node kept only when its editor changed it.
#include "groups/ui/group_editor_support.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "document/app_globals.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa::test {
namespace {

// A group that cannot be written is reported by name and leaves the document unchanged; one written marks
// it changed.
TEST(GroupEditorSupport, SavingTheGroupMarksTheDocumentOrSaysItFailed)
{
    TempDir dir;
    GroupWorkFile group("T-1\\");
    group.SetText("ID", "SRC");
    Globals().changed = false;
    FakeUserInteraction ui;
    ui.Expect("Unable To Edit RF Attributes (T)");
    EXPECT_FALSE(SaveEditedGroup(group, dir.File("missing/t.tmp"), &ui, "RF Attributes (T)"));
    EXPECT_FALSE(Globals().changed);
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_TRUE(SaveEditedGroup(group, dir.File("t.tmp"), &ui, "RF Attributes (T)"));
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(ReadFileBytes(dir.File("t.tmp")), "T-1\\ID:SRC;\n");
    Globals().changed = false;
}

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
