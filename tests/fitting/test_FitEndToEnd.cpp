// Fits described and run the way every front end runs them: the rules of DescribeFit (default ranges,
// log-Pearson III ranges, the start), and seeded fits of known samples through FitCurve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "fitting/FitDescription.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/RegisterSolvers.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/ShapeCurves.h"
#include "support/FitSamples.h"

using namespace tarn;
using tarn::testing::KnownCurveFit;
using tarn::testing::KnownP3Fit;

namespace {

TEmpiricalFrequencyResult Series(const std::vector<const char*>& values, const char* survey = nullptr) {
    TObservedSeries series;
    for (const char* v : values)
        series.Values.push_back({std::strtod(v, nullptr), ""});
    if (survey)
        series.Surveys.push_back({std::atoi(survey), 1, 0});
    return CalcEmpiricalFrequency(series, mltP3);
}

TEST(DescribeFit, DefaultsStartAndChoicesOfTheUser) {
    const auto series = Series({"600", "1200", "580", "950", "500", "450", "400", "380", "300", "250"}, "50");
    // The application's defaults: Ex from the data, Cv 0.001-10, Cs/Cv 2-10, the statistics as the
    // start with Cs/Cv brought into its range, TNSDESolver 30/100/10.
    const TFitDescription fit = DescribeFit(series, TFitChoices{});
    ASSERT_EQ(fit.Points.size(), 10u);
    EXPECT_EQ(fit.Points[0].Value, 1200);
    EXPECT_EQ(fit.Points[0].Group, 1);
    EXPECT_EQ(fit.Points[0].P, series.Points[0].P);
    EXPECT_TRUE(fit.Ex.FromData);
    EXPECT_EQ(fit.Cv.Min, 0.001);
    EXPECT_EQ(fit.Cs_Cv.Max, 10);
    EXPECT_EQ(fit.Start.Ex, series.Ex);
    EXPECT_EQ(fit.Start.Cv, series.Cv);
    EXPECT_EQ(fit.Start.Cs_Cv, series.Cs / series.Cv); // 4.66, inside its range
    EXPECT_EQ(fit.SolverName, "TNSDESolver");
    EXPECT_EQ(fit.PopulationSize, 30);
    EXPECT_FALSE(fit.Seed);

    TFitChoices choices;
    choices.Type = mltGumbel;
    choices.Criterion = odtK1;
    choices.Cv = TFitBounds{0.2, 0.6};
    choices.Start = TCurveParams{400, 0.3, 3};
    choices.Cs_Cv = TFitBounds{3, 4};
    choices.Seed = 5;
    const TFitDescription mine = DescribeFit(series, choices);
    EXPECT_EQ(mine.Type, mltGumbel);
    EXPECT_EQ(mine.Criterion, odtK1);
    EXPECT_EQ(mine.Cv.Max, 0.6);
    EXPECT_EQ(mine.Start.Ex, 400);
    // Without a start of the user's, a Cs/Cv of the statistics outside the range (4.66 against 3 to
    // 4) is brought into it.
    choices.Start.reset();
    EXPECT_EQ(DescribeFit(series, choices).Start.Cs_Cv, 4);
    EXPECT_EQ(*mine.Seed, 5u);
}

TEST(DescribeFit, LogPearsonOfValuesBelowOneTakesTheSignOfTheLogMean) {
    const auto series = Series({"0.6", "0.12", "0.58", "0.095", "0.5", "0.45", "0.4", "0.38", "0.3", "0.25"});
    TFitChoices choices;
    choices.Type = mltLogP3;
    const TFitDescription fit = DescribeFit(series, choices);
    EXPECT_EQ(fit.Cv.Min, -10);
    EXPECT_EQ(fit.Cv.Max, -0.001);
    EXPECT_EQ(fit.Cs_Cv.Min, -10);
    EXPECT_EQ(fit.Cs_Cv.Max, -2);
    EXPECT_EQ(fit.Start.Ex, series.LnEx);
    EXPECT_EQ(fit.Start.Cv, series.LnCv); // signed, inside the mirrored range
    EXPECT_LT(fit.Start.Cs_Cv, 0);
    // A mean of logarithms of 0 (at the 2 decimals Ex is fitted to) has no Cv of ln X.
    EXPECT_THROW(DescribeFit(Series({"0.5", "2", "1.2", "0.8333333"}), choices), EInvalidArgument);
}

// The five original types search Cs/Cv from 2 to 10; GEV, GLO and LN3 take a skew of either sign, so
// their default range reaches negative Cs/Cv and a negative skew of the statistics starts where it is.
TEST(DescribeFit, ShapeCurvesSearchSkewsOfEitherSign) {
    // Statistics with a negative skew (the weight-function estimate never gives one, a moment or
    // L-moment estimate may), as the start sees them.
    auto negative = Series({"600", "1200", "580", "950", "500", "450", "400", "380", "300", "250"});
    negative.Cs = -0.8;
    struct Case {
        TMatchLineType Type;
        double Min, Max;
    };
    for (const Case& c :
         {Case{mltNormal, 2, 10}, Case{mltLogNormal, 2, 10}, Case{mltP3, 2, 10}, Case{mltGumbel, 2, 10},
          Case{mltGEV, -10, 10}, Case{mltGLO, -10, 10}, Case{mltLN3, -10, 10}}) {
        SCOPED_TRACE(MatchLineTypeToStr(c.Type));
        TFitChoices choices;
        choices.Type = c.Type;
        const TFitDescription fit = DescribeFit(negative, choices);
        EXPECT_EQ(fit.Cs_Cv.Min, c.Min);
        EXPECT_EQ(fit.Cs_Cv.Max, c.Max);
        // Every Cv of the default range is admissible with every Cs/Cv of the default range.
        EXPECT_TRUE(IsAdmissibleSkew(c.Type, DefaultCvBounds().Max, fit.Cs_Cv.Min));
        EXPECT_TRUE(IsAdmissibleSkew(c.Type, DefaultCvBounds().Max, fit.Cs_Cv.Max));
        if (IsShapeCurve(c.Type))
            EXPECT_EQ(fit.Start.Cs_Cv, negative.Cs / negative.Cv);
        else
            EXPECT_EQ(fit.Start.Cs_Cv, 2);
    }
}

// A run none of whose candidates is a curve of the type has no fit to report: it is refused with the
// reason, never returned as a result with the placeholder fitness.
TEST(FitCurve, ARunWithoutAnAdmissibleCandidateIsRefused) {
    RegisterSolvers();
    for (TMatchLineType type : {mltGEV, mltGLO, mltLN3}) {
        SCOPED_TRACE(MatchLineTypeToStr(type));
        TFitDescription fit;
        fit.Type = type;
        for (int i = 1; i <= 20; ++i) {
            const double P = i / 21.0;
            fit.Points.push_back({P, MatchLineP2Xp(type, P, 800, 0.45, 2.4 / 0.45), 1, 0});
        }
        fit.Ex = {500, 1200};
        fit.Cv = {0.2, 0.9};
        fit.Cs_Cv = {0, 1e6}; // admissible only below Cs/Cv = 500, a twentieth of a percent of the range
        fit.Start = {700, 0.6, 9e5};
        fit.Seed = 3;
        int generations = 0;
        TFitFrequencyCurveProblemPtr problem;
        TFitHooks hooks;
        hooks.OnReady = [&](const TFitFrequencyCurveProblemPtr& p, const ISolverPtr& solver) {
            problem = p;
            struct TCount : IEvolutionObserver {
                explicit TCount(int& n) : N(n) {}
                void populationUpdate(const IPopulationDataPtr&) override { ++N; }
                int& N;
            };
            solver->addEvolutionObserver(std::make_shared<TCount>(generations));
        };
        hooks.StopRequested = [&] { return generations >= 1; };
        try {
            FitCurve(fit, hooks);
            ADD_FAILURE() << "the infeasible run was returned as a fit";
        } catch (const EInfeasibleFitError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(MatchLineTypeToStr(type)), std::string::npos) << what;
            EXPECT_NE(what.find("-100 <= Cs <= 100"), std::string::npos) << what;
        }
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->InfeasibleEvaluations(), problem->EvaluationCount());
    }
}

TEST(FitCurve, DefaultFitOfAKnownP3SampleLandsOnItsParameters) {
    RegisterSolvers();
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TFitDescription fit = KnownP3Fit(2); // TNSDESolver, 30 members, 100 generations
        fit.Seed = seed;
        const TFitResult result = FitCurve(fit);
        EXPECT_NEAR(result.Params.Ex, 1000, 10);
        EXPECT_NEAR(result.Params.Cv, 0.5, 0.02);
        EXPECT_NEAR(result.Params.Cs_Cv, 2.5, 0.25);
        EXPECT_LT(result.Objective, 50); // root of the summed squares over 50 points of ~1000
        // 30 initial evaluations, then 60 per generation for the 98 steps of 100 generations.
        EXPECT_EQ(result.Evaluations, 30 + 98 * 60);
        EXPECT_FALSE(result.Stopped);
        // The result is the criterion of the returned parameters, evaluated afresh by the curve
        // functions (the search scored its candidates from interpolated quantiles, within 1e-9).
        auto problem = MakeFitProblem(fit);
        auto s = std::make_shared<TSolution>(problem);
        s->GetDecisionVariables()->GetVariables() = {result.Params.Ex, result.Params.Cv, result.Params.Cs_Cv};
        EXPECT_EQ(problem->PlainFitness(s), result.Objective);
        problem->Evaluate(s);
        EXPECT_NEAR(s->GetFitness(), result.Objective, 1e-8);
    }
}

TEST(FitCurve, EverySolverOfTheFamilyFitsUnderEveryCriterion) {
    RegisterSolvers();
    for (const char* solver : {"TNSDESolver", "TDESolver", "TSFLASolver"})
        for (int criterion : {1, 2, 3}) {
            SCOPED_TRACE(std::string(solver) + " criterion " + std::to_string(criterion));
            TFitDescription fit = KnownCurveFit(mltP3, 30, 500, 0.8, 3, criterion);
            fit.SolverName = solver;
            fit.Generations = 150;
            fit.Start = {450, 0.5, 2};
            fit.Seed = 7;
            const TFitResult result = FitCurve(fit);
            EXPECT_NEAR(result.Params.Ex, 500, 15);
            EXPECT_NEAR(result.Params.Cv, 0.8, 0.05);
            EXPECT_NEAR(result.Params.Cs_Cv, 3, 0.5);
        }
}

TEST(FitCurve, FixedParametersStayFixedAndAStartOutsideTheRangesIsBroughtIn) {
    RegisterSolvers();
    TFitDescription fit = KnownCurveFit(mltP3, 40, 1000, 0.5, 2.5);
    fit.Cs_Cv = {3, 3};
    fit.Cv = {0.45, 0.45};
    fit.Start = {900, 0.2, 9}; // the fixed values win over the start
    fit.Seed = 9;
    ASSERT_EQ(MakeFitProblem(fit)->GetNumberOfVariables(), 1);
    const TFitResult result = FitCurve(fit);
    EXPECT_EQ(result.Params.Cv, 0.45);
    EXPECT_EQ(result.Params.Cs_Cv, 3);
    EXPECT_GT(result.Params.Ex, 900);

    // Nothing left to search: every candidate scores the same, and the run still completes.
    fit.Ex = {1000, 1000};
    const TFitResult none = FitCurve(fit);
    EXPECT_EQ(none.Params.Ex, 1000);
    EXPECT_GT(none.Objective, 0);

    // A start far outside the ranges never comes back as the fit.
    TFitDescription far = KnownCurveFit(mltP3, 40, 1000, 0.5, 2.5);
    far.Start = {1e6, 50, 40};
    far.Generations = 2;
    far.Seed = 3;
    const TFitResult inside = FitCurve(far);
    EXPECT_LE(inside.Params.Cv, 10);
    EXPECT_LE(inside.Params.Cs_Cv, 10);
}

TEST(FitCurve, TheStopConditionEndsTheRunKeepingTheBest) {
    RegisterSolvers();
    TFitDescription fit = KnownP3Fit(2);
    fit.Seed = 2;
    int generations = 0;
    TFitHooks hooks;
    hooks.OnReady = [&](const TFitFrequencyCurveProblemPtr&, const ISolverPtr& solver) {
        struct TCount : IEvolutionObserver {
            explicit TCount(int& n) : N(n) {}
            void populationUpdate(const IPopulationDataPtr&) override { ++N; }
            int& N;
        };
        solver->addEvolutionObserver(std::make_shared<TCount>(generations));
    };
    hooks.StopRequested = [&] { return generations >= 5; };
    const TFitResult result = FitCurve(fit, hooks);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.Generations, 5);
    EXPECT_LT(result.Evaluations, 30 + 98 * 60);
    EXPECT_GT(result.Objective, 0);
}

// A fit with the remembered fitness values and the interpolated quantiles ends where the plain
// computation ends on these samples: the same curve, the same reported criterion, the same number of
// evaluations.
TEST(FitCurve, CachingDoesNotChangeTheFit) {
    RegisterSolvers();
    for (TMatchLineType type : {mltP3, mltLogP3}) {
        SCOPED_TRACE(type);
        const bool log = type == mltLogP3;
        TFitDescription fit =
            log ? KnownCurveFit(type, 50, 6.5, 0.08, 3) : KnownCurveFit(type, 50, 1000, 0.5, 2.5);
        if (log)
            fit.Cv = {0.01, 0.5};
        fit.Start = {log ? 6.4 : 950, log ? 0.1 : 0.3, 4};
        fit.Seed = 123;
        TFitFrequencyCurveProblemPtr cached, plain;
        TFitHooks keep, uncached;
        keep.OnReady = [&](const TFitFrequencyCurveProblemPtr& p, const ISolverPtr&) { cached = p; };
        uncached.OnReady = [&](const TFitFrequencyCurveProblemPtr& p, const ISolverPtr&) {
            p->SetCaching(false);
            plain = p;
        };
        const TFitResult a = FitCurve(fit, keep);
        const TFitResult b = FitCurve(fit, uncached);
        EXPECT_EQ(a.Params.Ex, b.Params.Ex);
        EXPECT_EQ(a.Params.Cv, b.Params.Cv);
        EXPECT_EQ(a.Params.Cs_Cv, b.Params.Cs_Cv);
        EXPECT_EQ(a.Objective, b.Objective);
        EXPECT_EQ(a.Evaluations, b.Evaluations);
        EXPECT_GT(cached->FitnessMemoHits(), 0);
        EXPECT_EQ(plain->FitnessMemoHits(), 0);
        EXPECT_LT(cached->QuantileVectorsComputed(), a.Evaluations / 2);
    }
}

} // namespace
