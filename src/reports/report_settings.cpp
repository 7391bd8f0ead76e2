// src/reports/report_settings.cpp: report layout settings (ReportLayoutSettings), their keys and the layout files.
#include "reports/report_settings.h"

#include <filesystem>
#include <system_error>

#include "document/app_globals.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/report_header.h"
#include "toolkit/file_helpers.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr const char* kWorkingCopyName = "[vexa]REPTLAYOUT.RPT";

std::string FieldKey(bool is1553, std::size_t entry)
{
    return FormatText(is1553 ? "M1553%d" : "M%d", static_cast<int>(entry));
}

}  // namespace

ReportLayoutSettings& TheReportLayoutSettings()
{
    static ReportLayoutSettings settings;
    return settings;
}

void ResetReportLayoutSettings()
{
    TheReportLayoutSettings() = ReportLayoutSettings{};
}

std::string ActiveReportSettingsPath()
{
    const std::string& active = TheReportLayoutSettings().activeSettingsPath;
    return active.empty() ? Globals().iniPath : active;
}

const std::array<ReportLayoutKey, 18>& ReportLayoutKeys()
{
    static const std::array<ReportLayoutKey, 18> keys = {{
        {"MesReptTitle", "Measurement Report"},
        {"MesReptLHdr", ""},
        {"MesReptRHdr", ""},
        {"MFReptSC", "0"},
        {"PCMReptTitle", "PCM Stream Attributes Report"},
        {"PCMReptLHdr", ""},
        {"PCMReptRHdr", ""},
        {"MFReptTitle", "PCM Major Frame Report"},
        {"MFReptLHdr", ""},
        {"MFReptRHdr", ""},
        {"MFReptStyle", "1"},
        {"MFReptDupMes", "1"},
        {"MFReptCompact", "1"},
        {"PlotTitle", "Calibration Data Sheet"},
        {"PlotLHdr", ""},
        {"PlotRHdr", ""},
        {"PNumLoc", "2"},
        {"PNumString", "Page ^"},
    }};
    return keys;
}

std::string ReportLayoutWorkingCopyPath()
{
    return WorkFilePath("%s", kWorkingCopyName);
}

bool IsUserIniFile(const std::string& path)
{
    return EqualNoCase(path, Globals().iniPath);
}

std::string ReportGenerationCaption(const std::string& activePath, const std::string& openLayoutPath)
{
    if (activePath.empty() || IsUserIniFile(activePath))
        return "Report Generation";
    // The working copy has a fixed name: the caption names the layout file it stands for.
    const std::string& shown = openLayoutPath.empty() ? activePath : openLayoutPath;
    return "Report Generation (" + PathFileName(shown) + ")";
}

int LoadReportFieldSelection(const std::string& file, bool is1553, std::vector<bool>& selected, int sortCount)
{
    for (std::size_t i = 0; i < selected.size(); ++i)
        selected[i] = GetProfileInt(kSectionReports, FieldKey(is1553, i).c_str(), 0, file) != 0;
    const int sort = GetProfileInt(kSectionReports, "MesRptSort", 0, file);
    return sort >= 0 && sort < sortCount ? sort : 0;
}

void SaveReportFieldSelection(const std::string& file, bool is1553, const std::vector<bool>& selected, int sort)
{
    for (std::size_t i = 0; i < selected.size(); ++i)
        (void)WriteProfileText(kSectionReports, FieldKey(is1553, i).c_str(), selected[i] ? "1" : "0", file);
    (void)WriteProfileText(kSectionReports, "MesRptSort", FormatText("%d", sort).c_str(), file);
}

void WriteReportLayoutDefaults(const std::string& file)
{
    const std::string& user = Globals().iniPath;
    for (const ReportLayoutKey& key : ReportLayoutKeys()) {
        const std::string value = GetProfileText(kSectionReports, key.key, key.defaultValue, user);
        (void)WriteProfileText(kSectionReports, key.key, value.c_str(), file);
    }
}

void ReportLayoutFiles::Changed() const
{
    if (hooks_.stateChanged)
        hooks_.stateChanged();
}

void ReportLayoutFiles::MarkChanged()
{
    if (closeEnabled_ && !saveEnabled_) {
        saveEnabled_ = true;
        Changed();
    }
}

void ReportLayoutFiles::Open()
{
    (void)Save(true, false);
    ReportLayoutSettings& settings = TheReportLayoutSettings();
    std::string chosen = settings.openLayoutPath;
    if (!hooks_.chooseOpen || !hooks_.chooseOpen(chosen) || chosen.empty())
        return;
    // The chosen file is copied beside the working copy first: a copy that fails leaves the layout
    // that was open (and its working copy) as it was.
    const std::string working = ReportLayoutWorkingCopyPath();
    const std::string incoming = working + ".new";
    if (!CopyFileChecked(ui_, chosen, incoming)) {
        std::error_code error;
        std::filesystem::remove(incoming, error);
        return;
    }
    DiscardProfile(working);
    std::error_code error;
    std::filesystem::rename(incoming, working, error);
    if (error) {
        std::filesystem::remove(incoming, error);
        return;
    }
    settings.activeSettingsPath = working;
    settings.openLayoutPath = chosen;
    if (hooks_.loadFieldSelection)
        hooks_.loadFieldSelection(working);
    closeEnabled_ = true;
    saveEnabled_ = false;
    Changed();
}

bool ReportLayoutFiles::Save(bool askFirst, bool saveAs)
{
    ReportLayoutSettings& settings = TheReportLayoutSettings();
    if (!saveEnabled_ && !saveAs)
        return true;
    if (askFirst && !saveAs) {
        const Answer answer = ShowMessage(
            ui_, "Save Report Layout File",
            FormatText("The currently opened Report Layout File:\n\n'%s'\n\nhas changed. Do you wish to save it first?",
                       settings.openLayoutPath.c_str()),
            kButtonsYesNo | kIconQuestion);
        if (answer != Answer::Yes)
            return true;
    }
    std::string target = settings.openLayoutPath;
    if (saveAs && (!hooks_.chooseSaveAs || !hooks_.chooseSaveAs(target) || target.empty()))
        return false;
    if (target.empty())
        return true;
    const std::string working = ReportLayoutWorkingCopyPath();
    if (IsUserIniFile(ActiveReportSettingsPath())) {
        // A new layout file starts as a copy of the user's own settings.
        DiscardProfile(working);
        std::error_code error;
        std::filesystem::remove(working, error);
        settings.activeSettingsPath = working;
        WriteReportLayoutDefaults(working);
    }
    settings.activeSettingsPath = working;
    if (hooks_.saveFieldSelection)
        hooks_.saveFieldSelection(working);
    (void)FlushProfile(working);
    const bool copied = CopyFileChecked(ui_, working, target);
    settings.openLayoutPath = target;
    closeEnabled_ = true;
    // A copy that failed keeps the layout marked as changed, so that closing asks again.
    saveEnabled_ = !copied;
    Changed();
    return true;
}

void ReportLayoutFiles::Close()
{
    (void)Save(true, false);
    saveEnabled_ = false;
    closeEnabled_ = false;
    ReportLayoutSettings& settings = TheReportLayoutSettings();
    if (!settings.activeSettingsPath.empty() && !IsUserIniFile(settings.activeSettingsPath)) {
        DiscardProfile(settings.activeSettingsPath);
        std::error_code error;
        std::filesystem::remove(settings.activeSettingsPath, error);
    }
    settings.activeSettingsPath = Globals().iniPath;
    settings.openLayoutPath.clear();
    Changed();
}

}  // namespace vexa
