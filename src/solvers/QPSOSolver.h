#pragma once
// A quantum-behaved particle swarm.
//
// Memory: on the first generation _pBestSolutionSet becomes a second, independent random population of
//   NP members (no seeds), evaluated once; member 0 of the handed population (the seed) becomes the
//   best-so-far itself.
// Step, for each member i in order, with pb its personal best and gb the best-so-far:
//   t := a fresh random candidate; per variable j:
//     φ1 := U; φ2 := U; u := U (a draw of exactly 0 is drawn again); β := 0.5 + 1.5·U;
//     L := β·ln(1/u); p := (φ1·pb + φ2·gb) / (φ1 + φ2);
//     a := |pb − x| / 2, or (hi − lo)·U / 2 when that is 0;
//     v := p − L·a when U < 0.5, else p + L·a; t[j] := v clamped to the bounds.
//   t is evaluated, a clone of it takes slot i at once; a strictly better slot replaces the personal
//   best by a clone, and a personal best that improves and beats the best-so-far becomes it (later
//   members of the same generation already see it).
// Loop: without sorting; the best-so-far is the solver's own. Elite count: not used. Any NP >= 1 works.
#include "solvers/OwnBestLoop.h"

namespace tarn {

class TQPSOSolver : public TOwnBestLoopSolver {
  public:
    TQPSOSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    void beforeGeneration(const ISolutionSetPtr& evaluated) override;

    ISolutionSetPtr _pBestSolutionSet;
};

} // namespace tarn
