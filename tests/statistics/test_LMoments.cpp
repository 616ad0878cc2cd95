#include "statistics/LMoments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EstimationReference.h"

using namespace tarn;

namespace {

// ---- the gamma curve's L-skewness and L-scale against SciPy

TEST(LMoments, GammaCurveRatiosMatchTheReference) {
    int checked = 0;
    for (const auto& r : testref::Load().Records) {
        if (r.Kind != "tau3" && r.Kind != "l2sigma")
            continue;
        const double alpha = r.Numbers[0], expected = r.Numbers[1];
        const double got = r.Kind == "tau3" ? GammaLSkewness(alpha) : GammaL2OverSigma(alpha);
        // Whole shapes are exact (rational arithmetic); SciPy's incomplete beta function keeps about 12
        // digits.
        const bool exact = r.Words.at(0) == "exact";
        EXPECT_NEAR(got, expected, exact ? 5e-14 : 1e-12)
            << r.Kind << " at alpha = " << alpha << " " << r.Words[0];
        ++checked;
    }
    EXPECT_EQ(checked, 22);
}

// The two ways of computing t3 (continued fraction up to a shape of 1000, asymptotic series above) meet,
// and so do the inversion's root find and its linear form for the nearly normal curves.
TEST(LMoments, Tau3IsContinuousWhereItsMethodChanges) {
    const double below = GammaLSkewness(std::nextafter(1000.0, 0.0)),
                 above = GammaLSkewness(1000.0 * (1 + 1e-15));
    EXPECT_NEAR(below, above, 2e-14); // the continued fraction keeps t3 to about 1e-14 there
    const double t = GammaLSkewness(1e14);
    const double cBelow = Pearson3CsFromLSkewness(t * (1 - 1e-15)),
                 cAbove = Pearson3CsFromLSkewness(t * (1 + 1e-15));
    EXPECT_NEAR(cBelow, cAbove, 1e-13 * cAbove);
}

// tau3 -> Cs inverts the curve's tau3 to far better than 1e-10, for either sign, across the shapes
// hydrology meets and into the near-normal range where Cs is linear in t3.
TEST(LMoments, Pearson3SkewFromTau3InvertsTheCurve) {
    for (double alpha : {2e-3, 0.04, 0.25, 0.99, 1.0, 4.0, 30.0, 999.0, 1001.0, 1e5, 3e8, 1e12, 1e15}) {
        const double cs = 2 / std::sqrt(alpha);
        const double t3 = GammaLSkewness(alpha);
        for (double sign : {1.0, -1.0}) {
            const double got = Pearson3CsFromLSkewness(sign * t3);
            EXPECT_NEAR(got, sign * cs, 1e-10 * cs) << "alpha " << alpha;
            EXPECT_NEAR(GammaLSkewness(4 / (got * got)), t3, 1e-13) << "alpha " << alpha;
        }
    }
    EXPECT_EQ(Pearson3CsFromLSkewness(0.0), 0.0);
    for (double bad : {1.0, -1.0, 1.5, double(NAN)})
        EXPECT_THROW(Pearson3CsFromLSkewness(bad), EInvalidArgument) << bad;
}

// ---- estimates against SciPy's, every sample and type

TEST(LMoments, EstimatesMatchTheReference) {
    const auto& ref = testref::Load();
    int checked = 0;
    for (const auto& r : ref.Records) {
        if (r.Kind != "lmom")
            continue;
        const auto& sample = ref.Samples.at(r.Words[0]);
        const TMatchLineType type = testref::TypeOf(r.Words[1]);
        SCOPED_TRACE(r.Words[0] + " " + r.Words[1]);
        const auto points = testref::Frequencies(sample).Points;
        const TCurveParams p = LMomentEstimate(type, points);
        EXPECT_NEAR(p.Ex, r.Numbers[0], 1e-11 * std::fabs(r.Numbers[0]));
        EXPECT_NEAR(p.Cv, r.Numbers[1], 1e-9 * std::fabs(r.Numbers[1]));
        // The reference inverts t3 with SciPy's incomplete beta function, good to about 1e-11 at the shapes
        // of the near-symmetric samples (a few thousand): Cs/Cv to 1e-8. Our own t3 is checked above.
        EXPECT_NEAR(p.Cs_Cv, r.Numbers[2], 1e-8 * std::fabs(r.Numbers[2]) + 1e-12);
        ++checked;
    }
    EXPECT_EQ(checked, 30);
}

// ---- the fitted curve has the sample's L-moments

// l1, l2, t3 of a curve (of ln X when `logs`) by integrating its design values over the probability
// axis: F = Phi(z), dF = phi(z) dz, Simpson's rule over |z| <= 7.9 (the curves take P >= 1e-15).
struct CurveLMoments {
    double L1, L2, T3;
};
CurveLMoments IntegrateCurve(TMatchLineType type, const TCurveParams& p, bool logs) {
    const double a = -7.9, b = 7.9;
    const int n = 3160; // even
    const double h = (b - a) / n;
    double s0 = 0, s1 = 0, s2 = 0;
    for (int i = 0; i <= n; ++i) {
        const double z = a + i * h;
        const double F = 0.5 * std::erfc(-z / std::sqrt(2.0));
        const double P = 0.5 * std::erfc(z / std::sqrt(2.0));
        double q = MatchLineP2Xp(type, P, p.Ex, p.Cv, p.Cs_Cv);
        if (logs)
            q = std::log(q);
        const double wgt =
            (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2)) * std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
        s0 += wgt * q;
        s1 += wgt * q * (2 * F - 1);
        s2 += wgt * q * (6 * F * F - 6 * F + 1);
    }
    s0 *= h / 3;
    s1 *= h / 3;
    s2 *= h / 3;
    return {s0, s1, s2 / s1};
}

TEST(LMoments, FittedCurveReproducesTheSampleLMoments) {
    const auto& ref = testref::Load();
    for (const auto& [name, sample] : ref.Samples)
        for (TMatchLineType type : {mltNormal, mltLogNormal, mltP3, mltLogP3, mltGumbel}) {
            const bool logs = type == mltLogNormal || type == mltLogP3;
            SCOPED_TRACE(name + " " + MatchLineTypeToStr(type));
            const auto points = testref::Frequencies(sample).Points;
            const TSampleLMoments m = SampleLMoments(points, logs);
            const TCurveParams p = LMomentEstimate(type, points);
            const CurveLMoments c = IntegrateCurve(type, p, logs);
            EXPECT_NEAR(c.L1, m.L1, 1e-6 * std::fabs(m.L1));
            EXPECT_NEAR(c.L2, m.L2, 1e-6 * m.L2);
            if (type == mltP3 || type == mltLogP3) {
                EXPECT_NEAR(c.T3, m.T3, 1e-6);
            }
        }
}

// ---- the surveyed-flood estimator

// A shift of every value moves l1 by the shift and leaves l2 and t3 alone.
TEST(LMoments, WeightedEstimatorIsShiftFree) {
    auto points = testref::Frequencies(testref::Load().Samples.at("peaks150")).Points;
    const TSampleLMoments m = SampleLMoments(points);
    ASSERT_TRUE(m.Weighted);
    for (auto& pt : points)
        pt.Xp += 5000;
    const TSampleLMoments s = SampleLMoments(points);
    EXPECT_NEAR(s.L1, m.L1 + 5000, 1e-9);
    EXPECT_NEAR(s.L2, m.L2, 1e-9 * m.L2);
    EXPECT_NEAR(s.T3, m.T3, 1e-9);
}

// A surveyed group whose period is the record itself adds nothing: its positions and weights are
// those of the plain series, m/(n+1) and 1/n. The weighted estimator is then the plotting-position
// one, which differs from the unbiased one only by its bias, O(1/n) in l2.
TEST(LMoments, SurveyOverTheRecordAloneIsThePlottingPositionEstimator) {
    auto sample = testref::Load().Samples.at("peaks");
    const auto plain = testref::Frequencies(sample).Points;
    sample.N = static_cast<int>(sample.Values.size());
    sample.A = 1;
    const auto surveyed = testref::Frequencies(sample).Points;
    const TSampleLMoments u = SampleLMoments(plain), w = SampleLMoments(surveyed);
    ASSERT_FALSE(u.Weighted);
    ASSERT_TRUE(w.Weighted);
    // Hand sums over the ascending values with F = j/(n+1), deviations from the mean.
    std::vector<double> x;
    for (const auto& pt : plain)
        x.insert(x.begin(), pt.Xp);
    const double n = static_cast<double>(x.size());
    double mean = 0, l2 = 0, l3 = 0;
    for (double v : x)
        mean += v / n;
    for (std::size_t j = 0; j < x.size(); ++j) {
        const double F = (j + 1) / (n + 1);
        l2 += (x[j] - mean) * (2 * F - 1) / n;
        l3 += (x[j] - mean) * (6 * F * F - 6 * F + 1) / n;
    }
    EXPECT_NEAR(w.L1, u.L1, 1e-9 * u.L1);
    EXPECT_NEAR(w.L2, l2, 1e-9 * l2);
    EXPECT_NEAR(w.L3, l3, 1e-9 * std::fabs(l3));
    EXPECT_NEAR(w.L2, u.L2, 3 * u.L2 / n);
}

// ---- refusals

TEST(LMoments, RefusesSamplesWithoutAnEstimate) {
    const auto pts = [](std::vector<double> v) {
        std::vector<TEmpiricalPoint> p;
        for (double x : v)
            p.push_back({0, "", x, 0.5, 1, 0, 1.0 / v.size(), 1.0 / (v.size() - 1)});
        return p;
    };
    const struct {
        const char* name;
        TMatchLineType type;
        std::vector<TEmpiricalPoint> points;
        TEstimationProblem problem;
        const char* says;
    } table[] = {
        {"log of zero", mltLogP3, pts({3, 0, 5, 7}), TEstimationProblem::NonPositiveValue, "not positive"},
        {"log of negative", mltLogNormal, pts({3, -1, 5}), TEstimationProblem::NonPositiveValue,
         "not positive"},
        {"two values, three parameters", mltP3, pts({3, 5}), TEstimationProblem::TooFewValues,
         "at least three"},
        {"one value", mltNormal, pts({3}), TEstimationProblem::TooFewValues, "at least two"},
        {"negative mean", mltNormal, pts({-3, -5, -4}), TEstimationProblem::MeanNotPositive, "not positive"},
        {"negative mean P3", mltP3, pts({-3, -5, 1}), TEstimationProblem::MeanNotPositive, "not positive"},
        {"no spread", mltGumbel, pts({4, 4, 4}), TEstimationProblem::NoSpread, "no spread"},
        {"mean of ln X is 0", mltLogP3, pts({std::exp(-1.0), 1.0, std::exp(1.0)}),
         TEstimationProblem::NoLogStatistics, "mean of ln X is 0"},
    };
    for (const auto& row : table) {
        try {
            const TCurveParams p = LMomentEstimate(row.type, row.points);
            ADD_FAILURE() << row.name << ": gave " << p.Ex << ", " << p.Cv << ", " << p.Cs_Cv;
        } catch (const EEstimationError& e) {
            EXPECT_EQ(e.Problem, row.problem) << row.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos)
                << row.name << ": " << e.what();
        }
    }
}

} // namespace
