// tests/toolkit/list_view_rows_test.cpp: the row order of a sorted list and the comparison of list cells.
#include "toolkit/list_view_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

using Keys = std::vector<std::string>;
using Order = std::vector<int>;

TEST(SortedRowOrder, OrdersTextsByBytesWithCaseAndKeepsEqualTextsInTheirOrder)
{
    struct Case { const char* name; Keys keys; Order order; };
    const Case kCases[] = {
        // Upper case before lower case; the two "b" rows (0 and 3) keep their order.
        {"case counts", {"b", "B", "a", "b"}, {1, 2, 0, 3}},
        // Bytes above 0x7F come after every ASCII letter (unsigned bytes, not signed chars).
        {"high bytes last", {"\xE9t\xE9", "z", "", "Z"}, {2, 3, 1, 0}},
        {"digits as text", {"10", "9", "100"}, {0, 2, 1}},
        {"prefix first", {"ab", "a", "abc", "a"}, {1, 3, 0, 2}},
        {"one row", {"x"}, {0}},
        {"no rows", {}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<Order> order = SortedRowOrder(c.keys, KeyCompare::Text);
        ASSERT_TRUE(order.has_value());
        EXPECT_EQ(*order, c.order);
    }
}

TEST(SortedRowOrder, OrdersNumbersByValue)
{
    struct Case { const char* name; Keys keys; Order order; };
    const Case kCases[] = {
        {"whole numbers", {"10", "9", "100"}, {1, 0, 2}},
        // Leading zeros do not change a value; equal values keep their order.
        {"leading zeros", {"007", "7", "10", "0"}, {3, 0, 1, 2}},
        {"signs and fractions", {"2.5", "-5", "+1", "-0.25", "1e2"}, {1, 3, 2, 0, 4}},
        // An empty or non-numeric text counts as 0 and stays among the zeros in its order.
        {"not numbers", {"5", "", "abc", "0", "-1"}, {4, 1, 2, 3, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<Order> order = SortedRowOrder(c.keys, KeyCompare::FloatingPoint);
        ASSERT_TRUE(order.has_value());
        EXPECT_EQ(*order, c.order);
    }
}

TEST(SortedRowOrder, ReportsEveryRowBeforeTakingIt)
{
    Order seen;
    const std::optional<Order> order =
        SortedRowOrder({"c", "a", "b"}, KeyCompare::Text, [&](int row) { seen.push_back(row); });
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(seen, (Order{0, 1, 2}));
    EXPECT_EQ(*order, (Order{1, 2, 0}));
}

TEST(SameListCellText, ComparesTheFirst1023CharactersWithOrWithoutCase)
{
    const std::string longA = std::string(1023, 'x') + "A";
    const std::string longB = std::string(1023, 'x') + "B";
    const std::string earlyA = "A" + std::string(1023, 'x');
    const std::string earlyB = "B" + std::string(1023, 'x');
    struct Case { const char* name; std::string a; std::string b; bool caseSensitive; bool same; };
    const Case kCases[] = {
        {"folded letters", "abc", "ABC", false, true},
        {"case counts", "abc", "ABC", true, false},
        {"different", "abc", "abd", false, false},
        {"longer", "abc", "abcd", false, false},
        {"empty", "", "", true, true},
        {"only beyond 1023 differs", longA, longB, true, true},
        {"within 1023 differs", earlyA, earlyB, true, false},
        {"accents are not folded", "\xE9", "\xC9", false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameListCellText(c.a, c.b, c.caseSensitive), c.same);
        EXPECT_EQ(SameListCellText(c.b, c.a, c.caseSensitive), c.same);
    }
}

}  // namespace
}  // namespace vexa
