// tests/toolkit/row_table_test.cpp: RowTable, SortedRowTable and PointerList.
#include "toolkit/row_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

using Texts = std::vector<std::string>;

// Cell |column| of every row, walked from the first row with FindRow(nullptr) and NextRow.
template <typename Table>
Texts Walk(Table& table, int column = 0)
{
    Texts cells;
    for (bool more = table.FindRow(nullptr); more; more = table.NextRow())
        cells.emplace_back(table.CellText(column));
    return cells;
}

// Rows Abc, Def, Ghi with the values 1, 2, 3 in cell 1 and cell 2 never set.
class RowTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* key : {"Abc", "Def", "Ghi"}) {
            ASSERT_TRUE(table_.AddRow(key));
            ASSERT_TRUE(table_.SetCellF(1, "%d", table_.RowCount()));
        }
    }
    RowTable table_{3};
};

TEST_F(RowTableTest, KeysAreUniqueWithoutRegardToCase)
{
    struct Case { const char* key; bool added; };
    const Case kCases[] = {
        {"ABC", false}, {"abc", false}, {"gHI", false}, {"Abd", true}, {"_bc", true}, {"", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(table_.FindRow("Def"));
        EXPECT_EQ(table_.AddRow(c.key), c.added);
        EXPECT_STREQ(table_.CellText(0), c.added ? c.key : "");   // a failed add leaves no current row
        EXPECT_FALSE(!c.added && table_.NextRow());
    }
    EXPECT_EQ(table_.RowCount(), 6);
    EXPECT_EQ(Walk(table_), (Texts{"Abc", "Def", "Ghi", "Abd", "_bc", ""}));
}

TEST_F(RowTableTest, FindRowComparesWithoutRegardToCase)
{
    struct Case { const char* key; bool found; const char* value; };
    const Case kCases[] = {
        {"aBc", true, "1"}, {"GHI", true, "3"}, {"Ab", false, ""}, {"Abcd", false, ""}, {"", false, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(table_.FindRow("Def"));
        EXPECT_EQ(table_.FindRow(c.key), c.found);
        EXPECT_STREQ(table_.CellText(1), c.value);
    }
    EXPECT_TRUE(table_.FindRowF("%c%s", 'd', "EF"));
    EXPECT_STREQ(table_.CellText(0), "Def");
}

TEST_F(RowTableTest, RekeyMovesRowToEndOrFailsOnEqualKey)
{
    struct Case { const char* newKey; bool ok; Texts order; const char* current; };
    const Case kCases[] = {
        {"abc", false, {"Abc", "Def", "Ghi"}, "Abc"},   // its own key, other case
        {"Abc", false, {"Abc", "Def", "Ghi"}, "Abc"},
        {"DEF", false, {"Abc", "Def", "Ghi"}, "Abc"},
        {"Xyz", true, {"Def", "Ghi", "Xyz"}, "Xyz"},
        {"Abcd", true, {"Def", "Ghi", "Abcd"}, "Abcd"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.newKey);
        RowTable table(3);
        for (const char* key : {"Abc", "Def", "Ghi"})
            ASSERT_TRUE(table.AddRow(key) && table.SetCell(1, key));
        ASSERT_TRUE(table.FindRow("ABC"));
        EXPECT_EQ(table.SetCell(0, c.newKey), c.ok);
        EXPECT_STREQ(table.CellText(0), c.current);
        EXPECT_STREQ(table.CellText(1), "Abc");   // the values travel with the row
        EXPECT_EQ(Walk(table), c.order);
        EXPECT_EQ(table.FindRow("abc"), !c.ok);
        EXPECT_TRUE(table.FindRow(c.newKey));
        EXPECT_EQ(table.RowCount(), 3);
    }
}

TEST_F(RowTableTest, GoToRowOutOfRangeKeepsCursor)
{
    struct Case { int n; bool ok; const char* current; };
    const Case kCases[] = {
        {0, false, "Def"}, {4, false, "Def"}, {-1, false, "Def"}, {1, true, "Abc"}, {3, true, "Ghi"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.n);
        ASSERT_TRUE(table_.FindRow("def"));
        EXPECT_EQ(table_.GoToRow(c.n), c.ok);
        EXPECT_STREQ(table_.CellText(0), c.current);
    }
    ASSERT_TRUE(table_.GoToRow(3));
    EXPECT_FALSE(table_.NextRow());
    EXPECT_FALSE(table_.NextRow());
    EXPECT_STREQ(table_.CellText(0), "");
}

// The three cell readers side by side; a null expected text means "left untouched".
TEST_F(RowTableTest, CellReadersRespectRangeCursorAndAbsentCells)
{
    ASSERT_TRUE(table_.AddRow("Long") && table_.SetCell(1, "ABCDEF") && table_.SetCell(2, ""));
    struct Case {
        const char* name; const char* row; int column; int size;
        bool bufOk; const char* buffer; bool stringOk; const char* string; const char* cellText;
    };
    const Case kCases[] = {
        {"whole cell", "Long", 1, 8, true, "ABCDEF", true, "ABCDEF", "ABCDEF"},
        {"cut to size-1", "Long", 1, 4, true, "ABC", true, "ABCDEF", "ABCDEF"},
        {"size 1", "Long", 1, 1, true, "", true, "ABCDEF", "ABCDEF"},
        {"size 0", "Long", 1, 0, false, nullptr, true, "ABCDEF", "ABCDEF"},
        {"set to empty", "Long", 2, 8, true, "", true, "", ""},
        {"key", "long", 0, 8, true, "Long", true, "Long", "Long"},
        {"never set", "Abc", 2, 8, false, "", false, "", ""},
        {"no current row", nullptr, 1, 8, false, "", false, "", ""},
        {"column -1", "Long", -1, 8, false, nullptr, false, nullptr, ""},
        {"column N", "Long", 3, 8, false, nullptr, false, nullptr, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.row != nullptr)
            ASSERT_TRUE(table_.FindRow(c.row));
        else
            ASSERT_FALSE(table_.FindRow("nowhere"));
        char buffer[8] = "zz";
        EXPECT_EQ(table_.GetCellBuf(c.column, buffer, c.size), c.bufOk);
        EXPECT_STREQ(buffer, c.buffer ? c.buffer : "zz");
        std::string text = "zz";
        EXPECT_EQ(table_.GetCellString(c.column, text), c.stringOk);
        EXPECT_EQ(text, c.string ? c.string : "zz");
        EXPECT_STREQ(table_.CellText(c.column), c.cellText);
    }
    ASSERT_TRUE(table_.FindRow("Long"));
    EXPECT_FALSE(table_.GetCellBuf(1, nullptr, 8));
}

TEST_F(RowTableTest, WritersRefuseBadArgumentsWithoutEffect)
{
    ASSERT_TRUE(table_.FindRow("Def"));
    EXPECT_FALSE(table_.SetCell(3, "x"));
    EXPECT_FALSE(table_.SetCell(-1, "x"));
    EXPECT_FALSE(table_.SetCell(1, nullptr));
    EXPECT_FALSE(table_.SetCell(0, nullptr));
    EXPECT_FALSE(table_.SetCellF(1, nullptr));
    EXPECT_FALSE(table_.AddRowF(nullptr));
    EXPECT_FALSE(table_.AddRow(nullptr));   // unlike the null format, this clears the cursor
    EXPECT_FALSE(table_.SetCell(1, "x"));
    EXPECT_EQ(Walk(table_, 1), (Texts{"1", "2", "3"}));
    EXPECT_EQ(Walk(table_), (Texts{"Abc", "Def", "Ghi"}));

    EXPECT_TRUE(table_.FindRowF(nullptr));   // acts as FindRow(nullptr)
    EXPECT_STREQ(table_.CellText(0), "Abc");
    EXPECT_TRUE(table_.SetCellF(2, "%s-%03d", "x", 7));
    EXPECT_STREQ(table_.CellText(2), "x-007");

    RowTable none(0);
    RowTable negative(-3);
    EXPECT_FALSE(none.AddRow("a"));
    EXPECT_FALSE(negative.AddRowF("%d", 1));
    EXPECT_EQ(negative.RowCount(), 0);
}

TEST_F(RowTableTest, DeleteRowClearsCursorOnlyWhenItWasOnTheRow)
{
    struct Case { const char* cursor; const char* key; bool ok; const char* after; Texts order; };
    const Case kCases[] = {
        {"Abc", "ghi", true, "Abc", {"Abc", "Def"}},
        {"Ghi", "GHI", true, "", {"Abc", "Def"}},
        {"Abc", "Gh", false, "", {"Abc", "Def", "Ghi"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        RowTable table(2);
        for (const char* key : {"Abc", "Def", "Ghi"})
            ASSERT_TRUE(table.AddRow(key));
        ASSERT_TRUE(table.FindRow(c.cursor));
        EXPECT_EQ(table.DeleteRow(c.key), c.ok);
        EXPECT_STREQ(table.CellText(0), c.after);
        EXPECT_EQ(Walk(table), c.order);
    }
    ASSERT_TRUE(table_.FindRow("Abc"));
    EXPECT_TRUE(table_.DeleteRow(nullptr));
    EXPECT_EQ(table_.RowCount(), 0);
    EXPECT_STREQ(table_.CellText(0), "");
    EXPECT_FALSE(table_.FindRow("Abc"));
    EXPECT_TRUE(table_.AddRow("ABC"));   // the key index was emptied too
    EXPECT_EQ(Walk(table_), (Texts{"ABC"}));
}

TEST_F(RowTableTest, CloneCopiesRowsInOrderAndIsIndependent)
{
    ASSERT_TRUE(table_.FindRow("Def") && table_.SetCell(0, "Aaa") && table_.SetCell(2, ""));
    ASSERT_TRUE(table_.FindRow("Ghi"));
    std::unique_ptr<RowTable> copy = table_.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(table_.CellText(0), "");   // the source is left with no current row
    EXPECT_STREQ(copy->CellText(0), "");
    EXPECT_EQ(Walk(*copy), (Texts{"Abc", "Ghi", "Aaa"}));
    EXPECT_EQ(Walk(*copy, 1), (Texts{"1", "3", "2"}));

    ASSERT_TRUE(copy->FindRow("aaa"));
    std::string text;
    EXPECT_TRUE(copy->GetCellString(2, text));   // set to "" stays set
    ASSERT_TRUE(copy->FindRow("abc"));
    EXPECT_FALSE(copy->GetCellString(2, text));   // never set stays absent
    EXPECT_FALSE(copy->AddRow("GHI"));
    EXPECT_FALSE(copy->SetCell(3, "x"));   // same column count

    ASSERT_TRUE(copy->FindRow("abc") && copy->SetCell(1, "changed") && copy->DeleteRow("Ghi"));
    EXPECT_EQ(Walk(table_, 1), (Texts{"1", "3", "2"}));
    EXPECT_EQ(Walk(table_), (Texts{"Abc", "Ghi", "Aaa"}));
}

// ---------------------------------------------------------------------------------------------

struct OrderCase {
    const char* name;
    KeyCompare mode;
    bool caseSensitive;
    Texts added;
    Texts walked;
};

TEST(SortedRowTable, WalksInKeyOrderOfEachCompareMode)
{
    const OrderCase kCases[] = {
        {"integer", KeyCompare::Integer, false, {"10", "9", "-2", " 3x", "abc", "+4"},
         {"-2", "abc", " 3x", "+4", "9", "10"}},
        {"float", KeyCompare::FloatingPoint, false, {"1e1", "2.5", "-.5", "x", "+3", "2.25"},
         {"-.5", "x", "2.25", "2.5", "+3", "1e1"}},
        {"text, case", KeyCompare::Text, true, {"a", "B", "_x", "\xe9", "z"}, {"B", "_x", "a", "z", "\xe9"}},
        {"text, no case", KeyCompare::Text, false, {"a", "B", "_x", "\xe9", "Z", "ab"},
         {"_x", "a", "ab", "B", "Z", "\xe9"}},
        {"case ignored in integer mode", KeyCompare::Integer, true, {"2", "1"}, {"1", "2"}},
        {"integers beyond 64 bits", KeyCompare::Integer, false,
         {"99999999999999999999", "9223372036854775806", "-99999999999999999999", "-9223372036854775807"},
         {"-99999999999999999999", "-9223372036854775807", "9223372036854775806", "99999999999999999999"}},
    };
    for (const OrderCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SortedRowTable table(1, c.caseSensitive, false, c.mode);
        for (const std::string& key : c.added)
            EXPECT_TRUE(table.AddRow(key.c_str())) << key;
        EXPECT_EQ(Walk(table), c.walked);
        EXPECT_EQ(table.RowCount(), static_cast<int>(c.walked.size()));
    }
}

TEST(SortedRowTable, EqualKeysUnderEachCompareMode)
{
    struct Case { KeyCompare mode; bool caseSensitive; const char* a; const char* b; bool equal; };
    const Case kCases[] = {
        {KeyCompare::Integer, false, "abc", "0", true},
        {KeyCompare::Integer, false, "007", "7", true},
        {KeyCompare::Integer, false, " \t+7", "7", true},
        {KeyCompare::Integer, false, "12abc", "12", true},
        {KeyCompare::Integer, false, "- 5", "0", true},
        {KeyCompare::Integer, false, "-5", "5", false},
        {KeyCompare::Integer, false, "1.9", "1", true},
        {KeyCompare::FloatingPoint, false, "1.0", "1", true},
        {KeyCompare::FloatingPoint, false, "1e2", "100", true},
        {KeyCompare::FloatingPoint, false, "1e", "1", true},
        {KeyCompare::FloatingPoint, false, "nan", "0", true},
        {KeyCompare::FloatingPoint, false, "inf", "0", true},
        {KeyCompare::FloatingPoint, false, "0x10", "0", true},
        {KeyCompare::FloatingPoint, false, "1.5", "1.50001", false},
        {KeyCompare::FloatingPoint, false, "1e999", "2e999", true},
        {KeyCompare::Text, false, "a", "A", true},
        {KeyCompare::Text, true, "a", "A", false},
        {KeyCompare::Text, false, "a", "a ", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        SortedRowTable table(1, c.caseSensitive, false, c.mode);
        ASSERT_TRUE(table.AddRow(c.a));
        EXPECT_EQ(table.AddRow(c.b), !c.equal);
        EXPECT_TRUE(table.FindRow(c.b));
        EXPECT_STREQ(table.CellText(0), c.equal ? c.a : c.b);
    }
}

// Keys K with values 1, 2, 3 among other keys; also checks that equal keys of another case count.
class SortedDuplicatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* const kRows[][2] = {{"M", "m"}, {"K", "1"}, {"A", "a"}, {"k", "2"}, {"Z", "z"}, {"K", "3"}};
        for (const auto& row : kRows)
            ASSERT_TRUE(table_.AddRow(row[0]) && table_.SetCell(1, row[1]));
    }
    SortedRowTable table_{2, false, true, KeyCompare::Text};
};

TEST_F(SortedDuplicatesTest, EqualKeysKeepInsertionOrderAndSearchFindsFirst)
{
    EXPECT_EQ(Walk(table_, 1), (Texts{"a", "1", "2", "3", "m", "z"}));
    ASSERT_TRUE(table_.FindRow("k"));
    EXPECT_STREQ(table_.CellText(1), "1");
    ASSERT_TRUE(table_.NextRow());
    EXPECT_STREQ(table_.CellText(1), "2");

    EXPECT_TRUE(table_.DeleteRow("K"));
    EXPECT_EQ(Walk(table_, 1), (Texts{"a", "2", "3", "m", "z"}));
    EXPECT_TRUE(table_.FindRow("K"));
    EXPECT_STREQ(table_.CellText(1), "2");
}

TEST_F(SortedDuplicatesTest, RekeyToEqualKeyGoesAfterTheEqualRows)
{
    ASSERT_TRUE(table_.FindRow("m"));
    EXPECT_TRUE(table_.SetCell(0, "k"));
    EXPECT_STREQ(table_.CellText(1), "m");
    EXPECT_EQ(Walk(table_, 1), (Texts{"a", "1", "2", "3", "m", "z"}));

    ASSERT_TRUE(table_.FindRow("K"));
    EXPECT_TRUE(table_.SetCell(0, "K"));   // its own key: to the end of the equal rows
    EXPECT_EQ(Walk(table_, 1), (Texts{"a", "2", "3", "m", "1", "z"}));
}

TEST(SortedRowTable, RekeyWithoutDuplicatesFailsOnAnyEqualKey)
{
    struct Case { const char* newKey; bool ok; Texts order; const char* current; };
    const Case kCases[] = {
        {"b", false, {"a", "B", "c"}, "B"},   // its own key
        {"C", false, {"a", "B", "c"}, "B"},
        {"d", true, {"a", "c", "d"}, "d"},
        {"_", true, {"_", "a", "c"}, "_"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.newKey);
        SortedRowTable table(2, false, false, KeyCompare::Text);
        for (const char* key : {"c", "a", "B"})
            ASSERT_TRUE(table.AddRow(key) && table.SetCell(1, key));
        ASSERT_TRUE(table.FindRow("b"));
        EXPECT_EQ(table.SetCell(0, c.newKey), c.ok);
        EXPECT_STREQ(table.CellText(0), c.current);
        EXPECT_STREQ(table.CellText(1), "B");
        EXPECT_EQ(Walk(table), c.order);
    }
}

TEST(SortedRowTable, CursorRulesOnEmptyAndChangingTables)
{
    SortedRowTable table(2, true, false, KeyCompare::Integer);
    EXPECT_FALSE(table.FindRow(nullptr));
    EXPECT_FALSE(table.NextRow());
    EXPECT_FALSE(table.GoToRow(1));
    EXPECT_STREQ(table.CellText(0), "");

    for (int key : {30, 10, 20, 40})
        ASSERT_TRUE(table.AddRowF("%d", key) && table.SetCellF(1, "v%d", key));
    EXPECT_FALSE(table.AddRow("10"));
    EXPECT_STREQ(table.CellText(0), "");   // a failed add leaves no current row

    ASSERT_TRUE(table.FindRow("20"));
    EXPECT_TRUE(table.DeleteRow("10"));
    EXPECT_STREQ(table.CellText(1), "v20");   // another row's deletion keeps the cursor
    ASSERT_TRUE(table.NextRow());
    EXPECT_STREQ(table.CellText(0), "30");
    EXPECT_TRUE(table.DeleteRow("30"));
    EXPECT_STREQ(table.CellText(0), "");
    EXPECT_FALSE(table.NextRow());
    EXPECT_FALSE(table.DeleteRow("30"));

    ASSERT_TRUE(table.GoToRow(2));
    EXPECT_STREQ(table.CellText(0), "40");
    EXPECT_FALSE(table.GoToRow(3));
    EXPECT_STREQ(table.CellText(0), "40");
    EXPECT_FALSE(table.NextRow());
    EXPECT_FALSE(table.NextRow());

    char buffer[4];
    ASSERT_TRUE(table.FindRowF("%s", "20"));
    EXPECT_TRUE(table.GetCellBuf(1, buffer, 3));
    EXPECT_STREQ(buffer, "v2");
    EXPECT_TRUE(table.DeleteRow(nullptr));
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_FALSE(table.FindRowF(nullptr));
}

TEST_F(SortedDuplicatesTest, CloneKeepsSettingsRowsAndOrder)
{
    SortedRowTable numbers(3, false, false, KeyCompare::Integer);
    ASSERT_TRUE(numbers.AddRow("7") && numbers.SetCell(2, "seven"));
    std::unique_ptr<SortedRowTable> numbersCopy = numbers.Clone();
    EXPECT_FALSE(numbersCopy->AddRow("007"));   // integer compare, duplicates refused
    ASSERT_TRUE(numbersCopy->FindRow("+7"));
    EXPECT_STREQ(numbersCopy->CellText(2), "seven");
    std::string text = "zz";
    EXPECT_FALSE(numbersCopy->GetCellString(1, text));
    EXPECT_EQ(text, "");

    std::unique_ptr<SortedRowTable> copy = table_.Clone();
    EXPECT_STREQ(table_.CellText(0), "");
    EXPECT_EQ(Walk(*copy, 1), (Texts{"a", "1", "2", "3", "m", "z"}));
    ASSERT_TRUE(copy->AddRow("k") && copy->SetCell(1, "4"));   // duplicates allowed, case ignored
    EXPECT_EQ(Walk(*copy, 1), (Texts{"a", "1", "2", "3", "4", "m", "z"}));
    EXPECT_EQ(Walk(table_, 1), (Texts{"a", "1", "2", "3", "m", "z"}));
}

// Sorted input, the worst case of an unbalanced tree (its timing: bench/row_table_bench.cpp): every
// key is kept, found again and walked in order.
TEST(RowTables, HundredThousandSortedKeysAreAddedFoundAndWalkedInOrder)
{
    constexpr int kRows = 100000;
    SortedRowTable sorted(2, true, false, KeyCompare::Integer);
    RowTable plain(2);
    for (int i = 0; i < kRows; ++i) {
        ASSERT_TRUE(sorted.AddRowF("%d", i));
        ASSERT_TRUE(plain.AddRowF("K%06d", i));
    }
    for (int i = kRows - 1; i >= 0; i -= 7) {
        ASSERT_TRUE(sorted.FindRowF("%d", i));
        ASSERT_TRUE(plain.FindRowF("k%06d", i));
    }
    int walked = 0;
    bool inOrder = true;
    for (bool more = sorted.FindRow(nullptr); more; more = sorted.NextRow())
        inOrder = inOrder && std::to_string(walked++) == sorted.CellText(0);
    EXPECT_EQ(walked, kRows);
    EXPECT_TRUE(inOrder);
}

// ---------------------------------------------------------------------------------------------

TEST(PointerList, BoundsAndCursor)
{
    int items[3] = {};
    PointerList<int> list;
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_EQ(list.GetNext(), nullptr);   // no cursor yet
    for (int& item : items)
        ASSERT_TRUE(list.Add(&item));
    EXPECT_EQ(list.Count(), 3);

    struct Case { int at; int* result; int* next; };
    const Case kCases[] = {
        {-1, nullptr, &items[2]}, {3, nullptr, &items[2]}, {0, &items[0], &items[1]}, {2, &items[2], nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.at);
        ASSERT_EQ(list.GetAt(1), &items[1]);
        EXPECT_EQ(list.GetAt(c.at), c.result);
        EXPECT_EQ(list.GetNext(), c.next);   // out of range kept the cursor
    }
    ASSERT_EQ(list.GetAt(1), &items[1]);
    EXPECT_EQ(list.GetNext(), &items[2]);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetNext(), nullptr);
}

TEST(PointerList, RemoveTakesFirstMatchAndNullEmpties)
{
    int a = 0;
    int b = 0;
    PointerList<int> list;
    for (int* item : {&a, &b, &a})
        ASSERT_TRUE(list.Add(item));
    ASSERT_EQ(list.GetAt(1), &b);
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetNext(), &a);   // the cursor stayed on b
    EXPECT_EQ(list.GetAt(0), &b);
    EXPECT_TRUE(list.Remove(&b));
    EXPECT_EQ(list.GetNext(), nullptr);   // the cursor's own node went
    EXPECT_FALSE(list.Remove(&b));
    EXPECT_TRUE(list.Remove(nullptr));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
}

}  // namespace
}  // namespace vexa
