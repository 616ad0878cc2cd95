/*
 * Guards index draws that repeat until they find an unused member. RequirePopulationSize rejects a
 * run that is too small up front, and DrawDistinctDonors repeats the check for its own arguments
 * before it starts looping.
 */
#include "solvers/SolverUtils.h"

#include <algorithm>

#include "optimisation/RandomNumbers.h"

namespace tarn {

EPopulationTooSmall::EPopulationTooSmall(const std::string& solverName, int minimum, int given)
    : ESolverSettingError(solverName + " needs a population of at least " + std::to_string(minimum) +
                              " members; the run was given " + std::to_string(given),
                          solverName, ssPopulationSize, given, minimum),
      FMinimum(minimum), FGiven(given) {}

// A size of 20 with 25 seeds counts as 25; a null seed set counts as none.
int EffectivePopulationSize(int PopulationSize, const ISolutionSetPtr& seedCandidates) {
    const int seeds = seedCandidates ? seedCandidates->GetSize() : 0;
    return std::max(PopulationSize, seeds);
}

void RequirePopulationSize(const std::string& solverName, int PopulationSize,
                           const ISolutionSetPtr& seedCandidates, int minimum) {
    const int given = EffectivePopulationSize(PopulationSize, seedCandidates);
    if (given < minimum)
        throw EPopulationTooSmall(solverName, minimum, given);
}

void DrawDistinctDonors(int member, int NP, int* donors, int count) {
    // Candidates are 0 .. NP - 2, less the member itself when it lies among them.
    const int available = std::max(0, NP - 1) - (member >= 0 && member <= NP - 2 ? 1 : 0);
    // With NP = 6 and member 2, four candidates remain, just enough for four donors; with NP = 5
    // only three remain and the loop below could not finish.
    if (count > available)
        throw std::logic_error("donor draw cannot complete: " + std::to_string(count) +
                               " distinct donors from a population of " + std::to_string(NP));
    for (int k = 0; k < count; ++k) {
        int r;
        bool taken;
        do {
            r = RandomRange(0, NP - 1);
            // Only the first k slots are searched, since the later ones are not filled yet; for k
            // = 0 the range is empty.
            taken = r == member || std::find(donors, donors + k, r) != donors + k;
        } while (taken);
        donors[k] = r;
    }
}

} // namespace tarn
