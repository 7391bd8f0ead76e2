// src/reports/ui/report_options_sheet.cpp: the Report Options sheet over the report keys of one settings file.
#include "reports/ui/report_options_sheet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "document/ui/ini_control_binding.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/report_header.h"
#include "reports/report_settings.h"
#include "reports/ui/report_generation_dialog.h"
#include "toolkit/file_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kHelpTopic = 25;

// One of the four title pages.
struct TitlePage {
    const char* name;
    const char* caption;
    int titleId;
    const char* titleKey;
    const char* defaultTitle;
    const char* leftKey;
    const char* rightKey;
};

const TitlePage kTitlePages[] = {
    {"ReportOptions1", "Measurement Report", kRoptMeasurementTitleId, "MesReptTitle", "Measurement Report",
     "MesReptLHdr", "MesReptRHdr"},
    {"ReportOptions2", "PCM Format Report", kRoptPcmTitleId, "PCMReptTitle", "PCM Stream Attributes Report",
     "PCMReptLHdr", "PCMReptRHdr"},
    {"ReportOptions3", "Calibration Plots", kRoptPlotTitleId, "PlotTitle", "Calibration Data Sheet", "PlotLHdr",
     "PlotRHdr"},
    {"ReportOptions4", "Major Frame Report Headers", kRoptFrameTitleId, "MFReptTitle", "PCM Major Frame Report",
     "MFReptLHdr", "MFReptRHdr"},
};

const char* const kPageLocations[] = {"No Page Numbers",          "Bottom Of Page - Left", "Bottom Of Page - Centered",
                                      "Bottom Of Page - Right",   "Top Of Page - Left",    "Top Of Page - Centered",
                                      "Top Of Page - Right"};

const std::string& Target()
{
    return TheReportLayoutSettings().optionsTargetPath;
}

template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(ControlName(id));
    return widget;
}

template <typename T>
T* Find(QWidget* page, int id)
{
    return page != nullptr ? page->findChild<T*>(ControlName(id)) : nullptr;
}

void BuildTitlePage(QWidget* page, const TitlePage& t)
{
    auto* layout = new QVBoxLayout(page);
    auto* title = new QGroupBox(QStringLiteral("Title"), page);
    auto* titleLayout = new QVBoxLayout(title);
    auto* edit = Named(new QPlainTextEdit(title), t.titleId);
    titleLayout->addWidget(edit);
    titleLayout->addWidget(Named(new QPushButton(QStringLiteral("Use Default"), title), kRoptUseDefaultId));
    layout->addWidget(title);
    auto* headers = new QGroupBox(QStringLiteral("Printed Reports"), page);
    auto* headersLayout = new QGridLayout(headers);
    headersLayout->addWidget(new QLabel(QStringLiteral("Left Header"), headers), 0, 0);
    headersLayout->addWidget(Named(new QLineEdit(headers), kRoptLeftHeaderId), 0, 1);
    headersLayout->addWidget(new QLabel(QStringLiteral("Right Header"), headers), 1, 0);
    headersLayout->addWidget(Named(new QLineEdit(headers), kRoptRightHeaderId), 1, 1);
    layout->addWidget(headers);
    if (t.titleId == kRoptMeasurementTitleId) {
        auto* supercom = new QGroupBox(QStringLiteral("Supercommutated Measurement Options"), page);
        auto* supercomLayout = new QVBoxLayout(supercom);
        auto* list = Named(new QComboBox(supercom), kRoptSupercomId);
        list->addItem(QStringLiteral("Show each location in report"));
        list->addItem(QStringLiteral("Show first location only in report"));
        supercomLayout->addWidget(list);
        layout->addWidget(supercom);
    }
}

bool InitTitlePage(QWidget* page, const TitlePage& t)
{
    const std::string& file = Target();
    IniToEdit(page, t.titleId, kSectionReports, t.titleKey, t.defaultTitle, file, 0);
    IniToEdit(page, kRoptLeftHeaderId, kSectionReports, t.leftKey, "", file, 0);
    IniToEdit(page, kRoptRightHeaderId, kSectionReports, t.rightKey, "", file, 0);
    if (auto* list = Find<QComboBox>(page, kRoptSupercomId)) {
        const int index = GetProfileInt(kSectionReports, "MFReptSC", 0, file);
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
        list->setEnabled(!ThePcmStream().is1553);
    }
    return true;
}

bool TitlePageCommand(QWidget* page, const PageCommand& command, const TitlePage& t)
{
    if (command.controlId == kRoptUseDefaultId && command.code == PageNotification::Clicked) {
        if (auto* edit = Find<QPlainTextEdit>(page, t.titleId))
            edit->setPlainText(QString::fromLatin1(t.defaultTitle));
        return true;
    }
    if (command.controlId == kRoptSupercomId)
        return command.code == PageNotification::SelectionChange;
    return WarnSemicolonOnEdit(command);
}

bool ApplyTitlePage(QWidget* page, const TitlePage& t)
{
    const std::string& file = Target();
    if (auto* list = Find<QComboBox>(page, kRoptSupercomId))
        (void)WriteProfileText(kSectionReports, "MFReptSC", FormatText("%d", list->currentIndex()).c_str(), file);
    EditToIni(page, t.titleId, kSectionReports, t.titleKey, file, 0);
    EditToIni(page, kRoptLeftHeaderId, kSectionReports, t.leftKey, file, 0);
    EditToIni(page, kRoptRightHeaderId, kSectionReports, t.rightKey, file, 0);
    return true;
}

void BuildFramePage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    const auto group = [&](const char* caption, std::initializer_list<std::pair<int, const char*>> buttons) {
        auto* box = new QGroupBox(QString::fromLatin1(caption), page);
        auto* boxLayout = new QVBoxLayout(box);
        for (const auto& [id, text] : buttons)
            boxLayout->addWidget(Named(new QRadioButton(QString::fromLatin1(text), box), id));
        layout->addWidget(box);
    };
    group("Report Style", {{512, "Grid style report, showing entire major frame."},
                           {513, "Grid style report. Display to depth of word location"},
                           {514, "Single row of cells. Subcommutated data listed by frame number."}});
    group("Multiple Measurements Assigned To Same Word",
          {{515, "Show each name assigned to the same word"},
           {516, "Don't show show each name. (Show only the first measurement assigned to each word. (Multiple "
                 "assignments noted by an '*')"}});
    group("Frame Options",
          {{517, "Compact Report - (remove blank lines in any frame that does not have a measurement assigned to it)"},
           {518, "Do Not Compact Report - (Frames without measurements assigned will appear as blank lines in "
                 "report)"}});
}

void Check(QWidget* page, int id, bool on)
{
    if (auto* button = Find<QRadioButton>(page, id)) {
        // A group may show no button checked: exclusivity is lifted while the state is set.
        button->setAutoExclusive(false);
        button->setChecked(on);
        button->setAutoExclusive(true);
    }
}

bool Checked(QWidget* page, int id)
{
    auto* button = Find<QRadioButton>(page, id);
    return button != nullptr && button->isChecked();
}

bool InitFramePage(QWidget* page)
{
    const std::string& file = Target();
    for (int id = 512; id <= 518; ++id)
        Check(page, id, false);
    const int style = GetProfileInt(kSectionReports, "MFReptStyle", 1, file);
    if (style >= 1 && style <= 3)
        Check(page, kRoptStyleFirstId + style - 1, true);
    Check(page, GetProfileInt(kSectionReports, "MFReptDupMes", 1, file) > 0 ? kRoptDupEachId : kRoptDupFirstId, true);
    Check(page, GetProfileInt(kSectionReports, "MFReptCompact", 1, file) > 0 ? kRoptCompactId : kRoptNoCompactId, true);
    return true;
}

bool ApplyFramePage(QWidget* page)
{
    const std::string& file = Target();
    for (int style = 1; style <= 3; ++style)
        if (Checked(page, kRoptStyleFirstId + style - 1))
            (void)WriteProfileText(kSectionReports, "MFReptStyle", FormatText("%d", style).c_str(), file);
    (void)WriteProfileText(kSectionReports, "MFReptDupMes", Checked(page, kRoptDupEachId) ? "1" : "0", file);
    (void)WriteProfileText(kSectionReports, "MFReptCompact", Checked(page, kRoptCompactId) ? "1" : "0", file);
    return true;
}

void BuildGeneralPage(QWidget* page)
{
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Page Number Location:"), page), 0, 0);
    auto* location = Named(new QComboBox(page), kRoptPageLocationId);
    for (const char* text : kPageLocations)
        location->addItem(QString::fromLatin1(text));
    layout->addWidget(location, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Page Number String:"), page), 1, 0);
    layout->addWidget(Named(new QLineEdit(page), kRoptPageStringId), 1, 1);
    layout->addWidget(Named(new QPushButton(QStringLiteral("Use Default"), page), kRoptPageDefaultId), 1, 2);
}

bool InitGeneralPage(QWidget* page)
{
    const std::string& file = Target();
    if (auto* location = Find<QComboBox>(page, kRoptPageLocationId)) {
        const int index = GetProfileInt(kSectionReports, "PNumLoc", 2, file);
        location->setCurrentIndex(index >= 0 && index < location->count() ? index : -1);
    }
    IniToEdit(page, kRoptPageStringId, kSectionReports, "PNumString", "Page ^", file, 0);
    return true;
}

bool GeneralPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.controlId == kRoptPageDefaultId && command.code == PageNotification::Clicked) {
        if (auto* edit = Find<QLineEdit>(page, kRoptPageStringId))
            edit->setText(QStringLiteral("Page ^"));
        return true;
    }
    if (command.controlId == kRoptPageLocationId)
        return command.code == PageNotification::SelectionChange;
    return WarnSemicolonOnEdit(command);
}

bool ApplyGeneralPage(QWidget* page)
{
    const std::string& file = Target();
    if (auto* location = Find<QComboBox>(page, kRoptPageLocationId))
        (void)WriteProfileText(kSectionReports, "PNumLoc", FormatText("%d", location->currentIndex()).c_str(), file);
    EditToIni(page, kRoptPageStringId, kSectionReports, "PNumString", file, 0);
    return true;
}

}  // namespace

bool EditReportOptions(QWidget* owner, const std::string& file)
{
    QtUserInteraction ui(owner);
    ReportLayoutSettings& settings = TheReportLayoutSettings();
    if (file.empty()) {
        const int choice = ui.ShowMessageWithCaptions(
            "Edit Report Layout Settings",
            "Do you want to edit your default report settings, or report settings that have been stored in a Report "
            "Layout File?\n\nDefault = Edit my default report settings\nFile = Edit report settings from a Report "
            "Layout File",
            kIconQuestion, {"Default", "File", "Cancel"});
        if (choice == 1) {
            settings.optionsTargetPath = Globals().iniPath;
        } else if (choice == 2) {
            std::string path = settings.optionsTargetPath;
            if (!SelectReportLayoutFile(owner, path, "Edit Report Layout File"))
                return false;
            settings.optionsTargetPath = path;
        } else {
            return false;
        }
    } else {
        settings.optionsTargetPath = file;
    }
    const std::string caption =
        "Report Options (" +
        (IsUserIniFile(settings.optionsTargetPath) ? std::string("Using default settings")
                                                   : PathFileName(settings.optionsTargetPath)) +
        ")";
    std::vector<SheetPage> pages;
    for (const TitlePage& t : kTitlePages)
        pages.push_back({{t.name, t.caption, [&t](QWidget* page) { BuildTitlePage(page, t); }},
                         [&t](QWidget* page) { return InitTitlePage(page, t); },
                         [&t](QWidget* page, const PageCommand& command) { return TitlePageCommand(page, command, t); },
                         [&t](QWidget* page) { return ApplyTitlePage(page, t); }});
    pages.push_back({{"ReportOptions5", "Major Frame Report Options", BuildFramePage}, InitFramePage,
                     [](QWidget*, const PageCommand& command) { return command.code == PageNotification::Clicked; },
                     ApplyFramePage});
    pages.push_back({{"ReportOptions6", "General Report Options", BuildGeneralPage}, InitGeneralPage,
                     GeneralPageCommand, ApplyGeneralPage});
    const std::string& user = Globals().iniPath;
    int page = GetProfileInt("PropSheet", "LastReptOpt", 0, user) + 1;
    const SheetResult result = ShowPropertySheet(owner, ui, caption, 0, &page, nullptr,
                                                 [&ui](QWidget*) { ShowHelpTopic(&ui, kHelpTopic); }, pages);
    (void)WriteProfileText("PropSheet", "LastReptOpt", FormatText("%d", page - 1).c_str(), user);
    (void)FlushProfile(settings.optionsTargetPath);
    return result == SheetResult::Changed;
}

}  // namespace vexa
