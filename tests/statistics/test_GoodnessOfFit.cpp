#include "statistics/GoodnessOfFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EstimationReference.h"

using namespace tarn;

namespace {

TEmpiricalPoint Point(double x, double P, int group, double meanWeight, double weight = 1) {
    TEmpiricalPoint p;
    p.Xp = x;
    p.P = P;
    p.Group = group;
    p.MeanWeight = meanWeight;
    p.Weight = weight;
    return p;
}

// KS, AD, the weighted log-likelihood and the PPCC of the L-moment curves against four samples (two with
// a surveyed group), from their textbook definitions with SciPy's distribution functions.
TEST(GoodnessOfFit, MatchesTheReference) {
    const auto& ref = testref::Load();
    int checked = 0;
    for (const auto& r : ref.Records) {
        if (r.Kind != "gof")
            continue;
        const auto& sample = ref.Samples.at(r.Words.at(0));
        const TMatchLineType type = testref::TypeOf(r.Words.at(1));
        SCOPED_TRACE(r.Words[0] + " " + r.Words[1]);
        const TCurveParams c{r.Numbers[0], r.Numbers[1], r.Numbers[2]};
        const auto points = testref::Frequencies(sample).Points;
        const TGoodnessOfFit g = GoodnessOfFit(type, c, points);
        ASSERT_TRUE(g.KS && g.AD && g.LogLik && g.Ppcc && g.AIC && g.BIC);
        EXPECT_NEAR(*g.KS, r.Numbers[3], 1e-9);
        EXPECT_NEAR(*g.AD, r.Numbers[4], 1e-8 * r.Numbers[4]);
        EXPECT_NEAR(*g.LogLik, r.Numbers[5], 1e-9 * std::fabs(r.Numbers[5]));
        // The curve's design values go through the application's normal and chi-square quantiles (about
        // seven digits), SciPy's through its own.
        EXPECT_NEAR(*g.Ppcc, r.Numbers[6], 1e-7);
        const int k = (type == mltP3 || type == mltLogP3) ? 3 : 2;
        EXPECT_EQ(g.ParameterCount, k);
        EXPECT_EQ(g.SampleSize, static_cast<int>(points.size()));
        EXPECT_EQ(g.OrdinaryCount, static_cast<int>(points.size()) - sample.A);
        EXPECT_NEAR(*g.AIC, 2 * k - 2 * r.Numbers[5], 1e-9 * std::fabs(r.Numbers[5]));
        EXPECT_NEAR(*g.BIC, k * std::log(static_cast<double>(points.size())) - 2 * r.Numbers[5],
                    1e-9 * std::fabs(r.Numbers[5]));
        EXPECT_TRUE(g.Missing.empty());
        ++checked;
    }
    EXPECT_EQ(checked, 20);
}

// AIC and BIC charge every parameter a curve has: three for each type Cs/Cv shapes (GEV, GLO and LN3
// included), two for the others, whatever the likelihood.
TEST(GoodnessOfFit, InformationCriteriaCountTheParametersOfTheType) {
    std::vector<TEmpiricalPoint> points;
    const double xs[] = {1450, 1210, 1030, 980, 870, 760, 720, 650, 610, 540, 480, 400};
    for (int i = 0; i < 12; ++i)
        points.push_back(Point(xs[i], (i + 1) / 13.0, 0, 1.0 / 12));
    struct Case {
        TMatchLineType Type;
        int K;
    };
    for (const Case& c : {Case{mltNormal, 2}, Case{mltLogNormal, 2}, Case{mltGumbel, 2}, Case{mltP3, 3},
                          Case{mltGEV, 3}, Case{mltGLO, 3}, Case{mltLN3, 3}}) {
        SCOPED_TRACE(MatchLineTypeToStr(c.Type));
        const TGoodnessOfFit g = GoodnessOfFit(c.Type, {800, 0.4, 2.5}, points);
        EXPECT_EQ(g.ParameterCount, c.K);
        ASSERT_TRUE(g.LogLik && g.AIC && g.BIC);
        EXPECT_DOUBLE_EQ(*g.AIC, 2 * c.K - 2 * *g.LogLik);
        EXPECT_DOUBLE_EQ(*g.BIC, c.K * std::log(12.0) - 2 * *g.LogLik);
    }
}

// Four ordinary values against the normal curve of mean 10 and deviation 2, worked by hand from the
// textbook formulas (F = Phi(-1.5), Phi(-0.5), Phi(0.25), Phi(1.25)); the surveyed flood of 20 does not
// enter KS or AD.
TEST(GoodnessOfFit, KolmogorovSmirnovAndAndersonDarlingOnAHandSample) {
    const std::vector<TEmpiricalPoint> points = {
        Point(20, 0.02, 1, 0.02), Point(12.5, 0.2, 0, 0.245), Point(10.5, 0.4, 0, 0.245),
        Point(9, 0.6, 0, 0.245),  Point(7, 0.8, 0, 0.245),
    };
    const TGoodnessOfFit g = GoodnessOfFit(mltNormal, {10, 0.2, 0}, points);
    ASSERT_TRUE(g.KS && g.AD);
    EXPECT_NEAR(*g.KS, 0.19146246127401312, 1e-12); // 0.5 - Phi(-0.5), at the second value
    EXPECT_NEAR(*g.AD, 0.22393802483475422, 1e-12);
    EXPECT_EQ(g.OrdinaryCount, 4);
}

// The three criteria are the fitting objective's: distances between the values and the design values at
// their frequencies, with the points' own fitting weights.
TEST(GoodnessOfFit, CriteriaUseTheFittingWeights) {
    const std::vector<TEmpiricalPoint> points = {
        Point(2500, 0.02, 1, 0.02, 3.0), Point(1900, 0.1, 0, 0.245, 1.0), Point(1200, 0.35, 0, 0.245, 0.5),
        Point(900, 0.6, 0, 0.245, 1.0),  Point(450, 0.85, 0, 0.245, 2.0),
    };
    const TCurveParams c{1000, 0.5, 3};
    const TGoodnessOfFit g = GoodnessOfFit(mltP3, c, points);
    double a = 0, s = 0, r = 0;
    for (const auto& p : points) {
        const double d = p.Xp - MatchLineP2Xp(mltP3, p.P, c.Ex, c.Cv, c.Cs_Cv);
        a += std::fabs(d) * p.Weight;
        s += d * d * p.Weight;
        r += (d / p.Xp) * (d / p.Xp) * p.Weight;
    }
    ASSERT_TRUE(g.Abs && g.Ols && g.Wls);
    EXPECT_NEAR(*g.Abs, a, 1e-12 * a);
    EXPECT_NEAR(*g.Ols, std::sqrt(s), 1e-12 * std::sqrt(s));
    EXPECT_NEAR(*g.Wls, std::sqrt(r), 1e-12 * std::sqrt(r));
    // Weights of 1 give another answer: the weights are really read.
    auto unweighted = points;
    for (auto& p : unweighted)
        p.Weight = 1;
    EXPECT_GT(std::fabs(*GoodnessOfFit(mltP3, c, unweighted).Abs - a), 1e-3 * a);
}

// Measures that do not apply are left out with their reason; the others are still given.
TEST(GoodnessOfFit, MeasuresThatDoNotApplySayWhy) {
    const auto has = [](const TGoodnessOfFit& g, const char* key, const char* says) {
        const auto it = g.Missing.find(key);
        if (it == g.Missing.end())
            return ::testing::AssertionFailure() << key << " is not missing";
        if (it->second.find(says) == std::string::npos)
            return ::testing::AssertionFailure() << key << ": " << it->second;
        return ::testing::AssertionSuccess();
    };
    {
        // A value below the Pearson III bound (500): impossible under the curve.
        const std::vector<TEmpiricalPoint> pts = {Point(1800, 0.2, 0, 0.25), Point(1100, 0.4, 0, 0.25),
                                                  Point(700, 0.6, 0, 0.25), Point(450, 0.8, 0, 0.25)};
        const TGoodnessOfFit g = GoodnessOfFit(mltP3, {1000, 0.5, 4}, pts);
        EXPECT_TRUE(has(g, "loglik", "outside the curve's range"));
        EXPECT_TRUE(has(g, "aic", "outside the curve's range"));
        EXPECT_TRUE(has(g, "bic", "outside the curve's range"));
        EXPECT_TRUE(has(g, "ad", "probability of 0"));
        EXPECT_FALSE(g.LogLik || g.AIC || g.BIC || g.AD);
        EXPECT_TRUE(g.KS && g.Ppcc && g.Abs && g.Ols && g.Wls);
    }
    {
        // A value of 0 for the relative criterion; points without unified-sample weights.
        const std::vector<TEmpiricalPoint> pts = {Point(3, 0.25, 0, 0), Point(1, 0.5, 0, 0),
                                                  Point(0, 0.75, 0, 0)};
        const TGoodnessOfFit g = GoodnessOfFit(mltNormal, {2, 0.5, 0}, pts);
        EXPECT_TRUE(has(g, "wls", "a value is 0"));
        EXPECT_TRUE(has(g, "loglik", "no weights of the unified sample"));
        EXPECT_FALSE(g.Wls || g.LogLik);
        EXPECT_TRUE(g.Abs && g.Ols && g.KS && g.AD && g.Ppcc);
    }
    {
        // Every point surveyed: no ordinary values for KS and AD.
        const std::vector<TEmpiricalPoint> pts = {Point(3, 0.25, 1, 0.5), Point(1, 0.5, 1, 0.5)};
        const TGoodnessOfFit g = GoodnessOfFit(mltGumbel, {2, 0.5, 0}, pts);
        EXPECT_TRUE(has(g, "ks", "no ordinary values"));
        EXPECT_TRUE(has(g, "ad", "no ordinary values"));
    }
    {
        // A log-Pearson III design value beyond the range of doubles (off the chart): no PPCC.
        const std::vector<TEmpiricalPoint> pts = {Point(900, 0.001, 0, 0.5), Point(100, 0.5, 0, 0.5)};
        const TGoodnessOfFit g = GoodnessOfFit(mltLogP3, {300, 0.5, 2}, pts);
        EXPECT_TRUE(has(g, "ppcc", "cannot be computed"));
    }
    EXPECT_THROW(GoodnessOfFit(mltP3, {-5, 0.5, 2}, {Point(1, 0.5, 0, 1)}), EInvalidArgument);
    EXPECT_THROW(GoodnessOfFit(mltP3, {5, 0.5, 2}, {}), EInvalidArgument);
}

} // namespace
