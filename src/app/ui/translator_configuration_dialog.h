// src/app/ui/translator_configuration_dialog.h: the "Edit Configuration" dialog of a translator: the log viewer,
// the stream option and the converter's vendor configuration items.
#pragma once

#include <string>

#include <QDialog>

#include "platform/user_interaction.h"
#include "tsdk/translator_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vexa {

struct ListNotification;

// Control ids of the dialog.
inline constexpr int kIdTranslatorHelp = 117;
inline constexpr int kIdTranslatorEditor = 118;
inline constexpr int kIdTranslatorBrowse = 119;
inline constexpr int kIdTranslatorItems = 120;
inline constexpr int kIdTranslatorItemHelp = 121;
inline constexpr int kIdTranslatorDefaults = 122;
inline constexpr int kIdTranslatorDescription = 116;
inline constexpr int kIdTranslatorStreams = 123;

/// What the dialog is opened with.
struct TranslatorConfiguration {
    std::string vendorSection;   ///< empty: the converter has no configuration items
    std::string description;
    int helpContext = 0;
    std::string helpFile;        ///< empty: no help buttons
    VendorDefaultsWriter writeDefaults = nullptr;
    std::string settingsPath;    ///< the translator settings file
};

/// Edits the settings every translator run shares (EditorName, ProcessAllStreams of section
/// "Translator") and the items of one vendor section. Ok writes what changed (result 1); "Defaults"
/// rewrites the vendor section at once.
class TranslatorConfigurationDialog : public QDialog {
    Q_OBJECT
public:
    TranslatorConfigurationDialog(TranslatorConfiguration configuration, UserInteraction& ui, QWidget* parent);

    void accept() override;
    void reject() override;

    /// Fills the item list from the vendor section; false (after "ERROR: Unable to locate default
    /// settings") when the section holds no items.
    bool LoadVendorDefaults();
    /// Writes the item list into the vendor section: a value set, an empty value's key removed. False
    /// (after "Unable To Save Default Value") at the first write that failed; later rows are not written.
    bool SaveVendorDefaults();
    /// The "Defaults" button: after the user agrees, the vendor section is rebuilt from the converter's
    /// defaults and the list reloaded. True when it was rebuilt.
    bool RestoreDefaults();
    /// Edits the value of item |row| in the input box; true when it was confirmed.
    bool EditItem(int row);
    /// The "Browse" button: a chosen program goes into the viewer field.
    void BrowseForViewer();

    [[nodiscard]] bool Changed() const { return changed_; }

private:
    void BuildLayout();
    void InitDialog();
    void OnListNotify(ListNotification& note);

    TranslatorConfiguration configuration_;
    UserInteraction& ui_;
    QLabel* description_ = nullptr;
    QLineEdit* editor_ = nullptr;
    QComboBox* streams_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* itemHelp_ = nullptr;
    QPushButton* defaults_ = nullptr;
    bool changed_ = false;
};

/// Runs the dialog modal over |owner| on the translator settings file (TranslatorIniPath). 1 after Ok,
/// 0 after Cancel or closing.
[[nodiscard]] int EditTranslatorConfiguration(QWidget* owner, UserInteraction& ui, const std::string& vendorSection,
                                              const std::string& description, int helpContext,
                                              const std::string& helpFile, VendorDefaultsWriter writeDefaults);

}  // namespace vexa
