// src/conversion/ui/calibration_reports_dialog.h: calibration data sheets printed from the conversion store,
// and the "Print Calibration Reports" dialog that prints several at once.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "toolkit/ui/qt_user_interaction.h"

class QAction;
class QLabel;
class QListWidget;

namespace vexa {

/// Control and command ids of the dialog (objectName "id<N>").
inline constexpr int kCalReportsTextId = 805;
inline constexpr int kCalReportsListId = 806;
inline constexpr int kCalReportsCloseId = 808;
inline constexpr int kCalReportsPrintId = 809;
inline constexpr int kCalReportsClearAllId = 810;
inline constexpr int kCalReportsSelectAllId = 811;
inline constexpr int kCalReportsLayoutTextId = 813;
inline constexpr int kCalReportsOpenLayoutId = 278;
inline constexpr int kCalReportsCloseLayoutId = 281;
inline constexpr int kCalReportsLayoutOptionsId = 28;

/// Prints the whole calibration data sheet of |name| (graph, fields, table, equation, statistics) on one
/// page of the open print job, numbered |page| (keeping the job's numbering when below 1), with the
/// report keys of |layoutFile|. Nothing when the measurement has no entry, fewer than 2 pairs or an
/// order of fit not below the number of pairs. True when a page was printed.
bool PrintCalibrationSheetFromStore(QWidget* window, const std::string& name, int page, const std::string& layoutFile);

/// The number the next run of calibration sheets starts its pages with (shared by the run).
[[nodiscard]] int& CalibrationStartPage();

/// The "Print Calibration Reports" dialog over the measurements whose conversion is a pair set that
/// defines a polynomial fit.
class CalibrationReportsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalibrationReportsDialog(QWidget* owner);
    /// Prints the sheets of the selected measurements after asking for the first page number.
    void PrintSelected();
    [[nodiscard]] const std::string& ReportLayoutFile() const { return layoutFile_; }

private:
    void BuildLayout();
    void BuildMenu();
    void OnOpenReportLayout();
    void OnCloseReportLayout();

    std::string layoutFile_;
    QtUserInteraction ui_;
    QListWidget* list_ = nullptr;
    QLabel* layoutText_ = nullptr;
    QAction* closeLayout_ = nullptr;
};

/// The "Print All Calibration Reports" command.
void PrintAllCalibrationReports(QWidget* owner);

}  // namespace vexa
