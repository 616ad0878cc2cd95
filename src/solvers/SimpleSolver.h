#pragma once
// Guided sampling around the best member.
//
// Runs in the framework's sorted loop, so the population it receives is sorted best first and b is
// its first member. Every member from index EliteCount on is replaced by a fresh candidate whose
// variable j is clamp(m + g·s, lo_j, hi_j) with g = N(0, 1), m = (b_j + 4·x_j) / 5 and s = (b_j - x_j) / 2;
// where s is 0 (the best member itself, or a member sitting on the best's value) s becomes
// (hi_j - lo_j)·U / 2 instead. The first EliteCount members, the objects themselves, follow the new
// ones at the end of the returned population. NP evaluations per generation (made by the loop).
//
// EliteCount is clamped into 0 .. NP: with more elites than members the whole population carries
// over, and a negative count keeps none.
#include "optimisation/OptimizeImpl.h"

namespace tarn {

class TSimpleSolver : public TAbstractSolver {
  public:
    TSimpleSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
};

} // namespace tarn
