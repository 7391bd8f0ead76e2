// src/reports/report_header.cpp: the header, margins and page numbering that printed reports share.
#include "reports/report_header.h"

#include "document/app_globals.h"
#include "document/tmats_attributes.h"
#include "pcm/pcm_stream.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "platform/text_format.h"
#include "reports/spreadsheet_writer.h"
#include "toolkit/file_helpers.h"
#include "toolkit/print_engine.h"
#include "toolkit/text_conversions.h"

#include <filesystem>
#include <vector>
#include <system_error>

namespace vexa {

namespace {

std::string ReportKey(const char* key, const char* defaultValue, const std::string& settingsFile)
{
    if (key == nullptr || settingsFile.empty())
        return defaultValue != nullptr ? defaultValue : "";
    std::string text = GetProfileText(kSectionReports, key, defaultValue, settingsFile);
    UnescapeNewlines(text);
    return text;
}

std::function<std::tm()>& ReportClock()
{
    static std::function<std::tm()> clock;
    return clock;
}

// "TMATS File: <path>" (with |withFileLine| and a file open), then "\nData Link: <name>" of the loaded
// stream, then "\n\n".
std::string ReportSubtitle(bool withFileLine)
{
    std::string subtitle;
    const std::string& file = Globals().currentFile;
    // The report is Windows-1252 text; the file is named as the file system names it.
    if (withFileLine && !file.empty())
        subtitle = "TMATS File: " + FileNameToCp1252(file);
    const std::string& link = ThePcmStream().dataLinkName;
    if (!link.empty())
        subtitle += "\nData Link: " + link;
    subtitle += "\n\n";
    return subtitle;
}

// The title's lines: split at each LF, each trimmed of white space (a CR included).
std::vector<std::string> TitleLines(const std::string& title)
{
    std::vector<std::string> lines;
    if (title.empty())
        return lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = title.find('\n', start);
        std::string part = title.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t first = part.find_first_not_of(" \t\r\n");
        const std::size_t last = part.find_last_not_of(" \t\r\n");
        lines.push_back(first == std::string::npos ? std::string() : part.substr(first, last - first + 1));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

void SetReportClock(std::function<std::tm()> clock)
{
    ReportClock() = std::move(clock);
}

std::tm ReportNow()
{
    if (ReportClock())
        return ReportClock()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    return local;
}

std::string ReportTitle(const char* titleKey, const char* defaultTitle, const std::string& settingsFile)
{
    return ReportKey(titleKey, defaultTitle, settingsFile);
}

bool ReportWrite(FileStream* file, std::string_view text)
{
    if (file != nullptr)
        return file->Write(text);
    return PrintPlainText(text);
}

void WriteReportHeader(FileStream* file, const char* titleKey, const char* defaultTitle, const char* leftKey,
                       const char* rightKey, int fontSize, bool withFileLine, const std::string& settingsFile)
{
    if (file == nullptr) {
        WriteReportHeader(titleKey, defaultTitle, leftKey, rightKey, fontSize, withFileLine, settingsFile);
        return;
    }
    const long position = *file ? std::ftell(file->Get()) : 0;
    if (position > 0)
        (void)file->Write("\n" + std::string(79, '=') + "\n\n");
    (void)file->Write(ReportKey(titleKey, defaultTitle, settingsFile));
    const std::tm now = ReportNow();
    (void)file->Write("\nDate: " + DateText(now) + "  Time: " + TimeText(now) + "\n");
    (void)file->Write(ReportSubtitle(withFileLine));
}

void WriteXmlReportHeader(SpreadsheetWriter& writer, const char* titleKey, const char* defaultTitle,
                          const char* leftKey, const char* rightKey, int titleRows, int fontSize, bool withFileLine,
                          const std::string& settingsFile)
{
    if (leftKey != nullptr)
        writer.SetHeaderLeft(-1, ReportKey(leftKey, "", settingsFile));
    if (rightKey != nullptr)
        writer.SetHeaderRight(-1, ReportKey(rightKey, "", settingsFile));
    writer.SetPageNumberFooter(-1, true);
    writer.SetLandscape(-1, true);
    const std::vector<std::string> lines = TitleLines(ReportKey(titleKey, defaultTitle, settingsFile));
    const int titleStyle = writer.AddStyle(kCellBold | kCellLeft | kCellTop, fontSize + 2);
    for (const std::string& line : lines) {
        writer.BeginRow(titleStyle);
        writer.WriteMergedStringCell(-1, 1, line);
        writer.EndRow();
    }
    if (lines.size() > 1)
        titleRows += static_cast<int>(lines.size()) - 1;
    writer.SetPrintTitleRows(-1, 1, titleRows);
    const int plain = writer.AddStyle(kCellLeft | kCellTop, fontSize);
    const std::string& file = Globals().currentFile;
    if (withFileLine && !file.empty()) {
        writer.BeginRow(plain);
        writer.WriteMergedStringCell(-1, 1, FormatText("TMATS %s: %s", "File", FileNameToCp1252(file).c_str()));
        writer.EndRow();
    }
    const std::string& link = ThePcmStream().dataLinkName;
    if (!link.empty()) {
        writer.BeginRow(plain);
        writer.WriteMergedStringCell(-1, 1, "Data Link: " + link);
        writer.EndRow();
    }
    const std::tm now = ReportNow();
    writer.BeginRow(plain);
    writer.WriteMergedStringCell(-1, 1, "Date: " + DateText(now) + " Time: " + TimeText(now));
    writer.EndRow();
    writer.BeginRow();
    writer.EndRow();
}

void OpenReportFile(UserInteraction* ui, const char* name)
{
    const std::string path = WorkFilePath("%s", name);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > 0)
        (void)OpenDocument(ui, path);
}

int NextStartingPageNumber()
{
    return GetPrintPageNumber() + 1;
}

bool SetReportMargins()
{
    PrintDevMode settings;
    if (!GetPrintDevMode(settings))
        return false;
    if (settings.orientation == kPrintLandscape)
        return SetPrintMargins(0.08, 0.08, 1.0, 1.0);
    if (settings.orientation == kPrintPortrait)
        return SetPrintMargins(0.1, 0.05, 1.0, 1.0);
    return false;
}

void SetReportPageNumbering(const std::string& settingsFile, int startPage)
{
    const int position = settingsFile.empty() ? 2 : GetProfileInt(kSectionReports, "PNumLoc", 2, settingsFile);
    SetPageNumbering(position, ReportKey("PNumString", "", settingsFile), startPage < 1 ? 1 : startPage);
}

void WriteReportHeader(const char* titleKey, const char* defaultTitle, const char* leftKey, const char* rightKey,
                       int fontSize, bool withFileLine, const std::string& settingsFile)
{
    (void)EndPrintPage(false);
    SetPrintTitles(ReportKey(titleKey, defaultTitle, settingsFile), ReportSubtitle(withFileLine));
    SetPrintHeaderTexts(ReportKey(leftKey, "", settingsFile), ReportKey(rightKey, "", settingsFile));
    (void)SetPrintAlignment(kPrintAlignLeft);
    if (fontSize > 0)
        (void)SelectPrintFont("Courier", fontSize, 400);
}

}  // namespace vexa
