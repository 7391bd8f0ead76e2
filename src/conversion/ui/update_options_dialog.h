// src/conversion/ui/update_options_dialog.h: the "VEXA-Update Options" dialog (the EU update file).
#pragma once

#include "platform/user_interaction.h"
#include "toolkit/ui/settings_dialog.h"

class QLineEdit;
class QRadioButton;

namespace vexa {

class IniFile;

// Control ids of the dialog.
inline constexpr int kIdUpdateEnable = 488;
inline constexpr int kIdUpdateDisable = 489;
inline constexpr int kIdUpdatePath = 490;
inline constexpr int kIdUpdateBrowse = 491;
inline constexpr int kIdUpdateAppend = 492;
inline constexpr int kIdUpdateOverwrite = 493;

/// Whether a save appends the changed pair-set and coefficient conversions to the update file
/// (EnableUpd), its path (UpdPath) and append or overwrite (UpdAppend). Ok stores a change (result 1).
class UpdateOptionsDialog : public SettingsDialog {
    Q_OBJECT
public:
    UpdateOptionsDialog(IniFile& ini, UserInteraction& ui, QWidget* parent);

private:
    void BuildLayout();
    void InitDialog();
    void OnBrowse();
    [[nodiscard]] bool ApplyDialog() override;

    IniFile& ini_;
    QRadioButton* enable_ = nullptr;
    QRadioButton* disable_ = nullptr;
    QLineEdit* path_ = nullptr;
    QRadioButton* append_ = nullptr;
    QRadioButton* overwrite_ = nullptr;
};

/// Runs the dialog modal over |owner| on the user INI file; 1 when the options were changed and stored.
[[nodiscard]] int EditUpdateOptions(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
