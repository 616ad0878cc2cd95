// THarmonySearchSolver and the harmony composition it shares with the modified solver.
#include "solvers/HarmonySearchSolver.h"

#include <cmath>
#include <set>

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;

// Hands out candidates at a fixed point, so a variable that keeps the fresh value is recognisable.
class TFixedFactory : public TAbstractCandidateFactory {
  public:
    TFixedFactory(IProblemPtr problem, TDoubleVector x) : FProblem(std::move(problem)), FX(std::move(x)) {}
    ISolutionPtr generateRandomCandidate() override { return MakeSolutionAt(FProblem, FX); }

  private:
    IProblemPtr FProblem;
    TDoubleVector FX;
};

ISolutionSetPtr Memory(const IProblemPtr& problem, const std::vector<TDoubleVector>& points) {
    auto M = std::make_shared<TSolutionSet>();
    for (const auto& x : points)
        M->Add(MakeSolutionAt(problem, x));
    return M;
}

TEST(HarmonySearchSolver, PropertiesHoldForAnyDraw) {
    ExpectPropertiesOverTable("THarmonySearchSolver", 10, 2, EvaluationsPerGeneration(10, 20));
}

TEST(HarmonySearchSolver, SeededRunsReachASmallObjective) {
    ExpectSeededRunsReach("THarmonySearchSolver", 1e-3, 1e-3);
}

TEST(HarmonySearchSolver, ATieWithTheWorstMemberChangesNothing) {
    ExpectFlatProblemKeepsMembers("THarmonySearchSolver", 8, 2, 15);
}

TEST(HarmonyComposition, WhereEachVariableComesFrom) {
    SeedRandom(12);
    auto problem = MakeShiftedSphere({-10.0, -10.0}, {10.0, 10.0}, {0.0, 0.0});
    TFixedFactory fresh(problem, {7.5, -7.5});
    // Members hold distinct values; the last one is never drawn.
    ISolutionSetPtr M = Memory(problem, {{1.0, -1.0}, {2.0, -2.0}, {3.0, -3.0}, {4.0, -4.0}});
    struct Row {
        const char* what;
        harmony::TRates rates;
        std::set<double> allowed0, allowed1; // the values each variable may take; all of them must occur
    };
    const Row rows[] = {
        {"no memory consideration keeps the fresh value", {0.0, 1.0, false}, {7.5}, {-7.5}},
        {"memory without pitch adjustment takes a member's value, never the last",
         {1.0, 0.0, false},
         {1.0, 2.0, 3.0},
         {-1.0, -2.0, -3.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::set<double> seen0, seen1;
        for (int n = 0; n < 300; ++n) {
            ISolutionPtr h = harmony::Compose(*problem, fresh, *M, 2, row.rates);
            const TDoubleVector& x = h->GetDecisionVariables()->GetVariables();
            EXPECT_TRUE(row.allowed0.count(x[0])) << x[0];
            EXPECT_TRUE(row.allowed1.count(x[1])) << x[1];
            seen0.insert(x[0]);
            seen1.insert(x[1]);
            EXPECT_FALSE(h->GetEvaluated());
        }
        EXPECT_EQ(seen0, row.allowed0);
        EXPECT_EQ(seen1, row.allowed1);
    }
}

TEST(HarmonyComposition, PitchAdjustmentBetweenEqualValuesStillMovesAndIsClamped) {
    SeedRandom(13);
    auto problem = MakeShiftedSphere({0.0, 0.0}, {1.0, 1.0}, {0.5, 0.5});
    TFixedFactory fresh(problem, {0.5, 0.5});
    // Every member holds 0.3 in variable 0 and the upper bound 1 in variable 1.
    ISolutionSetPtr M = Memory(problem, {{0.3, 1.0}, {0.3, 1.0}, {0.3, 1.0}});
    bool above = false, below = false;
    for (int n = 0; n < 400; ++n) {
        ISolutionPtr h = harmony::Compose(*problem, fresh, *M, 2, {1.0, 1.0, false});
        const TDoubleVector& x = h->GetDecisionVariables()->GetVariables();
        EXPECT_LE(std::fabs(x[0] - 0.3), 0.001 + 1e-15);
        EXPECT_NE(x[0], 0.3);
        above |= x[0] > 0.3;
        below |= x[0] < 0.3;
        EXPECT_LE(x[1], 1.0);
        EXPECT_GE(x[1], 0.999 - 1e-15);
    }
    EXPECT_TRUE(above && below) << "the step goes both ways";
}

TEST(HarmonyComposition, DrawnPitchRateStaysWithinItsRange) {
    // With a drawn rate between 0.3 and 0.99 some but not all variables taken from the memory are
    // adjusted; members far apart make an adjustment visible.
    SeedRandom(14);
    auto problem = MakeShiftedSphere({-100.0}, {100.0}, {0.0});
    TFixedFactory fresh(problem, {50.0});
    ISolutionSetPtr M = Memory(problem, {{-10.0}, {10.0}, {0.0}});
    int adjusted = 0;
    const int n = 4000;
    for (int k = 0; k < n; ++k) {
        const double x = harmony::Compose(*problem, fresh, *M, 1, {1.0, 0.0, true})
                             ->GetDecisionVariables()
                             ->GetVariables()[0];
        adjusted += x != -10.0 && x != 10.0;
    }
    // The mean rate is 0.645; half the adjustments pair a member with itself and move it by up to
    // ±0.001, which still counts as adjusted.
    EXPECT_GT(adjusted, n * 0.55);
    EXPECT_LT(adjusted, n * 0.74);
}

} // namespace
} // namespace tarn
