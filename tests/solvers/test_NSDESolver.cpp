// Neighbourhood-search differential evolution: generational selection with ties decided by a coin,
// and a best-so-far that only the selection improves. The properties shared with TDESolver are in
// test_DESolver.cpp.
#include "solvers/NSDESolver.h"

#include <gtest/gtest.h>

#include "optimisation/RandomNumbers.h"
#include "support/SolverProperties.h"
#include "support/TestProblems.h"

using namespace tarn;
using namespace tarn::testing;

namespace {

class TSteppableNSDE : public TNSDESolver {
  public:
    using TNSDESolver::TNSDESolver;
    ISolutionSetPtr Step(const ISolutionSetPtr& P) { return nextGeneration(P, 0); }
    void SetBest(const ISolutionPtr& s) { _gBestSolution = s; }
    ISolutionPtr Best() const { return _gBestSolution; }
};

ISolutionSetPtr EvaluatedPopulation(const TTestProblemPtr& problem, int NP) {
    auto P = std::make_shared<TSolutionSet>();
    for (int i = 0; i < NP; ++i) {
        auto s = std::make_shared<TSolution>(problem);
        problem->Evaluate(s);
        P->Add(s);
    }
    return P;
}

TEST(TNSDESolver, TiesAreDecidedByACoin) {
    SeedRandom(31);
    auto flat = MakeFlatProblem(2);
    TSteppableNSDE solver(flat);
    auto P = EvaluatedPopulation(flat, 8);
    solver.SetBest(P->GetItems(0)->Clone());
    int parents = 0, total = 0;
    for (int step = 0; step < 150; ++step) {
        ISolutionSetPtr next = solver.Step(P);
        ASSERT_NE(next, P) << "a new set each generation";
        ASSERT_EQ(next->GetSize(), 8);
        for (int i = 0; i < 8; ++i, ++total)
            parents += next->GetItems(i) == P->GetItems(i);
        P = next;
    }
    // 1200 fair coins: the share of parents kept lies within ±6 standard deviations of one half.
    EXPECT_NEAR(static_cast<double>(parents) / total, 0.5, 6 * std::sqrt(0.25 / total));
}

TEST(TNSDESolver, SelectionKeepsBetterTrialsAndReturnsParentsOtherwise) {
    SeedRandom(37);
    auto problem = MakeShiftedSphere({-1, -1, -1}, {1, 1, 1}, {0.2, -0.3, 0.1});
    TSteppableNSDE solver(problem);
    auto P = EvaluatedPopulation(problem, 10);
    solver.SetBest(P->GetItems(0)->Clone());
    for (int step = 0; step < 20; ++step) {
        problem->ResetCounters();
        const double bestBefore = solver.Best()->GetFitness();
        ISolutionSetPtr next = solver.Step(P);
        EXPECT_EQ(problem->EvaluationCount(), 10) << "the trials are evaluated together, once each";
        for (int i = 0; i < 10; ++i) {
            const ISolutionPtr kept = next->GetItems(i), parent = P->GetItems(i);
            // A trial stays when better, or on a tie by the coin; a worse one gives way to its parent.
            EXPECT_LE(kept->GetFitness(), parent->GetFitness()) << "member " << i;
            // Only a trial that beat its parent is weighed against the best-so-far.
            if (kept != parent && kept->GetFitness() < parent->GetFitness()) {
                EXPECT_LE(solver.Best()->GetFitness(), kept->GetFitness()) << "member " << i;
            }
        }
        EXPECT_LE(solver.Best()->GetFitness(), bestBefore);
        P = next;
    }
}

// The loop starts the best-so-far from member 0 and never looks at the population again: a better
// member elsewhere counts only once a trial beats it through the selection.
TEST(TNSDESolver, BestSoFarStartsFromMemberZero) {
    auto problem = MakeShiftedSphere({-5, -5}, {5, 5}, {1, 1});
    TRunSpec spec;
    spec.PopulationSize = 6;
    spec.Generations = 2; // evaluates and reports the initial population only
    spec.RandomSeed = 2;
    spec.Seeds = {{-5, -5}, {1, 1}};
    const TRunRecord run = RunSolverByName("TNSDESolver", problem, spec);
    ASSERT_EQ(run.bestFitness.size(), 1u);
    EXPECT_EQ(run.bestFitness[0], 72); // member 0, though member 1 scores 0
    EXPECT_EQ(run.populationBestFitness[0], 0);
}

} // namespace
