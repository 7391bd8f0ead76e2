// src/conversion/ui/pair_set_options_dialog.cpp: pair sets sorted by telemetry value or kept in their order.
#include "conversion/ui/pair_set_options_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "platform/ini_file.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

PairSetOptionsDialog::PairSetOptionsDialog(IniFile& ini, UserInteraction& ui, QWidget* parent)
    : SettingsDialog(ui, "Curve Fitting Options", parent), ini_(ini)
{
    BuildLayout();
    InitDialog();
}

void PairSetOptionsDialog::BuildLayout()
{
    setWindowTitle(QStringLiteral("Curve Fitting Options"));
    auto* group = new QGroupBox(QStringLiteral("Sorting Options"), this);
    sort_ = WithId(new QRadioButton(QStringLiteral("Sort Pair Set values in listbox. Pair sets sorted in ascending "
                                                   "order by Telemetry Value. (Note: Once sorted, you cannot "
                                                   "un-sort)"),
                                    group),
                   kIdPairSetSort);
    keepOrder_ = WithId(new QRadioButton(QStringLiteral("Do not sort Pair set values. Pair sets displayed in the "
                                                        "order they appear in the TMATS file, and/or the order in "
                                                        "which they are entered by the user."),
                                         group),
                        kIdPairSetKeepOrder);
    connect(sort_, &QAbstractButton::clicked, this, [this] {
        sort_->setChecked(true);
        changed_ = true;
    });
    connect(keepOrder_, &QAbstractButton::clicked, this, [this] {
        keepOrder_->setChecked(true);
        changed_ = true;
    });
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(sort_);
    groupLayout->addWidget(keepOrder_);
    QHBoxLayout* buttons = OkCancelRow();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void PairSetOptionsDialog::InitDialog()
{
    const bool sorted = Globals().prsSort != 0;
    sort_->setChecked(sorted);
    keepOrder_->setChecked(!sorted);
    changed_ = false;
}

bool PairSetOptionsDialog::ApplyDialog()
{
    const bool sorted = sort_->isChecked();
    Globals().prsSort = sorted ? 1 : 0;
    const bool ok = ini_.WriteText(kSectionVexa, "PRSSort", sorted ? "1" : "0");
    return Stored(ini_.Flush() && ok, ini_.Path());
}

int EditPairSetOptions(QWidget* owner, UserInteraction& ui)
{
    IniFile ini(Globals().iniPath);
    PairSetOptionsDialog dialog(ini, ui, owner);
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

}  // namespace vexa
