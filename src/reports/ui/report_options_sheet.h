// src/reports/ui/report_options_sheet.h: the Report Options sheet over the report keys of one settings file.
#pragma once

#include <string>

class QWidget;

namespace vexa {

/// Control ids of the sheet's pages.
inline constexpr int kRoptUseDefaultId = 508;
inline constexpr int kRoptLeftHeaderId = 509;
inline constexpr int kRoptRightHeaderId = 510;
inline constexpr int kRoptMeasurementTitleId = 519;
inline constexpr int kRoptSupercomId = 520;
inline constexpr int kRoptPcmTitleId = 507;
inline constexpr int kRoptPlotTitleId = 521;
inline constexpr int kRoptFrameTitleId = 511;
inline constexpr int kRoptStyleFirstId = 512;   // 512..514 report style 1..3
inline constexpr int kRoptDupEachId = 515;
inline constexpr int kRoptDupFirstId = 516;
inline constexpr int kRoptCompactId = 517;
inline constexpr int kRoptNoCompactId = 518;
inline constexpr int kRoptPageLocationId = 522;
inline constexpr int kRoptPageStringId = 523;
inline constexpr int kRoptPageDefaultId = 524;

/// Edits the section "Reports" of |file|; with an empty |file| the user first chooses between the
/// user INI file ("Default") and a report layout file ("File"). True when the sheet was applied with
/// changes.
bool EditReportOptions(QWidget* owner, const std::string& file);

}  // namespace vexa
