// src/reports/major_frame_report.h: the major frame of the loaded PCM stream, delimited and as a report.
#pragma once

#include <string>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

class SpreadsheetWriter;

/// One line per minor frame into |file|: per frame word position from 1 the names in that word ("A/B",
/// or "A*" when only the first is shown). False when the user cancels.
[[nodiscard]] bool WriteDelimitedMajorFrame(UserInteraction* owner, FileStream& file);

/// The major frame report in the style the user INI file chooses (MFReptStyle): into the text file
/// |textFile|, into worksheets of |writer|, or onto the open print job (both null). False when the
/// user cancels.
[[nodiscard]] bool WriteMajorFrameReport(UserInteraction* owner, FileStream* textFile, SpreadsheetWriter* writer,
                                         int fontSize, const std::string& settingsFile);

}  // namespace vexa
