// src/conversion/pair_set_curves.cpp: the calibration curves of pair sets in the conversion store, for plots
// and calibration data sheets.
#include "conversion/pair_set_curves.h"

#include <algorithm>
#include <cmath>

#include "conversion/conversion_store.h"
#include "document/tmats_date_fields.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

int IntegerValue(const std::string& text)
{
    const double value = CTextToDouble(text.c_str());
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1e9, 1e9)) : 0;
}

}  // namespace

std::vector<std::string> PolynomialPairSetNames()
{
    std::vector<std::string> names;
    (void)ListConversionNames(-1, &names);
    std::erase_if(names, [](const std::string& name) {
        std::string path;
        if (!FindConversionFile(name, &path))
            return true;
        return !EqualNoCase(ReadConversionValue(name, "DCT", "", path), "PRS") ||
               !EqualNoCase(ReadConversionValue(name, "PS1", "N", path), "Y");
    });
    return names;
}

std::string PairSetValue(const std::string& name, const char* key, const char* defaultValue)
{
    std::string path;
    if (!FindConversionFile(name, &path))
        return defaultValue;
    return ReadConversionValue(name, key, defaultValue, path);
}

bool LoadPairSetCurve(const std::string& name, const std::string& wantedDate, PairSetCurve& curve)
{
    curve = {};
    std::string path;
    if (!FindConversionFile(name, &path))
        return false;
    curve.date = DateTimeDisplayText(ReadConversionValue(name, "CRT", "", path));
    curve.order = IntegerValue(ReadConversionValue(name, "PS2", "0", path));
    if (!wantedDate.empty() && wantedDate != curve.date)
        return true;
    // Each pair takes two keys of the entry: a larger count is damage, not data.
    const long keys = static_cast<long>(ProfileKeyNames(name.c_str(), path).size());
    const long count = std::min<long>(IntegerValue(ReadConversionValue(name, "PS\\N", "0", path)), keys / 2);
    for (long k = 1; k <= count; ++k) {
        curve.tm.push_back(CTextToDouble(ReadConversionValue(name, FormatText("PS3-%ld", k).c_str(), "0", path).c_str()));
        curve.eu.push_back(CTextToDouble(ReadConversionValue(name, FormatText("PS4-%ld", k).c_str(), "0", path).c_str()));
    }
    return true;
}

std::string CoefficientText(double value, int precision)
{
    std::string text = FormatText("%.*e", std::clamp(precision, 0, 17), value);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

PairSetFit FitPairSet(PairSetCurve& curve, int order)
{
    PairSetFit fit;
    if (curve.tm.empty() || !PolyFit(curve.tm, curve.eu, order, fit.c))
        return fit;
    fit.fitted = true;
    for (std::size_t i = 0; i < curve.tm.size(); ++i) {
        fit.fittedValues.push_back(PolyValue(curve.tm[i], fit.c, order));
        fit.residuals.push_back(fit.fittedValues.back() - curve.eu[i]);
    }
    fit.correlation = CorrelationCoefficient(curve.eu, fit.residuals);
    fit.rms = RmsError(curve.eu, fit.fittedValues);
    return fit;
}

}  // namespace vexa
