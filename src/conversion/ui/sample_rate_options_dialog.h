// src/conversion/ui/sample_rate_options_dialog.h: the "Sample Rate Options" dialog.
#pragma once

#include "platform/user_interaction.h"
#include "toolkit/ui/settings_dialog.h"

class QComboBox;
class QRadioButton;

namespace vexa {

class IniFile;

// Control ids of the dialog.
inline constexpr int kIdAutomaticRates = 566;
inline constexpr int kIdManualRates = 567;
inline constexpr int kIdRatePrecision = 568;

/// Whether sample rates are calculated automatically (ChkSR) and their precision (SRPrec). Ok stores a
/// change in the user INI file and in the program settings (result 1); without a change the result is 0.
class SampleRateOptionsDialog : public SettingsDialog {
    Q_OBJECT
public:
    SampleRateOptionsDialog(IniFile& ini, UserInteraction& ui, QWidget* parent);

private:
    void BuildLayout();
    void InitDialog();
    void OnModeClicked(bool automatic);
    [[nodiscard]] bool ApplyDialog() override;

    IniFile& ini_;
    QRadioButton* automatic_ = nullptr;
    QRadioButton* manual_ = nullptr;
    QComboBox* precision_ = nullptr;
};

/// Runs the dialog modal over |owner| on the user INI file; 1 when the options were changed and stored.
[[nodiscard]] int ShowSampleRateOptions(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
