// src/conversion/ui/data_conversion_sheet.h: the "Data Conversion Attributes" sheet over the editing scratch
// of one measurement's conversion, and the dialog that lists the conversions to pick one.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interaction.h"

class QWidget;

namespace vexa {

// Pages of the sheet (1-based).
inline constexpr int kConversionPageMeasurand = 1;
inline constexpr int kConversionPageTelemetry = 2;
inline constexpr int kConversionPageLimits = 3;
inline constexpr int kConversionPageAmbient = 4;
inline constexpr int kConversionPageInFlight = 5;
inline constexpr int kConversionPageTransducer = 6;
inline constexpr int kConversionPageContact = 7;
inline constexpr int kConversionPageComments = 8;

/// Edits the conversion of |name| in the eight-page sheet "Data Conversion Attributes: <name>". The
/// pages work on the scratch; OK saves them (and the detail window's table) into it and copies it into
/// the store. 1 when the sheet ended with an applied change; 0 otherwise (also for an empty name, after
/// "ERROR: No measurement name").
/// |locationFwps|: the measurement's frame word positions when the sheet is opened from the data word
/// editor; its printed calibration data sheet then names them.
int EditDataConversion(QWidget* owner, UserInteraction& ui, const std::string& name,
                       std::vector<int> locationFwps = {});

/// The frame word positions the open sheet was given; empty while no sheet is open.
[[nodiscard]] const std::vector<int>& ConversionLocationFwps();

/// The measurement whose conversion the open sheet edits; empty while no sheet is open.
[[nodiscard]] const std::string& CurrentConversionName();

/// Enables or disables the sheet's editable controls and its OK and Cancel buttons (while a box of a
/// detail window is open, so that the pages cannot change under it).
void EnableConversionPages(QWidget* window, bool enable);

/// The telemetry page's enabling rules: the float format only for "FPT" (from 2000), the float format
/// choice following it (from 2007), the bit weights only for "BWT" (from 2007).
void UpdateTelemetryFormatControls();

/// The dialog "Edit Data Conversion Information": the conversions of the open file by type, to edit,
/// delete or print. 1 when a conversion was applied in the sheet or deleted while it was open.
int SelectDataConversionToEdit(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
