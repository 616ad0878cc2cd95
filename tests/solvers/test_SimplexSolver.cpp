// TSimplexSolver: personal bests kept by rank, the best-so-far taken from them, moves towards both.
#include <gtest/gtest.h>

#include "SaNSDETestSupport.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/SolutionCompare.h"
#include "solvers/SimplexSolver.h"
#include "support/FitSamples.h"
#include "support/SolverProperties.h"

namespace tarn::testing {
namespace {

// Checks how the solver keeps its memory of good solutions and how that memory steers its moves.
// beforeGeneration compares the population with the stored personal bests position by position and
// takes the best-so-far from them; nextGeneration then builds new members pulled towards both. The
// first tests feed scripted fitness values or a seed at the optimum to fix the memory rules, a
// sampling test examines the moves, and the last ones run the solver by name on whole problems and
// curve fits.
class TProbe : public TSimplexSolver {
  public:
    using TSimplexSolver::_gBestSolution;
    using TSimplexSolver::_pBestSolutionSet;
    using TSimplexSolver::beforeGeneration;
    using TSimplexSolver::nextGeneration;
    using TSimplexSolver::TSimplexSolver;
};

TEST(SimplexSolverTest, PersonalBestsAreKeptByRankAndTiesKeepTheEarlierOne) {
    TScriptedProblemPtr problem(TDoubleVector{0.0}, TDoubleVector{1.0});
    TProbe p(problem, nullptr);
    // The first call has nothing stored to compare with, so all four members become the personal
    // bests of their ranks.
    auto P1 = MakePopulationWithFitness(problem, {{0.1}, {0.2}, {0.3}, {0.4}}, {1, 2, 3, 4});
    p.beforeGeneration(P1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p._pBestSolutionSet->GetItems(i), P1->GetItems(i)) << "rank " << i;
    EXPECT_EQ(p._gBestSolution, P1->GetItems(0)) << "the best starts as the first member itself";

    // Rank 0 improves, rank 1 worsens, rank 2 ties, rank 3 improves without beating the best.
    auto P2 = MakePopulationWithFitness(problem, {{0.5}, {0.6}, {0.7}, {0.8}}, {0.5, 2.5, 3, 3.5});
    // Each rank is compared only with its own stored value: 0.5 beats 1 and 3.5 beats 4, while 2.5
    // loses to 2 and 3 only equals 3. That leaves a mix of members from both populations.
    p.beforeGeneration(P2);
    EXPECT_EQ(p._pBestSolutionSet->GetItems(0), P2->GetItems(0));
    EXPECT_EQ(p._pBestSolutionSet->GetItems(1), P1->GetItems(1));
    EXPECT_EQ(p._pBestSolutionSet->GetItems(2), P1->GetItems(2));
    EXPECT_EQ(p._pBestSolutionSet->GetItems(3), P2->GetItems(3));
    EXPECT_EQ(p._gBestSolution, P2->GetItems(0));
}

TEST(SimplexSolverTest, ASeedBetterThanAllStartsBothBests) {
    auto problem = MakeSphere(2);
    auto probe = std::make_shared<TProbe>(problem, nullptr);
    TRunSpec spec;
    spec.PopulationSize = 10;
    spec.Generations = 3; // one step
    spec.RandomSeed = 81;
    spec.Seeds = {{1.0, 2.0}}; // the optimum
    TRunRecord run = RunSolver(probe, problem, spec);
    // The seed has objective 0, which the single step can at most equal, and a tie does not
    // replace it. Both bests therefore still refer to the same object.
    EXPECT_EQ(probe->_pBestSolutionSet->GetItems(0), probe->_gBestSolution);
    EXPECT_EQ(VariablesOf(probe->_gBestSolution), (TDoubleVector{1.0, 2.0}));
    EXPECT_EQ(run.bestFitness.front(), 0.0);
}

TEST(SimplexSolverTest, MovesStayInsideTheBoundsAndPullTowardsTheBests) {
    SeedRandom(82);
    auto problem = MakeShiftedSphere({0.0, 0.0}, {1.0, 1.0}, {0.9, 0.9});
    TProbe p(problem, nullptr);
    auto P = MakePopulation(problem, {{0.9, 0.9}, {0.1, 0.1}, {0.2, 0.8}, {0.0, 1.0}});
    // Personal bests go by position, so the order matters: the point on the optimum comes first
    // and becomes the best-so-far.
    P->Sort(defaultSolutionCompare);
    // Has to come before nextGeneration, which needs the bests set here. It is called once, so
    // every repetition below starts from the same population and the same bests.
    p.beforeGeneration(P);
    double mean = 0.0;
    const int reps = 4000;
    for (int rep = 0; rep < reps; ++rep) {
        const ISolutionSetPtr Q = p.nextGeneration(P, 0);
        ASSERT_EQ(Q->GetSize(), 4);
        for (int i = 0; i < 4; ++i)
            for (double v : VariablesOf(Q->GetItems(i))) {
                EXPECT_GE(v, 0.0);
                EXPECT_LE(v, 1.0);
            }
        mean += VariablesOf(Q->GetItems(1))[0] / reps;
    }
    // Member 1 at 0.1 is its own rank's best; the pull to the best at 0.9 averages 0.8 (2·U·0.8),
    // trimmed by the upper bound.
    EXPECT_GT(mean, 0.6);
    EXPECT_LT(mean, 0.9);
}

TEST(SimplexSolverTest, PropertiesHoldForAnyDraw) {
    struct Case {
        int D, NP, elite;
        std::uint64_t seed;
    };
    // The last row asks for 50 elites from 4 members, and the second for none. The evaluation
    // count expected below depends on NP alone, whatever the elite count.
    const Case cases[] = {{3, 30, 10, 1}, {2, 6, 0, 2}, {1, 4, 50, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("D=" + std::to_string(c.D) + " NP=" + std::to_string(c.NP));
        auto problem = c.D == 3 ? MakeCurveLikeProblem() : MakeSphere(c.D);
        TRunSpec spec;
        spec.PopulationSize = c.NP;
        spec.EliteCount = c.elite;
        spec.Generations = 60;
        spec.RandomSeed = c.seed;
        TRunRecord run = RunSolverByName("TSimplexSolver", problem, spec);
        ExpectSolverProperties(run, spec, EvaluationsPerGeneration(c.NP, c.NP));
    }
}

TEST(SimplexSolverTest, SeededFitsOfAKnownP3SampleGetClose) {
    // The fit picks its solver by name, so the names must be registered before FitCurve runs.
    RegisterSolvers();
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TFitDescription description = KnownP3Fit(2);
        description.SolverName = "TSimplexSolver";
        description.Seed = seed;
        const TFitResult result = FitCurve(description);
        const TCurveParams& fit = result.Params;
        // The allowed errors widen from parameter to parameter: 1 % of Ex, 4 % of Cv and 12 % of
        // Cs_Cv.
        EXPECT_NEAR(fit.Ex, 1000, 10);
        EXPECT_NEAR(fit.Cv, 0.5, 0.02);
        EXPECT_NEAR(fit.Cs_Cv, 2.5, 0.3);
        EXPECT_LT(result.Objective, 50.0);
        // The number of evaluations is fixed at 2970 and does not vary with the seed.
        EXPECT_EQ(result.Evaluations, 30 * 99);
    }
}

} // namespace
} // namespace tarn::testing
