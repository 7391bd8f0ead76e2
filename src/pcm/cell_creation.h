// src/pcm/cell_creation.h: what a click on an empty cell or a data word column may create, and the choice
// between word/frame-only measurements and all methods.
#pragma once

#include "platform/user_interaction.h"

namespace vexa {

/// The INI key of the user's choice of measurement definition methods ("1": word/frame only).
inline constexpr const char* kKeyWdFrCreation = "WdFrCreation";

/// Commands of the new-cell and new-subframe choices.
inline constexpr int kNewCellMeasurement = 285;
inline constexpr int kNewCellAsyncFormat = 286;
inline constexpr int kNewSubframeIdCounter = 342;
inline constexpr int kNewSubframeColumn = 343;

/// Before IRIG 106-11, a cell whose position is no plain data word, or a stream with all 18 formats,
/// can only take a measurement: kNewCellMeasurement without asking. 0 when the user is to choose.
[[nodiscard]] int NewCellKindWithoutChoice(int fwp);

/// True when |fwp| may become an ID counter word or a subframe column: a plain data word (from IRIG
/// 106-11 also a subframe column) without measurements or asynchronous formats; one holding either
/// gives message 231 through |owner|, when given.
[[nodiscard]] bool CanStartSubcommutatedColumn(UserInteraction* owner, int fwp);

/// True when the choice of methods must be asked before it is decided: IRIG 106-04 to 106-10, the key
/// not set yet and no measurement in the format. The key is then set to "1".
[[nodiscard]] bool WdfrCreationNeedsChoice();

/// Sets the stream's word/frame-only flag: off before 106-04, on for 106-11; between, on when the key is
/// "1" and the format has no visible subframe and no measurement placed otherwise than by word and frame.
void SetWdfrCreationFromSetting();

}  // namespace vexa
