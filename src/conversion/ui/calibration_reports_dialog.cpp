// src/conversion/ui/calibration_reports_dialog.cpp: calibration data sheets printed from the conversion store,
// and the "Print Calibration Reports" dialog that prints several at once.
#include "conversion/ui/calibration_reports_dialog.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/calibration_sheet.h"
#include "conversion/graph_settings.h"
#include "conversion/pair_set_curves.h"
#include "conversion/ui/graph_painter.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "pcm/bit_mask_text.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/report_header.h"
#include "reports/ui/report_options_sheet.h"
#include "resources/string_table.h"
#include "toolkit/print_engine.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/file_dialogs.h"
#include "toolkit/ui/print_job.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// The word size the full-range curve assumes for a measurement that is not placed in the stream.
int CurveBits(const std::string& name)
{
    const int bits = MeasurementBitCount(name);
    if (bits != 0 || Globals().iniPath.empty())
        return bits;
    return GetProfileInt(Globals().sectionName.c_str(), "CurveDefBits", 16, Globals().iniPath);
}

// Sets the graph limits of a sheet and, with the full-range curve, fills its points.
void SetSheetLimits(const CalibrationSheet& sheet, std::vector<double>& curveX, std::vector<double>& curveY)
{
    int method = 0;
    GetGraphLimits(&method, nullptr, nullptr, nullptr, nullptr);
    if (method == kScaleUseMinMax || method == kScaleAutoX)
        SetFixedGraphLimits(method, 0.0, 0.0, sheet.euMin, sheet.euMax);
    double count = 0.0, first = 0.0;
    if (Globals().curveAllPairs != 0 && FullRangeCurveExtent(CurveBits(sheet.name), "INT", count, first)) {
        SetFixedGraphLimits(kScaleUseMinMax, first, first + count, PolyValue(first, sheet.fit.c, sheet.order),
                            PolyValue(first + count, sheet.fit.c, sheet.order));
        if (sheet.fit.fitted)
            FullRangeCurvePoints(sheet.fit.c, sheet.order, count, first, curveX, curveY);
    }
}

QPushButton* MakeButton(QWidget* parent, const char* text, int id)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QStringLiteral("id%1").arg(id));
    return button;
}

}  // namespace

int& CalibrationStartPage()
{
    static int page = 1;
    return page;
}

bool AskStartingPageNumber(QWidget* owner, UserInteraction& ui, int& page)
{
    int entered = page;
    if (EnterInteger(owner, 0, entered, "Enter Starting Page Number") != 1)
        return false;
    if (entered < 1) {
        (void)DisplayErrorMessage(&ui, 161, kCaptionIllegalValueEntered, kIconInformation, 0);
        entered = 1;
    }
    page = entered;
    return true;
}

void SetStartPageMenuText(QWidget* window, int page)
{
    if (auto* item = window ? window->findChild<QAction*>(QStringLiteral("id%1").arg(kStartPageCommandId)) : nullptr)
        item->setText(ToQt(FormatText("&Set Starting Page Number (Current Page: %d)", page)));
}

void AdvanceStartPageMenuText(QWidget* window, int& page)
{
    page = GetPrintPageNumber() + 1;
    SetStartPageMenuText(window, page);
}

bool PrintCalibrationSheetFromStore(QWidget* window, const std::string& name, int page, const std::string& layoutFile)
{
    CalibrationSheet sheet;
    if (!CurrentPrintJob().open || !LoadCalibrationSheet(name, sheet))
        return false;
    (void)SetReportMargins();
    if (page >= 1)
        SetReportPageNumbering(layoutFile, page);
    WriteReportHeader("PlotTitle", "Calibration Data Sheet", "PlotLHdr", "PlotRHdr", 10, true, layoutFile);
    (void)SelectPrintFont("Arial", 8, 700);
    std::vector<double> curveX, curveY;
    SetSheetLimits(sheet, curveX, curveY);
    const std::string yTitle = sheet.units.empty() ? std::string("EU Value") : sheet.units;
    const bool sorted = Globals().prsSort != 0;
    if (DrawGraph(nullptr, {}, 0.5, 0.4, "TM Value", yTitle.c_str(), kGraphPlaceRight, false, sheet.curve.tm,
                  sheet.curve.eu)) {
        (void)DrawPlot(1, sheet.curve.tm, sheet.curve.eu, sorted);
        if (!curveX.empty())
            (void)DrawPlot(2, curveX, curveY, false);
        else if (sheet.fit.fitted)
            (void)DrawPlot(2, sheet.curve.tm, sheet.fit.fittedValues, sorted);
    }
    ReleaseGraphDevice();
    sheet.graphBottom = TheGraphSettings().graphBottom;
    double maxX = 0.0;
    GetGraphLimits(nullptr, nullptr, &maxX, nullptr, nullptr);
    QtUserInteraction ui(window);
    {
        BusyScope busy(window, 1, false);
        (void)PrintCalibrationReportPage(&ui, sheet, maxX);
    }
    return EndPrintPage(false);
}

CalibrationReportsDialog::CalibrationReportsDialog(QWidget* owner)
    : QDialog(owner), layoutFile_(Globals().iniPath), ui_(this)
{
    setWindowTitle(QStringLiteral("Print Calibration Reports"));
    BuildLayout();
    BuildMenu();
    for (const std::string& name : PolynomialPairSetNames())
        list_->addItem(ToQt(name));
}

void CalibrationReportsDialog::BuildLayout()
{
    auto* text = new QLabel(QStringLiteral("The following measurements are defined with the \"Pair Sets\" EU conversion "
                                           "type, used to define a polynomial curve fit:"),
                            this);
    text->setObjectName(QStringLiteral("id%1").arg(kCalReportsTextId));
    text->setWordWrap(true);
    auto* group = new QGroupBox(QStringLiteral("Select Measurements To Report"), this);
    list_ = new QListWidget(group);
    list_->setObjectName(QStringLiteral("id%1").arg(kCalReportsListId));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    (new QVBoxLayout(group))->addWidget(list_);
    layoutText_ = new QLabel(QStringLiteral("Report Layout File: (None)"), this);
    layoutText_->setObjectName(QStringLiteral("id%1").arg(kCalReportsLayoutTextId));
    QPushButton* print = MakeButton(this, "Print Calibration Reports For Selected Measurements", kCalReportsPrintId);
    QPushButton* close = MakeButton(this, "Close", kCalReportsCloseId);
    QPushButton* all = MakeButton(this, "Select All", kCalReportsSelectAllId);
    QPushButton* none = MakeButton(this, "Clear All", kCalReportsClearAllId);
    connect(print, &QPushButton::clicked, this, &CalibrationReportsDialog::PrintSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(all, &QPushButton::clicked, list_, &QListWidget::selectAll);
    connect(none, &QPushButton::clicked, list_, &QListWidget::clearSelection);
    auto* selection = new QHBoxLayout;
    selection->addWidget(all);
    selection->addWidget(none);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(group);
    layout->addLayout(selection);
    layout->addWidget(layoutText_);
    layout->addLayout(buttons);
}

void CalibrationReportsDialog::BuildMenu()
{
    auto* bar = new QMenuBar(this);
    const auto command = [this](QMenu* menu, const char* text, int id, std::function<void()> run) {
        return AddMenuCommand(menu, text, id, this, std::move(run));
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    command(file, "&Open Report Layout", kCalReportsOpenLayoutId, [this] { OnOpenReportLayout(); });
    closeLayout_ = command(file, "&Close Report Layout", kCalReportsCloseLayoutId, [this] { OnCloseReportLayout(); });
    closeLayout_->setEnabled(false);
    command(file, "&Print All Reports", kCalReportsPrintId, [this] { PrintSelected(); });
    command(file, "&Close Window", kCalReportsCloseId, [this] { reject(); });
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    command(edit, "&Report Layout Options", kCalReportsLayoutOptionsId,
            [this] { (void)EditReportOptions(this, layoutFile_); });
    command(edit, "&Select All", kCalReportsSelectAllId, [this] { list_->selectAll(); });
    command(edit, "&Clear All", kCalReportsClearAllId, [this] { list_->clearSelection(); });
    layout()->setMenuBar(bar);
}

void CalibrationReportsDialog::OnOpenReportLayout()
{
    std::string path;
    if (ChooseOpenFile(this, path, "Open Report Layout", "Report Layout Files (*.rpt)\n*.rpt\nAll Files (*.*)\n*.*\n", 1,
                       kFileHideReadOnly | kFilePathMustExist | kFileMustExist) == 0 ||
        path.empty())
        return;
    layoutFile_ = path;
    const std::size_t slash = path.find_last_of('/');
    layoutText_->setText(ShownToQt(FormatText("Report Layout File: %s", path.substr(slash == std::string::npos ? 0 : slash + 1).c_str())));
    closeLayout_->setEnabled(true);
}

void CalibrationReportsDialog::OnCloseReportLayout()
{
    layoutFile_ = Globals().iniPath;
    layoutText_->setText(QStringLiteral("Report Layout File: (None)"));
    closeLayout_->setEnabled(false);
}

void CalibrationReportsDialog::PrintSelected()
{
    std::vector<std::string> names;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected())
            names.push_back(FromQt(list_->item(row)->text()));
    if (names.empty()) {
        (void)ShowMessage(&ui_, "Vexa-9", "There are no calibration reports to print, or none are selected.",
                          kButtonsOk | kIconInformation);
        return;
    }
    if (ShowMessage(&ui_, "Print Reports",
                    FormatText("This function will print calibration reports for %d measurements.\n\nContinue?",
                               static_cast<int>(names.size())),
                    kButtonsYesNo | kIconQuestion) != Answer::Yes)
        return;
    int& page = CalibrationStartPage();
    for (;;) {
        int entered = page;
        if (EnterInteger(this, 0, entered, "Enter Starting Page Number") != 1)
            return;
        if (entered >= 1) {
            page = entered;
            break;
        }
        (void)DisplayErrorMessage(&ui_, 161, kCaptionIllegalValueEntered, kIconInformation, 0);
    }
    if (BeginPrint(this) == 0)
        return;
    // Consecutive page numbers from the one entered; the next run starts after the last page printed.
    for (std::size_t i = 0; i < names.size(); ++i)
        (void)PrintCalibrationSheetFromStore(this, names[i], i == 0 ? page : GetPrintPageNumber(), layoutFile_);
    page = GetPrintPageNumber();
    (void)EndPrint(true);
}

void PrintAllCalibrationReports(QWidget* owner)
{
    CalibrationReportsDialog dialog(owner);
    dialog.exec();
}

}  // namespace vexa
