#pragma once
// Self-adaptive neighbourhood-search differential evolution.
// Every member carries its own crossover rate, drawn around a learned mean CRm, and one of two mutation
// strategies chosen with a learned probability (schedule, strategies and selection: SaNSDECore.h).
//
// Step, for each member i: a fresh random trial; four distinct donors; CR := the member's rate;
// jrand := RandomRange(0, D - 1); variable j is crossed when U < CR or j = jrand. All trials are built
// from the old population, evaluated together, then each competes with its parent. A generation costs
// 2·NP evaluations after the first (the loop evaluates the returned population again). The elite
// count is not used. Smallest population: 6.
#include <vector>

#include "solvers/SaNSDECore.h"

namespace tarn {

class TSaNSDESolver : public TSaNSDECore {
  public:
    TSaNSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    // For the variants that keep one rate per member.
    TSaNSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory,
                  std::string className, TStrategy2Form strategy2);

    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;

    // One rate per member: clamp(N(CRm, 0.1), 0.001, 0.999); CRm := 0.618 at g = 1.
    void drawRates(int g, int NP) override;
    bool ratesFit(int NP) const override;
    // CRm := the gain-weighted mean of the successful rates, clamped into [1 / D, 0.999].
    void learnRates() override;
    // history_CR gets the member's rate.
    void recordSuccess(int i, double gain) override;

    double CRm = 0.0;
    std::vector<double> history_CR;
    std::vector<double> usedCRs;
};

} // namespace tarn
