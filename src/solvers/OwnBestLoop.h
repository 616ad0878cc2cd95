#pragma once
// The generation loop shared by solvers that keep their best-so-far themselves (the particle swarms,
// the modified harmony search, the evolution strategy, the neighbourhood-search DE and the
// self-adaptive DE family): no sorting, and the
// best-so-far starts as a clone of member 0 of the first evaluated population; after that the loop never
// looks at member 0 again, so only the solver's own rules improve it.
#include "optimisation/OptimizeImpl.h"

namespace tarn {

class TOwnBestLoopSolver : public TAbstractSolver {
  public:
    using TAbstractSolver::TAbstractSolver;

  protected:
    // Starts the run clock, makes the initial population and runs the loop on it.
    ISolutionSetPtr runGenerations(int PopulationSize, int EliteCount,
                                   const ITerminationConditionPtr& conditions,
                                   const ISolutionSetPtr& seedCandidates) override;
    // Runs the loop from an initial population the caller has made (so a solver can set itself up
    // between making the population and evaluating it). Returns the last evaluated population.
    ISolutionSetPtr runOwnBestLoop(ISolutionSetPtr pop, int EliteCount,
                                   const ITerminationConditionPtr& conditions);
    // Called after each step with the population the step started from and the one it made, before
    // afterGeneration. Nothing here.
    virtual void afterStep(const ISolutionSetPtr& evaluated, const ISolutionSetPtr& next);
};

} // namespace tarn
