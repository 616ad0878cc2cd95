#include "solvers/DESolver.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

namespace de {

TDonors DrawDonors(int i, int NP) {
    // With fewer than 5 members some members could never get three donors: CheckPopulation keeps such
    // runs out, and this guard refuses a direct call the same way for every member.
    if (NP < MinPopulation)
        throw std::invalid_argument("differential evolution needs at least 5 members");
    int r[3];
    DrawDistinctDonors(i, NP, r, 3);
    return {r[0], r[1], r[2]};
}

void CheckPopulation(const char* solverName, int PopulationSize, const ISolutionSetPtr& seedCandidates) {
    // Seeds are never dropped, so they can make the population larger than asked for.
    RequirePopulationSize(solverName, PopulationSize, seedCandidates, MinPopulation);
}

void VariableRule(const IProblem& problem, const ISolutionSetPtr& P, int i, const TDonors& d, double s,
                  double CR, const ISolutionPtr& best, const ISolutionPtr& t,
                  const std::function<double()>& drawF) {
    const TDoubleVector& xi = P->GetItems(i)->GetDecisionVariables()->GetVariables();
    const TDoubleVector& x1 = P->GetItems(d.r1)->GetDecisionVariables()->GetVariables();
    const TDoubleVector& x2 = P->GetItems(d.r2)->GetDecisionVariables()->GetVariables();
    const TDoubleVector& x3 = P->GetItems(d.r3)->GetDecisionVariables()->GetVariables();
    const TDoubleVector& b = best->GetDecisionVariables()->GetVariables();
    TDoubleVector& tv = t->GetDecisionVariables()->GetVariables();
    const int D = static_cast<int>(P->GetItems(0)->GetDecisionVariables()->GetVariables().size());
    for (int j = 0; j < D; ++j) {
        // A variable that skips the rule keeps the member's own value: the trial then differs from
        // its parent only where the rule acted, instead of carrying a random or stale value.
        double v = xi[j];
        if (RandomUniform() < 0.99) {
            const int jr = RandomRange(0, D - 1);
            if (RandomUniform() < CR || j == jr) {
                const double F = drawF();
                if (s < 0.5) {
                    v = x1[j] + F * (x2[j] - x3[j]);
                } else if (s < 0.9) {
                    const double K = RandomNormal(0.5, 0.3);
                    v = xi[j] + K * (b[j] - xi[j]) + F * (x2[j] - x3[j]);
                } else {
                    v = b[j] + F * (x2[j] - x3[j]);
                }
            }
            if (RandomUniform() < 0.001)
                v = v * (1 + RandomNormal(0, 0.02));
        }
        const double lo = problem.GetLowerLimit(j), hi = problem.GetUpperLimit(j);
        if (v < lo)
            v = lo;
        if (v > hi)
            v = hi;
        tv[j] = v;
    }
}

} // namespace de

TDESolver::TDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TAbstractSolver(problem, candidateFactory) {}

void TDESolver::checkRun(int PopulationSize, int, const ISolutionSetPtr& seedCandidates) {
    de::CheckPopulation(SolverName(), PopulationSize, seedCandidates);
}

ISolutionSetPtr TDESolver::runGenerations(int PopulationSize, int EliteCount,
                                          const ITerminationConditionPtr& conditions,
                                          const ISolutionSetPtr& seedCandidates) {
    return runEvolution(PopulationSize, EliteCount, conditions, seedCandidates, false);
}

ISolutionSetPtr TDESolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const std::function<double()> drawF = [] { return RandomNormal(0.5, 0.3); };
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        const double CR = RandomNormal(0.5, 0.15);
        const de::TDonors d = de::DrawDonors(i, NP);
        const double s = RandomUniform();
        de::VariableRule(*problem, P, i, d, s, CR, _gBestSolution, t, drawF);
        evaluateSolution(t);
        if (FSolutionCompare(t, P->GetItems(i)) == -1)
            P->Replace(i, t);
        if (FSolutionCompare(t, _gBestSolution) == -1)
            _gBestSolution = t->Clone();
    }
    return P;
}

} // namespace tarn
