#pragma once
// Keeps the elites and replaces every other member by a move
// towards the best or by a bounded normal step.
//
// Before each step: g := the generation counter + 1 (kept for the life of the object, so a second run
//   goes on counting); on g = 1 pStrategy := 0.8; each member draws its strategy: 1 when U < pStrategy,
//   else 2.
// Step, P sorted best first, b = P[0], K = EliteCount brought into 0 .. NP: for each member i >= K:
//   t := a fresh random candidate; per variable j:
//     strategy 1: v := x + U·(b − x);
//     strategy 2: pm := (4·D / g)² + 1.5 / D; when U < pm: z := N(0, 1), u1 := U, u2 := U;
//       u1 < u2: v := x + z·(hi − x)/2, else v := x − z·(x − lo)/2; otherwise v := x;
//     t[j] := v clamped. The new members come first, then the elites P[0] .. P[K − 1] themselves.
// Loop: the sorted generation loop.
#include "optimisation/OptimizeImpl.h"

namespace tarn {

class TNGSOSolver : public TAbstractSolver {
  public:
    TNGSOSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

    // The probability that strategy 2 perturbs a variable, for D variables in generation g.
    static double MutationProbability(int D, int g);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    void beforeGeneration(const ISolutionSetPtr& evaluated) override;

    double pStrategy = 0.0;
    TIntegerVector usedStrategy;
    int _CRIter = 0;
};

} // namespace tarn
