/*
 * Builds a new population from a sorted one, carrying the elites over and moving the other
 * members. beforeGeneration has to run first: it advances the counter that nextGeneration divides
 * by and draws one strategy per member. The new members go into a separate set, so they are all
 * computed from the old population, and they are returned without being evaluated here.
 */
#include "solvers/NGSOSolver.h"

#include <algorithm>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

TNGSOSolver::TNGSOSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TAbstractSolver(problem, candidateFactory) {}

// Needs D and g of at least 1. The first term fades with g and leaves 1.5 / D: for D = 10, g = 10
// gives 16.15, which any draw passes, and g = 80 gives 0.25 + 0.15 = 0.4.
double TNGSOSolver::MutationProbability(int D, int g) {
    const double early = 4.0 * D / g;
    return early * early + 1.5 / D;
}

void TNGSOSolver::beforeGeneration(const ISolutionSetPtr& P) {
    const int g = ++_CRIter;
    const int NP = P->GetSize();
    if (g == 1)
        pStrategy = 0.8;
    // Sized to the population handed in, so a second run with another size cannot read past the end.
    usedStrategy.resize(NP);
    for (int i = 0; i < NP; ++i)
        usedStrategy[i] = RandomUniform() < pStrategy ? 1 : 2;
}

ISolutionSetPtr TNGSOSolver::nextGeneration(const ISolutionSetPtr& P, int EliteCount) {
    const int NP = P->GetSize();
    const int D = P->GetItems(0)->GetDecisionVariables()->GetSize();
    // More elites than members carry over the whole population; a negative count carries none.
    const int K = std::clamp(EliteCount, 0, NP);
    const int g = _CRIter;
    const TDoubleVector& b = VariablesOf(P->GetItems(0));
    auto Q = std::make_shared<TSolutionSet>();
    for (int i = K; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        TDoubleVector& tv = VariablesOf(t);
        const TDoubleVector& x = VariablesOf(P->GetItems(i));
        for (int j = 0; j < D; ++j) {
            const double lo = problem->GetLowerLimit(j), hi = problem->GetUpperLimit(j);
            double v = x[j];
            if (usedStrategy[i] == 1) {
                v = x[j] + RandomUniform() * (b[j] - x[j]);
            } else if (RandomUniform() < MutationProbability(D, g)) {
                const double z = RandomNormal(0.0, 1.0);
                const double u1 = RandomUniform();
                const double u2 = RandomUniform();
                // The step scales with the room on the chosen side: with limits 0 and 10, x = 4
                // and z = 1 the result is 7 or 2. A negative z turns the direction round, and a z
                // beyond 2 in size can overshoot a limit, hence the clamp.
                if (u1 < u2)
                    v = x[j] + z * (hi - x[j]) / 2.0;
                else
                    v = x[j] - z * (x[j] - lo) / 2.0;
            }
            tv[j] = Clamp(v, lo, hi);
        }
        Q->Add(t);
    }
    for (int i = 0; i < K; ++i)
        Q->Add(P->GetItems(i));
    return Q;
}

} // namespace tarn
