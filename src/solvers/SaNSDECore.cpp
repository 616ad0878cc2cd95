/*
 * Adapts a differential evolution run as it goes, leaving the crossover rates themselves to the
 * subclass. Before a step, beforeGeneration fixes each member's strategy; the step then builds
 * trials through mutate, and selectTrials pairs each with its parent by index. Successes feed two
 * memories: counters that steer pStrategy, and gains in history_DF that learnedMean uses as
 * weights. afterGeneration turns the gains into new rates and then empties them, so the hooks must
 * run in that order around each step.
 */
#include "solvers/SaNSDECore.h"

#include <utility>

namespace tarn {

TSaNSDECore::TSaNSDECore(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory,
                         std::string className, TStrategy2Form strategy2)
    : TOwnBestLoopSolver(problem, candidateFactory), FClassName(std::move(className)), FStrategy2(strategy2) {
}

void TSaNSDECore::checkRun(int PopulationSize, int, const ISolutionSetPtr& seedCandidates) {
    RequirePopulationSize(FClassName, PopulationSize, seedCandidates, MinimumPopulationSize);
}

void TSaNSDECore::beforeGeneration(const ISolutionSetPtr& evaluated) {
    const int NP = evaluated->GetSize();
    const int g = ++_CRIter;
    // Learning ends generation 25 and g = 26 satisfies this test, so a newly learned mean is used
    // in the very next step.
    if (g % 5 == 1 || !ratesFit(NP))
        drawRates(g, NP);
    if (g % 30 == 1) {
        if (g == 1) {
            pStrategy = 0.5;
            ns1 = nf1 = ns2 = nf2 = 0;
        } else if (ns1 + nf1 > 0 && ns2 + nf2 > 0) {
            // The counters run over the whole run: these are success rates since generation 1.
            const double p1 = static_cast<double>(ns1) / (ns1 + nf1);
            const double p2 = static_cast<double>(ns2) / (ns2 + nf2);
            // With 30 of 100 trials won by strategy 1 and 10 of 100 by strategy 2, this gives 0.3
            // / 0.4 = 0.75. The guard avoids 0 / 0 when neither has won.
            pStrategy = p1 + p2 != 0.0 ? p1 / (p1 + p2) : 0.5;
        }
        // else: a strategy without a single trial says nothing about its success, so the
        // probability stays where it was.
        pStrategy = Clamp(pStrategy, 0.1, 0.9);
    }
    // Drawn once per member and kept, because mutate and selectTrials must agree on which strategy
    // made the trial.
    usedStrategy.resize(NP);
    for (int i = 0; i < NP; ++i)
        usedStrategy[i] = RandomUniform() < pStrategy ? 1 : 2;
}

void TSaNSDECore::afterGeneration(const ISolutionSetPtr&) {
    if (_CRIter % 25 != 0)
        return;
    // Must precede the clear: the learned mean is weighted by history_DF.
    learnRates();
    history_DF.clear();
}

int TSaNSDECore::decisionSize() const {
    return _gBestSolution->GetDecisionVariables()->GetSize();
}

double TSaNSDECore::drawF() {
    return RandomUniform() < 0.998 ? RandomNormal(0.5, 0.3) : randCauchyLike();
}

double TSaNSDECore::mutate(const ISolutionSetPtr& P, int i, const int* r, int j, double F, double b) const {
    const double xi = VariablesOf(P->GetItems(i))[j];
    const double x1 = VariablesOf(P->GetItems(r[0]))[j];
    const double x2 = VariablesOf(P->GetItems(r[1]))[j];
    const double x3 = VariablesOf(P->GetItems(r[2]))[j];
    if (usedStrategy[i] == 1) {
        const double x4 = VariablesOf(P->GetItems(r[3]))[j];
        return x1 + F * (x2 - x3) + (1.0 - F) * (x4 - xi);
    }
    // K is drawn per variable, so two variables of one trial can be pulled towards b by different
    // amounts.
    const double K = FStrategy2 == TStrategy2Form::SeparateK ? RandomNormal(0.5, 0.3) : F;
    return xi + K * (b - xi) + F * (x2 - x3);
}

void TSaNSDECore::selectTrials(const ISolutionSetPtr& P, const ISolutionSetPtr& E) {
    _stepImprovedBest = false;
    const int n = E->GetSize();
    for (int i = 0; i < n; ++i) {
        const ISolutionPtr trial = E->GetItems(i);
        const ISolutionPtr parent = P->GetItems(i);
        if (FSolutionCompare(trial, parent) == -1) {
            const double gain = parent->GetFitness() - trial->GetFitness();
            // One rate record and one gain per success keep the two histories aligned by index,
            // which learnedMean relies on.
            recordSuccess(i, gain);
            history_DF.push_back(gain);
            if (FSolutionCompare(trial, _gBestSolution) == -1) {
                // Later trials in this loop are compared with the updated best.
                _gBestSolution = trial->Clone();
                _stepImprovedBest = true;
            }
            ++(usedStrategy[i] == 1 ? ns1 : ns2);
        } else {
            // Worse or equal: the parent object itself keeps its place.
            E->Replace(i, parent);
            ++(usedStrategy[i] == 1 ? nf1 : nf2);
        }
    }
}

double TSaNSDECore::learnedMean(const std::vector<double>& rates, const std::vector<double>& gains) const {
    double mean = 0.0;
    if (!rates.empty()) {
        double S = 0.0;
        for (double gain : gains)
            S += gain;
        // Rates 0.2 and 0.8 with gains 1 and 3 give 0.25 · 0.2 + 0.75 · 0.8 = 0.65. A sum of 0
        // would divide by zero, so the mean then stays 0.
        if (S > 0.0)
            for (std::size_t k = 0; k < rates.size() && k < gains.size(); ++k)
                mean += (gains[k] / S) * rates[k];
    }
    const int D = decisionSize();
    // With D = 10 a mean of 0 rises to 0.1; with D = 1 the bounds cross and the result is 0.999.
    return Clamp(mean, D > 0 ? 1.0 / D : 1.0, 0.999);
}

} // namespace tarn
