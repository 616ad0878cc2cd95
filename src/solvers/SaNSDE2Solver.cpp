/*
 * Gives every variable of every member its own crossover rate, drawn around a mean learned for
 * that variable. drawRates fills the rates nextGeneration reads, recordSuccess books the rows of
 * successful trials, and learnRates turns those rows into new means and empties the list.
 */
#include "solvers/SaNSDE2Solver.h"

namespace tarn {

TSaNSDE2Solver::TSaNSDE2Solver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TSaNSDECore(problem, candidateFactory, "TSaNSDE2Solver", TStrategy2Form::SharedF) {}

ISolutionSetPtr TSaNSDE2Solver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const int D = decisionSize();
    auto T = std::make_shared<TSolutionSet>();
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        int r[4];
        DrawDistinctDonors(i, NP, r, 4);
        const std::vector<double>& CR = usedCRs[i];
        const int jrand = RandomRange(0, D - 1);
        // The uniform number is drawn before j is compared with jrand, so the forced variable uses
        // up a draw too.
        buildTrial(P, i, r, t, [&](int j) { return RandomUniform() < CR[j] || j == jrand; });
        T->Add(t);
    }
    ISolutionSetPtr E = evaluatePopulation(T);
    selectTrials(P, E);
    return E;
}

void TSaNSDE2Solver::drawRates(int g, int NP) {
    const int D = decisionSize();
    if (g == 1)
        CRm.assign(D, 0.618);
    usedCRs.resize(NP);
    for (auto& row : usedCRs) {
        row.resize(D);
        for (int j = 0; j < D; ++j)
            row[j] = Clamp(RandomNormal(CRm[j], 0.1), 0.001, 0.999);
    }
}

bool TSaNSDE2Solver::ratesFit(int NP) const {
    return static_cast<int>(usedCRs.size()) == NP;
}

void TSaNSDE2Solver::learnRates() {
    std::vector<double> rates(history_CR.size());
    for (std::size_t j = 0; j < CRm.size(); ++j) {
        for (std::size_t k = 0; k < history_CR.size(); ++k)
            rates[k] = history_CR[k][j];
        CRm[j] = learnedMean(rates, history_DF);
    }
    history_CR.clear();
}

void TSaNSDE2Solver::recordSuccess(int i, double /*gain*/) {
    history_CR.push_back(usedCRs[i]);
}

} // namespace tarn
