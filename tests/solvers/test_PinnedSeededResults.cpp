// Seeded results of every registered solver, pinned to the last bit: a fit of the known Pearson III
// sample and a run on the sphere, per solver and seed. They guard the order of the random draws and
// every constant of the algorithms, which the property tests cannot see (a solver that drew K before
// F, or one parameter per member instead of per generation, would still pass those).
//
// The table changes only on purpose. After a deliberate change of an algorithm, print the new rows with
//   TARN_RECORD_PINNED=1 build/bin/tests_solvers --gtest_filter='PinnedSeededResults.*'
// and replace PinnedSeededResults.inc with them, saying in the commit why the results moved.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SolverChecks.h"
#include "fitting/FitDescription.h"
#include "support/FitSamples.h"

namespace tarn {
namespace {

using namespace tarn::testing;

struct TPinnedRow {
    const char* Solver;
    int Seed;
    // The fit: parameters as the objective rounds them, the objective and the evaluations.
    double Ex, Cv, Cs_Cv, Objective;
    long long Evaluations;
    // The sphere run: the best fitness of the final population and its variables.
    double SphereBest, X0, X1, X2;
};

const TPinnedRow kPinned[] = {
#include "PinnedSeededResults.inc"
};

constexpr int kSeeds[] = {1, 7};

TPinnedRow PinnedRun(const std::string& solver, int seed) {
    TPinnedRow row{};
    row.Seed = seed;
    TFitDescription description = KnownP3Fit(2);
    description.SolverName = solver;
    description.Generations = 30;
    description.Seed = static_cast<std::uint64_t>(seed);
    const TFitResult fit = FitCurve(description);
    row.Ex = fit.Params.Ex, row.Cv = fit.Params.Cv, row.Cs_Cv = fit.Params.Cs_Cv,
    row.Objective = fit.Objective;
    row.Evaluations = fit.Evaluations;

    auto sphere = MakeSphere(3);
    TRunSpec spec;
    spec.PopulationSize = 12;
    spec.EliteCount = 3;
    spec.Generations = 8;
    spec.RandomSeed = static_cast<std::uint64_t>(seed) + 100;
    spec.Seeds = {{-4.0, -4.0, -4.0}};
    const TRunRecord run = RunSolverByName(solver, sphere, spec);
    int best = 0;
    for (int i = 1; i < run.result->GetSize(); ++i)
        if (run.result->GetItems(i)->GetFitness() < run.result->GetItems(best)->GetFitness())
            best = i;
    const TDoubleVector& x = run.result->GetItems(best)->GetDecisionVariables()->GetVariables();
    row.SphereBest = run.result->GetItems(best)->GetFitness();
    row.X0 = x[0], row.X1 = x[1], row.X2 = x[2];
    return row;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PinnedSeededResults, EveryRegisteredSolverGivesItsPinnedResultsToTheLastBit) {
    RegisterSolvers();
    const bool record = std::getenv("TARN_RECORD_PINNED") != nullptr;
    int compared = 0;
    for (const std::string& solver : ClassRegistry().ClassNames()) {
        for (int seed : kSeeds) {
            const TPinnedRow got = PinnedRun(solver, seed);
            if (record) {
                std::printf("    {\"%s\", %d, %a, %a, %a, %a, %lld, %a, %a, %a, %a},\n", solver.c_str(), seed,
                            got.Ex, got.Cv, got.Cs_Cv, got.Objective, got.Evaluations, got.SphereBest, got.X0,
                            got.X1, got.X2);
                continue;
            }
            const TPinnedRow* pinned = nullptr;
            for (const TPinnedRow& row : kPinned)
                if (solver == row.Solver && seed == row.Seed)
                    pinned = &row;
            // A newly registered solver must be added to the table (see the comment at the top).
            ASSERT_NE(pinned, nullptr) << solver << " seed " << seed << " has no pinned row";
            SCOPED_TRACE(solver + " seed " + std::to_string(seed));
            const std::pair<double, double> values[] = {{got.Ex, pinned->Ex},
                                                        {got.Cv, pinned->Cv},
                                                        {got.Cs_Cv, pinned->Cs_Cv},
                                                        {got.Objective, pinned->Objective},
                                                        {got.SphereBest, pinned->SphereBest},
                                                        {got.X0, pinned->X0},
                                                        {got.X1, pinned->X1},
                                                        {got.X2, pinned->X2}};
            for (const auto& [a, b] : values)
                EXPECT_TRUE(SameBits(a, b)) << a << " vs pinned " << b;
            EXPECT_EQ(got.Evaluations, pinned->Evaluations);
            ++compared;
        }
    }
    if (!record) {
        EXPECT_EQ(compared, static_cast<int>(std::size(kPinned)))
            << "pinned rows of solvers no longer registered";
    }
}

} // namespace
} // namespace tarn
