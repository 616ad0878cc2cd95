#include "fitting/SkewQuantileGrid.h"

#include <bit>
#include <cmath>

#include "base/MathError.h"
#include "statistics/GammaQuantile.h"

namespace tarn {

namespace {

// Marks a node whose exact quantiles failed; never read.
const double kFailedNode = 0;

double LnMinSkew() {
    return std::log(TSkewQuantileGrid::MinSkew);
}

} // namespace

TSkewQuantileGrid::TSkewQuantileGrid(std::vector<double> probabilities)
    : FProbabilities(std::move(probabilities)) {
    for (double P : FProbabilities)
        FInRange = FInRange && P >= MinProbability && P <= 1 - MinProbability;
    // Node j sits at ln Cs = ln MinSkew + (j - 1) LnStep: one node below the range and two above it, so
    // that every skewness in the range has its four nodes.
    const double span = std::log(MaxSkew) - LnMinSkew();
    FNodeCount = static_cast<int>(std::ceil(span / LnStep)) + 4;
    FNodes = std::make_unique<std::atomic<const double*>[]>(static_cast<std::size_t>(FNodeCount));
    for (int j = 0; j < FNodeCount; ++j)
        FNodes[static_cast<std::size_t>(j)].store(nullptr, std::memory_order_relaxed);
}

TSkewQuantileGrid::~TSkewQuantileGrid() {
    for (int j = 0; j < FNodeCount; ++j) {
        const double* p = FNodes[static_cast<std::size_t>(j)].load(std::memory_order_relaxed);
        if (p && p != &kFailedNode)
            delete[] p;
    }
}

bool TSkewQuantileGrid::Fits(const std::vector<double>& probabilities) const {
    if (!FInRange || probabilities.size() != FProbabilities.size())
        return false;
    for (std::size_t i = 0; i < probabilities.size(); ++i)
        if (std::bit_cast<std::uint64_t>(probabilities[i]) != std::bit_cast<std::uint64_t>(FProbabilities[i]))
            return false;
    return true;
}

std::vector<double> TSkewQuantileGrid::ExactFactors(double Cs) const {
    const TGammaQuantile quantile(4 / (Cs * Cs));
    std::vector<double> phi(FProbabilities.size());
    for (std::size_t i = 0; i < phi.size(); ++i)
        phi[i] = Cs / 2 * quantile(1 - FProbabilities[i]) - 2 / Cs;
    return phi;
}

const double* TSkewQuantileGrid::Node(int j) const {
    std::atomic<const double*>& slot = FNodes[static_cast<std::size_t>(j)];
    if (const double* p = slot.load(std::memory_order_acquire))
        return p == &kFailedNode ? nullptr : p;
    // Computed outside any lock: two threads may both compute a node, and they compute the same values;
    // the first to publish wins and the other drops its copy.
    const double Cs = std::exp(LnMinSkew() + (j - 1) * LnStep);
    const double* made = &kFailedNode;
    try {
        const std::vector<double> phi = ExactFactors(Cs);
        bool finite = true;
        for (double v : phi)
            finite = finite && std::isfinite(v);
        if (finite) {
            double* values = new double[phi.size() ? phi.size() : 1];
            for (std::size_t i = 0; i < phi.size(); ++i)
                values[i] = phi[i];
            made = values;
        }
    } catch (const EMathError&) {
        // left as failed: the skews around it take the exact route, which fails or not on its own
    }
    FNodesComputed.fetch_add(1, std::memory_order_relaxed);
    const double* expected = nullptr;
    if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        if (made != &kFailedNode)
            delete[] made;
        made = expected;
    }
    return made == &kFailedNode ? nullptr : made;
}

bool TSkewQuantileGrid::FrequencyFactors(double Cs, double* phi) const {
    if (!FInRange || !(Cs >= MinSkew && Cs <= MaxSkew))
        return false;
    const double s = (std::log(Cs) - LnMinSkew()) / LnStep;
    const int k = static_cast<int>(std::floor(s));
    if (k < 0 || k + 3 >= FNodeCount)
        return false;
    const double t = s - k;
    // Nodes k - 1 .. k + 2 of the skewness axis are slots k .. k + 3.
    const double* n0 = Node(k);
    const double* n1 = n0 ? Node(k + 1) : nullptr;
    const double* n2 = n1 ? Node(k + 2) : nullptr;
    const double* n3 = n2 ? Node(k + 3) : nullptr;
    if (!n3)
        return false;
    // Lagrange weights of the nodes at -1, 0, 1, 2 for the point t in [0, 1).
    const double w0 = -t * (t - 1) * (t - 2) / 6;
    const double w1 = (t + 1) * (t - 1) * (t - 2) / 2;
    const double w2 = -(t + 1) * t * (t - 2) / 2;
    const double w3 = (t + 1) * t * (t - 1) / 6;
    const std::size_t n = FProbabilities.size();
    for (std::size_t i = 0; i < n; ++i)
        phi[i] = w0 * n0[i] + w1 * n1[i] + w2 * n2[i] + w3 * n3[i];
    return true;
}

} // namespace tarn
