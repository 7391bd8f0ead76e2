// src/conversion/ui/pair_set_options_dialog.h: the "Curve Fitting Options" dialog: whether pair sets are sorted.
#pragma once

#include "platform/user_interaction.h"
#include "toolkit/ui/settings_dialog.h"

class QRadioButton;

namespace vexa {

class IniFile;

// Control ids of the dialog.
inline constexpr int kIdPairSetSort = 486;
inline constexpr int kIdPairSetKeepOrder = 487;

/// Whether pair sets are sorted by telemetry value (PRSSort, also held in the globals). Ok stores a
/// change (result 1).
class PairSetOptionsDialog : public SettingsDialog {
    Q_OBJECT
public:
    PairSetOptionsDialog(IniFile& ini, UserInteraction& ui, QWidget* parent);

private:
    void BuildLayout();
    void InitDialog();
    [[nodiscard]] bool ApplyDialog() override;

    IniFile& ini_;
    QRadioButton* sort_ = nullptr;
    QRadioButton* keepOrder_ = nullptr;
};

/// Runs the dialog modal over |owner| on the user INI file; 1 when PRSSort was changed and stored (the
/// caller then sorts its open pair list).
[[nodiscard]] int EditPairSetOptions(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
