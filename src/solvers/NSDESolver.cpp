/*
 * Builds a whole generation of trials from an unchanged population, evaluates them together, then
 * compares each trial with the parent at the same index. Row pointers are read once per
 * generation, since no member is replaced while trials are built. The winners gather in the
 * evaluated set, which becomes the next population.
 */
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
    const auto drawF = [] { return RandomUniform() < 0.8 ? RandomNormal(0.5, 0.3) : randCauchyLike(); };
    FArrays.Read(*problem, P);
    auto T = std::make_shared<TSolutionSet>();
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t = freshCandidate();
        const de::TDonors d = de::DrawDonors(i, NP);
        const double s = RandomUniform();
        de::VariableRule(FArrays.For(i, d, _gBestSolution, t), s, CR, drawF);
        T->Add(std::move(t));
    }
    ISolutionSetPtr T2 = evaluatePopulation(T);
    T.reset();
    for (int i = 0; i < T2->GetSize(); ++i) {
        const ISolutionPtr trial = T2->GetItems(i);
        const ISolutionPtr parent = P->GetItems(i);
        const int c = FSolutionCompare(trial, parent);
        bool parentStays = c == 1;
        if (c == -1) {
            if (FSolutionCompare(trial, _gBestSolution) == -1)
                keepBest(trial);
        } else if (c == 0) {
            // A tied trial that wins the toss enters the population but is not offered as
            // best-so-far; that takes a strict win over its parent.
            parentStays = RandomUniform() > 0.5;
        }
        if (parentStays) {
            // The local pointer still holds the trial after its slot is overwritten, so it can be
            // retired next.
            T2->Replace(i, parent);
            retireCandidate(trial);
        } else {
            retireCandidate(parent);
        }
    }
    return T2;
}

} // namespace tarn
