// src/conversion/curve_fit.cpp: least-squares polynomial fits of pair sets, their statistics and the best order.
#include "conversion/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vexa {

namespace {

using Wide = long double;

// A column whose remaining norm after the reflections before it is this small against the largest
// diagonal of R is taken as dependent on the columns before it: the coefficients would be noise.
constexpr Wide kRankTolerance = 1e-15L;

// The number of distinct values of |x|: a polynomial of order k needs k + 1 of them.
std::size_t DistinctCount(std::span<const double> x)
{
    std::vector<double> sorted(x.begin(), x.end());
    std::sort(sorted.begin(), sorted.end());
    return static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

bool AllFinite(std::span<const double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Solves min |A a - b| for the n x m matrix |a| (column-major, n >= m) by Householder reflections,
// each column first scaled to unit length. False when a column depends on the ones before it.
bool SolveLeastSquares(std::vector<Wide>& a, std::size_t n, std::size_t m, std::vector<Wide> b,
                       std::vector<Wide>& solution)
{
    const auto at = [&](std::size_t row, std::size_t column) -> Wide& { return a[column * n + row]; };
    std::vector<Wide> scale(m, 1.0L);
    for (std::size_t j = 0; j < m; ++j) {
        Wide sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += at(i, j) * at(i, j);
        if (sum == 0)
            return false;
        scale[j] = std::sqrt(sum);
        for (std::size_t i = 0; i < n; ++i)
            at(i, j) /= scale[j];
    }
    Wide largestDiagonal = 0;
    std::vector<Wide> v(n);
    for (std::size_t j = 0; j < m; ++j) {
        Wide norm = 0;
        for (std::size_t i = j; i < n; ++i)
            norm += at(i, j) * at(i, j);
        norm = std::sqrt(norm);
        largestDiagonal = std::max(largestDiagonal, norm);
        if (norm <= kRankTolerance * largestDiagonal)
            return false;
        const Wide alpha = at(j, j) > 0 ? -norm : norm;
        Wide vv = 0;
        for (std::size_t i = j; i < n; ++i) {
            v[i] = at(i, j);
            if (i == j)
                v[i] -= alpha;
            vv += v[i] * v[i];
        }
        // Reflect the remaining columns and the right-hand side: w -= 2 v (v.w) / (v.v).
        for (std::size_t column = j; column < m; ++column) {
            Wide dot = 0;
            for (std::size_t i = j; i < n; ++i)
                dot += v[i] * at(i, column);
            dot = 2 * dot / vv;
            for (std::size_t i = j; i < n; ++i)
                at(i, column) -= dot * v[i];
        }
        Wide dot = 0;
        for (std::size_t i = j; i < n; ++i)
            dot += v[i] * b[i];
        dot = 2 * dot / vv;
        for (std::size_t i = j; i < n; ++i)
            b[i] -= dot * v[i];
    }
    solution.assign(m, 0);
    for (std::size_t j = m; j-- > 0;) {
        Wide sum = b[j];
        for (std::size_t column = j + 1; column < m; ++column)
            sum -= at(j, column) * solution[column];
        solution[j] = sum / at(j, j);
    }
    for (std::size_t j = 0; j < m; ++j)
        solution[j] /= scale[j];
    return true;
}

// The least-squares polynomial of |order| through the points in powers of x. The fit is made in
// t = (x - centre) / halfRange, where the powers of t stay between -1 and 1, and multiplied out into
// powers of x afterwards, all in extended precision.
bool FitInPowersOfX(std::span<const double> x, std::span<const double> y, int order, std::vector<Wide>& out)
{
    const std::size_t n = x.size();
    const std::size_t m = static_cast<std::size_t>(order) + 1;
    const auto [low, high] = std::minmax_element(x.begin(), x.end());
    const Wide centre = (static_cast<Wide>(*low) + static_cast<Wide>(*high)) / 2;
    Wide halfRange = (static_cast<Wide>(*high) - static_cast<Wide>(*low)) / 2;
    if (!(halfRange > 0))
        halfRange = 1;  // one distinct x: only order 0 gets here
    std::vector<Wide> design(n * m);
    for (std::size_t i = 0; i < n; ++i) {
        const Wide t = (static_cast<Wide>(x[i]) - centre) / halfRange;
        Wide power = 1;
        for (std::size_t j = 0; j < m; ++j) {
            design[j * n + i] = power;
            power *= t;
        }
    }
    std::vector<Wide> inT;
    if (!SolveLeastSquares(design, n, m, std::vector<Wide>(y.begin(), y.end()), inT))
        return false;
    // Horner's rule on polynomials: p = p * (x - centre) / halfRange + a(j), from the top term down.
    out.assign(m, 0);
    out[0] = inT[m - 1];
    for (std::size_t j = m - 1; j-- > 0;) {
        std::vector<Wide> next(m, 0);
        for (std::size_t i = 0; i < m; ++i) {
            if (out[i] == 0)
                continue;
            const Wide term = out[i] / halfRange;
            if (i + 1 < m)
                next[i + 1] += term;
            next[i] -= centre * term;
        }
        next[0] += inT[j];
        out = std::move(next);
    }
    return true;
}

}  // namespace

bool PolyFit(std::span<double> x, std::span<const double> y, int order, FitCoefficients& c)
{
    if (order < 0 || order > kMaxFitOrder || x.size() != y.size() || static_cast<std::size_t>(order) >= x.size())
        return false;
    for (int j = 0; j < order; ++j)
        c[j] = 0.0;
    for (double& value : x)
        if (value == 0.0)
            value = kZeroTmReplacement;
    if (!AllFinite(x) || !AllFinite(y) || DistinctCount(x) <= static_cast<std::size_t>(order))
        return false;
    std::vector<Wide> fitted;
    if (!FitInPowersOfX(x, y, order, fitted))
        return false;
    for (const Wide value : fitted)
        if (!std::isfinite(static_cast<double>(value)))
            return false;
    for (int j = 0; j <= order; ++j)
        c[j] = static_cast<double>(fitted[j]);
    return true;
}

double PolyValue(double x, const FitCoefficients& c, int order)
{
    order = std::min(order, kMaxFitOrder);
    double sum = 0.0;
    for (int j = 0; j <= order; ++j) {
        const double power = j == 0 ? 1.0 : (j == 1 ? x : std::pow(x, j));
        sum += c[j] * power;
    }
    return sum;
}

double RmsError(std::span<const double> a, std::span<const double> b)
{
    const std::size_t n = std::min(a.size(), b.size());
    if (n == 0)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += (b[i] - a[i]) * (b[i] - a[i]);
    return std::sqrt(sum / static_cast<double>(n));
}

double StdDeviation(std::span<const double> v)
{
    if (v.size() <= 1)
        return 0.0;
    // Deviations from the mean: the sum of squares less the squared sum loses every digit when the
    // values are large and close together (EU values of 1e8 that differ by 0.1).
    double mean = 0.0;
    for (double value : v)
        mean += value;
    mean /= static_cast<double>(v.size());
    double sum = 0.0;
    for (double value : v)
        sum += (value - mean) * (value - mean);
    return std::sqrt(sum / static_cast<double>(v.size()));
}

double CorrelationCoefficient(std::span<const double> y, std::span<const double> r)
{
    const std::size_t n = std::min(y.size(), r.size());
    double residuals = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        residuals += r[i] * r[i];
    const double sigma = StdDeviation(y.first(n));
    const double total = static_cast<double>(n) * sigma * sigma;
    if (total == 0.0)
        return 0.0;
    const double q = 1.0 - residuals / total;
    return q < 0.0 ? 0.0 : std::sqrt(q);
}

CurveFitResult EvaluateFit(int order, std::span<const double> x, std::span<const double> y, const FitCoefficients& c)
{
    CurveFitResult result;
    result.order = std::clamp(order, 0, kMaxFitOrder);
    result.c = c;
    const std::size_t n = std::min(x.size(), y.size());
    result.fitted.resize(n);
    result.euError.resize(n);
    result.tmError.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double value = 0.0;
        for (int j = result.order; j >= 0; --j)
            value = value * x[i] + c[j];
        double slope = 0.0;
        for (int j = 1; j <= result.order; ++j)
            slope += j * c[j] * (j == 1 ? 1.0 : std::pow(x[i], j - 1));
        if (slope == 0.0)
            slope = 1e-10;
        result.fitted[i] = value;
        result.euError[i] = y[i] - value;
        result.tmError[i] = result.euError[i] / slope;
        result.sumSquares += result.euError[i] * result.euError[i];
    }
    return result;
}

int CompareFitStatistic(double previous, double current, double* change)
{
    const double d = std::fabs(1.0 - current / previous);
    if (change != nullptr)
        *change = d;
    if (current == 0.0)
        return 1;
    return d <= 0.3 ? -1 : 0;
}

std::pair<double, double> MinMaxOf(std::span<const double> v)
{
    if (v.empty())
        return {0.0, 0.0};
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    return {*low, *high};
}

int BestFitOrder(std::span<double> x, std::span<const double> y, bool automatic, int maxOrder, FitCoefficients* c)
{
    const std::size_t count = std::min(x.size(), y.size());
    x = x.first(count);
    y = y.first(count);
    const int n = static_cast<int>(std::min<std::size_t>(count, kMaxFitOrder + 1));  // enough to cut the order
    if (maxOrder >= n)
        maxOrder = n - 1;
    // |order| is the answer; the caller's array gets that fit's coefficients, or none (all 0.0).
    const auto finish = [c](int order, const FitCoefficients* from) {
        if (c != nullptr) {
            c->fill(0.0);
            for (int j = 0; from != nullptr && j <= order; ++j)
                (*c)[j] = (*from)[j];
        }
        return order;
    };
    if (n <= 0 || maxOrder < 0 || maxOrder > kMaxFitOrder)
        return finish(0, nullptr);
    if (!automatic) {
        FitCoefficients fixed{};
        return PolyFit(x, y, maxOrder, fixed) ? finish(maxOrder, &fixed) : finish(0, nullptr);
    }
    CurveFitResult previous;
    for (int j = 1; j <= maxOrder; ++j) {
        FitCoefficients current{};
        if (!PolyFit(x, y, j, current))
            return finish(maxOrder, nullptr);
        CurveFitResult result = EvaluateFit(j, x, y, current);
        if (j == 1) {
            if (result.sumSquares == 0.0)
                return finish(1, &current);
        } else {
            switch (CompareFitStatistic(previous.sumSquares, result.sumSquares, nullptr)) {
            case 1: return finish(j, &current);
            case -1: return finish(j - 1, &previous.c);
            default: break;
            }
            const auto [low, high] = MinMaxOf(result.tmError);
            if (std::max(std::fabs(low), std::fabs(high)) <= 1.0)
                return finish(j, &current);
        }
        previous = std::move(result);
    }
    // Every order tried: the highest one. With a maximum of 0 nothing was tried.
    return maxOrder == 0 ? finish(0, nullptr) : finish(maxOrder, &previous.c);
}

}  // namespace vexa
