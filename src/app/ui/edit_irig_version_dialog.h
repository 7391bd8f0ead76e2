// src/app/ui/edit_irig_version_dialog.h: the "TMATS Version Numbers" dialog of the edition settings.
#pragma once

#include "platform/user_interaction.h"
#include "toolkit/ui/settings_dialog.h"

class QComboBox;
class QRadioButton;

namespace vexa {

class IniFile;

// Control ids of the dialog.
inline constexpr int kIdInputEdition = 568;
inline constexpr int kIdOutputEdition = 570;
inline constexpr int kIdSameEdition = 571;
inline constexpr int kIdFixedEdition = 572;
inline constexpr int kIdIrigOk = 1;
inline constexpr int kIdIrigCancel = 2;
inline constexpr int kIdIrigHelp = 55;
/// The help topic of the dialog.
inline constexpr int kIrigVersionHelpTopic = 27;

/// The edition settings: the edition assumed for files without "G\106", and whether documents keep
/// the edition they were read in or are always saved in a fixed one. Ok stores a change (result 1);
/// a dialog closed without change ends with 0.
class EditIrigVersionDialog : public SettingsDialog {
    Q_OBJECT
public:
    EditIrigVersionDialog(IniFile& ini, UserInteraction& ui, QWidget* parent);

    [[nodiscard]] bool Changed() const { return changed_; }

private:
    void BuildLayout();
    QWidget* BuildEditionGroups();
    void InitDialog();
    void OnMethodClicked(bool fixed);
    [[nodiscard]] bool ApplyDialog() override;

    IniFile& ini_;
    QComboBox* inputEdition_ = nullptr;
    QComboBox* outputEdition_ = nullptr;
    QRadioButton* sameEdition_ = nullptr;
    QRadioButton* fixedEdition_ = nullptr;
};

/// Runs the dialog modal over |owner| on the user INI file; 1 when the settings were changed and
/// stored, 0 otherwise.
[[nodiscard]] int EditIrigVersion(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
