#pragma once
// Checks shared by the tests of the swarm, harmony, evolution-strategy, team, pairwise and editor
// solvers: the properties every run must have over a table of problems and seeds, ties on a flat
// problem, refusals before the first evaluation, and seeded runs that must reach a small objective
// (what every registered solver must do is in test_AllSolvers.cpp).
#include <mutex>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "optimisation/RandomNumbers.h"
#include "optimisation/Registry.h"
#include "solvers/RegisterSolvers.h"
#include "solvers/SolverUtils.h"
#include "statistics/MathLib.h"
#include "support/SolverProperties.h"
#include "support/TestProblems.h"

namespace tarn::testing {

inline ISolverPtr CreateByName(const std::string& className, const IProblemPtr& problem) {
    RegisterSolvers();
    return ClassByName(className).Create(problem, nullptr);
}

// Bounds, best never worse, generation numbering and evaluations per generation, over three problems
// (three, three and one variables) and three seeds, with a seed candidate far from the optimum.
inline void ExpectPropertiesOverTable(const std::string& className, int populationSize, int eliteCount,
                                      const TEvaluationCount& evaluations, int generations = 12) {
    struct Row {
        const char* problem;
        std::uint64_t seed;
    };
    const Row rows[] = {{"curve-like", 1}, {"curve-like", 2}, {"sphere3", 3}, {"sphere3", 4}, {"sphere1", 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(className + " on " + row.problem + ", seed " + std::to_string(row.seed));
        const std::string kind = row.problem;
        TTestProblemPtr problem = kind == "curve-like" ? MakeCurveLikeProblem()
                                  : kind == "sphere3"  ? MakeSphere(3)
                                                       : MakeSphere(1);
        TRunSpec spec;
        spec.PopulationSize = populationSize;
        spec.EliteCount = eliteCount;
        spec.Generations = generations;
        spec.RandomSeed = row.seed;
        spec.Seeds = {kind == "curve-like" ? TDoubleVector{400.0, 1.2, 5.5}
                      : kind == "sphere3"  ? TDoubleVector{-4.0, -4.0, -4.0}
                                           : TDoubleVector{-4.0}};
        TRunRecord run = RunSolverByName(className, problem, spec);
        ExpectSolverProperties(run, spec, evaluations);
    }
}

// Sorted list of the members' variable vectors, for comparing populations as multisets.
inline std::vector<TDoubleVector> MemberVectors(const ISolutionSetPtr& set) {
    std::vector<TDoubleVector> v;
    for (int i = 0; i < set->GetSize(); ++i)
        v.push_back(set->GetItems(i)->GetDecisionVariables()->GetVariables());
    std::sort(v.begin(), v.end());
    return v;
}

// On a problem where every candidate has the same fitness nothing is strictly better, so a solver that
// replaces only on strict improvement hands back exactly the members it started with.
inline void ExpectFlatProblemKeepsMembers(const std::string& className, int populationSize, int eliteCount,
                                          int generations) {
    auto problem = MakeFlatProblem(2);
    TRunSpec spec;
    spec.PopulationSize = populationSize;
    spec.EliteCount = eliteCount;
    spec.Generations = generations;
    spec.RandomSeed = 11;
    for (int i = 0; i < populationSize; ++i)
        spec.Seeds.push_back({0.05 + 0.9 * i / populationSize, 0.9 - 0.8 * i / populationSize});
    TRunRecord run = RunSolverByName(className, problem, spec);
    ExpectSolverProperties(run, spec);
    std::vector<TDoubleVector> expected = spec.Seeds;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(MemberVectors(run.result), expected) << className << ": a tie replaced a member";
}

// A run the solver cannot make is refused before anything is evaluated, with the expected error.
template <class TError>
void ExpectRefusedBeforeEvaluation(const std::string& className, int populationSize, int eliteCount,
                                   const std::string& messagePart, int seeds = 0) {
    auto problem = MakeSphere(2);
    ISolverPtr solver = CreateByName(className, problem);
    auto seedSet = std::make_shared<TSolutionSet>();
    for (int i = 0; i < seeds; ++i)
        seedSet->Add(MakeSolutionAt(problem, {0.0, 0.0}));
    auto condition = std::make_shared<TGenerationTerminationCondition>(5);
    try {
        solver->evolvePopulation(populationSize, eliteCount, condition, seeds > 0 ? seedSet : nullptr);
        ADD_FAILURE() << className << " ran with population " << populationSize << ", elite " << eliteCount;
    } catch (const TError& e) {
        EXPECT_NE(std::string(e.what()).find(messagePart), std::string::npos) << e.what();
    }
    EXPECT_EQ(problem->EvaluationCount(), 0) << className << " evaluated before refusing";
}

// The application's defaults (population 30, 100 generations, elite 10) from a poor seed, over five
// seeds of the shared generator: the best objective found must fall below the tolerance every time.
inline void ExpectSeededRunsReach(const std::string& className, double curveLikeTolerance,
                                  double sphereTolerance) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        for (int kind = 0; kind < 2; ++kind) {
            auto problem = kind == 0 ? MakeCurveLikeProblem() : MakeSphere(3);
            TRunSpec spec;
            spec.PopulationSize = 30;
            spec.EliteCount = 10;
            spec.Generations = 100;
            spec.RandomSeed = seed;
            spec.Seeds = {kind == 0 ? TDoubleVector{400.0, 1.2, 5.5} : TDoubleVector{-4.0, -4.0, -4.0}};
            TRunRecord run = RunSolverByName(className, problem, spec);
            ASSERT_FALSE(run.bestFitness.empty());
            EXPECT_LT(run.bestFitness.back(), kind == 0 ? curveLikeTolerance : sphereTolerance)
                << className << (kind == 0 ? " on the curve-like problem" : " on the sphere") << ", seed "
                << seed;
        }
    }
}

} // namespace tarn::testing
