// TTPASolver: the elite count checks, one evaluation per generation and the teams' order.
#include "solvers/TPASolver.h"

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;

class TTestableTPA : public TTPASolver {
  public:
    using TTPASolver::nextGeneration;
    using TTPASolver::TTPASolver;
    void SetBest(const ISolutionPtr& s) { _gBestSolution = s; }
    ISolutionPtr EliteMean() const { return _templateEliteTeamSolution; }
    ISolutionPtr NormalMean() const { return _templateNormalTeamSolution; }
};

TEST(TPASolver, PropertiesHoldForAnyDraw) {
    // The initial population once, then exactly one new solution per generation.
    ExpectPropertiesOverTable("TTPASolver", 10, 3, EvaluationsPerGeneration(10, 1), 40);
    ExpectPropertiesOverTable("TTPASolver", 4, 3, EvaluationsPerGeneration(4, 1), 40);
}

TEST(TPASolver, SeededRunsReachASmallObjective) {
    // One evaluation per generation: at the application's 100 generations the team solver has made
    // only 100 solutions, so it is judged on a longer run.
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        auto problem = MakeCurveLikeProblem();
        TRunSpec spec;
        spec.PopulationSize = 30;
        spec.EliteCount = 10;
        spec.Generations = 3000;
        spec.RandomSeed = seed;
        spec.Seeds = {{400.0, 1.2, 5.5}};
        TRunRecord run = RunSolverByName("TTPASolver", problem, spec);
        EXPECT_LT(run.bestFitness.back(), 0.1) << "seed " << seed;
    }
}

TEST(TPASolver, TiesNeverDisplaceAMember) {
    ExpectFlatProblemKeepsMembers("TTPASolver", 7, 2, 60);
}

TEST(TPASolver, EliteCountsOutsideOneToNPMinusOneAreRefused) {
    ExpectRefusedBeforeEvaluation<EAssertionFailed>("TTPASolver", 10, 0,
                                                    "TTPASolver.evolvePopulation EliteCount must >0");
    ExpectRefusedBeforeEvaluation<EAssertionFailed>("TTPASolver", 10, -2,
                                                    "TTPASolver.evolvePopulation EliteCount must >0");
    ExpectRefusedBeforeEvaluation<EAssertionFailed>("TTPASolver", 10, 10, "below the population size");
    ExpectRefusedBeforeEvaluation<EAssertionFailed>("TTPASolver", 10, 25, "below the population size");
    // Seeds beyond the requested size count towards the population.
    ExpectRefusedBeforeEvaluation<EAssertionFailed>("TTPASolver", 2, 3, "below the population size", 3);
    // The refusal carries the setting and its limits, so that a front end names its own option.
    auto problem = MakeSphere(2);
    ISolverPtr solver = CreateByName("TTPASolver", problem);
    try {
        solver->evolvePopulation(6, 10, std::make_shared<TGenerationTerminationCondition>(5), nullptr);
        ADD_FAILURE() << "ran";
    } catch (const ESolverSettingError& e) {
        EXPECT_EQ(e.Setting, ESolverSettingError::ssEliteCount);
        EXPECT_EQ(e.SolverName, "TTPASolver");
        EXPECT_EQ(e.Given, 10);
        EXPECT_EQ(e.Minimum, 1);
        EXPECT_EQ(e.Maximum, 5);
    }
}

TEST(TPASolver, WithOneEliteTheFirstMemberIsAlwaysTheBest) {
    for (std::uint64_t seed : {31u, 32u, 33u}) {
        auto problem = MakeSphere(2);
        TRunSpec spec;
        spec.PopulationSize = 8;
        spec.EliteCount = 1;
        spec.Generations = 200;
        spec.RandomSeed = seed;
        TRunRecord run = RunSolverByName("TTPASolver", problem, spec);
        ExpectSolverProperties(run, spec, EvaluationsPerGeneration(8, 1));
        // The best-so-far is the elite member: a new solution better than it takes its place.
        for (std::size_t k = 0; k < run.bestFitness.size(); ++k)
            EXPECT_EQ(run.populationBestFitness[k], run.bestFitness[k]) << "generation " << k + 1;
        const ISolutionSetPtr last = run.result;
        for (int i = 1; i < last->GetSize(); ++i)
            EXPECT_LE(last->GetItems(0)->GetFitness(), last->GetItems(i)->GetFitness());
    }
}

TEST(TPASolver, TeamMeansAndTheOrderOfTheReturnedTeams) {
    SeedRandom(34);
    auto problem = MakeSphere(2);
    ISolutionSetPtr P =
        EvaluatedSet(problem, {{1.0, 2.0}, {2.0, 2.0}, {-4.0, 0.0}, {4.0, 4.0}, {-3.0, -3.0}});
    auto solver = std::make_shared<TTestableTPA>(problem);
    solver->SetBest(P->GetItems(0)->Clone());
    for (int round = 0; round < 30; ++round) {
        std::vector<ISolutionPtr> before;
        for (int i = 0; i < P->GetSize(); ++i)
            before.push_back(P->GetItems(i));
        ISolutionSetPtr Q = solver->nextGeneration(P, 2);
        ASSERT_EQ(Q->GetSize(), 5);
        if (round == 0) {
            EXPECT_EQ(solver->EliteMean()->GetDecisionVariables()->GetVariables(), (TDoubleVector{1.5, 2.0}));
            EXPECT_EQ(solver->NormalMean()->GetDecisionVariables()->GetVariables(),
                      (TDoubleVector{-1.0, 1.0 / 3.0}));
        }
        // One new solution per step: at most one place changes, and the rest keep their places.
        int changed = 0;
        for (int i = 0; i < 5; ++i)
            changed += Q->GetItems(i) != before[i];
        EXPECT_LE(changed, 1);
        P = Q;
    }
}

} // namespace
} // namespace tarn
