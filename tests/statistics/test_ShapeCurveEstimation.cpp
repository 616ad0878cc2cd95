// Estimation of the GEV, GLO and LN3 curves: L-moments, maximum likelihood and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "statistics/Estimation.h"
#include "statistics/LMoments.h"
#include "statistics/MaximumLikelihood.h"
#include "statistics/ShapeCurves.h"

using namespace tarn;

namespace {

// Plain annual values (no surveyed floods), Weibull positions, equal weights.
std::vector<TEmpiricalPoint> Points(std::vector<double> x) {
    std::sort(x.begin(), x.end(), std::greater<>());
    std::vector<TEmpiricalPoint> pts;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        TEmpiricalPoint p;
        p.Serial = static_cast<int>(i) + 1;
        p.Xp = x[i];
        p.P = (i + 1) / (n + 1);
        p.MeanWeight = 1 / n;
        p.VarianceWeight = 1 / (n - 1);
        pts.push_back(p);
    }
    return pts;
}

// 50 annual peaks, right-skewed (tau3 about 0.16).
const std::vector<double> kPeaks = {
    2109, 1700, 1709, 2141, 2433, 1213, 981,  1308, 1068, 919,  3702, 2027, 2407, 3289, 1804, 2574, 830,
    2350, 4310, 1394, 1948, 1019, 662,  1109, 2105, 986,  4324, 1374, 1104, 1303, 1275, 1959, 898,  2070,
    656,  2386, 3063, 1272, 1745, 2929, 2340, 2169, 1764, 665,  2259, 1230, 1243, 782,  1468, 1089};
// The same mirrored about 5000: left-skewed.
std::vector<double> Mirrored() {
    std::vector<double> x;
    for (double v : kPeaks)
        x.push_back(5000 - v);
    return x;
}

// l1, l2 and t3 of a curve from its quantile function, integrated over F = 1 / (1 + exp(-t)) by the
// trapezoidal rule in t (which converges geometrically for such integrands), down to P = 1e-15 at both ends.
struct TCurveLMoments {
    double L1 = 0, L2 = 0, T3 = 0;
};
TCurveLMoments IntegratedLMoments(TMatchLineType type, const TCurveParams& c) {
    const double h = 0.005, end = std::log(1e15);
    double l1 = 0, l2 = 0, l3 = 0;
    for (double t = -end; t <= end; t += h) {
        const double F = 1 / (1 + std::exp(-t)), P = 1 / (1 + std::exp(t));
        const double x = MatchLineP2Xp(type, P, c.Ex, c.Cv, c.Cs_Cv);
        const double w = F * P * h; // dF
        l1 += x * w;
        l2 += x * (2 * F - 1) * w;
        l3 += x * (6 * F * F - 6 * F + 1) * w;
    }
    return {l1, l2, l3 / l2};
}

TEST(ShapeCurveEstimation, LMomentFitReproducesTheSampleLMoments) {
    const std::vector<double> samples[] = {kPeaks, Mirrored()};
    for (TMatchLineType type : {mltGEV, mltGLO, mltLN3}) {
        for (const auto& x : samples) {
            const auto pts = Points(x);
            const TSampleLMoments m = SampleLMoments(pts);
            const TCurveParams c = LMomentEstimate(type, pts);
            const TCurveLMoments got = IntegratedLMoments(type, c);
            const std::string what = MatchLineTypeToStr(type) + " t3 = " + std::to_string(m.T3);
            EXPECT_NEAR(got.L1, m.L1, 1e-8 * m.L1) << what;
            EXPECT_NEAR(got.L2, m.L2, 1e-8 * m.L2) << what;
            EXPECT_NEAR(got.T3, m.T3, 1e-8) << what;
            // The fitted shape lies on the sample's side of the unbounded one (Gumbel for GEV).
            const double cs = c.Cs_Cv * c.Cv;
            if (type == mltGEV)
                EXPECT_EQ(cs > GevSkewness(0), m.T3 > GevLSkewness(0)) << what;
            else
                EXPECT_EQ(cs > 0, m.T3 > 0) << what;
        }
    }
}

// 40 values at the Hazen positions of a curve of the type: a sample whose likelihood has its maximum
// well inside the admissible shapes.
std::vector<double> FromCurve(TMatchLineType type, double Cs) {
    std::vector<double> x;
    for (int i = 1; i <= 40; ++i)
        x.push_back(MatchLineP2Xp(type, (i - 0.5) / 40, 1000, 0.4, Cs / 0.4));
    return x;
}

// The maximum-likelihood estimate is a maximum: no better than the L-moment start is a failure, and so is
// a small step in any parameter that raises the likelihood.
TEST(ShapeCurveEstimation, MaximumLikelihoodIsALocalMaximum) {
    for (TMatchLineType type : {mltGEV, mltGLO, mltLN3}) {
        for (double skew : {0.8, -0.5}) {
            const auto pts = Points(FromCurve(type, skew));
            const std::string what = MatchLineTypeToStr(type) + " Cs " + std::to_string(skew);
            const TCurveParams ml = MaximumLikelihoodEstimate(type, pts);
            const double best = *WeightedLogLikelihood(type, ml, pts);
            const auto start = WeightedLogLikelihood(type, LMomentEstimate(type, pts), pts);
            ASSERT_TRUE(start.has_value()) << what;
            EXPECT_GE(best, *start - 1e-9) << what;
            EXPECT_NEAR(ml.Cs_Cv * ml.Cv, skew, 0.5) << what;
            const double sigma = ml.Ex * ml.Cv, cs = ml.Cs_Cv * ml.Cv;
            for (int k = 0; k < 3; ++k)
                for (double step : {-1e-3, 1e-3}) {
                    double ex = ml.Ex, sd = sigma, skewness = cs;
                    (k == 0 ? ex : k == 1 ? sd : skewness) += step * (k == 2 ? 1 : sigma);
                    const auto ll = WeightedLogLikelihood(type, {ex, sd / ex, skewness / (sd / ex)}, pts);
                    if (ll) {
                        EXPECT_LE(*ll, best + 1e-9) << what << " parameter " << k << " step " << step;
                    }
                }
        }
    }
}

// The GLO likelihood of the peaks peaks at k = -0.381 (checked with SciPy's Nelder-Mead on the textbook
// density), where the skewness no longer exists: within the curves the type can be it only rises to the
// edge, and the method says so instead of returning the edge.
TEST(ShapeCurveEstimation, MaximumLikelihoodOnTheEdgeIsRefused) {
    try {
        MaximumLikelihoodEstimate(mltGLO, Points(kPeaks));
        ADD_FAILURE() << "an edge was returned as the maximum";
    } catch (const EEstimationError& e) {
        EXPECT_EQ(e.Problem, TEstimationProblem::NoLikelihoodMaximum) << e.what();
        EXPECT_NE(std::string(e.what()).find("mltGLO"), std::string::npos) << e.what();
    }
}

TEST(ShapeCurveEstimation, SkewBeyondTheTypeIsRefusedPerMethod) {
    // One huge value among small ones: t3 about 0.8, beyond every admissible shape of the three.
    const auto pts = Points({1, 1.1, 0.9, 1.05, 0.95, 1.02, 1000});
    for (TMatchLineType type : {mltGEV, mltGLO, mltLN3}) {
        try {
            LMomentEstimate(type, pts);
            ADD_FAILURE() << MatchLineTypeToStr(type);
        } catch (const EEstimationError& e) {
            EXPECT_EQ(e.Problem, TEstimationProblem::SkewOutOfRange) << e.what();
            EXPECT_NE(std::string(e.what()).find(MatchLineTypeToStr(type)), std::string::npos) << e.what();
        }
        try {
            CheckEstimate(type, {1000, 0.5, 400}, "the moment estimate");
            ADD_FAILURE() << MatchLineTypeToStr(type);
        } catch (const EEstimationError& e) {
            EXPECT_EQ(e.Problem, TEstimationProblem::SkewOutOfRange) << e.what();
        }
        EXPECT_NO_THROW(CheckEstimate(type, {1000, 0.5, 199}, "the moment estimate"));
        // Two values have no L-skewness.
        try {
            LMomentEstimate(type, Points({1, 2}));
            ADD_FAILURE() << MatchLineTypeToStr(type);
        } catch (const EEstimationError& e) {
            EXPECT_EQ(e.Problem, TEstimationProblem::TooFewValues) << e.what();
        }
    }
}

} // namespace
