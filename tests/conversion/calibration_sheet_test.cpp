// tests/conversion/calibration_sheet_test.cpp: off-curve marks, the full-range curve and a sheet read from the store.
#include "conversion/calibration_sheet.h"

#include <cmath>

#include <gtest/gtest.h>

#include "conversion/conversion_fixture.h"
#include "platform/ini_file.h"

namespace vexa {
namespace {

TEST(CalibrationSheet, OffCurveMeansMoreThanHalfAPercentOfFullScale)
{
    struct Case { double eu, fitted, fullScale; bool off; };
    const Case kCases[] = {
        {10.0, 10.6, 100.0, true},    // 0.6 %
        {10.0, 9.4, 100.0, true},     // either side
        {0.0, 0.5, 100.0, false},     // 0.5 % exactly
        {10.0, 10.4, 100.0, false},
        {10.0, 99.0, 0.0, false},     // no range: never marked
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IsOffCurve(c.eu, c.fitted, c.fullScale), c.off) << c.eu << " " << c.fitted;
}

TEST(CalibrationSheet, FullRangeCurveCoversTheWordAndStaysBounded)
{
    double count = 0, first = 0;
    ASSERT_TRUE(FullRangeCurveExtent(16, "TWOs", count, first));
    EXPECT_EQ(count, 65535.0);
    EXPECT_EQ(first, -32768.0);
    ASSERT_TRUE(FullRangeCurveExtent(16, "INT", count, first));
    EXPECT_EQ(first, 0.0);
    // A word of 40 or 99 bits would mean 2^40 evaluations on every redraw: the range is cut to 24 bits.
    ASSERT_TRUE(FullRangeCurveExtent(99, "INT", count, first));
    EXPECT_EQ(count, 16777215.0);
    EXPECT_FALSE(FullRangeCurveExtent(0, "INT", count, first));
    FitCoefficients c{};
    c[0] = 1.0;
    c[1] = 2.0;
    std::vector<double> x, y;
    FullRangeCurvePoints(c, 1, count, first, x, y);
    ASSERT_EQ(x.size(), static_cast<std::size_t>(kMaxCurvePoints));
    EXPECT_EQ(x.front(), 0.0);
    EXPECT_EQ(x.back(), count - 1.0);
    EXPECT_EQ(y.back(), 1.0 + 2.0 * (count - 1.0));
    FullRangeCurvePoints(c, 1, 255.0, -128.0, x, y);  // 8 bits: one point per count
    ASSERT_EQ(x.size(), 255u);
    EXPECT_EQ(x[1] - x[0], 1.0);
}

using CalibrationSheetStore = test::ConversionTest;

TEST_F(CalibrationSheetStore, ASheetNeedsTwoPairsAndAnOrderBelowTheirNumber)
{
    const std::string path = StorePath(0);
    const auto put = [&](const char* name, const char* key, const char* value) {
        ASSERT_TRUE(WriteProfileText(name, key, value, path));
    };
    for (const char* name : {"LINE", "ONE", "HIGH", "HUGE"}) {
        put(name, "DCT", "PRS");
        put(name, "PS1", "Y");
        put(name, "PS3-1", "0");
        put(name, "PS4-1", "-5");
        put(name, "PS3-2", "100");
        put(name, "PS4-2", "5");
        put(name, "PS\\N", "2");
    }
    put("LINE", "MN1", "Line  description ");
    put("LINE", "MN3", "Volts");
    put("ONE", "PS\\N", "1");
    put("HIGH", "PS2", "2");
    put("HUGE", "PS\\N", "2000000000");  // more pairs than the entry holds keys: only the pairs there
    FlushProfile(path);
    CalibrationSheet sheet;
    ASSERT_TRUE(LoadCalibrationSheet("LINE", sheet));
    EXPECT_EQ(sheet.order, 1);  // PS2 missing: order 1
    ASSERT_TRUE(sheet.fit.fitted);
    EXPECT_NEAR(sheet.fit.c[1], 0.1, 1e-15);
    EXPECT_EQ(sheet.euMin, -5.0);
    EXPECT_EQ(sheet.euMax, 5.0);
    EXPECT_EQ(sheet.fullScale, 10.0);
    EXPECT_EQ(sheet.units, "Volts");
    EXPECT_FALSE(LoadCalibrationSheet("ONE", sheet));
    EXPECT_FALSE(LoadCalibrationSheet("HIGH", sheet));
    EXPECT_FALSE(LoadCalibrationSheet("MISSING", sheet));
    ASSERT_TRUE(LoadCalibrationSheet("HUGE", sheet));
    EXPECT_LE(sheet.curve.tm.size(), 6u);
}

}  // namespace
}  // namespace vexa
