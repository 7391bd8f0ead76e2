// src/mdb/ui/select_database_dialog.h: the "Select Measurement Database" dialog (file and version).
#pragma once

#include <QDialog>

#include "platform/user_interaction.h"

class QComboBox;
class QLineEdit;

namespace vexa {

class IniFile;
struct AppGlobals;

// Control ids of the dialog.
inline constexpr int kIdDatabasePath = 547;
inline constexpr int kIdDatabaseBrowse = 548;
inline constexpr int kIdDatabaseVersion = 549;
inline constexpr int kIdDatabaseOk = 1;
inline constexpr int kIdDatabaseCancel = 2;
inline constexpr int kIdDatabaseHelp = 55;
/// The help topic of the dialog.
inline constexpr int kSelectDatabaseHelpTopic = 28;

/// Fills |list| with the three database versions and selects |version| (none when out of range).
void FillDatabaseVersionCombo(QComboBox* list, int version);

/// The database file and version. OK stores a change (MDB, MDBVer) and ends with 1; without a
/// change, or when the change is discarded, the dialog ends with 0 and writes nothing.
class SelectDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    SelectDatabaseDialog(AppGlobals& globals, IniFile& ini, UserInteraction& ui, QWidget* parent);

    [[nodiscard]] bool Changed() const { return changed_; }

    void accept() override;
    void reject() override;

private:
    void BuildLayout();
    void InitDialog();
    void OnBrowse();
    void OnVersionChosen(int index);
    void ApplyDialog();

    AppGlobals& globals_;
    IniFile& ini_;
    UserInteraction& ui_;
    QLineEdit* path_ = nullptr;
    QComboBox* version_ = nullptr;
    int shownVersion_ = -1;
    bool changed_ = false;
};

/// Runs the dialog modal over |owner| on the program's settings; 1 when the path or the version was
/// changed and stored, else 0.
[[nodiscard]] int SelectMeasurementDatabase(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
