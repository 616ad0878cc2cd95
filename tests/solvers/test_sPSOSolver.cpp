// TsPSOSolver: the slot-indexed personal bests, the unmoved member 0 and the best closing the population.
#include "solvers/sPSOSolver.h"

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;

class TTestablesPSO : public TsPSOSolver {
  public:
    using TsPSOSolver::beforeGeneration;
    using TsPSOSolver::nextGeneration;
    using TsPSOSolver::TsPSOSolver;
    ISolutionPtr Best() const { return _gBestSolution; }
    ISolutionSetPtr PersonalBests() const { return _pBestSolutionSet; }
};

TEST(sPSOSolver, PropertiesHoldForAnyDraw) {
    // Each generation re-evaluates the NP members the step hands back, nothing else.
    ExpectPropertiesOverTable("TsPSOSolver", 12, 3, EvaluationsPerGeneration(12, 12));
}

TEST(sPSOSolver, SeededRunsReachASmallObjective) {
    ExpectSeededRunsReach("TsPSOSolver", 1e-2, 1e-5);
}

TEST(sPSOSolver, MemberZeroIsNeverMovedAndTheBestClosesThePopulation) {
    SeedRandom(3);
    auto problem = MakeSphere(2);
    // Member 0 sits alone at (4, -4); a trial stepped from it would land exactly there (member, personal
    // best and best coincide), while trials from the others cannot.
    ISolutionSetPtr P =
        EvaluatedSet(problem, {{4.0, -4.0}, {1.0, 1.0}, {-2.0, 3.0}, {0.5, -1.5}, {-3.0, -3.0}});
    auto solver = std::make_shared<TTestablesPSO>(problem);
    solver->beforeGeneration(P);
    ASSERT_EQ(solver->Best(), P->GetItems(0)) << "the first call makes member 0 itself the best";
    ASSERT_EQ(solver->PersonalBests()->GetItems(3), P->GetItems(3))
        << "the personal bests are the members themselves";
    for (int round = 0; round < 50; ++round) {
        ISolutionSetPtr Q = solver->nextGeneration(P, 2);
        ASSERT_EQ(Q->GetSize(), P->GetSize());
        EXPECT_EQ(Q->GetItems(Q->GetSize() - 1), solver->Best()) << "the best itself closes the population";
        for (int k = 0; k + 1 < Q->GetSize(); ++k) {
            EXPECT_NE(Q->GetItems(k), P->GetItems(0));
            EXPECT_NE(Q->GetItems(k)->GetDecisionVariables()->GetVariables(), (TDoubleVector{4.0, -4.0}))
                << "trial " << k << " was stepped from member 0";
        }
    }
}

TEST(sPSOSolver, ASingleMemberPopulationIsJustTheBest) {
    auto problem = MakeSphere(2);
    ISolutionSetPtr P = EvaluatedSet(problem, {{2.0, 2.0}});
    auto solver = std::make_shared<TTestablesPSO>(problem);
    solver->beforeGeneration(P);
    ISolutionSetPtr Q = solver->nextGeneration(P, 0);
    ASSERT_EQ(Q->GetSize(), 1);
    EXPECT_EQ(Q->GetItems(0), solver->Best());

    TRunSpec spec;
    spec.PopulationSize = 1;
    spec.Generations = 6;
    spec.RandomSeed = 4;
    ExpectSolverProperties(RunSolverByName("TsPSOSolver", problem, spec), spec,
                           EvaluationsPerGeneration(1, 1));
}

TEST(sPSOSolver, PersonalBestsFollowTheirSlotAndImproveTheBestDuringTheScan) {
    auto problem = MakeSphere(1); // optimum at 1
    auto solver = std::make_shared<TTestablesPSO>(problem);
    solver->beforeGeneration(EvaluatedSet(problem, {{-4.0}, {-3.0}, {4.5}}));
    // Slot 1 improves to 0.5 (fitness 0.25) and beats the best (-4: 25); slot 2 improves to 1.5 (0.25)
    // and ties the updated best, so the best stays the clone of slot 1.
    ISolutionSetPtr later = EvaluatedSet(problem, {{-5.0}, {0.5}, {1.5}});
    solver->beforeGeneration(later);
    EXPECT_EQ(solver->PersonalBests()->GetItems(0)->GetDecisionVariables()->GetVariables(),
              TDoubleVector{-4.0})
        << "a worse member does not replace the slot's personal best";
    EXPECT_NE(solver->PersonalBests()->GetItems(1), later->GetItems(1))
        << "an improved personal best is a clone";
    EXPECT_EQ(solver->PersonalBests()->GetItems(1)->GetDecisionVariables()->GetVariables(),
              TDoubleVector{0.5});
    EXPECT_EQ(solver->PersonalBests()->GetItems(2)->GetDecisionVariables()->GetVariables(),
              TDoubleVector{1.5});
    EXPECT_EQ(solver->Best()->GetDecisionVariables()->GetVariables(), TDoubleVector{0.5});
}

TEST(sPSOSolver, TheSeedIsTheBestThroughTheFirstStepEvenWhenWorse) {
    auto problem = MakeSphere(3);
    TRunSpec spec;
    spec.PopulationSize = 10;
    spec.Generations = 3; // two notifications: the initial population and the first step's
    spec.RandomSeed = 8;
    spec.Seeds = {{-5.0, -5.0, -5.0}};
    TRunRecord run = RunSolverByName("TsPSOSolver", problem, spec);
    const double seedFitness = problem->Fitness(spec.Seeds[0]);
    ASSERT_EQ(run.bestFitness.size(), 2u);
    EXPECT_LT(run.populationBestFitness[0], seedFitness) << "a random member is better than the seed";
    EXPECT_EQ(run.bestFitness[0], seedFitness);
    EXPECT_EQ(run.bestFitness[1], seedFitness);
}

} // namespace
} // namespace tarn
