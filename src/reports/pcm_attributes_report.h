// src/reports/pcm_attributes_report.h: the PCM stream attributes report of the loaded stream.
#pragma once

#include <string>

#include "platform/file_stream.h"

namespace vexa {

class SpreadsheetWriter;

/// The report as text into |file|, or onto the open print job when |file| is null.
bool WritePcmAttributesReport(FileStream* file, int fontSize, const std::string& settingsFile);
/// The report as the worksheet "PCM Format" of |writer|.
bool WritePcmAttributesXmlReport(SpreadsheetWriter& writer, int fontSize, const std::string& settingsFile);

}  // namespace vexa
