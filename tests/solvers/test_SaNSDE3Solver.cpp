// TSaNSDE3Solver's own rules: fresh or remembered crossover masks, the roulette over remembered masks,
// and crossing exactly where the mask says.
#include <gtest/gtest.h>

#include <algorithm>

#include "SaNSDETestSupport.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/SaNSDE3Solver.h"

namespace tarn::testing {
namespace {

// Checks crossover by boolean masks, one per member, each either drawn afresh or copied from a
// mask that succeeded before. In a run the masks go round in a cycle: selectTrials stores the mask
// and gain of each winning trial, beforeGeneration hands out masks for the next step and empties
// that store, and nextGeneration crosses the variables whose entry is true. Each test enters the
// cycle at one point by writing the tables by hand, so a failure points to a single stage.
class TProbe : public TSaNSDEProbe<TSaNSDE3Solver> {
  public:
    using TSaNSDE3Solver::history_CR;
    using TSaNSDE3Solver::history_CRModel;
    using TSaNSDE3Solver::history_DF_CRModel;
    using TSaNSDE3Solver::pickCRModel;
    using TSaNSDE3Solver::usedCRModel;
    using TSaNSDE3Solver::usedCRs;
    using TSaNSDEProbe::TSaNSDEProbe;
};

// An empty mask counts as one that crosses nothing.
bool AnyTrue(const TBooleanVector& mask) {
    return std::find(mask.begin(), mask.end(), true) != mask.end();
}

struct TMaskBench {
    explicit TMaskBench(int NP, int D = 3) {
        problem = MakeSphere(D);
        probe = std::make_shared<TProbe>(problem, nullptr);
        population = MakePopulation(problem, RandomPoints(problem, NP));
        // No full run sets the best solution here, so the bench does it before a test calls
        // beforeGeneration.
        probe->_gBestSolution = population->GetItems(0)->Clone();
    }
    TTestProblemPtr problem;
    std::shared_ptr<TProbe> probe;
    ISolutionSetPtr population;
};

TEST(SaNSDE3SolverTest, FirstGenerationMasksAreAllFresh) {
    SeedRandom(41);
    TMaskBench bench(200);
    TProbe& p = *bench.probe;
    p.beforeGeneration(bench.population);
    ASSERT_EQ(p.usedCRModel.size(), 200u);
    // One variable in three is forced and the other two cross at about 0.618, so the expected
    // share is (1 + 2 * 0.618) / 3 = 0.745, in the middle of the limits below.
    int crossed = 0;
    for (const auto& mask : p.usedCRModel) {
        ASSERT_EQ(mask.size(), 3u);
        // A fresh mask always crosses its jr.
        EXPECT_TRUE(AnyTrue(mask));
        crossed += static_cast<int>(std::count(mask.begin(), mask.end(), true));
    }
    // Each variable is crossed with probability about CR (0.618), besides the forced jr.
    EXPECT_GT(crossed / 600.0, 0.65);
    EXPECT_LT(crossed / 600.0, 0.85);
}

TEST(SaNSDE3SolverTest, ASingleRememberedMaskIsCopiedByEveryMemberThatDoesNotDrawAFreshOne) {
    SeedRandom(42);
    TMaskBench bench(200);
    TProbe& p = *bench.probe;
    // This call gets the first generation, with its fresh masks, out of the way. The histories are
    // filled after it, since beforeGeneration empties them.
    p.beforeGeneration(bench.population);
    // A mask no fresh draw can produce: nothing crossed.
    p.history_CRModel = {TBooleanVector{false, false, false}};
    // With one remembered mask the roulette has a single outcome, so only the choice between fresh
    // and copied is left to chance.
    p.history_DF_CRModel = {2.0};
    p.beforeGeneration(bench.population);
    int copies = 0;
    for (const auto& mask : p.usedCRModel)
        copies += !AnyTrue(mask);
    // About half of the members draw U >= 0.5 and copy it.
    EXPECT_GT(copies, 70);
    // For 200 even chances the standard deviation is about 7, so the limits lie some four
    // deviations either side of 100.
    EXPECT_LT(copies, 130);
    EXPECT_TRUE(p.history_CRModel.empty());
    EXPECT_TRUE(p.history_DF_CRModel.empty());
    // Forgotten after one generation: the next masks are all fresh again.
    p.beforeGeneration(bench.population);
    for (const auto& mask : p.usedCRModel)
        EXPECT_TRUE(AnyTrue(mask));
}

TEST(SaNSDE3SolverTest, PickCRModelIsARouletteByGain) {
    struct Case {
        const char* what;
        std::vector<double> gains;
        std::vector<double> shares;
    };
    // Gains 1 and 3 add up to 4 and give shares of 0.25 and 0.75. Gains that sum to 0 cannot be
    // turned into shares by division, hence the uniform pick. With gains 1 and 0 the first mask
    // already covers the whole wheel.
    const Case cases[] = {
        {"by gain", {1.0, 3.0}, {0.25, 0.75}},
        {"gains summing to 0 pick uniformly", {0.0, 0.0, 0.0, 0.0}, {0.25, 0.25, 0.25, 0.25}},
        {"a zero gain after the whole share is never picked", {1.0, 0.0}, {1.0, 0.0}},
        {"a single mask", {0.5}, {1.0}},
    };
    for (const Case& c : cases) {
        SeedRandom(43);
        TMaskBench bench(6);
        TProbe& p = *bench.probe;
        p.history_DF_CRModel = c.gains;
        // The masks may be identical because only the picked index is examined; there must be one
        // for each gain.
        p.history_CRModel.assign(c.gains.size(), TBooleanVector{true, true, true});
        // With 20000 draws a share of 0.25 has a standard deviation of about 0.003, so the
        // tolerance of 0.015 is nearly five of them.
        const int draws = 20000;
        std::vector<int> counts(c.gains.size(), 0);
        for (int k = 0; k < draws; ++k) {
            const int pick = p.pickCRModel();
            ASSERT_GE(pick, 0) << c.what;
            ASSERT_LT(pick, static_cast<int>(c.gains.size())) << c.what;
            ++counts[pick];
        }
        for (std::size_t k = 0; k < counts.size(); ++k)
            EXPECT_NEAR(counts[k] / static_cast<double>(draws), c.shares[k], 0.015)
                << c.what << ", mask " << k;
    }
}

TEST(SaNSDE3SolverTest, TheStepCrossesExactlyWhereTheMaskHolds) {
    SeedRandom(44);
    TScriptedProblemPtr problem(TDoubleVector{0, 0, 0}, TDoubleVector{1, 1, 1});
    problem->fallback = 10.0; // every trial worse than its parent
    TProbe p(problem, nullptr);
    const int NP = 12;
    auto parents =
        MakePopulationWithFitness(problem, RandomPoints(problem, NP), std::vector<double>(NP, 1.0));
    p._gBestSolution = parents->GetItems(0)->Clone();
    p.beforeGeneration(parents);
    // The masks are written after beforeGeneration so that they are not drawn over. Member 0
    // crosses variables 0 and 2, while member 1 crosses none, which shows that the step forces no
    // variable of its own.
    for (int i = 0; i < NP; ++i)
        p.usedCRModel[i] = TBooleanVector{i % 2 == 0, false, i % 3 == 0};
    problem->evaluated.clear();
    p.nextGeneration(parents, 0);
    ASSERT_EQ(problem->evaluated.size(), static_cast<std::size_t>(NP));
    int kept = 0;
    for (int i = 0; i < NP; ++i) {
        const TDoubleVector& parent = VariablesOf(parents->GetItems(i));
        const TDoubleVector& trial = VariablesOf(problem->evaluated[i]);
        for (int j = 0; j < 3; ++j) {
            if (!p.usedCRModel[i][j]) {
                EXPECT_EQ(trial[j], parent[j]) << "member " << i << " variable " << j << " not crossed";
            } else {
                // The masks hold ten true entries in all: six for even members and four for
                // multiples of three.
                kept += trial[j] == parent[j];
            }
        }
    }
    // A crossed variable keeps the parent's value only when the rare 0.9999 gate fails.
    EXPECT_LE(kept, 1);
}

TEST(SaNSDE3SolverTest, ASuccessRemembersItsMaskAndGain) {
    TScriptedProblemPtr problem(TDoubleVector{0, 0}, TDoubleVector{1, 1});
    TProbe p(problem, nullptr);
    const std::vector<TDoubleVector> points = {{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}};
    auto parents = MakePopulationWithFitness(problem, points, {5, 5, 5});
    // The gains are 5 - 4.5 = 0.5 for member 0 and 5 - 1 = 4 for member 2; member 1 gets worse and
    // is left out of every history. The entries stay aligned, so index 1 means member 2 in all
    // four lists.
    auto trials = MakePopulationWithFitness(problem, points, {4.5, 6, 1});
    p._gBestSolution = parents->GetItems(0)->Clone();
    p.usedStrategy = {1, 1, 2};
    p.usedCRs = {0.1, 0.2, 0.3};
    p.usedCRModel = {{true, false}, {false, true}, {true, true}};
    p.selectTrials(parents, trials);
    EXPECT_EQ(p.history_CRModel, (std::vector<TBooleanVector>{{true, false}, {true, true}}));
    EXPECT_EQ(p.history_DF_CRModel, (std::vector<double>{0.5, 4.0}));
    EXPECT_EQ(p.history_CR, (std::vector<double>{0.1, 0.3}));
    EXPECT_EQ(p.history_DF, (std::vector<double>{0.5, 4.0}));
}

} // namespace
} // namespace tarn::testing
