#include "statistics/MaximumLikelihood.h"

#include <gtest/gtest.h>

#include <cmath>

#include "EstimationReference.h"
#include "statistics/GoodnessOfFit.h"

using namespace tarn;

namespace {

// Against SciPy's fits (samples without surveyed floods): the closed forms of the normal and log-normal
// curves agree with SciPy's; for Gumbel and Pearson III our maximum is at least as high as the best
// SciPy finds. Where SciPy's Pearson III answer has |Cs| above 2 it is the boundary artefact of a
// likelihood without a maximum, and we refuse.
TEST(MaximumLikelihood, AgainstTheReference) {
    const auto& ref = testref::Load();
    int checked = 0, refused = 0;
    for (const auto& r : ref.Records) {
        if (r.Kind != "ml")
            continue;
        const auto& sample = ref.Samples.at(r.Words.at(0));
        const TMatchLineType type = testref::TypeOf(r.Words.at(1));
        SCOPED_TRACE(r.Words[0] + " " + r.Words[1]);
        const auto points = testref::Frequencies(sample).Points;
        const double llRef = r.Numbers[0];
        const TCurveParams refCurve{r.Numbers[1], r.Numbers[2], r.Numbers[3]};
        ++checked;
        if (type == mltP3 && std::fabs(refCurve.Cs_Cv * refCurve.Cv) > 2) {
            try {
                const TCurveParams p = MaximumLikelihoodEstimate(type, points);
                ADD_FAILURE() << "gave " << p.Ex << ", " << p.Cv << ", " << p.Cs_Cv;
            } catch (const EEstimationError& e) {
                EXPECT_EQ(e.Problem, TEstimationProblem::NoLikelihoodMaximum) << e.what();
                EXPECT_NE(std::string(e.what()).find("the likelihood has no maximum"), std::string::npos)
                    << e.what();
                ++refused;
            }
            continue;
        }
        const TCurveParams p = MaximumLikelihoodEstimate(type, points);
        const auto ll = WeightedLogLikelihood(type, p, points);
        ASSERT_TRUE(ll.has_value());
        EXPECT_GE(*ll, llRef - 1e-9 * std::fabs(llRef));
        if (type == mltNormal || type == mltLogNormal) {
            EXPECT_NEAR(*ll, llRef, 1e-10 * std::fabs(llRef));
            EXPECT_NEAR(p.Ex, refCurve.Ex, 1e-12 * refCurve.Ex);
            EXPECT_NEAR(p.Cv, refCurve.Cv, 1e-10 * refCurve.Cv);
        } else {
            // The likelihood is flat at its top: parameters agree to about the square root of its tolerance.
            EXPECT_NEAR(p.Ex, refCurve.Ex, 1e-5 * refCurve.Ex);
            EXPECT_NEAR(p.Cv, refCurve.Cv, 1e-4 * refCurve.Cv);
            EXPECT_NEAR(p.Cs_Cv, refCurve.Cs_Cv, 1e-3 * refCurve.Cs_Cv);
        }
        // The same number the goodness of fit reports.
        EXPECT_EQ(*GoodnessOfFit(type, p, points).LogLik, *ll);
    }
    EXPECT_EQ(checked, 16);
    EXPECT_EQ(refused, 3);
}

// With surveyed floods (the weighted likelihood) the estimate is a maximum: moving any parameter a
// little either way lowers the likelihood.
TEST(MaximumLikelihood, WeightedEstimateIsALocalMaximum) {
    const auto& ref = testref::Load();
    int probed = 0;
    for (const char* name : {"peaks150", "worked50"})
        for (TMatchLineType type : {mltNormal, mltLogNormal, mltGumbel, mltP3, mltLogP3}) {
            SCOPED_TRACE(std::string(name) + " " + MatchLineTypeToStr(type));
            const auto points = testref::Frequencies(ref.Samples.at(name)).Points;
            TCurveParams p;
            try {
                p = MaximumLikelihoodEstimate(type, points);
            } catch (const EEstimationError& e) {
                EXPECT_EQ(e.Problem, TEstimationProblem::NoLikelihoodMaximum) << e.what();
                continue;
            }
            const double best = *WeightedLogLikelihood(type, p, points);
            const int k = (type == mltP3 || type == mltLogP3) ? 3 : 2;
            for (int j = 0; j < k; ++j)
                for (double step : {-1e-3, 1e-3}) {
                    TCurveParams q = p;
                    double* field = j == 0 ? &q.Ex : j == 1 ? &q.Cv : &q.Cs_Cv;
                    *field *= 1 + step;
                    if (type == mltGumbel && j == 1)
                        q.Cs_Cv = p.Cs_Cv * p.Cv / q.Cv;
                    const auto moved = WeightedLogLikelihood(type, q, points);
                    if (moved) {
                        EXPECT_LT(*moved, best) << "parameter " << j << " step " << step;
                    }
                    ++probed;
                }
        }
    EXPECT_GE(probed, 30); // most type and sample pairs have a maximum to probe
}

TEST(MaximumLikelihood, EstimateDispatchesAndRefusesWithAReason) {
    const auto& ref = testref::Load();
    const auto sample = testref::Frequencies(ref.Samples.at("peaks"));
    const TCurveParams direct = MaximumLikelihoodEstimate(mltP3, sample.Points);
    const TCurveParams viaEstimate = Estimate(mltP3, TEstimationMethod::MaximumLikelihood, sample);
    EXPECT_EQ(direct.Ex, viaEstimate.Ex);
    EXPECT_EQ(direct.Cv, viaEstimate.Cv);
    EXPECT_EQ(direct.Cs_Cv, viaEstimate.Cs_Cv);

    std::vector<TEmpiricalPoint> pts;
    for (double x : {3.0, -1.0, 5.0})
        pts.push_back({0, "", x, 0.5, 1, 0, 1.0 / 3, 0.5});
    try {
        MaximumLikelihoodEstimate(mltLogNormal, pts);
        ADD_FAILURE() << "accepted a value of -1 for a log-normal curve";
    } catch (const EEstimationError& e) {
        EXPECT_EQ(e.Problem, TEstimationProblem::NonPositiveValue);
    }
    for (auto& p : pts)
        p.Xp = -std::fabs(p.Xp) - 1;
    try {
        MaximumLikelihoodEstimate(mltNormal, pts);
        ADD_FAILURE() << "accepted a negative mean for a normal curve";
    } catch (const EEstimationError& e) {
        EXPECT_EQ(e.Problem, TEstimationProblem::MeanNotPositive);
    }
    EXPECT_THROW(MaximumLikelihoodEstimate(mltP3, {pts[0], pts[1]}), EEstimationError);
}

TEST(EstimationMethod, NamesRoundTrip) {
    for (const auto m : AllEstimationMethods) {
        EXPECT_EQ(EstimationMethodFromName(EstimationMethodName(m)), m);
    }
    EXPECT_EQ(EstimationMethodName(TEstimationMethod::LMoments), "lmoments");
    EXPECT_EQ(EstimationMethodFromName("ML"), TEstimationMethod::MaximumLikelihood);
    EXPECT_FALSE(EstimationMethodFromName("optimise").has_value());
}

// The weight-function method is the series' statistics with Cs as they give it for the type (the weight
// function for the skewed types), whatever type the frequencies were computed for.
TEST(EstimationMethod, WeightFunctionTakesTheSeriesStatistics) {
    const auto sample = testref::Frequencies(testref::Load().Samples.at("worked50")); // computed for P-III
    const struct {
        TMatchLineType type;
        double ex, cv, cs;
    } table[] = {
        {mltNormal, 458.2, 0.3792875924, 0},
        {mltP3, 458.2, 0.3792875924, 0.8254664463},
        {mltLogNormal, 458.2, 0.3792875924, 0.8254664463},
        {mltGumbel, 458.2, 0.3792875924, 1.1395471},
        {mltLogP3, 6.067814, 0.056201, 0.112401},
    };
    for (const auto& row : table) {
        const TCurveParams p = Estimate(row.type, TEstimationMethod::WeightFunction, sample);
        EXPECT_NEAR(p.Ex, row.ex, 1e-6 * std::fabs(row.ex)) << MatchLineTypeToStr(row.type);
        EXPECT_NEAR(p.Cv, row.cv, 1e-5 * std::fabs(row.cv)) << MatchLineTypeToStr(row.type);
        EXPECT_NEAR(p.Cs_Cv * p.Cv, row.cs, 1e-5 + 1e-6 * std::fabs(row.cs)) << MatchLineTypeToStr(row.type);
    }
}

} // namespace
