// TNGSOSolver: the strategy-2 probability schedule, elites carried to the end, elite counts of any size.
#include "solvers/NGSOSolver.h"

#include <algorithm>

#include "optimisation/SolutionCompare.h"

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;

// Opens the protected steps so a test can play the run loop by hand: beforeGeneration on a sorted
// population first, then optionally UseStrategy, then nextGeneration.
class TTestableNGSO : public TNGSOSolver {
  public:
    using TNGSOSolver::beforeGeneration;
    using TNGSOSolver::nextGeneration;
    using TNGSOSolver::TNGSOSolver;
    // Overwrites the stored strategy of each entry, so it goes between beforeGeneration and the
    // step whose outcome depends on it.
    void UseStrategy(int s) {
        for (auto& u : usedStrategy)
            u = s;
    }
    int Generation() const { return _CRIter; }
};

// Evaluation has to precede the sort, which ranks by the results. Index 0 is then the best member,
// so indices into the returned set follow rank and not the order of points.
ISolutionSetPtr SortedSet(const TTestProblemPtr& problem, const std::vector<TDoubleVector>& points) {
    auto set = std::make_shared<TSolutionSet>();
    for (const auto& x : points) {
        ISolutionPtr s = MakeSolutionAt(problem, x);
        problem->Evaluate(s);
        set->Add(s);
    }
    set->Sort(defaultSolutionCompare);
    return set;
}

TEST(NGSOSolver, PropertiesHoldForAnyDraw) {
    ExpectPropertiesOverTable("TNGSOSolver", 10, 3, EvaluationsPerGeneration(10, 10));
    ExpectPropertiesOverTable("TNGSOSolver", 6, 0, EvaluationsPerGeneration(6, 6));
}

TEST(NGSOSolver, SeededRunsReachASmallObjective) {
    ExpectSeededRunsReach("TNGSOSolver", 1e-2, 1e-4);
}

TEST(NGSOSolver, PerturbationProbabilityFallsBelowOneFromGeneration17WithThreeVariables) {
    for (int g = 1; g <= 16; ++g)
        EXPECT_GE(TNGSOSolver::MutationProbability(3, g), 1.0) << "g = " << g;
    for (int g = 17; g <= 400; ++g)
        EXPECT_LT(TNGSOSolver::MutationProbability(3, g), 1.0) << "g = " << g;
    // At g = 17 this is about 0.498 + 0.5 = 0.998, just under one; the same expression at g = 16
    // gives 0.5625 + 0.5 = 1.0625, which is why the loops above split there.
    EXPECT_NEAR(TNGSOSolver::MutationProbability(3, 17), (12.0 / 17) * (12.0 / 17) + 0.5, 1e-15);
    // The squared term has shrunk to about 1.4e-10 by now, leaving the floor of 0.5.
    EXPECT_NEAR(TNGSOSolver::MutationProbability(3, 1000000), 0.5, 1e-9);
}

TEST(NGSOSolver, ElitesComeLastAndNewMembersFirst) {
    SeedRandom(61);
    auto problem = MakeSphere(2);
    ISolutionSetPtr P = SortedSet(problem, {{1.0, 2.0}, {0.0, 0.0}, {3.0, 3.0}, {-4.0, 4.0}, {2.0, 1.0}});
    auto solver = std::make_shared<TTestableNGSO>(problem);
    solver->beforeGeneration(P);
    EXPECT_EQ(solver->Generation(), 1);
    struct Row {
        int elite, carried;
    };
    // The requested count is clamped to 0..5: 9 carries all five members and -3 carries none. Each
    // row steps from the same P, so P must keep its order between calls.
    for (const Row& row : {Row{2, 2}, Row{0, 0}, Row{5, 5}, Row{9, 5}, Row{-3, 0}}) {
        ISolutionSetPtr Q = solver->nextGeneration(P, row.elite);
        ASSERT_EQ(Q->GetSize(), 5) << "elite count " << row.elite;
        const int fresh = 5 - row.carried;
        for (int i = 0; i < fresh; ++i)
            for (int k = 0; k < 5; ++k)
                EXPECT_NE(Q->GetItems(i), P->GetItems(k))
                    << "elite count " << row.elite << ": new member " << i;
        // Pointer equality: elites are the same objects, still best first. With two carried, slots
        // 3 and 4 hold members 0 and 1 of P.
        for (int k = 0; k < row.carried; ++k)
            EXPECT_EQ(Q->GetItems(fresh + k), P->GetItems(k))
                << "elite count " << row.elite << ": elite " << k;
    }
}

TEST(NGSOSolver, WithoutElitesTheBestIsResampledOntoItselfByStrategyOne) {
    SeedRandom(62);
    auto problem = MakeSphere(2);
    // The best point lies between the other two in both variables, so one has to move up and the
    // other down.
    ISolutionSetPtr P = SortedSet(problem, {{1.5, 2.5}, {0.0, 0.0}, {3.0, 3.0}});
    auto solver = std::make_shared<TTestableNGSO>(problem);
    solver->beforeGeneration(P);
    solver->UseStrategy(1);
    ISolutionSetPtr Q = solver->nextGeneration(P, 0);
    EXPECT_EQ(Q->GetItems(0)->GetDecisionVariables()->GetVariables(),
              P->GetItems(0)->GetDecisionVariables()->GetVariables());
    // The others move towards the best along their own line.
    for (int i = 1; i < 3; ++i) {
        const TDoubleVector& from = P->GetItems(i)->GetDecisionVariables()->GetVariables();
        const TDoubleVector& to = Q->GetItems(i)->GetDecisionVariables()->GetVariables();
        const TDoubleVector& best = P->GetItems(0)->GetDecisionVariables()->GetVariables();
        for (int j = 0; j < 2; ++j) {
            // The range is taken per variable, from the old value to the best: 0 may land in [0,
            // 1.5] and 3 in [1.5, 3].
            EXPECT_GE(to[j], std::min(from[j], best[j]));
            EXPECT_LE(to[j], std::max(from[j], best[j]));
        }
    }
}

TEST(NGSOSolver, StrategyTwoPerturbsEveryVariableEarlyAndStaysInBounds) {
    SeedRandom(63);
    auto problem = MakeShiftedSphere({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {0.5, 0.5, 0.5});
    std::vector<TDoubleVector> points;
    // The third variable is 0.5 in all members, so a step built only from differences between
    // members would leave it in place and be counted below.
    for (int i = 0; i < 20; ++i)
        points.push_back({0.05 * i, 1.0 - 0.05 * i, 0.5});
    ISolutionSetPtr P = SortedSet(problem, points);
    auto solver = std::make_shared<TTestableNGSO>(problem);
    solver->beforeGeneration(P);
    solver->UseStrategy(2);
    ISolutionSetPtr Q = solver->nextGeneration(P, 0);
    int unchanged = 0;
    for (int i = 0; i < 20; ++i) {
        const TDoubleVector& x = P->GetItems(i)->GetDecisionVariables()->GetVariables();
        const TDoubleVector& y = Q->GetItems(i)->GetDecisionVariables()->GetVariables();
        for (int j = 0; j < 3; ++j) {
            EXPECT_GE(y[j], 0.0);
            EXPECT_LE(y[j], 1.0);
            // Values starting on a bound are left out, since an outward move may end on that bound
            // again. Only the first point has such values, 0 and 1, so 58 of the 60 are checked.
            unchanged += y[j] == x[j] && x[j] > 0.0 && x[j] < 1.0;
        }
    }
    EXPECT_EQ(unchanged, 0) << "pm >= 1 in generation 1: every variable strictly inside its bounds moves";
}

} // namespace
} // namespace tarn
