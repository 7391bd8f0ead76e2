// src/conversion/ui/curve_options_dialog.h: the "Global Curve Fitting Options" dialog: how much of a fitted
// curve is plotted, the bits assumed without a measurement, and the automatic best order of fit.
#pragma once

#include "platform/user_interaction.h"
#include "toolkit/ui/settings_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace vexa {

class IniFile;

// Control ids of the dialog.
inline constexpr int kIdCurveAllPoints = 526;
inline constexpr int kIdCurveDefaultBits = 527;
inline constexpr int kIdCurvePairsOnly = 528;
inline constexpr int kIdCurveUseBestFit = 529;
inline constexpr int kIdCurveMaxOrder = 530;

/// CurveAllPairs, CurveDefBits, UseLSBFSolution and LSBFMaxOrder of the user INI file (the three flags
/// also held in the globals). Ok stores a change (result 1); a number of bits below 1 is refused.
class CurveOptionsDialog : public SettingsDialog {
    Q_OBJECT
public:
    CurveOptionsDialog(IniFile& ini, UserInteraction& ui, QWidget* parent);

private:
    void BuildLayout();
    void InitDialog();
    [[nodiscard]] bool ApplyDialog() override;

    IniFile& ini_;
    QRadioButton* allPoints_ = nullptr;
    QRadioButton* pairsOnly_ = nullptr;
    QLineEdit* bits_ = nullptr;
    QCheckBox* bestFit_ = nullptr;
    QComboBox* maxOrder_ = nullptr;
};

/// Runs the dialog modal over |owner| on the user INI file; 1 when the options were changed and stored.
[[nodiscard]] int EditCurveOptions(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
