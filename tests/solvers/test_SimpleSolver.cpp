// TSimpleSolver: elites carried over at the end, everyone else resampled between itself and the best.
#include <gtest/gtest.h>

#include "SaNSDETestSupport.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/SolutionCompare.h"
#include "solvers/SimpleSolver.h"
#include "support/FitSamples.h"
#include "support/SolverProperties.h"

namespace tarn::testing {
namespace {

class TProbe : public TSimpleSolver {
  public:
    using TSimpleSolver::nextGeneration;
    using TSimpleSolver::TSimpleSolver;
};

TEST(SimpleSolverTest, ElitesFollowTheNewMembersAndAtMostThePopulationCarriesOver) {
    struct Case {
        int elite, carried;
    };
    // EliteCount 0 resamples the best too; EliteCount = NP (or above) carries everyone over; a
    // negative count carries none.
    const Case cases[] = {{0, 0}, {1, 1}, {4, 4}, {10, 10}, {15, 10}, {-2, 0}};
    for (const Case& c : cases) {
        SeedRandom(71);
        auto problem = MakeSphere(3);
        TProbe p(problem, nullptr);
        auto P = MakePopulation(problem, RandomPoints(problem, 10));
        P->Sort(defaultSolutionCompare);
        const ISolutionSetPtr Q = p.nextGeneration(P, c.elite);
        ASSERT_EQ(Q->GetSize(), 10) << "elite " << c.elite;
        const int fresh = 10 - c.carried;
        for (int i = 0; i < fresh; ++i)
            EXPECT_FALSE(Contains(P, Q->GetItems(i)))
                << "elite " << c.elite << ": position " << i << " is not new";
        for (int i = 0; i < c.carried; ++i)
            EXPECT_EQ(Q->GetItems(fresh + i), P->GetItems(i)) << "elite " << c.elite << ": elite " << i;
    }
}

TEST(SimpleSolverTest, SamplesLieBetweenMemberAndBestWithinTheBounds) {
    SeedRandom(72);
    auto problem = MakeShiftedSphere({0.0, 0.0}, {1.0, 1.0}, {0.5, 0.5});
    TProbe p(problem, nullptr);
    // Every member on the best's value in variable 1: there the spread falls back to a fraction of the
    // range, so the samples still move.
    auto P = MakePopulation(problem, {{0.5, 0.3}, {0.1, 0.3}, {0.9, 0.3}, {0.2, 0.3}});
    P->Sort(defaultSolutionCompare);
    double centre0 = 0.0, moved1 = 0.0;
    const int reps = 4000;
    for (int rep = 0; rep < reps; ++rep) {
        const ISolutionSetPtr Q = p.nextGeneration(P, 0);
        const TDoubleVector& x = VariablesOf(Q->GetItems(1)); // sampled for P[1]
        for (double v : x) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }
        centre0 += x[0] / reps;
        moved1 += (x[1] != 0.3) / static_cast<double>(reps);
    }
    // m = (b + 4x) / 5: the samples of P[1] centre one fifth of the way towards the best.
    const double b = VariablesOf(P->GetItems(0))[0], x = VariablesOf(P->GetItems(1))[0];
    EXPECT_NEAR(centre0, (b + 4 * x) / 5, 0.02);
    EXPECT_GT(moved1, 0.99);
}

TEST(SimpleSolverTest, PropertiesHoldAndSeededRunsConverge) {
    struct Case {
        int D, NP, elite;
        std::uint64_t seed;
    };
    const Case cases[] = {{3, 30, 10, 1}, {2, 8, 0, 2}, {1, 5, 5, 3}, {3, 12, 40, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("D=" + std::to_string(c.D) + " NP=" + std::to_string(c.NP) +
                     " elite=" + std::to_string(c.elite));
        auto problem = c.D == 3 ? MakeCurveLikeProblem() : MakeSphere(c.D);
        TRunSpec spec;
        spec.PopulationSize = c.NP;
        spec.EliteCount = c.elite;
        spec.Generations = 60;
        spec.RandomSeed = c.seed;
        TRunRecord run = RunSolverByName("TSimpleSolver", problem, spec);
        ExpectSolverProperties(run, spec, EvaluationsPerGeneration(c.NP, c.NP));
    }
    for (std::uint64_t seed : {5u, 6u, 7u}) {
        auto problem = MakeCurveLikeProblem();
        TRunSpec spec;
        spec.PopulationSize = 30;
        spec.EliteCount = 10;
        spec.Generations = 100;
        spec.RandomSeed = seed;
        TRunRecord run = RunSolverByName("TSimpleSolver", problem, spec);
        EXPECT_LT(run.bestFitness.back(), 1e-3) << "seed " << seed;
    }
}

TEST(SimpleSolverTest, SeededFitsOfAKnownP3SampleLandOnItsParameters) {
    RegisterSolvers();
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TFitDescription description = KnownP3Fit(2);
        description.SolverName = "TSimpleSolver";
        description.Seed = seed;
        const TFitResult result = FitCurve(description);
        const TCurveParams& fit = result.Params;
        EXPECT_NEAR(fit.Ex, 1000, 5);
        EXPECT_NEAR(fit.Cv, 0.5, 0.01);
        EXPECT_NEAR(fit.Cs_Cv, 2.5, 0.15);
        // A plainer search than the DE family: within half a percent per point of values near 1000.
        EXPECT_LT(result.Objective, 50.0);
        EXPECT_EQ(result.Evaluations, 30 * 99);
    }
}

} // namespace
} // namespace tarn::testing
