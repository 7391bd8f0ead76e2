// src/conversion/conversion_writer.h: fitted coefficients into the editing scratch, and their text form.
#pragma once

#include <span>
#include <string>

namespace vexa {

/// A coefficient as the store keeps it: "%.*e" at the FloatPrecision setting (1 to 8) with an upper-case
/// 'E' and a three-digit exponent (1 at precision 8: "1.00000000E+000").
[[nodiscard]] std::string FormatCoefficient(double value);

/// Stores a fitted polynomial of order |order| (|coefficients| c0 .. c-order) in the section |name| of the
/// editing scratch "DATA1.TMP": CO1 = "Y", CO\N, CO and CO-1 .. CO-order; coefficients left from a higher
/// order are removed. False when the scratch could not be written or fewer than order + 1 values are given.
[[nodiscard]] bool SaveCoefficients(const std::string& name, int order, std::span<const double> coefficients);

}  // namespace vexa
