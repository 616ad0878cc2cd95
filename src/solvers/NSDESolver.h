#pragma once
// Neighbourhood-search differential evolution, the solver the
// application runs for every fit.
//
// Step: CR := 0.4 + 0.5·U once per generation; for every member i a fresh random trial, donors and a
// strategy draw s as in TDESolver (DESolver.h), the same variable rule with a mutation factor that is
// F := N(0.5, 0.3) with probability 0.8 and the heavy-tailed randCauchyLike otherwise. All trials are
// built from the old population and evaluated together; then trial i is compared with parent i:
// better stays (and may become the best-so-far), worse gives way to the parent, a tie is a coin toss.
// Loop: the shared own-best loop (OwnBestLoop.h): no sorting, the best-so-far starts as member 0 of the
// first population and afterwards improves only through the selection above. Elite count: not used.
// Populations below 5 members are refused before the first evaluation.
#include "solvers/DESolver.h"
#include "solvers/OwnBestLoop.h"

namespace tarn {

class TNSDESolver : public TOwnBestLoopSolver {
  public:
    TNSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    // Populations below de::MinPopulation cannot feed the donor draws.
    void checkRun(int PopulationSize, int EliteCount, const ISolutionSetPtr& seedCandidates) override;
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;

    ISolutionSetPtr _pBestSolutionSet; // kept for the record; nothing fills or reads it

  private:
    de::TGenerationArrays FArrays;
};

} // namespace tarn
