// src/toolkit/ui/selection_dialog.cpp: the "Make Selection" dialog.
#include "toolkit/ui/selection_dialog.h"

#include <QPushButton>

#include "toolkit/ui/framed_list_dialog.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

SelectionDialogWindow::SelectionDialogWindow(QWidget* owner, const SelectionTable& table,
                                             const std::vector<int>& startRows, bool multiple)
    : QDialog(owner), table_(table), multiple_(multiple)
{
    BuildLayout();
    InitDialog(startRows);
    list_->SetNotifyHandler([this](ListNotification& note) { OnListNotify(note); });
}

void SelectionDialogWindow::BuildLayout()
{
    setWindowTitle(ToQt(table_.Title()));
    unsigned styles = multiple_ ? 0 : kListSingleSelection;
    if (!table_.IsSortable())
        styles |= kListNoSortHeader;
    const FramedListParts parts = BuildFramedListDialog(this, ToQt(table_.Prompt()), kSelectionFrameId,
                                                        kSelectionListId, styles, kSelectionOkId, kSelectionCancelId);
    frame_ = parts.frame;
    list_ = parts.list;
    ok_ = parts.ok;
    cancel_ = parts.cancel;
}

void SelectionDialogWindow::InitDialog(const std::vector<int>& startRows)
{
    for (int column = 0; column < table_.ColumnCount(); ++column)
        ListViewAddColumn(this, kSelectionListId, column, table_.ColumnTitle(column));
    std::vector<std::string> texts(static_cast<size_t>(table_.ColumnCount()));
    std::vector<const char*> further(texts.size() > 0 ? texts.size() - 1 : 0);
    for (int row = 0; row < table_.RowCount(); ++row) {
        for (int column = 0; column < table_.ColumnCount(); ++column)
            texts[static_cast<size_t>(column)] = table_.GetText(row, column);
        for (size_t column = 1; column < texts.size(); ++column)
            further[column - 1] = texts[column].c_str();
        // The row's number rides along as its item data, so that it is found again after a sort.
        ListViewAddRow(this, kSelectionListId, -1, static_cast<std::uint32_t>(row), 0, 0, texts[0].c_str(), further);
    }
    CenterWindow(this, nullptr);
    ListViewAutoSize(this, kSelectionListId);
    for (int row : startRows)
        ListViewSelect(this, kSelectionListId, row);
    if (!startRows.empty())
        ListViewSelect(this, kSelectionListId, startRows.front());  // the first one focused and in view
    list_->setFocus();
    UpdateOkButton();
}

void SelectionDialogWindow::OnListNotify(ListNotification& note)
{
    const int row = ListViewNotify(this, note, kSelectionListId, 0, 0, 0, 0);
    if (note.code == ListNotifyCode::DoubleClick) {
        if (!multiple_ && row >= 0)
            accept();
        return;
    }
    UpdateOkButton();
}

void SelectionDialogWindow::UpdateOkButton()
{
    ok_->setEnabled(ListViewSelection(this, kSelectionListId) >= 0);
}

void SelectionDialogWindow::accept()
{
    selectedRows_.clear();
    for (int line = 0; line < list_->topLevelItemCount(); ++line)
        if (list_->topLevelItem(line)->isSelected())
            selectedRows_.push_back(static_cast<int>(ListViewItemData(list_, line)));
    QDialog::accept();
}

SelectionDialog::SelectionDialog(QWidget* owner, int columnCount, bool singleChoice)
    : SelectionTable(columnCount, singleChoice), owner_(owner)
{
}

int SelectionDialog::RunSingle(int startRow)
{
    startRow_ = startRow;
    RecordSingleChoice({});
    if (ColumnCount() < 1)
        return -1;
    SelectionDialogWindow window(owner_, *this, StartSelection(startRow, nullptr), false);
    if (window.exec() != QDialog::Accepted)
        return -1;
    return RecordSingleChoice(window.SelectedRows());
}

int SelectionDialog::RunMulti(std::vector<std::uint16_t>& rows)
{
    const std::vector<std::uint16_t> flags = std::move(rows);
    rows.clear();
    RecordMultiChoice({});
    if (ColumnCount() < 1 || RowCount() > kMaxMultiChoiceRows)
        return 0;
    SelectionDialogWindow window(owner_, *this, StartSelection(startRow_, &flags), !IsSingleChoice());
    if (window.exec() != QDialog::Accepted)
        return 0;
    RecordMultiChoice(window.SelectedRows());
    rows = ChosenRows();
    return 1;
}

}  // namespace vexa
