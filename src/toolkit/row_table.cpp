// src/toolkit/row_table.cpp: RowTable (insertion order, hashed keys) and SortedRowTable (key order).
#include "toolkit/row_table.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <stdlib.h>

#include "platform/text_format.h"

namespace vexa {

namespace {

[[nodiscard]] unsigned char FoldByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Byte order after folding 'A'..'Z' only, so "_" (0x5F) sorts before every letter.
[[nodiscard]] int CompareFolded(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char ca = FoldByte(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldByte(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

[[nodiscard]] bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] const char* SkipSpace(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    return p;
}

// White space, an optional sign, then digits up to the first other character; no digits is 0.
// Values beyond 64 bits saturate, so they still order correctly.
[[nodiscard]] long long ParseIntegerKey(const char* text)
{
    const char* p = SkipSpace(text);
    const bool negative = (*p == '-');
    if (*p == '+' || *p == '-')
        ++p;
    constexpr unsigned long long kCap = 1ULL << 63;
    unsigned long long magnitude = 0;
    for (; IsDigit(*p); ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (magnitude > (kCap - digit) / 10) {
            magnitude = kCap;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == kCap ? INT64_MIN : -static_cast<long long>(magnitude);
    return magnitude == kCap ? INT64_MAX : static_cast<long long>(magnitude);
}

// Read like the integer keys, with a point and an exponent. Only plain decimal text is taken
// (never "nan", "inf" or hex), so every key has a value that orders against all others.
[[nodiscard]] double ParseFloatKey(const char* text)
{
    const char* start = SkipSpace(text);
    const char* p = start;
    if (*p == '+' || *p == '-')
        ++p;
    bool anyDigit = false;
    for (; IsDigit(*p); ++p)
        anyDigit = true;
    if (*p == '.')
        for (++p; IsDigit(*p); ++p)
            anyDigit = true;
    if (!anyDigit)
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (IsDigit(*exponent)) {
            while (IsDigit(*exponent))
                ++exponent;
            p = exponent;
        }
    }
    const std::string number(start, p);
    return CTextToDouble(number.c_str());
}

[[nodiscard]] bool CopyCellToBuffer(bool columnInRange, const std::string* cell, char* buffer, int size)
{
    if (!columnInRange || buffer == nullptr || size < 1)
        return false;
    buffer[0] = '\0';
    if (cell == nullptr)
        return false;
    const size_t length = std::min(cell->size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, cell->data(), length);
    buffer[length] = '\0';
    return true;
}

[[nodiscard]] bool CopyCellToString(bool columnInRange, const std::string* cell, std::string& text)
{
    if (!columnInRange)
        return false;
    text.clear();
    if (cell == nullptr)
        return false;
    text = *cell;
    return true;
}

// The |n|-th element (from 1, already checked to be in range), walked from the nearer end.
template <typename Container>
[[nodiscard]] typename Container::iterator NthRow(Container& rows, int n)
{
    const auto count = static_cast<std::ptrdiff_t>(rows.size());
    const auto index = static_cast<std::ptrdiff_t>(n - 1);
    if (index <= count / 2)
        return std::next(rows.begin(), index);
    return std::prev(rows.end(), count - index);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RowCursor

template <typename Table>
bool RowCursor<Table>::AddRowF(const char* format, ...)
{
    if (format == nullptr)
        return false;
    va_list args;
    va_start(args, format);
    const std::string key = FormatTextV(format, args);
    va_end(args);
    return Self().AddRow(key.c_str());
}

template <typename Table>
bool RowCursor<Table>::FindRowF(const char* format, ...)
{
    if (format == nullptr)
        return Self().FindRow(nullptr);
    va_list args;
    va_start(args, format);
    const std::string key = FormatTextV(format, args);
    va_end(args);
    return Self().FindRow(key.c_str());
}

template <typename Table>
bool RowCursor<Table>::GoToRow(int n)
{
    if (n < 1 || n > RowCount())
        return false;
    Self().current_ = NthRow(Self().rows_, n);
    return true;
}

template <typename Table>
bool RowCursor<Table>::NextRow()
{
    Table& table = Self();
    if (table.current_ == table.rows_.end())
        return false;
    ++table.current_;
    return table.current_ != table.rows_.end();
}

template <typename Table>
bool RowCursor<Table>::GetCellBuf(int column, char* buffer, int size) const
{
    return CopyCellToBuffer(column >= 0 && column < Self().columns_, Self().CurrentCell(column), buffer, size);
}

template <typename Table>
bool RowCursor<Table>::GetCellString(int column, std::string& text) const
{
    return CopyCellToString(column >= 0 && column < Self().columns_, Self().CurrentCell(column), text);
}

template <typename Table>
const char* RowCursor<Table>::CellText(int column) const
{
    const std::string* cell = Self().CurrentCell(column);
    return cell ? cell->c_str() : "";
}

template <typename Table>
bool RowCursor<Table>::SetCellF(int column, const char* format, ...)
{
    if (format == nullptr)
        return false;
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    return Self().SetCell(column, text.c_str());
}

template <typename Table>
int RowCursor<Table>::RowCount() const
{
    return static_cast<int>(Self().rows_.size());
}

template class RowCursor<RowTable>;
template class RowCursor<SortedRowTable>;

// ---------------------------------------------------------------------------------------------
// RowTable

size_t RowTable::FoldedHash::operator()(std::string_view key) const
{
    uint64_t hash = 14695981039346656037ULL;   // FNV-1a
    for (const char c : key) {
        hash ^= FoldByte(static_cast<unsigned char>(c));
        hash *= 1099511628211ULL;
    }
    return static_cast<size_t>(hash);
}

bool RowTable::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    return CompareFolded(a, b) == 0;
}

RowTable::RowTable(int columns) : columns_(columns < 1 ? 0 : columns), current_(rows_.end()) {}

RowTable::~RowTable() = default;

void RowTable::AppendRow(RowCells cells)
{
    rows_.push_back(Row{std::move(cells)});
    current_ = std::prev(rows_.end());
    index_.emplace(std::string_view(*current_->cells[0]), current_);
}

bool RowTable::AddRow(const char* key)
{
    current_ = rows_.end();
    if (columns_ < 1 || key == nullptr || index_.contains(key))
        return false;
    RowCells cells(static_cast<size_t>(columns_));
    cells[0] = key;
    AppendRow(std::move(cells));
    return true;
}

bool RowTable::FindRow(const char* key)
{
    if (key == nullptr) {
        current_ = rows_.begin();
        return current_ != rows_.end();
    }
    const auto found = index_.find(key);
    current_ = (found == index_.end()) ? rows_.end() : found->second;
    return current_ != rows_.end();
}

const std::string* RowTable::CurrentCell(int column) const
{
    if (column < 0 || column >= columns_ || current_ == rows_.end())
        return nullptr;
    const std::optional<std::string>& cell = current_->cells[static_cast<size_t>(column)];
    return cell ? &*cell : nullptr;
}

// The row moves to the end of the insertion order, as if appended anew under the new key.
bool RowTable::RekeyCurrentRow(const char* key)
{
    if (index_.contains(key))
        return false;
    index_.erase(std::string_view(*current_->cells[0]));
    current_->cells[0] = key;
    index_.emplace(std::string_view(*current_->cells[0]), current_);
    rows_.splice(rows_.end(), rows_, current_);
    return true;
}

bool RowTable::SetCell(int column, const char* text)
{
    if (column < 0 || column >= columns_ || current_ == rows_.end() || text == nullptr)
        return false;
    if (column == 0)
        return RekeyCurrentRow(text);
    current_->cells[static_cast<size_t>(column)] = text;
    return true;
}

bool RowTable::DeleteRow(const char* key)
{
    if (key == nullptr) {
        index_.clear();
        rows_.clear();
        current_ = rows_.end();
        return true;
    }
    const auto found = index_.find(key);
    if (found == index_.end()) {
        current_ = rows_.end();
        return false;
    }
    const RowList::iterator row = found->second;
    if (row == current_)
        current_ = rows_.end();
    index_.erase(found);
    rows_.erase(row);
    return true;
}

std::unique_ptr<RowTable> RowTable::Clone()
{
    auto copy = std::make_unique<RowTable>(columns_);
    for (bool more = FindRow(nullptr); more; more = NextRow())
        copy->AppendRow(current_->cells);
    copy->current_ = copy->rows_.end();
    return copy;
}

// ---------------------------------------------------------------------------------------------
// SortedRowTable

bool SortedRowTable::KeyLess::operator()(const SortKey& a, const SortKey& b) const
{
    switch (mode) {
    case KeyCompare::Integer:
        return a.integer < b.integer;
    case KeyCompare::FloatingPoint:
        return a.number < b.number;
    case KeyCompare::Text:
        break;
    }
    return caseSensitive ? a.text < b.text : a.folded < b.folded;
}

SortedRowTable::SortedRowTable(int columns, bool caseSensitive, bool duplicates, KeyCompare compareMode)
    : columns_(columns < 1 ? 0 : columns),
      caseSensitive_(caseSensitive),
      duplicates_(duplicates),
      compareMode_(compareMode),
      rows_(KeyLess{compareMode, caseSensitive}),
      current_(rows_.end())
{
}

SortedRowTable::~SortedRowTable() = default;

SortedRowTable::SortKey SortedRowTable::MakeKey(const char* text) const
{
    SortKey key;
    key.text = text;
    if (compareMode_ == KeyCompare::Text && !caseSensitive_) {
        key.folded = key.text;
        for (char& c : key.folded)
            c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    }
    if (compareMode_ == KeyCompare::Integer)
        key.integer = ParseIntegerKey(text);
    else if (compareMode_ == KeyCompare::FloatingPoint)
        key.number = ParseFloatKey(text);
    return key;
}

SortedRowTable::RowMap::iterator SortedRowTable::FindFirst(const SortKey& key)
{
    const auto found = rows_.lower_bound(key);
    if (found == rows_.end() || rows_.key_comp()(key, found->first))
        return rows_.end();
    return found;
}

// A new row goes after every row whose key is less or equal, so equal keys keep their order.
bool SortedRowTable::AddRow(const char* key)
{
    current_ = rows_.end();
    if (columns_ < 1 || key == nullptr)
        return false;
    SortKey sortKey = MakeKey(key);
    if (!duplicates_ && FindFirst(sortKey) != rows_.end())
        return false;
    current_ = rows_.emplace(std::move(sortKey), RowCells(static_cast<size_t>(columns_)));
    return true;
}

bool SortedRowTable::FindRow(const char* key)
{
    current_ = (key == nullptr) ? rows_.begin() : FindFirst(MakeKey(key));
    return current_ != rows_.end();
}

// Cell 0 lives in the key; the row's own slot 0 stays absent.
const std::string* SortedRowTable::CurrentCell(int column) const
{
    if (column < 0 || column >= columns_ || current_ == rows_.end())
        return nullptr;
    if (column == 0)
        return &current_->first.text;
    const std::optional<std::string>& cell = current_->second[static_cast<size_t>(column)];
    return cell ? &*cell : nullptr;
}

// The row is taken out and put back at its place for the new key, after any equal keys.
bool SortedRowTable::RekeyCurrentRow(const char* key)
{
    SortKey sortKey = MakeKey(key);
    if (!duplicates_ && FindFirst(sortKey) != rows_.end())
        return false;
    RowMap::node_type row = rows_.extract(current_);
    row.key() = std::move(sortKey);
    current_ = rows_.insert(std::move(row));
    return true;
}

bool SortedRowTable::SetCell(int column, const char* text)
{
    if (column < 0 || column >= columns_ || current_ == rows_.end() || text == nullptr)
        return false;
    if (column == 0)
        return RekeyCurrentRow(text);
    current_->second[static_cast<size_t>(column)] = text;
    return true;
}

bool SortedRowTable::DeleteRow(const char* key)
{
    if (key == nullptr) {
        rows_.clear();
        current_ = rows_.end();
        return true;
    }
    const RowMap::iterator row = FindFirst(MakeKey(key));
    if (row == rows_.end()) {
        current_ = rows_.end();
        return false;
    }
    if (row == current_)
        current_ = rows_.end();
    rows_.erase(row);
    return true;
}

std::unique_ptr<SortedRowTable> SortedRowTable::Clone()
{
    auto copy = std::make_unique<SortedRowTable>(columns_, caseSensitive_, duplicates_, compareMode_);
    // Rows arrive in key order, so each goes in at the end (after its equal keys) in constant time.
    for (bool more = FindRow(nullptr); more; more = NextRow())
        copy->rows_.emplace_hint(copy->rows_.end(), current_->first, current_->second);
    copy->current_ = copy->rows_.end();
    return copy;
}

}  // namespace vexa
