// TCODEQSolver and TChaos: the map, the extra solution, immediate replacement and the minimum size.
#include "solvers/CODEQSolver.h"

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;

TEST(Chaos, MapBranchesOnTheBreakPoint) {
    struct Row {
        double c, p, next;
    };
    const Row rows[] = {
        {0.15, 0.3, 0.5}, // below the break point: c / p
        {0.3, 0.3, 1.0},  // at the break point: the second branch, (1 - c) / (1 - p)
        {0.65, 0.3, 0.5}, // above: (1 - 0.65) / 0.7
        {0.0, 0.5, 0.0},  // 0 stays 0
        {1.0, 0.5, 0.0},  // 1 maps to 0
    };
    for (const Row& row : rows) {
        TChaos chaos(row.c, row.p);
        const double next = chaos.NextChaos();
        // The tolerance absorbs rounding in the division: (1 - 0.65) / 0.7 need not come out as
        // exactly 0.5 in binary.
        EXPECT_NEAR(next, row.next, 1e-15) << "c = " << row.c << ", p = " << row.p;
        EXPECT_EQ(chaos.State(), next) << "the state advances to the value returned";
    }
}

TEST(Chaos, StaysInTheUnitIntervalAndRefusesADegenerateBreakPoint) {
    SeedRandom(41);
    for (int n = 0; n < 200; ++n) {
        // The default constructor draws both the break point and the starting state, so each pass
        // tests a different map.
        TChaos chaos;
        EXPECT_GT(chaos.BreakPoint(), 0.0);
        EXPECT_LT(chaos.BreakPoint(), 1.0);
        EXPECT_GE(chaos.State(), 0.0);
        EXPECT_LT(chaos.State(), 1.0);
        for (int k = 0; k < 50; ++k) {
            const double c = chaos.NextChaos();
            ASSERT_GE(c, 0.0);
            // The upper bound is closed here, unlike for the starting state, because a state equal
            // to the break point maps to exactly 1.
            ASSERT_LE(c, 1.0);
        }
    }
    // A break point of 0 or 1 would make one branch divide by zero: c / p or (1 - c) / (1 - p).
    EXPECT_THROW(TChaos(0.5, 0.0), std::invalid_argument);
    EXPECT_THROW(TChaos(0.5, 1.0), std::invalid_argument);
}

TEST(CODEQSolver, PropertiesHoldForAnyDraw) {
    // NP trials and the extra solution in the step, then the loop's NP re-evaluations.
    ExpectPropertiesOverTable("TCODEQSolver", 10, 2, EvaluationsPerGeneration(10, 21));
    // Four is the smallest population accepted: 4 trials, 1 extra solution and 4 re-evaluations
    // give 9, after a first generation of 4.
    ExpectPropertiesOverTable("TCODEQSolver", 4, 2, EvaluationsPerGeneration(4, 9));
}

TEST(CODEQSolver, SeededRunsReachASmallObjective) {
    ExpectSeededRunsReach("TCODEQSolver", 1e-2, 1e-4);
}

TEST(CODEQSolver, TiesReplaceNeitherParentNorWorst) {
    // The six starting members are distinct, so any replacement on equal fitness would show up in
    // the sorted comparison.
    ExpectFlatProblemKeepsMembers("TCODEQSolver", 6, 2, 25);
}

// Lets a test call a single step outside a run; the test must then set the best-so-far itself
// before the first call.
class TTestableCODEQ : public TCODEQSolver {
  public:
    using TCODEQSolver::nextGeneration;
    using TCODEQSolver::TCODEQSolver;
    void SetBest(const ISolutionPtr& s) { _gBestSolution = s; }
    ISolutionPtr Best() const { return _gBestSolution; }
};

TEST(CODEQSolver, MembersOnlyImproveInPlaceAndTheBestFollows) {
    SeedRandom(42);
    auto problem = MakeSphere(3);
    auto P = std::make_shared<TSolutionSet>();
    for (int i = 0; i < 8; ++i) {
        ISolutionPtr s = MakeSolutionAt(problem, {-4.0 + i, 4.0 - i, 0.5 * i - 2.0});
        problem->Evaluate(s);
        P->Add(s);
    }
    auto solver = std::make_shared<TTestableCODEQ>(problem);
    solver->SetBest(P->GetItems(0)->Clone());
    for (int round = 0; round < 20; ++round) {
        // Fitness values are copied out as numbers because the step changes P itself, leaving no
        // older population to compare with.
        std::vector<double> before;
        for (int i = 0; i < P->GetSize(); ++i)
            before.push_back(P->GetItems(i)->GetFitness());
        // Clearing the count each round also drops the 8 evaluations made while building P, so 8
        // trials plus 1 extra solution must give exactly 9.
        problem->ResetCounters();
        ISolutionSetPtr Q = solver->nextGeneration(P, 0);
        EXPECT_EQ(Q, P) << "the step works in place";
        EXPECT_EQ(problem->EvaluationCount(), 9) << "NP trials and the extra solution";
        // Starting from the old fitness of member 0 is harmless: that member cannot get worse, so
        // the loop still ends at the lowest current fitness.
        double lowest = before[0];
        for (int i = 0; i < P->GetSize(); ++i) {
            EXPECT_LE(P->GetItems(i)->GetFitness(), before[i]) << "member " << i << " got worse";
            lowest = std::min(lowest, P->GetItems(i)->GetFitness());
        }
        EXPECT_LE(solver->Best()->GetFitness(), lowest) << "the best-so-far follows every improvement";
    }
}

TEST(CODEQSolver, RefusesPopulationsTooSmallForItsDonors) {
    // Three is one below the limit; an error of another type would escape the helper's catch and
    // fail the test.
    ExpectRefusedBeforeEvaluation<EPopulationTooSmall>("TCODEQSolver", 3, 1, "at least 4");
    ExpectRefusedBeforeEvaluation<EPopulationTooSmall>("TCODEQSolver", 1, 1, "at least 4");
}

} // namespace
} // namespace tarn
