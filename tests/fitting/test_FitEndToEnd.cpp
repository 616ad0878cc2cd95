// Seeded fits of known Pearson III samples through the registry, as the optimise command runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fitting/FitFrequencyCurveProblem.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/RegisterSolvers.h"
#include "statistics/EmpiricalFrequency.h"

using namespace tarn;

namespace {

// n values of the P3 curve (Ex, Cv, Cs/Cv) at the plotting positions m/(n + 1): a sample that the
// true curve fits exactly.
nlohmann::ordered_json PerfectSample(int n, double Ex, double Cv, double CsCv, const char* type = "mltP3") {
    nlohmann::ordered_json so;
    so["W0"] = nlohmann::ordered_json::array();
    so["P0"] = nlohmann::ordered_json::array();
    so["Q0"] = nlohmann::ordered_json::array();
    for (int m = 1; m <= n; ++m) {
        const double P = m / (n + 1.0);
        so["W0"].push_back(1);
        so["P0"].push_back(P);
        so["Q0"].push_back(MatchLineP2Xp(static_cast<TMatchLineType>(StrToMatchLineType(type)), P, Ex, Cv, CsCv));
    }
    so["Ex"] = {0, 0};
    so["Cv"] = {0.001, 10};
    so["Cs_Cv"] = {2, 10};
    so["MatchLineType"] = type;
    so["ObjectDistanceType"] = 2;
    return so;
}

TEST(FitEndToEnd, DefaultFitOfAKnownP3SampleLandsOnItsParameters) {
    RegisterSolvers();
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeedRandom(seed);
        auto problem = std::make_shared<TFitFrequencyCurveProblem>(PerfectSample(50, 1000, 0.5, 2.5));
        TFitOptions options;  // TNSDESolver, 30 members, 100 generations: the application's defaults
        options.Ex = 950, options.Cv = 0.3, options.Cs_Cv = 4;
        const TFitOutcome fit = RunFit(problem, options);
        EXPECT_NEAR(fit.Ex, 1000, 10);
        EXPECT_NEAR(fit.Cv, 0.5, 0.02);
        EXPECT_NEAR(fit.Cs_Cv, 2.5, 0.25);
        EXPECT_LT(fit.Objective, 50);  // root of the summed squares over 50 points of ~1000
        // 30 initial evaluations, then 60 per generation for the 98 steps of 100 generations.
        EXPECT_EQ(fit.Evaluations, 30 + 98 * 60);
    }
}

TEST(FitEndToEnd, EverySolverOfTheFamilyFitsUnderEveryCriterion) {
    RegisterSolvers();
    for (const char* solver : {"TNSDESolver", "TDESolver", "TSFLASolver"})
        for (int criterion : {1, 2, 3}) {
            SCOPED_TRACE(std::string(solver) + " criterion " + std::to_string(criterion));
            SeedRandom(7);
            auto so = PerfectSample(30, 500, 0.8, 3);
            so["ObjectDistanceType"] = criterion;
            auto problem = std::make_shared<TFitFrequencyCurveProblem>(so);
            TFitOptions options;
            options.SolverName = solver;
            options.Generations = 150;
            options.Ex = 450, options.Cv = 0.5, options.Cs_Cv = 2;
            const TFitOutcome fit = RunFit(problem, options);
            EXPECT_NEAR(fit.Ex, 500, 15);
            EXPECT_NEAR(fit.Cv, 0.8, 0.05);
            EXPECT_NEAR(fit.Cs_Cv, 3, 0.5);
        }
}

TEST(FitEndToEnd, FixedParametersStayFixed) {
    RegisterSolvers();
    SeedRandom(9);
    auto so = PerfectSample(40, 1000, 0.5, 2.5);
    so["Cs_Cv"] = {3, 3};
    so["Cv"] = {0.45, 0.45};
    auto problem = std::make_shared<TFitFrequencyCurveProblem>(so);
    ASSERT_EQ(problem->GetNumberOfVariables(), 1);
    TFitOptions options;
    options.Ex = 900, options.Cv = 0.2, options.Cs_Cv = 9;  // the fixed values win over the start
    const TFitOutcome fit = RunFit(problem, options);
    EXPECT_EQ(fit.Cv, 0.45);
    EXPECT_EQ(fit.Cs_Cv, 3);
    EXPECT_GT(fit.Ex, 900);

    // Nothing left to search: every candidate scores the same, and the run still completes.
    so["Ex"] = {1000, 1000};
    auto fixed = std::make_shared<TFitFrequencyCurveProblem>(so);
    const TFitOutcome none = RunFit(fixed, options);
    EXPECT_EQ(none.Ex, 1000);
    EXPECT_GT(none.Objective, 0);
}

// A fit with the remembered quantiles and fitness values ends exactly where the plain computation
// ends, draw for draw.
TEST(FitEndToEnd, CachingDoesNotChangeTheFit) {
    RegisterSolvers();
    for (const char* type : {"mltP3", "mltLogP3"}) {
        SCOPED_TRACE(type);
        const bool log = std::string(type) == "mltLogP3";
        auto so = log ? PerfectSample(50, 6.5, 0.08, 3, type) : PerfectSample(50, 1000, 0.5, 2.5, type);
        if (log) so["Cv"] = {0.01, 0.5};
        TFitOptions options;
        options.Ex = log ? 6.4 : 950, options.Cv = log ? 0.1 : 0.3, options.Cs_Cv = 4;
        auto cached = std::make_shared<TFitFrequencyCurveProblem>(so);
        auto plain = std::make_shared<TFitFrequencyCurveProblem>(so);
        plain->SetCaching(false);
        SeedRandom(123);
        const TFitOutcome a = RunFit(cached, options);
        SeedRandom(123);
        const TFitOutcome b = RunFit(plain, options);
        EXPECT_EQ(a.Ex, b.Ex);
        EXPECT_EQ(a.Cv, b.Cv);
        EXPECT_EQ(a.Cs_Cv, b.Cs_Cv);
        EXPECT_EQ(a.Objective, b.Objective);
        EXPECT_EQ(a.Evaluations, b.Evaluations);
        EXPECT_GT(cached->FitnessMemoHits(), 0);
        EXPECT_LT(cached->QuantileVectorsComputed(), a.Evaluations / 2);
    }
}

} // namespace
