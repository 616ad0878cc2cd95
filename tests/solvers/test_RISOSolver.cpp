// TRISOSolver: pairs from the two index generators, replacement of the worst, reproducible seeding.
#include "solvers/RISOSolver.h"

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;

class TTestableRISO : public TRISOSolver {
  public:
    using TRISOSolver::nextGeneration;
    using TRISOSolver::TRISOSolver;
};

TEST(RISOSolver, PropertiesHoldForAnyDraw) {
    ExpectPropertiesOverTable("TRISOSolver", 10, 2, EvaluationsPerGeneration(10, 20));
}

TEST(RISOSolver, SeededRunsReachASmallObjective) {
    ExpectSeededRunsReach("TRISOSolver", 0.3, 0.3);
}

TEST(RISOSolver, TiesDoNotReplaceTheWorst) {
    ExpectFlatProblemKeepsMembers("TRISOSolver", 6, 2, 25);
}

TEST(RISOSolver, APairOfOneMemberCopiesItsValues) {
    // With one member every pair is that member twice: each new solution repeats it exactly, ties with
    // it and is discarded.
    SeedRandom(51);
    auto problem = MakeSphere(3);
    ISolutionPtr only = MakeSolutionAt(problem, {0.25, -1.5, 3.75});
    problem->Evaluate(only);
    auto P = std::make_shared<TSolutionSet>();
    P->Add(only);
    auto solver = std::make_shared<TTestableRISO>(problem);
    for (int round = 0; round < 200; ++round) {
        ISolutionSetPtr Q = solver->nextGeneration(P, 0);
        ASSERT_EQ(Q, P);
        ASSERT_EQ(Q->GetItems(0), only);
    }
    EXPECT_EQ(only->GetDecisionVariables()->GetVariables(), (TDoubleVector{0.25, -1.5, 3.75}));
}

TEST(RISOSolver, NewValuesLieOnTheLinesThroughPairsOfMembers) {
    // One variable, members at 0 and 1 (the better at 1): a new value starts at the worse member and
    // moves by up to the whole distance towards or away from the better one: it lies in [-1, 1].
    SeedRandom(52);
    auto problem = MakeShiftedSphere({-10.0}, {10.0}, {1.0});
    auto P = std::make_shared<TSolutionSet>();
    for (double x : {1.0, 0.0}) {
        ISolutionPtr s = MakeSolutionAt(problem, {x});
        problem->Evaluate(s);
        P->Add(s);
    }
    auto solver = std::make_shared<TTestableRISO>(problem);
    problem->ResetCounters();
    for (int round = 0; round < 100; ++round) {
        solver->nextGeneration(P, 0);
        for (int i = 0; i < 2; ++i) {
            const double x = P->GetItems(i)->GetDecisionVariables()->GetVariables()[0];
            EXPECT_GE(x, -1.0);
            EXPECT_LE(x, 1.0);
        }
    }
    EXPECT_EQ(problem->EvaluationCount(), 200) << "NP new solutions per step";
}

} // namespace
} // namespace tarn
