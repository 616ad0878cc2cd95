#pragma once
// Small pieces many solvers share: the draw of distinct donor members, clamping a value into its
// bounds, direct access to a candidate's variables, and the check that a population is large enough
// for a solver's index draws, made once before a run starts.
#include <stdexcept>
#include <string>

#include "base/SolverSettingError.h"
#include "optimisation/OptimizeIntf.h"

namespace tarn {

// A run refused before its first evaluation because the population cannot feed the solver's draws
// (an endless donor draw otherwise). Minimum() and Given() let a user interface word its own message.
class EPopulationTooSmall : public ESolverSettingError {
  public:
    EPopulationTooSmall(const std::string& solverName, int minimum, int given);
    int Minimum() const { return FMinimum; }
    int Given() const { return FGiven; }

  private:
    int FMinimum;
    int FGiven;
};

// The population a run really gets: seeds are never dropped, so it may exceed PopulationSize.
int EffectivePopulationSize(int PopulationSize, const ISolutionSetPtr& seedCandidates);

// Raises EPopulationTooSmall when the run's population (EffectivePopulationSize) is below minimum.
void RequirePopulationSize(const std::string& solverName, int PopulationSize,
                           const ISolutionSetPtr& seedCandidates, int minimum);

// Distinct donors for member `member` of a population of NP: donors[0] from RandomRange(0, NP - 1),
// redrawn until it differs from member; donors[1] likewise until it differs from member and donors[0];
// and so on for `count` donors. RandomRange excludes its upper bound, so donors lie in 0 .. NP - 2: the
// last member is never a donor. The smallest population that always completes is count + 2; below it
// the draw would never end, so it raises std::logic_error instead (solvers refuse such runs earlier).
// A member of -1 excludes nothing: `count` distinct indices from 0 .. NP - 2 (count + 1 members needed).
void DrawDistinctDonors(int member, int NP, int* donors, int count);

// The smallest population for which DrawDistinctDonors with `count` donors completes for every member.
constexpr int MinimumPopulationForDonors(int count) {
    return count + 2;
}

// A value below a becomes a; then a value above b becomes b (so b wins when a > b).
inline double Clamp(double v, double a, double b) {
    if (v < a)
        v = a;
    if (v > b)
        v = b;
    return v;
}

// The candidate's own variable vector (writing through it changes the candidate).
inline TDoubleVector& VariablesOf(const ISolutionPtr& s) {
    return s->GetDecisionVariables()->GetVariables();
}

} // namespace tarn
