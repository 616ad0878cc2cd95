/*
 * Builds two trials per member from the same donors, one mutated where the crossover mask holds
 * and the other where it does not. Both sets are evaluated whole, then merged by index into one
 * winner per member, which selectTrials sets against the parent.
 */
#include "solvers/Sa2NSDESolver.h"

#include <vector>

namespace tarn {

TSa2NSDESolver::TSa2NSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TSaNSDESolver(problem, candidateFactory, "TSa2NSDESolver", TStrategy2Form::SharedF) {}

ISolutionSetPtr TSa2NSDESolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const int D = decisionSize();
    auto T1 = std::make_shared<TSolutionSet>();
    auto T2 = std::make_shared<TSolutionSet>();
    std::vector<char> crossed(D > 0 ? D : 0);
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t1 = candidateFactory->generateRandomCandidate();
        ISolutionPtr t2 = candidateFactory->generateRandomCandidate();
        int r[4];
        DrawDistinctDonors(i, NP, r, 4);
        const double CR = usedCRs[i];
        const int jrand = RandomRange(0, D - 1);
        // Stored rather than drawn inside the predicate, since both trials must see the same mask:
        // with 1, 0, 0, 1 the first mutates variables 0 and 3, the second 1 and 2.
        for (int j = 0; j < D; ++j)
            crossed[j] = RandomUniform() < CR || j == jrand;
        buildTrial(P, i, r, t1, [&](int j) { return crossed[j] != 0; });
        T1->Add(t1);
        buildTrial(P, i, r, t2, [&](int j) { return crossed[j] == 0; });
        T2->Add(t2);
    }
    ISolutionSetPtr E1 = evaluatePopulation(T1);
    ISolutionSetPtr E2 = evaluatePopulation(T2);
    // Index i must mean the same member in both sets and in P.
    for (int i = 0; i < E1->GetSize(); ++i)
        if (FSolutionCompare(E1->GetItems(i), E2->GetItems(i)) == 1)
            E1->Replace(i, E2->GetItems(i));
    selectTrials(P, E1);
    return E1;
}

} // namespace tarn
