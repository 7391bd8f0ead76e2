// src/reports/measurement_report.h: the measurement list of the loaded stream, delimited and laid out as a report.
#pragma once

#include <string>
#include <vector>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

class SpreadsheetWriter;

/// The measurement field list of the Report Generation dialog: every entry's title in list order (entry
/// n is titles[n - 1]), which are selected, and the chosen sort.
struct MeasurementFieldList {
    bool is1553 = false;
    std::vector<std::string> titles;
    std::vector<bool> selected;
    int sort = 0;
    std::string sortText;
    int firstConversionEntry = 12;   // Description: 12 for a PCM stream, 14 for a 1553 stream
    int firstEuCommentEntry = 21;    // the first EU comment entry (or EU Conversion Type when none)
    int euCommentCount = 0;

    [[nodiscard]] int EntryCount() const { return static_cast<int>(titles.size()); }
    [[nodiscard]] bool IsSelected(int entry) const
    {
        return entry >= 1 && entry <= EntryCount() && selected[static_cast<std::size_t>(entry - 1)];
    }
};

/// The suffix of the field list's EU comment entries.
inline constexpr const char* kEuCommentSuffix = " (from EU Comment)";

/// The field list of a PCM (|is1553| false) or 1553 stream, with the EU comments of the user INI file
/// that are enabled and included in reports; nothing selected, sort 0.
[[nodiscard]] MeasurementFieldList BuildMeasurementFieldList(bool is1553);
/// The sort entries: "FWP/FN", "Measurement Name"; for a 1553 stream "Do Not Sort", "Bus/Msg",
/// "Measurement Name".
[[nodiscard]] std::vector<std::string> MeasurementSortEntries(bool is1553);

/// "0x" and the hexadecimal digits of a binary mask padded with '0's in front to |wordLength| ("FW":
/// all ones); a mask that is not binary comes back padded; an empty mask gives an empty text.
[[nodiscard]] std::string FormatBitMaskHex(const std::string& mask, int wordLength);

/// The semicolon-delimited measurement list of the loaded PCM stream into |file|: "Name" and the titles
/// of the selected entries, then one line per location (only the first of each measurement with
/// |firstOnly|) in the chosen order. |widths| (entry count + 1 values, or null) keeps each field's widest
/// value; |mostFields| (or null) the most fields on one line. False when the user cancels.
[[nodiscard]] bool WritePcmMeasurementList(UserInteraction* owner, FileStream& file, const MeasurementFieldList& list,
                                           std::vector<int>* widths, bool firstOnly, int* mostFields);

/// The same list for a 1553 stream, from the bus set of the link's B group (work file "1553.TMP").
/// False when the B group cannot be read or the user cancels.
[[nodiscard]] bool Write1553MeasurementList(UserInteraction* owner, FileStream& file, const MeasurementFieldList& list,
                                            std::vector<int>* widths, int* mostFields);

/// The measurement report of the loaded stream: into the text file |textFile|, into the workbook
/// (|writer| not null), or onto the open print job (both null). False when the list failed or was
/// cancelled.
[[nodiscard]] bool WriteMeasurementReport(UserInteraction* owner, FileStream* textFile, SpreadsheetWriter* writer,
                                          int fontSize, const MeasurementFieldList& list,
                                          const std::string& settingsFile);

}  // namespace vexa
