#pragma once
// A steady-state solver that builds each variable from a random
// pair of members.
//
// Index generators: on the first step the shared generator is re-seeded (from the clock, or, after an
//   explicit seeding, from its own stream so that seeded runs stay reproducible) and two Mersenne
//   Twisters are seeded from it, with different seeds.
// Step, NP times: t := a fresh random candidate; a first pass draws per variable the pair
//   a_j := val31 mod NP (first twister), b_j := val31 mod NP (second twister) (every member, the last
//   included, may be drawn; a_j may equal b_j), s := ±1 (U < 0.5), r := 0.3 + 0.69·U, sgn_j := s when
//   U < r, else 0, rnd_j := U; a second pass per variable: with A = P[a_j], B = P[b_j], the worse of
//   the pair (A on a tie) is the starting point w and the other the target; with probability 0.99
//   v := w + sgn_j·rnd_j·(target − w) (sgn −1 moves away from the better member, 0 stays put),
//   otherwise v := w; t[j] := v clamped. t is evaluated and replaces the current worst member when
//   strictly better; later solutions of the same generation may draw it.
// Loop: the sorted generation loop. Elite count: not used. Any NP >= 1 works.
#include <memory>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/mt19937.h"

namespace tarn {

class TRISOSolver : public TAbstractSolver {
  public:
    TRISOSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;

    std::unique_ptr<Tmt19937> FRIndexGenerator1;
    std::unique_ptr<Tmt19937> FRIndexGenerator2;
};

} // namespace tarn
