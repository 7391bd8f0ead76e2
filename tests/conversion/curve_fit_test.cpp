// tests/conversion/curve_fit_test.cpp: polynomial fits against certified reference data, statistics, best order.
#include "conversion/curve_fit.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_format.h"
#include "support/test_env.h"

namespace vexa {
namespace {

// ---- Reference data sets (NIST StRD linear least squares, ".dat" files) --------------------------------

struct ReferenceSet {
    std::string name;
    std::string level;           // "Lower", "Average" or "Higher"
    int predictors = 0;
    int parameters = 0;
    int observations = 0;
    std::vector<double> certified;  // B0, B1, ...
    double residualSd = -1.0;
    std::vector<double> x;
    std::vector<double> y;
};

// The two line numbers of "(lines a to b)" on |line|; false when it has none.
bool LineRange(const std::string& line, int& first, int& last)
{
    const std::size_t at = line.find("(lines ");
    if (at == std::string::npos)
        return false;
    std::istringstream in(line.substr(at + 7));
    std::string to;
    return static_cast<bool>(in >> first >> to >> last) && to == "to";
}

// The number that follows |label| on |line|; false when the label or the number is missing.
bool NumberAfter(const std::string& line, const std::string& label, double& value)
{
    const std::size_t at = line.find(label);
    if (at == std::string::npos)
        return false;
    const char* start = line.c_str() + at + label.size();
    char* end = nullptr;
    value = CTextToDouble(start, &end);
    return end != start;
}

// Reads a ".dat" file: the header names the lines of the certified values and of the data; the
// certified block holds "Bj estimate sd" lines and "Standard Deviation <value>" after "Residual".
ReferenceSet ReadReferenceSet(const std::filesystem::path& path)
{
    ReferenceSet set;
    set.name = path.stem().string();
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    int certifiedFirst = 0, certifiedLast = -1, dataFirst = 0, dataLast = -1;
    for (const std::string& line : lines) {
        if (line.find("Certified Values") != std::string::npos) {
            EXPECT_TRUE(LineRange(line, certifiedFirst, certifiedLast)) << line;
        } else if (line.find("Data ") != std::string::npos && line.find("(lines") != std::string::npos) {
            EXPECT_TRUE(LineRange(line, dataFirst, dataLast)) << line;
        }
        for (const char* level : {"Lower", "Average", "Higher"})
            if (line.find(std::string(level) + " Level of Difficulty") != std::string::npos)
                set.level = level;
        double number = 0;
        if (NumberAfter(line, " ", number) && line.find("Predictor Variable") != std::string::npos)
            set.predictors = static_cast<int>(number);
        if (line.find("Parameters (") != std::string::npos && NumberAfter(line, " ", number))
            set.parameters = static_cast<int>(number);
        if (line.find(" Observations") != std::string::npos && NumberAfter(line, " ", number))
            set.observations = static_cast<int>(number);
    }
    const auto lineAt = [&](int number) -> const std::string& { return lines.at(static_cast<std::size_t>(number - 1)); };
    for (int i = certifiedFirst; i <= certifiedLast && i <= static_cast<int>(lines.size()); ++i) {
        std::istringstream words(lineAt(i));
        std::string first;
        words >> first;
        double value = 0;
        if (first == "B" + std::to_string(set.certified.size()) && NumberAfter(lineAt(i), first, value))
            set.certified.push_back(value);
        else if (NumberAfter(lineAt(i), "Standard Deviation", value))
            set.residualSd = value;
    }
    for (int i = dataFirst; i <= dataLast && i <= static_cast<int>(lines.size()); ++i) {
        const char* text = lineAt(i).c_str();
        char* end = nullptr;
        const double y = CTextToDouble(text, &end);
        if (end == text)
            continue;  // a blank line
        const char* next = end;
        const double x = CTextToDouble(next, &end);
        if (end == next)
            continue;
        set.y.push_back(y);
        set.x.push_back(x);
    }
    return set;
}

// Significant digits of |got| against |want|: -log10 of the relative error (17 when exact).
double Digits(double got, double want)
{
    const double error = std::fabs(got - want) / std::fabs(want);
    return error == 0.0 ? 17.0 : -std::log10(error);
}

// Every polynomial set of the folder is fitted at its degree: each parameter and the residual standard
// deviation sqrt(Σ(y - f)² / (n - p)) must agree with the certified values to 8 significant digits or
// more, the ill-conditioned sets (Wampler's x up to 20 to the fifth power, Filip's tenth degree over
// x from -9 to -3) included. A solve through the normal equations keeps about 6 digits of Wampler's
// parameters and none of Filip's.
TEST(PolyFitReference, MatchesTheCertifiedValuesOfEveryPolynomialSet)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("nist-strd");
    int polynomialSets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::AnchorPath("nist-strd"))) {
        if (entry.path().extension() != ".dat")
            continue;
        const ReferenceSet set = ReadReferenceSet(entry.path());
        SCOPED_TRACE(set.name);
        ASSERT_FALSE(set.level.empty());
        ASSERT_EQ(static_cast<int>(set.certified.size()), set.parameters);
        ASSERT_GE(set.residualSd, 0.0);
        if (set.predictors != 1) {
            std::cout << set.name << ": " << set.predictors << " predictors, not a polynomial in one variable\n";
            continue;
        }
        ++polynomialSets;
        ASSERT_EQ(static_cast<int>(set.x.size()), set.observations);
        const int order = set.parameters - 1;
        std::vector<double> x = set.x;
        FitCoefficients c{};
        ASSERT_TRUE(PolyFit(x, set.y, order, c));
        double fewest = 17.0;
        for (int j = 0; j <= order; ++j) {
            SCOPED_TRACE(j);
            EXPECT_NEAR(c[j], set.certified[j], 1e-8 * std::fabs(set.certified[j]));
            fewest = std::min(fewest, Digits(c[j], set.certified[j]));
        }
        double squares = 0.0;
        double largestY = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            double fitted = 0.0;
            for (int j = order; j >= 0; --j)
                fitted = fitted * set.x[i] + c[j];
            squares += (set.y[i] - fitted) * (set.y[i] - fitted);
            largestY = std::max(largestY, std::fabs(set.y[i]));
        }
        const double residualSd = std::sqrt(squares / static_cast<double>(x.size() - set.certified.size()));
        if (set.residualSd == 0.0) {
            EXPECT_LE(residualSd, 1e-8 * largestY);  // an exact fit: what is left is rounding of y
        } else {
            EXPECT_NEAR(residualSd, set.residualSd, 1e-8 * set.residualSd);
        }
        std::cout << set.name << " (" << set.level << ", order " << order << "): parameters to "
                  << FormatText("%.1f", fewest) << " digits, residual SD " << FormatText("%.15g", residualSd)
                  << " (certified " << FormatText("%.15g", set.residualSd) << ")\n";
    }
    EXPECT_GT(polynomialSets, 0);
}

// ---- PolyFit contract ---------------------------------------------------------------------------------

TEST(PolyFit, ThreePointsAtOrderTwoPassThroughEveryPoint)
{
    std::vector<double> x{-2.0, 1.0, 4.0};
    const std::vector<double> y{7.0, -1.0, 30.0};
    FitCoefficients c{};
    ASSERT_TRUE(PolyFit(x, y, 2, c));
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(PolyValue(x[i], c, 2), y[i], 1e-12);
}

TEST(PolyFit, RefusedOrdersChangeNeitherTheCoefficientsNorTheTmValues)
{
    struct Case { const char* what; int order; std::size_t points; };
    const Case kCases[] = {
        {"order equal to the number of points", 3, 3}, {"order 11", 11, 20}, {"order -1", -1, 3},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        std::vector<double> x(k.points);
        std::vector<double> y(k.points, 1.0);
        for (std::size_t i = 0; i < k.points; ++i)
            x[i] = static_cast<double>(i);  // x[0] is 0.0: it would be replaced by a fit
        FitCoefficients c;
        c.fill(42.0);
        EXPECT_FALSE(PolyFit(x, y, k.order, c));
        EXPECT_EQ(x[0], 0.0);
        for (double value : c)
            EXPECT_EQ(value, 42.0);
    }
}

TEST(PolyFit, ReplacesZeroTmValuesInTheCallersArray)
{
    std::vector<double> x{0.0, 1.0, 2.0, 0.0};
    const std::vector<double> y{3.0, 5.0, 7.0, 3.0};
    FitCoefficients c{};
    ASSERT_TRUE(PolyFit(x, y, 1, c));
    EXPECT_EQ(x[0], 2.2250738585072014e-308);
    EXPECT_EQ(x[3], 2.2250738585072014e-308);
    EXPECT_EQ(x[1], 1.0);
    EXPECT_NEAR(PolyValue(x[0], c, 1), c[0], 1e-15);
    EXPECT_NEAR(c[0], 3.0, 1e-12);
    EXPECT_NEAR(c[1], 2.0, 1e-12);
}

TEST(PolyFit, PointsThatCannotDetermineThePolynomialFail)
{
    struct Case { const char* what; std::vector<double> x; std::vector<double> y; int order; };
    const double near1 = std::nextafter(1.0, 2.0);
    const Case kCases[] = {
        {"three points all at TM 5, order 1", {5, 5, 5}, {1, 2, 3}, 1},
        {"four points on two TM values, order 2", {1, 1, 2, 2}, {1, 2, 3, 4}, 2},
        {"two TM values one rounding step apart, order 2", {0.5, 1.0, near1, 3.0}, {1, 2, 3, 4}, 3},
        {"a TM value that is no number", {1, 2, std::nan(""), 4}, {1, 2, 3, 4}, 1},
        {"an infinite EU value", {1, 2, 3, 4}, {1, HUGE_VAL, 3, 4}, 1},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        std::vector<double> x = k.x;
        FitCoefficients c;
        c.fill(42.0);
        EXPECT_FALSE(PolyFit(x, k.y, k.order, c));
        for (int j = 0; j < k.order; ++j)
            EXPECT_EQ(c[j], 0.0) << j;
        EXPECT_EQ(c[k.order], 42.0);  // the top coefficient keeps its old value
    }
}

TEST(PolyFit, OrderZeroIsTheMeanOfTheEuValues)
{
    std::vector<double> x{1.0, 2.0, 3.0, 10.0};
    const std::vector<double> y{2.0, 4.0, 9.0, -3.0};
    FitCoefficients c{};
    ASSERT_TRUE(PolyFit(x, y, 0, c));
    EXPECT_DOUBLE_EQ(c[0], 3.0);
    // One distinct TM value is enough for order 0.
    std::vector<double> same{7.0, 7.0};
    const std::vector<double> two{1.0, 2.0};
    ASSERT_TRUE(PolyFit(same, two, 0, c));
    EXPECT_DOUBLE_EQ(c[0], 1.5);
}

TEST(PolyFit, CountsOf16BitWordsFitAtTheHighestOrder)
{
    // A tenth-order curve over the counts of a 16-bit word: far outside what the normal equations keep.
    std::vector<double> x;
    std::vector<double> y;
    FitCoefficients truth{};
    for (int j = 0; j <= kMaxFitOrder; ++j)
        truth[j] = (j % 2 == 0 ? 1.0 : -1.0) / std::pow(65535.0, j) * (j + 1);
    for (int count = 0; count <= 65535; count += 1000) {
        x.push_back(count);
        y.push_back(PolyValue(count, truth, kMaxFitOrder));
    }
    FitCoefficients c{};
    ASSERT_TRUE(PolyFit(x, y, kMaxFitOrder, c));
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(PolyValue(x[i], c, kMaxFitOrder), y[i], 1e-9) << x[i];
}

// ---- Statistics ---------------------------------------------------------------------------------------

TEST(FitStatistics, EdgeValuesAndLargeOffsets)
{
    EXPECT_EQ(RmsError({}, {}), 0.0);
    EXPECT_DOUBLE_EQ(RmsError(std::vector<double>{1, 2}, std::vector<double>{4, -2}), std::sqrt(12.5));
    EXPECT_EQ(StdDeviation(std::vector<double>{5.0}), 0.0);
    EXPECT_DOUBLE_EQ(StdDeviation(std::vector<double>{1, 3}), 1.0);
    // Values of 1e8 that differ by eighths: the spread survives (the sum of squares less the squared sum
    // over n loses it).
    EXPECT_NEAR(StdDeviation(std::vector<double>{1e8, 1e8 + 0.125, 1e8 + 0.25}), std::sqrt(0.03125 / 3), 1e-12);
    const std::vector<double> flat{2, 2, 2};
    EXPECT_EQ(CorrelationCoefficient(flat, std::vector<double>{0.1, 0, 0}), 0.0);
    const std::vector<double> y{1, 3};  // n·σ² = 2
    EXPECT_EQ(CorrelationCoefficient(y, std::vector<double>{1.5, 1.0}), 0.0);  // residuals 3.25 > 2
    EXPECT_DOUBLE_EQ(CorrelationCoefficient(y, std::vector<double>{1.0, 0.0}), std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(CorrelationCoefficient(y, std::vector<double>{0.0, 0.0}), 1.0);
    const std::vector<double> offset{1e8 + 1, 1e8 + 3};
    EXPECT_DOUBLE_EQ(CorrelationCoefficient(offset, std::vector<double>{1.0, 0.0}), std::sqrt(0.5));
}

TEST(FitStatistics, EvaluateFitGivesErrorsSlopesAndTheirSum)
{
    FitCoefficients c{};
    c[0] = 1.0;
    c[2] = 1.0;  // 1 + x²: slope 2x, 0 at x = 0
    const std::vector<double> x{0.0, 1.0, 2.0};
    const std::vector<double> y{1.5, 2.0, 4.0};
    const CurveFitResult r = EvaluateFit(2, x, y, c);
    EXPECT_EQ(r.fitted, (std::vector<double>{1.0, 2.0, 5.0}));
    EXPECT_EQ(r.euError, (std::vector<double>{0.5, 0.0, -1.0}));
    EXPECT_DOUBLE_EQ(r.tmError[0], 0.5 / 1e-10);  // a flat point divides by 1e-10
    EXPECT_DOUBLE_EQ(r.tmError[2], -1.0 / 4.0);
    EXPECT_DOUBLE_EQ(r.sumSquares, 1.25);
}

TEST(FitStatistics, CompareFitStatisticBoundaries)
{
    double change = 0;
    EXPECT_EQ(CompareFitStatistic(10.0, 7.5, &change), -1);  // a gain of 25 %: not worth the order
    EXPECT_DOUBLE_EQ(change, 0.25);
    EXPECT_EQ(CompareFitStatistic(10.0, 6.9, &change), 0);   // 31 %: go on
    EXPECT_EQ(CompareFitStatistic(10.0, 0.0, &change), 1);
    EXPECT_EQ(CompareFitStatistic(10.0, 12.0, &change), -1);
    EXPECT_EQ(MinMaxOf(std::vector<double>{3, -1, 2}), (std::pair<double, double>{-1, 3}));
}

// ---- BestFitOrder ---------------------------------------------------------------------------------------

TEST(BestFitOrder, ChoosesByTheGainOfEachOrder)
{
    struct Case { const char* what; std::vector<double> x; std::vector<double> y; int maxOrder; int order; };
    const Case kCases[] = {
        // Order 1 leaves errors of several counts; order 2 fits within one count.
        {"a parabola", {0, 1, 2, 3, 4, 5}, {3, 4.5, 9, 16.5, 27, 40.5}, 5, 2},
        // Noise that no curve follows: order 2 gains less than 30 %, so order 1 stays.
        {"a noisy line", {1, 2, 3, 4, 5, 6, 7, 8}, {2, 0, 4, 2, 6, 4, 8, 6}, 5, 1},
        // Four points and a maximum of 8: the search stops at order 3 (the highest four points allow).
        {"more orders than points", {0, 1, 2, 3}, {0, 1, -1, 5}, 8, 3},
        {"a maximum of 0", {0, 1, 2, 3}, {0, 1, -1, 5}, 0, 0},
        {"a maximum above 10", {0, 1, 2, 3}, {0, 1, -1, 5}, 11, 3},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        std::vector<double> x = k.x;
        FitCoefficients c;
        c.fill(42.0);
        EXPECT_EQ(BestFitOrder(x, k.y, true, k.maxOrder, &c), k.order);
        for (int j = k.order + 1; j <= kMaxFitOrder; ++j)
            EXPECT_EQ(c[j], 0.0) << j;
        if (k.order > 0) {  // the chosen fit's own coefficients
            FitCoefficients direct{};
            std::vector<double> again = k.x;
            ASSERT_TRUE(PolyFit(again, k.y, k.order, direct));
            for (int j = 0; j <= k.order; ++j)
                EXPECT_DOUBLE_EQ(c[j], direct[j]) << j;
        } else {
            EXPECT_EQ(c[0], 0.0);
        }
    }
}

TEST(BestFitOrder, InvalidInputAndFixedOrders)
{
    std::vector<double> none;
    FitCoefficients c;
    c.fill(42.0);
    EXPECT_EQ(BestFitOrder(none, none, true, 5, &c), 0);
    for (double value : c)
        EXPECT_EQ(value, 0.0);
    std::vector<double> x{1, 2, 3, 4};
    const std::vector<double> y{1, 4, 9, 16};
    c.fill(42.0);
    EXPECT_EQ(BestFitOrder(x, y, false, 2, &c), 2);
    EXPECT_NEAR(c[2], 1.0, 1e-12);
    EXPECT_EQ(c[3], 0.0);
    std::vector<double> same{5, 5, 5, 5};
    EXPECT_EQ(BestFitOrder(same, y, false, 2, &c), 0);  // the fixed order cannot be fitted
    EXPECT_EQ(c[0], 0.0);
    EXPECT_EQ(BestFitOrder(same, y, true, 2, &c), 2);   // the search ends at its first failure
    EXPECT_EQ(c[0], 0.0);
    EXPECT_EQ(BestFitOrder(x, y, true, -1, nullptr), 0);
}

}  // namespace
}  // namespace vexa
