// TSRESSolver: parents for small populations, differential variation, bound redraws, step-size caps
// and the stochastic ranking.
#include "solvers/SRESSolver.h"

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;

// Tests drive the solver one generation at a time through a subclass that opens inherited members,
// and through complete runs for the properties that hold in any run. A single-step test evaluates
// a population, calls setUp with its size, sets the best solution by hand and only then calls
// nextGeneration. HugeSteps comes after setUp, because it overwrites the step-size rows and caps
// that exist at that moment. It makes the random mutations predictable, so that inheritance from
// the ranked parents can be compared exactly.
class TTestableSRES : public TSRESSolver {
  public:
    using TSRESSolver::nextGeneration;
    using TSRESSolver::setUp;
    using TSRESSolver::stochasticRanking;
    using TSRESSolver::TSRESSolver;
    void SetBest(const ISolutionPtr& s) { _gBestSolution = s; }
    ISolutionPtr Best() const { return _gBestSolution; }
    // Step sizes so large that every mutation leaves the bounds.
    void HugeSteps() {
        // The caps are raised as well: a step size cut back to its old cap could land inside the
        // bounds, and the expected values would then depend on the draw.
        for (double& s : spb)
            s = 1e12;
        for (auto& row : sigma)
            for (double& s : row)
                s = 1e12;
    }
    const std::vector<TDoubleVector>& Sigma() const { return sigma; }
    const TDoubleVector& Cap() const { return spb; }
    int Parents() const { return miu; }
};

const TDoubleVector& Vars(const ISolutionPtr& s) {
    return s->GetDecisionVariables()->GetVariables();
}

TEST(SRESSolver, PropertiesHoldForAnyDraw) {
    // Sizes 15 and 5 give 3 parents and 1, so the generation is run both with and without a second
    // parent to take a difference from.
    ExpectPropertiesOverTable("TSRESSolver", 15, 2, EvaluationsPerGeneration(15, 15));
    ExpectPropertiesOverTable("TSRESSolver", 5, 2, EvaluationsPerGeneration(5, 5));
}

TEST(SRESSolver, SeededRunsReachASmallObjective) {
    ExpectSeededRunsReach("TSRESSolver", 0.2, 1e-2);
}

TEST(SRESSolver, ParentCountIsASeventhRoundedUp) {
    struct Row {
        int size, parents;
    };
    // The sizes lie around multiples of seven: 7 / 7 gives 1, 8 / 7 rounds up to 2, and 30 / 7 =
    // 4.29 rounds up to 5. An empty population still gets one parent.
    for (const Row& row : {Row{1, 1}, Row{7, 1}, Row{8, 2}, Row{14, 2}, Row{15, 3}, Row{30, 5}, Row{0, 1}})
        EXPECT_EQ(TSRESSolver::ParentCount(row.size), row.parents) << "population " << row.size;
}

// Members around the sphere's optimum (1, 2), listed out of rank order; the two best are (1, 2) and
// (1.5, 2.5).
const std::vector<TDoubleVector> kMembers = {{3.0, -1.0}, {1.5, 2.5}, {-2.0, 4.0}, {1.0, 2.0},
                                             {4.0, 4.0},  {0.0, 0.0}, {-1.0, 3.0}, {2.5, 0.5}};

TEST(SRESSolver, WithOneParentEveryMemberDescendsFromTheBest) {
    auto problem = MakeSphere(2);
    SeedRandom(21);
    // An eighth member would raise the parent count to 2. The optimum (1, 2) stands at index 3, so
    // it is still among these seven.
    std::vector<TDoubleVector> seven(kMembers.begin(), kMembers.begin() + 7);
    ISolutionSetPtr P = EvaluatedSet(problem, seven);
    auto solver = std::make_shared<TTestableSRES>(problem);
    solver->setUp(7, 7);
    ASSERT_EQ(solver->Parents(), 1);
    // The best starts at (3, -1), a squared distance of 4 + 9 = 13 from the optimum, so the last
    // check passes only if nextGeneration replaces it.
    solver->SetBest(P->GetItems(0)->Clone());
    solver->HugeSteps();
    // Every mutation leaves the box for all ten redraws, so every member takes its parent's value.
    ISolutionSetPtr Q = solver->nextGeneration(P, 0);
    ASSERT_EQ(Q->GetSize(), 7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(Vars(Q->GetItems(k)), (TDoubleVector{1.0, 2.0})) << "member " << k;
    EXPECT_EQ(Vars(solver->Best()), (TDoubleVector{1.0, 2.0}))
        << "the better top-ranked member became the best";
}

// Eight members give two parents, the smallest count that allows a difference between ranked
// parents.
TEST(SRESSolver, WithTwoParentsMemberZeroTakesTheDifferentialVariation) {
    auto problem = MakeSphere(2);
    SeedRandom(22);
    ISolutionSetPtr P = EvaluatedSet(problem, kMembers);
    auto solver = std::make_shared<TTestableSRES>(problem);
    solver->setUp(8, 8);
    ASSERT_EQ(solver->Parents(), 2);
    solver->SetBest(P->GetItems(0)->Clone());
    // With every mutation thrown back to its parent, the values 0.575 and 1.575 of member 0 can
    // come only from the differential formula.
    solver->HugeSteps();
    ISolutionSetPtr Q = solver->nextGeneration(P, 0);
    ASSERT_EQ(Q->GetSize(), 8);
    // X0 + 0.85 (X0 - X1) with X0 = (1, 2), X1 = (1.5, 2.5).
    EXPECT_NEAR(Vars(Q->GetItems(0))[0], 1.0 - 0.85 * 0.5, 1e-15);
    EXPECT_NEAR(Vars(Q->GetItems(0))[1], 2.0 - 0.85 * 0.5, 1e-15);
    // The others are mutated (here: fall back to the parent) from the two best, cyclically.
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(Vars(Q->GetItems(k)), k % 2 == 0 ? (TDoubleVector{1.0, 2.0}) : (TDoubleVector{1.5, 2.5}))
            << "member " << k;
}

TEST(SRESSolver, StepSizesStayBelowTheirCapAndValuesWithinBounds) {
    // The ranges are 1, 2 and 990 wide, so a cap or bound applied to the wrong variable would
    // show.
    auto problem = MakeShiftedSphere({0.0, -1.0, 10.0}, {1.0, 1.0, 1000.0}, {0.5, 0.0, 500.0});
    SeedRandom(23);
    auto solver = std::make_shared<TTestableSRES>(problem);
    ISolutionSetPtr P = EvaluatedSet(problem, {{0.1, 0.2, 20.0},
                                               {0.9, -0.9, 900.0},
                                               {0.5, 0.5, 400.0},
                                               {0.2, 0.0, 600.0},
                                               {0.7, 0.3, 100.0},
                                               {0.3, -0.3, 300.0},
                                               {0.6, 0.9, 800.0},
                                               {0.4, -0.5, 500.0},
                                               {0.8, 0.1, 50.0}});
    solver->setUp(9, 9);
    solver->SetBest(P->GetItems(0)->Clone());
    // A cap is the width of the variable's range over the root of the number of variables: (1000 -
    // 10) / 1.732 is about 571.6.
    EXPECT_NEAR(solver->Cap()[2], 990.0 / std::sqrt(3.0), 1e-9);
    for (int generation = 0; generation < 30; ++generation) {
        ISolutionSetPtr Q = solver->nextGeneration(P, 0);
        for (int k = 0; k < Q->GetSize(); ++k) {
            const TDoubleVector& x = Vars(Q->GetItems(k));
            for (int j = 0; j < 3; ++j) {
                // The cap itself may be reached, but 0 may not: a variable with a zero step size
                // would no longer be mutated.
                EXPECT_LE(solver->Sigma()[k][j], solver->Cap()[j]) << "member " << k << ", variable " << j;
                EXPECT_GT(solver->Sigma()[k][j], 0.0);
                EXPECT_GE(x[j], problem->GetLowerLimit(j));
                EXPECT_LE(x[j], problem->GetUpperLimit(j));
            }
        }
        // The test acts as the main loop here: the children become the next parents and get their
        // fitness before the following call ranks them.
        P = Q;
        for (int k = 0; k < P->GetSize(); ++k)
            problem->Evaluate(P->GetItems(k));
    }
}

TEST(SRESSolver, RankingWithoutConstraintsIsAStableSortByFitness) {
    auto problem = MakeSphere(1);
    auto solver = std::make_shared<TTestableSRES>(problem);
    struct Row {
        std::vector<double> fitness;
        std::vector<int> ranks;
    };
    // The result lists member indices from best to worst, not the rank of each member. For fitness
    // 3, 1, 2, 1 members 1 and 3 tie at the front and keep their order, which gives 1, 3, 2, 0.
    const Row rows[] = {
        {{3.0, 1.0, 2.0, 1.0}, {1, 3, 2, 0}},
        {{5.0}, {0}},
        {{2.0, 2.0, 2.0}, {0, 1, 2}},
        {{4.0, 3.0, 2.0, 1.0, 0.0}, {4, 3, 2, 1, 0}},
    };
    for (const Row& row : rows) {
        auto S = std::make_shared<TSolutionSet>();
        for (double f : row.fitness) {
            // All members sit at the same point and get their fitness by hand, so nothing else can
            // tell them apart.
            ISolutionPtr s = MakeSolutionAt(problem, {0.0});
            s->SetFitness(f);
            S->Add(s);
        }
        std::vector<int> ranks;
        solver->stochasticRanking(*S, ranks, 0.3);
        EXPECT_EQ(ranks, row.ranks) << "first fitness " << row.fitness[0];
    }
}

TEST(SRESSolver, MoreSeedsThanRequestedGetStepSizesOfTheirOwn) {
    auto problem = MakeSphere(2);
    TRunSpec spec;
    // Ten seeds outnumber the requested three, so the population has ten members. Step sizes
    // allotted for the request alone would leave members 3 to 9 without a row.
    spec.PopulationSize = 3;
    spec.Generations = 8;
    spec.RandomSeed = 24;
    for (int i = 0; i < 10; ++i)
        spec.Seeds.push_back({-4.0 + 0.5 * i, 4.0 - 0.5 * i});
    TRunRecord run = RunSolverByName("TSRESSolver", problem, spec);
    ExpectSolverProperties(run, spec, EvaluationsPerGeneration(10, 10));
    EXPECT_EQ(run.result->GetSize(), 10);
}

TEST(SRESSolver, TheTaskDrivenRunSetsUpItsParentsToo) {
    // The task path goes through the shared loop; its first generation used to divide by a parent
    // count of 0.
    for (int population : {15, 5}) {
        SCOPED_TRACE(population);
        auto problem = MakeSphere(2);
        auto solver = std::make_shared<TTestableSRES>(problem);
        int generations = 0;
        // The test never calls setUp, so the parent count read afterwards, 3 for 15 members and 1
        // for 5, must come from the run itself.
        const ISolutionSetPtr result = solver->evolvePopulationWithTask(
            population, 2, std::make_shared<TGenerationTerminationCondition>(6), nullptr,
            [&generations](int, const IPopulationDataPtr&) { ++generations; });
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetSize(), population);
        EXPECT_EQ(solver->Parents(), TSRESSolver::ParentCount(population));
        EXPECT_GT(generations, 0);
        // More evaluations than members means that the run went beyond its initial population.
        EXPECT_GT(problem->EvaluationCount(), population);
    }
}

} // namespace
} // namespace tarn
