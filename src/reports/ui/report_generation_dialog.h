// src/reports/ui/report_generation_dialog.h: the "Report Generation" dialog over the loaded stream.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "reports/measurement_report.h"
#include "reports/report_generator.h"
#include "reports/report_settings.h"
#include "toolkit/ui/qt_user_interaction.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vexa {

/// Control and command ids of the dialog.
inline constexpr int kRptEditOptionsId = 28;
inline constexpr int kRptGenerateId = 270;
inline constexpr int kRptOpenLayoutId = 278;
inline constexpr int kRptSaveLayoutId = 279;
inline constexpr int kRptSaveLayoutAsId = 280;
inline constexpr int kRptCloseLayoutId = 281;
inline constexpr int kRptPcmFormatId = 282;
inline constexpr int kRptMajorFrameId = 283;
inline constexpr int kRptMeasurementsId = 284;
inline constexpr int kRptDestinationId = 285;
inline constexpr int kRptFontSizeId = 286;
inline constexpr int kRptFieldListId = 287;
inline constexpr int kRptSortId = 288;
inline constexpr int kRptDelimitedMajorFrameId = 291;
inline constexpr int kRptDelimitedMeasurementsId = 292;
inline constexpr int kRptReportBrowseId = 293;
inline constexpr int kRptReportPathId = 294;
inline constexpr int kRptDelimitedBrowseId = 295;
inline constexpr int kRptDelimitedPathId = 296;
inline constexpr int kRptStartPageId = 525;
inline constexpr int kRptCloseId = 808;
inline constexpr int kRptClearAllId = 810;
inline constexpr int kRptSelectAllId = 811;
inline constexpr int kRptHelpId = 55;

/// The open-file dialog for a report layout file ("Open Report Layout File" when |title| is empty),
/// starting from |path| unless that is empty or the user INI file. True, with |path| replaced, when
/// a file was chosen.
bool SelectReportLayoutFile(QWidget* owner, std::string& path, const std::string& title);

/// Runs the dialog modally over |owner|; answers 1 after Close.
int ShowReportGeneration(QWidget* owner);

class ReportGenerationDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportGenerationDialog(QWidget* owner);
    ~ReportGenerationDialog() override;

    /// Replaces the layout file choosers (tests cannot answer the file dialogs).
    void SetLayoutFileChoosers(std::function<bool(std::string&)> open, std::function<bool(std::string&)> saveAs);
    /// Replaces the print dialog and the viewers of the screen copies (tests).
    void SetRunHooks(ReportRunHooks hooks) { runHooks_ = std::move(hooks); }
    /// What a run would be asked now.
    [[nodiscard]] ReportRequest Request() const;
    [[nodiscard]] ReportLayoutFiles& LayoutFiles() { return *files_; }
    [[nodiscard]] QAction* MenuAction(int id) const;

    /// The dialog's Close: the choices are stored and the layout file is closed.
    void done(int result) override;

private:
    void BuildControls();
    void BuildMenu();
    void LoadChoices();
    void UpdateReportControls();
    void UpdateDelimitedControls();
    void UpdateLayoutState();
    void OnGenerate();
    void OnBrowse(int editId);
    void OnStartPage();
    void OnReportOptions();
    void SetAllFields(bool selected);
    [[nodiscard]] MeasurementFieldList Fields() const;
    void LoadFieldSelection(const std::string& file);
    void SaveFieldSelection(const std::string& file) const;

    QtUserInteraction ui_;
    bool is1553_ = false;
    MeasurementFieldList fieldList_;
    std::unique_ptr<ReportLayoutFiles> files_;
    std::function<bool(std::string&)> chooseOpen_;
    std::function<bool(std::string&)> chooseSaveAs_;
    ReportRunHooks runHooks_;
    QCheckBox* pcmFormat_ = nullptr;
    QCheckBox* majorFrame_ = nullptr;
    QCheckBox* measurements_ = nullptr;
    QCheckBox* delimitedMajorFrame_ = nullptr;
    QCheckBox* delimitedMeasurements_ = nullptr;
    QComboBox* destination_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    QComboBox* sort_ = nullptr;
    QLineEdit* reportPath_ = nullptr;
    QLineEdit* delimitedPath_ = nullptr;
    QListWidget* fields_ = nullptr;
    QPushButton* startPage_ = nullptr;
    QPushButton* generate_ = nullptr;
    QPushButton* reportBrowse_ = nullptr;
    QPushButton* delimitedBrowse_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    bool closing_ = false;
};

}  // namespace vexa
