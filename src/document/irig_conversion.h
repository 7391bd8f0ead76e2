// src/document/irig_conversion.h: converting the open document's work files between IRIG 106 editions.
#pragma once

#include "platform/user_interaction.h"

namespace vexa {

/// Makes the open document read as a file of edition |to| (four-digit years); the document edition
/// of the program's AppGlobals becomes |to| in every case. Nothing is converted when the two are
/// equal. So far only G\106 is brought to |to| (WriteG106Version); that the other attributes were
/// not converted is written to the error log. Answers true when a work file was changed.
[[nodiscard]] bool ConvertTmatsVersion(UserInteraction* ui, int from, int to);

/// Brings G\106 of the G work file to edition |to|: removed for an edition before 1999, otherwise
/// set to its two-digit revision, or appended when the group has none. Answers true when the G work
/// file was changed; false when it was already right or cannot be read.
[[nodiscard]] bool WriteG106Version(UserInteraction* ui, int to);

}  // namespace vexa
