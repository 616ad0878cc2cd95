/*
 * Edits copies of articles by running a list of actions over each copy. The caller fills the
 * original and reference sets, calls Edit, then collects the copies, which still need clamping and
 * evaluation. Edit passes each copy to the actions through the current article, so a later action
 * works on what an earlier one left.
 */
#include "solvers/SWikiEditors.h"

#include "optimisation/RandomNumbers.h"
#include "optimisation/SolutionCompare.h"
#include "solvers/SolverUtils.h"

namespace tarn::swiki {

void TGaussRandomAction::Apply(IEditor& editor) {
    const ISolutionSetPtr R = editor.GetRefArticles();
    TDoubleVector& x = VariablesOf(editor.GetCurrentEditArticle());
    const TDoubleVector& best = VariablesOf(R->GetItems(0));
    // Drawn once, so it sets the share of variables resampled in the whole article; at 0 or below
    // none changes.
    const double p = RandomNormal(0.5, 0.15);
    const int D = static_cast<int>(x.size());
    for (int j = 0; j < D; ++j)
        if (RandomUniform() < p)
            x[j] = best[j] + RandomNormal(0.0, 1.0);
}

void TDEModifyAction::Apply(IEditor& editor) {
    const ISolutionSetPtr R = editor.GetRefArticles();
    TDoubleVector& x = VariablesOf(editor.GetCurrentEditArticle());
    const int n = R->GetSize();
    const int r1 = RandomRange(0, n - 1);
    int r2;
    DrawDistinctDonors(r1, n, &r2, 1);
    const TDoubleVector& a = VariablesOf(R->GetItems(r1));
    const TDoubleVector& b = VariablesOf(R->GetItems(r2));
    const TDoubleVector& best = VariablesOf(R->GetItems(0));
    _CR = RandomNormal(0.5, 0.15);
    // One draw fixes the form of the move for the whole article: 0.3 shifts x, 0.55 rebuilds from
    // the best, 0.8 also pulls towards it.
    const double s = RandomUniform();
    const int D = static_cast<int>(x.size());
    for (int j = 0; j < D; ++j) {
        const double d = a[j] - b[j];
        if (RandomUniform() < _CR) {
            _F = RandomNormal(0.5, 0.3);
            if (s < 0.5) {
                x[j] = x[j] + _F * d;
            } else if (s < 0.6) {
                x[j] = best[j] + _F * d;
            } else {
                const double g = best[j] - x[j];
                const double K = RandomNormal(0.5, 0.3);
                x[j] = x[j] + _F * d + K * g;
            }
        }
    }
}

TEditor::TEditor(std::vector<IEditActionPtr> actions)
    : _actions(std::move(actions)), _OrigArticles(std::make_shared<TSolutionSet>()),
      _EditArticles(std::make_shared<TSolutionSet>()), _RefArticles(std::make_shared<TSolutionSet>()) {}

void TEditor::Edit() {
    // The copies keep the order of the originals, which callers use to match copy to member; only
    // the references are sorted, so that item 0 is the best.
    _EditArticles = _OrigArticles->Clone();
    _RefArticles->Sort(defaultSolutionCompare);
    const int n = _EditArticles->GetSize();
    for (int i = 0; i < n; ++i) {
        _currentEditArticle = _EditArticles->GetItems(i);
        _currentEditArticle->SetEvaluated(false);
        for (const IEditActionPtr& action : _actions)
            action->Apply(*this);
    }
}

} // namespace tarn::swiki
