// src/reports/report_generator.h: one run of the chosen reports and delimited files to the chosen destination.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/user_interaction.h"
#include "reports/measurement_report.h"

namespace vexa {

/// The destinations of the Report Generation dialog, in list order.
enum class ReportTarget { ScreenXml = 0, FileXml = 1, ScreenText = 2, Printer = 3, FileText = 4 };
/// The texts of the destination list, in order.
[[nodiscard]] const char* ReportDestinationText(ReportTarget target);
/// The destination of an entry text (without regard to case); any other text prints.
[[nodiscard]] ReportTarget ReportTargetFromText(std::string_view text);

/// The screen copies of the two screen destinations.
inline constexpr const char* kScreenReportText = "Vexa9Report.txt";   // in the work folder
inline constexpr const char* kScreenReportXml = "Vexa9Report.xml";    // in the support-files folder

/// What the dialog asks of one run.
struct ReportRequest {
    std::string destination;
    bool pcmFormat = false;
    bool majorFrame = false;
    bool measurementList = false;
    bool delimitedMajorFrame = false;        // checked and enabled
    bool delimitedMeasurementList = false;   // checked and enabled
    std::string reportPath;
    std::string delimitedPath;
    int fontSize = 0;
    MeasurementFieldList fields;
};

/// What the run needs of the window that starts it.
struct ReportRunHooks {
    std::function<bool()> beginPrint;                  // the print dialog; true when a job was opened
    std::function<void(bool show)> busyPopup;          // shows (true) or closes the busy popup
    std::function<void(int next)> startPageAdvanced;   // the next starting page number, after a printed run
    std::function<void(const std::string& path)> showWorkbook;  // opens the screen workbook
    std::function<void(const std::string& path)> showText;      // opens the screen text file
    std::string supportFolder;                         // folder of the screen workbook (ending in '/')
};

/// Writes the delimited files, then the reports, as asked; a failure is shown once at the end
/// ("Error creating report\n\n%s"). Files are written beside their targets and put in place only when
/// everything written into them succeeded. True when nothing failed (also when the print dialog was
/// cancelled).
bool GenerateReports(UserInteraction* ui, const ReportRequest& request, const ReportRunHooks& hooks);

}  // namespace vexa
