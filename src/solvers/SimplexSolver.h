#pragma once
// Every member moves towards the best point ever held at its
// rank and towards the best-so-far.
//
// Runs in the framework's sorted loop. _pBestSolutionSet keeps, for each rank of the sorted
// population, the best member that ever held that rank (a tie keeps the earlier one). On the first
// generation it is the population itself and the best-so-far is its first member.
// Step: for member i and variable j, when U < 0.99,
//   v = x + 2·U·(pb - x) + 2·U·(gb - x)   (first draw for the pull to the rank's best pb, second for
//                                          the pull to the best-so-far gb)
// plus N(0, 0.1) with probability 0.1; otherwise (probability 0.01) the variable keeps the member's
// own value. Then v is clamped into the bounds. NP evaluations per generation; the elite count is
// not used.
#include "optimisation/OptimizeImpl.h"

namespace tarn {

class TSimplexSolver : public TAbstractSolver {
  public:
    TSimplexSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    void beforeGeneration(const ISolutionSetPtr& evaluated) override;

    ISolutionSetPtr _pBestSolutionSet;
};

} // namespace tarn
