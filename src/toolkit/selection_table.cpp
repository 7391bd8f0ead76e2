// src/toolkit/selection_table.cpp: the rows, titles and choice of a "Make Selection" dialog, without the window.
#include "toolkit/selection_table.h"

#include <algorithm>
#include <cstdarg>

#include "platform/text_format.h"

namespace vexa {

namespace {

// The printf text of a non-empty format into |target|; a null or empty format leaves it alone.
void FormatInto(std::string& target, const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
void FormatInto(std::string& target, const char* format, va_list arguments)
{
    if (format != nullptr && *format != '\0')
        target = FormatTextV(format, arguments);
}

}  // namespace

SelectionTable::SelectionTable(int columnCount, bool singleChoice)
    : columnCount_(columnCount),
      singleChoice_(singleChoice),
      title_("Make Selection"),
      prompt_(singleChoice ? "Select one of the following:" : "Select one or more of the following:"),
      columnTitles_(static_cast<size_t>(std::max(columnCount, 0)), " ")
{
}

SelectionTable::~SelectionTable() = default;

void SelectionTable::SetTitle(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatInto(title_, format, arguments);
    va_end(arguments);
}

void SelectionTable::SetPrompt(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatInto(prompt_, format, arguments);
    va_end(arguments);
}

void SelectionTable::SetColumnTitle(int column, const char* format, ...)
{
    if (column < 0 || column >= columnCount_)
        return;
    va_list arguments;
    va_start(arguments, format);
    FormatInto(columnTitles_[static_cast<size_t>(column)], format, arguments);
    va_end(arguments);
}

void SelectionTable::AddRow(const char* first, const std::vector<const char*>& further)
{
    if (columnCount_ < 1 || first == nullptr)
        return;
    std::vector<std::string> row(static_cast<size_t>(columnCount_));
    row[0] = first;
    for (size_t column = 1; column < row.size() && column - 1 < further.size(); ++column)
        if (further[column - 1] != nullptr)
            row[column] = further[column - 1];
    cells_.push_back(std::move(row));
}

std::string SelectionTable::GetText(int row, int column) const
{
    if (row == -1)
        row = chosenRow_;
    if (row < 0 || row >= RowCount() || column < 0 || column >= columnCount_)
        return {};
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

std::string SelectionTable::ColumnTitle(int column) const
{
    if (column < 0 || column >= columnCount_)
        return {};
    return columnTitles_[static_cast<size_t>(column)];
}

std::vector<int> SelectionTable::StartSelection(int startRow, const std::vector<std::uint16_t>* flags) const
{
    std::vector<int> rows;
    if (flags != nullptr)
        for (int row = 0; row < RowCount() && row < static_cast<int>(flags->size()); ++row)
            if ((*flags)[static_cast<size_t>(row)] != 0)
                rows.push_back(row);
    if (rows.empty() && startRow >= 0 && startRow < RowCount())
        rows.push_back(startRow);
    return rows;
}

int SelectionTable::RecordSingleChoice(const std::vector<int>& rows)
{
    chosenRows_.clear();
    const auto exists = [this](int row) { return row >= 0 && row < RowCount(); };
    const auto chosen = std::find_if(rows.begin(), rows.end(), exists);
    chosenRow_ = chosen == rows.end() ? -1 : *chosen;
    return chosenRow_;
}

void SelectionTable::RecordMultiChoice(std::vector<int> rows)
{
    chosenRow_ = -1;
    chosenRows_.clear();
    std::erase_if(rows, [this](int row) { return row < 0 || row >= RowCount() || row >= kMaxMultiChoiceRows; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        chosenRows_.push_back(static_cast<std::uint16_t>(row));
}

}  // namespace vexa
