// src/mdb/ui/database_editor_dialog.h: the "Edit Measurement Database" dialog: the whole database as one
// table, edited row by row and written back on OK.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "mdb/database_table.h"
#include "platform/user_interaction.h"

namespace vexa {

struct AppGlobals;

// Control ids of the dialog.
inline constexpr int kIdEditorDatabasePath = 547;
inline constexpr int kIdEditorList = 806;
inline constexpr int kIdEditorAdd = 800;
inline constexpr int kIdEditorEdit = 801;
inline constexpr int kIdEditorDelete = 802;
inline constexpr int kIdEditorDeleteAll = 811;
inline constexpr int kIdEditorCreateSample = 546;

/// The choice that stands for an empty field in the row editor (a field not given stays empty).
inline constexpr const char* kEmptyFieldChoice = "(none)";

/// One row per database record, one column per field of the database's version. The file is touched
/// only by OK on a changed table; the caller keeps the backup (EditMeasurementDatabase).
class DatabaseEditorDialog : public QDialog {
    Q_OBJECT
public:
    DatabaseEditorDialog(const AppGlobals& globals, UserInteraction& ui, QWidget* parent);

    /// Reads every record into the table; false when the user cancelled the reading (the dialog is
    /// then not to be shown).
    [[nodiscard]] bool Fill();

    [[nodiscard]] bool Changed() const { return changed_; }
    /// The table's rows in their shown order.
    [[nodiscard]] std::vector<DatabaseRow> Rows() const;

    bool AddRow();
    bool EditRow();
    bool DeleteRow();
    bool DeleteAllRows();
    void CreateSampleRows();

    void accept() override;
    void reject() override;

private:
    void BuildLayout();
    [[nodiscard]] bool EditSelectedRow();
    void UpdateButtons();

    const AppGlobals& globals_;
    UserInteraction& ui_;
    int version_ = 0;
    bool changed_ = false;
};

/// Menu command "Edit Measurement Database": the backup, the dialog over |owner|, and the file put back
/// unless a save completed.
void RunDatabaseEditor(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
