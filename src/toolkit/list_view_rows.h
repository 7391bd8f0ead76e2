// src/toolkit/list_view_rows.h: the row order of a sorted list view and the comparison of list cells.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/row_table.h"

namespace vexa {

/// The number of leading characters of a list cell that take part in a comparison of cells.
inline constexpr std::size_t kListCompareLength = 1023;

/// True when |a| and |b| agree over their first kListCompareLength characters: byte for byte with
/// |caseSensitive|, else with the ASCII letters folded.
[[nodiscard]] bool SameListCellText(std::string_view a, std::string_view b, bool caseSensitive);

/// The order of rows whose sort cells hold |keys|: entry i is the row shown at line i. Rows with
/// equal keys keep their order. KeyCompare::Text orders by unsigned bytes with case counting;
/// KeyCompare::FloatingPoint by the decimal value each key starts with (an empty or non-numeric key
/// counts as 0). |beforeRow|, when set, is called with each row's number before it is taken in (the
/// caller's progress). Empty when the sorting table refused a row.
[[nodiscard]] std::optional<std::vector<int>> SortedRowOrder(const std::vector<std::string>& keys, KeyCompare mode,
                                                             const std::function<void(int row)>& beforeRow = {});

}  // namespace vexa
