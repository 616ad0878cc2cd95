#include "fitting/SkewQuantileGrid.h"

#include <array>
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
    // Node j sits at ln Cs = ln MinSkew + (j - Order / 2 + 1) LnStep: Order / 2 - 1 nodes below the
    // range and Order / 2 + 1 above it, so that every skewness in the range has its Order nodes.
    const double span = std::log(MaxSkew) - LnMinSkew();
    FNodeCount = static_cast<int>(std::ceil(span / LnStep)) + Order;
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
    const double Cs = std::exp(LnMinSkew() + (j - Order / 2 + 1) * LnStep);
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
    if (k < 0 || k + Order - 1 >= FNodeCount)
        return false;
    const double t = s - k;
    // The nodes at offsets 1 - Order / 2 .. Order / 2 from k are slots k .. k + Order - 1.
    const double* nodes[Order];
    for (int m = 0; m < Order; ++m)
        if (!(nodes[m] = Node(k + m)))
            return false;
    // Lagrange weights of those offsets at t in [0, 1): w_m = prod_{j != m} (t - o_j) / (o_m - o_j), the
    // products from prefix and suffix products and the constant denominators.
    static const std::array<double, Order> inverseDenominators = [] {
        std::array<double, Order> d{};
        for (int m = 0; m < Order; ++m) {
            double v = 1;
            for (int j = 0; j < Order; ++j)
                if (j != m)
                    v *= m - j; // o_m - o_j
            d[static_cast<std::size_t>(m)] = 1 / v;
        }
        return d;
    }();
    double prefix[Order + 1], suffix[Order + 1];
    prefix[0] = 1;
    suffix[Order] = 1;
    for (int m = 0; m < Order; ++m)
        prefix[m + 1] = prefix[m] * (t - (m - Order / 2 + 1));
    for (int m = Order - 1; m >= 0; --m)
        suffix[m] = suffix[m + 1] * (t - (m - Order / 2 + 1));
    double w[Order];
    for (int m = 0; m < Order; ++m)
        w[m] = prefix[m] * suffix[m + 1] * inverseDenominators[static_cast<std::size_t>(m)];
    const std::size_t n = FProbabilities.size();
    for (std::size_t i = 0; i < n; ++i) {
        double v = 0;
        for (int m = 0; m < Order; ++m)
            v += w[m] * nodes[m][i];
        phi[i] = v;
    }
    return true;
}

} // namespace tarn
