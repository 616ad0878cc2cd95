/*
 * Deals the population out to the editors in turn, lets them edit copies, and keeps a copy where
 * it beats its member. Within a generation the order matters: the sets are filled before any Edit,
 * and all copies are evaluated before the first member is replaced. The population is changed in
 * place and returned, while the editors and their sets live on between generations.
 */
#include "solvers/SWikiSolver.h"

#include "solvers/SolverUtils.h"

namespace tarn {

using swiki::TDEModifyAction;
using swiki::TEditor;
using swiki::TGaussRandomAction;

TSWikiSolver::TSWikiSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TAbstractSolver(problem, candidateFactory) {
    _editors.push_back(std::make_shared<TEditor>(
        std::vector<swiki::IEditActionPtr>{std::make_shared<TDEModifyAction>(0.5, 0.5)}));
    // The order of the list counts: the Gaussian step comes second and overwrites the variables it
    // picks, whatever the differential move made of them.
    _editors.push_back(std::make_shared<TEditor>(std::vector<swiki::IEditActionPtr>{
        std::make_shared<TDEModifyAction>(0.5, 0.5), std::make_shared<TGaussRandomAction>()}));
}

void TSWikiSolver::checkRun(int PopulationSize, int, const ISolutionSetPtr& seedCandidates) {
    RequirePopulationSize("TSWikiSolver", PopulationSize, seedCandidates, MinPopulation);
}

ISolutionSetPtr TSWikiSolver::runGenerations(int PopulationSize, int EliteCount,
                                             const ITerminationConditionPtr& conditions,
                                             const ISolutionSetPtr& seedCandidates) {
    return runEvolution(PopulationSize, EliteCount, conditions, seedCandidates, false);
}

ISolutionSetPtr TSWikiSolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const int E = static_cast<int>(_editors.size());
    for (const auto& editor : _editors)
        editor->GetOrigArticles()->Clear();
    for (int i = 0; i < NP; ++i)
        _editors[i % E]->GetOrigArticles()->Add(P->GetItems(i));
    // Each editor sorts its own reference set, so the order of P, on which the index mapping
    // rests, stays as it is.
    for (const auto& editor : _editors) {
        ISolutionSetPtr refs = editor->GetRefArticles();
        refs->Clear();
        for (int i = 0; i < NP; ++i)
            refs->Add(P->GetItems(i));
    }

    for (const auto& editor : _editors)
        editor->Edit();

    for (const auto& editor : _editors) {
        ISolutionSetPtr edited = editor->GetEditArticles();
        for (int k = 0; k < edited->GetSize(); ++k) {
            ISolutionPtr article = edited->GetItems(k);
            TDoubleVector& x = VariablesOf(article);
            for (int j = 0; j < static_cast<int>(x.size()); ++j)
                x[j] = Clamp(x[j], problem->GetLowerLimit(j), problem->GetUpperLimit(j));
            evaluateSolution(article);
        }
    }

    for (int i = 0; i < NP; ++i) {
        // Inverts the dealing above: with two editors, member 3 went to editor 1 (3 % 2) as its
        // article 1 (3 / 2).
        ISolutionPtr t = _editors[i % E]->GetEditArticles()->GetItems(i / E);
        // A result of -1 means strictly better, so a tie keeps the member.
        if (FSolutionCompare(t, P->GetItems(i)) == -1)
            P->Replace(i, t->Clone());
        if (FSolutionCompare(t, _gBestSolution) == -1)
            _gBestSolution = t->Clone();
    }
    return P;
}

} // namespace tarn
