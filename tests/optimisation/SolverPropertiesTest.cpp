// The reusable solver checks: they pass for a sound solver and catch the faults they exist for.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/SolverProperties.h"

namespace tarn {
namespace {

using namespace tarn::testing;

TEST(SolverProperties, HoldForTheTrivialSolver) {
    auto problem = MakeCurveLikeProblem();
    TRunSpec spec;
    spec.PopulationSize = 7;
    spec.Generations = 6;
    spec.EliteCount = 2;
    spec.RandomSeed = 21;
    spec.Seeds = {{231.7, 0.482, 3.25}, {60.0, 1.0, 2.0}, {70.0, 1.0, 2.0}};
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    TRunRecord run = RunSolver(solver, problem, spec);
    ExpectSolverProperties(run, spec, EvaluationsPerGeneration(7, 7));
    EXPECT_EQ(run.totalEvaluations, 35);
    EXPECT_EQ(run.bestFitness.back(), 0.0) << "the seed at the optimum stays the best";
}

// Faults the checks must report.
class TFaultySolver : public TTrivialTestSolver {
  public:
    using TTrivialTestSolver::TTrivialTestSolver;
    bool leaveBounds = false;
    bool worsenBest = false;
    bool extraEvaluation = false;

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override {
        ISolutionSetPtr next = TTrivialTestSolver::nextGeneration(evaluated, EliteCount);
        if (leaveBounds)
            next->GetItems(0)->GetDecisionVariables()->GetVariables()[0] = problem->GetUpperLimit(0) + 1.0;
        if (extraEvaluation && steps == 1)
            evaluateSolution(next->GetItems(0));
        if (worsenBest) {
            ISolutionPtr worse = _gBestSolution->Clone();
            worse->SetFitness(_gBestSolution->GetFitness() + 1.0);
            _gBestSolution = worse;
        }
        return next;
    }
};

TEST(SolverProperties, ReportOutOfBoundsWorseBestAndWrongCounts) {
    TRunSpec spec;
    spec.PopulationSize = 4;
    spec.Generations = 4;
    spec.RandomSeed = 1;
    struct Row {
        bool leaveBounds, worsenBest, extraEvaluation;
        const char* message;
    };
    for (const Row& row :
         {Row{true, false, false, "outside the bounds"}, Row{false, true, false, "got worse"},
          Row{false, false, true, "evaluations of generation 2"}}) {
        auto problem = MakeSphere(2);
        auto solver = std::make_shared<TFaultySolver>(problem);
        solver->leaveBounds = row.leaveBounds;
        solver->worsenBest = row.worsenBest;
        solver->extraEvaluation = row.extraEvaluation;
        TRunRecord run = RunSolver(solver, problem, spec);
        EXPECT_NONFATAL_FAILURE(ExpectSolverProperties(run, spec, EvaluationsPerGeneration(4, 4)),
                                row.message);
    }
}

TEST(SolverProperties, ReportAWrongNumberOfGenerations) {
    TRunSpec spec;
    spec.PopulationSize = 3;
    spec.Generations = 5;
    auto problem = MakeSphere(1);
    TRunRecord run = RunSolver(std::make_shared<TTrivialTestSolver>(problem), problem, spec);
    TRunSpec claimed = spec;
    claimed.Generations = 7;
    EXPECT_NONFATAL_FAILURE(ExpectSolverProperties(run, claimed), "notifications for 7 generations");
}

} // namespace
} // namespace tarn
