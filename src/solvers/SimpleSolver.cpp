/*
 * Resamples the non-elite members around a point between themselves and the leading member, with a
 * spread that shrinks as the two come together. It relies on the received population being sorted,
 * since position alone decides who leads and who survives.
 */
#include "solvers/SimpleSolver.h"

#include <algorithm>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

TSimpleSolver::TSimpleSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TAbstractSolver(problem, candidateFactory) {}

ISolutionSetPtr TSimpleSolver::nextGeneration(const ISolutionSetPtr& P, int EliteCount) {
    const int NP = P->GetSize();
    const int elites = std::clamp(EliteCount, 0, NP);
    const TDoubleVector& b = VariablesOf(P->GetItems(0));
    auto Q = std::make_shared<TSolutionSet>();
    for (int i = elites; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        const TDoubleVector& x = VariablesOf(P->GetItems(i));
        TDoubleVector& out = VariablesOf(t);
        for (std::size_t j = 0; j < out.size(); ++j) {
            const int jj = static_cast<int>(j);
            const double lo = problem->GetLowerLimit(jj), hi = problem->GetUpperLimit(jj);
            const double g = RandomNormal(0.0, 1.0);
            // For b = 10 and x = 5, m = 30 / 5 = 6 and s = 2.5, so g = 1 gives 8.5 before
            // clamping.
            const double m = (1.0 * b[j] + 4.0 * x[j]) / (1.0 + 4.0);
            double s = (b[j] - x[j]) / 2.0;
            // A spread of 0 would pin the variable to m, so a random part of the range replaces
            // it.
            if (s == 0.0)
                s = (hi - lo) * RandomUniform() / 2.0;
            out[j] = Clamp(m + g * s, lo, hi);
        }
        Q->Add(t);
    }
    for (int i = 0; i < elites; ++i)
        Q->Add(P->GetItems(i));
    return Q;
}

} // namespace tarn
