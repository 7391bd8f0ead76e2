// src/conversion/graph_attributes.h: what the graph attributes dialog shows and stores: name tables, the
// values applied to GraphSettings, and the line style and width rule of a plot row.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/graph_settings.h"
#include "platform/user_interaction.h"

namespace vexa {

/// A colour of the dialog's lists.
struct NamedGraphColor {
    const char* name;
    GraphColor value;
};
inline constexpr std::array<NamedGraphColor, 14> kGraphColors{{
    {"Black", MakeGraphColor(0, 0, 0)},         {"Dk Gray", MakeGraphColor(128, 128, 128)},
    {"Gray", MakeGraphColor(192, 192, 192)},    {"Dk Red", MakeGraphColor(128, 0, 0)},
    {"Red", MakeGraphColor(255, 0, 0)},         {"Dk Green", MakeGraphColor(0, 128, 0)},
    {"Green", MakeGraphColor(0, 255, 0)},       {"Dk Blue", MakeGraphColor(0, 0, 128)},
    {"Blue", MakeGraphColor(0, 0, 255)},        {"Dk Yellow", MakeGraphColor(128, 128, 0)},
    {"Yellow", MakeGraphColor(255, 255, 0)},    {"Dk Magenta", MakeGraphColor(128, 0, 128)},
    {"Magenta", MakeGraphColor(255, 0, 255)},   {"Turquoise", MakeGraphColor(0, 255, 255)},
}};

/// Line styles in list order with the style stored.
struct NamedLineStyle {
    const char* name;
    int style;
};
inline constexpr std::array<NamedLineStyle, 6> kGraphLineStyles{{
    {"None", kLineNone}, {"Solid", kLineSolid}, {"Dash", kLineDash},
    {"Dot", kLineDot},   {"Dash-Dot", kLineDashDot}, {"Dash-Dot-Dot", kLineDashDotDot},
}};

/// Symbol names in list order; symbol n is entry n - 1.
inline constexpr std::array<const char*, 10> kGraphSymbolNames{
    "None",          "Hollow Square", "Filled Square",   "Hollow Triangle", "Filled Triangle",
    "Hollow Circle", "Filled Circle", "+ (Plus Symbol)", "X",               "* (Asterisk)",
};

inline constexpr std::array<const char*, 4> kScalingMethodNames{
    "Use Min/Max Values", "Auto Scale X Axis", "Auto Scale Y Axis", "Auto Scale X And Y Axis"};
inline constexpr std::array<const char*, 2> kPrintingNames{"Use Colors", "Black & White Only"};

/// The name of the table colour equal to |value|; empty when none is.
[[nodiscard]] std::string GraphColorName(GraphColor value);
/// The value of the colour named |name|; black (the first entry) for an unknown name.
[[nodiscard]] GraphColor GraphColorValue(std::string_view name);
/// The name of line style |style|; "None" for a style outside 0 to 5.
[[nodiscard]] std::string LineStyleName(int style);
/// The style named |name|; kLineNone (the first entry) for an unknown name.
[[nodiscard]] int LineStyleValue(std::string_view name);
/// The name of symbol |symbol|; "None" for a symbol outside 1 to 10.
[[nodiscard]] std::string SymbolName(int symbol);
/// The symbol named |name|; kSymbolNone for an unknown name.
[[nodiscard]] int SymbolValue(std::string_view name);

/// The names of |count| plot rows (cut to 0..10): "1", "2", ... replaced in order by the non-empty
/// lines of |namesText| as far as there are rows.
[[nodiscard]] std::vector<std::string> PlotRowNames(int count, std::string_view namesText);

/// True when the limit fields of the X axis (or with |yAxis| the Y axis) are used by |method|: the
/// axes a method does not scale.
[[nodiscard]] bool GraphLimitsUsed(int method, bool yAxis);

/// A limit as the dialog shows it: "%.*f" with the axis's label precision.
[[nodiscard]] std::string GraphLimitText(double value, int precision);

/// One row of the plot list, as texts.
struct PlotRowTexts {
    std::string name;
    std::string color;
    std::string style;
    std::string width;
    std::string symbol;
    bool operator==(const PlotRowTexts&) const = default;
};

/// The dialog's values: list positions and texts, as the user sets them.
struct GraphAttributeTexts {
    int method = kScaleAutoXAndY;  // list position of the scaling method
    std::string minX, maxX, minY, maxY;
    int printing = 1;              // 0 colours, 1 black and white
    int borderWidth = 1;           // list position: width - 1
    int xPrecision = 2;
    int yPrecision = 2;
    int xDivisions = 2;
    int yDivisions = 2;
    std::string borderColor;       // a colour name, or empty when the colour has none
    std::vector<PlotRowTexts> rows;
};

/// The dialog's values for |settings| with one row per name of |rowNames|.
[[nodiscard]] GraphAttributeTexts GraphAttributesToTexts(const GraphSettings& settings,
                                                         const std::vector<std::string>& rowNames);

/// Stores |texts| into |settings|: the limits of the axes the method does not scale (text that is no
/// number reads as 0), the method, printing, border, precisions, divisions and each row's attributes
/// (names found in no table count as the table's first entry). Limits whose maximum is not greater
/// than the minimum store nothing: "Invalid Graph Limit Entered" is shown through |ui| and the answer
/// is false.
[[nodiscard]] bool ApplyGraphAttributes(UserInteraction* ui, const GraphAttributeTexts& texts, GraphSettings& settings);

/// What an edit of a plot row's style and width leads to.
enum class PlotRowEditCheck {
    Accept,        // the combination is fine
    Refuse,        // both changed into a dashed style wider than 1: say so and edit again
    OfferWidthOne, // only the style changed: offer a width of 1
    OfferSolid,    // only the width changed: offer the style "Solid"
};

/// Checks |edited| against the row as it was when the editor opened: a style other than "Solid" or
/// "None" needs a width of 1.
[[nodiscard]] PlotRowEditCheck CheckPlotRowEdit(const PlotRowTexts& before, const PlotRowTexts& edited);

/// The message texts of the row check (caption kPlotRowEditCaption).
inline constexpr const char* kPlotRowEditCaption = "Invalid Selection";
inline constexpr const char* kPlotRowIncompatible =
    "You have selected an incompatible combination.\n\nIf you select a Line Style other than \"Solid\" or "
    "\"None\", the Line Width value must be 1.";
inline constexpr const char* kPlotRowRefused = "\n\nPlease Select another combination.";
inline constexpr const char* kPlotRowOfferWidthOne = "\n\nWould you like to change Line Width to 1?";
inline constexpr const char* kPlotRowOfferSolid = "\n\nWould you like to change Line Style to \"Solid\"?";

}  // namespace vexa
