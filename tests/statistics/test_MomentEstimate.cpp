// The method of moments and the weight-function method against reference/moment_reference.txt (the
// textbook formulas with SciPy's bias-corrected skewness, made by make_moment_reference.py).
#include <gtest/gtest.h>

#include <cmath>

#include "EstimationReference.h"
#include "statistics/Estimation.h"
#include "statistics/ShapeCurves.h"

namespace tarn {
namespace {

// The function-local static reads the reference on the first call and keeps it until the program
// ends, so the tests can hold references into its records and samples.
const testref::Reference& Moments() {
    static const testref::Reference ref = testref::Read("moment_reference.txt");
    return ref;
}

TEST(MomentEstimate, AgainstTheTextbookFormulas) {
    int checked = 0, refused = 0;
    for (const auto& r : Moments().Records) {
        ASSERT_EQ(r.Kind, "moments");
        const std::string& name = r.Words.at(0);
        const TMatchLineType type = testref::TypeOf(r.Words.at(1));
        // The record's third number is the ratio Cs/Cv, so it is multiplied by Cv to get Cs: with
        // Cv 0.4 and a ratio of 2, Cs is 0.8.
        const double ex = r.Numbers.at(0), cv = r.Numbers.at(1), cs = r.Numbers.at(2) * cv;
        const auto sample = testref::Frequencies(Moments().Samples.at(name));
        SCOPED_TRACE(name + " " + r.Words[1]);
        // Only shape curves are screened for skew, and the check takes the ratio, hence the
        // division back by Cv. A record of another type goes straight to the comparison below.
        if (IsShapeCurve(type) && !IsAdmissibleSkew(type, cv, cs / cv)) {
            // A skew the type cannot have is refused, never replaced.
            try {
                Estimate(type, TEstimationMethod::Moments, sample);
                ADD_FAILURE() << "Cs = " << cs << " accepted";
            } catch (const EEstimationError& e) {
                EXPECT_EQ(e.Problem, TEstimationProblem::SkewOutOfRange) << e.what();
            }
            ++refused;
            continue;
        }
        const TCurveParams p = Estimate(type, TEstimationMethod::Moments, sample);
        EXPECT_NEAR(p.Ex, ex, 1e-12 * std::fabs(ex));
        EXPECT_NEAR(p.Cv, cv, 1e-11 * std::fabs(cv));
        // Skew is compared as Cs rather than as the stored ratio. The added 1 keeps the tolerance
        // above zero for a curve with no skew, where a purely relative one would demand an exact
        // match; at Cs 0.8 it is 1.8e-11.
        EXPECT_NEAR(p.Cs_Cv * p.Cv, cs, 1e-11 * (1 + std::fabs(cs)));
        ++checked;
    }
    // The lower bound stops the test from passing on a nearly empty reference or one where almost
    // everything is refused; the sum then accounts for each record as either compared or refused.
    EXPECT_GT(checked, 30);
    EXPECT_EQ(checked + refused, static_cast<int>(Moments().Records.size()));
}

// The weight-function method keeps what the series' statistics show, 2·Cv in place of a negative
// estimate, and says when it did so; the moments keep the sign.
TEST(MomentEstimate, WeightFunctionFloorIsReported) {
    // The negskew sample appears with three types because the floor depends on the type as well as
    // on the sign of the skew: it is reported for mltP3 but not for mltNormal or mltGumbel.
    const struct {
        const char* sample;
        TMatchLineType type;
        bool floored;
    } table[] = {
        {"negskew", mltP3, true},      {"mildneg", mltP3, true},   {"mildneg", mltGEV, true},
        {"worked", mltP3, false},      {"worked50", mltP3, false}, {"negskew", mltNormal, false},
        {"negskew", mltGumbel, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.sample) + " " + MatchLineTypeToStr(row.type));
        const auto sample = testref::Frequencies(Moments().Samples.at(row.sample));
        EXPECT_EQ(WeightFunctionSkewFloored(row.type, sample), row.floored);
        const TCurveParams wf = Estimate(row.type, TEstimationMethod::WeightFunction, sample);
        const TCurveParams mom = Estimate(row.type, TEstimationMethod::Moments, sample);
        // The two methods may differ only in skew, so the mean and Cv must match exactly, without
        // a tolerance.
        EXPECT_EQ(wf.Ex, mom.Ex);
        EXPECT_EQ(wf.Cv, mom.Cv);
        if (row.floored) {
            // A floor of 2·Cv is a ratio of exactly 2 whatever Cv is: a Cv of 0.3 would give Cs
            // 0.6.
            EXPECT_DOUBLE_EQ(wf.Cs_Cv, 2);
            EXPECT_LT(mom.Cs_Cv, 0);
            EXPECT_LT(sample.SampleCs, 0);
        }
    }
}

// The bias-corrected skewness divides by n - 2, which is zero for two values. The normal curve
// needs no sample skewness, so the same pair must still give it an estimate.
TEST(MomentEstimate, SkewNeedsThreeValues) {
    TObservedSeries two;
    two.Values = {{100, ""}, {200, ""}};
    const auto sample = CalcEmpiricalFrequency(two, mltP3);
    EXPECT_NO_THROW(Estimate(mltNormal, TEstimationMethod::Moments, sample));
    try {
        Estimate(mltP3, TEstimationMethod::Moments, sample);
        ADD_FAILURE() << "two values gave a sample skewness";
    } catch (const EEstimationError& e) {
        EXPECT_EQ(e.Problem, TEstimationProblem::TooFewValues) << e.what();
    }
}

} // namespace
} // namespace tarn
