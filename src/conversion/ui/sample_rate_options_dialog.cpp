// src/conversion/ui/sample_rate_options_dialog.cpp: automatic or manual sample rates and their precision.
#include "conversion/ui/sample_rate_options_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "platform/ini_file.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {
constexpr int kMaxRatePrecision = 5;
}  // namespace

SampleRateOptionsDialog::SampleRateOptionsDialog(IniFile& ini, UserInteraction& ui, QWidget* parent)
    : SettingsDialog(ui, "Sample Rate Options", parent), ini_(ini)
{
    BuildLayout();
    InitDialog();
    connect(automatic_, &QAbstractButton::clicked, this, [this] { OnModeClicked(true); });
    connect(manual_, &QAbstractButton::clicked, this, [this] { OnModeClicked(false); });
    connect(precision_, &QComboBox::activated, this, [this] { changed_ = true; });
}

void SampleRateOptionsDialog::BuildLayout()
{
    setWindowTitle(QStringLiteral("Sample Rate Options"));
    automatic_ = WithId(new QRadioButton(QStringLiteral("Automatically validate and calculate sample rates."), this),
                        kIdAutomaticRates);
    manual_ = WithId(new QRadioButton(QStringLiteral("Do not validate/calculate sample rates. They will be entered "
                                                     "manually by the user."), this),
                     kIdManualRates);
    automatic_->setAutoExclusive(false);  // checked by the dialog's own rule
    manual_->setAutoExclusive(false);
    precision_ = WithId(new QComboBox(this), kIdRatePrecision);
    auto* precisionRow = new QHBoxLayout;
    precisionRow->addWidget(new QLabel(QStringLiteral("Maximum floating point precision:"), this));
    precisionRow->addWidget(precision_);
    precisionRow->addStretch();
    QHBoxLayout* buttons = OkCancelRow();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(automatic_);
    layout->addWidget(manual_);
    layout->addLayout(precisionRow);
    layout->addLayout(buttons);
}

void SampleRateOptionsDialog::InitDialog()
{
    const bool automatic = ini_.GetInt(kSectionVexa, "ChkSR", 0) != 0;
    automatic_->setChecked(automatic);
    manual_->setChecked(!automatic);
    for (int digits = 0; digits <= kMaxRatePrecision; ++digits)
        precision_->addItem(QString::number(digits));
    const int stored = ini_.GetInt(kSectionVexa, "SRPrec", 2);
    precision_->setCurrentIndex(stored >= 0 && stored <= kMaxRatePrecision ? stored : -1);
    changed_ = false;
}

void SampleRateOptionsDialog::OnModeClicked(bool automatic)
{
    automatic_->setChecked(automatic);
    manual_->setChecked(!automatic);
    changed_ = true;
}

bool SampleRateOptionsDialog::ApplyDialog()
{
    AppGlobals& globals = Globals();
    globals.checkSampleRates = automatic_->isChecked() ? 1 : 0;
    bool ok = ini_.WriteText(kSectionVexa, "ChkSR", automatic_->isChecked() ? "1" : "0");
    if (precision_->currentIndex() >= 0) {
        globals.sampleRatePrecision = precision_->currentIndex();
        ok = ini_.WriteInt(kSectionVexa, "SRPrec", precision_->currentIndex()) && ok;
    }
    return Stored(ini_.Flush() && ok, ini_.Path());
}

int ShowSampleRateOptions(QWidget* owner, UserInteraction& ui)
{
    IniFile ini(Globals().iniPath);
    SampleRateOptionsDialog dialog(ini, ui, owner);
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

}  // namespace vexa
