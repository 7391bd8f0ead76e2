// tests/app/ui/tree_view_helpers_test.cpp: tree helpers: items, texts, fields, hit tests, sizing and dragging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>

#include "app/ui/tree_view_helpers.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

// The text of an item is read as "name: value" pairs parted by commas, so "Bus: A, Type: 1553"
// gives the names Bus and Type and the values A and 1553. Depth counts from 1 at the top level,
// which leaves 0 for no item.
TEST(TreeViewHelpers, FieldsDepthAndExpanding)
{
    QTreeWidget tree;
    QTreeWidgetItem* bus = TreeAddItem(&tree, nullptr, nullptr, nullptr, 0, "Bus: A, Type: 1553", false, false, 7);
    QTreeWidgetItem* leaf = TreeAddItem(&tree, bus, nullptr, nullptr, 0, "leaf", false, false, 0);
    std::vector<std::string> names, values;
    // Three fields are asked for and the text holds two, so both lists are filled up to three with
    // an empty string.
    ASSERT_TRUE(TreeItemFields(&tree, bus, &names, &values, 3));
    EXPECT_EQ(names, (std::vector<std::string>{"Bus", "Type", ""}));
    EXPECT_EQ(values, (std::vector<std::string>{"A", "1553", ""}));
    // Both output lists are required: without the values the call answers false, even though the
    // item is valid.
    EXPECT_FALSE(TreeItemFields(&tree, bus, &names, nullptr, 3));
    EXPECT_FALSE(TreeItemFields(&tree, nullptr, &names, &values, 3));  // nothing selected
    EXPECT_EQ(GetTreeItemDepth(bus), 1);
    EXPECT_EQ(GetTreeItemDepth(leaf), 2);
    EXPECT_EQ(GetTreeItemDepth(nullptr), 0);
    // The code is the last argument given to TreeAddItem, here 7.
    EXPECT_EQ(ItemCode(bus), 7);
    TreeExpand(leaf, true, true);  // no children: nothing
    EXPECT_FALSE(leaf->isExpanded());
    TreeExpand(bus, true, false);
    EXPECT_TRUE(bus->isExpanded());
}

// An item goes after the sibling it is given (first without one, or when that item is not a sibling),
// among children and top-level items alike.
TEST(TreeViewHelpers, ItemsGoAfterTheSiblingGiven)
{
    QTreeWidget tree;
    // Reads the texts in display order, from the children of the parent, or from the top level
    // when the parent is null.
    const auto texts = [](QTreeWidgetItem* parent, QTreeWidget* top) {
        std::vector<std::string> out;
        const int count = parent ? parent->childCount() : top->topLevelItemCount();
        for (int i = 0; i < count; ++i)
            out.push_back((parent ? parent->child(i) : top->topLevelItem(i))->text(0).toStdString());
        return out;
    };
    // Both entries are built before the first pass, so the second one, an item with no text,
    // already stands in the tree while the top-level pass adds its own.
    for (QTreeWidgetItem* parent : {static_cast<QTreeWidgetItem*>(nullptr), new QTreeWidgetItem(&tree)}) {
        SCOPED_TRACE(parent ? "children" : "top level");
        // Belongs to no tree, so it can't be a sibling in either pass; the item given it must land
        // first.
        QTreeWidgetItem* stranger = new QTreeWidgetItem;  // in no list
        QTreeWidgetItem* a = TreeAddItem(&tree, parent, nullptr, nullptr, 0, "a", false, false, 0);
        QTreeWidgetItem* b = TreeAddItem(&tree, parent, a, nullptr, 0, "b", false, false, 0);
        TreeAddItem(&tree, parent, a, nullptr, 0, "a2", false, false, 0);   // after a middle one
        TreeAddItem(&tree, parent, b, nullptr, 0, "b2", false, false, 0);   // after the last
        TreeAddItem(&tree, parent, nullptr, nullptr, 0, "first", false, false, 0);
        TreeAddItem(&tree, parent, stranger, nullptr, 0, "s", false, false, 0);
        // Traced: a; a b; a a2 b; a a2 b b2; then "first" goes to the front, having no sibling,
        // and "s" goes before it, its sibling being a stranger.
        std::vector<std::string> expected = {"s", "first", "a", "a2", "b", "b2"};
        if (!parent)
            expected.push_back("");  // the head of the children's list, there before the others
        EXPECT_EQ(texts(parent, &tree), expected);
        // No tree owns this item, so the test frees it; the added ones go with their tree.
        delete stranger;
    }
}

// A plain 20 x 20 icon of one colour. Each call makes a new pixmap, so two icons never share a
// cache key and can be told apart by it.
QIcon Square(Qt::GlobalColor colour)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

TEST(TreeViewHelpers, ItemsCarryTheirPictureAndTextsOfAnyLength)
{
    const TreeImageList images{Square(Qt::red), Square(Qt::blue)};
    QTreeWidget tree;
    QTreeWidgetItem* red = TreeAddItem(&tree, nullptr, nullptr, &images, 0, "red", false, false, 0);
    QTreeWidgetItem* blue = TreeAddItem(&tree, nullptr, red, &images, 1, "blue", true, false, 0);
    // The list holds two pictures, so index 2 is one past its end: the item is still added, but
    // with a null icon.
    QTreeWidgetItem* none = TreeAddItem(&tree, nullptr, blue, &images, 2, "out of range", false, false, 0);
    QTreeWidgetItem* plain = TreeAddItem(&tree, nullptr, none, nullptr, 1, "no list", false, false, 0);
    // Copies of a QIcon share its cache key, so equal keys show that the item carries the picture
    // at its index, with no need to compare pixels.
    EXPECT_EQ(red->icon(0).cacheKey(), images[0].cacheKey());
    EXPECT_EQ(blue->icon(0).cacheKey(), images[1].cacheKey());
    EXPECT_TRUE(none->icon(0).isNull());
    EXPECT_TRUE(plain->icon(0).isNull());
    EXPECT_TRUE(blue->font(0).bold());

    const std::string longText(250, 'n');
    ASSERT_TRUE(SetTreeItemText(&tree, red, longText));
    // Starts with other content, to show that a successful read replaces the string instead of
    // adding to it.
    std::string text = "stale";
    ASSERT_TRUE(GetTreeItemText(&tree, red, text));
    EXPECT_EQ(text, longText);  // read whole
    EXPECT_FALSE(SetTreeItemText(&tree, red, ""));  // an empty text changes nothing
    EXPECT_EQ(red->text(0).size(), 250);
    EXPECT_FALSE(GetTreeItemText(&tree, nullptr, text));
    EXPECT_EQ(text, longText);  // unchanged
    // A tree that doesn't hold the item refuses both to read and to write it.
    QTreeWidget other;
    EXPECT_FALSE(GetTreeItemText(&other, red, text));
    EXPECT_FALSE(SetTreeItemText(&other, red, "moved"));

    QDialog dialog;
    // The tree is looked up by its id among the dialog's children, so it needs the id before the
    // item is added.
    auto* inDialog = WithId(new QTreeWidget(&dialog), 301);
    QTreeWidgetItem* added = TreeAddItemById(&dialog, 301, nullptr, nullptr, &images, 1, "by id", false, false, 5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->treeWidget(), inDialog);
    EXPECT_EQ(ItemCode(added), 5);
    EXPECT_EQ(TreeAddItemById(&dialog, 302, nullptr, nullptr, &images, 1, "no such tree", false, false, 5), nullptr);
}

// A shown tree of three rows in a dialog, for the cursor and the drags.
class ShownTreeTest : public ::testing::Test {
protected:
    // The dialog must be exposed before a test asks for row rectangles or moves the cursor. If the
    // wait fails, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        dialog_.resize(300, 200);
        tree_ = WithId(new QTreeWidget(&dialog_), 301);
        tree_->setHeaderHidden(true);
        tree_->setGeometry(0, 0, 300, 200);
        // Each row names the one before it as its sibling. Without that every row would go first
        // and the order would be Charlie, Bravo, Alpha.
        for (const char* text : {"Alpha", "Bravo", "Charlie"})
            items_.push_back(TreeAddItem(tree_, nullptr, items_.empty() ? nullptr : items_.back(), nullptr, 0, text,
                                         false, false, 0));
        dialog_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
    }
    // The drag state isn't tied to a fixture, so a drag left open by a failed assertion would
    // carry over into the next test. With no drag running the call just answers null.
    void TearDown() override
    {
        (void)EndTreeDrag(&dialog_, 301);
    }
    // A point on |item|'s row at |x|, in the dialog's coordinates.
    QPoint OnRow(const QTreeWidgetItem* item, int x) const
    {
        // The item's rectangle is in viewport coordinates. Only its middle height is used, so a
        // caller may pick an x well outside the text.
        const QPoint inViewport(x, tree_->visualItemRect(item).center().y());
        return tree_->viewport()->mapTo(&dialog_, inViewport);
    }

    // Owns the tree as its child widget, and the tree owns the rows, so the raw pointers below are
    // never deleted here.
    QDialog dialog_;
    QTreeWidget* tree_ = nullptr;
    std::vector<QTreeWidgetItem*> items_;
};

TEST_F(ShownTreeTest, HitTestFindsTheRowUnderTheCursorAnywhereOnIt)
{
    QCursor::setPos(dialog_.mapToGlobal(OnRow(items_[1], 280)));  // far right of the text "Bravo"
    EXPECT_EQ(TreeHitTestAtCursor(tree_), items_[1]);
    QCursor::setPos(dialog_.mapToGlobal(OnRow(items_[2], 2)));
    EXPECT_EQ(TreeHitTestAtCursor(tree_), items_[2]);
    // The viewport is about 200 pixels high and the three rows end well above 190, so this point
    // is inside the tree but on no row.
    QCursor::setPos(tree_->viewport()->mapToGlobal(QPoint(10, 190)));  // below the last row
    EXPECT_EQ(TreeHitTestAtCursor(tree_), nullptr);
    QCursor::setPos(dialog_.mapToGlobal(QPoint(-50, -50)));  // not over the tree
    EXPECT_EQ(TreeHitTestAtCursor(tree_), nullptr);
    EXPECT_EQ(TreeHitTestAtCursor(nullptr), nullptr);
}

// The tree takes the dialog's whole client area less the reserve at the bottom: 300 - 22 = 278
// high at full width.
TEST_F(ShownTreeTest, SizeTreeToClientLeavesTheReserveFree)
{
    dialog_.resize(400, 300);
    SizeTreeToClient(&dialog_, tree_, 22);
    EXPECT_EQ(tree_->geometry(), QRect(0, 0, 400, 278));
    // With either widget missing the call leaves the geometry as it was, which the last check
    // confirms.
    SizeTreeToClient(&dialog_, nullptr, 22);  // nothing
    SizeTreeToClient(nullptr, tree_, 22);
    EXPECT_EQ(tree_->geometry(), QRect(0, 0, 400, 278));
}

// BeginTreeDrag opens the one drag, each TreeDragMove replaces its target, and EndTreeDrag answers
// the last target and clears the state, the highlight and the cursor. Before a begin, the other
// calls report that there is nothing to do.
TEST_F(ShownTreeTest, ADragEndsOnTheLastAllowedTarget)
{
    EXPECT_FALSE(IsTreeDragging());
    EXPECT_FALSE(TreeDragMove(&dialog_, 301, true, OnRow(items_[1], 10)));  // no drag yet
    EXPECT_FALSE(SetTreeDragCursor(true).has_value());
    EXPECT_EQ(EndTreeDrag(&dialog_, 301), nullptr);

    ASSERT_TRUE(BeginTreeDrag(&dialog_, 301, items_[0], tree_->visualItemRect(items_[0]).center()));
    EXPECT_TRUE(IsTreeDragging());
    EXPECT_FALSE(BeginTreeDrag(&dialog_, 301, items_[1], QPoint()));  // one drag at a time
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    EXPECT_TRUE(TreeDragMove(&dialog_, 301, true, OnRow(items_[2], 10)));
    EXPECT_EQ(items_[2]->background(0), tree_->palette().brush(QPalette::Highlight));  // the drop highlight
    EXPECT_TRUE(TreeDragMove(&dialog_, 301, true, OnRow(items_[1], 10)));
    // A default brush means that the row has no background of its own, so the old highlight is
    // gone before the new one counts.
    EXPECT_EQ(items_[2]->background(0), QBrush());  // moved on to Bravo
    EXPECT_EQ(items_[1]->background(0), tree_->palette().brush(QPalette::Highlight));
    EXPECT_EQ(SetTreeDragCursor(true), Qt::CrossCursor);
    EXPECT_EQ(EndTreeDrag(&dialog_, 301), items_[1]);
    EXPECT_FALSE(IsTreeDragging());
    EXPECT_EQ(items_[1]->background(0), QBrush());
    // An override cursor holds for the whole application, so one left behind would outlast the
    // drag.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A refused last move answers no target, although an item was highlighted before.
    ASSERT_TRUE(BeginTreeDrag(&dialog_, 301, items_[0], QPoint(5, 5)));
    EXPECT_TRUE(TreeDragMove(&dialog_, 301, true, OnRow(items_[2], 10)));
    // The answer is true although the target is refused: it says that a drag is running, not that
    // a drop is allowed here.
    EXPECT_TRUE(TreeDragMove(&dialog_, 301, false, OnRow(items_[1], 10)));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(EndTreeDrag(&dialog_, 301), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The image is judged by its size, one background pixel and the presence of dark pixels, since the
// exact glyphs depend on the font.
TEST_F(ShownTreeTest, TheDragImageShowsTheItemsTextOnWhite)
{
    EXPECT_TRUE(CreateTextDragImage(tree_, nullptr).isNull());
    const QImage image = CreateTextDragImage(tree_, items_[2]).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), tree_->fontMetrics().horizontalAdvance(QStringLiteral("Charlie")));
    // The bottom right corner stands for the background, as the text doesn't reach it.
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
    // Lightness runs from 0 to 255, so pixels in the darker half count as text on the white
    // ground.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    EXPECT_GT(dark, 0);  // the text is drawn
}

}  // namespace
}  // namespace vexa
