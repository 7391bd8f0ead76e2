// src/reports/report_header.h: the header, margins and page numbering that printed reports share.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The INI section of a report layout file (or of the user INI file) that holds the report keys.
inline constexpr const char* kSectionReports = "Reports";

/// Sets the text rectangle of the open print job by its paper orientation: landscape left 0.08 and top
/// 0.08, portrait left 0.1 and top 0.05, right and bottom at the edge. False, setting nothing, when no
/// job is open or the orientation is neither.
[[nodiscard]] bool SetReportMargins();

/// Page numbering of the open print job from section "Reports" of |settingsFile|: where (PNumLoc,
/// default 2) and the text (PNumString, default empty: the job's own), starting at |startPage| (1 when
/// below 1).
void SetReportPageNumbering(const std::string& settingsFile, int startPage);

/// The report header for the printer: ends the current page when anything was printed on it; the page
/// title from |titleKey| of section "Reports" of |settingsFile| (|defaultTitle| when the key is null or
/// missing; stored line breaks come back), the subtitle "TMATS File: <path>" (with |withFileLine| and a
/// file open) and "\nData Link: <name>" of the loaded stream, the left and right page headers from
/// their keys (null: none), left alignment and Courier of |fontSize| points when above 0.
void WriteReportHeader(const char* titleKey, const char* defaultTitle, const char* leftKey, const char* rightKey,
                       int fontSize, bool withFileLine, const std::string& settingsFile);

class SpreadsheetWriter;

/// The time the report headers show: the local clock, or what a test installs (empty: the clock).
void SetReportClock(std::function<std::tm()> clock);
[[nodiscard]] std::tm ReportNow();

/// The report title: |titleKey| of section "Reports" of |settingsFile| (|defaultTitle| when the key is
/// null or missing), stored line breaks restored.
[[nodiscard]] std::string ReportTitle(const char* titleKey, const char* defaultTitle, const std::string& settingsFile);

/// Writes |text| as it is to |file|, or prints it at the print position when |file| is null.
bool ReportWrite(FileStream* file, std::string_view text);

/// The report header written into a text file (|file| not null) or set up on the print job (null):
/// in a file, a rule of 79 '=' between blank lines when the file holds text already, then the title,
/// "\nDate: MM/DD/YYYY  Time: HH:MM:SS\n" and the subtitle ("TMATS File: <path>", "\nData Link:
/// <name>", "\n\n").
void WriteReportHeader(FileStream* file, const char* titleKey, const char* defaultTitle, const char* leftKey,
                       const char* rightKey, int fontSize, bool withFileLine, const std::string& settingsFile);

/// The report header as the first rows of the current worksheet of |writer|: page headers from the
/// keys, page-number footer, landscape, one merged bold row per title line (rows 1 to |titleRows| plus
/// the extra title lines repeat on every printed page), the file, data link and date rows, an empty row.
void WriteXmlReportHeader(SpreadsheetWriter& writer, const char* titleKey, const char* defaultTitle,
                          const char* leftKey, const char* rightKey, int titleRows, int fontSize, bool withFileLine,
                          const std::string& settingsFile);

/// Shows work file |name| with the program the system associates with it, when it holds anything.
void OpenReportFile(UserInteraction* ui, const char* name);

/// The starting page number of the next printed run: the print job's page number plus one.
[[nodiscard]] int NextStartingPageNumber();

}  // namespace vexa
