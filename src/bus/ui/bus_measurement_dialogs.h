// src/bus/ui/bus_measurement_dialogs.h: the Edit Bus Measurement dialog over one measurement of a bus
// message, and the Edit Bus Measurement Location dialog over one of its locations.
#pragma once

#include <string>

#include <QDialog>

#include "platform/user_interaction.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vexa {

// Control ids.
inline constexpr int kMeasurementNameId = 466;
inline constexpr int kMeasurementParityId = 468;
inline constexpr int kMeasurementParityOrderId = 465;
inline constexpr int kMeasurementTypeGroupId = 4671;
inline constexpr int kMeasurementTypeId = 467;
inline constexpr int kMeasurementFilterId = 4681;
inline constexpr int kBusLocationListId = 806;
inline constexpr int kBusLocationAddId = 800;
inline constexpr int kBusLocationEditId = 801;
inline constexpr int kBusLocationDeleteId = 802;
inline constexpr int kMeasurementConversionId = 328;
inline constexpr int kLocationWordId = 469;
inline constexpr int kLocationMaskId = 470;
inline constexpr int kLocationFullYesId = 471;
inline constexpr int kLocationFullNoId = 472;
inline constexpr int kLocationOrderId = 473;
inline constexpr int kLocationFragmentId = 474;
inline constexpr int kMaxBusLocationRows = 99;

/// Edits measurement |n| (from 1) of message |m| of bus |b|, whose name is entry n - 1 of |names| (the
/// message sheet's measurement list). OK stores it into "1553.INI" at once and puts its name into that
/// entry; a refused save keeps the dialog open.
class BusMeasurementDialog : public QDialog {
    Q_OBJECT
public:
    BusMeasurementDialog(QWidget* owner, UserInteraction& ui, int b, int m, int n, QListWidget* names);
    void InitDialog();
    void accept() override;
    void reject() override;

private:
    void FillMeasurementInfo();
    [[nodiscard]] bool SaveBusMeasurementDefinition();
    void EditConversion();
    void OnLocation(int id);
    void UpdateLocationButtons();
    [[nodiscard]] std::string Key(const char* code) const;

    UserInteraction& ui_;
    int b_, m_, n_;
    int edition_;
    QListWidget* names_;
    std::string startName_;
    bool changed_ = false;
};

/// Edits the selected row of the owner's location list (806).
class BusLocationDialog : public QDialog {
    Q_OBJECT
public:
    BusLocationDialog(QWidget* owner, UserInteraction& ui);
    void InitDialog();
    void accept() override;
    void reject() override;

private:
    void UpdateFullWordControls();

    QWidget* owner_;
    UserInteraction& ui_;
    int edition_;
    bool changed_ = false;
    QPushButton* word_ = nullptr;
    QLineEdit* mask_ = nullptr;
    QRadioButton* yes_ = nullptr;
    QRadioButton* no_ = nullptr;
    QComboBox* order_ = nullptr;
    QComboBox* fragment_ = nullptr;
};

/// Runs the measurement dialog; true when the measurement was stored.
bool EditMeasurementInfo(QWidget* owner, UserInteraction& ui, int b, int m, int n, QListWidget* names);

}  // namespace vexa
