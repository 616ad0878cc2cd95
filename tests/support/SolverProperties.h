#pragma once
// Properties every solver must have, whatever its random draws: run a solver on a test problem and
// check that every evaluated candidate lies within the bounds, that the best-so-far never gets worse
// from one notification to the next, that the generations are numbered 1, 2, ... and, when the caller
// says how many, that each generation costs the expected number of evaluations.
//
//   auto problem = MakeSphere(3);
//   TRunSpec spec;  spec.PopulationSize = 20;  spec.Generations = 30;  spec.RandomSeed = 7;
//   TRunRecord run = RunSolverByName("TNSDESolver", problem, spec);
//   ExpectSolverProperties(run, spec, EvaluationsPerGeneration(20, 40));
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/Registry.h"
#include "solvers/RegisterSolvers.h"
#include "support/TestProblems.h"

namespace tarn::testing {

struct TRunSpec {
    int PopulationSize = 20;
    int EliteCount = 1;
    int Generations = 10;                    // for TGenerationTerminationCondition
    std::vector<TDoubleVector> Seeds;        // seed candidates, in order
    std::optional<std::uint64_t> RandomSeed; // seeds the shared generator before the run

    // Notifications the base loop makes for Generations: G - 1, at least 1.
    int ExpectedNotifications() const { return Generations >= 2 ? Generations - 1 : 1; }
};

// What one run looked like from the outside, one entry per notification.
struct TRunRecord {
    std::vector<int> generationNumbers;
    std::vector<int> populationSizes;
    std::vector<int> eliteCounts;
    std::vector<double> bestFitness;           // fitness of the snapshot's best candidate
    std::vector<long long> evaluationsSoFar;   // problem evaluations when the notification arrived
    std::vector<double> populationBestFitness; // lowest fitness inside the snapshot's population
    ISolutionSetPtr result;
    long long totalEvaluations = 0;
    long long outOfBounds = 0;
    std::string firstViolation;
    bool nullBest = false;
};

// The expected number of evaluations between notification k - 1 and notification k (k = 1: from the
// start of the run up to the first notification). Return a negative number not to check a generation.
using TEvaluationCount = std::function<long long(int k)>;

// first for generation 1, later for every other generation.
inline TEvaluationCount EvaluationsPerGeneration(long long first, long long later) {
    return [first, later](int k) { return k == 1 ? first : later; };
}

class TRecordingObserver : public IEvolutionObserver {
  public:
    TRecordingObserver(TRunRecord& record, TTestProblemPtr problem)
        : FRecord(record), FProblem(std::move(problem)) {}
    void populationUpdate(const IPopulationDataPtr& data) override {
        FRecord.generationNumbers.push_back(data->GetGenerationNumber());
        FRecord.populationSizes.push_back(data->GetPopulationSize());
        FRecord.eliteCounts.push_back(data->GetEliteCount());
        ISolutionPtr best = data->GetBestCandidate();
        if (!best)
            FRecord.nullBest = true;
        FRecord.bestFitness.push_back(best ? best->GetFitness() : 0.0);
        FRecord.evaluationsSoFar.push_back(FProblem->EvaluationCount());
        double lowest = 0.0;
        ISolutionSetPtr set = data->GetSolutionSet();
        for (int i = 0; set && i < set->GetSize(); ++i)
            if (i == 0 || set->GetItems(i)->GetFitness() < lowest)
                lowest = set->GetItems(i)->GetFitness();
        FRecord.populationBestFitness.push_back(lowest);
    }

  private:
    TRunRecord& FRecord;
    TTestProblemPtr FProblem;
};

inline ISolutionSetPtr MakeSeedSet(const IProblemPtr& problem, const std::vector<TDoubleVector>& seeds) {
    if (seeds.empty())
        return nullptr;
    auto set = std::make_shared<TSolutionSet>();
    for (const auto& x : seeds)
        set->Add(MakeSolutionAt(problem, x));
    return set;
}

// Runs evolvePopulation of the solver, which must have been made for this problem.
inline TRunRecord RunSolver(const ISolverPtr& solver, const TTestProblemPtr& problem, const TRunSpec& spec) {
    TRunRecord record;
    if (spec.RandomSeed)
        SeedRandom(*spec.RandomSeed);
    problem->ResetCounters();
    auto observer = std::make_shared<TRecordingObserver>(record, problem);
    solver->addEvolutionObserver(observer);
    auto condition = std::make_shared<TGenerationTerminationCondition>(spec.Generations);
    record.result = solver->evolvePopulation(spec.PopulationSize, spec.EliteCount, condition,
                                             MakeSeedSet(problem, spec.Seeds));
    solver->removeEvolutionObserver(observer);
    record.totalEvaluations = problem->EvaluationCount();
    record.outOfBounds = problem->OutOfBoundsCount();
    record.firstViolation = problem->FirstViolation();
    return record;
}

// Creates the solver through the registry (all solvers registered first), as the application does.
inline TRunRecord RunSolverByName(const std::string& className, const TTestProblemPtr& problem,
                                  const TRunSpec& spec) {
    RegisterSolvers();
    ISolverPtr solver = ClassByName(className).Create(problem, nullptr);
    return RunSolver(solver, problem, spec);
}

struct TPropertyOptions {
    TEvaluationCount evaluations;     // empty: counts not checked
    bool checkBounds = true;          // every evaluated candidate inside the box
    bool checkGenerationCount = true; // notifications = spec.ExpectedNotifications()
};

// GoogleTest expectations for the properties above; failures name the generation concerned.
inline void ExpectSolverProperties(const TRunRecord& run, const TRunSpec& spec,
                                   const TPropertyOptions& options) {
    if (options.checkBounds) {
        EXPECT_EQ(run.outOfBounds, 0)
            << "candidates evaluated outside the bounds; first: " << run.firstViolation;
    }
    ASSERT_TRUE(run.result) << "evolvePopulation returned no population";
    EXPECT_GT(run.result->GetSize(), 0) << "evolvePopulation returned an empty population";
    EXPECT_FALSE(run.nullBest) << "a snapshot carried no best candidate";
    if (options.checkGenerationCount) {
        EXPECT_EQ(static_cast<int>(run.generationNumbers.size()), spec.ExpectedNotifications())
            << "notifications for " << spec.Generations << " generations";
    }
    for (std::size_t k = 0; k < run.generationNumbers.size(); ++k)
        EXPECT_EQ(run.generationNumbers[k], static_cast<int>(k) + 1)
            << "generation number of notification " << k + 1;
    for (std::size_t k = 0; k < run.eliteCounts.size(); ++k)
        EXPECT_EQ(run.eliteCounts[k], spec.EliteCount) << "elite count in snapshot " << k + 1;
    if (!run.populationSizes.empty()) {
        EXPECT_GE(run.populationSizes[0], static_cast<int>(spec.Seeds.size())) << "seeds dropped";
    }
    for (std::size_t k = 1; k < run.bestFitness.size(); ++k)
        EXPECT_LE(run.bestFitness[k], run.bestFitness[k - 1])
            << "best-so-far got worse at generation " << k + 1;
    if (options.evaluations) {
        long long before = 0;
        for (std::size_t k = 0; k < run.evaluationsSoFar.size(); ++k) {
            const long long expected = options.evaluations(static_cast<int>(k) + 1);
            if (expected >= 0) {
                EXPECT_EQ(run.evaluationsSoFar[k] - before, expected)
                    << "evaluations of generation " << k + 1;
            }
            before = run.evaluationsSoFar[k];
        }
    }
}

inline void ExpectSolverProperties(const TRunRecord& run, const TRunSpec& spec,
                                   TEvaluationCount evaluations = {}) {
    TPropertyOptions options;
    options.evaluations = std::move(evaluations);
    ExpectSolverProperties(run, spec, options);
}

} // namespace tarn::testing
