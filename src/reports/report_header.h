// src/reports/report_header.h: the header, margins and page numbering that printed reports share.
#pragma once

#include <string>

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

}  // namespace vexa
