// src/resources/string_table.cpp: the string table rows and their lookup by number.
#include "resources/string_table.h"

#include <algorithm>
#include <iterator>

namespace vexa {

namespace {

constexpr StringTableItem kStringTable[] = {
#include "resources/string_table.inc"
};

constexpr bool RowsInStrictNumberOrder()
{
    for (std::size_t i = 1; i < std::size(kStringTable); ++i) {
        if (kStringTable[i - 1].number >= kStringTable[i].number)
            return false;
    }
    return true;
}

// The lookup is a binary search: a row out of order (or a number twice) must not build.
static_assert(RowsInStrictNumberOrder(), "string_table.inc rows must be in increasing number order");

}  // namespace

const char* StringTableEntry(int number)
{
    const auto* end = std::end(kStringTable);
    const auto* row = std::lower_bound(std::begin(kStringTable), end, number,
                                       [](const StringTableItem& item, int n) { return item.number < n; });
    return (row != end && row->number == number) ? row->text : nullptr;
}

std::span<const StringTableItem> StringTableItems()
{
    return kStringTable;
}

std::string LoadResString(int number)
{
    const char* text = StringTableEntry(number);
    if (text == nullptr)
        return kResStringNotFound;
    std::string result(text);
    if (result.size() > static_cast<std::size_t>(kMessageBufferSize - 1))
        result.resize(kMessageBufferSize - 1);
    return result;
}

}  // namespace vexa
