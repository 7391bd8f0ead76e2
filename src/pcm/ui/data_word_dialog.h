// src/pcm/ui/data_word_dialog.h: the data word editor: one measurement of the PCM format, its attributes and
// its locations (supercommutated, fragmented, by word and frame) in a panel below the fields.
#pragma once

#include <QDialog>

#include "mdb/measurement_record.h"
#include "pcm/data_word_edit.h"
#include "platform/user_interaction.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace vexa {

/// Control ids of the dialog and its location panels.
inline constexpr int kDataWordNameId = 323;
inline constexpr int kDataWordParityId = 324;
inline constexpr int kDataWordParityOrderId = 325;
inline constexpr int kDataWordMeasurementOrderId = 326;
inline constexpr int kDataWordLocationTypeId = 327;
inline constexpr int kDataWordLengthId = 329;
inline constexpr int kDataWordMaskId = 340;
inline constexpr int kDataWordMaskLabelId = 341;
inline constexpr int kDataWordDeleteId = 802;
inline constexpr int kDataWordMoveId = 804;
inline constexpr int kDataWordConversionId = 328;
inline constexpr int kDataWordFilterId = 3302;
inline constexpr int kLocationMethodId = 312;
inline constexpr int kLocationCountId = 310;
inline constexpr int kLocationIntervalId = 317;
inline constexpr int kLocationListId = 806;
inline constexpr int kLocationAddId = 800;
inline constexpr int kLocationEditId = 801;
inline constexpr int kLocationDeleteId = 802;
inline constexpr int kWordFrameAddId = 540;
inline constexpr int kWordFrameEditId = 541;
inline constexpr int kWordFrameDeleteId = 542;
inline constexpr int kFragmentMaskId = 334;
inline constexpr int kWordFrameIdCounterLabelId = 805;
inline constexpr int kWordFrameIdCounterId = 815;
inline constexpr int kDataWordFromDatabaseId = 539;
inline constexpr int kDataWordStoreInDatabaseId = 538;
inline constexpr int kDataWordAddRootId = 34;
inline constexpr int kDataWordAddChildrenId = 36;

/// The panel names (objectName) of the location types: "SuperComWindow" (MFSC, SFSC), "MFFR", "SFFR" and
/// "WORD_FRAME_LOCATIONS" (WDFR).
class DataWordDialog : public QDialog {
    Q_OBJECT
public:
    DataWordDialog(UserInteraction& ui, DataWordEdit edit, QWidget* parent);

    [[nodiscard]] const DataWordEdit& Edit() const { return edit_; }
    [[nodiscard]] bool Changed() const { return changed_; }
    /// The open location panel, or null (MF, SF).
    [[nodiscard]] QGroupBox* Panel() const { return panel_; }

    void accept() override;
    void reject() override;

private:
    void BuildLayout();
    void InitDialog();
    void OnLocationTypeChosen();
    void OpenPanel();
    void BuildSupercomPanel();
    void BuildMinorFragmentPanel();
    void BuildSubframeFragmentPanel();
    void BuildWordFramePanel();
    void FillPanelList();
    /// The Binary/Hex pair of a fragment panel; a click there switches the program's mask radix.
    QWidget* PanelRadixButtons(int maskControlId);
    /// Brings every mask shown (own mask, panel mask, panel list) into the program's mask radix,
    /// which a panel or an entry form may have switched.
    void FollowMaskRadix();
    /// The fragments' data bits in the panel's "Reconstructed Word Length:" field.
    void ShowReconstructedLength();
    void EditPanelRow(bool added);
    void DeletePanelRow();
    [[nodiscard]] bool EditMinorFragment(MinorFrameFragmentRow& row, bool added);
    [[nodiscard]] bool EditSubframeFragment(SubframeFragmentRow& row, bool added);
    [[nodiscard]] bool EditWordFrameRow(int location, int fragment, bool added);
    /// Database button: the chosen record's fields into the dialog; true when it was filled.
    bool LoadDataWordFromDatabase();
    void FillDataWordFromRecord(const MeasurementRecord& record);
    /// After a commit: the database's conversion for a measurement taken from it, the measurement
    /// stored in the database (when asked), the root word and children of a new measurement.
    void AfterCommit(bool wasNew);
    /// CollectFields and CommitDataWord, then AfterCommit.
    [[nodiscard]] bool Commit();
    void DeleteMeasurement();
    void MoveMeasurement();
    void EditConversion();
    void CollectFields();
    void SetChanged() { changed_ = true; }
    [[nodiscard]] std::string LocationType() const;

    UserInteraction& ui_;
    DataWordEdit edit_;
    bool changed_ = false;
    bool committed_ = false;  // the edit was written into the grid before its conversion was edited
    bool loadedFromDatabase_ = false;  // the fields were taken from a database record
    int edition_ = 0;
    QLineEdit* name_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* parityOrder_ = nullptr;
    QComboBox* measurementOrder_ = nullptr;
    QComboBox* filter_ = nullptr;
    QComboBox* locationType_ = nullptr;
    QPushButton* mask_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* move_ = nullptr;
    QPushButton* conversion_ = nullptr;
    QPushButton* fromDatabase_ = nullptr;
    QCheckBox* storeInDatabase_ = nullptr;
    QCheckBox* addRoot_ = nullptr;
    QCheckBox* addChildren_ = nullptr;
    QVBoxLayout* panelArea_ = nullptr;
    QGroupBox* panel_ = nullptr;
    QTreeWidget* rows_ = nullptr;
    QListWidget* every_ = nullptr;
    std::string shownType_;
};

/// Runs the data word editor for cell (fwp, frame): with |record| (a measurement of the cell) that
/// measurement, else a new one. 1 when the format changed, else 0.
int ShowEditDataWordDialog(QWidget* owner, UserInteraction& ui, int fwp, int frame, const MeasurementLocation* record);

}  // namespace vexa
