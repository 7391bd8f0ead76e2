// src/toolkit/selection_table.h: the rows, titles and choice of a "Make Selection" dialog, without the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

/// The rows of texts from which the user chooses one row (the single-choice form) or several rows
/// (the multiple-choice form), with the dialog's title, prompt and column titles and the choice
/// made. Rows are numbered from 0 in the order they were added. The window that shows it is
/// SelectionDialog (toolkit/ui).
class SelectionTable {
public:
    /// The row numbers the multiple-choice form can report are 16-bit numbers: a table with more rows
    /// cannot be shown in that form.
    static constexpr int kMaxMultiChoiceRows = 65536;

    /// A table of |columnCount| texts per row (fixed); a count below 1 takes no rows. The title is
    /// "Make Selection", the prompt "Select one of the following:" (|singleChoice|) or "Select one or
    /// more of the following:", every column title a single blank; the table is sortable.
    SelectionTable(int columnCount, bool singleChoice);
    virtual ~SelectionTable();
    SelectionTable(const SelectionTable&) = delete;
    SelectionTable& operator=(const SelectionTable&) = delete;

    /// The printf title; a null or empty format keeps the title.
    void SetTitle(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// The printf prompt; a null or empty format keeps the prompt.
    void SetPrompt(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// The printf title of |column| (0..column count - 1); another column, or a null or empty format,
    /// changes nothing.
    void SetColumnTitle(int column, const char* format, ...) __attribute__((format(printf, 3, 4)));
    /// Appends a row: |first| in column 0 and |further| in columns 1, 2, ...; a null or missing further
    /// text gives an empty cell, texts beyond the columns are not taken. Nothing is added when the
    /// column count is below 1 or |first| is null.
    void AddRow(const char* first, const std::vector<const char*>& further = {});
    /// With |flag|, a click on a column heading sorts the rows shown by that column.
    void SetSortable(bool flag) { sortable_ = flag; }

    /// The text of |column| of |row|; row -1 means the chosen row. Empty for a row or column out of
    /// range and, with row -1, when no row was chosen.
    [[nodiscard]] std::string GetText(int row, int column) const;

    [[nodiscard]] int RowCount() const { return static_cast<int>(cells_.size()); }
    [[nodiscard]] int ColumnCount() const { return columnCount_; }
    [[nodiscard]] bool IsSingleChoice() const { return singleChoice_; }
    [[nodiscard]] bool IsSortable() const { return sortable_; }
    [[nodiscard]] const std::string& Title() const { return title_; }
    [[nodiscard]] const std::string& Prompt() const { return prompt_; }
    /// The title of |column|; empty out of range.
    [[nodiscard]] std::string ColumnTitle(int column) const;
    /// The row chosen by the last run of the single-choice form, -1 when none.
    [[nodiscard]] int ChosenRow() const { return chosenRow_; }
    /// The rows chosen by the last run of the multiple-choice form, ascending.
    [[nodiscard]] const std::vector<std::uint16_t>& ChosenRows() const { return chosenRows_; }

    /// The rows selected when the dialog opens: those whose entry of |flags| (when given: one flag per
    /// row, missing entries count as 0) is nonzero; when there are none, |startRow| alone, and nothing
    /// when it is out of range.
    [[nodiscard]] std::vector<int> StartSelection(int startRow, const std::vector<std::uint16_t>* flags) const;

    /// Records the end of a run of the single-choice form: |rows| are the rows selected when OK was
    /// pressed (none after Cancel). The first of them that exists becomes the chosen row (-1 for none)
    /// and is answered; the chosen rows of the multiple-choice form are forgotten.
    int RecordSingleChoice(const std::vector<int>& rows);
    /// Records the end of a run of the multiple-choice form: the chosen rows become |rows| that exist,
    /// ascending and without duplicates; the chosen row becomes -1.
    void RecordMultiChoice(std::vector<int> rows);

private:
    int columnCount_ = 0;
    bool singleChoice_ = true;
    bool sortable_ = true;
    int chosenRow_ = -1;
    std::vector<std::uint16_t> chosenRows_;
    std::vector<std::vector<std::string>> cells_;
    std::string title_;
    std::string prompt_;
    std::vector<std::string> columnTitles_;
};

}  // namespace vexa
