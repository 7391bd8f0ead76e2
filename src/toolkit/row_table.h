// src/toolkit/row_table.h: keyed tables of text rows with a cursor, and a list of references.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexa {

/// The cells of one row: a cell is either absent (never set) or an owned text.
using RowCells = std::vector<std::optional<std::string>>;

/// The cursor operations both tables share, built on the table's own AddRow, FindRow, SetCell and
/// current cell. The row order is the table's: insertion order or key order.
template <typename Table>
class RowCursor {
public:
    /// AddRow with a printf key; a null format fails and changes nothing.
    [[nodiscard]] bool AddRowF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// FindRow with a printf key; a null format acts as FindRow(nullptr).
    [[nodiscard]] bool FindRowF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Makes the |n|-th row (from 1) current; out of range fails, cursor kept.
    [[nodiscard]] bool GoToRow(int n);
    /// Moves to the next row; after the last row (or with none current) false and no current row.
    [[nodiscard]] bool NextRow();
    /// Fails for a column out of range, a null |buffer| or |size| < 1; else empties |buffer|, and
    /// fails when there is no current row or the cell is absent; else copies the cell, cut to
    /// |size| - 1 characters and terminated.
    [[nodiscard]] bool GetCellBuf(int column, char* buffer, int size) const;
    /// As GetCellBuf into |text| (emptied first when the column is in range), without a cut.
    [[nodiscard]] bool GetCellString(int column, std::string& text) const;
    /// The current row's cell, valid until that cell changes; "" when the column is out of range,
    /// there is no current row or the cell is absent. Never null.
    [[nodiscard]] const char* CellText(int column) const;
    /// SetCell with printf text; a null format fails and changes nothing.
    [[nodiscard]] bool SetCellF(int column, const char* format, ...) __attribute__((format(printf, 3, 4)));
    /// The number of rows.
    [[nodiscard]] int RowCount() const;

private:
    [[nodiscard]] Table& Self() { return static_cast<Table&>(*this); }
    [[nodiscard]] const Table& Self() const { return static_cast<const Table&>(*this); }
};

/// A table of text rows in insertion order. Cell 0 is the key; keys are unique and compared
/// without regard to case ('A'..'Z' fold to 'a'..'z', so "_" sorts before letters).
/// The cursor (the current row) is read and moved by most operations. No operation reports
/// to the user; bad arguments make an operation fail with false (or give "") and change no row.
class RowTable : public RowCursor<RowTable> {
public:
    /// A table of |columns| cells per row; a count below 1 makes a table that accepts no rows.
    explicit RowTable(int columns);
    ~RowTable();
    RowTable(const RowTable&) = delete;
    RowTable& operator=(const RowTable&) = delete;

    /// Appends a row keyed |key| (other cells absent) and makes it current. Fails, leaving no
    /// current row, when the table has no columns, |key| is null or an equal key exists.
    [[nodiscard]] bool AddRow(const char* key);
    /// With a key: makes the row with an equal key current (false and no current row when absent).
    /// With null: makes the first row current (false when the table is empty).
    [[nodiscard]] bool FindRow(const char* key);
    /// Sets a cell of the current row to a copy of |text|. Column 0 re-keys the row and moves it
    /// to the end; that fails, changing nothing, when any row (itself included) has an equal key.
    /// Fails for a column out of range, no current row or a null |text|.
    [[nodiscard]] bool SetCell(int column, const char* text);
    /// With a key: deletes the row with an equal key (false, and no current row, when absent); the
    /// cursor is cleared only when it was on that row. With null: deletes every row, returns true.
    [[nodiscard]] bool DeleteRow(const char* key);
    /// A new table with the same columns and copies of every row in order. Leaves this table
    /// with no current row.
    [[nodiscard]] std::unique_ptr<RowTable> Clone();

private:
    friend class RowCursor<RowTable>;
    struct Row {
        RowCells cells;
    };
    using RowList = std::list<Row>;
    // Hash and equality on the case-folded key, so a lookup builds no folded copy.
    struct FoldedHash {
        [[nodiscard]] size_t operator()(std::string_view key) const;
    };
    struct FoldedEqual {
        [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const;
    };
    // Keys of the index view the cell-0 text of their own row.
    using KeyIndex = std::unordered_map<std::string_view, RowList::iterator, FoldedHash, FoldedEqual>;

    [[nodiscard]] const std::string* CurrentCell(int column) const;
    void AppendRow(RowCells cells);   // appends, indexes and makes current; the key is new
    [[nodiscard]] bool RekeyCurrentRow(const char* key);

    int columns_ = 0;
    RowList rows_;
    KeyIndex index_;
    RowList::iterator current_;   // rows_.end(): no current row
};

/// How a SortedRowTable orders its keys.
enum class KeyCompare {
    Text = 0,           ///< as text, with or without regard to case
    Integer = 1,        ///< as decimal integers (white space, sign, digits; no digits = 0)
    FloatingPoint = 2,  ///< as decimal floating-point numbers read the same way
};

/// A table of text rows kept in key order (cell 0 is the key), optionally with duplicate keys:
/// equal keys stay in the order they were added and a search finds the first of them. The
/// cursor walks in key order. Bad arguments make an operation fail and change no row. Rows added,
/// deleted or re-keyed during a walk do not upset it: NextRow goes on from the current row's place
/// in the present order.
class SortedRowTable : public RowCursor<SortedRowTable> {
public:
    /// |caseSensitive| matters only for KeyCompare::Text (true: unsigned byte order; false:
    /// 'A'..'Z' folded to 'a'..'z'). A column count below 1 makes a table that accepts no rows.
    SortedRowTable(int columns, bool caseSensitive, bool duplicates, KeyCompare compareMode);
    ~SortedRowTable();
    SortedRowTable(const SortedRowTable&) = delete;
    SortedRowTable& operator=(const SortedRowTable&) = delete;

    /// Inserts a row keyed |key| at its place and makes it current. Fails, leaving no current
    /// row, when the table has no columns, |key| is null, or an equal key exists and duplicates
    /// are refused.
    [[nodiscard]] bool AddRow(const char* key);
    /// With a key: makes the first row with an equal key current (false and no current row when
    /// absent); NextRow continues after it. With null: makes the first row in key order current.
    [[nodiscard]] bool FindRow(const char* key);
    /// Sets a cell of the current row. Column 0 re-keys the row and moves it to its place for the
    /// new key (after any equal keys); without duplicates that fails, changing nothing, when an
    /// equal key exists, the row's own included.
    [[nodiscard]] bool SetCell(int column, const char* text);
    /// With a key: deletes the first row in key order with an equal key (false, and no current
    /// row, when absent); another current row stays current. With null: deletes every row, true.
    [[nodiscard]] bool DeleteRow(const char* key);
    /// A new table with the same settings and copies of every row. Leaves this table with no
    /// current row.
    [[nodiscard]] std::unique_ptr<SortedRowTable> Clone();

private:
    friend class RowCursor<SortedRowTable>;
    // A key with its value read once for the table's compare mode.
    struct SortKey {
        std::string text;
        std::string folded;  // text mode without regard to case: the text folded once, compared bytewise
        long long integer = 0;
        double number = 0.0;
    };
    struct KeyLess {
        KeyCompare mode = KeyCompare::Text;
        bool caseSensitive = false;
        [[nodiscard]] bool operator()(const SortKey& a, const SortKey& b) const;
    };
    using RowMap = std::multimap<SortKey, RowCells, KeyLess>;

    [[nodiscard]] SortKey MakeKey(const char* text) const;
    [[nodiscard]] RowMap::iterator FindFirst(const SortKey& key);
    [[nodiscard]] const std::string* CurrentCell(int column) const;
    [[nodiscard]] bool RekeyCurrentRow(const char* key);

    int columns_ = 0;
    bool caseSensitive_ = false;
    bool duplicates_ = false;
    KeyCompare compareMode_ = KeyCompare::Text;
    RowMap rows_;
    RowMap::iterator current_;   // rows_.end(): no current row
};

extern template class RowCursor<RowTable>;
extern template class RowCursor<SortedRowTable>;

/// An ordered list of non-null references to objects it does not own, with a cursor.
/// A template rather than void*, so that callers keep their element type without casts.
template <typename T>
class PointerList {
public:
    PointerList() = default;
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    /// Appends |item|; false for null.
    [[nodiscard]] bool Add(T* item)
    {
        if (item == nullptr)
            return false;
        items_.push_back(item);
        return true;
    }
    /// The number of references.
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    /// The reference at 0-based |i|, with the cursor put there; null (cursor kept) out of range.
    [[nodiscard]] T* GetAt(int i)
    {
        if (i < 0 || i >= Count())
            return nullptr;
        cursor_ = i;
        return items_[static_cast<size_t>(i)];
    }
    /// Moves the cursor on and returns that reference; null when there is none (and on every
    /// later call, until GetAt places the cursor again).
    [[nodiscard]] T* GetNext()
    {
        if (cursor_ < 0 || cursor_ + 1 >= Count()) {
            cursor_ = -1;
            return nullptr;
        }
        ++cursor_;
        return items_[static_cast<size_t>(cursor_)];
    }
    /// Removes the first |item| (false when absent); null removes every reference. A cursor on
    /// the removed reference is cleared; one after it stays on its reference.
    [[nodiscard]] bool Remove(T* item)
    {
        if (item == nullptr) {
            items_.clear();
            cursor_ = -1;
            return true;
        }
        for (int i = 0; i < Count(); ++i) {
            if (items_[static_cast<size_t>(i)] != item)
                continue;
            items_.erase(items_.begin() + i);
            cursor_ = (cursor_ == i) ? -1 : (cursor_ > i ? cursor_ - 1 : cursor_);
            return true;
        }
        return false;
    }

private:
    std::vector<T*> items_;
    int cursor_ = -1;   // -1: no cursor
};

}  // namespace vexa
