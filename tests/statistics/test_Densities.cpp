#include "statistics/Densities.h"

#include <gtest/gtest.h>

#include <cmath>

#include "EstimationReference.h"

using namespace tarn;

namespace {

TEST(Densities, LogDensityMatchesTheReference) {
    int checked = 0;
    for (const auto& r : testref::Load().Records) {
        if (r.Kind != "logpdf")
            continue;
        const TMatchLineType type = testref::TypeOf(r.Words.at(0));
        const double ex = r.Numbers[0], cv = r.Numbers[1], cscv = r.Numbers[2], x = r.Numbers[3],
                     expected = r.Numbers[4];
        const auto got = LogDensity(type, x, ex, cv, cscv);
        ASSERT_TRUE(got.has_value()) << r.Words[0] << " at " << x;
        // SciPy's gamma density cancels terms of size alpha ln alpha: at the near-normal shapes (4e6 and
        // 4e4 here) it keeps only about 1e-9.
        const double cs = std::fabs(cscv * cv);
        const double tol = cs > 0 && cs < 0.05 ? 1e-8 : 1e-12 * (1 + std::fabs(expected));
        EXPECT_NEAR(*got, expected, tol)
            << r.Words[0] << " " << ex << " " << cv << " " << cscv << " at " << x;
        ++checked;
    }
    EXPECT_EQ(checked, 33);
}

// The density is the derivative of the curve's non-exceedance probability 1 - MatchLineXp2P, whatever
// the skew's sign: the same curve that is drawn.
TEST(Densities, AreTheDerivativeOfTheCurves) {
    const struct {
        TMatchLineType type;
        double ex, cv, cscv;
        std::vector<double> xs;
    } table[] = {
        {mltNormal, 1000, 0.5, 0, {300, 1000, 2200}}, {mltLogNormal, 1000, 0.5, 0, {300, 1000, 2200}},
        {mltGumbel, 1000, 0.5, 0, {300, 1000, 2200}}, {mltP3, 1000, 0.5, 2.5, {700, 1000, 2200}},
        {mltP3, 1000, 0.5, 0.6, {300, 1000, 2200}},   {mltP3, 1000, 0.3, -4, {500, 1000, 1100}},
        {mltP3, 1000, 0.5, 1e-6, {300, 1000, 2200}},  {mltLogP3, 6.5, 0.1, 2, {300, 700, 2200}},
        {mltLogP3, -1.2, -0.5, 1, {0.1, 0.3, 0.8}},
    };
    for (const auto& row : table)
        for (double x : row.xs) {
            const double h = 1e-4 * x;
            const double up = MatchLineXp2P(row.type, x - h, row.ex, row.cv, row.cscv);
            const double down = MatchLineXp2P(row.type, x + h, row.ex, row.cv, row.cscv);
            const double slope = (up - down) / (2 * h);
            const double f = Density(row.type, x, row.ex, row.cv, row.cscv);
            EXPECT_NEAR(f, slope, 1e-6 * f)
                << MatchLineTypeToStr(row.type) << " Cs/Cv " << row.cscv << " at " << x;
        }
}

TEST(Densities, ZeroOutsideTheCurvesRange) {
    const struct {
        TMatchLineType type;
        double ex, cv, cscv, x;
    } table[] = {
        {mltP3, 1000, 0.5, 4, 499.9},   // bound Ex (1 - 2 Cv / Cs) = 500
        {mltP3, 1000, 0.5, 4, 500},     // at the bound itself
        {mltP3, 1000, 0.3, -4, 1500.5}, // mirrored: bounded above at 1500
        {mltLogNormal, 1000, 0.5, 0, 0},
        {mltLogNormal, 1000, 0.5, 0, -5},
        {mltLogP3, 6.5, 0.1, 2, 0},
        {mltLogP3, 6.5, 0.1, 2, std::exp(6.5 * (1 - 2 * 0.1 / 0.2)) * 0.999}, // below exp(bound)
        {mltGumbel, 1000, 0.5, 0, -3e5},                                      // ln f itself below -exp(700)
    };
    for (const auto& row : table) {
        EXPECT_FALSE(LogDensity(row.type, row.x, row.ex, row.cv, row.cscv).has_value())
            << MatchLineTypeToStr(row.type) << " at " << row.x;
        EXPECT_EQ(Density(row.type, row.x, row.ex, row.cv, row.cscv), 0.0);
    }
    // Just inside the bounds there is a (finite) density.
    EXPECT_TRUE(LogDensity(mltP3, 500.1, 1000, 0.5, 4).has_value());
    // Far in the Gumbel's lower tail the density underflows but its logarithm is still there.
    EXPECT_LT(*LogDensity(mltGumbel, -5000, 1000, 0.5, 0), -1e6);
    EXPECT_TRUE(LogDensity(mltP3, 1499.9, 1000, 0.3, -4).has_value());
}

// Across the skew below which Pearson III is the normal curve, the density does not jump.
TEST(Densities, Pearson3MeetsTheNormalCurve) {
    for (double x : {400.0, 1000.0, 1900.0}) {
        const double below = *LogDensity(mltP3, x, 1000, 0.5, 0.99e-5 / 0.5);
        const double above = *LogDensity(mltP3, x, 1000, 0.5, 1.01e-5 / 0.5);
        const double normal = *LogDensity(mltNormal, x, 1000, 0.5, 0);
        EXPECT_EQ(below, normal);
        EXPECT_NEAR(above, normal, 1e-4) << x; // the skew's own effect, Cs z³ / 6 ~ 1e-5
    }
}

TEST(Densities, RefuseParametersNoCurveHas) {
    EXPECT_THROW(LogDensity(mltP3, 5, -1000, 0.5, 2), EInvalidArgument);
    EXPECT_THROW(LogDensity(mltNormal, 5, 1000, 0, 2), EInvalidArgument);
    EXPECT_THROW(LogDensity(mltLogP3, 5, -1, 0.5, 2), EInvalidArgument);
    EXPECT_THROW(LogDensity(mltGumbel, NAN, 1000, 0.5, 2), EInvalidArgument);
}

} // namespace
