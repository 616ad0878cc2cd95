/*
 * Improves a population by composing one new solution at a time, variable by variable, from values
 * its members already hold. Compose builds the candidate without evaluating it; nextGeneration
 * evaluates it and puts it in the worst member's slot when strictly better. The memory is the live
 * population, so later harmonies of the same step can draw on an accepted one.
 */
#include "solvers/HarmonySearchSolver.h"

#include <cmath>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

namespace harmony {

ISolutionPtr Compose(const IProblem& problem, ICandidateFactory& factory, const ISolutionSet& M, int D,
                     const TRates& rates) {
    ISolutionPtr h = factory.generateRandomCandidate();
    TDoubleVector& hv = VariablesOf(h);
    const int size = M.GetSize();
    for (int j = 0; j < D; ++j) {
        double v = hv[j];
        if (RandomUniform() < rates.HMCR) {
            v = VariablesOf(M.GetItems(RandomRange(0, size - 1)))[j];
            const double PAR = rates.drawPAR ? 0.3 + (0.99 - 0.3) * RandomUniform() : rates.PAR;
            if (RandomUniform() < PAR) {
                const double y = VariablesOf(M.GetItems(RandomRange(0, size - 1)))[j];
                double d = y - v;
                // Both draws can land on the same member; without a minimum distance the
                // adjustment would then leave v unchanged.
                if (std::fabs(d) < 1e-6)
                    d = 0.001;
                // The factor runs from -1 to 1: v = 2, y = 5 and a draw of 0.75 give 2 + 0.5 * 3 =
                // 3.5.
                v = v + (2.0 * RandomUniform() - 1.0) * d;
            }
        }
        hv[j] = Clamp(v, problem.GetLowerLimit(j), problem.GetUpperLimit(j));
    }
    return h;
}

} // namespace harmony

THarmonySearchSolver::THarmonySearchSolver(const IProblemPtr& problem,
                                           const ICandidateFactoryPtr& candidateFactory)
    : TAbstractSolver(problem, candidateFactory) {}

ISolutionSetPtr THarmonySearchSolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const int D = P->GetItems(0)->GetDecisionVariables()->GetSize();
    const harmony::TRates rates{0.99, 0.0, true};
    for (int k = 0; k < NP; ++k) {
        ISolutionPtr h = harmony::Compose(*problem, *candidateFactory, *P, D, rates);
        evaluateSolution(h);
        int best = 0, worst = 0;
        // Searched again for each harmony, since a replacement can change which member is worst.
        findBestWorst(P, best, worst);
        if (FSolutionCompare(h, P->GetItems(worst)) == -1)
            P->Replace(worst, h);
        if (FSolutionCompare(h, _gBestSolution) == -1)
            _gBestSolution = h->Clone();
    }
    return P;
}

} // namespace tarn
