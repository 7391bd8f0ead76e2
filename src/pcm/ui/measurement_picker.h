// src/pcm/ui/measurement_picker.h: the picker of the measurements and asynchronous formats of one grid cell.
#pragma once

#include "platform/user_interaction.h"

class QWidget;

namespace vexa {

/// Control ids of the picker.
inline constexpr int kCellPickerListId = 806;
inline constexpr int kCellPickerNewMeasurementId = 800;
inline constexpr int kCellPickerDeleteId = 802;
inline constexpr int kCellPickerNewAsyncId = 286;

/// Cell (fwp, frame) of the loaded format: 0 when there is no such cell; a cell holding anything runs
/// "Select Measurement" over what it holds (1 when anything was edited, else 0); an empty cell goes
/// straight to the data word editor for a new measurement and answers its result.
int SelectMeasurementAtLocation(QWidget* owner, UserInteraction& ui, int fwp, int frame);

/// The data word editor by name or by cell. With |name| (not empty) it opens on the first location of
/// that measurement anywhere in the grid (0 when the grid holds none); without, it runs the picker of
/// cell (fwp, frame). 1 when the format changed, and then *|changedOut| (when given) becomes true.
int EditDataWordAtCell(QWidget* owner, UserInteraction& ui, int fwp, int frame, const char* name, bool* changedOut);

}  // namespace vexa
