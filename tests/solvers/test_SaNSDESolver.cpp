// TSaNSDESolver's own rules: the 5 / 25 / 30 schedule, learning CRm, pStrategy, and D = 1.
#include <gtest/gtest.h>

#include <cmath>

#include "SaNSDETestSupport.h"
#include "solvers/SaNSDESolver.h"
#include "support/SolverProperties.h"

namespace tarn::testing {
namespace {

// Steps the solver's generation hooks by hand, and at the end through whole runs, to pin when its
// adaptive values change and to what. The probe opens the solver's inner state, and the bench
// pairs it with an evaluated population. Each beforeGeneration and afterGeneration pair moves
// _CRIter on by one, and that counter decides when crossover rates are redrawn, CRm is learned and
// pStrategy is recomputed. Tests plant history or success counters between the hooks and read what
// the due generation makes of them. Selection, which fills that history in a real step, is checked
// separately with scripted fitness values.
class TProbe : public TSaNSDEProbe<TSaNSDESolver> {
  public:
    using TSaNSDEProbe::TSaNSDEProbe;
    using TSaNSDESolver::CRm;
    using TSaNSDESolver::history_CR;
    using TSaNSDESolver::usedCRs;
};

// A probe with a best-so-far on a D-dimensional box and an evaluated population of NP members.
struct TScheduleBench {
    // The best has to be set by hand because no run does it here. Member 0 is taken as it comes,
    // and cloning it keeps the best a separate object from the population's member.
    TScheduleBench(int D, int NP) {
        problem = MakeSphere(D);
        probe = std::make_shared<TProbe>(problem, nullptr);
        population = MakePopulation(problem, RandomPoints(problem, NP));
        probe->_gBestSolution = population->GetItems(0)->Clone();
    }
    // One generation's schedule without a step: before, then after.
    void Generation() {
        // No trials are built or selected between the two hooks, so the history and the success
        // counters hold only what a test puts there.
        probe->beforeGeneration(population);
        probe->afterGeneration(population);
    }
    TTestProblemPtr problem;
    std::shared_ptr<TProbe> probe;
    ISolutionSetPtr population;
};

TEST(SaNSDESolverTest, RatesAreRedrawnEveryFifthGenerationAroundCRm) {
    SeedRandom(21);
    TScheduleBench bench(3, 40);
    TProbe& p = *bench.probe;
    // Starts empty, so the 40 rates of generation 1 count as a redraw; the later ones fall on
    // generations 6, 11, 16 and 21.
    std::vector<double> previous;
    for (int g = 1; g <= 24; ++g) {
        bench.Generation();
        ASSERT_EQ(p._CRIter, g);
        ASSERT_EQ(p.usedCRs.size(), 40u);
        if (g == 1) {
            EXPECT_EQ(p.CRm, 0.618);
        }
        const bool redrawn = p.usedCRs != previous;
        EXPECT_EQ(redrawn, g % 5 == 1) << "generation " << g;
        previous = p.usedCRs;
        double mean = 0.0;
        for (double cr : p.usedCRs) {
            EXPECT_GE(cr, 0.001);
            EXPECT_LE(cr, 0.999);
            mean += cr / p.usedCRs.size();
        }
        // The band is around the starting CRm, which holds for all 24 generations because the
        // first learning comes at generation 25.
        EXPECT_NEAR(mean, 0.618, 0.05) << "generation " << g;
    }
}

TEST(SaNSDESolverTest, CRmIsLearnedEveryTwentyFifthGenerationFromGainWeightedRates) {
    struct Case {
        const char* what;
        int D;
        std::vector<double> rates, gains;
        double expected;
    };
    // In the first row the gains 1 and 3 weigh the rates by 1/4 and 3/4, giving 0.05 + 0.6 = 0.65.
    // The result is kept between 1/D and 0.999: rates 0.1 and 0.3 average 0.2, which D = 2 raises
    // to 0.5. An empty history or a zero gain sum leaves no mean to form and gives the lower
    // limit. With D = 1 that limit would be 1, so 0.999 wins.
    const Case cases[] = {
        {"weighted mean", 3, {0.2, 0.8}, {1.0, 3.0}, 0.25 * 0.2 + 0.75 * 0.8},
        {"empty history", 3, {}, {}, 1.0 / 3.0},
        {"empty history, D = 2", 2, {}, {}, 0.5},
        {"mean below 1/D", 2, {0.1, 0.3}, {1.0, 1.0}, 0.5},
        {"gains summing to 0", 3, {0.7}, {0.0}, 1.0 / 3.0},
        {"D = 1 always 0.999", 1, {0.3}, {2.0}, 0.999},
        {"D = 1 empty history", 1, {}, {}, 0.999},
        {"above 0.999", 3, {0.9995, 0.9999}, {1.0, 1.0}, 0.999},
    };
    for (const Case& c : cases) {
        SeedRandom(3);
        TScheduleBench bench(c.D, 8);
        TProbe& p = *bench.probe;
        for (int g = 1; g <= 24; ++g)
            bench.Generation();
        EXPECT_EQ(p.CRm, 0.618) << c.what << ": learned before generation 25";
        // Planted just ahead of generation 25, whose afterGeneration consumes both lists. The two
        // run in parallel, one gain for each rate.
        p.history_CR = c.rates;
        p.history_DF = c.gains;
        p.beforeGeneration(bench.population);
        // Generation 25 is not a redraw generation (25 % 5 is 0), so these rates date from
        // generation 21 and must outlive the learning.
        const auto ratesBefore = p.usedCRs;
        p.afterGeneration(bench.population);
        ASSERT_EQ(p._CRIter, 25);
        EXPECT_NEAR(p.CRm, c.expected, 1e-15) << c.what;
        EXPECT_TRUE(p.history_CR.empty()) << c.what;
        EXPECT_TRUE(p.history_DF.empty()) << c.what;
        EXPECT_EQ(p.usedCRs, ratesBefore) << c.what << ": the new mean waits for the next draw of rates";
    }
}

TEST(SaNSDESolverTest, StrategyProbabilityIsRecomputedEveryThirtiethGeneration) {
    struct Case {
        const char* what;
        int ns1, nf1, ns2, nf2;
        double previous, expected;
    };
    // The new probability is strategy 1's success rate over the sum of both rates. In the first
    // row 3/6 and 1/4 give 0.5 / 0.75, about 0.667. In the third, 0 / 0.5 is 0 and is raised to
    // 0.1. When both were tried without success the quotient would be 0/0, and 0.5 is used. A
    // strategy with no trials has no rate, so the previous value stays.
    const Case cases[] = {
        {"rates 0.5 and 0.25", 3, 3, 1, 3, 0.5, 0.5 / 0.75},
        {"held at 0.9", 9, 1, 1, 9, 0.5, 0.9},
        {"held at 0.1", 0, 10, 5, 5, 0.5, 0.1},
        {"no success at all", 0, 10, 0, 10, 0.7, 0.5},
        {"strategy 2 never tried", 3, 1, 0, 0, 0.37, 0.37},
        {"strategy 1 never tried", 0, 0, 2, 2, 0.42, 0.42},
        {"neither tried", 0, 0, 0, 0, 0.2, 0.2},
    };
    for (const Case& c : cases) {
        SeedRandom(8);
        TScheduleBench bench(2, 10);
        TProbe& p = *bench.probe;
        bench.Generation();
        EXPECT_EQ(p.pStrategy, 0.5) << c.what;
        EXPECT_EQ(p.ns1 + p.nf1 + p.ns2 + p.nf2, 0) << c.what;
        for (int g = 2; g <= 30; ++g) {
            p.ns1 = 50; // counters change, but the probability waits for generation 31
            bench.Generation();
            EXPECT_EQ(p.pStrategy, 0.5) << c.what << " generation " << g;
        }
        p.ns1 = c.ns1, p.nf1 = c.nf1, p.ns2 = c.ns2, p.nf2 = c.nf2;
        // Set after generation 30, so a row that expects the old value back, such as 0.37, can be
        // told from one that falls back to 0.5.
        p.pStrategy = c.previous;
        bench.Generation();
        ASSERT_EQ(p._CRIter, 31);
        EXPECT_NEAR(p.pStrategy, c.expected, 1e-15) << c.what;
        // The counters run on: they are rates over the whole run.
        EXPECT_EQ(p.ns1 + p.nf1 + p.ns2 + p.nf2, c.ns1 + c.nf1 + c.ns2 + c.nf2) << c.what;
    }
}

TEST(SaNSDESolverTest, StrategiesAreDrawnEveryGenerationWithProbabilityPStrategy) {
    SeedRandom(4);
    TScheduleBench bench(2, 2000);
    TProbe& p = *bench.probe;
    bench.Generation();
    // Generation 2 does not recompute the probability, so the planted 0.8 is what its draw uses.
    p.pStrategy = 0.8;
    std::vector<int> previous = p.usedStrategy;
    bench.Generation();
    EXPECT_NE(p.usedStrategy, previous);
    int ones = 0;
    for (int s : p.usedStrategy) {
        EXPECT_TRUE(s == 1 || s == 2);
        ones += s == 1;
    }
    // With 2000 draws at 0.8 the standard deviation of the share is about 0.009, so 0.04 leaves
    // more than four of them.
    EXPECT_NEAR(ones / 2000.0, 0.8, 0.04);
}

TEST(SaNSDESolverTest, SelectionBooksSuccessesAndFailuresPerStrategy) {
    TScriptedProblemPtr problem(TDoubleVector{0, 0}, TDoubleVector{1, 1});
    TProbe p(problem, nullptr);
    const std::vector<TDoubleVector> points = {{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}, {0.4, 0.4}};
    auto parents = MakePopulationWithFitness(problem, points, {5, 5, 5, 5});
    auto trials = MakePopulationWithFitness(problem, points, {4, 5, 6, 1});
    // A best of 3 separates the two comparisons: trial 0 with fitness 4 beats its parent but not
    // the best, while trial 3 with fitness 1 beats both.
    p._gBestSolution = MakePopulationWithFitness(problem, {{0.5, 0.5}}, {3})->GetItems(0);
    // Strategies and rates are set by hand because selectTrials reads them per member and
    // beforeGeneration, which draws them, is not called. Each strategy gets one winning and one
    // losing member.
    p.usedStrategy = {1, 2, 1, 2};
    p.usedCRs = {0.11, 0.22, 0.33, 0.44};
    // Selection writes the survivors back into trials, so the original pointers must be saved
    // first.
    auto expectedTrial0 = trials->GetItems(0), expectedTrial3 = trials->GetItems(3);
    p.selectTrials(parents, trials);
    EXPECT_EQ(trials->GetItems(0), expectedTrial0);       // better: the trial stays
    EXPECT_EQ(trials->GetItems(1), parents->GetItems(1)); // equal: the parent comes back
    EXPECT_EQ(trials->GetItems(2), parents->GetItems(2)); // worse: the parent comes back
    EXPECT_EQ(trials->GetItems(3), expectedTrial3);
    EXPECT_EQ(p.history_CR, (std::vector<double>{0.11, 0.44}));
    // Each gain is the parent's fitness minus the trial's, 5 - 4 and 5 - 1. Members 1 and 2 add
    // neither rate nor gain, and the tie of member 1 is booked as a failure of strategy 2.
    EXPECT_EQ(p.history_DF, (std::vector<double>{1.0, 4.0}));
    EXPECT_EQ(p.ns1, 1);
    EXPECT_EQ(p.nf1, 1);
    EXPECT_EQ(p.ns2, 1);
    EXPECT_EQ(p.nf2, 1);
    // Only the trial with fitness 1 beat the best (3); the best is a clone of it.
    EXPECT_TRUE(p._stepImprovedBest);
    EXPECT_EQ(p._gBestSolution->GetFitness(), 1.0);
    EXPECT_NE(p._gBestSolution, expectedTrial3);
}

TEST(SaNSDESolverTest, OneVariableRunsLearnCRmOf0999) {
    auto problem = MakeShiftedSphere({-3.0}, {4.0}, {1.5});
    auto probe = std::make_shared<TProbe>(problem, nullptr);
    TRunSpec spec;
    spec.PopulationSize = 10;
    spec.Generations = 40;
    spec.RandomSeed = 6;
    TRunRecord run = RunSolver(probe, problem, spec);
    ExpectSolverProperties(run, spec, EvaluationsPerGeneration(10, 20));
    // A run takes two steps fewer than its Generations, so 40 gives 38, enough to pass the
    // learning at 25 once.
    EXPECT_EQ(probe->_CRIter, 38);
    EXPECT_EQ(probe->CRm, 0.999);
    EXPECT_LT(run.bestFitness.back(), 1e-8);
}

TEST(SaNSDESolverTest, ASecondRunOnTheSameObjectContinuesTheSchedule) {
    auto problem = MakeSphere(2);
    auto probe = std::make_shared<TProbe>(problem, nullptr);
    TRunSpec spec;
    spec.PopulationSize = 8;
    spec.Generations = 13;
    spec.RandomSeed = 9;
    RunSolver(probe, problem, spec);
    EXPECT_EQ(probe->_CRIter, 11);
    // A larger population next time, starting at generation 12 where rates are not due: they are
    // drawn for it at once, so no member reads a rate it does not have.
    spec.PopulationSize = 14;
    TRunRecord second = RunSolver(probe, problem, spec);
    ExpectSolverProperties(second, spec, EvaluationsPerGeneration(14, 28));
    // The counter is not reset between runs: 11 steps from each give 22.
    EXPECT_EQ(probe->_CRIter, 22);
    EXPECT_EQ(probe->usedCRs.size(), 14u);
}

} // namespace
} // namespace tarn::testing
