// src/pcm/ui/tagged_data_dialog.h: the "Tagged Data Definitions" dialog over the tagged data file of the loaded link.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>

#include "conversion/conversion_renames.h"
#include "pcm/tagged_data.h"
#include "platform/user_interaction.h"

class QPushButton;
class QTreeWidget;

namespace vexa {

/// Control ids of the dialog.
inline constexpr int kTaggedListId = 806;
inline constexpr int kTaggedAddMeasurementId = 543;
inline constexpr int kTaggedAddDefinitionId = 544;
inline constexpr int kTaggedEditId = 801;
inline constexpr int kTaggedDeleteId = 802;
inline constexpr int kTaggedConversionId = 328;

/// One row per tag definition (a measurement without any gives one row); the first row of a
/// measurement carries its columns 0 to 4. The file and the conversions change only on OK with changes;
/// the name registry changes at once on a delete or a new name and is put back on Cancel.
class TaggedDataDialog : public QDialog {
    Q_OBJECT
public:
    TaggedDataDialog(UserInteraction& ui, QWidget* parent);

    [[nodiscard]] const std::vector<TaggedMeasurement>& Measurements() const { return measurements_; }

    void accept() override;
    void reject() override;
    void done(int result) override;

private:
    void BuildLayout();
    void Fill(int select);
    void UpdateButtons();
    /// The (measurement, definition) of list row |row|; definition -1 for a measurement without any.
    [[nodiscard]] bool RowOf(int row, int& measurement, int& definition) const;
    [[nodiscard]] int RowFor(int measurement, int definition) const;
    void AddMeasurement();
    void AddDefinition();
    void EditSelected();
    void DeleteSelected();
    /// The conversion sheet of the selected row's measurement.
    void EditConversion();
    /// Edits measurement |m| (with its fields when |withMeasurement|) and its definition |d|; false when
    /// cancelled. A refused entry is edited again.
    [[nodiscard]] bool EditEntry(int m, int d, bool withMeasurement, bool isNew);

    /// Registers |name| for the link now, to be unregistered when the dialog is cancelled.
    [[nodiscard]] bool RegisterName(const std::string& name);
    /// Unregisters |name| now, to be registered again when the dialog is cancelled.
    void UnregisterName(const std::string& name);

    UserInteraction& ui_;
    std::vector<TaggedMeasurement> measurements_;
    // Conversion changes wait for the file to be saved; registry changes are undone on Cancel.
    std::vector<std::function<void()>> conversionChanges_;
    std::vector<std::function<void()>> registryUndo_;
    // The renames and deletes made so far, for the conversion sheet: until OK a renamed measurement's
    // conversion is still stored under its earlier name.
    std::vector<MeasurementNameChange> renames_;
    PendingConversionNames conversions_{renames_};
    bool changed_ = false;
    QTreeWidget* list_ = nullptr;
    QPushButton* addDefinition_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* conversion_ = nullptr;
};

/// Runs the dialog: 1 when it saved changes, else 0.
int EditTaggedDataDialog(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
