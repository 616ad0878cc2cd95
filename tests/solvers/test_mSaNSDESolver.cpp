// TmSaNSDESolver's own rules: the triangle search after every step, and the perturbation after 31
// steps in a row without a new best from a trial.
#include <gtest/gtest.h>

#include "SaNSDETestSupport.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/mSaNSDESolver.h"
#include "support/SolverProperties.h"

namespace tarn::testing {
namespace {

class TProbe : public TSaNSDEProbe<TmSaNSDESolver> {
  public:
    using TmSaNSDESolver::history_CR;
    using TmSaNSDESolver::nFailedBestEvolve;
    using TmSaNSDESolver::stagnationPerturbation;
    using TmSaNSDESolver::triangleSearch;
    using TSaNSDEProbe::TSaNSDEProbe;
};

std::vector<ISolutionPtr> Members(const ISolutionSetPtr& set) {
    std::vector<ISolutionPtr> out;
    for (int i = 0; i < set->GetSize(); ++i)
        out.push_back(set->GetItems(i));
    return out;
}

TEST(mSaNSDESolverTest, The31stStepWithoutANewBestTriggersThePerturbation) {
    // On a flat problem no trial ever wins and the triangle search never accepts: each generation
    // costs 2·NP + 2 evaluations, and the generations after steps 31 and 62 two more.
    auto problem = MakeFlatProblem(2);
    TRunSpec spec;
    spec.PopulationSize = 8;
    spec.Generations = 70;
    spec.RandomSeed = 61;
    TRunRecord run = RunSolverByName("TmSaNSDESolver", problem, spec);
    ExpectSolverProperties(run, spec, [](int k) -> long long {
        if (k == 1)
            return 8;
        return 18 + (k == 32 || k == 63 ? 2 : 0);
    });
}

struct TSearchBench {
    explicit TSearchBench(int NP) {
        problem = MakeSphere(2);
        probe = std::make_shared<TProbe>(problem, nullptr);
        population = MakePopulation(problem, RandomPoints(problem, NP));
        // A best-so-far worse than anything in the box, so any accepted point improves it.
        probe->_gBestSolution = MakePopulationWithFitness(problem, {{5.0, 5.0}}, {1e9})->GetItems(0);
        problem->ResetCounters();
    }
    TTestProblemPtr problem;
    std::shared_ptr<TProbe> probe;
    ISolutionSetPtr population;
};

TEST(mSaNSDESolverTest, TheTriangleSearchImprovesItsWorstMemberInPlace) {
    SeedRandom(62);
    for (int rep = 0; rep < 20; ++rep) {
        TSearchBench bench(6);
        TProbe& p = *bench.probe;
        const auto before = Members(bench.population);
        std::vector<double> fitness;
        for (const auto& s : before)
            fitness.push_back(s->GetFitness());
        p.triangleSearch(bench.population);
        // Distinct random points: the move onto the best of three always beats the worst of three.
        EXPECT_EQ(bench.problem->EvaluationCount(), 1) << "repetition " << rep;
        EXPECT_EQ(Members(bench.population), before) << "members must stay the same objects";
        int changed = 0;
        for (int i = 0; i < 6; ++i)
            if (bench.population->GetItems(i)->GetFitness() != fitness[i]) {
                ++changed;
                EXPECT_LT(bench.population->GetItems(i)->GetFitness(), fitness[i]);
                EXPECT_DOUBLE_EQ(bench.population->GetItems(i)->GetFitness(),
                                 bench.problem->Fitness(VariablesOf(bench.population->GetItems(i))));
            }
        EXPECT_EQ(changed, 1) << "repetition " << rep;
        EXPECT_EQ(p.history_CR, std::vector<double>{1.0});
        ASSERT_EQ(p.history_DF.size(), 1u);
        EXPECT_GT(p.history_DF[0], 0.0);
        EXPECT_LT(p._gBestSolution->GetFitness(), 1e9);
    }
}

TEST(mSaNSDESolverTest, ABestFromTheTriangleSearchDoesNotResetTheCount) {
    struct Case {
        int failedBefore;
        long long evaluations;
        int failedAfter;
    };
    // 30 failed steps: not yet; 31: the perturbation runs (two evaluations) and the count restarts.
    const Case cases[] = {{30, 1, 30}, {31, 3, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        SeedRandom(63);
        TSearchBench bench(6);
        TProbe& p = *bench.probe;
        p.nFailedBestEvolve = c.failedBefore;
        auto next = bench.population->Union();
        p.afterStep(bench.population, next);
        EXPECT_LT(p._gBestSolution->GetFitness(), 1e9) << "the triangle search found a new best";
        EXPECT_EQ(bench.problem->EvaluationCount(), c.evaluations) << "failed before " << c.failedBefore;
        EXPECT_EQ(p.nFailedBestEvolve, c.failedAfter) << "failed before " << c.failedBefore;
    }
}

TEST(mSaNSDESolverTest, AStepCountsFailuresUntilATrialMakesANewBest) {
    SeedRandom(64);
    auto problem = MakeSphere(2);
    TProbe p(problem, nullptr);
    auto population = MakePopulation(problem, RandomPoints(problem, 10));
    p._gBestSolution = MakePopulationWithFitness(problem, {{0.0, 0.0}}, {-1.0})->GetItems(0); // unbeatable
    p.beforeGeneration(population);
    p.nFailedBestEvolve = 7;
    p.nextGeneration(population, 0);
    EXPECT_EQ(p.nFailedBestEvolve, 8);
    p._gBestSolution = MakePopulationWithFitness(problem, {{5.0, 5.0}}, {1e9})->GetItems(0); // beaten by all
    p.nextGeneration(population, 0);
    EXPECT_EQ(p.nFailedBestEvolve, 0);
}

TEST(mSaNSDESolverTest, ThePerturbationStaysInsideTheBounds) {
    // Five members at the lower bound and one at the upper: mean - sd lies below the lower bound, where
    // the raw draw for y would fall outside the box. The optimum at the upper bound makes z win, so a
    // perturbed member visibly moves.
    SeedRandom(65);
    auto problem = MakeShiftedSphere({0.0}, {1.0}, {1.0});
    int moved = 0;
    for (int rep = 0; rep < 200; ++rep) {
        TProbe p(problem, nullptr);
        auto Q = MakePopulation(problem, {{0.0}, {0.0}, {0.0}, {0.0}, {0.0}, {1.0}});
        p._gBestSolution = Q->GetItems(0)->Clone();
        const auto before = Members(Q);
        p.stagnationPerturbation(Q);
        for (int i = 0; i < 6; ++i)
            if (Q->GetItems(i) != before[i])
                moved += VariablesOf(Q->GetItems(i))[0] != VariablesOf(before[i])[0];
    }
    EXPECT_EQ(problem->OutOfBoundsCount(), 0) << problem->FirstViolation();
    // p = 1 - sd - |best - mean| is about 0.43 here: many repetitions move the member.
    EXPECT_GT(moved, 40);
}

TEST(mSaNSDESolverTest, AVariableWithASpreadOfOneOrMoreIsNeverPerturbed) {
    SeedRandom(66);
    auto problem = MakeShiftedSphere({0.0, 0.0}, {10.0, 1.0}, {5.0, 0.5});
    for (int rep = 0; rep < 50; ++rep) {
        TProbe p(problem, nullptr);
        auto Q = MakePopulation(problem, {{0, 0.5}, {2, 0.5}, {4, 0.5}, {6, 0.5}, {8, 0.5}, {10, 0.5}});
        p._gBestSolution = Q->GetItems(2)->Clone();
        const auto before = Members(Q);
        p.stagnationPerturbation(Q);
        int replaced = 0;
        for (int i = 0; i < 6; ++i)
            if (Q->GetItems(i) != before[i]) {
                ++replaced;
                // Variable 0 spreads over 0 .. 10 (sd about 3.7): p = 0, it keeps the member's value.
                EXPECT_EQ(VariablesOf(Q->GetItems(i))[0], VariablesOf(before[i])[0]);
            }
        EXPECT_EQ(replaced, 1) << "the perturbation replaces one member by a new object";
    }
}

TEST(mSaNSDESolverTest, ThePerturbationTakesTheBetterSampleEvenWhenWorseThanTheMember) {
    struct Case {
        double y, z;
        int taken; // 0 for y, 1 for z
    };
    const Case cases[] = {{9.0, 8.0, 1}, {8.0, 9.0, 0}, {8.0, 8.0, 1}};
    for (const Case& c : cases) {
        SeedRandom(67);
        TScriptedProblemPtr problem(TDoubleVector{0.0}, TDoubleVector{1.0});
        TProbe p(problem, nullptr);
        auto Q = MakePopulationWithFitness(problem, RandomPoints(problem, 6), std::vector<double>(6, 1.0));
        p._gBestSolution = Q->GetItems(0)->Clone();
        problem->script = {c.y, c.z};
        const auto before = Members(Q);
        p.stagnationPerturbation(Q);
        ASSERT_EQ(problem->evaluated.size(), 2u);
        int replaced = -1;
        for (int i = 0; i < 6; ++i)
            if (Q->GetItems(i) != before[i])
                replaced = i;
        ASSERT_GE(replaced, 0);
        EXPECT_EQ(Q->GetItems(replaced), problem->evaluated[c.taken]) << "y " << c.y << " z " << c.z;
    }
}

} // namespace
} // namespace tarn::testing
