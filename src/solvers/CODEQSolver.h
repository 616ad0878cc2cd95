#pragma once
// Differential evolution with exponential scale factors and
// immediate replacement, plus one chaotic or opposition-based solution per generation.
//
// Step, for each member i in order: t := a fresh random candidate; CR := N(0.8, 0.15) (not clamped);
//   donors r1, r2 (distinct, not i; RandomRange(0, NP − 1), so the last member is never a donor);
//   F := ln(1/U) once per member (a draw of exactly 0 is drawn again); per variable:
//   v := x_i + F·(x_r1 − x_r2) when U < CR, else x_i; t[j] := v clamped. t is evaluated, replaces x_i
//   at once when strictly better (later members use it as a donor) and becomes the best-so-far when
//   strictly better than it.
// Extra solution: B, W := clones of the best and the worst member; donors r1, r2 (distinct, not the
//   best's index); u0 := U; CR := N(0.5, 0.15); z := 2·chaos − 1; per variable:
//   u0 < 0.5 (opposition of the worst): v := (lo + hi) − U·W[j] when U <= CR, else W[j];
//   u0 >= 0.5 (chaotic search around the best): v := B[j] + z·|x_r1 − x_r2| when U <= CR, else B[j];
//   t[j] := v clamped; evaluated; it replaces the worst member when strictly better than it.
// Chaos: TChaos, the tent-like map c := c/p when c < p, else (1 − c)/(1 − p); state and break point
//   are drawn at construction (a break point of 0 or 1 is drawn again).
// Loop: the generation loop without sorting. Elite count: not used. The donor draws need NP >= 4;
//   smaller populations are refused before the first evaluation.
#include <memory>

#include "optimisation/OptimizeImpl.h"

namespace tarn {

class IChaos {
  public:
    virtual ~IChaos() = default;
    virtual double NextChaos() = 0;
};
using IChaosPtr = std::shared_ptr<IChaos>;

class TChaos : public IChaos {
  public:
    // c := U, then p := U (redrawn while 0 or 1: the map divides by p and by 1 − p).
    TChaos();
    // The given state and break point; p must lie strictly between 0 and 1 (std::invalid_argument).
    TChaos(double c0, double p);

    // Advances the state and returns it; a state equal to the break point takes the second branch.
    double NextChaos() override;

    double State() const { return c; }
    double BreakPoint() const { return p; }

  private:
    double c;
    double p;
};

class TCODEQSolver : public TAbstractSolver {
  public:
    static constexpr int MinPopulation = 4;

    TCODEQSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    // Populations below MinPopulation cannot feed the donor draws.
    void checkRun(int PopulationSize, int EliteCount, const ISolutionSetPtr& seedCandidates) override;
    // The generation loop without sorting.
    ISolutionSetPtr runGenerations(int PopulationSize, int EliteCount,
                                   const ITerminationConditionPtr& conditions,
                                   const ISolutionSetPtr& seedCandidates) override;
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;

    IChaosPtr _Chaos;
};

} // namespace tarn
