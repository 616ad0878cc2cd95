#include "solvers/NSDESolver.h"

#include "optimisation/RandomNumbers.h"
#include "solvers/DESolver.h"

namespace tarn {

TNSDESolver::TNSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TOwnBestLoopSolver(problem, candidateFactory) {}

void TNSDESolver::checkRun(int PopulationSize, int, const ISolutionSetPtr& seedCandidates) {
    de::CheckPopulation("TNSDESolver", PopulationSize, seedCandidates);
}

ISolutionSetPtr TNSDESolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const double CR = 0.4 + 0.5 * RandomUniform();
    const std::function<double()> drawF = [] {
        return RandomUniform() < 0.8 ? RandomNormal(0.5, 0.3) : randCauchyLike();
    };
    auto T = std::make_shared<TSolutionSet>();
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        const de::TDonors d = de::DrawDonors(i, NP);
        const double s = RandomUniform();
        de::VariableRule(*problem, P, i, d, s, CR, _gBestSolution, t, drawF);
        T->Add(t);
    }
    ISolutionSetPtr T2 = evaluatePopulation(T);
    for (int i = 0; i < T2->GetSize(); ++i) {
        const int c = FSolutionCompare(T2->GetItems(i), P->GetItems(i));
        if (c == -1) {
            if (FSolutionCompare(T2->GetItems(i), _gBestSolution) == -1)
                _gBestSolution = T2->GetItems(i)->Clone();
        } else if (c == 0) {
            if (RandomUniform() > 0.5)
                T2->Replace(i, P->GetItems(i));
        } else if (c == 1) {
            T2->Replace(i, P->GetItems(i));
        }
    }
    return T2;
}

} // namespace tarn
