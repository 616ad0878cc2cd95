// What every registered solver must do, whatever its draws: one suite over the registry's list, so a
// solver joins it by being registered. Properties that depend on a solver's own rules (evaluations per
// generation, ties, its steps) stay in the solver's own test file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "base/SolverSettingError.h"
#include "fitting/FitDescription.h"
#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/Registry.h"
#include "solvers/RegisterSolvers.h"
#include "solvers/SolverUtils.h"
#include "support/FitSamples.h"
#include "support/SolverProperties.h"
#include "support/TestProblems.h"

namespace tarn::testing {
namespace {

std::vector<std::string> RegisteredSolverNames() {
    RegisterSolvers();
    return ClassRegistry().ClassNames();
}

ISolverPtr Create(const std::string& name, const IProblemPtr& problem) {
    RegisterSolvers();
    return ClassByName(name).Create(problem, nullptr);
}

// Where a solver needs more than the application's defaults to fit the known sample: the team
// algorithm makes one solution per generation, and the pairwise moves can close in early (judged on
// the median of five seeds). A solver not listed is held to the defaults.
struct TFitSettings {
    const char* name;
    int generations;
    int seeds;
};
const TFitSettings kFitSettings[] = {{"TTPASolver", 3000, 3}, {"TRISOSolver", 100, 5}};

TFitSettings FitSettingsOf(const std::string& name) {
    for (const TFitSettings& s : kFitSettings)
        if (name == s.name)
            return s;
    return {nullptr, 100, 3};
}

// Under least squares the median of the seeds' fits must land on the true parameters; under the other
// two criteria every fit must improve on its start.
void ExpectFitsOfAKnownP3Sample(const std::string& className, int generations = 100, int seeds = 3) {
    RegisterSolvers();
    std::vector<double> objective, ex, cv, cscv;
    for (int seed = 1; seed <= seeds; ++seed) {
        TFitDescription fit = KnownP3Fit(2);
        fit.SolverName = className;
        fit.Generations = generations;
        fit.Seed = static_cast<std::uint64_t>(seed);
        const TFitResult result = FitCurve(fit);
        objective.push_back(result.Objective);
        ex.push_back(result.Params.Ex);
        cv.push_back(result.Params.Cv);
        cscv.push_back(result.Params.Cs_Cv);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    EXPECT_LT(median(objective), 50) << className
                                     << ": root of the summed squares over 50 points of about 1000";
    EXPECT_NEAR(median(ex), 1000, 10) << className;
    EXPECT_NEAR(median(cv), 0.5, 0.02) << className;
    EXPECT_NEAR(median(cscv), 2.5, 0.25) << className;

    for (int criterion : {1, 3}) {
        TFitDescription fit = KnownP3Fit(criterion);
        fit.SolverName = className;
        fit.Generations = generations;
        fit.Seed = 5;
        auto problem = MakeFitProblem(fit);
        auto start = MakeSolutionAt(problem, {950, 0.3, 4});
        problem->Evaluate(start);
        EXPECT_LT(FitCurve(fit).Objective, start->GetFitness())
            << className << " under criterion " << criterion;
    }
}

class AllSolvers : public ::testing::TestWithParam<std::string> {};

TEST_P(AllSolvers, KeepBoundsNumberingAndABestThatNeverWorsens) {
    struct Row {
        const char* problem;
        int NP, elite, generations;
        std::uint64_t seed;
    };
    const Row rows[] = {{"curve-like", 12, 3, 15, 1}, {"sphere3", 12, 3, 15, 2}, {"sphere1", 8, 2, 12, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(GetParam() + " on " + row.problem);
        const std::string kind = row.problem;
        TTestProblemPtr problem = kind == "curve-like" ? MakeCurveLikeProblem()
                                  : kind == "sphere3"  ? MakeSphere(3)
                                                       : MakeSphere(1);
        TRunSpec spec;
        spec.PopulationSize = row.NP;
        spec.EliteCount = row.elite;
        spec.Generations = row.generations;
        spec.RandomSeed = row.seed;
        // A seed on the upper corner of the box, far from the optimum.
        TDoubleVector corner;
        for (int j = 0; j < problem->GetNumberOfVariables(); ++j)
            corner.push_back(problem->GetUpperLimit(j));
        spec.Seeds = {corner};
        ExpectSolverProperties(RunSolverByName(GetParam(), problem, spec), spec);
    }
}

TEST_P(AllSolvers, SeededRunsRepeatExactly) {
    auto run = [&] {
        auto problem = MakeCurveLikeProblem();
        TRunSpec spec;
        spec.PopulationSize = 12;
        spec.EliteCount = 3;
        spec.Generations = 20;
        // Seeded before the solver is made, as a fit is: some solvers draw in their constructor.
        SeedRandom(53);
        TRunRecord record = RunSolver(Create(GetParam(), problem), problem, spec);
        std::vector<TDoubleVector> members;
        for (int i = 0; i < record.result->GetSize(); ++i)
            members.push_back(record.result->GetItems(i)->GetDecisionVariables()->GetVariables());
        return std::make_pair(record.bestFitness, members);
    };
    const auto first = run();
    EXPECT_EQ(run(), first) << GetParam() << ": two runs from one seed went apart";
}

// A population a solver cannot draw from is refused by both run entry points with a setting error
// before anything is evaluated; the smallest it names is accepted, and so is every larger one.
TEST_P(AllSolvers, RefuseTooSmallPopulationsBeforeEvaluating) {
    int firstAccepted = 0;
    for (int NP = 1; NP <= 8; ++NP) {
        SCOPED_TRACE(GetParam() + ", population " + std::to_string(NP));
        for (bool withTask : {false, true}) {
            auto problem = MakeSphere(2);
            ISolverPtr solver = Create(GetParam(), problem);
            auto condition = std::make_shared<TGenerationTerminationCondition>(4);
            try {
                if (withTask)
                    solver->evolvePopulationWithTask(NP, 1, condition, nullptr, {});
                else
                    solver->evolvePopulation(NP, 1, condition, nullptr);
                if (firstAccepted == 0)
                    firstAccepted = NP;
                EXPECT_GT(problem->EvaluationCount(), 0);
            } catch (const ESolverSettingError& e) {
                EXPECT_EQ(firstAccepted, 0)
                    << "refused after accepting " << firstAccepted << ": " << e.what();
                EXPECT_EQ(problem->EvaluationCount(), 0) << "evaluated before refusing";
                if (const auto* small = dynamic_cast<const EPopulationTooSmall*>(&e)) {
                    EXPECT_GT(small->Minimum(), NP);
                    EXPECT_EQ(small->Given(), NP);
                    EXPECT_NE(std::string(e.what()).find(GetParam()), std::string::npos) << e.what();
                }
            }
        }
    }
    EXPECT_GT(firstAccepted, 0) << GetParam() << " refused every population up to 8";
    if (firstAccepted > 1) {
        // The minimum the refusal names is the size accepted first.
        auto problem = MakeSphere(2);
        try {
            Create(GetParam(), problem)
                ->evolvePopulation(firstAccepted - 1, 1, std::make_shared<TGenerationTerminationCondition>(2),
                                   nullptr);
        } catch (const EPopulationTooSmall& e) {
            EXPECT_EQ(e.Minimum(), firstAccepted);
        } catch (const ESolverSettingError&) {
        }
    }
}

// A condition that ends the run at generation 3 ends it there, for the loop of every solver.
TEST_P(AllSolvers, StopWhenTheConditionSaysSo) {
    class TStopAtThree : public ITerminationCondition {
      public:
        bool ShouldTerminate(const IPopulationDataPtr& data) override {
            ++asked;
            return data->GetGenerationNumber() >= 3;
        }
        int asked = 0;
    };
    auto problem = MakeSphere(3);
    ISolverPtr solver = Create(GetParam(), problem);
    TRunRecord record;
    auto observer = std::make_shared<TRecordingObserver>(record, problem);
    solver->addEvolutionObserver(observer);
    auto condition = std::make_shared<TStopAtThree>();
    ISolutionSetPtr result = solver->evolvePopulation(10, 2, condition, nullptr);
    EXPECT_EQ(record.generationNumbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(condition->asked, 3);
    ASSERT_TRUE(result);
    EXPECT_GT(result->GetSize(), 0);

    // Through the fit: the caller's stop request ends the run early and is reported.
    TFitDescription fit = KnownP3Fit(2);
    fit.SolverName = GetParam();
    fit.Seed = 1;
    int polls = 0;
    TFitHooks hooks;
    hooks.StopRequested = [&polls] { return ++polls >= 2; };
    const TFitResult stopped = FitCurve(fit, hooks);
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_EQ(stopped.Generations, 2);
}

// Seeded fits draw from a generator of their own: two at once on two threads give exactly what each
// gives alone.
TEST_P(AllSolvers, SeededFitsOnTwoThreadsAtOnceGiveTheirResultsAlone) {
    auto describe = [&](std::uint64_t seed) {
        TFitDescription fit = KnownP3Fit(2);
        fit.SolverName = GetParam();
        fit.Generations = 30;
        fit.Seed = seed;
        return fit;
    };
    RegisterSolvers();
    const TFitResult alone[2] = {FitCurve(describe(11)), FitCurve(describe(12))};
    TFitResult together[2];
    std::thread a([&] { together[0] = FitCurve(describe(11)); });
    std::thread b([&] { together[1] = FitCurve(describe(12)); });
    a.join();
    b.join();
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(together[k].Params.Ex, alone[k].Params.Ex) << "seed " << 11 + k;
        EXPECT_EQ(together[k].Params.Cv, alone[k].Params.Cv) << "seed " << 11 + k;
        EXPECT_EQ(together[k].Params.Cs_Cv, alone[k].Params.Cs_Cv) << "seed " << 11 + k;
        EXPECT_EQ(together[k].Objective, alone[k].Objective) << "seed " << 11 + k;
    }
}

// Seeded fits of the known sample, as the optimise command runs them (population 30, elite 10, started
// at (950, 0.3, 4)): under least squares the median fit over the seeds lands on the true parameters;
// under the other two criteria every fit improves on its start.
TEST_P(AllSolvers, FitTheKnownPearsonIIISample) {
    const TFitSettings settings = FitSettingsOf(GetParam());
    ExpectFitsOfAKnownP3Sample(GetParam(), settings.generations, settings.seeds);
}

INSTANTIATE_TEST_SUITE_P(Registry, AllSolvers, ::testing::ValuesIn(RegisteredSolverNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace tarn::testing
