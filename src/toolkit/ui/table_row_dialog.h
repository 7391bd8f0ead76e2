// src/toolkit/ui/table_row_dialog.h: a dialog that offers the rows of a table, one to choose, or a new entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QDialog>

class QTreeWidget;
class QPushButton;

namespace vexa {

/// Answers of the dialog besides a row index.
inline constexpr int kTableRowNew = -1;
inline constexpr int kTableRowCancelled = -2;

/// Control ids of the dialog (objectName "id<N>").
inline constexpr int kTableRowListId = 102;
inline constexpr int kTableRowNewId = 103;
inline constexpr int kTableRowOkId = 104;
inline constexpr int kTableRowCancelId = 105;

/// A caption, a group box titled |text| around a list with one column per heading and one line per row,
/// and the buttons "New", "OK" (enabled only while a line is selected) and "Cancel". A double click on a
/// line acts as "OK"; closing the window acts as "Cancel". Its place and size are kept for the next
/// showing in the same run.
class TableRowDialog : public QDialog {
    Q_OBJECT
public:
    TableRowDialog(QWidget* owner, std::string_view caption, std::string_view text,
                   const std::vector<std::string>& headings, const std::vector<std::vector<std::string>>& rows);
    ~TableRowDialog() override;

    /// The line chosen with "OK" or a double click; kTableRowNew after "New", and kTableRowCancelled
    /// otherwise.
    [[nodiscard]] int Answer() const { return answer_; }

private:
    QTreeWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    int answer_;
};

/// Shows the dialog modally over |owner| and answers as Answer() does.
[[nodiscard]] int ChooseTableRow(QWidget* owner, std::string_view caption, std::string_view text,
                                 const std::vector<std::string>& headings,
                                 const std::vector<std::vector<std::string>>& rows);

}  // namespace vexa
