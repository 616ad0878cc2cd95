// The first kernel set and the curve conversions: published reference values, the 20-value design
// table, round trips, the failure cases, and an independent oracle (Boost.Math quantiles) over the
// whole working range of the curve parameters.
#include <gtest/gtest.h>

#include <boost/math/distributions/extreme_value.hpp>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "statistics/GammaQuantile.h"
#include "statistics/MathLib.h"

using namespace tarn;

namespace {

const char* Name(TMatchLineType t) {
    static const char* names[] = {"normal", "lognormal", "p3", "logp3", "gumbel"};
    return names[t];
}

// Tracks the largest error over a sweep and the row where it happened.
struct Worst {
    double Error = 0;
    std::string Row;
    void Take(double error, const std::string& row) {
        if (!(error <= Error)) { // NaN counts as the worst
            Error = error;
            Row = row;
        }
    }
};

// Boost.Math reference for the design value of exceedance P. Pearson III with negative skew is the
// gamma variable mirrored below its upper bound.
double ReferenceDesignValue(TMatchLineType t, double P, double Ex, double Cv, double Cs_Cv) {
    using boost::math::complement;
    using boost::math::quantile;
    const double sigma = Ex * Cv;
    const double z = quantile(complement(boost::math::normal(), P));
    switch (t) {
    case mltNormal:
        return Ex + sigma * z;
    case mltLogNormal: {
        const double s2 = std::log1p(Cv * Cv);
        return std::exp(std::log(Ex) - s2 / 2 + std::sqrt(s2) * z);
    }
    case mltP3:
    case mltLogP3: {
        const double Cs = Cs_Cv * Cv;
        const double alpha = 4 / (Cs * Cs);
        const boost::math::gamma_distribution<> g(alpha, 1);
        const double G = Cs > 0 ? quantile(complement(g, P)) : quantile(g, P);
        const double x = Ex - 2 * sigma / Cs + sigma * Cs / 2 * G;
        return t == mltP3 ? x : std::exp(x);
    }
    case mltGumbel: {
        const double alpha = std::sqrt(6.0) * sigma / M_PI;
        const double u = Ex - 0.5772156649015329 * alpha;
        return quantile(complement(boost::math::extreme_value_distribution<>(u, alpha), P));
    }
    default:
        break; // GEV, GLO and LN3 have their own reference (test_ShapeCurves.cpp)
    }
    return NAN;
}

} // namespace

// ------------------------------------------------------------------ normal distribution

TEST(MillsRatioTable, MatchesReferenceEntriesAndHighPrecisionValues) {
    const auto& t = MillsRatioTable();
    EXPECT_DOUBLE_EQ(t[0], 1.2533141373155003);
    EXPECT_DOUBLE_EQ(t[1], 1.1931829647319152);
    EXPECT_DOUBLE_EQ(t[16], 0.6556795424187984);
    EXPECT_DOUBLE_EQ(t[240], 0.06637423582325018);

    using F = boost::multiprecision::cpp_bin_float_50;
    Worst worst;
    for (int k = 0; k < MillsRatioTableSize; ++k) {
        const F z = F(k) / 16;
        const F R = boost::math::erfc(z / sqrt(F(2))) / 2 * sqrt(2 * boost::math::constants::pi<F>()) *
                    exp(z * z / 2);
        worst.Take(std::fabs(static_cast<double>((F(t[k]) - R) / R)), "k=" + std::to_string(k));
    }
    EXPECT_LT(worst.Error, 1e-13) << worst.Row;
}

TEST(StdNormal, PublishedValuesAndTableLimits) {
    EXPECT_NEAR(StdNormalCDF(0), 0.5, 1e-15);
    EXPECT_EQ(StdNormalCDF(15.0000001), 1.0);
    EXPECT_EQ(StdNormalCDF(40), 1.0);
    EXPECT_EQ(StdNormalCDF(-15.0000001), 0.0);
    EXPECT_EQ(StdNormalCDF(-1e300), 0.0);
    // At exactly +-15 the last table entry is still used.
    EXPECT_NEAR(StdNormalCDF(-15) / 3.6709661993126986e-51, 1, 1e-12);
    EXPECT_EQ(StdNormalInv(0.5), 0.0);
    EXPECT_EQ(StdNormalInv(0.99), 2.3263478773566906);
    EXPECT_EQ(StdNormalInv(0.01), -2.3263478773566906);
    EXPECT_NEAR(StdNormalPDF(0), 0.3989422804014327, 1e-16);
    EXPECT_NEAR(StdNormalPDF(-2), 0.05399096651318806, 1e-17);
}

TEST(StdNormal, CdfAgreesWithBoostOverTheTable) {
    Worst worst;
    const boost::math::normal n;
    for (double x = -15; x <= 15; x += 0.0137) {
        const double c = StdNormalCDF(x);
        if (x < 0) {
            const double ref = boost::math::cdf(n, x);
            worst.Take(std::fabs(c - ref) / ref, "x=" + std::to_string(x) + " (relative tail)");
        } else {
            worst.Take(std::fabs(c - boost::math::cdf(n, x)), "x=" + std::to_string(x));
        }
    }
    // A fifth-order Taylor step of at most 1/32 from the table: about eleven correct digits.
    EXPECT_LT(worst.Error, 5e-11) << worst.Row;
}

TEST(StdNormal, InverseIsAS111AndFailsOutsideTheUnitInterval) {
    Worst worst;
    for (int i = 1; i < 2000; ++i) {
        const double p = i / 2000.0;
        const double ref = boost::math::quantile(boost::math::normal(), p);
        worst.Take(std::fabs(StdNormalInv(p) - ref), "p=" + std::to_string(p));
    }
    // AS 111 is good to about nine digits in the middle and seven or eight in the tails.
    EXPECT_LT(worst.Error, 1e-7) << worst.Row;
    for (double p : {0.0, 1.0, -0.1, 1.5, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(StdNormalInv(p), EMathError) << p;
}

// ------------------------------------------------------------------ gamma family

// The full-precision quantile the statistics use: Boost.Math's, to a few ulps, from the far tails
// (where AS 111 is off by 3e-5) to the centre; and the same failures outside (0, 1).
TEST(StdNormal, NormalQuantileIsFullPrecision) {
    Worst worst;
    for (double p : {1e-300, 1e-100, 1e-20,  1e-12, 1e-8, 1e-4, 1e-3, 0.01,  0.05,   0.1,      0.3,
                     0.4999, 0.5,    0.5001, 0.7,   0.9,  0.95, 0.99, 0.999, 0.9999, 1 - 1e-8, 1 - 1e-12}) {
        const double ref = boost::math::quantile(boost::math::normal(), p);
        const double got = NormalQuantile(p);
        worst.Take(std::fabs(got - ref) / std::max(1.0, std::fabs(ref)), "p = " + std::to_string(p));
    }
    EXPECT_LT(worst.Error, 4e-16) << worst.Row;
    // AS 111 stays what the probability axis and its published values are.
    EXPECT_GT(std::fabs(StdNormalInv(1e-4) - NormalQuantile(1e-4)), 1e-8);
    EXPECT_EQ(NormalQuantile(0.5), 0);
    for (double p : {0.0, 1.0, -0.1, 1.5, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(NormalQuantile(p), EMathError) << p;
}

TEST(LnGamma, PublishedValuesAndDomain) {
    EXPECT_NEAR(LnGamma(5), 3.17805383019, 1e-11);
    EXPECT_NEAR(LnGamma(5), std::log(24.0), 2e-10);
    EXPECT_NEAR(LnGamma(0.5), 0.572364942867, 1e-12);
    Worst worst;
    for (double x = 0.01; x < 500; x *= 1.07)
        worst.Take(std::fabs(LnGamma(x) - std::lgamma(x)), std::to_string(x));
    EXPECT_LT(worst.Error, 3e-10) << worst.Row;
    for (double x : {0.0, -0.5, -3.0, -1e9})
        EXPECT_THROW(LnGamma(x), EMathError) << x;
}

TEST(GammaP, PublishedValuesBranchesAndBoost) {
    EXPECT_NEAR(GammaP(2, 1), 0.26424111767778, 1e-14);
    EXPECT_EQ(GammaP(3, 0), 0.0);
    EXPECT_EQ(GammaP(3, -2), 0.0);
    EXPECT_EQ(GammaP(0, 5), 0.0);
    EXPECT_EQ(GammaP(-1, 5), 0.0);
    EXPECT_NEAR(GammaP(20000, 20000), 0.50094, 1e-5);
    EXPECT_EQ(GammaP(20000, 20000), GammaPWilsonHilferty(20000, 20000));
    EXPECT_EQ(GammaPWilsonHilferty(5, 0), 0.0);
    EXPECT_EQ(GammaPWilsonHilferty(0, 5), 0.0);

    Worst worst;
    for (double a = 0.05; a < 10000; a *= 1.4) {
        for (double x = a / 50; x < 3 * a + 30; x *= 1.25) {
            std::ostringstream row;
            row << "a=" << a << " x=" << x;
            worst.Take(std::fabs(GammaP(a, x) - boost::math::gamma_p(a, x)), row.str());
        }
    }
    EXPECT_LT(worst.Error, 5e-10) << worst.Row;
}

TEST(ChiSquareInv, PublishedValuesAndSmallValueStart) {
    EXPECT_NEAR(ChiSquareInv(0.95, 1), 3.84145882, 5e-9);
    EXPECT_NEAR(ChiSquareInv(0.95, 10), 18.3070381, 5e-8);
    // Returned straight from the small-value start, below the refinement's tolerance.
    const double small = ChiSquareInv(0.05, 0.2);
    EXPECT_NEAR(small, 1.19e-13, 0.01e-13);
    const double xx = 0.1;
    EXPECT_DOUBLE_EQ(small, std::pow(0.05 * xx * std::exp(LnGamma(xx) + xx * 0.6931471806), 1 / xx));
}

TEST(ChiSquareInv, AgreesWithBoostFromSmallToLargeShapes) {
    Worst worst;
    for (double v = 0.1; v < 5000; v *= 1.3) {
        for (double p : {0.001, 0.005, 0.01, 0.05, 0.1, 0.3, 0.5, 0.7, 0.9, 0.95, 0.99, 0.995, 0.999}) {
            const double ref = boost::math::quantile(boost::math::gamma_distribution<>(v / 2, 2), p);
            std::ostringstream row;
            row << "v=" << v << " p=" << p;
            worst.Take(std::fabs(ChiSquareInv(p, v) - ref) / ref, row.str());
        }
    }
    EXPECT_LT(worst.Error, 1e-6) << worst.Row;
    EXPECT_DOUBLE_EQ(GammaInv(3, 0.9), ChiSquareInv(0.9, 6) / 2);
    EXPECT_DOUBLE_EQ(ScaledGammaInv(0.9, 3, 7.5), 7.5 * GammaInv(3, 0.9));
}

TEST(ChiSquareInv, RefinementThatCannotConvergeIsAnErrorNotAHang) {
    // Far in the tail of a huge shape the incomplete gamma (Wilson-Hilferty through a normal
    // distribution function that is exactly 0 below -15) cannot resolve p = 1e-100, so the refinement
    // never settles; it stops at its cap and says so.
    try {
        ChiSquareInv(1e-100, 1e6);
        ADD_FAILURE() << "no error";
    } catch (const EMathError& e) {
        EXPECT_STREQ(e.what(), "ChiSquareInv: the refinement does not converge");
    }
}

TEST(ChiSquareInv, FailsOnImpossibleArguments) {
    for (auto [p, v] : std::vector<std::pair<double, double>>{
             {0, 4}, {1, 4}, {-0.2, 4}, {1.2, 4}, {0.5, 0}, {0.5, -2}, {1, 0.2}}) {
        EXPECT_THROW(ChiSquareInv(p, v), EMathError) << "p=" << p << " v=" << v;
    }
}

// The quantiles of one shape at many probabilities (what the fitting problem computes per curve shape)
// are GammaInv's to the bit, from tiny shapes to the Wilson-Hilferty range, over the frequencies the
// curves resolve; impossible arguments fail as GammaInv fails them, never with a value.
TEST(GammaQuantile, IsGammaInvToTheBitAndFailsAsItFails) {
    int compared = 0;
    for (double shape : {0.01, 0.04, 0.25, 0.9999, 1.0, 1.47, 4.0, 37.5, 400.0, 9999.0, 10001.0, 2.5e5}) {
        const TGammaQuantile q(shape);
        for (double p : {1e-6, 1e-4, 0.001, 0.01, 0.05, 0.2, 0.5, 0.63, 0.9, 0.99, 0.9999, 1 - 1e-6}) {
            std::string plainError, oneShapeError;
            double plain = 0, oneShape = 0;
            try {
                plain = GammaInv(shape, p);
            } catch (const EMathError& e) {
                plainError = e.what();
            }
            try {
                oneShape = q(p);
            } catch (const EMathError& e) {
                oneShapeError = e.what();
            }
            EXPECT_EQ(oneShapeError, plainError) << "shape " << shape << " p " << p;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(oneShape), std::bit_cast<std::uint64_t>(plain))
                << "shape " << shape << " p " << p << ": " << oneShape << " vs " << plain;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 144);
    for (double p : {0.0, 1.0, -0.2, std::nan("")})
        EXPECT_THROW(TGammaQuantile{2.0}(p), EMathError) << p;
    for (double shape : {0.0, -1.0, std::nan(""), HUGE_VAL})
        EXPECT_THROW(TGammaQuantile{shape}(0.5), EMathError) << shape;
}

// ------------------------------------------------------------------ Gumbel, distances, MinMax

TEST(Gumbel, InverseUndoesTheDistributionFunction) {
    for (double x : {-50.0, 0.0, 12.5, 100.0, 400.0}) {
        const double F = GumbelCDF(x, 100, 40);
        EXPECT_NEAR(GumbelInv(F, 100, 40), x, 1e-9 * std::max(1.0, std::fabs(x))) << x;
    }
    EXPECT_NEAR(GumbelCDF(100, 100, 40), std::exp(-1.0), 1e-16);
    EXPECT_THROW(GumbelInv(0, 100, 40), EMathError);
    EXPECT_THROW(GumbelInv(1, 100, 40), EMathError);
    EXPECT_THROW(GumbelCDF(1, 100, 0), EMathError);
}

TEST(Distances, WeightedSumsOverTheFirstVector) {
    struct Case {
        TDoubleVector A, B, W;
        double Abs, Square, Relative;
    };
    const Case cases[] = {
        {{1, 2, 4},
         {2, 2, 1},
         {1, 5, 0.5},
         1 + 0 + 1.5,
         std::sqrt(1 + 0 + 4.5),
         std::sqrt(1 + 0 + 0.5 * 9.0 / 16)},
        // B and W may be longer than A; their extra entries are ignored.
        {{10}, {7, 1e9}, {2, 1e9}, 6, std::sqrt(18.0), std::sqrt(2 * 0.09)},
        {{}, {}, {}, 0, 0, 0},
        {{-4, 5}, {4, 5}, {1, 1}, 8, 8, 2},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_DOUBLE_EQ(WeightedAbsDistance(c.A, c.B, c.W), c.Abs) << "case " << i;
        EXPECT_DOUBLE_EQ(WeightedSquareDistance(c.A, c.B, c.W), c.Square) << "case " << i;
        EXPECT_DOUBLE_EQ(WeightedRelativeDistance(c.A, c.B, c.W), c.Relative) << "case " << i;
    }
    EXPECT_THROW(WeightedRelativeDistance({1, 0}, {1, 2}, {1, 1}), EMathError);
    EXPECT_THROW(WeightedAbsDistance({1, 2}, {1}, {1, 1}), EMathError);
    EXPECT_THROW(WeightedSquareDistance({1, 2}, {1, 2}, {1}), EMathError);
}

TEST(MinMax, SmallestAndLargest) {
    double lo = 0, hi = 0;
    MinMax({7.5}, lo, hi);
    EXPECT_EQ(lo, 7.5);
    EXPECT_EQ(hi, 7.5);
    MinMax({3, -1, 9, 9, -4, 2}, lo, hi);
    EXPECT_EQ(lo, -4);
    EXPECT_EQ(hi, 9);
    EXPECT_THROW(MinMax({}, lo, hi), EMathError);
}

// ------------------------------------------------------------------ curves

namespace {

// Ex = 1000, Cv = 0.5, Cs/Cv = 2; each row: P and the design values of normal, log-normal, P-III, Gumbel.
struct TableRow {
    double P;
    double Xp[4];
};
const TableRow kTable[] = {
    {0.001, {2545.1161, 3850.4668, 3265.5602, 3467.7557}},
    {0.01, {2163.1739, 2684.1125, 2511.2794, 2568.3342}},
    {0.1, {1640.7758, 1638.5447, 1670.1958, 1652.2755}},
    {0.5, {1000.0000, 894.4272, 918.0152, 917.8579}},
    {0.99, {-163.1739, 298.0501, 205.8122, 179.6049}},
};
const TMatchLineType kTableTypes[4] = {mltNormal, mltLogNormal, mltP3, mltGumbel};

} // namespace

TEST(MatchLine, DesignValueTableToFourDecimalsAndBack) {
    for (const auto& row : kTable) {
        for (int j = 0; j < 4; ++j) {
            const double xp = MatchLineP2Xp(kTableTypes[j], row.P, 1000, 0.5, 2);
            EXPECT_NEAR(xp, row.Xp[j], 0.5e-4) << Name(kTableTypes[j]) << " P=" << row.P;
            const double p = MatchLineXp2P(kTableTypes[j], row.Xp[j], 1000, 0.5, 2);
            EXPECT_NEAR(p, row.P, 1e-6) << Name(kTableTypes[j]) << " P=" << row.P;
        }
    }
}

TEST(MatchLine, LogPearsonValuesAndItsErrorValue) {
    EXPECT_NEAR(MatchLineP2Xp(mltLogP3, 0.01, 3, 0.1, 2), 42.1686, 0.5e-4);
    EXPECT_NEAR(MatchLineXp2P(mltLogP3, 42.1686, 3, 0.1, 2), 0.01, 1e-6);
    // Parameters that are not log-space values: e^918 overflows, and so does every failure.
    EXPECT_EQ(MatchLineP2Xp(mltLogP3, 0.5, 1000, 0.5, 2), 3.4E38);
    EXPECT_EQ(MatchLineP2Xp(mltLogP3, 0, 3, 0.1, 2), 3.4E38);
    EXPECT_EQ(MatchLineP2Xp(mltLogP3, 1, 3, 0.1, 2), 3.4E38);
    EXPECT_EQ(MatchLineP2Xp(mltLogP3, 0.01, 3, 0, 2), std::exp(3.0)); // zero spread: the mean itself
    EXPECT_THROW(MatchLineXp2P(mltLogP3, 0, 3, 0.1, 2), EMathError);
    EXPECT_THROW(MatchLineXp2P(mltLogP3, -1, 3, 0.1, 2), EMathError);
}

TEST(MatchLine, FailuresAtTheEndsOfTheFrequencyRange) {
    for (TMatchLineType t : {mltNormal, mltLogNormal, mltP3, mltGumbel, mltGEV, mltGLO, mltLN3}) {
        for (double P : {0.0, 1.0}) {
            EXPECT_THROW(MatchLineP2Xp(t, P, 1000, 0.5, 2), EMathError) << Name(t) << " P=" << P;
        }
    }
    EXPECT_THROW(MatchLineP2Xp(mltLogNormal, 0.01, 0, 0.5, 2), EMathError);
    EXPECT_THROW(MatchLineP2Xp(mltLogNormal, 0.01, -10, 0.5, 2), EMathError);
    EXPECT_THROW(MatchLineXp2P(mltLogNormal, 0, 1000, 0.5, 2), EMathError);
    EXPECT_THROW(MatchLineXp2P(mltLogNormal, -3, 1000, 0.5, 2), EMathError);
    EXPECT_THROW(MatchLineP2Xp(mltNormal, std::numeric_limits<double>::quiet_NaN(), 1000, 0.5, 2),
                 EMathError);
    EXPECT_THROW(MatchLineP2Xp(static_cast<TMatchLineType>(MatchLineTypeCount), 0.01, 1000, 0.5, 2),
                 std::invalid_argument);
}

TEST(MatchLine, PearsonBoundGumbelIgnoresSkew) {
    for (double xp : {0.0, -1.0, -1000.0})
        EXPECT_EQ(MatchLineXp2P(mltP3, xp, 1000, 0.5, 2), 1.0) << xp;
    // Cs/Cv = 4 puts the bound at Ex (1 - 2/4) = 500.
    EXPECT_EQ(MatchLineXp2P(mltP3, 500, 1000, 0.5, 4), 1.0);
    EXPECT_LT(MatchLineXp2P(mltP3, 500.001, 1000, 0.5, 4), 1.0);
    for (double P : StdFrequencies) {
        const double x = MatchLineP2Xp(mltGumbel, P, 1000, 0.5, 2);
        for (double r : {-3.0, 0.0, 3.5, 10.0})
            EXPECT_EQ(MatchLineP2Xp(mltGumbel, P, 1000, 0.5, r), x) << P;
    }
}

TEST(MatchLine, RoundTripsOverTheWorkingRange) {
    // Beyond Cs of about 3 the rare-end frequencies of a Pearson III curve collapse onto its bound in
    // double precision, and a design value there no longer identifies its frequency; the grid stays
    // within Cs <= 3 for that reason.
    // GEV, GLO and LN3 have their own round trips (test_ShapeCurves.cpp).
    Worst worst;
    for (int t = 0; t < mltGEV; ++t) {
        const auto type = static_cast<TMatchLineType>(t);
        const double Ex = type == mltLogP3 ? 5 : 1000;
        for (double P = 0.001; P < 0.9995; P += 0.0123) {
            for (double Cv : {0.05, 0.2, 0.5, 1.0}) {
                for (double r : {2.0, 2.5, 3.0, -2.0, -3.0}) {
                    const double x = MatchLineP2Xp(type, P, Ex, Cv, r);
                    std::ostringstream row;
                    row << Name(type) << " P=" << P << " Cv=" << Cv << " Cs/Cv=" << r;
                    worst.Take(std::fabs(MatchLineXp2P(type, x, Ex, Cv, r) - P), row.str());
                }
            }
        }
    }
    EXPECT_LT(worst.Error, 1e-7) << worst.Row;
}

TEST(MatchLine, AgreesWithBoostOracleForAllTypes) {
    // Grid: P from 0.001 to 0.999 (the standard frequencies and a few more), Cv 0.05 to 2, Cs/Cv 2 to
    // 10. Log-Pearson III takes log-space parameters around Ex = 5. Normal and Gumbel curves cross zero
    // for large Cv, where a relative error means nothing; there the deviation is measured against
    // the standard deviation Ex*Cv instead.
    std::vector<double> Ps(StdFrequencies.begin(), StdFrequencies.end());
    for (double p : {0.002, 0.015, 0.25, 0.45, 0.55, 0.75, 0.985, 0.998})
        Ps.push_back(p);
    const double ratios[] = {2, 2.5, 3, 3.5, 4, 5, 6, 7, 8, 9, 10};
    for (int t = 0; t < mltGEV; ++t) {
        const auto type = static_cast<TMatchLineType>(t);
        const double Ex = type == mltLogP3 ? 5 : 1000;
        Worst worst;
        for (double P : Ps) {
            for (int i = 1; i <= 40; ++i) {
                const double Cv = 0.05 * i;
                for (double r : ratios) {
                    if (r != ratios[0] && type != mltP3 && type != mltLogP3)
                        break; // Cs/Cv unused
                    const double x = MatchLineP2Xp(type, P, Ex, Cv, r);
                    const double ref = ReferenceDesignValue(type, P, Ex, Cv, r);
                    double scale = std::fabs(ref);
                    if (type == mltNormal || type == mltGumbel)
                        scale = std::max(scale, Ex * Cv);
                    std::ostringstream row;
                    row.precision(17);
                    row << Name(type) << " P=" << P << " Cv=" << Cv << " Cs/Cv=" << r << " got " << x
                        << " want " << ref;
                    worst.Take(std::fabs(x - ref) / scale, row.str());
                }
            }
        }
        EXPECT_LT(worst.Error, 1e-6) << worst.Row;
    }
}

TEST(MatchLine, PearsonMomentFormIsTheOneTheCurvesUse) {
    // The fitting problem builds design values from the moment form and remembered gamma quantiles; they
    // must be the curve's own values to the last bit, for both signs of skew.
    for (double Cv : {0.05, 0.3, 0.55, 1.2}) {
        for (double r : {-4.0, 0.5, 2.0, 3.5, 10.0}) {
            const TPearson3Form f = Pearson3Form(1000, Cv, r);
            EXPECT_DOUBLE_EQ(f.Alpha, 4 / (r * Cv * r * Cv)) << Cv << " " << r;
            EXPECT_EQ(f.Scale < 0, r < 0);
            for (double P : StdFrequencies) {
                const double G = GammaInv(f.Alpha, r < 0 ? P : 1 - P);
                EXPECT_EQ(f.ValueAt(G), MatchLineP2Xp(mltP3, P, 1000, Cv, r))
                    << "P=" << P << " Cv=" << Cv << " r=" << r;
            }
        }
    }
}

TEST(MatchLine, NegativeSkewIsTheMirroredCurve) {
    // X with skew -Cs is 2 Ex minus X with skew +Cs: the design value of exceedance P mirrors the one
    // of exceedance 1 - P, and the rare floods lie below an upper bound instead of above a lower one.
    Worst mirror, oracle;
    for (double P : StdFrequencies) {
        for (double Cv : {0.1, 0.3, 0.5, 1.0}) {
            for (double r : {2.0, 3.0, 6.0}) {
                std::ostringstream row;
                row << "P=" << P << " Cv=" << Cv << " Cs/Cv=-" << r;
                const double neg = MatchLineP2Xp(mltP3, P, 1000, Cv, -r);
                const double pos = MatchLineP2Xp(mltP3, 1 - P, 1000, Cv, r);
                mirror.Take(std::fabs(neg - (2000 - pos)) / (1000 * Cv), row.str());
                oracle.Take(std::fabs(neg - ReferenceDesignValue(mltP3, P, 1000, Cv, -r)) / (1000 * Cv),
                            row.str());
                const double lneg = MatchLineP2Xp(mltLogP3, P, 5, Cv, -r);
                oracle.Take(
                    std::fabs(std::log(lneg) - std::log(ReferenceDesignValue(mltLogP3, P, 5, Cv, -r))) /
                        (5 * Cv),
                    "logp3 " + row.str());
            }
        }
    }
    EXPECT_LT(mirror.Error, 1e-9) << mirror.Row;
    EXPECT_LT(oracle.Error, 1e-7) << oracle.Row;
    // Rarer floods are larger, and nothing exceeds the upper bound Ex (1 + 2/2) = 2000.
    EXPECT_GT(MatchLineP2Xp(mltP3, 0.001, 1000, 0.5, -2), MatchLineP2Xp(mltP3, 0.01, 1000, 0.5, -2));
    EXPECT_LT(MatchLineP2Xp(mltP3, 0.001, 1000, 0.5, -2), 2000);
    EXPECT_EQ(MatchLineXp2P(mltP3, 2000, 1000, 0.5, -2), 0.0);
    EXPECT_EQ(MatchLineXp2P(mltP3, 2500, 1000, 0.5, -2), 0.0);
}

TEST(MatchLine, VanishingSkewIsTheNormalCurve) {
    for (double P : StdFrequencies) {
        const double normal = MatchLineP2Xp(mltNormal, P, 1000, 0.5, 0);
        EXPECT_EQ(MatchLineP2Xp(mltP3, P, 1000, 0.5, 0), normal) << P;
        EXPECT_EQ(MatchLineP2Xp(mltP3, P, 1000, 0.5, 1e-6), normal) << P;
        EXPECT_EQ(MatchLineP2Xp(mltLogP3, P, 5, 0.1, 0), std::exp(MatchLineP2Xp(mltNormal, P, 5, 0.1, 0)))
            << P;
        EXPECT_EQ(MatchLineXp2P(mltP3, normal, 1000, 0.5, 0), MatchLineXp2P(mltNormal, normal, 1000, 0.5, 0));
        // Either side of the switch the curve moves by far less than a unit of the last decimal shown.
        const double r = SkewNormalThreshold / 0.5;
        for (double side : {-1.0, 1.0}) {
            const double below = MatchLineP2Xp(mltP3, P, 1000, 0.5, side * r * 0.999);
            const double above = MatchLineP2Xp(mltP3, P, 1000, 0.5, side * r * 1.001);
            EXPECT_NEAR(below, above, 0.05) << "P=" << P << " side " << side;
        }
    }
}

TEST(MatchLine, NoNaNOrInfinityEverLeaves) {
    // Any combination either yields a finite number or raises a math error.
    const double specials[] = {0.0, -0.0, 1e-300, -1e-300, 1e300, -1e300, 0.5, -2, 1, 2};
    int finite = 0;
    for (int t = 0; t < MatchLineTypeCount; ++t) {
        for (double a : specials) {
            for (double b : specials) {
                for (double c : {0.5, 0.0, -1.0, 1e-300, 1e300}) {
                    for (double d : {2.0, 0.0, -2.0, 1e300}) {
                        for (bool toXp : {true, false}) {
                            try {
                                const double v =
                                    toXp ? MatchLineP2Xp(static_cast<TMatchLineType>(t), a, b, c, d)
                                         : MatchLineXp2P(static_cast<TMatchLineType>(t), a, b, c, d);
                                ASSERT_TRUE(std::isfinite(v))
                                    << Name(static_cast<TMatchLineType>(t)) << " " << a << " " << b << " "
                                    << c << " " << d << " toXp=" << toXp;
                                ++finite;
                            } catch (const EMathError&) {
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(finite, 0);
}

TEST(MatchLineType, IdentifiersAndTexts) {
    const char* ids[] = {"mltNormal", "mltLogNormal", "mltP3",  "mltLogP3",
                         "mltGumbel", "mltGEV",       "mltGLO", "mltLN3"};
    const char* texts[] = {"正态分布",          "对数正态分布",           "P-Ⅲ型分布",
                           "对数P-Ⅲ型分布",     "耿贝尔型分布(极值-Ⅰ型)", "广义极值分布(GEV)",
                           "广义逻辑分布(GLO)", "三参数对数正态分布"};
    const char* english[] = {"Normal distribution",        "Log-normal distribution",
                             "P-III distribution",         "Log-P-III distribution",
                             "Gumbel (EV-I) distribution", "Generalised extreme value (GEV)",
                             "Generalised logistic (GLO)", "Three-parameter log-normal (LN3)"};
    static_assert(MatchLineTypeCount == 8);
    for (int i = 0; i < MatchLineTypeCount; ++i) {
        const auto t = static_cast<TMatchLineType>(i);
        EXPECT_EQ(MatchLineTypeToStr(t), ids[i]);
        EXPECT_EQ(MatchLineTypeDisplayText(t), texts[i]);
        EXPECT_EQ(MatchLineTypeEnglishText(t), english[i]);
        EXPECT_EQ(StrToMatchLineType(ids[i]), i);
    }
    EXPECT_EQ(StrToMatchLineType("MLTP3"), 2);
    EXPECT_EQ(StrToMatchLineType("mltgumbel"), 4);
    EXPECT_EQ(StrToMatchLineType("MLTgev"), 5);
    EXPECT_EQ(StrToMatchLineType("mltglo"), 6);
    EXPECT_EQ(StrToMatchLineType("MLTLN3"), 7);
    EXPECT_EQ(StrToMatchLineType("P3"), -1);
    EXPECT_EQ(StrToMatchLineType(""), -1);
    EXPECT_EQ(StrToMatchLineType("mltP3 "), -1);
    EXPECT_EQ(MatchLineTypeToStr(mltGumbel), "mltGumbel");
}

TEST(StdFrequencies, TwentyThreeAscendingFractions) {
    ASSERT_EQ(StdFrequencies.size(), 23u);
    EXPECT_EQ(StdFrequencies.front(), 0.001);
    EXPECT_EQ(StdFrequencies[2], 0.01);
    EXPECT_EQ(StdFrequencies[11], 0.5);
    EXPECT_EQ(StdFrequencies.back(), 0.999);
    for (std::size_t i = 0; i < StdFrequencies.size(); ++i) {
        EXPECT_NEAR(StdFrequencies[i], 1 - StdFrequencies[22 - i], 1e-15) << i; // symmetric about 0.5
        if (i > 0) {
            EXPECT_LT(StdFrequencies[i - 1], StdFrequencies[i]);
        }
    }
}

TEST(MatchLine, ParametersNoCurveHasAreRefusedNamingTheRule) {
    struct Case {
        TMatchLineType type;
        double Ex, Cv, Cs_Cv;
        const char* mentions; // empty: accepted
    } cases[] = {
        {mltP3, 1000, -0.5, 2, "Cv = -0.5: the coefficient of variation must be positive"},
        {mltP3, 1000, 0, 2, "Cv = 0"},
        {mltNormal, -100, 0.3, 0, "Ex = -100: the mean must be positive"},
        {mltLogNormal, -5, 0.3, 0, "Ex = -5"},
        {mltGumbel, 0, 0.3, 0, "Ex = 0"},
        {mltP3, 1000, 1e308, 2, "overflows"},
        {mltLogNormal, 1, 1e200, 2, "too large for a log-normal"},
        {mltP3, 1000, 2, 1e308, "Cs/Cv = 1e+308"},
        {mltP3, std::numeric_limits<double>::infinity(), 0.5, 2, "Ex = inf is not a finite number"},
        // Log-Pearson III: the moments of ln X, so a negative mean with a negative Cv is a curve ...
        {mltLogP3, -1.2, -0.3, -2, ""},
        {mltLogP3, 6.5, 0.1, 3, ""},
        // ... but a Cv against the sign of the mean, or a mean of 0, is none.
        {mltLogP3, -1.2, 0.3, 2, "must have the sign of the mean of ln X"},
        {mltLogP3, 0, 0.3, 2, "Ex = 0: a log-Pearson III curve"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.type)) + " " + c.mentions);
        if (!*c.mentions) {
            EXPECT_NO_THROW(CheckMatchLineParams(c.type, c.Ex, c.Cv, c.Cs_Cv));
            EXPECT_TRUE(std::isfinite(MatchLineXp2P(c.type, 0.5, c.Ex, c.Cv, c.Cs_Cv)));
            continue;
        }
        try {
            CheckMatchLineParams(c.type, c.Ex, c.Cv, c.Cs_Cv);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidArgument& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        // The curve functions refuse them the same way, never with a bare floating-point text (a
        // log-Pearson III design value stands in 3.4E38 for any failure, as it always did).
        EXPECT_THROW(MatchLineXp2P(c.type, 500, c.Ex, c.Cv, c.Cs_Cv), EInvalidArgument);
        if (c.type != mltLogP3) {
            EXPECT_THROW(MatchLineP2Xp(c.type, 0.01, c.Ex, c.Cv, c.Cs_Cv), EInvalidArgument);
        }
    }
    // A P-III curve with a negative Cv used to answer with a 1 % value below the median.
    EXPECT_THROW(MatchLineP2Xp(mltP3, 0.01, 1000, -0.5, 2), EInvalidArgument);
}

TEST(MatchLine, FrequenciesOutsideTheResolvableRangeAreRefused) {
    struct Case {
        double P;
        const char* mentions;
    } cases[] = {
        {0, "strictly between 0 and 1"}, {1, "strictly between 0 and 1"}, {-0.5, "P = -0.5"}, {2, "P = 2"},
        {1e-17, "below 1e-15"},          {5e-16, "below 1e-15"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.P);
        try {
            MatchLineP2Xp(mltP3, c.P, 1000, 0.5, 2);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidArgument& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(CheckExceedanceProbability(MinExceedanceProbability));
    EXPECT_NO_THROW(CheckExceedanceProbability(1 - 1e-15));
    EXPECT_TRUE(std::isfinite(MatchLineP2Xp(mltNormal, MinExceedanceProbability, 1000, 0.5, 0)));
}
