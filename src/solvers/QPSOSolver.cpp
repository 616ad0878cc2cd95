/*
 * Moves a swarm by sampling each new position around a point between the member's personal best
 * and the best-so-far. beforeGeneration creates the personal bests, which nextGeneration pairs
 * with the members by index. Members are evaluated and replaced one at a time, so an improvement
 * found early in a step already steers the members after it.
 */
#include "solvers/QPSOSolver.h"

#include <cmath>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

TQPSOSolver::TQPSOSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TOwnBestLoopSolver(problem, candidateFactory) {}

void TQPSOSolver::beforeGeneration(const ISolutionSetPtr& P) {
    // The personal bests outlive a step: once filled they are kept, and the best-so-far is not
    // reset either.
    if (_pBestSolutionSet && _pBestSolutionSet->GetSize() > 0)
        return;
    _pBestSolutionSet =
        evaluatePopulation(candidateFactory->generateInitialPopulation(P->GetSize(), nullptr));
    _gBestSolution = P->GetItems(0);
}

ISolutionSetPtr TQPSOSolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const int D = _gBestSolution->GetDecisionVariables()->GetSize();
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        TDoubleVector& tv = VariablesOf(t);
        // x and pb refer to vectors inside the current members, so both slots are replaced only
        // after the variable loop has finished with them.
        const TDoubleVector& x = VariablesOf(P->GetItems(i));
        const TDoubleVector& pb = VariablesOf(_pBestSolutionSet->GetItems(i));
        // The best-so-far may change between members: read it afresh for each.
        const TDoubleVector& gb = VariablesOf(_gBestSolution);
        for (int j = 0; j < D; ++j) {
            const double lo = problem->GetLowerLimit(j), hi = problem->GetUpperLimit(j);
            // The weights set the attractor p: 0.25 and 0.75 with pb = 4 and gb = 8 give (1 + 6) /
            // 1 = 7.
            const double phi1 = RandomUniform();
            const double phi2 = RandomUniform();
            // ln(1/u) is unbounded at u = 0: such a draw is drawn again.
            double u;
            do
                u = RandomUniform();
            while (u == 0.0);
            const double beta = 0.5 + 1.5 * RandomUniform();
            const double L = beta * std::log(1.0 / u);
            // Both weights 0 would make the attractor 0/0; the midpoint is the limit of every other case.
            const double p =
                phi1 + phi2 > 0.0 ? (phi1 * pb[j] + phi2 * gb[j]) / (phi1 + phi2) : (pb[j] + gb[j]) / 2.0;
            double a = std::fabs(pb[j] - x[j]) / 2.0;
            // A member that has just improved equals its personal best; without a random spread v
            // would fall exactly on p.
            if (a == 0.0)
                a = (hi - lo) * RandomUniform() / 2.0;
            const double v = RandomUniform() < 0.5 ? p - L * a : p + L * a;
            tv[j] = Clamp(v, lo, hi);
        }
        evaluateSolution(t);
        P->Replace(i, t->Clone());
        // The new position counts only when the personal best is strictly worse, so a tie keeps
        // the older one.
        if (FSolutionCompare(_pBestSolutionSet->GetItems(i), P->GetItems(i)) == 1) {
            _pBestSolutionSet->Replace(i, P->GetItems(i)->Clone());
            if (FSolutionCompare(_pBestSolutionSet->GetItems(i), _gBestSolution) == -1)
                _gBestSolution = _pBestSolutionSet->GetItems(i)->Clone();
        }
    }
    return P;
}

} // namespace tarn
