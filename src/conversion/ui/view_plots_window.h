// src/conversion/ui/view_plots_window.h: the "View Plots" window: the calibration curves of up to eight
// measurements in one graph, with their fits listed, printed with a legend.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <QDialog>

#include "conversion/pair_set_curves.h"
#include "toolkit/ui/qt_user_interaction.h"

class QAction;
class QPainter;
class QPushButton;

namespace vexa {

class GraphArea;
class ListViewControl;
struct ListNotification;

/// Control and command ids of the window (objectName "id<N>").
inline constexpr int kPlotsGraphId = 494;
inline constexpr int kPlotsEditGraphId = 495;
inline constexpr int kPlotsListId = 806;
inline constexpr int kPlotsAddId = 800;
inline constexpr int kPlotsEditId = 801;
inline constexpr int kPlotsDeleteId = 802;
inline constexpr int kPlotsCloseId = 808;
inline constexpr int kPlotsPrintId = 809;
inline constexpr int kPlotsOpenLayoutId = 278;
inline constexpr int kPlotsCloseLayoutId = 281;
inline constexpr int kPlotsLayoutOptionsId = 28;

/// The most measurements plotted together.
inline constexpr int kMaxPlotEntries = 8;
/// The user INI section of the window's choices and graph attributes.
inline constexpr const char* kSectionMultiPlot = "MultiPlot";

/// The window of one ViewMultiplePlots run over the candidate measurements.
class ViewPlotsWindow : public QDialog {
    Q_OBJECT
public:
    ViewPlotsWindow(QWidget* owner, std::vector<std::string> candidates);

    /// Lets the user choose the measurement of list row |row|; true when one was chosen.
    bool SelectPlotMeasurement(int row);
    /// Draws the graph of every slot with points (on |screen|, or with |print| into a print job that it
    /// begins and ends) and fills the list with the fits.
    void DrawMultiplePlots(QPainter* screen, const QRect& client, bool print);
    /// Stores the rows in section "MultiPlot" and ends the window.
    void CloseMultiPlot();
    [[nodiscard]] GraphArea* Graph() const { return graph_; }
    [[nodiscard]] const std::string& ReportLayoutFile() const { return layoutFile_; }

public slots:
    void reject() override;

private:
    void BuildLayout();
    void BuildMenu();
    void InitDialog();
    void LoadPlotEntry(const std::string& name, const std::string& wantedDate, int slot);
    void OnListNotify(ListNotification& note);
    void OnAdd();
    void OnDelete();
    void OnEditGraphAttributes();
    void OnOpenReportLayout();
    void OnCloseReportLayout();
    void PrintPlotLegend();
    void UpdatePlotButtons();
    void ShowMultiPlotTitle();
    void Repaint();
    void FillSlotRow(int slot, bool draw);

    std::vector<std::string> candidates_;
    std::array<PairSetCurve, kMaxPlotEntries> slots_;
    std::string layoutFile_;
    QtUserInteraction ui_;
    GraphArea* graph_ = nullptr;
    ListViewControl* list_ = nullptr;
    QAction* closeLayout_ = nullptr;
};

/// The "Display Plots For Multiple Measurements" command: the window over the measurements whose
/// conversion is a pair set defining a polynomial fit; a message instead when there are none.
void ViewMultiplePlots(QWidget* owner);

}  // namespace vexa
