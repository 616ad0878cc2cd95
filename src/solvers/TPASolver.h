#pragma once
// Two teams, one new solution per generation.
//
// Teams: the first EliteCount members of the handed population are the elite team, the rest the
//   normal team (the members themselves); each team's mean is taken per variable.
// Step: t := a fresh random candidate; the team T is the elite team when U < 0.5, else the normal
//   team; the mode is learning when U < 0.5, else jumping; per variable j:
//     gate := U; m := RandomRange(0, |T| − 1) (the last member of a team of two or more is never
//     chosen); x := T[m][j];
//     when gate < 0.99999: learning from the elite team v := x + U·(x − normal mean) (away from the
//       normal team); learning from the normal team v := x + U·(elite mean − x); jumping v := x + N(0, 1);
//     otherwise v := x (the chosen member's own value);
//     t[j] := v clamped to the bounds.
//   t is evaluated; strictly better than the elite team's worst, it takes that place (the displaced
//   member leaves the population) and may become the best-so-far; otherwise, when jumping, it may take
//   the place of the normal team's worst. The result is the elite team followed by the normal team.
// Loop: the first population is evaluated and sorted; afterwards each generation's population is the
//   step's result as it stands (the step evaluates the one solution it makes).
// EliteCount must lie in 1 .. NP − 1: both teams need members. Other values are refused before the
//   first evaluation.
#include <stdexcept>

#include "base/SolverSettingError.h"
#include "optimisation/OptimizeImpl.h"

namespace tarn {

// A broken precondition of a run, named as the solver asserts it: the elite count its teams are made of.
class EAssertionFailed : public ESolverSettingError {
  public:
    using ESolverSettingError::ESolverSettingError;
};

class TTPASolver : public TAbstractSolver {
  public:
    TTPASolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;

    // The elite count must lie in 1 .. population - 1 (EAssertionFailed).
    void checkRun(int PopulationSize, int EliteCount, const ISolutionSetPtr& seedCandidates) override;
    // Its own loop: the first population is evaluated and sorted; afterwards the step evaluates the one
    // solution it makes.
    ISolutionSetPtr runGenerations(int PopulationSize, int EliteCount,
                                   const ITerminationConditionPtr& conditions,
                                   const ISolutionSetPtr& seedCandidates) override;
    // A fresh candidate whose variables hold the mean of the team's members.
    ISolutionPtr teamMean(const ISolutionSet& team, int D);

    ISolutionSetPtr _pEliteTeam;
    ISolutionSetPtr _pNormalTeam;
    ISolutionPtr _templateEliteTeamSolution;
    ISolutionPtr _templateNormalTeamSolution;
};

} // namespace tarn
