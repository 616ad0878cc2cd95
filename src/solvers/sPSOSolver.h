#pragma once
// A simplified particle swarm without velocities.
//
// Memory: _pBestSolutionSet holds the personal best of each population slot, by index. The first
//   beforeGeneration takes the members themselves and makes member 0 (the seed, in the application's
//   call) the best-so-far, whatever its quality; later calls replace a slot's personal best by a clone
//   of the member now in the slot when that is strictly better, and a personal best that improves and
//   beats the best-so-far becomes it (the scan sees the best as it is updated).
// Step, for members i = 1 .. NP - 1 (member 0 is not moved; it leaves the population):
//   t := a fresh random candidate; per variable j, with pb the slot's personal best and gb the best:
//     with probability 0.999: v := x + 2.7·U·(pb − x) + 1.3·U·(gb − x) (personal pull drawn first),
//       then with probability 0.001: v := v·(1 + N(0, 0.01));
//     otherwise v := x (the member keeps its own value);
//     t[j] := v clamped to the bounds.
//   The best-so-far itself (the same object) closes the new population as its last member, so every
//   index moves down by one each generation while the personal bests stay with their slots.
// Loop: without sorting; the best-so-far is the solver's own. Elite count: not used. Any NP >= 1 works.
#include "solvers/OwnBestLoop.h"

namespace tarn {

class TsPSOSolver : public TOwnBestLoopSolver {
  public:
    TsPSOSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    void beforeGeneration(const ISolutionSetPtr& evaluated) override;

    ISolutionSetPtr _pBestSolutionSet;
};

} // namespace tarn
