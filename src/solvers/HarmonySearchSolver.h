#pragma once
// Harmony search over the whole population.
//
// Composing a harmony (shared with TmHarmonySearchSolver) from a memory M, rates HMCR and PAR:
//   h := a fresh random candidate; per variable j: v := h[j];
//     if U < HMCR: v := M[RandomRange(0, |M| − 1)][j] (the last entry of M is never drawn);
//       PAR (this solver: 0.3 + 0.69·U, a draw of its own made here; the modified solver: fixed);
//       if U < PAR: y := M[RandomRange(0, |M| − 1)][j]; d := y − v, or 0.001 when |d| < 1e-6;
//         v := v + (2U − 1)·d;
//     h[j] := v clamped to the bounds.
//   A variable not taken from the memory keeps the fresh candidate's random value.
// Step: NP times: compose h with M = the population (sorted best first by the loop), HMCR = 0.99 and a
//   fresh PAR per variable; evaluate it; it replaces the worst member when strictly better, and a
//   harmony strictly better than the best-so-far becomes it. The population is not re-sorted between
//   harmonies, so the slot that was last at the start of the step is never drawn.
// Loop: the sorted generation loop. Elite count: not used. Any NP >= 1 works.
#include "optimisation/OptimizeImpl.h"

namespace tarn {

namespace harmony {

struct TRates {
    double HMCR;  // memory consideration rate
    double PAR;   // pitch adjustment rate, when not drawn
    bool drawPAR; // true: PAR := 0.3 + 0.69·U per variable taken from the memory
};

// A new harmony of D variables, not evaluated.
ISolutionPtr Compose(const IProblem& problem, ICandidateFactory& factory, const ISolutionSet& M, int D,
                     const TRates& rates);

} // namespace harmony

class THarmonySearchSolver : public TAbstractSolver {
  public:
    THarmonySearchSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;

    TDoubleVector _VarX; // kept for the record; nothing reads it
};

} // namespace tarn
