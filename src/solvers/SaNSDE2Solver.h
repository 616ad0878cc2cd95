#pragma once
// TSaNSDESolver with one crossover rate per member and
// variable, and a learned mean rate per variable.
//
// Differences from TSaNSDESolver:
//  - usedCRs[i][j] := clamp(N(CRm[j], 0.1), 0.001, 0.999), members in order, variables in order; at
//    g = 1 every CRm[j] starts at 0.618;
//  - variable j of member i is crossed when U < usedCRs[i][j] or j = jrand;
//  - a successful trial books the member's whole rate vector;
//  - every CRm[j] is learned separately from the j-th rates of the successful trials (same gains);
//  - strategy 2 in the shared-F form: v = x_i + F·(b - x_i) + F·(x_r2 - x_r3).
#include <vector>

#include "solvers/SaNSDECore.h"

namespace tarn {

class TSaNSDE2Solver : public TSaNSDECore {
  public:
    TSaNSDE2Solver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    void drawRates(int g, int NP) override;
    bool ratesFit(int NP) const override;
    void learnRates() override;
    void recordSuccess(int i, double gain) override;

    std::vector<double> CRm;
    std::vector<std::vector<double>> history_CR;
    std::vector<std::vector<double>> usedCRs;
};

} // namespace tarn
