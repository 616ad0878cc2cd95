#include "optimisation/SolutionCompare.h"

#include <cmath>

namespace tarn {

namespace {
double objectiveScore(double o) {
    return std::fabs(o) <= 1e-10 ? 0.5 : 1.0 / (1.0 + std::exp(o));
}
} // namespace

int defaultSolutionCompare(const ISolutionPtr& a, const ISolutionPtr& b) {
    double sa = 0.0, sb = 0.0;
    const int n = a->GetNumberOfObjectives();
    for (int i = 0; i < n; ++i) {
        sa += objectiveScore(a->GetObjective(i));
        sb += objectiveScore(b->GetObjective(i));
    }
    const bool sameScore = std::fabs(sa - sb) <= 1e-10;
    if (sameScore && a->GetFitness() < b->GetFitness())
        return -1;
    if (sa > sb)
        return -1;
    if (sameScore && a->GetFitness() == b->GetFitness())
        return 0;
    return 1;
}

} // namespace tarn
