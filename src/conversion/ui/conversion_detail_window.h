// src/conversion/ui/conversion_detail_window.h: the modeless window beside the data conversion sheet that edits
// the values of the selected conversion type (pair sets, coefficients, derived, discrete, voice, video, time
// words, other processing).
#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QPoint>

#include "conversion/conversion_details.h"
#include "conversion/curve_fit.h"
#include "platform/user_interaction.h"

class QCloseEvent;
class QPainter;

namespace vexa {

/// The template of the type shown on the sheet's telemetry page ("PairSets", "coefficients", ...); empty
/// when the type has no detail window.
[[nodiscard]] std::string ConversionDetailTemplate();

/// The detail window of one template over the measurement being edited.
class ConversionDetailWindow : public QDialog {
    Q_OBJECT
public:
    ConversionDetailWindow(QWidget* sheet, std::string templateName, std::string typeText, UserInteraction& ui);

    [[nodiscard]] const std::string& TemplateName() const { return template_; }
    /// Shows |details| in the controls.
    void Fill(const ConversionDetails& details);
    /// The values the controls hold.
    [[nodiscard]] ConversionDetails Collect() const;
    /// The curve fit form's fitted polynomial; false in the plain form or without a fit.
    [[nodiscard]] bool FittedCoefficients(int* order, FitCoefficients* c) const;
    /// The curve fit form without a fit: why the pairs give none, as the graph shows it; empty with a fit.
    [[nodiscard]] const std::string& FitProblem() const { return fitProblem_; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildPairSets();
    void BuildCoefficients(bool negative);
    void BuildDerived();
    void BuildDiscrete();
    void BuildVoiceVideo(bool voice);
    void BuildTimeWord(int id, int entries);
    void BuildOther();
    void Hook();
    void Changed();
    void EnableCommand(int id, bool enabled);
    void OnCommand(int id);
    void UpdateButtons();
    void SelectOrderOfFit(const std::string& order);
    [[nodiscard]] int MaxDiscreteRows() const;
    int EditPairSetRow(bool add);
    int EditCoefficientRow();
    int EditDiscreteRow();
    void EditListBoxEntry(int listId);
    void SortPairSets();
    void RecalculateFit();
    [[nodiscard]] int ShowStoredCoefficients();
    void DrawCalibration(QPainter& painter, const QRect& client);
    void DrawCalibrationPlots();
    void PrintGraph();
    [[nodiscard]] int CurveBits() const;
    void RenumberRows(int listId, bool terms);
    bool DeleteSelectedRow(int listId);

    void SetDetailWindowTitle();

    std::string template_;
    std::string type_;
    std::string layoutFile_;  // the report layout file in use: the user INI file unless one is open
    UserInteraction& ui_;
    bool filling_ = false;
    // The curve fit form: the pairs as numbers, the order and the fit drawn.
    std::vector<double> tm_, eu_, fittedValues_;
    FitCoefficients c_{};
    int order_ = 1;
    bool fitted_ = false;
    std::string fitProblem_;  // why there is no fit, for the graph
    // The series plot: on only with a fit; the zero and cal counts and the curve's values there.
    bool series_ = false;
    std::vector<double> seriesX_{0.0, 0.0}, seriesY_{0.0, 0.0};
    double euMin_ = 0.0, euMax_ = 0.0;  // the EU range of the last fit
    std::vector<double> curveX_, curveY_;  // the full-range curve, when it is drawn
};

/// The detail window state for a sheet being filled: no window, no template, details hidden; the plot
/// flag from the user's WantsPlot setting.
void ResetConversionDetails(UserInteraction* ui);

/// The pair set's PS1 in the scratch decides the form of its window: "Y" the curve fit form, "N" the
/// plain one; anything else leaves the choice as it is.
void LoadPairSetFitFlag(const std::string& name);

/// Shows, hides or resets the detail window as the telemetry page's button 384 asks: with neither flag
/// the details are hidden and the button enabled when the type has a window; |toggle| switches between
/// shown and hidden; |create| opens the window when it is shown and does not exist.
void ToggleConversionDetails(bool toggle, bool create);

/// Replaces the window when the type's template changed (saving the old window's values first with
/// |save|) and opens it when details are shown. 1 when the template changed.
int OpenConversionDetailWindow(bool save);

/// Fills the open window again from the scratch.
void RefillConversionDetailWindow();

/// Writes the open window's values into the scratch; true without a window.
[[nodiscard]] bool SaveConversionDetailWindow();

/// Destroys the window (the end of the sheet).
void DestroyConversionDetailWindow();

/// The Print Graph button of |window| and its menu item show the page number |page|.
void SetPrintGraphPageText(QWidget* window, int page);

/// The window while it exists, else null.
[[nodiscard]] ConversionDetailWindow* TheConversionDetailWindow();

}  // namespace vexa
