/*
 * Evolves a population by differential evolution, letting a better trial take its parent's slot at
 * once. Each generation starts by reading row pointers and bounds into one reused object. For each
 * member, donors are then drawn, the variable rule writes a trial through plain pointers, and the
 * trial is evaluated and compared. A replacement must update both the population and the row
 * table, or later trials would read the displaced member. The donor draw, population check and
 * arrays also serve TNSDESolver.
 */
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
    // RandomRange excludes its upper bound, so with NP = 5 the draws are 0 to 3 and member 0 can
    // still get 1, 2 and 3. With NP = 4 they are 0 to 2, leaving member 0 two candidates for three
    // donors.
    int r[3];
    DrawDistinctDonors(i, NP, r, 3);
    return {r[0], r[1], r[2]};
}

void CheckPopulation(const char* solverName, int PopulationSize, const ISolutionSetPtr& seedCandidates) {
    // Seeds are never dropped, so they can make the population larger than asked for.
    RequirePopulationSize(solverName, PopulationSize, seedCandidates, MinPopulation);
}

// The rows point into the members' own variable storage and copy nothing, so they hold only while
// those members keep that storage. For takes its variable count from FLower, so Read must run
// first.
void TGenerationArrays::Read(const IProblem& problem, const ISolutionSetPtr& P) {
    const int NP = P->GetSize();
    FRows.resize(static_cast<std::size_t>(NP));
    for (int i = 0; i < NP; ++i)
        FRows[static_cast<std::size_t>(i)] = VariablesOf(P->GetItems(i)).data();
    const int D = NP > 0 ? static_cast<int>(VariablesOf(P->GetItems(0)).size()) : 0;
    FLower.resize(static_cast<std::size_t>(D));
    FUpper.resize(static_cast<std::size_t>(D));
    for (int j = 0; j < D; ++j) {
        FLower[static_cast<std::size_t>(j)] = problem.GetLowerLimit(j);
        FUpper[static_cast<std::size_t>(j)] = problem.GetUpperLimit(j);
    }
}

void TGenerationArrays::Replace(int i, const ISolutionPtr& member) {
    FRows[static_cast<std::size_t>(i)] = VariablesOf(member).data();
}

TRuleArrays TGenerationArrays::For(int i, const TDonors& d, const ISolutionPtr& best,
                                   const ISolutionPtr& trial) const {
    return {FRows[static_cast<std::size_t>(i)],
            FRows[static_cast<std::size_t>(d.r1)],
            FRows[static_cast<std::size_t>(d.r2)],
            FRows[static_cast<std::size_t>(d.r3)],
            VariablesOf(best).data(),
            FLower.data(),
            FUpper.data(),
            VariablesOf(trial).data(),
            static_cast<int>(FLower.size())};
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
    const auto drawF = [] { return RandomNormal(0.5, 0.3); };
    // Selection in place: a replaced member's row is updated before a later trial reads it.
    FArrays.Read(*problem, P);
    for (int i = 0; i < NP; ++i) {
        ISolutionPtr t = freshCandidate();
        const double CR = RandomNormal(0.5, 0.15);
        const de::TDonors d = de::DrawDonors(i, NP);
        const double s = RandomUniform();
        // The arrays are assembled anew for each member because keepBest may have changed the
        // best-so-far since the previous trial.
        de::VariableRule(FArrays.For(i, d, _gBestSolution, t), s, CR, drawF);
        evaluateSolution(t);
        // A tie does not count as better, so the parent keeps its slot.
        const bool better = FSolutionCompare(t, P->GetItems(i)) == -1;
        if (FSolutionCompare(t, _gBestSolution) == -1)
            keepBest(t);
        if (better) {
            retireCandidate(P->GetItems(i));
            FArrays.Replace(i, t);
            P->Replace(i, t);
        } else {
            retireCandidate(std::move(t));
        }
    }
    return P;
}

} // namespace tarn
