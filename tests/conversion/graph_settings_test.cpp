// tests/conversion/graph_settings_test.cpp: graph settings and their INI keys, and the values the graph
// attributes dialog stores.
#include "conversion/graph_settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/graph_attributes.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

class GraphSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiscardAllProfiles();
        ResetGraphSettings();
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetGraphSettings();
    }
    [[nodiscard]] std::string Ini() const { return dir_.File("vexa.ini"); }
    [[nodiscard]] std::string Key(const char* key) const { return GetProfileText("MultiPlot", key, "", Ini()); }

    test::TempDir dir_;
};

TEST_F(GraphSettingsTest, StartsWithTheInitialAttributes)
{
    const GraphSettings& s = TheGraphSettings();
    EXPECT_EQ(s.scalingMethod, kScaleAutoXAndY);
    EXPECT_EQ(s.look.borderColor, MakeGraphColor(192, 192, 192));
    EXPECT_EQ(s.look.blackAndWhite, 1);
    EXPECT_EQ(s.look.borderWidth, 2);
    EXPECT_EQ(s.look.xDivisions, 2);
    EXPECT_EQ(s.look.yPrecision, 2);
    const GraphColor colors[] = {0, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 0, 0, 0, 0};
    for (int plot = 1; plot <= kGraphPlotCount; ++plot) {
        SCOPED_TRACE(plot);
        PlotAttributes entry;
        ASSERT_TRUE(GetPlotAttributes(plot, &entry));
        EXPECT_EQ(entry.color, colors[plot - 1]);
        EXPECT_EQ(entry.lineStyle, kLineSolid);
        EXPECT_EQ(entry.lineWidth, 1);
        EXPECT_EQ(entry.symbol, kSymbolNone);
    }
    EXPECT_FALSE(GetPlotAttributes(0, nullptr));
    EXPECT_FALSE(SetPlotAttributes(11, PlotAttributes{}));
}

TEST_F(GraphSettingsTest, SavedKeysReadBackAndFollowTheirFormats)
{
    GraphSettings& s = TheGraphSettings();
    s.scalingMethod = kScaleUseMinMax;
    s.minX = -1.5;
    s.maxX = 4095;
    s.minY = -5;
    s.maxY = 5.25;
    s.look = {MakeGraphColor(128, 0, 128), 3, 0, 4, 5, 1, 3};
    for (int plot = 1; plot <= kGraphPlotCount; ++plot)
        ASSERT_TRUE(SetPlotAttributes(plot, {MakeGraphColor(plot, 2 * plot, 3 * plot), plot % 6, plot, plot}));
    ASSERT_TRUE(SaveGraphAttributes("MultiPlot", Ini()));
    const GraphSettings saved = s;

    // The keys in the order they are written, with their formats.
    std::vector<std::string> order{"PLScale", "PLMinX", "PLMaxX", "PLMinY", "PLMaxY", "PLBCol", "PLBWid",
                                   "PLBWOrCol", "PLXDiv", "PLYDiv", "PLXPrec", "PLYPrec"};
    for (int plot = 1; plot <= kGraphPlotCount; ++plot)
        for (const char* field : {"Col", "Sty", "Wid", "Sym"})
            order.push_back(FormatText("PL%d%s", plot, field));
    EXPECT_EQ(ProfileKeyNames("MultiPlot", Ini()), order);
    EXPECT_EQ(Key("PLMinX"), "-1.500000");
    EXPECT_EQ(Key("PLMaxY"), "5.250000");
    EXPECT_EQ(Key("PLBCol"), "0x800080");
    EXPECT_EQ(Key("PL10Col"), "0x1E140A");
    EXPECT_EQ(Key("PLBWOrCol"), "0");

    ResetGraphSettings();
    LoadGraphAttributes("MultiPlot", Ini());
    EXPECT_EQ(s.scalingMethod, saved.scalingMethod);
    EXPECT_EQ(s.minX, saved.minX);
    EXPECT_EQ(s.maxX, saved.maxX);
    EXPECT_EQ(s.minY, saved.minY);
    EXPECT_EQ(s.maxY, saved.maxY);
    EXPECT_EQ(s.look.borderColor, saved.look.borderColor);
    EXPECT_EQ(s.look.borderWidth, 3);
    EXPECT_EQ(s.look.blackAndWhite, 0);
    EXPECT_EQ(s.look.xDivisions, 4);
    EXPECT_EQ(s.look.yDivisions, 5);
    EXPECT_EQ(s.look.xPrecision, 1);
    EXPECT_EQ(s.look.yPrecision, 3);
    for (std::size_t i = 0; i < s.plots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.plots[i].color, saved.plots[i].color);
        EXPECT_EQ(s.plots[i].lineStyle, saved.plots[i].lineStyle);
        EXPECT_EQ(s.plots[i].lineWidth, saved.plots[i].lineWidth);
        EXPECT_EQ(s.plots[i].symbol, saved.plots[i].symbol);
    }
}

TEST_F(GraphSettingsTest, MissingEmptyAndHostileValuesAreKeptOrBounded)
{
    test::WriteFileBytes(Ini(), "[MultiPlot]\nPLScale=7\nPLMinX=\nPLMaxX=nan\nPLMinY=-2.5e1\nPLBCol=zz\n"
                                "PLBWid=-4\nPLXDiv=1000000\nPLYDiv=-3\nPLXPrec=400\nPL1Col=0000FF\n"
                                "PL2Col=0x00ff00\nPL3Sty=9\nPL4Wid=2000000000\nPL5Sym=0\n");
    GraphSettings& s = TheGraphSettings();
    s.minX = 1;
    s.maxX = 2;
    LoadGraphAttributes("MultiPlot", Ini());
    EXPECT_EQ(s.scalingMethod, kScaleAutoXAndY);  // no such method: kept
    EXPECT_EQ(s.minX, 1);                          // empty: kept
    EXPECT_EQ(s.maxX, 2);                          // not a number: kept
    EXPECT_EQ(s.minY, -25);
    EXPECT_EQ(s.look.borderColor, MakeGraphColor(192, 192, 192));
    EXPECT_EQ(s.look.borderWidth, 0);
    EXPECT_EQ(s.look.xDivisions, kMaxGraphDivisions);
    EXPECT_EQ(s.look.yDivisions, 0);
    EXPECT_EQ(s.look.xPrecision, kMaxLabelPrecision);
    EXPECT_EQ(s.plots[0].color, MakeGraphColor(255, 0, 0));
    EXPECT_EQ(s.plots[1].color, MakeGraphColor(0, 255, 0));
    EXPECT_EQ(s.plots[2].lineStyle, kLineNone);
    EXPECT_EQ(s.plots[3].lineWidth, kMaxGraphPenWidth);
    EXPECT_EQ(s.plots[4].symbol, kSymbolNone);
    EXPECT_EQ(s.plots[5].color, 0u);  // no keys at all: the initial values stay
}

TEST_F(GraphSettingsTest, LoadGraphLimitsReadsOnlyTheMethodAndLimits)
{
    test::WriteFileBytes(Ini(), "[Vexa-9]\nPLScale=1\nPLMinY=-5\nPLMaxY=5\nPLXDiv=7\nPL1Col=0x0000FF\n");
    LoadGraphLimits("Vexa-9", Ini());
    EXPECT_EQ(TheGraphSettings().scalingMethod, kScaleAutoX);
    EXPECT_EQ(TheGraphSettings().maxY, 5);
    EXPECT_EQ(TheGraphSettings().look.xDivisions, 2);
    EXPECT_EQ(TheGraphSettings().plots[0].color, 0u);
}

TEST_F(GraphSettingsTest, SetFixedGraphLimitsSetsOnlyTheAxesTheMethodDoesNotScale)
{
    struct Case { const char* what; int method; double x1, x2, y1, y2; int methodAfter; double minX, maxX, minY, maxY; };
    const Case kCases[] = {
        {"min/max: both axes, smaller first", 0, 10, 2, 7, -7, 0, 2, 10, -7, 7},
        {"auto X: Y only", 1, 10, 2, 7, -7, 1, 0, 1, -7, 7},
        {"auto Y: X only", 2, 10, 2, 7, -7, 2, 2, 10, 0, 1},
        {"auto both: nothing", 3, 10, 2, 7, -7, 3, 0, 1, 0, 1},
        {"equal values leave the axis", 0, 4, 4, 3, 8, 0, 0, 1, 3, 8},
        {"an unknown method keeps the current one", 9, 10, 2, 7, -7, 3, 0, 1, 0, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ResetGraphSettings();
        GraphSettings& s = TheGraphSettings();
        s.minX = 0, s.maxX = 1, s.minY = 0, s.maxY = 1;
        SetFixedGraphLimits(c.method, c.x1, c.x2, c.y1, c.y2);
        int method = -1;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        GetGraphLimits(&method, &minX, &maxX, &minY, &maxY);
        EXPECT_EQ(method, c.methodAfter);
        EXPECT_EQ(minX, c.minX);
        EXPECT_EQ(maxX, c.maxX);
        EXPECT_EQ(minY, c.minY);
        EXPECT_EQ(maxY, c.maxY);
    }
}

// ---- The dialog's values --------------------------------------------------------------------------------

TEST(GraphAttributeTables, NamesAndValuesBothWays)
{
    EXPECT_EQ(GraphColorName(MakeGraphColor(0, 255, 255)), "Turquoise");
    EXPECT_EQ(GraphColorName(MakeGraphColor(1, 2, 3)), "");
    EXPECT_EQ(GraphColorValue("Dk Yellow"), MakeGraphColor(128, 128, 0));
    EXPECT_EQ(GraphColorValue("Mauve"), 0u);
    EXPECT_EQ(LineStyleName(kLineDashDot), "Dash-Dot");
    EXPECT_EQ(LineStyleName(6), "None");
    EXPECT_EQ(LineStyleValue("Dot"), kLineDot);
    EXPECT_EQ(LineStyleValue("Wavy"), kLineNone);
    EXPECT_EQ(SymbolName(8), "+ (Plus Symbol)");
    EXPECT_EQ(SymbolName(11), "None");
    EXPECT_EQ(SymbolValue("* (Asterisk)"), 10);
    EXPECT_EQ(SymbolValue("Star"), kSymbolNone);
}

TEST(GraphAttributeTables, PlotRowNamesTakeTheNonEmptyLinesInOrder)
{
    EXPECT_EQ(PlotRowNames(3, "Measurement (Raw)\nMeasurement (Corrected)\n"),
              (std::vector<std::string>{"Measurement (Raw)", "Measurement (Corrected)", "3"}));
    EXPECT_EQ(PlotRowNames(2, "\n\nA\n\nB\nC\n"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(PlotRowNames(12, "").size(), 10u);
    EXPECT_EQ(PlotRowNames(-1, "A").size(), 0u);
}

TEST(ApplyGraphAttributes, StoresTheTakenLimitsAndEveryAttribute)
{
    ResetGraphSettings();
    GraphSettings settings;
    settings.look.borderColor = MakeGraphColor(1, 2, 3);  // no table colour
    GraphAttributeTexts texts = GraphAttributesToTexts(settings, PlotRowNames(2, ""));
    EXPECT_EQ(texts.borderColor, "");
    EXPECT_EQ(texts.minX, "0.00");
    ASSERT_EQ(texts.rows.size(), 2u);
    EXPECT_EQ(texts.rows[1], (PlotRowTexts{"2", "Red", "Solid", "1", "None"}));

    texts.method = kScaleAutoX;
    texts.minX = "9";
    texts.maxX = "1";  // not taken: X is scaled
    texts.minY = "-5";
    texts.maxY = "5.5";
    texts.printing = 0;
    texts.borderWidth = 3;
    texts.xDivisions = 0;
    texts.yPrecision = 4;
    texts.rows[0] = {"1", "Dk Blue", "Dot", "1", "Filled Circle"};
    texts.rows[1] = {"2", "Plum", "Wavy", "3", "Star"};
    test::FakeUserInteraction ui;
    ASSERT_TRUE(ApplyGraphAttributes(&ui, texts, settings));
    EXPECT_EQ(settings.scalingMethod, kScaleAutoX);
    EXPECT_EQ(settings.minX, 0.0);
    EXPECT_EQ(settings.maxX, 0.0);
    EXPECT_EQ(settings.minY, -5.0);
    EXPECT_EQ(settings.maxY, 5.5);
    EXPECT_EQ(settings.look.blackAndWhite, 0);
    EXPECT_EQ(settings.look.borderWidth, 4);
    EXPECT_EQ(settings.look.borderColor, 0u);  // a border colour that has no name stores black
    EXPECT_EQ(settings.look.xDivisions, 0);
    EXPECT_EQ(settings.look.yPrecision, 4);
    EXPECT_EQ(settings.plots[0].color, MakeGraphColor(0, 0, 128));
    EXPECT_EQ(settings.plots[0].lineStyle, kLineDot);
    EXPECT_EQ(settings.plots[0].symbol, 7);
    EXPECT_EQ(settings.plots[1].color, 0u);
    EXPECT_EQ(settings.plots[1].lineStyle, kLineNone);
    EXPECT_EQ(settings.plots[1].lineWidth, 3);
    EXPECT_EQ(settings.plots[1].symbol, kSymbolNone);
}

TEST(ApplyGraphAttributes, RefusesLimitsWhoseMaximumIsNotAboveTheMinimum)
{
    struct Case { const char* what; int method; const char* minX; const char* maxX; const char* minY; const char* maxY; };
    const Case kCases[] = {
        {"equal Y limits", kScaleUseMinMax, "0", "10", "3", "3"},
        {"X reversed", kScaleUseMinMax, "10", "0", "0", "1"},
        {"X reversed while Y is scaled", kScaleAutoY, "10", "0", "0", "0"},
        {"texts that are no numbers read as 0", kScaleAutoX, "", "", "abc", "-1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        GraphSettings settings;
        settings.minX = settings.minY = 7;
        GraphAttributeTexts texts = GraphAttributesToTexts(settings, {});
        texts.method = c.method;
        texts.minX = c.minX, texts.maxX = c.maxX, texts.minY = c.minY, texts.maxY = c.maxY;
        texts.xDivisions = 9;
        test::FakeUserInteraction ui;
        ui.Expect("\"Max X\" must be greater than \"Min X\", and \"Max Y\" must be greater than \"Min Y\"");
        EXPECT_FALSE(ApplyGraphAttributes(&ui, texts, settings));
        EXPECT_EQ(ui.Messages().at(0).caption, "Invalid Graph Limit Entered");
        EXPECT_EQ(settings.minX, 7);  // nothing stored
        EXPECT_EQ(settings.scalingMethod, kScaleAutoXAndY);
        EXPECT_EQ(settings.look.xDivisions, 2);
    }
}

TEST(CheckPlotRowEdit, AStyleOtherThanSolidOrNoneNeedsWidthOne)
{
    const PlotRowTexts solid3{"1", "Black", "Solid", "3", "None"};
    const PlotRowTexts dot1{"1", "Black", "Dot", "1", "None"};
    struct Case { const char* what; PlotRowTexts before; const char* style; const char* width; PlotRowEditCheck check; };
    const Case kCases[] = {
        {"Dash with width 3 in one edit", dot1, "Dash", "3", PlotRowEditCheck::Refuse},
        {"style to Dot while 3 wide", solid3, "Dot", "3", PlotRowEditCheck::OfferWidthOne},
        {"width raised on a Dot row", dot1, "Dot", "2", PlotRowEditCheck::OfferSolid},
        {"style to None while 3 wide", solid3, "None", "3", PlotRowEditCheck::Accept},
        {"Solid and wider together", dot1, "Solid", "5", PlotRowEditCheck::Accept},
        {"a dashed style at width 1", solid3, "Dash-Dot", "1", PlotRowEditCheck::Accept},
        {"only the colour changed", dot1, "Dot", "1", PlotRowEditCheck::Accept},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PlotRowTexts edited = c.before;
        edited.style = c.style;
        edited.width = c.width;
        edited.color = "Red";
        EXPECT_EQ(CheckPlotRowEdit(c.before, edited), c.check);
    }
}

}  // namespace
}  // namespace vexa
