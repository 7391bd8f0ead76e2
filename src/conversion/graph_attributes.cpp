// src/conversion/graph_attributes.cpp: what the graph attributes dialog shows and stores.
#include "conversion/graph_attributes.h"

#include <algorithm>
#include <cmath>

#include "conversion/conversion_codes.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// A limit field's number; text that is no (finite) number reads as 0.
double LimitValue(const std::string& text)
{
    const double value = CTextToDouble(text.c_str());
    // Keeps infinities and NaN out of the limit comparison and the stored settings.
    return std::isfinite(value) ? value : 0.0;
}

// The styles that go with every pen width; CheckPlotRowEdit lets an edit combine the others only
// with a width of 1 or less.
bool IsAnyWidthStyle(const std::string& style)
{
    return style == "Solid" || style == "None";
}

}  // namespace

// An unknown colour gives an empty name, which lets the caller choose its own fallback, as
// GraphAttributesToTexts does for plot rows.
std::string GraphColorName(GraphColor value)
{
    for (const NamedGraphColor& color : kGraphColors)
        if (color.value == value)
            return color.name;
    return {};
}

// Unlike the lookup by value, this one always yields a usable colour: an unknown name takes the
// first table entry.
GraphColor GraphColorValue(std::string_view name)
{
    for (const NamedGraphColor& color : kGraphColors)
        if (name == color.name)
            return color.value;
    return kGraphColors[0].value;
}

std::string LineStyleName(int style)
{
    for (const NamedLineStyle& entry : kGraphLineStyles)
        if (entry.style == style)
            return entry.name;
    return "None";
}

int LineStyleValue(std::string_view name)
{
    for (const NamedLineStyle& entry : kGraphLineStyles)
        if (name == entry.name)
            return entry.style;
    return kGraphLineStyles[0].style;
}

std::string SymbolName(int symbol)
{
    // Symbol numbers start at 1 and table indexes at 0, hence the range check before the
    // subtraction; a number outside the range shows the first name.
    if (symbol < kSymbolNone || symbol > kSymbolLast)
        return kGraphSymbolNames[0];
    return kGraphSymbolNames[static_cast<std::size_t>(symbol - 1)];
}

int SymbolValue(std::string_view name)
{
    for (std::size_t i = 0; i < kGraphSymbolNames.size(); ++i)
        if (name == kGraphSymbolNames[i])
            return static_cast<int>(i) + 1;
    return kSymbolNone;
}

// Rows start out named "1", "2" and so on, and the lines of the text then overwrite them from the
// top. With a count of 3, "A", an empty line and "B" give "A", "B", "3": an empty line uses up no
// row. Lines beyond the count are ignored.
std::vector<std::string> PlotRowNames(int count, std::string_view namesText)
{
    count = std::clamp(count, 0, kGraphPlotCount);
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(FormatText("%d", i));
    std::size_t next = 0;
    while (!namesText.empty() && next < names.size()) {
        // Without a further line break find returns npos, which the minimum turns into the rest of
        // the text; the same guard below keeps remove_prefix within the view.
        const std::size_t end = std::min(namesText.find('\n'), namesText.size());
        if (end > 0)
            names[next++] = std::string(namesText.substr(0, end));
        namesText.remove_prefix(std::min(end + 1, namesText.size()));
    }
    return names;
}

bool GraphLimitsUsed(int method, bool yAxis)
{
    // An axis uses its typed limits when the other axis alone is scaled automatically, so the Y
    // limits count under kScaleAutoX and the X limits under kScaleAutoY.
    return method == kScaleUseMinMax || method == (yAxis ? kScaleAutoX : kScaleAutoY);
}

std::string GraphLimitText(double value, int precision)
{
    return FormatText("%.*f", std::clamp(precision, 0, kMaxLabelPrecision), value);
}

GraphAttributeTexts GraphAttributesToTexts(const GraphSettings& settings, const std::vector<std::string>& rowNames)
{
    const GraphAppearance& look = settings.look;
    GraphAttributeTexts texts;
    texts.method = settings.scalingMethod;
    texts.minX = GraphLimitText(settings.minX, look.xPrecision);
    texts.maxX = GraphLimitText(settings.maxX, look.xPrecision);
    texts.minY = GraphLimitText(settings.minY, look.yPrecision);
    texts.maxY = GraphLimitText(settings.maxY, look.yPrecision);
    texts.printing = look.blackAndWhite;
    // The dialog's border width counts from 0 while the setting counts from 1;
    // ApplyGraphAttributes adds the 1 back.
    texts.borderWidth = look.borderWidth - 1;
    texts.xPrecision = look.xPrecision;
    texts.yPrecision = look.yPrecision;
    texts.xDivisions = look.xDivisions;
    texts.yDivisions = look.yDivisions;
    texts.borderColor = GraphColorName(look.borderColor);
    // Stops at the shorter of the two lists, so the number of names decides how many plots are
    // shown.
    for (std::size_t i = 0; i < rowNames.size() && i < settings.plots.size(); ++i) {
        const PlotAttributes& plot = settings.plots[i];
        std::string color = GraphColorName(plot.color);
        texts.rows.push_back({rowNames[i], color.empty() ? "Black" : color, LineStyleName(plot.lineStyle),
                              FormatText("%d", plot.lineWidth), SymbolName(plot.symbol)});
    }
    return texts;
}

// Checks the limits before it writes anything, so a refusal leaves the settings untouched. After
// that nothing is refused: numbers are clamped into range and unknown names fall back to the
// defaults of the lookup functions.
bool ApplyGraphAttributes(UserInteraction* ui, const GraphAttributeTexts& texts, GraphSettings& settings)
{
    const bool takeX = GraphLimitsUsed(texts.method, false);
    const bool takeY = GraphLimitsUsed(texts.method, true);
    const double minX = LimitValue(texts.minX), maxX = LimitValue(texts.maxX);
    const double minY = LimitValue(texts.minY), maxY = LimitValue(texts.maxY);
    // Equal limits are refused too, for example 5 and 5. An axis that is scaled automatically is
    // not checked, and its stored limits stay as they were.
    if ((takeX && !(maxX > minX)) || (takeY && !(maxY > minY))) {
        ShowMessage(ui, "Invalid Graph Limit Entered",
                    "\"Max X\" must be greater than \"Min X\", and \"Max Y\" must be greater than \"Min Y\"",
                    kButtonsOk | kIconInformation);
        return false;
    }
    if (takeX) {
        settings.minX = minX;
        settings.maxX = maxX;
    }
    if (takeY) {
        settings.minY = minY;
        settings.maxY = maxY;
    }
    GraphAppearance& look = settings.look;
    settings.scalingMethod = std::clamp(texts.method, kScaleUseMinMax, kScaleAutoXAndY);
    look.blackAndWhite = std::clamp(texts.printing, 0, 1);
    // Index 0 is stored as width 1; the clamp follows the addition, so the result stays between 1
    // and kMaxGraphPenWidth.
    look.borderWidth = std::clamp(texts.borderWidth + 1, 1, kMaxGraphPenWidth);
    look.xPrecision = std::clamp(texts.xPrecision, 0, kMaxLabelPrecision);
    look.yPrecision = std::clamp(texts.yPrecision, 0, kMaxLabelPrecision);
    look.xDivisions = std::clamp(texts.xDivisions, 0, kMaxGraphDivisions);
    look.yDivisions = std::clamp(texts.yDivisions, 0, kMaxGraphDivisions);
    look.borderColor = GraphColorValue(texts.borderColor);
    // Row i belongs to plot i, the pairing GraphAttributesToTexts made; plots without a row keep
    // their attributes.
    for (std::size_t i = 0; i < texts.rows.size() && i < settings.plots.size(); ++i) {
        const PlotRowTexts& row = texts.rows[i];
        PlotAttributes& plot = settings.plots[i];
        plot.lineWidth = std::clamp(LeadingInteger(row.width), 0, kMaxGraphPenWidth);
        plot.lineStyle = LineStyleValue(row.style);
        plot.symbol = SymbolValue(row.symbol);
        plot.color = GraphColorValue(row.color);
    }
    return true;
}

// Decides by which field the user has just changed. If only one changed, the offer adjusts the
// other one to suit it; if both changed, neither can be taken as the one to keep, so the edit is
// refused. A row that already had a wide line in such a style is accepted as long as style and
// width stay the same, for instance when only its colour changes.
PlotRowEditCheck CheckPlotRowEdit(const PlotRowTexts& before, const PlotRowTexts& edited)
{
    const bool styleChanged = edited.style != before.style;
    const bool widthChanged = edited.width != before.width;
    // Compares the number rather than the text; "1" and "0" are not wide, "2" is.
    const bool wide = LeadingInteger(edited.width) > 1;
    const bool dashed = !IsAnyWidthStyle(edited.style);
    if (styleChanged && widthChanged && dashed && wide)
        return PlotRowEditCheck::Refuse;
    if (styleChanged && !widthChanged && dashed && wide)
        return PlotRowEditCheck::OfferWidthOne;
    if (widthChanged && !styleChanged && wide && dashed)
        return PlotRowEditCheck::OfferSolid;
    return PlotRowEditCheck::Accept;
}

}  // namespace vexa
