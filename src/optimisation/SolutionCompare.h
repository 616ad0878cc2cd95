#pragma once
// The ranking every solver installs as FSolutionCompare.
#include "optimisation/OptimizeIntf.h"

namespace tarn {

// -1 when a is better, 0 when equal, 1 otherwise. Objectives are scored by 1 / (1 + exp(o)) (0.5 for
// |o| <= 1e-10) and summed; with equal sums (within 1e-10) the lower fitness wins. For solutions
// without objectives this is just: lower fitness first.
int defaultSolutionCompare(const ISolutionPtr& a, const ISolutionPtr& b);

} // namespace tarn
