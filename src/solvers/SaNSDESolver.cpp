/*
 * Supplies the core with one crossover rate per member. drawRates fills usedCRs before a step,
 * nextGeneration reads the rate while building the trial, and recordSuccess stores that same rate
 * if the trial wins. learnRates then moves CRm, the centre of the next draw.
 */
#include "solvers/SaNSDESolver.h"

namespace tarn {

TSaNSDESolver::TSaNSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TSaNSDESolver(problem, candidateFactory, "TSaNSDESolver", TStrategy2Form::SeparateK) {}

TSaNSDESolver::TSaNSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory,
                             std::string className, TStrategy2Form strategy2)
    : TSaNSDECore(problem, candidateFactory, std::move(className), strategy2) {}

ISolutionSetPtr TSaNSDESolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const int D = decisionSize();
    auto T = std::make_shared<TSolutionSet>();
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        int r[4];
        DrawDistinctDonors(i, NP, r, 4);
        const double CR = usedCRs[i];
        const int jrand = RandomRange(0, D - 1);
        // The uniform draw comes first in the test, so a draw is spent even when j equals jrand.
        buildTrial(P, i, r, t, [&](int j) { return RandomUniform() < CR || j == jrand; });
        T->Add(t);
    }
    // Selection starts only after the whole set is built, so no trial sees a parent or best
    // replaced in this step.
    ISolutionSetPtr E = evaluatePopulation(T);
    selectTrials(P, E);
    return E;
}

void TSaNSDESolver::drawRates(int g, int NP) {
    if (g == 1)
        CRm = 0.618;
    usedCRs.resize(NP);
    for (int i = 0; i < NP; ++i)
        usedCRs[i] = Clamp(RandomNormal(CRm, 0.1), 0.001, 0.999);
}

bool TSaNSDESolver::ratesFit(int NP) const {
    return static_cast<int>(usedCRs.size()) == NP;
}

void TSaNSDESolver::learnRates() {
    // The mean has to be taken before the history is emptied.
    CRm = learnedMean(history_CR, history_DF);
    history_CR.clear();
}

void TSaNSDESolver::recordSuccess(int i, double /*gain*/) {
    history_CR.push_back(usedCRs[i]);
}

} // namespace tarn
