// src/mdb/ui/database_import_dialog.h: "Import External File Into VEXA Database": a dBase, delimited or
// fixed-column file turned into a measurement database, with the source of every field.
#pragma once

#include <string>

#include <QDialog>

#include "mdb/database_import.h"
#include "platform/user_interaction.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vexa {

// Control ids of the dialog.
inline constexpr int kIdImportInput = 550;
inline constexpr int kIdImportInputBrowse = 551;
inline constexpr int kIdImportFileType = 552;
inline constexpr int kIdImportDelimiter = 553;
inline constexpr int kIdImportShowFields = 554;
inline constexpr int kIdImportOutput = 547;
inline constexpr int kIdImportOutputBrowse = 548;
inline constexpr int kIdImportVersion = 549;
inline constexpr int kIdImportMode = 555;
inline constexpr int kIdImportFieldList = 806;
inline constexpr int kIdImportConvert = 1;
inline constexpr int kIdImportClose = 808;
inline constexpr int kImportHelpTopic = 31;

/// The settings section of the import in the user INI file.
inline constexpr const char* kSectionDbfImport = "Vexa9DbfImport";
/// Menu commands of the saved profiles.
inline constexpr int kCmdImportLoadProfile = 556;
inline constexpr int kCmdImportSaveProfile = 557;
// Control ids of the profile dialogs.
inline constexpr int kIdProfileList = 806;
inline constexpr int kIdProfileDelete = 802;
inline constexpr int kIdProfileReplace = 558;
inline constexpr int kIdProfileTitles = 559;
inline constexpr int kIdProfileNew = 560;
inline constexpr int kIdProfileTitle = 561;

class IniFile;

/// The file of the saved import profiles, "DbImportProfiles.db" beside the user INI file.
[[nodiscard]] std::string ImportProfilesPath();

/// The dialog; its choices reach the user INI file when it is closed, the field sources when they are
/// edited.
class DatabaseImportDialog : public QDialog {
    Q_OBJECT
public:
    DatabaseImportDialog(UserInteraction& ui, QWidget* parent);

    [[nodiscard]] ImportFileType FileType() const;
    [[nodiscard]] int LayoutVersion() const;
    /// The delimiter of the chosen entry (the tab for "Tab (0x09)").
    [[nodiscard]] char Delimiter() const;

    /// Fills the field layout for the chosen type and version from the user INI file.
    void FillFieldList();
    /// Asks for the source of the field on |row| (by file type) and stores it.
    void EditFieldSource(int row);
    /// Convert: runs the import and reports its result.
    void Convert();
    /// "Show Fields In Dbase File".
    void ShowDbaseFields();

    /// Profile |title| of the profiles file: its six settings and its field layout.
    void LoadProfile(const std::string& title);
    /// Writes the six settings and the field layout as profile |title| (a profile of that title is
    /// replaced).
    void SaveProfile(const std::string& title) const;

    void reject() override;

private:
    void BuildLayout();
    void LoadSettings(const IniFile& ini, const char* section);
    void SaveSettings(IniFile& ini, const char* section) const;
    void FollowFileType();
    [[nodiscard]] std::string FieldKey(const char* prefix, int row) const;

    UserInteraction& ui_;
    QLineEdit* input_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* delimiter_ = nullptr;
    QPushButton* showFields_ = nullptr;
    QLineEdit* output_ = nullptr;
    QComboBox* version_ = nullptr;
    QComboBox* mode_ = nullptr;
};

/// "Load Database Profile": the saved profiles, one loaded into |importer| or deleted.
class LoadImportProfileDialog : public QDialog {
    Q_OBJECT
public:
    LoadImportProfileDialog(DatabaseImportDialog& importer, UserInteraction& ui);
    void accept() override;

private:
    void Fill();
    void DeleteProfile();
    DatabaseImportDialog& importer_;
    UserInteraction& ui_;
};

/// "Save Database Profile": |importer|'s choices saved under a title, new or replacing one.
class SaveImportProfileDialog : public QDialog {
    Q_OBJECT
public:
    SaveImportProfileDialog(DatabaseImportDialog& importer, UserInteraction& ui);
    void accept() override;

private:
    void FillTitles();
    void FollowMode();
    void DeleteProfile();
    DatabaseImportDialog& importer_;
    UserInteraction& ui_;
    QComboBox* titles_ = nullptr;
    QLineEdit* title_ = nullptr;
    QRadioButton* replace_ = nullptr;
};

/// Menu command "Import External File Into VEXA Database".
void ImportExternalDatabase(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
