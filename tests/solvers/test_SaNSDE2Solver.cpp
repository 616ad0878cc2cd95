// TSaNSDE2Solver's own rules: one rate per member and variable, one learned mean per variable.
#include <gtest/gtest.h>

#include "SaNSDETestSupport.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/SaNSDE2Solver.h"

namespace tarn::testing {
namespace {

// Checks the crossover rates that are kept as a table, one row per member and one column per
// variable, with a learned mean for each column. Two tests call beforeGeneration and
// afterGeneration in pairs without a step between them, which moves the schedule on while the
// tables stay readable and writable. The other two overwrite the rates and run nextGeneration or
// selectTrials directly. Each test first sets the best solution by hand, as no full run does it.
class TProbe : public TSaNSDEProbe<TSaNSDE2Solver> {
  public:
    using TSaNSDE2Solver::CRm;
    using TSaNSDE2Solver::history_CR;
    using TSaNSDE2Solver::usedCRs;
    using TSaNSDEProbe::TSaNSDEProbe;
};

TEST(SaNSDE2SolverTest, EveryMemberDrawsARatePerVariableEveryFifthGeneration) {
    SeedRandom(31);
    auto problem = MakeSphere(3);
    TProbe p(problem, nullptr);
    auto population = MakePopulation(problem, RandomPoints(problem, 30));
    p._gBestSolution = population->GetItems(0)->Clone();
    std::vector<std::vector<double>> previous;
    for (int g = 1; g <= 11; ++g) {
        p.beforeGeneration(population);
        p.afterGeneration(population);
        // No step is run, so no success is ever recorded and the means keep their starting value
        // exactly.
        ASSERT_EQ(p.CRm, (std::vector<double>{0.618, 0.618, 0.618}));
        ASSERT_EQ(p.usedCRs.size(), 30u);
        for (const auto& row : p.usedCRs) {
            ASSERT_EQ(row.size(), 3u);
            for (double cr : row) {
                EXPECT_GE(cr, 0.001);
                EXPECT_LE(cr, 0.999);
            }
        }
        // The condition holds for generations 1, 6 and 11. In the first one the table differs from
        // the still empty previous one; in between, the rates must be carried over unchanged.
        EXPECT_EQ(p.usedCRs != previous, g % 5 == 1) << "generation " << g;
        previous = p.usedCRs;
    }
    // Rates of one member differ between variables: they are separate draws.
    EXPECT_NE(p.usedCRs[0][0], p.usedCRs[0][1]);
}

TEST(SaNSDE2SolverTest, EachVariableLearnsItsOwnMeanFromTheSuccessfulRateVectors) {
    SeedRandom(32);
    auto problem = MakeSphere(3);
    TProbe p(problem, nullptr);
    auto population = MakePopulation(problem, RandomPoints(problem, 8));
    p._gBestSolution = population->GetItems(0)->Clone();
    for (int g = 1; g <= 24; ++g) {
        p.beforeGeneration(population);
        p.afterGeneration(population);
    }
    // Gains 1 and 3 weigh the two rows by 0.25 and 0.75. Variable 0 learns 0.05 + 0.6 = 0.65;
    // variable 1 gets 0.225 + 0.075 = 0.3, which is raised to 1/3.
    p.history_CR = {{0.2, 0.9, 0.5}, {0.8, 0.1, 0.5}};
    p.history_DF = {1.0, 3.0};
    p.beforeGeneration(population);
    p.afterGeneration(population);
    ASSERT_EQ(p.CRm.size(), 3u);
    EXPECT_NEAR(p.CRm[0], 0.25 * 0.2 + 0.75 * 0.8, 1e-15);
    EXPECT_NEAR(p.CRm[1], 1.0 / 3.0, 1e-15); // 0.3 lies below 1 / D
    EXPECT_NEAR(p.CRm[2], 0.5, 1e-15);
    // The histories are emptied once used, so a success does not count again in a later mean.
    EXPECT_TRUE(p.history_CR.empty());
    EXPECT_TRUE(p.history_DF.empty());
}

TEST(SaNSDE2SolverTest, TheStepTestsEachVariableAgainstItsOwnRate) {
    SeedRandom(33);
    TScriptedProblemPtr problem(TDoubleVector{0, 0, 0}, TDoubleVector{1, 1, 1});
    // Parents have fitness 1, so every trial loses and each parent can still be compared with its
    // trial.
    problem->fallback = 10.0;
    TProbe p(problem, nullptr);
    const int NP = 200;
    auto parents =
        MakePopulationWithFitness(problem, RandomPoints(problem, NP), std::vector<double>(NP, 1.0));
    p._gBestSolution = parents->GetItems(0)->Clone();
    p.beforeGeneration(parents);
    // The rates are replaced only after beforeGeneration, which would otherwise draw over them.
    for (auto& row : p.usedCRs)
        row = {0.001, 0.999, 0.001};
    problem->evaluated.clear();
    p.nextGeneration(parents, 0);
    int changed[3] = {0, 0, 0};
    for (int i = 0; i < NP; ++i)
        for (int j = 0; j < 3; ++j)
            changed[j] += VariablesOf(problem->evaluated[i])[j] != VariablesOf(parents->GetItems(i))[j];
    // jrand lies in 0 .. D - 2: variable 0 is forced about half the time, variable 2 never.
    EXPECT_GT(changed[0], NP * 0.35);
    EXPECT_LT(changed[0], NP * 0.65);
    // At a rate of 0.999 about 0.2 of 200 members miss the crossing, so two leave ample room.
    EXPECT_GE(changed[1], NP - 2);
    EXPECT_LE(changed[2], 2);
}

TEST(SaNSDE2SolverTest, ASuccessBooksTheMembersWholeRateVector) {
    TScriptedProblemPtr problem(TDoubleVector{0, 0}, TDoubleVector{1, 1});
    TProbe p(problem, nullptr);
    const std::vector<TDoubleVector> points = {{0.1, 0.1}, {0.2, 0.2}};
    auto parents = MakePopulationWithFitness(problem, points, {5, 5});
    // Member 0 gets worse, from 5 to 7, and books nothing. Member 1 improves from 5 to 2, which
    // books its row and a gain of 3.
    auto trials = MakePopulationWithFitness(problem, points, {7, 2});
    p._gBestSolution = parents->GetItems(0)->Clone();
    p.usedStrategy = {1, 2};
    p.usedCRs = {{0.1, 0.2}, {0.3, 0.4}};
    p.selectTrials(parents, trials);
    ASSERT_EQ(p.history_CR.size(), 1u);
    EXPECT_EQ(p.history_CR[0], (std::vector<double>{0.3, 0.4}));
    EXPECT_EQ(p.history_DF, (std::vector<double>{3.0}));
}

} // namespace
} // namespace tarn::testing
