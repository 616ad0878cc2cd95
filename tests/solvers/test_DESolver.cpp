// Differential evolution (TDESolver), and what it shares with TNSDESolver and TSFLASolver: donors, the
// variable rule, the population limit and the properties every run must have.
#include "solvers/DESolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "optimisation/RandomNumbers.h"
#include "optimisation/Registry.h"
#include "solvers/NSDESolver.h"
#include "solvers/RegisterSolvers.h"
#include "solvers/SFLASolver.h"
#include "solvers/SolverUtils.h"
#include "support/SolverProperties.h"
#include "support/TestProblems.h"

using namespace tarn;
using namespace tarn::testing;

namespace {

const char* const kDESolvers[] = {"TDESolver", "TNSDESolver", "TSFLASolver"};

// A problem that keeps every candidate it evaluates.
class TRecordingProblem : public TTestProblem {
  public:
    using TTestProblem::TTestProblem;
    void Evaluate(const ISolutionPtr& solution) override {
        seen.push_back(solution->GetDecisionVariables()->GetVariables());
        TTestProblem::Evaluate(solution);
    }
    std::vector<TDoubleVector> seen;
};

TEST(DifferentialEvolution, DonorsAreDistinctOtherMembersAndNeverTheLast) {
    SeedRandom(11);
    for (int NP : {5, 6, 30}) {
        std::set<int> used;
        for (int i = 0; i < NP; ++i)
            for (int k = 0; k < 500; ++k) {
                const de::TDonors d = de::DrawDonors(i, NP);
                for (int r : {d.r1, d.r2, d.r3}) {
                    ASSERT_GE(r, 0);
                    ASSERT_LE(r, NP - 2) << "NP " << NP;
                    ASSERT_NE(r, i);
                    used.insert(r);
                }
                ASSERT_TRUE(d.r1 != d.r2 && d.r1 != d.r3 && d.r2 != d.r3);
            }
        EXPECT_EQ(static_cast<int>(used.size()), NP - 1) << "every member but the last serves as a donor";
    }
    EXPECT_THROW(de::DrawDonors(0, 4), std::invalid_argument);
}

class DESolverFamily : public ::testing::TestWithParam<const char*> {};

TEST_P(DESolverFamily, PropertiesHoldForAnyDraw) {
    struct Case {
        const char* name;
        TTestProblemPtr problem;
        int NP, G;
    };
    const Case cases[] = {{"sphere 3", MakeSphere(3), 20, 30},
                          {"curve-like", MakeCurveLikeProblem(), 30, 40},
                          {"one variable", MakeShiftedSphere({-1}, {1}, {0.25}), 5, 25},
                          {"ties only", MakeFlatProblem(2), 8, 10}};
    for (const auto& c : cases)
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            TRunSpec spec;
            spec.PopulationSize = c.NP;
            spec.Generations = c.G;
            spec.EliteCount = 3;
            spec.RandomSeed = seed;
            TDoubleVector corner; // a seed on the upper corner of the box
            for (int j = 0; j < c.problem->GetNumberOfVariables(); ++j)
                corner.push_back(c.problem->GetUpperLimit(j));
            spec.Seeds = {corner};
            const TRunRecord run = RunSolverByName(GetParam(), c.problem, spec);
            // The first generation evaluates the population; every later one its NP trials and then the
            // returned population again.
            ExpectSolverProperties(run, spec, EvaluationsPerGeneration(c.NP, 2 * c.NP));
        }
}

TEST_P(DESolverFamily, ConvergesOnASphere) {
    auto problem = MakeShiftedSphere({-5, -5, -5}, {5, 5, 5}, {1, -2, 3});
    TRunSpec spec;
    spec.PopulationSize = 30;
    spec.Generations = 150;
    spec.RandomSeed = 5;
    const TRunRecord run = RunSolverByName(GetParam(), problem, spec);
    EXPECT_LT(run.bestFitness.back(), 1e-4);
}

TEST_P(DESolverFamily, PopulationsBelowFiveAreRefusedBeforeAnyEvaluation) {
    RegisterSolvers();
    auto problem = MakeSphere(2);
    auto solver = ClassByName(GetParam()).Create(problem, nullptr);
    auto condition = std::make_shared<TGenerationTerminationCondition>(10);
    try {
        solver->evolvePopulation(4, 0, condition, nullptr);
        ADD_FAILURE() << "a population of 4 was run";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("at least 5"), std::string::npos) << e.what();
    }
    EXPECT_THROW(solver->evolvePopulationWithTask(3, 0, condition, nullptr, {}), std::invalid_argument);
    EXPECT_EQ(problem->EvaluationCount(), 0);
    // Seeds are never dropped: four asked for, five seeds given, five members.
    TRunSpec spec;
    spec.PopulationSize = 4;
    spec.Generations = 5;
    spec.RandomSeed = 3;
    spec.Seeds.assign(5, TDoubleVector{0.5, 0.5});
    const TRunRecord run = RunSolverByName(GetParam(), problem, spec);
    ExpectSolverProperties(run, spec, EvaluationsPerGeneration(5, 10));
}

// The solvers reuse the storage of the candidates they drop. Reuse changes no draw: a run in which no
// candidate can be reused (the problem keeps every one it evaluates) ends with the same population,
// to the bit, as one in which they are; and a kept candidate is never reused: each still holds the
// values and the fitness it was evaluated with.
TEST_P(DESolverFamily, ReusingCandidatesChangesNothingAndSparesThoseKeptElsewhere) {
    class TKeepingProblem : public TTestProblem {
      public:
        using TTestProblem::TTestProblem;
        void Evaluate(const ISolutionPtr& solution) override {
            TTestProblem::Evaluate(solution);
            kept.push_back(
                {solution, solution->GetDecisionVariables()->GetVariables(), solution->GetFitness()});
        }
        struct TEntry {
            ISolutionPtr solution;
            TDoubleVector values;
            double fitness;
        };
        std::vector<TEntry> kept;
    };
    const auto fitness = [](const TDoubleVector& x) {
        return (x[0] - 0.3) * (x[0] - 0.3) + std::fabs(x[1] + 1.2) + 0.1 * x[2] * x[2];
    };
    const TDoubleVector lower{-2, -2, -2}, upper{2, 2, 2};
    TRunSpec spec;
    spec.PopulationSize = 12;
    spec.Generations = 25;
    spec.RandomSeed = 19;
    const TRunRecord reused =
        RunSolverByName(GetParam(), std::make_shared<TTestProblem>(lower, upper, fitness), spec);
    auto keeping = std::make_shared<TKeepingProblem>(lower, upper, fitness);
    const TRunRecord allNew = RunSolverByName(GetParam(), keeping, spec);
    ASSERT_EQ(reused.result->GetSize(), allNew.result->GetSize());
    for (int i = 0; i < reused.result->GetSize(); ++i) {
        EXPECT_EQ(reused.result->GetItems(i)->GetFitness(), allNew.result->GetItems(i)->GetFitness()) << i;
        EXPECT_EQ(VariablesOf(reused.result->GetItems(i)), VariablesOf(allNew.result->GetItems(i))) << i;
    }
    EXPECT_EQ(reused.bestFitness, allNew.bestFitness);
    ASSERT_EQ(static_cast<long long>(keeping->kept.size()), allNew.totalEvaluations);
    int changed = 0;
    for (const auto& k : keeping->kept)
        if (VariablesOf(k.solution) != k.values || k.solution->GetFitness() != k.fitness)
            ++changed;
    EXPECT_EQ(changed, 0) << "candidates held by the problem were reused";
    // The kept candidates refer to the problem that keeps them: break the cycle.
    keeping->kept.clear();
}

// When every member sits at the optimum, mutation cannot move a variable (all differences are 0 and
// the best is that point too) and no trial elsewhere wins. A variable that skips the rule keeps the
// member's own value, so every trial stays at the point, apart from the rare perturbation by a factor
// near 1.
TEST_P(DESolverFamily, AVariableThatSkipsTheRuleKeepsTheMembersValue) {
    auto problem = std::make_shared<TRecordingProblem>(
        TDoubleVector{0, 0, 0}, TDoubleVector{1, 1, 1}, [](const TDoubleVector& x) {
            return std::fabs(x[0] - 0.3) + std::fabs(x[1] - 0.6) + std::fabs(x[2] - 0.9);
        });
    TRunSpec spec;
    spec.PopulationSize = 10;
    spec.Generations = 60;
    spec.RandomSeed = 17;
    spec.Seeds.assign(10, TDoubleVector{0.3, 0.6, 0.9});
    RunSolverByName(GetParam(), problem, spec);
    ASSERT_GT(problem->seen.size(), 1000u);
    int moved = 0;
    for (const auto& x : problem->seen)
        for (int j = 0; j < 3; ++j) {
            const double home = (TDoubleVector{0.3, 0.6, 0.9})[j];
            if (x[j] != home)
                ++moved;
            // Perturbations are of a few per cent; clamped at the upper bound for the third variable.
            ASSERT_NEAR(x[j], home, 0.15 * home) << "variable " << j;
        }
    EXPECT_LT(moved, 20) << "only the rare perturbation moves a variable";
}

// The elite count is passed along but used by neither solver.
TEST_P(DESolverFamily, EliteCountHasNoEffect) {
    auto run = [&](int elite) {
        auto problem = MakeCurveLikeProblem();
        TRunSpec spec;
        spec.PopulationSize = 12;
        spec.Generations = 15;
        spec.EliteCount = elite;
        spec.RandomSeed = 99;
        return RunSolverByName(GetParam(), problem, spec);
    };
    const TRunRecord a = run(0), b = run(10);
    EXPECT_EQ(a.bestFitness, b.bestFitness);
    for (int i = 0; i < a.result->GetSize(); ++i)
        EXPECT_EQ(a.result->GetItems(i)->GetDecisionVariables()->GetVariables(),
                  b.result->GetItems(i)->GetDecisionVariables()->GetVariables());
}

INSTANTIATE_TEST_SUITE_P(Solvers, DESolverFamily, ::testing::ValuesIn(kDESolvers),
                         [](const auto& info) { return std::string(info.param); });

// Exposes the step of TDESolver.
class TSteppableDE : public TDESolver {
  public:
    using TDESolver::TDESolver;
    ISolutionSetPtr Step(const ISolutionSetPtr& P) { return nextGeneration(P, 0); }
    void SetBest(const ISolutionPtr& s) { _gBestSolution = s; }
};

TEST(TDESolver, ReplacesInPlaceOnlyWhenStrictlyBetter) {
    SeedRandom(23);
    auto flat = MakeFlatProblem(2);
    TSteppableDE solver(flat);
    auto P = std::make_shared<TSolutionSet>();
    for (int i = 0; i < 6; ++i) {
        auto s = std::make_shared<TSolution>(flat);
        flat->Evaluate(s);
        P->Add(s);
    }
    solver.SetBest(P->GetItems(0)->Clone());
    std::vector<ISolutionPtr> before;
    for (int i = 0; i < 6; ++i)
        before.push_back(P->GetItems(i));
    for (int step = 0; step < 50; ++step)
        EXPECT_EQ(solver.Step(P), P) << "the step returns the same set";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(P->GetItems(i), before[i]) << "a tie replaced member " << i;

    // On a slope every strictly better trial takes its parent's place at once.
    auto slope = MakeShiftedSphere({-1, -1}, {1, 1}, {0, 0});
    TSteppableDE solver2(slope);
    auto Q = std::make_shared<TSolutionSet>();
    for (int i = 0; i < 6; ++i) {
        auto s = std::make_shared<TSolution>(slope);
        slope->Evaluate(s);
        Q->Add(s);
    }
    solver2.SetBest(Q->GetItems(0)->Clone());
    std::vector<double> fitness;
    for (int i = 0; i < 6; ++i)
        fitness.push_back(Q->GetItems(i)->GetFitness());
    slope->ResetCounters();
    solver2.Step(Q);
    EXPECT_EQ(slope->EvaluationCount(), 6) << "one evaluation per trial, inside the step";
    int replaced = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_LE(Q->GetItems(i)->GetFitness(), fitness[i]);
        replaced += Q->GetItems(i)->GetFitness() < fitness[i];
    }
    EXPECT_GT(replaced, 0);
}

// Same seed, same initial population: TSFLASolver and TDESolver walk the same path.
TEST(TSFLASolver, BehavesAsTDESolver) {
    RegisterSolvers();
    for (std::uint64_t seed : {4u, 8u, 15u}) {
        SCOPED_TRACE(seed);
        TRunSpec spec;
        spec.PopulationSize = 15;
        spec.Generations = 25;
        spec.RandomSeed = seed;
        spec.Seeds = {{250, 0.5, 3}};
        const TRunRecord de = RunSolverByName("TDESolver", MakeCurveLikeProblem(), spec);
        const TRunRecord sfla = RunSolverByName("TSFLASolver", MakeCurveLikeProblem(), spec);
        EXPECT_EQ(de.bestFitness, sfla.bestFitness);
        EXPECT_EQ(de.populationBestFitness, sfla.populationBestFitness);
        EXPECT_EQ(de.totalEvaluations, sfla.totalEvaluations);
        ASSERT_EQ(de.result->GetSize(), sfla.result->GetSize());
        for (int i = 0; i < de.result->GetSize(); ++i)
            EXPECT_EQ(de.result->GetItems(i)->GetDecisionVariables()->GetVariables(),
                      sfla.result->GetItems(i)->GetDecisionVariables()->GetVariables());
    }
    EXPECT_TRUE(ClassRegistry().Contains("TSFLASolver"));
    EXPECT_NE(std::dynamic_pointer_cast<TSFLASolver>(ClassByName("TSFLASolver").Create(MakeSphere(1))),
              nullptr);
}

} // namespace
