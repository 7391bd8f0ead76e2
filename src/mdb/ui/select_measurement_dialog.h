// src/mdb/ui/select_measurement_dialog.h: "Select Measurement From Database": the one place where the
// measurement editors pick a measurement of the database in use, and the enabling of their database buttons.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "mdb/measurement_record.h"
#include "platform/user_interaction.h"

class QLineEdit;
class QPushButton;

namespace vexa {

struct AppGlobals;

// Control ids of the dialog.
inline constexpr int kIdPickDatabasePath = 547;
inline constexpr int kIdPickList = 806;
inline constexpr int kIdPickFind = 545;
/// The database button of every measurement editor.
inline constexpr int kIdDatabaseButton = 539;
/// The help topic of the dialog.
inline constexpr int kSelectMeasurementHelpTopic = 30;

/// The measurements of the database in use (name and bit mask), sorted by name; OK (or a double click)
/// takes the selected row's name.
class SelectMeasurementDialog : public QDialog {
    Q_OBJECT
public:
    /// |globals| holds the database in use; the path button may choose another one there.
    SelectMeasurementDialog(AppGlobals& globals, UserInteraction& ui, QWidget* parent);

    /// Reads the database into the list (stand-by popup meanwhile) and selects the first row.
    void Fill();
    /// The name taken by OK; empty unless the dialog ended with 1.
    [[nodiscard]] const std::string& ChosenName() const { return chosen_; }

    void accept() override;

private:
    void OnPathButton();
    void OnFindEdited(const QString& text);

    AppGlobals& globals_;
    UserInteraction& ui_;
    QPushButton* path_ = nullptr;
    QPushButton* ok_ = nullptr;
    QLineEdit* find_ = nullptr;
    std::string chosen_;
};

/// Runs the dialog modal over |owner| on the database of |globals|; 1 and the name in |name| when a
/// measurement was chosen, else 0 (|name| emptied).
[[nodiscard]] int SelectDatabaseMeasurement(QWidget* owner, UserInteraction& ui, AppGlobals& globals, std::string& name);

/// The record of the measurement chosen in the dialog, read from the database of |globals| in use once the
/// dialog ended (|fields| limits what the XML form reads); none when nothing was chosen or the database
/// no longer holds the name.
[[nodiscard]] std::optional<MeasurementRecord> ChooseDatabaseRecord(QWidget* owner, UserInteraction& ui,
                                                                    AppGlobals& globals,
                                                                    const std::vector<int>* fields = nullptr);

/// Enables control |id| of |dialog| while the database of |globals| is enabled, else disables it.
void EnableDatabaseControl(QWidget* dialog, int id, const AppGlobals& globals);

}  // namespace vexa
