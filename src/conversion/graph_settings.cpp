// src/conversion/graph_settings.cpp: the attributes of calibration graphs (GraphSettings) and their INI keys.
#include "conversion/graph_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// A limit's text is read up to this length.
constexpr std::size_t kLimitTextLength = 50;

int ReadInt(const char* section, const char* key, int current, int low, int high, const std::string& file)
{
    return std::clamp(GetProfileInt(section, key, current, file), low, high);
}

void ReadLimit(const char* section, const char* key, double& field, const std::string& file)
{
    std::string text = GetProfileText(section, key, "", file);
    if (text.empty())
        return;
    text.resize(std::min(text.size(), kLimitTextLength));
    const double value = CTextToDouble(text.c_str());
    if (std::isfinite(value))
        field = value;
}

// A colour as "%lX" reads it: hexadecimal digits, "0x" allowed in front (a text without any keeps the
// field); only the 24 colour bits count.
void ReadColor(const char* section, const char* key, GraphColor& field, const std::string& file)
{
    const std::string text = GetProfileText(section, key, "", file);
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (end != text.c_str())
        field = static_cast<GraphColor>(value & 0xFFFFFFu);
}

bool WriteInt(const char* section, const char* key, int value, const std::string& file)
{
    return WriteProfileText(section, key, FormatText("%d", value).c_str(), file);
}

bool WriteColor(const char* section, const char* key, GraphColor value, const std::string& file)
{
    return WriteProfileText(section, key, FormatText("0x%6.6lX", static_cast<unsigned long>(value)).c_str(), file);
}

void ReadLimits(const char* section, const std::string& file)
{
    GraphSettings& settings = TheGraphSettings();
    const int method = GetProfileInt(section, "PLScale", settings.scalingMethod, file);
    if (method >= kScaleUseMinMax && method <= kScaleAutoXAndY)
        settings.scalingMethod = method;
    ReadLimit(section, "PLMinX", settings.minX, file);
    ReadLimit(section, "PLMaxX", settings.maxX, file);
    ReadLimit(section, "PLMinY", settings.minY, file);
    ReadLimit(section, "PLMaxY", settings.maxY, file);
}

}  // namespace

GraphSettings& TheGraphSettings()
{
    static GraphSettings settings;
    return settings;
}

void ResetGraphSettings()
{
    TheGraphSettings() = GraphSettings{};
}

void LoadGraphLimits(const char* section, const std::string& file)
{
    ReadLimits(section, file);
}

void LoadGraphAttributes(const char* section, const std::string& file)
{
    GraphSettings& settings = TheGraphSettings();
    GraphAppearance& look = settings.look;
    ReadLimits(section, file);
    ReadColor(section, "PLBCol", look.borderColor, file);
    look.borderWidth = ReadInt(section, "PLBWid", look.borderWidth, 0, kMaxGraphPenWidth, file);
    look.blackAndWhite = ReadInt(section, "PLBWOrCol", look.blackAndWhite, 0, 1, file);
    look.xDivisions = ReadInt(section, "PLXDiv", look.xDivisions, 0, kMaxGraphDivisions, file);
    look.yDivisions = ReadInt(section, "PLYDiv", look.yDivisions, 0, kMaxGraphDivisions, file);
    look.xPrecision = ReadInt(section, "PLXPrec", look.xPrecision, 0, kMaxLabelPrecision, file);
    look.yPrecision = ReadInt(section, "PLYPrec", look.yPrecision, 0, kMaxLabelPrecision, file);
    for (int plot = 1; plot <= kGraphPlotCount; ++plot) {
        PlotAttributes& entry = settings.plots[static_cast<std::size_t>(plot - 1)];
        ReadColor(section, FormatText("PL%dCol", plot).c_str(), entry.color, file);
        entry.lineStyle = ReadInt(section, FormatText("PL%dSty", plot).c_str(), entry.lineStyle, kLineSolid, kLineNone,
                                  file);
        entry.lineWidth = ReadInt(section, FormatText("PL%dWid", plot).c_str(), entry.lineWidth, 0, kMaxGraphPenWidth,
                                  file);
        entry.symbol = ReadInt(section, FormatText("PL%dSym", plot).c_str(), entry.symbol, kSymbolNone, kSymbolLast,
                               file);
    }
}

bool SaveGraphAttributes(const char* section, const std::string& file)
{
    const GraphSettings& settings = TheGraphSettings();
    const GraphAppearance& look = settings.look;
    bool written = WriteInt(section, "PLScale", settings.scalingMethod, file);
    const std::pair<const char*, double> limits[] = {
        {"PLMinX", settings.minX}, {"PLMaxX", settings.maxX}, {"PLMinY", settings.minY}, {"PLMaxY", settings.maxY}};
    for (const auto& [key, value] : limits)
        written = WriteProfileText(section, key, FormatText("%f", value).c_str(), file) && written;
    written = WriteColor(section, "PLBCol", look.borderColor, file) && written;
    written = WriteInt(section, "PLBWid", look.borderWidth, file) && written;
    written = WriteInt(section, "PLBWOrCol", look.blackAndWhite, file) && written;
    written = WriteInt(section, "PLXDiv", look.xDivisions, file) && written;
    written = WriteInt(section, "PLYDiv", look.yDivisions, file) && written;
    written = WriteInt(section, "PLXPrec", look.xPrecision, file) && written;
    written = WriteInt(section, "PLYPrec", look.yPrecision, file) && written;
    for (int plot = 1; plot <= kGraphPlotCount; ++plot) {
        const PlotAttributes& entry = settings.plots[static_cast<std::size_t>(plot - 1)];
        written = WriteColor(section, FormatText("PL%dCol", plot).c_str(), entry.color, file) && written;
        written = WriteInt(section, FormatText("PL%dSty", plot).c_str(), entry.lineStyle, file) && written;
        written = WriteInt(section, FormatText("PL%dWid", plot).c_str(), entry.lineWidth, file) && written;
        written = WriteInt(section, FormatText("PL%dSym", plot).c_str(), entry.symbol, file) && written;
    }
    return FlushProfile(file) && written;
}

void GetGraphLimits(int* method, double* minX, double* maxX, double* minY, double* maxY)
{
    const GraphSettings& settings = TheGraphSettings();
    if (method != nullptr)
        *method = settings.scalingMethod;
    if (minX != nullptr)
        *minX = settings.minX;
    if (maxX != nullptr)
        *maxX = settings.maxX;
    if (minY != nullptr)
        *minY = settings.minY;
    if (maxY != nullptr)
        *maxY = settings.maxY;
}

void SetFixedGraphLimits(int method, double x1, double x2, double y1, double y2)
{
    GraphSettings& settings = TheGraphSettings();
    if (method >= kScaleUseMinMax && method <= kScaleAutoXAndY)
        settings.scalingMethod = method;
    const int now = settings.scalingMethod;
    const bool fixedX = now == kScaleUseMinMax || now == kScaleAutoY;
    const bool fixedY = now == kScaleUseMinMax || now == kScaleAutoX;
    if (fixedX && x1 != x2) {
        settings.minX = std::min(x1, x2);
        settings.maxX = std::max(x1, x2);
    }
    if (fixedY && y1 != y2) {
        settings.minY = std::min(y1, y2);
        settings.maxY = std::max(y1, y2);
    }
}

bool GetPlotAttributes(int plot, PlotAttributes* attributes)
{
    if (plot < 1 || plot > kGraphPlotCount)
        return false;
    if (attributes != nullptr)
        *attributes = TheGraphSettings().plots[static_cast<std::size_t>(plot - 1)];
    return true;
}

bool SetPlotAttributes(int plot, const PlotAttributes& attributes)
{
    if (plot < 1 || plot > kGraphPlotCount)
        return false;
    TheGraphSettings().plots[static_cast<std::size_t>(plot - 1)] = attributes;
    return true;
}

GraphAppearance GetGraphAttributes()
{
    return TheGraphSettings().look;
}

void SetGraphAttributes(const GraphAppearance& look)
{
    TheGraphSettings().look = look;
}

bool IsBlackAndWhitePrint()
{
    return TheGraphSettings().look.blackAndWhite != 0;
}

}  // namespace vexa
