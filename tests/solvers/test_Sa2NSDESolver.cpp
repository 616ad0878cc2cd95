// TSa2NSDESolver's own rules: two trials per member with complementary masks, the better one (trial 1
// on a tie) meeting the parent.
#include <gtest/gtest.h>

#include "SaNSDETestSupport.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/Sa2NSDESolver.h"

namespace tarn::testing {
namespace {

class TProbe : public TSaNSDEProbe<TSa2NSDESolver> {
  public:
    using TSa2NSDESolver::history_CR;
    using TSa2NSDESolver::usedCRs;
    using TSaNSDEProbe::TSaNSDEProbe;
};

// A probe on a scripted problem with an evaluated population of NP members at random points, each of
// fitness 1, the schedule of generation 1 done.
struct TStepBench {
    TStepBench(int D, int NP) : problem(TDoubleVector(D, 0.0), TDoubleVector(D, 1.0)) {
        probe = std::make_shared<TProbe>(problem, nullptr);
        parents = MakePopulationWithFitness(problem, RandomPoints(problem, NP), std::vector<double>(NP, 1.0));
        probe->_gBestSolution = parents->GetItems(0)->Clone();
        probe->beforeGeneration(parents);
        problem->evaluated.clear();
    }
    TScriptedProblemPtr problem;
    std::shared_ptr<TProbe> probe;
    ISolutionSetPtr parents;
};

TEST(Sa2NSDESolverTest, WithOneVariableTheSecondTrialRepeatsTheParent) {
    SeedRandom(51);
    const int NP = 30;
    TStepBench bench(1, NP);
    bench.problem->fallback = 2.0;
    bench.probe->nextGeneration(bench.parents, 0);
    ASSERT_EQ(bench.problem->evaluated.size(), static_cast<std::size_t>(2 * NP));
    for (int i = 0; i < NP; ++i) {
        const double parent = VariablesOf(bench.parents->GetItems(i))[0];
        EXPECT_EQ(VariablesOf(bench.problem->evaluated[NP + i])[0], parent) << "second trial of member " << i;
        EXPECT_NE(VariablesOf(bench.problem->evaluated[i])[0], parent) << "first trial of member " << i;
    }
}

TEST(Sa2NSDESolverTest, TheTwoTrialsMutateComplementaryVariables) {
    SeedRandom(52);
    const int NP = 40, D = 3;
    TStepBench bench(D, NP);
    bench.problem->fallback = 2.0;
    bench.probe->nextGeneration(bench.parents, 0);
    int both = 0;
    for (int i = 0; i < NP; ++i) {
        const TDoubleVector& x = VariablesOf(bench.parents->GetItems(i));
        const TDoubleVector& t1 = VariablesOf(bench.problem->evaluated[i]);
        const TDoubleVector& t2 = VariablesOf(bench.problem->evaluated[NP + i]);
        for (int j = 0; j < D; ++j) {
            // Exactly one of the two keeps the parent's value...
            EXPECT_TRUE(t1[j] == x[j] || t2[j] == x[j])
                << "member " << i << " variable " << j << " mutated twice";
            // ...unless the rare 0.9999 gate kept it in both.
            both += t1[j] == x[j] && t2[j] == x[j];
        }
    }
    EXPECT_LE(both, 1);
}

TEST(Sa2NSDESolverTest, TheSecondTrialWinsOnlyWhenStrictlyBetter) {
    struct Case {
        const char* what;
        double trial1, trial2;
        int winner; // 1, 2, or 0 for the parent
    };
    const Case cases[] = {
        {"second better", 0.5, 0.2, 2},          {"tie between trials", 0.5, 0.5, 1},
        {"first better", 0.2, 0.5, 1},           {"both worse than the parent", 3.0, 2.0, 0},
        {"second ties the parent", 3.0, 1.0, 0},
    };
    for (const Case& c : cases) {
        SeedRandom(53);
        const int NP = 6;
        TStepBench bench(2, NP);
        for (int k = 0; k < NP; ++k)
            bench.problem->script.push_back(c.trial1);
        for (int k = 0; k < NP; ++k)
            bench.problem->script.push_back(c.trial2);
        const ISolutionSetPtr E = bench.probe->nextGeneration(bench.parents, 0);
        ASSERT_EQ(E->GetSize(), NP);
        for (int i = 0; i < NP; ++i) {
            const ISolutionPtr expected = c.winner == 1   ? bench.problem->evaluated[i]
                                          : c.winner == 2 ? bench.problem->evaluated[NP + i]
                                                          : bench.parents->GetItems(i);
            EXPECT_EQ(E->GetItems(i), expected) << c.what << ", member " << i;
        }
        // The member's one rate is booked whichever trial won.
        if (c.winner != 0) {
            EXPECT_EQ(bench.probe->history_CR, bench.probe->usedCRs) << c.what;
        } else {
            EXPECT_TRUE(bench.probe->history_CR.empty()) << c.what;
        }
    }
}

} // namespace
} // namespace tarn::testing
