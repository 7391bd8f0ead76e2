// src/pcm/ui/measurement_filter_dialog.cpp: the "Edit Measurement Filter List" dialog.
#include "pcm/ui/measurement_filter_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "pcm/measurement_filter_list.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Runs a modal two-column list in which a double-click steps a measurement's filter value on to
// the next one for the document's edition. ShowMeasurementFilterList is the way in: it builds the
// dialog, fills it through InitDialog and runs it if that succeeded. Edits live in the list's
// second column, with changed_ recording that one was made; accept reads the rows back and writes
// them, and the result code 1 or 0 travels through done and exec to the caller.
constexpr int kIdList = 806;
constexpr int kMsgNoMeasurements = 340;

}  // namespace

MeasurementFilterDialog::MeasurementFilterDialog(QWidget* owner, UserInteraction& ui)
    : QDialog(owner), ui_(ui), edition_(Globals().documentEdition)
{
    setObjectName(QStringLiteral("MEASUREMENTFILTERLIST"));
    setWindowTitle(QStringLiteral("Edit Measurement Filter List"));
    BuildLayout();
}

void MeasurementFilterDialog::BuildLayout()
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(
        "The following measurements are selected for filtering/overwriting (double-click to toggle):", this));
    auto* list = new ListViewControl(this, kIdList, kListSingleSelection);
    column->addWidget(list);
    auto* buttons = new QHBoxLayout();
    auto* ok = WithId(new QPushButton("OK", this), 1);
    auto* cancel = WithId(new QPushButton("Cancel", this), 2);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &MeasurementFilterDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &MeasurementFilterDialog::reject);
    // The cell text is the state: the handler reads column 1 and puts back what NextFilterValue
    // gives for it, so no second copy of the values is kept. Other notifications, and a
    // double-click beside the rows (row below 0), leave the texts and changed_ alone.
    list->SetNotifyHandler([this](ListNotification& note) {
        const int row = ListViewNotify(this, note, kIdList, 0, 0, 0, 0);
        if (note.code != ListNotifyCode::DoubleClick || row < 0)
            return;
        std::string value;
        (void)ListViewGetText(this, kIdList, row, 1, &value);
        ListViewSetText(this, kIdList, row, 1, NextFilterValue(value, edition_));
        changed_ = true;
    });
}

bool MeasurementFilterDialog::InitDialog()
{
    (void)ListViewAddColumn(this, kIdList, 0, "Measurement Name");
    (void)ListViewAddColumn(this, kIdList, 1, "Filter?");
    const std::vector<FilterListRow> rows = LoadMeasurementFilterList(edition_);
    if (StreamMeasurementNames().empty()) {
        (void)DisplayErrorMessage(&ui_, kMsgNoMeasurements, kCaptionVexa, kIconInformation);
        return false;
    }
    for (const FilterListRow& row : rows)
        (void)ListViewAddRow(this, kIdList, -1, 0, 0, 0, row.name.c_str(), {row.value.c_str()});
    (void)ListViewSelect(this, kIdList, 0);
    ListViewAutoSize(this, kIdList);
    // Cleared once the rows are in, so that accept writes the list just for a double-click made
    // later.
    changed_ = false;
    return true;
}

void MeasurementFilterDialog::accept()
{
    // An untouched list is not written, and done(0) tells the caller so.
    if (changed_) {
        std::vector<FilterListRow> rows;
        for (int row = 0; row < ListViewCount(this, kIdList); ++row) {
            FilterListRow entry;
            (void)ListViewGetText(this, kIdList, row, 0, &entry.name);
            (void)ListViewGetText(this, kIdList, row, 1, &entry.value);
            rows.push_back(entry);
        }
        (void)WriteMeasurementFilterList(rows, edition_);
    }
    done(changed_ ? 1 : 0);
}

void MeasurementFilterDialog::reject() { (void)ConfirmDiscardChanges(this, &ui_, 1, changed_); }

int ShowMeasurementFilterList(QWidget* owner, UserInteraction& ui)
{
    // Tested before the dialog is built, so an edition without filter statements shows no window
    // and no message.
    if (!HasFilterStatements(Globals().documentEdition))
        return 0;
    MeasurementFilterDialog dialog(owner, ui);
    if (!dialog.InitDialog())
        return 0;
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

}  // namespace vexa
