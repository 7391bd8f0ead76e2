// src/toolkit/ui/selection_dialog.h: the "Make Selection" dialog: rows and columns of text from which one
// row or several rows are chosen.
#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "toolkit/selection_table.h"

class QGroupBox;
class QPushButton;

namespace vexa {

class ListViewControl;
struct ListNotification;

/// Control ids of the dialog (objectName "id<N>").
inline constexpr int kSelectionOkId = 1;
inline constexpr int kSelectionCancelId = 2;
inline constexpr int kSelectionFrameId = 101;
inline constexpr int kSelectionListId = 102;

/// The window of a SelectionDialog run: the prompt over a list of the table's rows, OK and Cancel.
/// OK is enabled while a row is selected. A click on a heading sorts the lines when the table is
/// sortable. In the single-choice form a double click on a line acts as OK.
class SelectionDialogWindow : public QDialog {
    Q_OBJECT
public:
    /// Shows |table| with the rows |startRows| selected (the first of them scrolled into view);
    /// several rows can be selected with |multiple|.
    SelectionDialogWindow(QWidget* owner, const SelectionTable& table, const std::vector<int>& startRows,
                          bool multiple);

    /// The table's rows of the lines selected when OK was pressed, in the order shown.
    [[nodiscard]] const std::vector<int>& SelectedRows() const { return selectedRows_; }

public slots:
    void accept() override;

private:
    void BuildLayout();
    void InitDialog(const std::vector<int>& startRows);
    void OnListNotify(ListNotification& note);
    void UpdateOkButton();

    const SelectionTable& table_;
    bool multiple_ = false;
    QGroupBox* frame_ = nullptr;
    ListViewControl* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::vector<int> selectedRows_;
};

/// The selection dialog as its callers hold it: fill the table (SelectionTable), run the dialog, read
/// the chosen row's texts back with GetText(-1, column).
class SelectionDialog : public SelectionTable {
public:
    /// A table of |columnCount| columns over |owner| (see SelectionTable for the defaults).
    SelectionDialog(QWidget* owner, int columnCount, bool singleChoice);

    /// Shows the dialog with |startRow| selected (nothing when it is out of range); one row can be
    /// selected. Answers the chosen row (its number in the order the rows were added, also after the
    /// user sorted the lines) on OK; -1 on Cancel, Esc or the close box, or at once without showing
    /// anything when the column count is below 1.
    int RunSingle(int startRow);

    /// The multiple-choice form. On entry |rows| holds one flag per row (nonzero: the row starts
    /// selected; with none flagged the start row of the last RunSingle, row 0 by default, is). Several
    /// rows can be selected (Ctrl and Shift) when the table was made for several. On OK |rows|
    /// receives the chosen rows, ascending, and the answer is 1; otherwise |rows| is left empty and the
    /// answer is 0 (also at once when the column count is below 1 or the table holds more rows than
    /// 16-bit row numbers can name).
    int RunMulti(std::vector<std::uint16_t>& rows);

private:
    QPointer<QWidget> owner_;
    int startRow_ = 0;
};

}  // namespace vexa
