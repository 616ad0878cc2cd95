#pragma once
// A (μ, λ) evolution strategy with stochastic ranking and
// self-adapted step sizes per member and variable.
//
// Set-up, n variables, λ members: μ := ⌈PopulationSize / 7⌉ (at least 1); γ := 0.85; α := 0.2; 10
//   redraws for a value outside its bounds; spb_j := (hi_j − lo_j) / √n caps the step sizes;
//   c := 1/(2√n) + 1/(2n), φ := sqrt((2/c)·ln((e^(c/2) − (1 − α)) / α)), τ := φ / sqrt(2√n),
//   τ' := φ / sqrt(2n); every member starts with the step sizes spb. The step-size rows follow the
//   population really handed to the loop (more seeds than PopulationSize give more rows).
// Step: pf := 0.25 + 0.25·U; stochastic ranking (bubble sweeps, each neighbour pair compared by
//   fitness when both are feasible or U < pf, else by constraint violation; an exchange only on a
//   strict difference); the ranked members and their step sizes; a top-ranked member strictly better
//   than the best-so-far becomes it; ranks μ .. λ − 1 are refilled cyclically from the μ best;
//   step sizes of ranks μ − 1 .. λ − 1 are multiplied by exp(τ'·g + τ·z_j) (g once per member, z per
//   variable) and capped at spb; ranks 0 .. μ − 2 take x_k + γ·(x_0 − x_{k+1}); ranks μ − 1 .. λ − 1
//   take x_k + σ_k·N(0, 1); a value outside its bounds is redrawn from x_k + σ_k·N(0, 1) up to 10 times
//   until strictly inside, else it takes the parent's value; finally σ := σ_old + α·(σ − σ_old).
// Loop: without sorting; the best-so-far starts as member 0 of the first population. Elite count: not
//   used. Any population of at least one member works.
#include <vector>

#include "solvers/OwnBestLoop.h"

namespace tarn {

class TSRESSolver : public TOwnBestLoopSolver {
  public:
    TSRESSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

    // The task-driven run goes through the shared loop, which knows nothing of the strategy parameters:
    // they are set up at its first generation instead.
    ISolutionSetPtr evolvePopulationWithTask(int PopulationSize, int EliteCount,
                                             const ITerminationConditionPtr& conditions,
                                             const ISolutionSetPtr& seedCandidates,
                                             const TEvolutionTask& task) override;

    // μ for a requested population size.
    static int ParentCount(int PopulationSize);

  protected:
    // The own-best loop, with the strategy parameters set up once the initial population exists.
    ISolutionSetPtr runGenerations(int PopulationSize, int EliteCount,
                                   const ITerminationConditionPtr& conditions,
                                   const ISolutionSetPtr& seedCandidates) override;
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    // Sets the strategy parameters for a run of PopulationSize requested members and `members` present.
    void setUp(int PopulationSize, int members);
    // Fills ranks with the order of S, best first.
    void stochasticRanking(const ISolutionSet& S, std::vector<int>& ranks, double pf);

    double alpha = 0.0;
    double gamma = 0.0;
    int lambda = 0;
    int miu = 0; // 0 until the run is set up
    int requestedPopulation = 0;
    int retry = 0;
    std::vector<TDoubleVector> sigma;
    TDoubleVector spb;
    double tau = 0.0;
    double tau_ = 0.0;
};

} // namespace tarn
