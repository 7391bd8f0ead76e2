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

    void reject() override;

private:
    void BuildLayout();
    void LoadSettings();
    void SaveSettings() const;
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

/// Menu command "Import External File Into VEXA Database".
void ImportExternalDatabase(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
