/*
 * Lets crossover masks that worked in one generation be reused in the next. beforeGeneration gives
 * each member a fresh or an inherited mask, nextGeneration builds the trials with it, and
 * recordSuccess books the mask and gain of each success for the following round.
 */
#include "solvers/SaNSDE3Solver.h"

#include <algorithm>

namespace tarn {

TSaNSDE3Solver::TSaNSDE3Solver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TSaNSDESolver(problem, candidateFactory, "TSaNSDE3Solver", TStrategy2Form::SharedF) {}

void TSaNSDE3Solver::beforeGeneration(const ISolutionSetPtr& evaluated) {
    TSaNSDESolver::beforeGeneration(evaluated);
    const int NP = evaluated->GetSize();
    const int D = decisionSize();
    usedCRModel.resize(NP);
    for (int i = 0; i < NP; ++i) {
        TBooleanVector& mask = usedCRModel[i];
        // With no booked masks a fresh one is the only choice, as pickCRModel would return -1 for
        // an empty list.
        if (RandomUniform() < 0.5 || history_CRModel.empty()) {
            const int jr = RandomRange(0, D - 1);
            mask.resize(D);
            for (int j = 0; j < D; ++j)
                mask[j] = RandomUniform() < usedCRs[i] || j == jr;
        } else {
            mask = history_CRModel[pickCRModel()];
        }
    }
    // Only the masks that succeeded in the step just before are offered.
    history_CRModel.clear();
    // Both lists are emptied together because pickCRModel finds an index in the gains that is then
    // used on the masks.
    history_DF_CRModel.clear();
}

// Picks an index with chance proportional to its gain: gains 3 and 1 give shares 0.75 and 0.25, so
// u = 0.8 selects index 1. Without a positive sum the pick is uniform.
int TSaNSDE3Solver::pickCRModel() {
    const int n = static_cast<int>(history_DF_CRModel.size());
    double S = 0.0;
    for (double gain : history_DF_CRModel)
        S += gain;
    const double u = RandomUniform();
    if (!(S > 0.0))
        return std::min(n - 1, static_cast<int>(u * n));
    double running = 0.0;
    for (int k = 0; k < n; ++k) {
        running += history_DF_CRModel[k] / S;
        if (u < running)
            return k;
    }
    // Reached when rounding leaves the running sum just below 1 and u falls above it.
    return n - 1;
}

ISolutionSetPtr TSaNSDE3Solver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    auto T = std::make_shared<TSolutionSet>();
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        int r[4];
        DrawDistinctDonors(i, NP, r, 4);
        const TBooleanVector& mask = usedCRModel[i];
        buildTrial(P, i, r, t, [&](int j) { return static_cast<bool>(mask[j]); });
        T->Add(t);
    }
    ISolutionSetPtr E = evaluatePopulation(T);
    selectTrials(P, E);
    return E;
}

void TSaNSDE3Solver::recordSuccess(int i, double gain) {
    TSaNSDESolver::recordSuccess(i, gain);
    history_CRModel.push_back(usedCRModel[i]);
    history_DF_CRModel.push_back(gain);
}

} // namespace tarn
