// tests/toolkit/ui/list_view_helpers_test.cpp: filling, reading, selecting and sorting lists, and the clicks a
// user makes on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "toolkit/progress_pacing.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using Texts = std::vector<std::string>;
using Lines = std::vector<int>;

constexpr int kList = 102;
constexpr int kAdd = 800;
constexpr int kEdit = 801;
constexpr int kDelete = 802;

// A dialog as the editors build it: a list with Add, Edit and Delete beside it; every notification of
// the list goes through ListViewNotify with the buttons and |maximumRows|.
class ListDialog : public QDialog {
public:
    explicit ListDialog(unsigned styles = kListSingleSelection, int maximumRows = 0) : maximumRows_(maximumRows)
    {
        list = new ListViewControl(this, kList, styles);
        list->setGeometry(0, 0, 480, 300);
        add = WithId(new QPushButton(QStringLiteral("Add"), this), kAdd);
        edit = WithId(new QPushButton(QStringLiteral("Edit"), this), kEdit);
        remove = WithId(new QPushButton(QStringLiteral("Delete"), this), kDelete);
        add->move(0, 310);
        edit->move(100, 310);
        remove->move(200, 310);
        connect(edit, &QPushButton::clicked, this, [this] { ++edits; });
        list->SetNotifyHandler([this](ListNotification& note) {
            const int result = ListViewNotify(this, note, kList, kAdd, kEdit, kDelete, maximumRows_);
            if (note.code != ListNotifyCode::SelectionChanged)
                results.push_back(result);
            lastItem = note.item;
        });
        resize(500, 360);
    }

    // Columns "Name", "Value", "Note" and one row per name with the value "v<row>".
    void Fill(const Texts& names)
    {
        for (const char* title : {"Name", "Value", "Note"})
            ListViewAddColumn(this, kList, ListViewColumnCount(this, kList), title);
        for (const std::string& name : names) {
            const std::string value = "v" + std::to_string(ListViewCount(this, kList));
            ListViewAddRow(this, kList, -1, 0, 0, 0, name.c_str(), {value.c_str()});
        }
    }

    ListViewControl* list = nullptr;
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
    int edits = 0;
    std::vector<int> results;  // ListViewNotify's answers to the mouse and heading notifications
    int lastItem = -2;

private:
    int maximumRows_ = 0;
};

Texts Row(const QWidget* dialog, int row)
{
    Texts texts;
    for (int column = 0; column < ListViewColumnCount(dialog, kList); ++column) {
        std::string text;
        ListViewGetText(dialog, kList, row, column, &text);
        texts.push_back(text);
    }
    return texts;
}

TEST(ListViewAddColumn, InsertsAtItsPlaceAndMovesLaterCellsRight)
{
    ListDialog dialog;
    EXPECT_TRUE(ListViewAddColumn(&dialog, kList, 0, "A"));
    EXPECT_TRUE(ListViewAddColumn(&dialog, kList, 7, "C"));  // past the last: at the end
    ListViewAddRow(&dialog, kList, -1, 0, 0, 0, "a", {"c"});
    dialog.list->header()->resizeSection(1, 140);
    EXPECT_TRUE(ListViewAddColumn(&dialog, kList, 1, "B"));
    EXPECT_FALSE(ListViewAddColumn(&dialog, kList, -1, "X"));
    EXPECT_FALSE(ListViewAddColumn(&dialog, 999, 0, "X"));
    ASSERT_EQ(ListViewColumnCount(&dialog, kList), 3);
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kList, 0), "A");
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kList, 1), "B");
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kList, 2), "C");
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kList, 3), "");
    EXPECT_EQ(Row(&dialog, 0), (Texts{"a", "", "c"}));
    EXPECT_EQ(dialog.list->header()->sectionSize(1), kListColumnWidth);
    EXPECT_EQ(dialog.list->header()->sectionSize(2), 140);  // the moved column keeps its width
    EXPECT_EQ(dialog.list->headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    EXPECT_TRUE(ListViewAddColumn(&dialog, kList, 3, std::string(120, 'T')));
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kList, 3), std::string(kListColumnTitleLength, 'T'));
    EXPECT_EQ(ListViewColumnCount(&dialog, 999), 0);
}

TEST(ListViewAddRow, AppendsOrOverwritesFromColumnZero)
{
    ListDialog dialog;
    dialog.Fill({});
    struct Case {
        const char* name;
        int rowsBefore;  // rows "r0", "r1", ... with "x" in the other two columns
        int row;
        const char* first;
        std::vector<const char*> further;
        int result;
        Texts written;   // the texts of the row written
        int rowsAfter;
    };
    const Case kCases[] = {
        {"append", 0, -1, "A", {"B", nullptr}, 0, {"A", "B", ""}, 1},
        {"row at the count appends", 2, 2, "A", {}, 2, {"A", "", ""}, 3},
        {"row past the count appends", 2, 9, "A", {}, 2, {"A", "", ""}, 3},
        {"overwrite keeps later cells", 5, 2, "A", {"B"}, 2, {"A", "B", "x"}, 5},
        {"a null ends the texts", 5, 1, "A", {nullptr, "C"}, 1, {"A", "x", "x"}, 5},
        {"null first text writes nothing", 5, 3, nullptr, {"B", "C"}, 3, {"r3", "x", "x"}, 5},
        {"texts beyond the columns are dropped", 0, -1, "A", {"B", "C", "D"}, 0, {"A", "B", "C"}, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        dialog.list->clear();
        for (int row = 0; row < c.rowsBefore; ++row)
            ListViewAddRow(&dialog, kList, -1, 50u + static_cast<unsigned>(row), 0, 0,
                           ("r" + std::to_string(row)).c_str(), {"x", "x"});
        EXPECT_EQ(ListViewAddRow(&dialog, kList, c.row, 7, 0, 0, c.first, c.further), c.result);
        EXPECT_EQ(ListViewCount(&dialog, kList), c.rowsAfter);
        EXPECT_EQ(Row(&dialog, c.result), c.written);
        // An overwritten row keeps its item data; an appended one has the new data.
        EXPECT_EQ(ListViewItemData(dialog.list, c.result),
                  c.result < c.rowsBefore ? 50u + static_cast<unsigned>(c.result) : 7u);
    }
    EXPECT_EQ(ListViewAddRow(&dialog, 999, -1, 0, 0, 0, "A"), -1);
}

TEST(ListViewAppendRows, AppendsEveryRowAfterTheOthers)
{
    ListDialog dialog;
    dialog.Fill({});
    ListViewAddRow(&dialog, kList, -1, 5, 0, 0, "first", {"x", "x"});
    // Short rows leave their later cells empty; texts beyond the three columns are dropped.
    EXPECT_EQ(ListViewAppendRows(&dialog, kList, {{"A", "B", "C", "D"}, {"E"}, {}}), 3);
    EXPECT_EQ(ListViewCount(&dialog, kList), 4);
    EXPECT_EQ(Row(&dialog, 0), (Texts{"first", "x", "x"}));
    EXPECT_EQ(Row(&dialog, 1), (Texts{"A", "B", "C"}));
    EXPECT_EQ(Row(&dialog, 2), (Texts{"E", "", ""}));
    EXPECT_EQ(Row(&dialog, 3), (Texts{"", "", ""}));
    EXPECT_EQ(ListViewItemData(dialog.list, 1), 0u);
    EXPECT_EQ(ListViewSelection(&dialog, kList), -1);  // nothing selected by the appending
    EXPECT_EQ(ListViewAppendRows(&dialog, 999, {{"A"}}), 0);
}

TEST(ListViewAddRow, TakesTheStateUnderItsMask)
{
    ListDialog dialog;
    dialog.Fill({"a", "b"});
    const unsigned all = kListStateSelected | kListStateFocused | kListStateImageMask;
    EXPECT_EQ(ListViewAddRow(&dialog, kList, -1, 0, kListStateSelected | kListStateFocused | ListStateImage(2), all,
                             "c"), 2);
    EXPECT_EQ(ListViewSelection(&dialog, kList), 2);
    EXPECT_EQ(dialog.list->currentItem(), dialog.list->topLevelItem(2));
    EXPECT_EQ(ListViewStateImage(dialog.list, 2), 2);
    // Bits outside the mask are not taken.
    EXPECT_EQ(ListViewAddRow(&dialog, kList, -1, 0, kListStateSelected | ListStateImage(1), kListStateFocused, "d"), 3);
    EXPECT_EQ(ListViewSelection(&dialog, kList), 2);
    EXPECT_EQ(ListViewStateImage(dialog.list, 3), 0);
    // A plain list becomes a list of whole rows.
    QDialog plain;
    auto* tree = WithId(new QTreeWidget(&plain), kList);
    tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    ListViewAddRow(&plain, kList, -1, 0, 0, 0, "x");
    EXPECT_EQ(tree->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST(ListViewInsertRow, InsertsARowThatCarriesItsDataAndState)
{
    ListDialog dialog;
    dialog.Fill({});
    for (int row = 0; row < 3; ++row)
        ListViewAddRow(&dialog, kList, -1, 10u + static_cast<unsigned>(row), ListStateImage(row == 1 ? 2 : 1),
                       kListStateImageMask, ("r" + std::to_string(row)).c_str());
    EXPECT_TRUE(ListViewInsertRow(&dialog, kList, 1, 99, ListStateImage(1), kListStateImageMask, "new", {"n1"}));
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"r0", "new", "r1", "r2"}));
    EXPECT_EQ(Row(&dialog, 1), (Texts{"new", "n1", ""}));
    // Item data and check marks stay with their rows.
    EXPECT_EQ(ListViewItemData(dialog.list, 1), 99u);
    EXPECT_EQ(ListViewItemData(dialog.list, 2), 11u);
    EXPECT_EQ(ListViewStateImage(dialog.list, 1), 1);
    EXPECT_EQ(ListViewStateImage(dialog.list, 2), 2);
    EXPECT_EQ(ListViewSelection(&dialog, kList), 1);

    EXPECT_TRUE(ListViewInsertRow(&dialog, kList, -1, 0, 0, 0, "last"));
    EXPECT_TRUE(ListViewInsertRow(&dialog, kList, 5, 0, 0, 0, "at the count"));
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"r0", "new", "r1", "r2", "last", "at the count"}));
    EXPECT_EQ(ListViewSelection(&dialog, kList), 5);
    EXPECT_FALSE(ListViewInsertRow(&dialog, kList, 7, 0, 0, 0, "beyond"));
    EXPECT_FALSE(ListViewInsertRow(&dialog, kList, -2, 0, 0, 0, "before"));
    EXPECT_FALSE(ListViewInsertRow(&dialog, 999, 0, 0, 0, 0, "no list"));
    EXPECT_EQ(ListViewCount(&dialog, kList), 6);
}

TEST(ListViewGetText, ReadsWholeTextsAndCutsIntoBuffers)
{
    ListDialog dialog;
    dialog.Fill({std::string(250, 'L'), "caf\xE9"});
    std::string text = "old";
    EXPECT_EQ(ListViewGetText(&dialog, kList, 0, 0, &text), 250);
    EXPECT_EQ(text, std::string(250, 'L'));
    EXPECT_EQ(ListViewGetText(&dialog, kList, 1, 0, &text), 4);
    EXPECT_EQ(text, "caf\xE9");  // Windows-1252 bytes come back as they went in
    EXPECT_EQ(ListViewGetText(&dialog, kList, 0, 0, nullptr), 250);

    char buffer[10] = "xxxxxxxxx";
    EXPECT_EQ(ListViewGetTextBuf(&dialog, kList, 0, 0, buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "LLLLLLLLL");
    EXPECT_EQ(ListViewGetTextBuf(&dialog, kList, 0, 0, nullptr, 0), 250);   // the length alone
    EXPECT_EQ(ListViewGetTextBuf(&dialog, kList, 1, 1, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "v1");
    // The list itself in place of the dialog.
    EXPECT_EQ(ListViewGetTextBuf(dialog.list, 0, 1, 1, buffer, sizeof buffer), 2);
    EXPECT_EQ(ListViewGetText(dialog.list, -1, 1, 0, &text), 4);

    struct Case { const char* name; int row; int column; };
    const Case kMissing[] = {
        {"row -1 without a selection", -1, 0}, {"row past the last", 2, 0}, {"column past the last", 0, 3},
        {"negative column", 0, -1},
    };
    for (const Case& c : kMissing) {
        SCOPED_TRACE(c.name);
        std::strcpy(buffer, "stale");
        text = "stale";
        EXPECT_EQ(ListViewGetTextBuf(&dialog, kList, c.row, c.column, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(ListViewGetText(&dialog, kList, c.row, c.column, &text), 0);
        EXPECT_EQ(text, "");
    }
    ListViewSelect(&dialog, kList, 1);
    EXPECT_EQ(ListViewGetText(&dialog, kList, -1, 1, &text), 2);   // the selected row
    EXPECT_EQ(text, "v1");
    EXPECT_EQ(ListViewGetText(&dialog, 999, 0, 0, &text), 0);
}

TEST(ListViewSetText, WritesOneCellOfAnExistingRow)
{
    ListDialog dialog;
    dialog.Fill({"a", "b"});
    ListViewSetText(&dialog, kList, 1, 2, "note");
    ListViewSetTextF(&dialog, kList, 0, 2, "%d-%s", 42, "x");
    EXPECT_EQ(Row(&dialog, 0), (Texts{"a", "v0", "42-x"}));
    EXPECT_EQ(Row(&dialog, 1), (Texts{"b", "v1", "note"}));
    ListViewSetText(&dialog, kList, 1, 2, "");
    ListViewSetTextF(&dialog, kList, 0, 2, nullptr);
    ListViewSetText(&dialog, kList, 0, -1, "never");
    ListViewSetText(&dialog, kList, 0, 3, "never");
    ListViewSetText(&dialog, kList, 2, 0, "never");
    ListViewSetText(&dialog, kList, -1, 0, "never");   // nothing selected
    EXPECT_EQ(Row(&dialog, 0), (Texts{"a", "v0", ""}));
    EXPECT_EQ(Row(&dialog, 1), (Texts{"b", "v1", ""}));
    ListViewSelect(&dialog, kList, 1);
    ListViewSetText(&dialog, kList, -1, 0, "selected");
    EXPECT_EQ(Row(&dialog, 1), (Texts{"selected", "v1", ""}));
    ListViewSetText(&dialog, 999, 0, 0, "no list");
}

TEST(ListViewDeleteRow, DeletesARowOrTheSelectedOne)
{
    ListDialog dialog;
    dialog.Fill({"a", "b", "c", "d"});
    ListViewDeleteRow(&dialog, kList, 1);
    ListViewDeleteRow(&dialog, kList, 9);
    ListViewDeleteRow(&dialog, kList, -1);   // nothing selected: nothing deleted
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"a", "c", "d"}));
    ListViewSelect(&dialog, kList, 2);
    ListViewDeleteRow(&dialog, kList, -1);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"a", "c"}));
    EXPECT_EQ(ListViewCount(&dialog, 999), 0);
}

// After a delete the row now in the deleted row's place is selected (the last row after the last one); a
// row taken back leaves the one above it selected. The first row is selected before each call.
TEST(ListViewDeleteRow, TheSelectionMovesToTheNextRowOrAboveATakenBackRow)
{
    struct Case {
        bool takeBack;
        int row;
        Texts left;
        int selected;
    };
    const Case cases[] = {{false, 1, {"a", "c"}, 1}, {false, 2, {"a", "b"}, 1}, {false, 0, {"b", "c"}, 0},
                          {true, 2, {"a", "b"}, 1},  {true, 1, {"a", "c"}, 0}};
    for (const Case& c : cases) {
        ListDialog dialog;
        dialog.Fill({"a", "b", "c"});
        ListViewSelect(&dialog, kList, 0);
        if (c.takeBack)
            ListViewTakeBackRow(&dialog, kList, c.row);
        else
            ListViewDeleteRowSelectNext(&dialog, kList, c.row);
        EXPECT_EQ(test::ColumnTexts(dialog.list, 0), c.left) << c.takeBack << c.row;
        EXPECT_EQ(ListViewSelection(&dialog, kList), c.selected) << c.takeBack << c.row;
    }
    ListDialog single;
    single.Fill({"a"});
    ListViewDeleteRowSelectNext(&single, kList, 0);
    EXPECT_EQ(ListViewCount(&single, kList), 0);
    EXPECT_EQ(ListViewSelection(&single, kList), -1);
}

TEST(ListViewDeleteColumns, LeavesRowsWithoutTextsAndNewColumnsStartEmpty)
{
    ListDialog dialog;
    dialog.Fill({"a", "b"});
    EXPECT_TRUE(ListViewDeleteColumns(&dialog, kList));
    EXPECT_EQ(ListViewColumnCount(&dialog, kList), 0);
    EXPECT_EQ(ListViewCount(&dialog, kList), 2);
    EXPECT_EQ(ListViewGetText(&dialog, kList, 0, 0, nullptr), 0);
    ListViewAddColumn(&dialog, kList, 0, "New");
    ListViewAddColumn(&dialog, kList, 1, "Other");
    EXPECT_EQ(Row(&dialog, 0), (Texts{"", ""}));   // the old texts do not come back
    EXPECT_FALSE(ListViewDeleteColumns(&dialog, 999));
}

TEST(ListViewSelection, FindsTheFirstSelectedRowFromAStart)
{
    ListDialog dialog(0);   // several rows may be selected
    dialog.Fill({"a", "b", "c", "d", "e"});
    EXPECT_EQ(ListViewSelection(&dialog, kList), -1);
    ListViewSelect(&dialog, kList, 3);
    ListViewSelect(&dialog, kList, 1);
    EXPECT_EQ(test::SelectedLines(dialog.list), (Lines{1, 3}));
    struct Case { int start; int found; };
    // A start outside 1..row count - 1 searches from row 0.
    const Case kCases[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {4, -1}, {5, 1}, {-3, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(ListViewSelectionFrom(&dialog, kList, c.start), c.found);
        EXPECT_EQ(ListViewNextSelected(dialog.list, c.start), c.found);
    }
    EXPECT_EQ(ListViewSelection(&dialog, kList), 1);
    EXPECT_EQ(ListViewSelection(&dialog, 999), -1);
    EXPECT_EQ(ListViewNextSelected(nullptr, 0), -1);
}

TEST(ListViewSelect, SelectsFocusesAndAnswersTheFirstSelectedRow)
{
    ListDialog single;
    single.Fill({"a", "b", "c"});
    EXPECT_EQ(ListViewSelect(&single, kList, 2), 2);
    EXPECT_EQ(ListViewSelect(&single, kList, 1), 1);   // one row at a time
    EXPECT_EQ(test::SelectedLines(single.list), (Lines{1}));
    EXPECT_EQ(single.list->currentItem(), single.list->topLevelItem(1));
    for (int row : {3, -1, -5}) {
        EXPECT_EQ(ListViewSelect(&single, kList, row), -1);
        EXPECT_EQ(test::SelectedLines(single.list), (Lines{1}));
    }
    ListDialog multiple(0);
    multiple.Fill({"a", "b", "c"});
    ListViewSelect(&multiple, kList, 2);
    EXPECT_EQ(ListViewSelect(&multiple, kList, 1), 1);   // added to the selection
    EXPECT_EQ(test::SelectedLines(multiple.list), (Lines{1, 2}));
    EXPECT_EQ(ListViewSelect(&multiple, 999, 0), -1);
}

TEST(ListViewFindRow, MatchesWholeNonEmptyCellsWithCase)
{
    ListDialog dialog;
    dialog.Fill({"Alpha", "alpha", "", "Alpha"});
    struct Case { const char* text; int column; int row; };
    const Case kCases[] = {
        {"Alpha", 0, 0}, {"alpha", 0, 1}, {"ALPHA", 0, -1}, {"Alph", 0, -1}, {"", 0, -1}, {"v2", 1, 2},
        {"Alpha", 3, -1}, {"Alpha", -1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ListViewFindRow(&dialog, kList, c.column, c.text), c.row);
    }
}

TEST(ListViewIsUniqueInColumn, ComparesEveryOtherRowWithOrWithoutCase)
{
    ListDialog dialog;
    dialog.Fill({"abc", "ABC", "x"});
    struct Case { const char* name; int skip; bool caseSensitive; const char* text; bool unique; };
    const Case kCases[] = {
        {"folded ABC matches abc", 0, false, "abc", false},
        {"with case only the same row holds abc", 0, true, "abc", true},
        {"the skipped row is never compared", 1, false, "ABC", false},
        {"both others skipped", 1, true, "ABC", true},
        {"nothing skipped", -1, true, "abc", false},
        {"absent", -1, false, "abcd", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListViewIsUniqueInColumn(&dialog, kList, c.skip, 0, c.caseSensitive, c.text), c.unique);
    }
    const std::string longName = std::string(1023, 'n');
    ListViewAddRow(&dialog, kList, -1, 0, 0, 0, (longName + "1").c_str());
    EXPECT_FALSE(ListViewIsUniqueInColumn(&dialog, kList, -1, 0, true, longName + "2"));   // equal over 1023
    EXPECT_TRUE(ListViewIsUniqueInColumn(&dialog, 999, -1, 0, true, "abc"));
}

TEST(ListViewAutoSize, FitsEveryTextAndHeading)
{
    ListDialog dialog;
    dialog.Fill({"a", "b"});
    const std::string wide(60, 'W');
    ListViewSetText(&dialog, kList, 1, 1, wide);
    ListViewDeleteColumns(&dialog, kList);
    ListViewAddColumn(&dialog, kList, 0, "A heading far longer than its texts");
    ListViewAddColumn(&dialog, kList, 1, "V");
    ListViewSetText(&dialog, kList, 1, 1, wide);
    ListViewAutoSize(&dialog, kList);
    const QFontMetrics metrics = dialog.list->fontMetrics();
    const QHeaderView* header = dialog.list->header();
    EXPECT_GE(header->sectionSize(0), metrics.horizontalAdvance(QStringLiteral("A heading far longer than its texts")));
    EXPECT_GE(header->sectionSize(1), metrics.horizontalAdvance(ToQt(wide)));
    EXPECT_LT(header->sectionSize(0), kListColumnWidth * 4);
}

// A list sized to its columns shows them whole where its window then fits the screen; one of more columns
// than the screen has the room for widens as far as the screen lets its window be, and scrolls sideways
// over the rest.
TEST(ListViewAutoSize, ColumnsWiderThanTheScreenHasRoomForWidenTheListToTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        int columns;
        bool whole;
    };
    const Case kCases[] = {{"three columns", 3, true}, {"columns for three screens", 3 * area.width() / 120, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* list = new ListViewControl(&dialog, kList, kListSingleSelection);
        list->setMinimumWidth(300);
        layout->addWidget(list);
        layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
        for (int column = 0; column < c.columns; ++column)
            ListViewAddColumn(&dialog, kList, column, "Heading " + std::to_string(column + 100));
        ListViewAddRow(&dialog, kList, -1, 0, 0, 0, "first", {"1", "2"});
        ListViewAutoSize(&dialog, kList);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QHeaderView* header = list->header();
        if (c.whole) {
            EXPECT_LE(header->length(), list->viewport()->width());
        } else {
            EXPECT_GT(header->length(), list->viewport()->width());
            EXPECT_GE(dialog.width(), area.width() - 100) << "the list keeps " << list->viewport()->width();
            EXPECT_LE(dialog.frameGeometry().width(), area.width());
        }
    }
}

TEST(ListViewStateImages, ShowCheckBoxesAndToggle)
{
    ListDialog dialog;
    dialog.Fill({});
    for (int image : {0, 1, 2, 3})
        ListViewAddRow(&dialog, kList, -1, 0, ListStateImage(image), kListStateImageMask, "row");
    QTreeWidget* list = dialog.list;
    const auto box = [list](int row) { return list->topLevelItem(row)->data(0, Qt::CheckStateRole); };
    EXPECT_FALSE(box(1).isValid());   // no boxes before the list has its images
    EXPECT_FALSE(ListViewSetStateImages(&dialog, kList, 205, 16, 16, 255));
    EXPECT_FALSE(ListViewSetStateImages(&dialog, kList, kBitmapCheckBoxes, 0, 16, 255));
    EXPECT_FALSE(ListViewSetStateImages(&dialog, 999, kBitmapCheckBoxes, 16, 16, 255));
    EXPECT_TRUE(ListViewSetStateImages(&dialog, kList, kBitmapCheckBoxes, 16, 16, 255));
    EXPECT_FALSE(box(0).isValid());
    EXPECT_EQ(box(1).toInt(), Qt::Unchecked);
    EXPECT_EQ(box(2).toInt(), Qt::Checked);
    EXPECT_FALSE(box(3).isValid());

    for (int row = 0; row < 4; ++row)
        ListViewToggleCheck(list, row);
    // 1 becomes 2; any other image becomes 1.
    EXPECT_EQ((Lines{ListViewStateImage(list, 0), ListViewStateImage(list, 1), ListViewStateImage(list, 2),
                     ListViewStateImage(list, 3)}),
              (Lines{1, 2, 1, 1}));
    EXPECT_EQ(box(1).toInt(), Qt::Checked);
    EXPECT_EQ(box(2).toInt(), Qt::Unchecked);
    ListViewToggleCheck(list, 9);
    ListViewToggleCheck(list, -1);   // nothing selected
    EXPECT_EQ(ListViewStateImage(list, 9), 0);
    ListViewSelect(&dialog, kList, 1);
    ListViewToggleCheck(list, -1);
    EXPECT_EQ(ListViewStateImage(list, 1), 1);

    // A click on a box is a click on its row: the box does not tick itself.
    dialog.show();
    const QRect rowRect = list->visualItemRect(list->topLevelItem(0));
    test::ClickAt(list, QPoint(rowRect.left() + 8, rowRect.center().y()));
    EXPECT_EQ(ListViewStateImage(list, 0), 1);
    EXPECT_EQ(box(0).toInt(), Qt::Unchecked);
}

// ---- Sorting ----------------------------------------------------------------------------------------

TEST(ListViewSort, AClickOnAHeadingSortsByTextWithCaseKeepingEqualRowsInOrder)
{
    ListDialog dialog;
    dialog.Fill({"b", "B", "a", "b"});
    ListViewSetStateImages(&dialog, kList, kBitmapCheckBoxes, 16, 16, 255);
    for (int row = 0; row < 4; ++row) {
        dialog.list->topLevelItem(row)->setData(0, kListItemDataRole, 100 + row);
        ListViewToggleCheck(dialog.list, row);
    }
    ListViewToggleCheck(dialog.list, 3);   // row "b"/"v3" checked
    dialog.show();
    test::ClickRow(dialog.list, 0);          // "b"/"v0"
    ASSERT_EQ(ListViewSelection(&dialog, kList), 0);

    test::ClickHeading(dialog.list, 0);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"B", "a", "b", "b"}));
    EXPECT_EQ(test::ColumnTexts(dialog.list, 1), (Texts{"v1", "v2", "v0", "v3"}));
    // Whole rows move: data, check marks and the selection go with them.
    EXPECT_EQ(ListViewItemData(dialog.list, 2), 100u);
    EXPECT_EQ(ListViewItemData(dialog.list, 3), 103u);
    EXPECT_EQ(ListViewStateImage(dialog.list, 3), 2);
    EXPECT_EQ(ListViewStateImage(dialog.list, 2), 1);
    EXPECT_EQ(test::SelectedLines(dialog.list), (Lines{2}));
    EXPECT_EQ(dialog.list->currentItem(), dialog.list->topLevelItem(2));
    EXPECT_EQ(dialog.results.back(), -1);
    // The busy popup and the wait cursor are gone again.
    EXPECT_TRUE(TheCancelWindow().popup.isNull());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog.updatesEnabled());
    EXPECT_TRUE(dialog.list->updatesEnabled());

    test::ClickHeading(dialog.list, 1);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 1), (Texts{"v0", "v1", "v2", "v3"}));
    EXPECT_EQ(test::SelectedLines(dialog.list), (Lines{0}));
}

TEST(ListViewSort, TheBusyPopupNamesTheColumnAndTheProgress)
{
    ListDialog dialog;
    dialog.Fill({"b", "a", "c"});
    dialog.show();
    // The popup pumps the event loop after each of its texts changes: a timer sees it then.
    std::vector<QString> titles;
    std::vector<std::string> texts;
    const auto look = [&] {
        const CancelWindow& popup = TheCancelWindow();
        titles.push_back(popup.popup ? popup.popup->windowTitle() : QString());
        texts.push_back(GetCancelText());
    };
    QTimer::singleShot(0, [&] {
        look();   // after the title was set
        QTimer::singleShot(0, look);   // after the first progress text
    });
    ResetOncePerSecond();
    ListViewSortByColumn(&dialog, kList, 1);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], QStringLiteral("Sorting Column #2"));
    EXPECT_EQ(texts[0], "");
    EXPECT_EQ(titles[1], QStringLiteral("Sorting Column #2"));
    EXPECT_EQ(texts[1], "Sorting list by 'Value'\n0% Complete");
}

TEST(ListViewSort, HeadingsWithoutSortingAndListsTooSmallStayAsTheyAre)
{
    ListDialog fixed(kListSingleSelection | kListNoSortHeader);
    fixed.Fill({"b", "a"});
    fixed.show();
    test::ClickHeading(fixed.list, 0);
    EXPECT_EQ(test::ColumnTexts(fixed.list, 0), (Texts{"b", "a"}));

    ListDialog dialog;
    dialog.Fill({"b", "a"});
    ListViewSortByColumn(&dialog, kList, 3);
    ListViewSortByColumn(&dialog, kList, -1);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"b", "a"}));
    ListViewDeleteRow(&dialog, kList, 0);
    ListViewSortByColumn(&dialog, kList, 0);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"a"}));
    ListViewSortByColumn(&dialog, 999, 0);
}

TEST(ListViewSort, ByNumberOrdersValuesAndLeavesTheTextsAlone)
{
    ListDialog dialog;
    dialog.Fill({"10", "9", "100", "0", "007", "-3"});
    ListViewSortByNumber(&dialog, kList, 0);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"-3", "0", "007", "9", "10", "100"}));
    EXPECT_EQ(test::ColumnTexts(dialog.list, 1), (Texts{"v5", "v3", "v4", "v1", "v0", "v2"}));

    ListViewSortByColumn(&dialog, kList, 0);   // the same texts by text
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"-3", "0", "007", "10", "100", "9"}));

    // A column without any text is not sorted.
    ListViewSortByNumber(&dialog, kList, 2);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"-3", "0", "007", "10", "100", "9"}));
}

TEST(ListViewSort, ThousandsOfRowsSortByValue)
{
    ListDialog dialog;
    dialog.Fill({});
    constexpr int kRows = 3000;
    for (int row = 0; row < kRows; ++row) {
        const std::string key = std::to_string((row * 7919) % kRows);
        ListViewAddRow(&dialog, kList, -1, static_cast<std::uint32_t>(row), 0, 0, key.c_str());
    }
    ListViewSortByNumber(&dialog, kList, 0);
    for (int line = 0; line < kRows; ++line)
        ASSERT_EQ(dialog.list->topLevelItem(line)->text(0).toInt(), line);
}

// ---- Notifications ----------------------------------------------------------------------------------

TEST(ListViewNotify, ADoubleClickOnARowClicksEditOnce)
{
    ListDialog dialog;
    dialog.Fill({"a", "b", "c", "d", "e"});
    dialog.show();
    test::DoubleClickRow(dialog.list, 3);
    EXPECT_EQ(dialog.results, (std::vector<int>{-1, 3}));   // the first click, then the double click
    EXPECT_EQ(dialog.edits, 0);                             // posted, not yet handled
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.edits, 1);
    EXPECT_EQ(ListViewSelection(&dialog, kList), 3);
    EXPECT_TRUE(dialog.edit->isEnabled() && dialog.remove->isEnabled());
}

TEST(ListViewNotify, ADoubleClickBesideTheRowsDisablesEditAndDeleteAndPostsNothing)
{
    ListDialog dialog;
    dialog.Fill({"a", "b"});
    dialog.show();
    test::ClickRow(dialog.list, 1);
    ASSERT_TRUE(dialog.edit->isEnabled());
    dialog.results.clear();
    test::DoubleClickAt(dialog.list, test::BelowRows(dialog.list));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.results, (std::vector<int>{-1, -1}));
    EXPECT_EQ(dialog.edits, 0);
    EXPECT_FALSE(dialog.edit->isEnabled());
    EXPECT_FALSE(dialog.remove->isEnabled());
    EXPECT_EQ(ListViewSelection(&dialog, kList), -1);   // a press beside the rows deselects
}

TEST(ListViewNotify, ClicksSetTheButtonsByTheRowAndTheMaximum)
{
    struct Case { const char* name; int maximum; int rows; bool addEnabled; };
    const Case kCases[] = {
        {"below the maximum", 8, 7, true}, {"at the maximum", 8, 8, false}, {"no maximum", 0, 8, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ListDialog dialog(kListSingleSelection, c.maximum);
        dialog.Fill(Texts(static_cast<size_t>(c.rows), "row"));
        dialog.show();
        dialog.edit->setEnabled(false);
        dialog.remove->setEnabled(false);
        test::ClickRow(dialog.list, 2);
        EXPECT_EQ(dialog.add->isEnabled(), c.addEnabled);
        EXPECT_TRUE(dialog.edit->isEnabled());
        EXPECT_TRUE(dialog.remove->isEnabled());
        EXPECT_EQ(dialog.lastItem, 2);
        EXPECT_EQ(dialog.results.back(), -1);   // a click answers no row
    }
}

TEST(ListViewNotify, AClickBesideTheColumnsSelectsTheRowAndNamesIt)
{
    ListDialog dialog;
    dialog.Fill({"a", "b", "c"});
    dialog.show();
    QHeaderView* header = dialog.list->header();
    const int rightOfColumns = header->sectionViewportPosition(2) + header->sectionSize(2) + 20;
    ASSERT_LT(rightOfColumns, dialog.list->viewport()->width());
    const QPoint point(rightOfColumns, test::CellPoint(dialog.list, 1).y());
    test::ClickAt(dialog.list, point);
    EXPECT_EQ(ListViewSelection(&dialog, kList), 1);
    EXPECT_EQ(dialog.lastItem, 1);
    EXPECT_TRUE(dialog.edit->isEnabled());
    dialog.results.clear();
    test::DoubleClickAt(dialog.list, point);
    EXPECT_EQ(dialog.results.back(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.edits, 1);
}

TEST(ListViewNotify, KeysThatMoveTheSelectionSetTheButtons)
{
    ListDialog dialog;
    dialog.Fill({"a", "b"});
    dialog.show();
    dialog.list->setFocus();
    ListViewUpdateButtons(&dialog, kList, kAdd, kEdit, kDelete, 0);
    ASSERT_FALSE(dialog.edit->isEnabled());
    QTest::keyClick(dialog.list, Qt::Key_Down);
    ASSERT_GE(ListViewSelection(&dialog, kList), 0);
    EXPECT_TRUE(dialog.edit->isEnabled());
    EXPECT_TRUE(dialog.remove->isEnabled());
}

TEST(ListViewNotify, OnlyItsEnabledListIsHandled)
{
    ListDialog dialog;
    dialog.Fill({"b", "a"});
    dialog.show();
    ListNotification heading{kList, ListNotifyCode::ColumnClick, -1, 0, QPoint()};
    ListNotification other = heading;
    other.listId = 103;
    EXPECT_EQ(ListViewNotify(&dialog, other, kList, 0, 0, 0, 0), -1);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"b", "a"}));
    dialog.list->setEnabled(false);
    EXPECT_EQ(ListViewNotify(&dialog, heading, kList, 0, 0, 0, 0), -1);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"b", "a"}));
    dialog.list->setEnabled(true);
    EXPECT_EQ(ListViewNotify(&dialog, heading, kList, 0, 0, 0, 0), -1);
    EXPECT_EQ(test::ColumnTexts(dialog.list, 0), (Texts{"a", "b"}));
}

TEST(ListViewUpdateButtons, FollowsTheSelectionAndTheMaximum)
{
    struct Case { const char* name; int maximum; bool select; bool add; bool editDelete; };
    const Case kCases[] = {
        {"eight of eight", 8, true, false, true},
        {"no maximum", 0, false, true, false},
        {"negative maximum", -1, false, true, false},
        {"room left", 9, false, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ListDialog dialog;
        dialog.Fill(Texts(8, "row"));
        if (c.select)
            ListViewSelect(&dialog, kList, 4);
        ListViewUpdateButtons(&dialog, kList, kAdd, kEdit, kDelete, c.maximum);
        EXPECT_EQ(dialog.add->isEnabled(), c.add);
        EXPECT_EQ(dialog.edit->isEnabled(), c.editDelete);
        EXPECT_EQ(dialog.remove->isEnabled(), c.editDelete);
    }
    // Ids of 0 or less are no buttons.
    ListDialog dialog;
    dialog.Fill(Texts(8, "row"));
    ListViewUpdateButtons(&dialog, kList, 0, -1, 0, 8);
    EXPECT_TRUE(dialog.add->isEnabled() && dialog.edit->isEnabled() && dialog.remove->isEnabled());
}

TEST(ListViewHitTest, FindsTheRowAndColumnOfTheLastClick)
{
    ListDialog dialog;
    dialog.Fill({"a", "b", "c"});
    dialog.show();
    const QPoint onCell = test::CellPoint(dialog.list, 2, 1);
    test::ClickAt(dialog.list, onCell, Qt::NoModifier, Qt::RightButton);
    ListHitTestInfo info;
    EXPECT_EQ(ListViewHitTest(dialog.list, &info), 2);
    EXPECT_EQ(info.row, 2);
    EXPECT_EQ(info.column, 1);
    EXPECT_EQ(info.flags, kListHitOnItem);
    EXPECT_EQ(info.point, onCell);
    EXPECT_EQ(ListViewSelection(&dialog, kList), 2);   // a right click selects as well

    test::ClickAt(dialog.list, test::BelowRows(dialog.list));
    EXPECT_EQ(ListViewHitTest(dialog.list, nullptr), -1);
    EXPECT_EQ(ListViewHitTest(dialog.list, &info), -1);
    EXPECT_EQ(info.flags, kListHitNowhere);
    EXPECT_EQ(info.row, -1);
    EXPECT_EQ(ListViewHitTest(nullptr, &info), -1);
}

}  // namespace
}  // namespace vexa
