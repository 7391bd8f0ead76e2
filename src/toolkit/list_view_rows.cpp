// src/toolkit/list_view_rows.cpp: the row order of a sorted list view and the comparison of list cells.
#include "toolkit/list_view_rows.h"

#include <charconv>
#include <cstring>

#include "toolkit/text_conversions.h"

namespace vexa {

bool SameListCellText(std::string_view a, std::string_view b, bool caseSensitive)
{
    a = a.substr(0, kListCompareLength);
    b = b.substr(0, kListCompareLength);
    return caseSensitive ? a == b : EqualNoCase(a, b);
}

std::optional<std::vector<int>> SortedRowOrder(const std::vector<std::string>& keys, KeyCompare mode,
                                               const std::function<void(int row)>& beforeRow)
{
    // The table keeps equal keys in the order they were added, which makes the sort stable.
    SortedRowTable table(2, true, true, mode);
    const int rows = static_cast<int>(keys.size());
    for (int row = 0; row < rows; ++row) {
        if (beforeRow)
            beforeRow(row);
        if (!table.AddRow(keys[static_cast<size_t>(row)].c_str()) || !table.SetCellF(1, "%d", row))
            return std::nullopt;
    }
    std::vector<int> order;
    order.reserve(keys.size());
    for (bool more = table.FindRow(nullptr); more; more = table.NextRow()) {
        const char* cell = table.CellText(1);
        int row = 0;
        std::from_chars(cell, cell + std::strlen(cell), row);
        order.push_back(row);
    }
    return order;
}

}  // namespace vexa
