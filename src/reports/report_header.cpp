// src/reports/report_header.cpp: the header, margins and page numbering that printed reports share.
#include "reports/report_header.h"

#include "document/app_globals.h"
#include "document/tmats_attributes.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "toolkit/print_engine.h"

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

}  // namespace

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
    const std::string title = ReportKey(titleKey, defaultTitle, settingsFile);
    std::string subtitle;
    const std::string& file = Globals().currentFile;
    if (withFileLine && !file.empty())
        subtitle = "TMATS File: " + file;
    const std::string& link = ThePcmStream().dataLinkName;
    if (!link.empty())
        subtitle += "\nData Link: " + link;
    subtitle += "\n\n";
    SetPrintTitles(title, subtitle);
    SetPrintHeaderTexts(ReportKey(leftKey, "", settingsFile), ReportKey(rightKey, "", settingsFile));
    (void)SetPrintAlignment(kPrintAlignLeft);
    if (fontSize > 0)
        (void)SelectPrintFont("Courier", fontSize, 400);
}

}  // namespace vexa
