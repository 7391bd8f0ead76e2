// tests/toolkit/selection_table_test.cpp: the rows, titles and choice of the selection dialog, without its window.
#include "toolkit/selection_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

using Rows = std::vector<int>;

TEST(SelectionTable, StartsWithTheDefaultTexts)
{
    SelectionTable single(2, true);
    EXPECT_EQ(single.Title(), "Make Selection");
    EXPECT_EQ(single.Prompt(), "Select one of the following:");
    EXPECT_EQ(single.ColumnTitle(0), " ");
    EXPECT_EQ(single.ColumnTitle(1), " ");
    EXPECT_TRUE(single.IsSortable());
    EXPECT_EQ(single.ChosenRow(), -1);
    SelectionTable multiple(1, false);
    EXPECT_EQ(multiple.Prompt(), "Select one or more of the following:");
}

// An empty format is part of the contract under test.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
TEST(SelectionTable, PrintfTextsReplaceOnlyWithANonEmptyFormat)
{
    SelectionTable table(2, true);
    table.SetTitle("Select Which %s Stream To Import", "RF");
    table.SetTitle(nullptr);
    table.SetTitle("%s", "");  // an empty text from a non-empty format is taken
    EXPECT_EQ(table.Title(), "");
    table.SetTitle("Import %d%%", 3);
    table.SetTitle("");
    EXPECT_EQ(table.Title(), "Import 3%");
    table.SetPrompt("Pick %s:", "one");
    table.SetPrompt(nullptr);
    EXPECT_EQ(table.Prompt(), "Pick one:");
    table.SetColumnTitle(1, "Data %s Name", "Link");
    table.SetColumnTitle(1, "");
    table.SetColumnTitle(2, "beyond");
    table.SetColumnTitle(-1, "before");
    EXPECT_EQ(table.ColumnTitle(0), " ");
    EXPECT_EQ(table.ColumnTitle(1), "Data Link Name");
    EXPECT_EQ(table.ColumnTitle(2), "");
}
#pragma GCC diagnostic pop

TEST(SelectionTable, AddRowTakesOneTextPerColumn)
{
    SelectionTable table(3, true);
    table.AddRow("a", {"b", "c"});
    table.AddRow("d", {nullptr, "f"});         // a null text is an empty cell
    table.AddRow("g");                         // missing texts are empty cells
    table.AddRow("h", {"i", "j", "beyond"});   // texts beyond the columns are not taken
    table.AddRow(nullptr, {"never"});          // no row without a first text
    ASSERT_EQ(table.RowCount(), 4);
    const std::vector<std::vector<std::string>> expected = {
        {"a", "b", "c"}, {"d", "", "f"}, {"g", "", ""}, {"h", "i", "j"}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(table.GetText(row, column), expected[row][column]) << row << "," << column;
    EXPECT_EQ(table.GetText(4, 0), "");
    EXPECT_EQ(table.GetText(0, 3), "");
    EXPECT_EQ(table.GetText(-2, 0), "");

    SelectionTable noColumns(0, true);
    noColumns.AddRow("a");
    EXPECT_EQ(noColumns.RowCount(), 0);
}

TEST(SelectionTable, RowMinusOneReadsTheChosenRow)
{
    SelectionTable table(2, true);
    table.AddRow("Alpha", {"A-1"});
    table.AddRow("Beta", {"B-1"});
    EXPECT_EQ(table.GetText(-1, 0), "");   // nothing chosen yet
    EXPECT_EQ(table.RecordSingleChoice({1, 0}), 1);
    EXPECT_EQ(table.GetText(-1, 0), "Beta");
    EXPECT_EQ(table.GetText(-1, 1), "B-1");
    EXPECT_EQ(table.RecordSingleChoice({}), -1);   // Cancel forgets the choice
    EXPECT_EQ(table.GetText(-1, 0), "");
    EXPECT_EQ(table.RecordSingleChoice({7, 0}), 0);   // a row that does not exist is never chosen
}

TEST(SelectionTable, MultipleChoiceKeepsExistingRowsAscending)
{
    SelectionTable table(1, false);
    for (const char* text : {"a", "b", "c", "d"})
        table.AddRow(text);
    table.RecordSingleChoice({2});
    table.RecordMultiChoice({3, 1, -1, 9, 1});
    EXPECT_EQ(table.ChosenRows(), (std::vector<std::uint16_t>{1, 3}));
    EXPECT_EQ(table.ChosenRow(), -1);
    table.RecordSingleChoice({0});
    EXPECT_TRUE(table.ChosenRows().empty());
}

TEST(SelectionTable, StartSelectionTakesTheFlagsOrElseTheStartRow)
{
    SelectionTable table(1, false);
    for (const char* text : {"a", "b", "c"})
        table.AddRow(text);
    using Flags = std::vector<std::uint16_t>;
    struct Case { const char* name; int start; bool withFlags; Flags flags; Rows rows; };
    const Case kCases[] = {
        {"start row", 1, false, {}, {1}},
        {"start row past the rows", 5, false, {}, {}},
        {"negative start row", -1, false, {}, {}},
        {"flagged rows win", 0, true, {0, 1, 7}, {1, 2}},
        {"no flag set: the start row", 2, true, {0, 0, 0}, {2}},
        {"short flag list", 0, true, {0, 3}, {1}},
        {"flags beyond the rows", 0, true, {0, 0, 0, 1}, {0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.StartSelection(c.start, c.withFlags ? &c.flags : nullptr), c.rows);
    }
}

}  // namespace
}  // namespace vexa
