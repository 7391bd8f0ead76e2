// src/conversion/curve_fit.h: least-squares polynomial fits of pair sets, their statistics and the best order.
#pragma once

#include <array>
#include <span>
#include <utility>
#include <vector>

namespace vexa {

/// The highest order of fit: EU = c(0) + c(1)·TM + ... + c(10)·TM^10.
inline constexpr int kMaxFitOrder = 10;
/// Coefficients c(0) to c(10); c(j) multiplies TM to the power j.
using FitCoefficients = std::array<double, kMaxFitOrder + 1>;

/// What a TM value of exactly 0.0 becomes in the caller's array (the smallest positive normal double).
inline constexpr double kZeroTmReplacement = 2.2250738585072014e-308;

/// Fits the polynomial of order |order| to the points (x[i], y[i]) by least squares and writes c(0)
/// to c(order). Every x of exactly 0.0 is first replaced in the caller's array by kZeroTmReplacement.
/// False, changing nothing, for an order outside 0..10, an order not below the number of points, or
/// arrays of different sizes. False after c(0) to c(order - 1) were set to 0.0 (c(order) kept) when the
/// points cannot determine the polynomial: fewer distinct x than order + 1, x values too close to tell
/// apart at that order, or a value that is not a finite number.
/// The system is solved by Householder QR in extended precision on x centred and scaled to [-1, 1],
/// never through the normal equations, so that ill-conditioned sets keep their digits.
[[nodiscard]] bool PolyFit(std::span<double> x, std::span<const double> y, int order, FitCoefficients& c);

/// The sum of c(j)·x^j for j = 0 to |order|; 0.0 for a negative order (orders above 10 count as 10).
[[nodiscard]] double PolyValue(double x, const FitCoefficients& c, int order);

/// Root-mean-square difference of b and a over the shorter array; 0.0 when it is empty.
[[nodiscard]] double RmsError(std::span<const double> a, std::span<const double> b);

/// Population standard deviation of |v|; 0.0 for fewer than 2 values.
[[nodiscard]] double StdDeviation(std::span<const double> v);

/// sqrt(1 - Σr² / (n·σ²)) of the EU values |y| and the residuals |r| (fitted minus EU value, or the
/// reverse); 0.0 when the EU values do not vary or the residuals exceed their spread.
[[nodiscard]] double CorrelationCoefficient(std::span<const double> y, std::span<const double> r);

/// One fit evaluated inside the order search.
struct CurveFitResult {
    int order = 0;
    FitCoefficients c{};
    std::vector<double> fitted;   // per point
    std::vector<double> euError;  // EU value minus fitted value
    std::vector<double> tmError;  // EU error over the slope of the fit at the point
    double sumSquares = 0.0;      // of the EU errors
};

/// The fitted values, errors and sum of squared EU errors of the fit |c| of order |order|.
[[nodiscard]] CurveFitResult EvaluateFit(int order, std::span<const double> x, std::span<const double> y,
                                         const FitCoefficients& c);

/// Compares the sums of squared errors of two orders: 1 when |current| is exactly 0.0, -1 when the
/// relative change |1 - current / previous| is 0.3 or less (no real gain), 0 otherwise (go on).
/// |change| receives the relative change.
[[nodiscard]] int CompareFitStatistic(double previous, double current, double* change);

/// The smallest and largest value of |v| ({0, 0} when empty).
[[nodiscard]] std::pair<double, double> MinMaxOf(std::span<const double> v);

/// The order of fit for the points: with |automatic| the lowest order from 1 up to |maxOrder| (cut to
/// n - 1) after which the fit no longer improves much, or that fits within one count; otherwise
/// |maxOrder| when it can be fitted. 0 for no points, a maximum outside 0..10 or a failed fixed-order
/// fit. |c|, when given, receives the chosen fit's coefficients (0.0 above its order; all 0.0 when
/// the fit failed or the input was invalid). x values of 0.0 are replaced as PolyFit does.
[[nodiscard]] int BestFitOrder(std::span<double> x, std::span<const double> y, bool automatic, int maxOrder,
                               FitCoefficients* c);

}  // namespace vexa
