// src/pcm/ui/measurement_picker.cpp: the picker of the measurements and asynchronous formats of one grid cell.
#include "pcm/ui/measurement_picker.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pcm/data_word_edit.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_limits.h"
#include "pcm/ui/async_format_sheet.h"
#include "pcm/ui/data_word_dialog.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Lists what one grid cell holds, lets the user add, edit or delete entries, and reports whether
// anything changed. SelectMeasurementAtLocation chooses between this list and the data word
// editor; EditDataWordAtCell goes to the editor by name or falls back to the cell. Inside the
// dialog the handlers pass the results of the editors and deletions to Edited, which sets edited_
// and calls Fill to read the cell again. rows_ and the tree are filled together in the same order,
// so an item's index is also the index of its row.
constexpr int kHelpPicker = 12;
constexpr int kIdHelp = 55;

class MeasurementPicker : public QDialog {
public:
    MeasurementPicker(UserInteraction& ui, int fwp, int frame, QWidget* owner)
        : QDialog(owner), ui_(ui), fwp_(fwp), frame_(frame)
    {
        setObjectName(QStringLiteral("SELECTMeasurement"));
        setWindowTitle(QStringLiteral("Select Measurement"));
        auto* column = new QVBoxLayout(this);
        auto* group = new QGroupBox(
            QStringLiteral("Select from the following list of defined measurements assigned to this FWP/FN:"), this);
        auto* inside = new QVBoxLayout(group);
        list_ = WithId(new QTreeWidget(group), kCellPickerListId);
        list_->setRootIsDecorated(false);
        list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Location Type"), QStringLiteral("Bit Mask"),
                                QStringLiteral("Parity"), QStringLiteral("Parity Xfer Order"),
                                QStringLiteral("Measurement Xfer Order")});
        inside->addWidget(list_);
        column->addWidget(group);
        auto* buttons = new QHBoxLayout();
        newMeasurement_ = WithId(new QPushButton(QStringLiteral("New Measurement"), this), kCellPickerNewMeasurementId);
        delete_ = WithId(new QPushButton(QStringLiteral("Delete"), this), kCellPickerDeleteId);
        edit_ = WithId(new QPushButton(QStringLiteral("Edit"), this), 1);
        auto* close = WithId(new QPushButton(QStringLiteral("Close"), this), 2);
        auto* help = WithId(new QPushButton(QStringLiteral("Help"), this), kIdHelp);
        newAsync_ = WithId(new QPushButton(QStringLiteral("New Async Definition"), this), kCellPickerNewAsyncId);
        for (QPushButton* b : {newMeasurement_, delete_, edit_, close, help, newAsync_})
            buttons->addWidget(b);
        // Enter edits the selected measurement, as Edit (the dialog's OK) does.
        edit_->setDefault(true);
        column->addLayout(buttons);

        connect(newMeasurement_, &QPushButton::clicked, this, [this] {
            Edited(ShowEditDataWordDialog(this, ui_, fwp_, frame_, nullptr));
        });
        connect(newAsync_, &QPushButton::clicked, this, [this] {
            Edited(EditAsyncFormatSheet(this, ui_, nullptr, fwp_, frame_));
        });
        connect(edit_, &QPushButton::clicked, this, &MeasurementPicker::EditSelected);
        // An extended selection can hold several rows; a double-click edits just when a single one
        // is chosen, the same condition that enables Edit.
        connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
            if (list_->selectedItems().size() == 1)
                EditSelected();
        });
        connect(delete_, &QPushButton::clicked, this, &MeasurementPicker::DeleteSelected);
        connect(list_, &QTreeWidget::itemSelectionChanged, this, &MeasurementPicker::UpdateButtons);
        connect(close, &QPushButton::clicked, this, &MeasurementPicker::reject);
        connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kHelpPicker); });
        // Filled before the window is placed, since the columns take their size from the texts.
        Fill();
        CenterWindowAtCursor(this);
    }

    // Edits made through the buttons are already done when the window closes, so Close, and Escape
    // too, answers 1 after an edit rather than acting as a cancel.
    void reject() override { done(edited_ ? 1 : 0); }

private:
    void Fill()
    {
        list_->clear();
        rows_ = ListCellContents(fwp_, frame_);
        for (const CellContentRow& row : rows_) {
            auto* item = new QTreeWidgetItem(list_);
            // c walks the columns in the order of the header labels, so the texts below must keep
            // that order.
            int c = 0;
            for (const std::string* text : {&row.name, &row.locationType, &row.bitMask, &row.parity,
                                            &row.parityTransferOrder, &row.measurementTransferOrder})
                item->setText(c++, ToQt(*text));
        }
        // The columns as wide as their texts, and the list as wide as its columns where the screen has room.
        ListViewAutoSize(this, kCellPickerListId);
        // The limit is for the whole stream, not for this cell. As Fill runs again after a change,
        // deleting a format can enable the button once more.
        newAsync_->setEnabled(ThePcmStream().asyncFormatCount < kMaxAsyncFormats);
        if (list_->topLevelItemCount() > 0)
            list_->setCurrentItem(list_->topLevelItem(0));
        UpdateButtons();
    }
    void UpdateButtons()
    {
        const qsizetype selected = list_->selectedItems().size();
        delete_->setEnabled(selected >= 1);
        edit_->setEnabled(selected == 1);
    }
    // A result of 0 leaves list and selection as they were; otherwise the refill moves the
    // selection back to the first row.
    void Edited(int result)
    {
        if (result == 0)
            return;
        edited_ = true;
        Fill();
    }
    void EditSelected()
    {
        // An empty list has no current item and gives index -1, which the check below turns away.
        const int index = list_->indexOfTopLevelItem(list_->currentItem());
        if (index < 0 || index >= static_cast<int>(rows_.size()))
            return;
        // A copy, because Edited ends in Fill, which replaces rows_.
        const CellContentRow row = rows_[static_cast<size_t>(index)];
        if (row.async) {
            Edited(EditAsyncFormatSheet(this, ui_, row.name.c_str(), fwp_, frame_));
            return;
        }
        // The record is looked up afresh by name in the cell; if none is found, no editor opens.
        if (const MeasurementLocation* record = FindLocationInCell(fwp_, frame_, row.name))
            Edited(ShowEditDataWordDialog(this, ui_, fwp_, frame_, record));
    }
    void DeleteSelected()
    {
        bool deleted = false;
        // The rows are gathered before the first deletion, so the second loop works on its own
        // copies and not on items or indexes that could shift.
        std::vector<CellContentRow> chosen;
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            if (list_->topLevelItem(i)->isSelected() && i < static_cast<int>(rows_.size()))
                chosen.push_back(rows_[static_cast<size_t>(i)]);
        // The delete call stands left of the ||, so it runs for each chosen row even after an
        // earlier one succeeded; with deleted on the left, the loop would delete nothing after its
        // first success.
        for (const CellContentRow& row : chosen)
            deleted = (row.async ? DeleteAsyncFormats(&ui_, row.name.c_str(), fwp_, frame_)
                                 : DeleteDataWordMeasurement(&ui_, row.name)) ||
                      deleted;
        Edited(deleted ? 1 : 0);
    }

    UserInteraction& ui_;
    int fwp_;
    int frame_;
    bool edited_ = false;
    std::vector<CellContentRow> rows_;
    QTreeWidget* list_ = nullptr;
    QPushButton* newMeasurement_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* newAsync_ = nullptr;
};

}  // namespace

int SelectMeasurementAtLocation(QWidget* owner, UserInteraction& ui, int fwp, int frame)
{
    if (GetCell(fwp, frame) == nullptr)
        return 0;
    if (CountLocations(fwp, frame, false) == 0)
        return ShowEditDataWordDialog(owner, ui, fwp, frame, nullptr);
    MeasurementPicker picker(ui, fwp, frame, owner);
    return picker.exec() == 1 ? 1 : 0;
}

int EditDataWordAtCell(QWidget* owner, UserInteraction& ui, int fwp, int frame, const char* name, bool* changedOut)
{
    int result = 0;
    // The location found by name replaces the fwp and frame passed in, which serve just when there
    // is no name.
    if (name != nullptr && *name != '\0') {
        int foundFwp = 0;
        int foundFrame = 0;
        const MeasurementLocation* record = FindNextLocation(name, nullptr, &foundFwp, &foundFrame, 0);
        if (record == nullptr)
            return 0;
        result = ShowEditDataWordDialog(owner, ui, foundFwp, foundFrame, record);
    } else {
        result = SelectMeasurementAtLocation(owner, ui, fwp, frame);
    }
    // *changedOut is set but not cleared, so one flag can gather the changes of several calls; the
    // caller must start it at false.
    if (result == 1 && changedOut != nullptr)
        *changedOut = true;
    return result;
}

}  // namespace vexa
