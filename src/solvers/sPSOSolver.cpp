#include "solvers/sPSOSolver.h"

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

TsPSOSolver::TsPSOSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TOwnBestLoopSolver(problem, candidateFactory) {}

void TsPSOSolver::beforeGeneration(const ISolutionSetPtr& P) {
    if (!_pBestSolutionSet || _pBestSolutionSet->GetSize() == 0) {
        _pBestSolutionSet = P->Union();
        _gBestSolution = P->GetItems(0);
        return;
    }
    const int NP = P->GetSize();
    for (int i = 0; i < NP && i < _pBestSolutionSet->GetSize(); ++i) {
        if (FSolutionCompare(_pBestSolutionSet->GetItems(i), P->GetItems(i)) == 1) {
            _pBestSolutionSet->Replace(i, P->GetItems(i)->Clone());
            if (FSolutionCompare(_pBestSolutionSet->GetItems(i), _gBestSolution) == -1)
                _gBestSolution = _pBestSolutionSet->GetItems(i)->Clone();
        }
    }
}

ISolutionSetPtr TsPSOSolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const int D = P->GetItems(0)->GetDecisionVariables()->GetSize();
    auto Q = std::make_shared<TSolutionSet>();
    const TDoubleVector& gb = VariablesOf(_gBestSolution);
    for (int i = 1; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        TDoubleVector& tv = VariablesOf(t);
        const TDoubleVector& x = VariablesOf(P->GetItems(i));
        const TDoubleVector& pb = VariablesOf(_pBestSolutionSet->GetItems(i));
        for (int j = 0; j < D; ++j) {
            double v = x[j];
            if (RandomUniform() < 0.999) {
                const double personal = 2.7 * RandomUniform();
                const double global = 1.3 * RandomUniform();
                v = x[j] + personal * (pb[j] - x[j]) + global * (gb[j] - x[j]);
                if (RandomUniform() < 0.001)
                    v = v * (1.0 + RandomNormal(0.0, 0.01));
            }
            tv[j] = Clamp(v, problem->GetLowerLimit(j), problem->GetUpperLimit(j));
        }
        Q->Add(t);
    }
    Q->Add(_gBestSolution);
    return Q;
}

} // namespace tarn
