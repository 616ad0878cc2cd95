/*
 * Builds each new population from two memories, the best member seen at each rank and the
 * best-so-far. beforeGeneration must run first, because nextGeneration indexes _pBestSolutionSet
 * by member and reads _gBestSolution without checking either. The new candidates are returned
 * unevaluated.
 */
#include "solvers/SimplexSolver.h"

#include <algorithm>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

TSimplexSolver::TSimplexSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TAbstractSolver(problem, candidateFactory), _pBestSolutionSet(std::make_shared<TSolutionSet>()) {}

void TSimplexSolver::beforeGeneration(const ISolutionSetPtr& P) {
    if (_pBestSolutionSet->GetSize() == 0) {
        _pBestSolutionSet = P->Union();
        // The best-so-far is the member object itself here, not a clone.
        _gBestSolution = P->GetItems(0);
        return;
    }
    const int NP = P->GetSize();
    for (int i = 0; i < NP; ++i) {
        // A later run on the same object with a larger population: new ranks start with their member.
        if (i >= _pBestSolutionSet->GetSize()) {
            _pBestSolutionSet->Add(P->GetItems(i));
            continue;
        }
        // A result of 1 means the remembered member is the worse of the two.
        if (FSolutionCompare(_pBestSolutionSet->GetItems(i), P->GetItems(i)) == 1) {
            _pBestSolutionSet->Replace(i, P->GetItems(i));
            // A member that fails to improve its own rank is not tested against the best-so-far.
            if (FSolutionCompare(_pBestSolutionSet->GetItems(i), _gBestSolution) == -1)
                _gBestSolution = _pBestSolutionSet->GetItems(i);
        }
    }
}

ISolutionSetPtr TSimplexSolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    auto Q = std::make_shared<TSolutionSet>();
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        const TDoubleVector& x = VariablesOf(P->GetItems(i));
        const TDoubleVector& pb = VariablesOf(_pBestSolutionSet->GetItems(i));
        const TDoubleVector& gb = VariablesOf(_gBestSolution);
        TDoubleVector& out = VariablesOf(t);
        for (std::size_t j = 0; j < out.size(); ++j) {
            double v = x[j];
            if (RandomUniform() < 0.99) {
                // For x = 2, pb = 4, gb = 6 and draws 0.5 and 0.25, both pulls are 2 and v becomes
                // 6. Separate statements also fix the order of the two draws, which a single sum
                // would leave to the compiler.
                const double personal = 2.0 * RandomUniform() * (pb[j] - x[j]);
                const double global = 2.0 * RandomUniform() * (gb[j] - x[j]);
                v = 1.0 * x[j] + personal + global;
                if (RandomUniform() < 0.1)
                    v = v + RandomNormal(0.0, 0.1);
            }
            const int jj = static_cast<int>(j);
            // The upper limit is applied last, so it wins if the limits cross.
            out[j] = std::min(std::max(problem->GetLowerLimit(jj), v), problem->GetUpperLimit(jj));
        }
        Q->Add(t);
    }
    return Q;
}

} // namespace tarn
