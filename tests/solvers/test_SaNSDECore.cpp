// What the five self-adaptive DE solvers share, checked on every one of them: bounds, best-so-far,
// evaluations per generation, ties to the parent, the population check and seeded search quality.
#include <gtest/gtest.h>

#include <string>

#include "optimisation/RandomNumbers.h"

#include "SaNSDETestSupport.h"
#include "solvers/Sa2NSDESolver.h"
#include "solvers/SaNSDE2Solver.h"
#include "solvers/SaNSDE3Solver.h"
#include "solvers/SaNSDESolver.h"
#include "solvers/mSaNSDESolver.h"
#include "support/FitSamples.h"
#include "support/SolverProperties.h"

namespace tarn::testing {
namespace {

// Runs the same tests over each solver listed in kFamily, so that their common rules are stated
// once. A row gives the registered name and the evaluation cost of a step; gtest passes it to
// every TEST_P, and the name is what creates the solver. Most tests run a whole TRunSpec and
// examine its record, while those on ties and on small populations call evolvePopulation directly,
// because they need the seed objects or the exception. A solver added to the table is held to all
// of these rules.
struct TFamilyMember {
    std::string name;
    int trialsPerMember; // evaluations of one step per member
    bool extraSearch;    // one or two evaluations of its own per step, two more per perturbation
};

// gtest prints the parameter of a failing test through this operator; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const TFamilyMember& m) {
    return os << m.name;
}

const TFamilyMember kFamily[] = {
    {"TSaNSDESolver", 1, false},  {"TSaNSDE2Solver", 1, false}, {"TSaNSDE3Solver", 1, false},
    {"TSa2NSDESolver", 2, false}, {"TmSaNSDESolver", 1, true},
};

// Registration comes before the lookup on every call, so a test that is run alone finds its solver
// too.
ISolverPtr CreateByName(const std::string& name, const IProblemPtr& problem) {
    RegisterSolvers();
    return ClassByName(name).Create(problem, nullptr);
}

class SaNSDEFamilyTest : public ::testing::TestWithParam<TFamilyMember> {};

TEST_P(SaNSDEFamilyTest, PropertiesHoldForAnyDraw) {
    const TFamilyMember& m = GetParam();
    struct Case {
        int D, NP, generations;
        std::uint64_t seed;
    };
    const Case cases[] = {{3, 30, 40, 1}, {3, 6, 60, 2}, {1, 10, 40, 3}, {2, 7, 35, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(m.name + " D=" + std::to_string(c.D) + " NP=" + std::to_string(c.NP));
        auto problem = c.D == 3 ? MakeCurveLikeProblem() : MakeSphere(c.D);
        TRunSpec spec;
        spec.PopulationSize = c.NP;
        spec.Generations = c.generations;
        spec.RandomSeed = c.seed;
        spec.EliteCount = 3;
        spec.Seeds = {RandomPoints(problem, 1)[0]};
        TRunRecord run = RunSolverByName(m.name, problem, spec);
        // A step costs one evaluation for each member besides those of its trials: 30 members cost
        // 60 with one trial each and 90 with two.
        const long long step = static_cast<long long>(c.NP) * (1 + m.trialsPerMember);
        if (!m.extraSearch) {
            ExpectSolverProperties(run, spec, EvaluationsPerGeneration(c.NP, step));
        } else {
            ExpectSolverProperties(run, spec);
            // The triangle search adds one or two; a perturbation two more.
            for (std::size_t k = 1; k < run.evaluationsSoFar.size(); ++k) {
                // The counts are cumulative, so the cost of one generation is the difference
                // between neighbours. What exceeds the regular step belongs to the extra search.
                const long long extra = run.evaluationsSoFar[k] - run.evaluationsSoFar[k - 1] - step;
                EXPECT_TRUE(extra == 1 || extra == 2 || extra == 3 || extra == 4)
                    << extra << " extra evaluations in generation " << k + 1;
            }
        }
    }
}

TEST_P(SaNSDEFamilyTest, TheSeedStartsTheBestEvenWhenOthersAreBetter) {
    const TFamilyMember& m = GetParam();
    auto problem = MakeSphere(3);
    TRunSpec spec;
    spec.PopulationSize = 12;
    spec.Generations = 2; // only the initial population
    spec.RandomSeed = 5;
    spec.Seeds = {{-5.0, -5.0, -5.0}}; // the worst corner of the box
    TRunRecord run = RunSolverByName(m.name, problem, spec);
    ASSERT_EQ(run.bestFitness.size(), 1u);
    // The best begins as the seed rather than as the fittest member, so it can be worse than the
    // population's own best until a step has run.
    EXPECT_DOUBLE_EQ(run.bestFitness[0], problem->Fitness(spec.Seeds[0]));
    EXPECT_LT(run.populationBestFitness[0], run.bestFitness[0]);
}

TEST_P(SaNSDEFamilyTest, ATieAlwaysKeepsTheParent) {
    const TFamilyMember& m = GetParam();
    auto problem = MakeFlatProblem(3);
    const int NP = 8;
    auto seeds = MakePopulation(problem, RandomPoints(problem, NP));
    // Fewer steps than the 31 that would trigger a perturbation.
    auto condition = std::make_shared<TGenerationTerminationCondition>(25);
    ISolverPtr solver = CreateByName(m.name, problem);
    // The seed set fills the whole population. Every fitness is equal on a flat problem, so only
    // comparing the pointers afterwards can reveal a replacement.
    ISolutionSetPtr result = solver->evolvePopulation(NP, 0, condition, seeds);
    ASSERT_EQ(result->GetSize(), NP);
    for (int i = 0; i < NP; ++i)
        EXPECT_EQ(result->GetItems(i), seeds->GetItems(i))
            << m.name << ": member " << i << " was replaced on a tie";
}

TEST_P(SaNSDEFamilyTest, PopulationsBelowSixAreRefusedBeforeAnyEvaluation) {
    const TFamilyMember& m = GetParam();
    auto problem = MakeSphere(2);
    struct Case {
        int PopulationSize, seeds;
        bool accepted;
    };
    // What counts is the size after seeding. One seed takes a place within the requested five,
    // which stays too small, while six seeds lift a request of four to an accepted six.
    const Case cases[] = {{4, 0, false}, {5, 1, false}, {5, 0, false}, {0, 0, false},
                          {6, 0, true},  {4, 6, true},  {6, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(m.name + " size " + std::to_string(c.PopulationSize) + " seeds " +
                     std::to_string(c.seeds));
        // The cases share one problem, so evaluations of an accepted run would otherwise be
        // counted against a later refusal.
        problem->ResetCounters();
        ISolverPtr solver = CreateByName(m.name, problem);
        ISolutionSetPtr seeds = c.seeds ? MakeSeedSet(problem, RandomPoints(problem, c.seeds)) : nullptr;
        auto condition = std::make_shared<TGenerationTerminationCondition>(5);
        if (c.accepted) {
            EXPECT_NO_THROW(solver->evolvePopulation(c.PopulationSize, 0, condition, seeds));
        } else {
            // Catching the exception by hand gives access to its minimum and its message, which
            // has to name the solver.
            try {
                solver->evolvePopulation(c.PopulationSize, 0, condition, seeds);
                ADD_FAILURE() << "run accepted";
            } catch (const EPopulationTooSmall& e) {
                EXPECT_EQ(e.Minimum(), 6);
                EXPECT_NE(std::string(e.what()).find(m.name), std::string::npos) << e.what();
            }
            EXPECT_EQ(problem->EvaluationCount(), 0);
        }
    }
}

TEST_P(SaNSDEFamilyTest, TheEliteCountChangesNothing) {
    const TFamilyMember& m = GetParam();
    std::vector<double> finals[2];
    const int elites[2] = {0, 25};
    for (int k = 0; k < 2; ++k) {
        // Both runs get a new problem and the same random seed, so the elite count is the only
        // difference between them.
        auto problem = MakeCurveLikeProblem();
        TRunSpec spec;
        spec.PopulationSize = 10;
        spec.Generations = 30;
        spec.RandomSeed = 77;
        spec.EliteCount = elites[k];
        TRunRecord run = RunSolverByName(m.name, problem, spec);
        for (int i = 0; i < run.result->GetSize(); ++i)
            finals[k].push_back(run.result->GetItems(i)->GetFitness());
    }
    // The comparison is exact: even one additional random draw caused by the elite count would
    // shift the sequence and change the fitness values.
    EXPECT_EQ(finals[0], finals[1]);
}

TEST_P(SaNSDEFamilyTest, SeededRunsReachTheOptimum) {
    const TFamilyMember& m = GetParam();
    // Fixed seeds make the runs repeatable, so the limit is checked against the same three
    // searches each time.
    for (std::uint64_t seed : {11u, 12u, 13u}) {
        auto problem = MakeCurveLikeProblem();
        TRunSpec spec;
        spec.PopulationSize = 30;
        spec.Generations = 100;
        spec.RandomSeed = seed;
        TRunRecord run = RunSolverByName(m.name, problem, spec);
        // The objective is a scaled distance to (231.7, 0.482, 3.25); 1e-4 is far below any rounding
        // step of a curve parameter.
        EXPECT_LT(run.bestFitness.back(), 1e-4) << m.name << " seed " << seed;
    }
}

TEST_P(SaNSDEFamilyTest, SeededFitsOfAKnownP3SampleLandOnItsParameters) {
    const TFamilyMember& m = GetParam();
    RegisterSolvers();
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(m.name + " seed " + std::to_string(seed));
        TFitDescription description = KnownP3Fit(2); // the application's population, generations, elite
        description.SolverName = m.name;
        description.Seed = seed;
        const TFitResult result = FitCurve(description);
        // The tolerances amount to 0.5 percent of Ex, 2 percent of Cv and 4 percent of the ratio
        // Cs_Cv, which is allowed the most room.
        EXPECT_NEAR(result.Params.Ex, 1000, 5);
        EXPECT_NEAR(result.Params.Cv, 0.5, 0.01);
        EXPECT_NEAR(result.Params.Cs_Cv, 2.5, 0.1);
        // Root of the summed squares over 50 values around 1000: the sample lies on a curve whose
        // parameters survive the rounding, so a good fit is all but exact.
        EXPECT_LT(result.Objective, 1.0);
    }
}

TEST_P(SaNSDEFamilyTest, RunsOnAProblemWithoutVariables) {
    const TFamilyMember& m = GetParam();
    // With no variables there is no index to draw for a forced crossing, and every vector is
    // empty. Six members are the smallest population accepted, and 40 generations are enough to
    // reach the perturbation after 31 steps without progress.
    auto problem = MakeFlatProblem(0, 2.5);
    TRunSpec spec;
    spec.PopulationSize = 6;
    spec.Generations = 40;
    spec.RandomSeed = 3;
    TRunRecord run = RunSolverByName(m.name, problem, spec);
    ExpectSolverProperties(run, spec);
    EXPECT_EQ(run.bestFitness.back(), 2.5);
}

// The generator names each instance after its solver. gtest requires such names to be unique and
// made of letters, digits or underscores, so a new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(Family, SaNSDEFamilyTest, ::testing::ValuesIn(kFamily),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace tarn::testing
