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

/// Command id of "Set Starting Page Number" in the menus of printing windows.
inline constexpr int kStartPageCommandId = 525;

/// Asks for the starting page number |page| ("Enter Starting Page Number", filled with it). False on
/// Cancel, |page| unchanged; a number below 1 shows message 161 and makes it 1.
bool AskStartingPageNumber(QWidget* owner, UserInteraction& ui, int& page);
/// The menu item 525 of |window| shows |page|: "&Set Starting Page Number (Current Page: %d)".
void SetStartPageMenuText(QWidget* window, int page);
/// After the last page of a run, before its print job ends: |page| becomes the page after the one being
/// printed and menu item 525 of |window| shows it.
void AdvanceStartPageMenuText(QWidget* window, int& page);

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
