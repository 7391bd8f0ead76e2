// src/conversion/pair_set_curves.h: the calibration curves of pair sets in the conversion store, for plots
// and calibration data sheets.
#pragma once

#include <string>
#include <vector>

#include "conversion/curve_fit.h"

namespace vexa {

/// The names of the store's measurements whose conversion is a pair set that defines a polynomial fit
/// (DCT "PRS" and PS1 "Y", both without regard to case; a missing PS1 counts as "N"), in store order.
[[nodiscard]] std::vector<std::string> PolynomialPairSetNames();

/// A measurement's pair set as the plots take it.
struct PairSetCurve {
    std::string date;             // the conversion's CRT in display form
    int order = 0;                // PS2
    std::vector<double> tm;       // PS3-1 ... PS3-n
    std::vector<double> eu;       // PS4-1 ... PS4-n
};

/// Reads the measurement's pair set: date and order always, the pairs only when |wantedDate| is empty
/// or equals the date (the curve the user chose is still the stored one). The pair count PS\N is
/// bounded by the keys the entry holds. False, |curve| left empty, when the measurement has no entry.
[[nodiscard]] bool LoadPairSetCurve(const std::string& name, const std::string& wantedDate, PairSetCurve& curve);

/// The value of |key| of the measurement's entry (decoded), or |defaultValue|.
[[nodiscard]] std::string PairSetValue(const std::string& name, const char* key, const char* defaultValue);

/// A coefficient as the lists and printed equations show it: "%.*e" with an upper-case 'E'.
[[nodiscard]] std::string CoefficientText(double value, int precision);

/// A fit of a pair set and what the lists and sheets show of it.
struct PairSetFit {
    bool fitted = false;
    FitCoefficients c{};
    std::vector<double> fittedValues;  // the polynomial at each TM value
    std::vector<double> residuals;     // fitted value minus EU value
    double correlation = 0.0;
    double rms = 0.0;
};

/// Fits |curve| at |order| (TM values of 0.0 are replaced in the curve, as PolyFit does) and evaluates
/// it; |fitted| false when the fit cannot be made.
[[nodiscard]] PairSetFit FitPairSet(PairSetCurve& curve, int order);

}  // namespace vexa
