#pragma once
// A modified harmony search with local memories, two
// triangle searches per generation and a stagnation perturbation.
//
// Step, g the generation number: PAR := 0.3 + 0.69·g / 5000, clamped to [0.3, 0.99], once per step;
//   L := a clone of the best-so-far; for every member k: the memory is the ten consecutive members
//   k, k + 1, ..., k + 9 (indices modulo NP, so small populations repeat members); a harmony composed
//   from it (HMCR = 0.95, the step's PAR; see HarmonySearchSolver.h) is evaluated, overwrites the worst
//   member of its memory in place (fitness, then variables) when strictly better, and becomes L when
//   strictly better than L. After the step a strictly better L becomes the best-so-far and the failure
//   counter restarts at 0; otherwise the counter grows by one.
// After each step: two triangle searches. Three distinct members T0 (best) .. T2 (worst) give the trial
//   T0 + (best − T2), or, when that is not strictly better than T2, (T0 + T1 + best) / 3; an accepted
//   trial overwrites T2 in place, and one that beats the best-so-far becomes it and sets the counter
//   to −1. Then, when the counter exceeds 50, the stagnation perturbation runs and the counter is 0.
// Perturbation: X := the weaker of two random members; p_j := max(0, 1 − sd_j − |mean_j − best_j|)
//   over the population; on the variable j* of largest p_j, each member slot with probability 0.5
//   receives a copy of X pushed out of the band mean ± sd of j* (with probability p_j*), evaluated and
//   put in place whatever its fitness.
// Loop: without sorting; the best-so-far starts as member 0 of the first population and changes only
//   through the rules above. Elite count: not used. The triangle search needs three distinct members
//   below the last, so populations below 4 are refused before the first evaluation.
#include "solvers/OwnBestLoop.h"

namespace tarn {

class TmHarmonySearchSolver : public TOwnBestLoopSolver {
  public:
    static constexpr int MinPopulation = 4;
    static constexpr int MemorySize = 10;
    static constexpr int StagnationLimit = 50;

    TmHarmonySearchSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

    // The pitch adjustment rate of generation g.
    static double PitchAdjustRate(int g);

  protected:
    // Populations below MinPopulation cannot feed the triangle search's draws.
    void checkRun(int PopulationSize, int EliteCount, const ISolutionSetPtr& seedCandidates) override;
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    void afterGeneration(const ISolutionSetPtr& population) override;

    // The memory of member k: P[k mod NP] .. P[(k + 9) mod NP], the members themselves.
    ISolutionSetPtr harmonyMemory(const ISolutionSetPtr& P, int k) const;
    void triangleSearch(const ISolutionSetPtr& Q);
    virtual void stagnationPerturbation(const ISolutionSetPtr& Q);

    int nFailedBestEvolve = 0;
    TDoubleVector _VarX; // kept for the record; nothing reads it

  private:
    // Overwrites the variables and the fitness of target with those of source; target stays in place.
    static void overwrite(const ISolutionPtr& target, const ISolutionPtr& source);
};

} // namespace tarn
