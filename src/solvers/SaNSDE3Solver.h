#pragma once
// TSaNSDESolver where each member carries a crossover mask,
// either fresh or copied from a mask that succeeded in the step just before.
//
// Differences from TSaNSDESolver:
//  - after the schedule, every generation, member i draws U; when U < 0.5 or no mask is remembered it
//    gets a fresh mask (jr := RandomRange(0, D - 1); mask[j] := U < usedCRs[i] or j = jr), otherwise
//    a copy of a remembered mask picked by pickCRModel; then the remembered masks are forgotten;
//  - in the step variable j is crossed exactly where the member's mask is true (no rate test, no
//    jrand);
//  - a successful trial also remembers its mask with its gain;
//  - strategy 2 in the shared-F form: v = x_i + F·(b - x_i) + F·(x_r2 - x_r3).
#include <vector>

#include "solvers/SaNSDESolver.h"

namespace tarn {

class TSaNSDE3Solver : public TSaNSDESolver {
  public:
    TSaNSDE3Solver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    void beforeGeneration(const ISolutionSetPtr& evaluated) override;
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    void recordSuccess(int i, double gain) override;

    // Roulette by gain over the remembered masks: the first k at which a uniform draw falls below the
    // running share of the gains, else the last index. With gains summing to 0 (or less) the same draw
    // picks uniformly.
    int pickCRModel();

    std::vector<TBooleanVector> usedCRModel;
    std::vector<TBooleanVector> history_CRModel;
    std::vector<double> history_DF_CRModel;
};

} // namespace tarn
