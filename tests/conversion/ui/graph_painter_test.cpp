// tests/conversion/ui/graph_painter_test.cpp: graphs and plots drawn into images: geometry, labels, limits,
// clipping, and one picture against its golden image.
#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "conversion/graph_settings.h"
#include "conversion/ui/graph_painter.h"
#include "support/test_env.h"

namespace vexa {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class GraphPainterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGraphSettings();
        image_.fill(Qt::gray);
    }
    void TearDown() override
    {
        ReleaseGraphDevice();
        ResetGraphSettings();
    }

    // DrawGraph on the whole image, as the plot windows draw on their graph area.
    bool Draw(double widthFraction, double heightFraction, const std::vector<double>& x, const std::vector<double>& y,
              const char* xTitle = nullptr, const char* yTitle = nullptr)
    {
        painter_.begin(&image_);
        return DrawGraph(&painter_, image_.rect(), widthFraction, heightFraction, xTitle, yTitle, kGraphPlaceCentre,
                         false, x, y);
    }
    void End()
    {
        if (painter_.isActive())
            painter_.end();
        ReleaseGraphDevice();
    }
    std::vector<std::string> LabelTexts(bool yAxis) const
    {
        std::vector<std::string> texts;
        for (const GraphLabel& label : LastGraphLabels())
            if (label.yAxis == yAxis)
                texts.push_back(label.text);
        return texts;
    }
    int CountColour(QColor colour, const QRect& area) const
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image_.pixelColor(x, y) == colour;
        return count;
    }

    QImage image_{kWidth, kHeight, QImage::Format_RGB32};
    QPainter painter_;
};

TEST_F(GraphPainterTest, AutoScaledAxesTakeInZeroAndPlaceFrameAndLabels)
{
    const std::vector<double> tm{100, 1000, 4095};
    const std::vector<double> eu{-5, 0.5, 5};
    ASSERT_TRUE(Draw(0.75, 0.75, tm, eu, "TM Value", "EU Value"));
    const int labelHeight = QFontMetrics(painter_.font(), &image_).height();
    End();
    const GraphSettings& s = TheGraphSettings();
    EXPECT_EQ(s.minX, 0.0);
    EXPECT_EQ(s.maxX, 4095.0);
    EXPECT_EQ(s.minY, -5.0);
    EXPECT_EQ(s.maxY, 5.0);
    EXPECT_EQ(s.xOffset, 0.0);
    EXPECT_EQ(s.ySpan, 10.0);
    // 300 x 225, centred in the 400 x 300 image, then narrowed from the left so that the labels and
    // the Y title fit beside the frame.
    const int left = s.graphRect.left;
    EXPECT_GE(left, 50);
    EXPECT_LT(left, 100);
    EXPECT_EQ(left, 350 - static_cast<int>(s.graphWidth));
    EXPECT_EQ(s.graphRect.top, 37);
    EXPECT_EQ(s.graphRect.right, 350);
    EXPECT_EQ(s.graphRect.bottom, 262);
    EXPECT_EQ(LabelTexts(false), (std::vector<std::string>{"0.00", "2047.50", "4095.00"}));
    EXPECT_EQ(LabelTexts(true), (std::vector<std::string>{"5.00", "0.00", "-5.00"}));
    const std::vector<GraphLabel>& labels = LastGraphLabels();
    ASSERT_EQ(labels.size(), 6u);
    // X labels: the first starts at the left edge, the middle one is centred on the division line, the
    // last ends at the right edge; all just below the frame (border width 2).
    EXPECT_EQ(labels[0].rect.left(), left);
    EXPECT_NEAR(labels[1].rect.left() + labels[1].rect.width() / 2, left + (350 - left) / 2, 1);
    EXPECT_EQ(labels[2].rect.left() + labels[2].rect.width(), 350);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(labels[i].rect.top(), 262 + 2);
    // Y labels end left of the frame; the top one hangs below the top edge, the middle one is centred
    // on its line, the bottom one sits above the bottom edge.
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(labels[i].rect.left() + labels[i].rect.width(), left - 2);
    EXPECT_EQ(labels[3].rect.top(), 37);
    EXPECT_EQ(labels[4].rect.top(), 37 + 112 - labelHeight / 2);
    EXPECT_EQ(labels[5].rect.top(), 37 + 224 - 2 * (labelHeight / 2));
    // The frame is drawn in the border colour (grey).
    EXPECT_EQ(image_.pixelColor(200, 37), QColor(192, 192, 192));
    EXPECT_EQ(image_.pixelColor(left, 150), QColor(192, 192, 192));
}

TEST_F(GraphPainterTest, RefusedGraphsSayWhyInRedAndDrawNothingElse)
{
    struct Case {
        const char* what;
        int method;
        double minX, maxX, minY, maxY;
        double widthFraction;
        bool drawn;
    };
    const Case kCases[] = {
        {"equal X limits", kScaleUseMinMax, 5, 5, 0, 1, 0.75, false},
        {"Y limits reversed", kScaleUseMinMax, 0, 1, 3, 2, 0.75, false},
        {"width fraction 0", kScaleUseMinMax, 0, 1, 0, 1, 0.0, false},
        {"width fraction 1.2", kScaleUseMinMax, 0, 1, 0, 1, 1.2, false},
        {"width fraction 1", kScaleUseMinMax, 0, 1, 0, 1, 1.0, true},
        {"auto X ignores the stored X limits", kScaleAutoX, 5, 5, 0, 1, 0.75, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ResetGraphSettings();
        GraphSettings& s = TheGraphSettings();
        s.scalingMethod = c.method;
        s.minX = c.minX, s.maxX = c.maxX, s.minY = c.minY, s.maxY = c.maxY;
        image_.fill(Qt::gray);
        const std::vector<double> tm{1, 2};
        EXPECT_EQ(Draw(c.widthFraction, 0.5, tm, tm), c.drawn);
        End();
        EXPECT_EQ(LastGraphLabels().empty(), !c.drawn);
        EXPECT_EQ(CountColour(QColor(255, 0, 0), image_.rect()) > 0, !c.drawn);
        EXPECT_EQ(image_.pixelColor(0, 0), QColor(Qt::white));  // the area is always cleared
    }
}

TEST_F(GraphPainterTest, FewDivisionsLabelOnlyTheEnds)
{
    for (int divisions : {0, 1}) {
        SCOPED_TRACE(divisions);
        ResetGraphSettings();
        GraphSettings& s = TheGraphSettings();
        s.scalingMethod = kScaleUseMinMax;
        s.minX = 10, s.maxX = 20, s.minY = 0, s.maxY = 1;
        s.look.xDivisions = divisions;
        s.look.xPrecision = 1;
        ASSERT_TRUE(Draw(0.5, 0.5, {}, {}));
        End();
        EXPECT_EQ(LabelTexts(false), (std::vector<std::string>{"10.0", "20.0"}));
        const std::vector<GraphLabel>& labels = LastGraphLabels();
        EXPECT_EQ(labels[0].rect.left(), s.graphRect.left);
        if (divisions == 1)
            EXPECT_EQ(labels[1].rect.right() + 1, s.graphRect.right);
        else  // right-aligned in the band under the whole graph
            EXPECT_EQ(labels[1].rect.right() + 1, s.graphRect.right);
        // No inner division line: the middle of the frame's top edge region below it stays white.
        EXPECT_EQ(image_.pixelColor((s.graphRect.left + s.graphRect.right) / 2, s.graphRect.top + 20),
                  QColor(Qt::white));
    }
}

TEST_F(GraphPainterTest, PlotsNeedAGraphAndAValidNumber)
{
    const std::vector<double> v{1, 2, 3};
    EXPECT_FALSE(DrawPlot(1, v, v, false));  // no graph drawn yet
    ASSERT_TRUE(Draw(0.75, 0.75, v, v));
    EXPECT_FALSE(DrawPlot(0, v, v, false));
    EXPECT_FALSE(DrawPlot(11, v, v, false));
    EXPECT_FALSE(DrawPlot(1, {}, {}, false));
    EXPECT_TRUE(DrawPlot(10, v, v, false));
    End();
    EXPECT_FALSE(DrawPlot(1, v, v, false));  // the device is gone
}

// Points (3, 1), (1, 2), (2, 3): sorted, the line runs 1 -> 2 -> 3 in x, so the segment from (2, 3) to
// (3, 1) is drawn and the one from (3, 1) to (1, 2) is not; unsorted, the other way round.
TEST_F(GraphPainterTest, SortingJoinsThePointsInOrderOfX)
{
    for (bool sort : {true, false}) {
        SCOPED_TRACE(sort);
        ResetGraphSettings();
        GraphSettings& s = TheGraphSettings();
        s.scalingMethod = kScaleUseMinMax;
        s.minX = 0, s.maxX = 4, s.minY = 0, s.maxY = 4;
        s.look.xDivisions = s.look.yDivisions = 0;
        image_.fill(Qt::gray);
        ASSERT_TRUE(Draw(1.0, 1.0, {}, {}));
        ASSERT_TRUE(DrawPlot(2, std::vector<double>{3, 1, 2}, std::vector<double>{1, 2, 3}, sort));
        End();
        const auto pixel = [&](double x, double y) {
            return image_.pixelColor(static_cast<int>(s.graphRect.left + x / 4 * s.graphWidth),
                                     static_cast<int>(s.graphRect.bottom - y / 4 * s.graphHeight));
        };
        const QColor red(255, 0, 0);
        EXPECT_EQ(pixel(2.5, 2.0) == red, sort);   // middle of (2, 3)-(3, 1)
        EXPECT_EQ(pixel(2.0, 1.5) == red, !sort);  // middle of (3, 1)-(1, 2)
        EXPECT_EQ(pixel(1.5, 2.5), red);           // (1, 2)-(2, 3) in both orders
    }
}

TEST_F(GraphPainterTest, SeriesOutsideTheLimitsIsCutAtTheFrame)
{
    GraphSettings& s = TheGraphSettings();
    s.scalingMethod = kScaleUseMinMax;
    s.minX = 0, s.maxX = 10, s.minY = 0, s.maxY = 10;
    s.plots[3] = {0xFF0000u /* blue */, kLineSolid, 1, 2 /* hollow square */};
    ASSERT_TRUE(Draw(0.5, 0.5, {}, {}));
    ASSERT_TRUE(DrawPlot(4, std::vector<double>{-5, 5, 25}, std::vector<double>{5, 5, 30}, false));
    End();
    const QColor blue(0, 0, 255);
    const GraphRect& r = s.graphRect;
    const int bw = s.look.borderWidth;
    EXPECT_GT(CountColour(blue, QRect(QPoint(r.left, r.top), QPoint(r.right + bw, r.bottom + bw))), 0);
    // Nothing left of or above the frame, and nothing right of the frame beyond the border width
    // (the symbols at (-5, 5) and (25, 30) lie outside and are not drawn).
    EXPECT_EQ(CountColour(blue, QRect(0, 0, r.left, kHeight)), 0);
    EXPECT_EQ(CountColour(blue, QRect(0, 0, kWidth, r.top)), 0);
    EXPECT_EQ(CountColour(blue, QRect(QPoint(r.right + bw + 1, 0), QPoint(kWidth - 1, kHeight - 1))), 0);
    // The symbol at (5, 5) is drawn.
    EXPECT_EQ(image_.pixelColor(static_cast<int>(r.left + 0.5 * s.graphWidth) - 4,
                                static_cast<int>(r.bottom - 0.5 * s.graphHeight)),
              blue);
}

// Values that are no numbers (a damaged pair set) draw neither lines nor symbols, and the rest is drawn.
TEST_F(GraphPainterTest, PointsThatAreNoNumbersAreLeftOut)
{
    GraphSettings& s = TheGraphSettings();
    s.plots[0] = {0x0000FFu, kLineSolid, 1, 7 /* filled circle */};
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const std::vector<double> x{1, nan, 3, inf, 5};
    const std::vector<double> y{1, 2, nan, 4, -inf};
    ASSERT_TRUE(Draw(0.75, 0.75, x, y));
    EXPECT_EQ(s.maxX, 5.0);  // the auto-scaled axes take only the numbers
    EXPECT_EQ(s.minY, 0.0);
    EXPECT_EQ(s.maxY, 4.0);
    ASSERT_TRUE(DrawPlot(1, x, y, true));
    End();
    EXPECT_GT(CountColour(QColor(255, 0, 0), image_.rect()), 0);  // the symbol at (1, 1)
}

// The golden picture: a graph of two plots (points with filled squares, the fitted line dashed with
// circles) over divisions 4 x 2. Fonts differ from system to system, so a few percent of the pixels
// may differ in the labels; inside the frame nothing may differ.
// The Y-axis title stands beside the tick labels, however wide they are: the pixels the title adds
// (the picture with it less the picture with a blank one) lie outside every label's ink.
TEST_F(GraphPainterTest, TheYTitleNeverCoversATickLabel)
{
    struct Range {
        double low, high;
        int precision;
    };
    for (const Range range : {Range{0, 10, 0}, Range{0, 112.65, 2}, Range{-1000, 1000, 0}, Range{0, 99999, 0},
                              Range{-999999, 999999, 0}, Range{-12.5, 112.65, 3}}) {
        SCOPED_TRACE(range.high);
        const auto picture = [&](const char* yTitle, std::vector<GraphLabel>* labels) {
            ResetGraphSettings();
            GraphSettings& s = TheGraphSettings();
            s.scalingMethod = kScaleUseMinMax;
            s.minX = 0;
            s.maxX = 4095;
            s.minY = range.low;
            s.maxY = range.high;
            s.look.yPrecision = range.precision;
            image_.fill(Qt::white);
            EXPECT_TRUE(Draw(0.75, 0.75, {0, 4095}, {range.low, range.high}, "TM Value", yTitle));
            End();
            if (labels != nullptr)
                *labels = LastGraphLabels();
            return image_.copy();
        };
        // A blank title takes the same room: the two pictures differ only by the title's ink.
        std::vector<GraphLabel> labels;
        const QImage without = picture(" ", &labels);
        const QImage with = picture("EU Value", nullptr);
        // Each Y label's ink: the box of the pixels it darkened inside its (page-wide) rectangle.
        std::vector<std::pair<std::string, QRect>> inks;
        for (const GraphLabel& label : labels) {
            if (!label.yAxis)
                continue;
            QRect ink;
            const QRect area = label.rect.intersected(without.rect());
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (without.pixel(x, y) != qRgb(255, 255, 255))
                        ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty()) << "label " << label.text << " has no ink";
            inks.emplace_back(label.text, ink);
        }
        int titlePixels = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (with.pixel(x, y) == without.pixel(x, y))
                    continue;
                ++titlePixels;
                for (const auto& [text, ink] : inks)
                    if (ink.contains(x, y)) {
                        ADD_FAILURE() << "the title covers label " << text << " at " << x << "," << y;
                        return;
                    }
            }
        EXPECT_GT(titlePixels, 20) << "no title drawn";
    }
}

TEST_F(GraphPainterTest, MatchesTheGoldenPicture)
{
    GraphSettings& s = TheGraphSettings();
    s.look.xDivisions = 4;
    s.look.borderColor = 0x000000;
    s.look.borderWidth = 1;
    s.plots[0] = {0x0000FFu, kLineNone, 1, 3};
    s.plots[1] = {0x00C000u, kLineDash, 1, 6};
    const std::vector<double> tm{0, 1000, 2000, 3000, 4000};
    const std::vector<double> eu{-4.8, -2.6, 0.1, 2.4, 5.1};
    const std::vector<double> line{-5, -2.5, 0, 2.5, 5};
    ASSERT_TRUE(Draw(0.75, 0.75, tm, eu, "TM Value", "EU Value"));
    ASSERT_TRUE(DrawPlot(1, tm, eu, true));
    ASSERT_TRUE(DrawPlot(2, tm, line, true));
    End();
    const std::filesystem::path golden = test::FixturePath("conversion/graph_two_plots.png");
    QImage expected;
    if (!expected.load(QString::fromStdString(golden.string()))) {
        const std::string written = golden.string() + ".actual.png";
        image_.save(QString::fromStdString(written));
        FAIL() << "no golden image " << golden << "; this run's picture is in " << written;
    }
    ASSERT_EQ(expected.size(), image_.size());
    expected = expected.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += expected.pixel(x, y) != image_.pixel(x, y);
    EXPECT_LE(differing, kWidth * kHeight * 3 / 100);
    // Inside the frame there is no text: frame, division lines, plot lines and symbols match exactly
    // there, up to a few pixels.
    const GraphRect& r = s.graphRect;
    int differingInside = 0;
    for (int y = r.top - 6; y <= r.bottom + 6; ++y)
        for (int x = r.left; x <= r.right + 6; ++x)
            differingInside += expected.pixel(x, y) != image_.pixel(x, y);
    EXPECT_LE(differingInside, 10);
}

}  // namespace
}  // namespace vexa
