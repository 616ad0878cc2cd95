// TQPSOSolver: its second population, the spread fallback on a personal best, and in-place replacement.
#include "solvers/QPSOSolver.h"

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;

class TTestableQPSO : public TQPSOSolver {
  public:
    using TQPSOSolver::beforeGeneration;
    using TQPSOSolver::nextGeneration;
    using TQPSOSolver::TQPSOSolver;
    ISolutionPtr Best() const { return _gBestSolution; }
    void SetBest(const ISolutionPtr& s) { _gBestSolution = s; }
    ISolutionSetPtr PersonalBests() const { return _pBestSolutionSet; }
    void SetPersonalBests(const ISolutionSetPtr& set) { _pBestSolutionSet = set; }
};

TEST(QPSOSolver, PropertiesHoldForAnyDraw) {
    // Generation 2 also pays for the second population (NP) besides the step's NP trials and the
    // loop's NP re-evaluations.
    const int NP = 9;
    ExpectPropertiesOverTable("TQPSOSolver", NP, 2, [NP](int k) {
        return k == 1 ? NP : k == 2 ? 3 * NP : 2 * NP;
    });
}

TEST(QPSOSolver, SeededRunsReachASmallObjective) {
    ExpectSeededRunsReach("TQPSOSolver", 5e-2, 1e-3);
}

TEST(QPSOSolver, FirstCallMakesAnEvaluatedSecondPopulationAndTheSeedTheBest) {
    SeedRandom(5);
    auto problem = MakeSphere(2);
    auto P = std::make_shared<TSolutionSet>();
    for (const TDoubleVector& x :
         {TDoubleVector{3.0, 3.0}, TDoubleVector{1.0, 2.0}, TDoubleVector{0.0, 0.0}}) {
        ISolutionPtr s = MakeSolutionAt(problem, x);
        problem->Evaluate(s);
        P->Add(s);
    }
    auto solver = std::make_shared<TTestableQPSO>(problem);
    problem->ResetCounters();
    solver->beforeGeneration(P);
    EXPECT_EQ(problem->EvaluationCount(), 3);
    ASSERT_EQ(solver->PersonalBests()->GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(solver->PersonalBests()->GetItems(i), P->GetItems(i)) << "an independent population";
    EXPECT_EQ(solver->Best(), P->GetItems(0)) << "member 0 itself, although member 1 is the optimum";
    solver->beforeGeneration(P);
    EXPECT_EQ(problem->EvaluationCount(), 3) << "later calls do nothing";
}

TEST(QPSOSolver, AMemberOnItsPersonalBestSpreadsOverAFractionOfTheRange) {
    SeedRandom(6);
    auto problem = MakeSphere(2);
    // c is the optimum, so no trial improves a personal best or the best: all of them stay on c.
    const TDoubleVector c{1.0, 2.0};
    auto P = std::make_shared<TSolutionSet>();
    auto personal = std::make_shared<TSolutionSet>();
    for (int i = 0; i < 40; ++i) {
        ISolutionPtr s = MakeSolutionAt(problem, c);
        problem->Evaluate(s);
        P->Add(s);
        personal->Add(s->Clone());
    }
    auto solver = std::make_shared<TTestableQPSO>(problem);
    solver->SetPersonalBests(personal);
    solver->SetBest(P->GetItems(0)->Clone());
    // Member, personal best and best coincide: without the fallback every trial would sit on c.
    solver->nextGeneration(P, 0);
    int moved = 0;
    for (int i = 0; i < P->GetSize(); ++i) {
        const TDoubleVector& x = P->GetItems(i)->GetDecisionVariables()->GetVariables();
        moved += (x[0] != c[0]) + (x[1] != c[1]);
        EXPECT_GE(x[0], -5.0);
        EXPECT_LE(x[1], 5.0);
    }
    EXPECT_EQ(moved, 80) << "every variable moved off the shared point";
}

TEST(QPSOSolver, TheStepReplacesEveryMemberByAClonedTrial) {
    SeedRandom(7);
    auto problem = MakeSphere(3);
    auto P = std::make_shared<TSolutionSet>();
    for (int i = 0; i < 6; ++i) {
        ISolutionPtr s = MakeSolutionAt(problem, {-4.0 + i, 2.0, 0.5 * i});
        problem->Evaluate(s);
        P->Add(s);
    }
    const std::vector<ISolutionPtr> before = [&] {
        std::vector<ISolutionPtr> v;
        for (int i = 0; i < P->GetSize(); ++i)
            v.push_back(P->GetItems(i));
        return v;
    }();
    auto solver = std::make_shared<TTestableQPSO>(problem);
    solver->beforeGeneration(P);
    problem->ResetCounters();
    ISolutionSetPtr Q = solver->nextGeneration(P, 0);
    EXPECT_EQ(Q, P) << "the same set comes back";
    EXPECT_EQ(problem->EvaluationCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(Q->GetItems(i), before[i]) << "member " << i << " was not replaced";
        EXPECT_FALSE(Q->GetItems(i) == solver->PersonalBests()->GetItems(i)) << "personal bests are clones";
    }
    // Every personal best is at least as good as the member now in its slot.
    for (int i = 0; i < 6; ++i)
        EXPECT_LE(solver->PersonalBests()->GetItems(i)->GetFitness(), Q->GetItems(i)->GetFitness());
}

} // namespace
} // namespace tarn
