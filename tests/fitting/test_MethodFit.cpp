#include "fitting/MethodFit.h"

#include <gtest/gtest.h>

#include "solvers/RegisterSolvers.h"

using namespace tarn;

namespace {

// The worked example's ten annual peaks with 2 surveyed floods in 50 years.
TEmpiricalFrequencyResult Example(TMatchLineType type, double last = 250) {
    TObservedSeries s;
    for (double x : {600.0, 1200.0, 580.0, 950.0, 500.0, 450.0, 400.0, 380.0, 300.0, last})
        s.Values.push_back({x, ""});
    s.Surveys = {{50, 2, 0}};
    return CalcEmpiricalFrequency(s, type);
}

TEST(MethodFit, NamesRoundTrip) {
    const char* names[] = {"optimise", "moments", "lmoments", "ml", "weightfn", "ema"};
    ASSERT_EQ(std::size(AllFitMethods), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(FitMethodName(AllFitMethods[i]), names[i]);
        EXPECT_EQ(FitMethodFromName(names[i]), AllFitMethods[i]);
    }
    EXPECT_EQ(FitMethodFromName("ML"), TFitMethod::MaximumLikelihood);
    EXPECT_FALSE(FitMethodFromName("optimize").has_value());
}

// Optimise is the plain optimiser fit to the bit (same seed, same result), and every method's measures
// are those GoodnessOfFit gives for its parameters.
TEST(MethodFit, OptimiseIsThePlainFitAndEstimatesAreEstimate) {
    RegisterSolvers();
    const auto series = Example(mltP3);
    TFitChoices choices;
    choices.Seed = 7;
    const TMethodFit opt = FitByMethod(series, TFitMethod::Optimise, choices);
    const TFitResult plain = FitCurve(DescribeFit(series, choices));
    ASSERT_TRUE(opt.Run.has_value());
    EXPECT_EQ(opt.Params.Ex, plain.Params.Ex);
    EXPECT_EQ(opt.Params.Cv, plain.Params.Cv);
    EXPECT_EQ(opt.Params.Cs_Cv, plain.Params.Cs_Cv);
    EXPECT_EQ(opt.Run->Objective, plain.Objective);
    EXPECT_EQ(opt.Fit.Ols, GoodnessOfFit(mltP3, opt.Params, series.Points).Ols);

    const std::pair<TFitMethod, TEstimationMethod> estimates[] = {
        {TFitMethod::Moments, TEstimationMethod::Moments},
        {TFitMethod::LMoments, TEstimationMethod::LMoments},
        {TFitMethod::MaximumLikelihood, TEstimationMethod::MaximumLikelihood}};
    // (Gumbel: this sample's Pearson III likelihood has no maximum.)
    const auto gumbel = Example(mltGumbel);
    choices.Type = mltGumbel;
    for (const auto& [method, estimation] : estimates) {
        SCOPED_TRACE(FitMethodName(method));
        const TMethodFit f = FitByMethod(gumbel, method, choices);
        const TCurveParams p = Estimate(mltGumbel, estimation, gumbel);
        EXPECT_FALSE(f.Run.has_value());
        EXPECT_EQ(f.Params.Ex, p.Ex);
        EXPECT_EQ(f.Params.Cv, p.Cv);
        EXPECT_EQ(f.Params.Cs_Cv, p.Cs_Cv);
        const TGoodnessOfFit g = GoodnessOfFit(mltGumbel, p, gumbel.Points);
        EXPECT_EQ(f.Fit.Ppcc, g.Ppcc);
        EXPECT_EQ(f.Fit.AIC, g.AIC);
    }
}

// A method that cannot fit the type says why with its own reason code; it is never replaced by another.
TEST(MethodFit, AFailingMethodPassesItsReasonThrough) {
    const auto series = Example(mltP3, 0); // a value of 0: no statistics of ln X
    TFitChoices choices;
    choices.Type = mltLogP3;
    try {
        FitByMethod(series, TFitMethod::Moments, choices);
        ADD_FAILURE() << "fitted";
    } catch (const EEstimationError& e) {
        EXPECT_EQ(e.Problem, TEstimationProblem::NoLogStatistics) << e.what();
    }
    EXPECT_THROW(FitByMethod(series, TFitMethod::LMoments, choices), EEstimationError);
}

} // namespace
