#pragma once
// TSaNSDESolver with two additions after every step.
//
//  - triangleSearch, on the population handed to the step: three distinct random members sorted best
//    first (S0, S1, S2); t := S1 + (S0 - S1), else u := (S0 + S1 + S1) / 3; the first that beats S2
//    is copied into S2 in place (variables and fitness), booked as a success with rate 1.0, and may
//    become the best-so-far. One or two evaluations.
//  - stagnationPerturbation, on the new population, once 31 steps in a row have not improved the
//    best-so-far through a trial (a best found by the triangle search does not count): the weaker of
//    two random members is replaced by the better of two samples y, z. Per variable with probability
//    p_j = max(0, 1 - sd_j - |best_j - mean_j|) (population mean and spread, divisor NP - 1), y_j is
//    drawn between lo_j and mean_j - sd_j and z_j between mean_j + sd_j and hi_j; other variables keep
//    the member's values. Two evaluations. The replacement is made even when worse than the member.
//    When mean_j - sd_j lies below lo_j (or mean_j + sd_j above hi_j) the raw draw would fall outside
//    the box, so the samples are clamped into the bounds like every other candidate. Unclamped, such a
//    sample could hand the fitting problem a parameter outside the user's range (a Cv of 0 or below,
//    which no curve has); the clamp is deliberate and stays.
// Strategy 2 keeps its separate K, as in TSaNSDESolver.
#include "solvers/SaNSDESolver.h"

namespace tarn {

class TmSaNSDESolver : public TSaNSDESolver {
  public:
    TmSaNSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    void afterStep(const ISolutionSetPtr& evaluated, const ISolutionSetPtr& next) override;

    void triangleSearch(const ISolutionSetPtr& P);
    void stagnationPerturbation(const ISolutionSetPtr& Q);

    // Consecutive steps in which no trial replaced the best-so-far.
    int nFailedBestEvolve = 0;
};

} // namespace tarn
