// src/conversion/ui/view_plots_window.cpp: the "View Plots" window: the calibration curves of up to eight
// measurements in one graph, with their fits listed, printed with a legend.
#include "conversion/ui/view_plots_window.h"

#include <algorithm>

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "conversion/conversion_codes.h"
#include "conversion/graph_settings.h"
#include "conversion/ui/graph_attributes_dialog.h"
#include "conversion/ui/graph_painter.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "document/tmats_date_fields.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/report_header.h"
#include "reports/ui/report_options_sheet.h"
#include "resources/string_table.h"
#include "toolkit/print_engine.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/file_dialogs.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/print_job.h"
#include "toolkit/ui/selection_dialog.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// List columns. A fit of order 10 has eleven coefficients: all of them have a column.
enum PlotListColumn { kColName, kColDate, kColFit, kColRms, kColCorrelation, kColFirstCoefficient };
constexpr int kCoefficientColumns = kMaxFitOrder + 1;

std::string RowText(const QWidget* window, int row, int column)
{
    std::string text;
    ListViewGetText(window, kPlotsListId, row, column, &text);
    return text;
}

QPushButton* MakeButton(QWidget* parent, const char* text, int id)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QStringLiteral("id%1").arg(id));
    return button;
}

std::string CandidateDate(const std::string& name)
{
    return DateTimeDisplayText(PairSetValue(name, "CRT", ""));
}

QColor PlotColour(int plot)
{
    PlotAttributes entry;
    if (!GetPlotAttributes(plot, &entry))
        return Qt::black;
    return QColor(static_cast<int>(entry.color & 0xFF), static_cast<int>((entry.color >> 8) & 0xFF),
                  static_cast<int>((entry.color >> 16) & 0xFF));
}

}  // namespace

ViewPlotsWindow::ViewPlotsWindow(QWidget* owner, std::vector<std::string> candidates)
    : QDialog(owner), candidates_(std::move(candidates)), layoutFile_(Globals().iniPath), ui_(this)
{
    BuildLayout();
    BuildMenu();
    InitDialog();
}

void ViewPlotsWindow::BuildLayout()
{
    graph_ = new GraphArea(this, kPlotsGraphId);
    graph_->setMinimumSize(458, 200);
    graph_->SetPainter([this](QPainter& painter, const QRect& client) { DrawMultiplePlots(&painter, client, false); });
    list_ = new ListViewControl(this, kPlotsListId, kListSingleSelection);
    list_->SetNotifyHandler([this](ListNotification& note) { OnListNotify(note); });
    QPushButton* add = MakeButton(this, "Add", kPlotsAddId);
    QPushButton* edit = MakeButton(this, "Edit", kPlotsEditId);
    QPushButton* remove = MakeButton(this, "Delete", kPlotsDeleteId);
    QPushButton* attributes = MakeButton(this, "Edit Graph Attributes", kPlotsEditGraphId);
    QPushButton* print = MakeButton(this, "Print", kPlotsPrintId);
    connect(add, &QPushButton::clicked, this, &ViewPlotsWindow::OnAdd);
    connect(edit, &QPushButton::clicked, this, [this] { (void)SelectPlotMeasurement(ListViewSelection(this, kPlotsListId)); });
    connect(remove, &QPushButton::clicked, this, &ViewPlotsWindow::OnDelete);
    connect(attributes, &QPushButton::clicked, this, &ViewPlotsWindow::OnEditGraphAttributes);
    connect(print, &QPushButton::clicked, this, [this] { DrawMultiplePlots(nullptr, {}, true); });
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, edit, remove})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(attributes);
    buttons->addWidget(print);
    auto* grid = new QGridLayout(this);
    grid->addWidget(graph_, 0, 0, 1, 2);
    grid->addWidget(list_, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->setRowStretch(0, 2);
    grid->setRowStretch(1, 1);
}

void ViewPlotsWindow::BuildMenu()
{
    auto* bar = new QMenuBar(this);
    const auto command = [this](QMenu* menu, const char* text, int id, std::function<void()> run) {
        return AddMenuCommand(menu, text, id, this, std::move(run));
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    command(file, "Open Report Layout", kPlotsOpenLayoutId, [this] { OnOpenReportLayout(); });
    closeLayout_ = command(file, "Close Report Layout", kPlotsCloseLayoutId, [this] { OnCloseReportLayout(); });
    closeLayout_->setEnabled(false);
    command(file, "Print", kPlotsPrintId, [this] { DrawMultiplePlots(nullptr, {}, true); });
    command(file, "Close Window", kPlotsCloseId, [this] { CloseMultiPlot(); });
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    command(edit, "Add", kPlotsAddId, [this] { OnAdd(); });
    command(edit, "Edit", kPlotsEditId, [this] { (void)SelectPlotMeasurement(ListViewSelection(this, kPlotsListId)); });
    command(edit, "Delete", kPlotsDeleteId, [this] { OnDelete(); });
    command(edit, "Report Layout Options", kPlotsLayoutOptionsId, [this] { (void)EditReportOptions(this, layoutFile_); });
    command(edit, "Edit Graph Attributes", kPlotsEditGraphId, [this] { OnEditGraphAttributes(); });
    layout()->setMenuBar(bar);
}

void ViewPlotsWindow::InitDialog()
{
    const char* titles[] = {"Name", "Date", "Fit", "RMS", "Correlation"};
    for (int column = 0; column < kColFirstCoefficient; ++column)
        ListViewAddColumn(this, kPlotsListId, column, titles[column]);
    for (int j = 0; j < kCoefficientColumns; ++j)
        ListViewAddColumn(this, kPlotsListId, kColFirstCoefficient + j, FormatText("C%d", j));
    const std::string& ini = Globals().iniPath;
    for (int i = 0; i < kMaxPlotEntries && !ini.empty(); ++i) {
        const std::string name = GetProfileText(kSectionMultiPlot, FormatText("Mes%d", i).c_str(), "", ini);
        const std::string date = GetProfileText(kSectionMultiPlot, FormatText("Date%d", i).c_str(), "", ini);
        if (name.empty() || std::find(candidates_.begin(), candidates_.end(), name) == candidates_.end())
            continue;
        const int row = ListViewAddRow(this, kPlotsListId, -1, 0, 0, 0, name.c_str());
        LoadPlotEntry(name, date, row);
    }
    if (!ini.empty())
        LoadGraphAttributes(kSectionMultiPlot, ini);
    ShowMultiPlotTitle();
    UpdatePlotButtons();
    Repaint();
}

void ViewPlotsWindow::LoadPlotEntry(const std::string& name, const std::string& wantedDate, int slot)
{
    if (slot < 0 || slot >= kMaxPlotEntries)
        return;
    (void)LoadPairSetCurve(name, wantedDate, slots_[static_cast<std::size_t>(slot)]);
}

void ViewPlotsWindow::DrawMultiplePlots(QPainter* screen, const QRect& client, bool print)
{
    bool printing = false;
    if (print && BeginPrint(this) > 0) {
        printing = true;
        (void)SetReportMargins();
        WriteReportHeader(nullptr, "Multiple Item Calibration Plots", nullptr, nullptr, 10, true, layoutFile_);
        (void)SelectPrintFont("Arial", 8, 700);
    }
    double extent[4] = {0.0, 1.0, 0.0, 1.0};  // min X, max X, min Y, max Y
    for (const PairSetCurve& slot : slots_)
        for (std::size_t i = 0; i < slot.tm.size(); ++i) {
            const double values[2] = {slot.tm[i], slot.eu[i]};
            for (int axis = 0; axis < 2; ++axis) {
                if (values[axis] < extent[2 * axis])
                    extent[2 * axis] = values[axis];
                else if (values[axis] > extent[2 * axis + 1])
                    extent[2 * axis + 1] = values[axis];
            }
        }
    const double xs[2] = {extent[0], extent[1]};
    const double ys[2] = {extent[2], extent[3]};
    bool drawn = false;
    if (screen != nullptr || printing)
        drawn = DrawGraph(screen, client, printing ? 0.8 : 0.75, printing ? 0.4 : 0.75, "TM Value", "EU Value",
                          printing ? kGraphPlaceLeft : kGraphPlaceCentre, false, xs, ys);
    for (int slot = 0; slot < kMaxPlotEntries && slot < ListViewCount(this, kPlotsListId); ++slot)
        if (!slots_[static_cast<std::size_t>(slot)].tm.empty())
            FillSlotRow(slot, drawn);
    ListViewAutoSize(this, kPlotsListId);
    if (printing) {
        {
            BusyScope busy(this, -1, false);
            PrintPlotLegend();
        }
        (void)EndPrint(true);
    }
    ReleaseGraphDevice();
}

void ViewPlotsWindow::FillSlotRow(int slot, bool draw)
{
    PairSetCurve& curve = slots_[static_cast<std::size_t>(slot)];
    const int precision = Globals().floatPrecision;
    ListViewSetText(this, kPlotsListId, slot, kColDate, curve.date);
    ListViewSetTextF(this, kPlotsListId, slot, kColFit, "%d", curve.order);
    for (int j = 0; j < kCoefficientColumns; ++j)
        ListViewSetText(this, kPlotsListId, slot, kColFirstCoefficient + j, "");
    const PairSetFit fit = FitPairSet(curve, curve.order);
    if (!fit.fitted)
        return;  // no curve; the statistics keep their texts
    for (int j = 0; j <= curve.order; ++j)
        ListViewSetText(this, kPlotsListId, slot, kColFirstCoefficient + j, CoefficientText(fit.c[j], precision));
    if (draw)
        (void)DrawPlot(slot + 1, curve.tm, fit.fittedValues, true);
    ListViewSetTextF(this, kPlotsListId, slot, kColCorrelation, "%.*f", precision, fit.correlation);
    ListViewSetTextF(this, kPlotsListId, slot, kColRms, "%.*f", precision, fit.rms);
}

void ViewPlotsWindow::PrintPlotLegend()
{
    // The legend starts at 0.55 of the page, or under the graph's X title when that reaches lower.
    const int below = TheGraphSettings().graphBottom + CurrentPrintJob().lineHeight;
    const double top = std::max(0.55, PrintHeightFraction(below));
    (void)SetPrintMargins(-1.0, top, 1.0, -1.0);
    (void)SetPrintPosition(0.0, 0.0);
    (void)SelectPrintFont("Arial", 8, 0);
    (void)SetPrintAlignment(kPrintAlignLeft);
    const bool colours = !IsBlackAndWhitePrint();
    const auto bold = [](const std::string& text) { return SelectPrintFont("", 0, 700) && PrintPlainText(text); };
    const auto normal = [](const std::string& text) { return SelectPrintFont("", 0, 400) && PrintPlainText(text); };
    for (int row = 0; row < ListViewCount(this, kPlotsListId); ++row) {
        PlotAttributes entry;
        const PrintColor previous = colours && GetPlotAttributes(row + 1, &entry) ? SetPrintTextColor(entry.color)
                                                                                 : CurrentPrintJob().textColor;
        (void)bold(RowText(this, row, kColName));
        SetPrintTextColor(previous);
        (void)normal("\n\t");
        (void)bold("Date: ");
        (void)normal(RowText(this, row, kColDate));
        (void)bold("Fit: ");
        (void)normal(RowText(this, row, kColFit) + "\t");
        (void)bold("RMS: ");
        (void)normal(RowText(this, row, kColRms) + "\t");
        (void)bold("Correlation: ");
        (void)normal(RowText(this, row, kColCorrelation) + "\n\t");
        (void)SelectPrintFont("Arial", 0, 700);
        (void)PrintPlainText("EU = ");
        const int order = std::clamp(LeadingInteger(RowText(this, row, kColFit)), -1, kMaxFitOrder);
        for (int j = 0; j <= order; ++j) {
            (void)normal(RowText(this, row, kColFirstCoefficient + j) + (j >= 1 ? "X" : ""));
            if (j >= 2) {
                (void)SelectPrintFont("Arial", 6, 700);
                (void)PrintPlainText(FormatText("%d", j));
                (void)SelectPrintFont("Arial", 8, 400);
            }
            if (j < order)
                (void)PrintPlainText(" + ");
            if ((j + 1) % 4 == 0 && j < order)
                (void)PrintPlainText("\n\t");
        }
        (void)PrintPlainText("\n");
    }
}

bool ViewPlotsWindow::SelectPlotMeasurement(int row)
{
    if (row < 0 || row >= ListViewCount(this, kPlotsListId))
        return false;
    SelectionDialog dialog(this, 2, true);
    dialog.SetTitle("Select Measurement To Be Plotted");
    dialog.SetColumnTitle(0, "Measurement Name");
    dialog.SetColumnTitle(1, "Date");
    dialog.SetSortable(true);
    const std::string name = RowText(this, row, kColName);
    const std::string date = RowText(this, row, kColDate);
    int start = -1;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const std::string candidateDate = CandidateDate(candidates_[i]);
        dialog.AddRow(candidates_[i].c_str(), {candidateDate.c_str()});
        if (start < 0 && !name.empty() && !date.empty() && candidates_[i] == name && candidateDate == date)
            start = static_cast<int>(i);
    }
    const bool chosen = dialog.RunSingle(start) >= 0;
    if (chosen) {
        const std::string chosenName = dialog.GetText(-1, 0);
        const std::string chosenDate = dialog.GetText(-1, 1);
        ListViewSetText(this, kPlotsListId, row, kColName, chosenName);
        ListViewSetText(this, kPlotsListId, row, kColDate, chosenDate);
        LoadPlotEntry(chosenName, chosenDate, row);
    }
    Repaint();
    UpdatePlotButtons();
    return chosen;
}

void ViewPlotsWindow::OnAdd()
{
    const int rows = ListViewCount(this, kPlotsListId);
    if (rows >= kMaxPlotEntries)
        return;
    (void)ListViewInsertRow(this, kPlotsListId, -1, 0, 0, 0, "");
    if (!SelectPlotMeasurement(rows)) {
        ListViewDeleteRow(this, kPlotsListId, rows);
        slots_[static_cast<std::size_t>(rows)] = {};
        (void)ListViewSelect(this, kPlotsListId, rows - 1);
        Repaint();
        UpdatePlotButtons();
    }
}

void ViewPlotsWindow::OnDelete()
{
    const int row = ListViewSelection(this, kPlotsListId);
    if (row < 0 || row >= kMaxPlotEntries)
        return;
    if (DisplayErrorMessageCaption(&ui_, -83, "Delete this measurement from the plot?", kButtonsYesNo | kIconQuestion) !=
        Answer::Yes)
        return;
    ListViewDeleteRow(this, kPlotsListId, row);
    std::move(slots_.begin() + row + 1, slots_.end(), slots_.begin() + row);
    slots_.back() = {};
    const int rows = ListViewCount(this, kPlotsListId);
    (void)ListViewSelect(this, kPlotsListId, row < rows ? row : rows - 1);
    Repaint();
    UpdatePlotButtons();
}

void ViewPlotsWindow::OnEditGraphAttributes()
{
    std::string names;
    for (int i = 1; i <= kMaxPlotEntries; ++i)
        names += FormatText("Measurement #%d\n", i);
    if (!EditGraphAttributes(this, graph_, kMaxPlotEntries, names.c_str()))
        return;
    if (!Globals().iniPath.empty())
        (void)SaveGraphAttributes(kSectionMultiPlot, Globals().iniPath);
    Repaint();
}

void ViewPlotsWindow::OnOpenReportLayout()
{
    std::string path = layoutFile_ == Globals().iniPath ? std::string() : layoutFile_;
    if (ChooseOpenFile(this, path, "Open Report Layout", "Report Layout Files (*.rpt)\n*.rpt\nAll Files (*.*)\n*.*\n", 1,
                       kFileHideReadOnly | kFilePathMustExist | kFileMustExist) == 0 ||
        path.empty())
        return;
    layoutFile_ = path;
    ShowMultiPlotTitle();
    closeLayout_->setEnabled(true);
}

void ViewPlotsWindow::OnCloseReportLayout()
{
    layoutFile_ = Globals().iniPath;
    ShowMultiPlotTitle();
    closeLayout_->setEnabled(false);
}

void ViewPlotsWindow::OnListNotify(ListNotification& note)
{
    (void)ListViewNotify(this, note, kPlotsListId, kPlotsAddId, kPlotsEditId, kPlotsDeleteId, kMaxPlotEntries);
}

void ViewPlotsWindow::UpdatePlotButtons()
{
    list_->setEnabled(ListViewCount(this, kPlotsListId) > 0);
    ListViewUpdateButtons(this, kPlotsListId, kPlotsAddId, kPlotsEditId, kPlotsDeleteId, kMaxPlotEntries);
}

void ViewPlotsWindow::ShowMultiPlotTitle()
{
    std::string title = "View Plots";
    if (!EqualNoCase(layoutFile_, Globals().iniPath)) {
        const std::size_t slash = layoutFile_.find_last_of('/');
        title += " (" + layoutFile_.substr(slash == std::string::npos ? 0 : slash + 1) + ")";
    }
    setWindowTitle(ShownToQt(title));
}

void ViewPlotsWindow::Repaint()
{
    // The name of each row is shown in the colour of its plot.
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        list_->topLevelItem(row)->setForeground(kColName, PlotColour(row + 1));
    DrawMultiplePlots(nullptr, {}, false);  // the list shows the fits also while the graph is hidden
    graph_->update();
}

void ViewPlotsWindow::CloseMultiPlot()
{
    const std::string& ini = Globals().iniPath;
    if (!ini.empty()) {
        for (int i = 0; i < kMaxPlotEntries; ++i) {
            (void)WriteProfileText(kSectionMultiPlot, FormatText("Mes%d", i).c_str(), nullptr, ini);
            (void)WriteProfileText(kSectionMultiPlot, FormatText("Date%d", i).c_str(), nullptr, ini);
        }
        int k = 0;
        for (int row = 0; row < ListViewCount(this, kPlotsListId); ++row) {
            const std::string name = RowText(this, row, kColName);
            if (name.empty())
                continue;
            (void)WriteProfileText(kSectionMultiPlot, FormatText("Mes%d", k).c_str(), name.c_str(), ini);
            const std::string date = RowText(this, row, kColDate);
            if (!date.empty())
                (void)WriteProfileText(kSectionMultiPlot, FormatText("Date%d", k).c_str(), date.c_str(), ini);
            ++k;
        }
        (void)FlushProfile(ini);
    }
    done(0);
}

void ViewPlotsWindow::reject()
{
    CloseMultiPlot();
}

void ViewMultiplePlots(QWidget* owner)
{
    QtUserInteraction ui(owner);
    std::vector<std::string> candidates;
    {
        BusyScope busy(owner, -1, false);
        candidates = PolynomialPairSetNames();
    }
    if (candidates.empty()) {
        (void)DisplayMessage(&ui,
                             "There are no measurements that are defined as Pair Sets (with \"defining polynomial fit\" "
                             "option set)",
                             kCaptionVexa, kIconInformation);
        return;
    }
    ViewPlotsWindow window(owner, std::move(candidates));
    window.exec();
}

}  // namespace vexa
