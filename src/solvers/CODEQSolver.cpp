/*
 * Evolves a population in place by differential evolution, then tries one extra solution built
 * around the best or the worst member. runGenerations hands the loop to the base class, and
 * nextGeneration does one step of it, changing the set it receives and returning that same set.
 * The best-so-far solution must exist before the first step, since the number of variables is read
 * from it. The chaotic state carries over from one generation to the next.
 */
#include "solvers/CODEQSolver.h"

#include <cmath>
#include <stdexcept>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

// ---------------------------------------------------------------- TChaos

TChaos::TChaos() {
    c = RandomUniform();
    do
        p = RandomUniform();
    while (p <= 0.0 || p >= 1.0);
}

TChaos::TChaos(double c0, double p) : c(c0), p(p) {
    if (!(p > 0.0 && p < 1.0))
        throw std::invalid_argument("TChaos: the break point must lie strictly between 0 and 1");
}

// Both branches map 0..1 onto 0..1. With p = 0.4, a state of 0.2 becomes 0.2 / 0.4 = 0.5, and the
// next call gives 0.5 / 0.6 = 0.833.
double TChaos::NextChaos() {
    if (c < p)
        c = c / p;
    else
        c = (1.0 - c) / (1.0 - p);
    return c;
}

// ---------------------------------------------------------------- TCODEQSolver

TCODEQSolver::TCODEQSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TAbstractSolver(problem, candidateFactory), _Chaos(std::make_shared<TChaos>()) {}

void TCODEQSolver::checkRun(int PopulationSize, int, const ISolutionSetPtr& seedCandidates) {
    RequirePopulationSize("TCODEQSolver", PopulationSize, seedCandidates, MinPopulation);
}

ISolutionSetPtr TCODEQSolver::runGenerations(int PopulationSize, int EliteCount,
                                             const ITerminationConditionPtr& conditions,
                                             const ISolutionSetPtr& seedCandidates) {
    return runEvolution(PopulationSize, EliteCount, conditions, seedCandidates, false);
}

ISolutionSetPtr TCODEQSolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const int D = _gBestSolution->GetDecisionVariables()->GetSize();
    int donors[2];
    for (int i = 0; i < NP; ++i) {
        // The candidate serves as a container: its variables are overwritten below.
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        TDoubleVector& tv = VariablesOf(t);
        const double CR = RandomNormal(0.8, 0.15);
        DrawDistinctDonors(i, NP, donors, 2);
        // ln(1/U) is unbounded at U = 0: such a draw is drawn again.
        double u;
        do
            u = RandomUniform();
        while (u == 0.0);
        // U = 0.5 gives F = 0.69 and U = 0.05 gives about 3, so long steps occur and the clamp
        // below matters.
        const double F = std::log(1.0 / u);
        const TDoubleVector& x = VariablesOf(P->GetItems(i));
        const TDoubleVector& x1 = VariablesOf(P->GetItems(donors[0]));
        const TDoubleVector& x2 = VariablesOf(P->GetItems(donors[1]));
        for (int j = 0; j < D; ++j) {
            const double v = RandomUniform() < CR ? x[j] + F * (x1[j] - x2[j]) : x[j];
            tv[j] = Clamp(v, problem->GetLowerLimit(j), problem->GetUpperLimit(j));
        }
        evaluateSolution(t);
        // -1 means strictly better, so a tie keeps the old member.
        if (FSolutionCompare(t, P->GetItems(i)) == -1)
            P->Replace(i, t);
        // t may now sit in the population, so the best-so-far is kept as a separate clone.
        if (FSolutionCompare(t, _gBestSolution) == -1)
            _gBestSolution = t->Clone();
    }

    int b = 0, w = 0;
    // Searched after the loop, so both indices refer to the members as just replaced.
    findBestWorst(P, b, w);
    const ISolutionPtr B = P->GetItems(b)->Clone();
    const ISolutionPtr W = P->GetItems(w)->Clone();
    ISolutionPtr t = candidateFactory->generateRandomCandidate();
    TDoubleVector& tv = VariablesOf(t);
    DrawDistinctDonors(b, NP, donors, 2);
    const double u0 = RandomUniform();
    const double CR = RandomNormal(0.5, 0.15);
    // Stretches the chaotic value from 0..1 to -1..1, for example 0.75 to 0.5. The state advances
    // even when the opposition branch is taken.
    const double z = 2.0 * _Chaos->NextChaos() - 1.0;
    const TDoubleVector& bv = VariablesOf(B);
    const TDoubleVector& wv = VariablesOf(W);
    const TDoubleVector& x1 = VariablesOf(P->GetItems(donors[0]));
    const TDoubleVector& x2 = VariablesOf(P->GetItems(donors[1]));
    for (int j = 0; j < D; ++j) {
        const double lo = problem->GetLowerLimit(j), hi = problem->GetUpperLimit(j);
        double v;
        // u0 is drawn once, so all variables follow the same branch. With limits 0 and 10, a worst
        // value of 8 and a second draw of 0.5, v = 10 - 4 = 6.
        if (u0 < 0.5)
            v = RandomUniform() <= CR ? (lo + hi) - RandomUniform() * wv[j] : wv[j];
        else
            v = RandomUniform() <= CR ? bv[j] + z * std::fabs(x1[j] - x2[j]) : bv[j];
        tv[j] = Clamp(v, lo, hi);
    }
    evaluateSolution(t);
    // Nothing was replaced since the search, so w still points at the member W was cloned from.
    if (FSolutionCompare(t, W) == -1)
        P->Replace(w, t);
    if (FSolutionCompare(t, _gBestSolution) == -1)
        _gBestSolution = t->Clone();
    return P;
}

} // namespace tarn
