// TSWikiSolver, its editors and edit actions: the split between editors, the donors, clamping and
// strict replacement.
#include "solvers/SWikiSolver.h"

#include "SolverChecks.h"

namespace tarn {
namespace {

using namespace tarn::testing;
using namespace tarn::swiki;

class TTestableSWiki : public TSWikiSolver {
  public:
    using TSWikiSolver::nextGeneration;
    using TSWikiSolver::TSWikiSolver;
    void SetBest(const ISolutionPtr& s) { _gBestSolution = s; }
    const std::vector<IEditorPtr>& Editors() const { return _editors; }
};

TEST(SWikiSolver, PropertiesHoldForAnyDraw) {
    ExpectPropertiesOverTable("TSWikiSolver", 9, 2, EvaluationsPerGeneration(9, 18));
    ExpectPropertiesOverTable("TSWikiSolver", 3, 2, EvaluationsPerGeneration(3, 6));
}

TEST(SWikiSolver, SeededRunsReachASmallObjective) {
    ExpectSeededRunsReach("TSWikiSolver", 1e-2, 1e-4);
}

TEST(SWikiSolver, TiesReplaceNothing) {
    ExpectFlatProblemKeepsMembers("TSWikiSolver", 7, 2, 25);
}

TEST(SWikiSolver, RefusesPopulationsTooSmallForTwoDonors) {
    ExpectRefusedBeforeEvaluation<EPopulationTooSmall>("TSWikiSolver", 2, 1, "at least 3");
}

TEST(SWikiSolver, AnOddPopulationGivesEditorZeroTheExtraArticle) {
    SeedRandom(71);
    auto problem = MakeSphere(2);
    for (int NP : {5, 6, 3}) {
        std::vector<TDoubleVector> points;
        for (int i = 0; i < NP; ++i)
            points.push_back({-4.0 + i, 3.0 - i});
        ISolutionSetPtr P = EvaluatedSet(problem, points);
        std::vector<ISolutionPtr> before;
        for (int i = 0; i < NP; ++i)
            before.push_back(P->GetItems(i));
        auto solver = std::make_shared<TTestableSWiki>(problem);
        solver->SetBest(P->GetItems(0)->Clone());
        problem->ResetCounters();
        ISolutionSetPtr Q = solver->nextGeneration(P, 0);
        EXPECT_EQ(Q, P) << "the same set comes back";
        EXPECT_EQ(problem->EvaluationCount(), NP);
        const auto& editors = solver->Editors();
        ASSERT_EQ(editors.size(), 2u);
        EXPECT_EQ(editors[0]->GetOrigArticles()->GetSize(), (NP + 1) / 2) << "NP = " << NP;
        EXPECT_EQ(editors[1]->GetOrigArticles()->GetSize(), NP / 2) << "NP = " << NP;
        EXPECT_EQ(editors[0]->GetEditArticles()->GetSize(), (NP + 1) / 2);
        for (int i = 0; i < NP; ++i) {
            // Member i is article i div 2 of editor i mod 2: the original itself, and its edited copy
            // stands at the same position.
            EXPECT_EQ(editors[i % 2]->GetOrigArticles()->GetItems(i / 2), before[i]) << "member " << i;
            ISolutionPtr copy = editors[i % 2]->GetEditArticles()->GetItems(i / 2);
            if (Q->GetItems(i) != before[i]) {
                EXPECT_LT(Q->GetItems(i)->GetFitness(), before[i]->GetFitness());
                EXPECT_NE(Q->GetItems(i), copy) << "an improved member is a clone of its copy";
                EXPECT_EQ(Q->GetItems(i)->GetDecisionVariables()->GetVariables(),
                          copy->GetDecisionVariables()->GetVariables());
            } else {
                EXPECT_GE(copy->GetFitness(), before[i]->GetFitness());
            }
        }
    }
}

// An editor stand-in holding given reference articles and one article to edit.
class TStubEditor : public IEditor {
  public:
    TStubEditor(ISolutionSetPtr refs, ISolutionPtr article)
        : FRefs(std::move(refs)), FArticle(std::move(article)) {}
    ISolutionSetPtr GetOrigArticles() const override { return nullptr; }
    ISolutionSetPtr GetEditArticles() const override { return nullptr; }
    ISolutionSetPtr GetRefArticles() const override { return FRefs; }
    ISolutionPtr GetCurrentEditArticle() const override { return FArticle; }
    void Edit() override {}

  private:
    ISolutionSetPtr FRefs;
    ISolutionPtr FArticle;
};

TEST(SWikiEditActions, WithThreeReferencesTheDonorsAreTheTwoBest) {
    SeedRandom(72);
    auto problem = MakeSphere(3);
    // The two best references coincide, so a move between them is zero in every strategy for an
    // article that sits on them; the worst one, were it ever a donor, would move it.
    ISolutionSetPtr refs = EvaluatedSet(problem, {{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, {-5.0, 5.0, -5.0}});
    ISolutionPtr article = MakeSolutionAt(problem, {1.0, 2.0, 3.0});
    TStubEditor editor(refs, article);
    TDEModifyAction action(0.5, 0.5);
    for (int n = 0; n < 2000; ++n) {
        action.Apply(editor);
        ASSERT_EQ(article->GetDecisionVariables()->GetVariables(), (TDoubleVector{1.0, 2.0, 3.0}))
            << "application " << n;
    }
}

TEST(SWikiEditActions, GaussianResamplingCentresOnTheBestAndIsNotClamped) {
    SeedRandom(73);
    auto problem = MakeShiftedSphere({0.0, 0.0}, {0.1, 0.1}, {0.05, 0.05});
    ISolutionSetPtr refs = EvaluatedSet(problem, {{0.05, 0.05}, {0.0, 0.1}, {0.1, 0.0}});
    int outside = 0, resampled = 0;
    double sum = 0.0;
    const int n = 2000;
    for (int k = 0; k < n; ++k) {
        ISolutionPtr article = MakeSolutionAt(problem, {0.02, 0.08});
        TStubEditor editor(refs, article);
        TGaussRandomAction().Apply(editor);
        const TDoubleVector& x = article->GetDecisionVariables()->GetVariables();
        for (int j = 0; j < 2; ++j) {
            const double original = j == 0 ? 0.02 : 0.08;
            if (x[j] != original) {
                ++resampled;
                sum += x[j];
                outside += x[j] < 0.0 || x[j] > 0.1;
            }
        }
    }
    // p is N(0.5, 0.15) on average 0.5; a unit deviation on a range of 0.1 nearly always leaves it.
    EXPECT_GT(resampled, 2 * n * 0.45);
    EXPECT_LT(resampled, 2 * n * 0.55);
    EXPECT_GT(outside, resampled * 9 / 10) << "the action itself does not clamp";
    // About 2000 unit deviations around 0.05: their mean lies within a few hundredths of it.
    EXPECT_NEAR(sum / resampled, 0.05, 0.1);
}

TEST(SWikiSolver, CopiesAreClampedBeforeEvaluationOnANarrowRange) {
    // The Gaussian action's unit steps leave a narrow box almost always; every evaluated copy is
    // nevertheless inside it (the problem records any candidate outside).
    auto problem = MakeShiftedSphere({0.0, 0.0}, {0.1, 0.1}, {0.03, 0.07});
    TRunSpec spec;
    spec.PopulationSize = 8;
    spec.Generations = 20;
    spec.RandomSeed = 74;
    TRunRecord run = RunSolverByName("TSWikiSolver", problem, spec);
    ExpectSolverProperties(run, spec, EvaluationsPerGeneration(8, 16));
}

} // namespace
} // namespace tarn
