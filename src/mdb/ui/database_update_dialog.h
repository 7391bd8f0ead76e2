// src/mdb/ui/database_update_dialog.h: "Update All Measurements From Database": the fields the stream's
// measurements take over from the database.
#pragma once

#include <QDialog>

#include "mdb/stream_database.h"
#include "platform/user_interaction.h"

class QCheckBox;
class QPushButton;

namespace vexa {

// Control ids of the dialog (the check boxes have the ids MdbUpdateBoxId gives).
inline constexpr int kIdUpdateDatabasePath = 547;
inline constexpr int kIdUpdateSelectAll = 811;
inline constexpr int kIdUpdateClearAll = 810;
inline constexpr int kUpdateHelpTopic = 29;

/// The choice of fields; OK (enabled while any is checked) applies them to the loaded format. The
/// choices are stored whether the dialog ends with OK or Cancel.
class DatabaseUpdateDialog : public QDialog {
    Q_OBJECT
public:
    DatabaseUpdateDialog(UserInteraction& ui, QWidget* parent);

    [[nodiscard]] UpdateChoices Choices() const;

    void accept() override;
    void reject() override;

private:
    void SetAll(bool checked);
    void EnableOk();
    void StoreChoices() const;

    UserInteraction& ui_;
    std::array<QCheckBox*, kUpdateChoiceCount> boxes_{};
    QPushButton* ok_ = nullptr;
    QPushButton* path_ = nullptr;
};

/// Menu command "Update All Measurements In Stream From Measurement Database": 1 when the stream or
/// its conversions changed.
[[nodiscard]] int UpdateMeasurementsFromDatabase(QWidget* owner, UserInteraction& ui);

/// Menu command "Add Measurements From Stream To Measurement Database".
void SaveStreamMeasurementsToDatabase(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
