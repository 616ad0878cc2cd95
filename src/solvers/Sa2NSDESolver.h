#pragma once
// TSaNSDESolver where every member makes two trials with
// complementary crossover masks, and the better of the two competes with the parent.
//
// Differences from TSaNSDESolver:
//  - per member: two fresh candidates t1, t2; the donors; CR := the member's rate; jrand; then the mask
//    crossed[j] := U < CR or j = jrand for every j, fixed before any variable is built;
//  - trial 1 mutates where the mask holds, trial 2 where it does not (each with its own draws);
//  - all first trials are evaluated, then all second trials; trial 2 takes the place of trial 1 only
//    when strictly better (a tie keeps trial 1); the winner then meets the parent as usual, and the
//    member's rate is booked whichever trial won;
//  - strategy 2 in the shared-F form: v = x_i + F·(b - x_i) + F·(x_r2 - x_r3).
// A generation costs 3·NP evaluations after the first. With D = 1 the only variable is always
// crossed in trial 1, so trial 2 repeats the parent.
#include "solvers/SaNSDESolver.h"

namespace tarn {

class TSa2NSDESolver : public TSaNSDESolver {
  public:
    TSa2NSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
};

} // namespace tarn
