// TmHarmonySearchSolver: local memories, the pitch rate schedule, triangle searches and the
// stagnation perturbation.
#include "solvers/mHarmonySearchSolver.h"

#include <cmath>

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;

class TTestablemHS : public TmHarmonySearchSolver {
  public:
    using TmHarmonySearchSolver::harmonyMemory;
    using TmHarmonySearchSolver::stagnationPerturbation;
    using TmHarmonySearchSolver::TmHarmonySearchSolver;
    std::vector<int> perturbedAt; // generation numbers of the perturbations
    bool recordOnly = false;
    int Failures() const { return nFailedBestEvolve; }
    void SetBest(const ISolutionPtr& s) { _gBestSolution = s; }

    void stagnationPerturbation(const ISolutionSetPtr& Q) override {
        perturbedAt.push_back(_currentGenerationIndex);
        if (!recordOnly)
            TmHarmonySearchSolver::stagnationPerturbation(Q);
    }
};

TEST(mHarmonySearchSolver, PropertiesHoldForAnyDraw) {
    // The step's NP harmonies, two triangle searches of one or two evaluations each, and (not within
    // these twelve generations) the perturbation; then the loop's NP re-evaluations.
    const int NP = 8;
    TRunSpec spec;
    ExpectPropertiesOverTable("TmHarmonySearchSolver", NP, 2, [](int k) { return k == 1 ? NP : -1; });
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        auto problem = MakeCurveLikeProblem();
        spec.PopulationSize = NP;
        spec.Generations = 20;
        spec.RandomSeed = seed;
        TRunRecord run = RunSolverByName("TmHarmonySearchSolver", problem, spec);
        for (std::size_t k = 1; k < run.evaluationsSoFar.size(); ++k) {
            const long long n = run.evaluationsSoFar[k] - run.evaluationsSoFar[k - 1];
            EXPECT_GE(n, 2 * NP + 2) << "generation " << k + 1;
            EXPECT_LE(n, 2 * NP + 4) << "generation " << k + 1;
        }
    }
}

TEST(mHarmonySearchSolver, SeededRunsReachASmallObjective) {
    ExpectSeededRunsReach("TmHarmonySearchSolver", 1e-3, 1e-6);
}

TEST(mHarmonySearchSolver, TiesChangeNothingBeforeTheStagnationLimit) {
    ExpectFlatProblemKeepsMembers("TmHarmonySearchSolver", 6, 2, 40);
}

TEST(mHarmonySearchSolver, MemoryOfTenWrapsAroundASmallPopulation) {
    auto problem = MakeSphere(1);
    ISolutionSetPtr P = EvaluatedSet(problem, {{0.0}, {1.0}, {2.0}, {3.0}});
    auto solver = std::make_shared<TTestablemHS>(problem);
    struct Row {
        int k;
        std::vector<int> members;
    };
    for (const Row& row : {Row{0, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}}, Row{3, {3, 0, 1, 2, 3, 0, 1, 2, 3, 0}}}) {
        ISolutionSetPtr M = solver->harmonyMemory(P, row.k);
        ASSERT_EQ(M->GetSize(), 10);
        for (int m = 0; m < 10; ++m)
            EXPECT_EQ(M->GetItems(m), P->GetItems(row.members[m])) << "k = " << row.k << ", entry " << m;
    }
}

TEST(mHarmonySearchSolver, PitchRateGrowsWithTheGeneration) {
    struct Row {
        int g;
        double par;
    };
    for (const Row& row :
         {Row{0, 0.3}, Row{1, 0.300138}, Row{2500, 0.645}, Row{5000, 0.99}, Row{20000, 0.99}})
        EXPECT_NEAR(TmHarmonySearchSolver::PitchAdjustRate(row.g), row.par, 1e-12) << "g = " << row.g;
}

TEST(mHarmonySearchSolver, PerturbationComesWithThe51stFailedStep) {
    // On a flat problem no step, harmony or triangle ever improves the best, so the counter climbs by
    // one per generation and the perturbation runs in generations 51 and 102.
    auto problem = MakeFlatProblem(2);
    auto solver = std::make_shared<TTestablemHS>(problem);
    solver->recordOnly = true;
    TRunSpec spec;
    spec.PopulationSize = 5;
    spec.Generations = 110;
    spec.RandomSeed = 9;
    RunSolver(solver, problem, spec);
    EXPECT_EQ(solver->perturbedAt, (std::vector<int>{51, 102}));
    EXPECT_EQ(solver->Failures(), 108 - 102);
}

TEST(mHarmonySearchSolver, PerturbationReseedsFromTheWeakerMemberAndLeavesTheBand) {
    SeedRandom(10);
    // Variable 0 has converged tightly on the best (spread and offset small: p near 1); variable 1 is
    // spread widely (p = 0). Re-seeded members are copies of the weaker member with only variable 0
    // pushed outside mean ± sd.
    auto problem = MakeShiftedSphere({-10.0, -10.0}, {10.0, 10.0}, {0.0, 0.0});
    std::vector<TDoubleVector> points;
    for (int i = 0; i < 12; ++i)
        points.push_back({0.01 * (i % 3), -8.0 + 1.5 * i});
    ISolutionSetPtr Q = EvaluatedSet(problem, points);
    auto solver = std::make_shared<TTestablemHS>(problem);
    solver->SetBest(MakeSolutionAt(problem, {0.0, 0.0}));
    std::vector<ISolutionPtr> before;
    for (int i = 0; i < Q->GetSize(); ++i)
        before.push_back(Q->GetItems(i));
    problem->ResetCounters();
    solver->stagnationPerturbation(Q);
    // Variable 0 holds 0, 0.01, 0.02 four times each: mean 0.01, sample sd sqrt(8e-4 / 11).
    const double mean0 = 0.01, sd0 = std::sqrt(8e-4 / 11.0);
    int replaced = 0, pushed = 0;
    double weaker1 = 0.0;
    for (int i = 0; i < Q->GetSize(); ++i) {
        if (Q->GetItems(i) == before[i])
            continue;
        const TDoubleVector& y = Q->GetItems(i)->GetDecisionVariables()->GetVariables();
        if (replaced++ == 0)
            weaker1 = y[1];
        EXPECT_EQ(y[1], weaker1) << "every re-seeded member copies the same member";
        const bool copied = y[0] == 0.0 || y[0] == 0.01 || y[0] == 0.02;
        if (!copied) {
            ++pushed;
            EXPECT_TRUE(y[0] < mean0 - sd0 || y[0] >= mean0 + sd0) << "inside the band: " << y[0];
            EXPECT_GE(y[0], -10.0);
            EXPECT_LT(y[0], 10.0);
        }
    }
    bool weakerIsAMember = false;
    for (const auto& x : points)
        weakerIsAMember |= x[1] == weaker1;
    EXPECT_TRUE(weakerIsAMember);
    EXPECT_EQ(problem->EvaluationCount(), replaced) << "each re-seeded member is evaluated once";
    EXPECT_GT(replaced, 2);
    EXPECT_GT(pushed, 0) << "p of variable 0 is about 0.98";
}

TEST(mHarmonySearchSolver, RefusesPopulationsTooSmallForTheTriangleSearch) {
    ExpectRefusedBeforeEvaluation<EPopulationTooSmall>("TmHarmonySearchSolver", 3, 1, "at least 4");
    // Seeds beyond the requested size count: four seeds make a workable population.
    auto problem = MakeSphere(2);
    TRunSpec spec;
    spec.PopulationSize = 2;
    spec.Generations = 5;
    spec.RandomSeed = 1;
    spec.Seeds = {{0.0, 0.0}, {1.0, 1.0}, {2.0, 2.0}, {3.0, 3.0}};
    ExpectSolverProperties(RunSolverByName("TmHarmonySearchSolver", problem, spec), spec);
}

} // namespace
} // namespace tarn
