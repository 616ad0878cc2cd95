#pragma once
// The Pearson III frequency factors of a fixed set of exceedance probabilities, for any skewness, from
// a table over the skewness: a fit meets about a thousand skews and would pay a gamma quantile per point
// for each, and a thousand bootstrap replicates share one table although hardly two of their candidates
// have the same skewness.
//
// The curve is Xp = Ex (1 + Cv Φ(P, Cs)) with Φ(P, Cs) = Cs G / 2 − 2 / Cs and G the unit gamma quantile
// of shape 4 / Cs² at 1 − P. Φ is smooth in ln Cs, so the grid holds Φ at nodes evenly spaced in ln Cs
// (each node computed exactly, once, by whichever thread needs it first) and gives Φ between nodes by
// Lagrange interpolation on the eight nodes around. Over the skewnesses and probabilities it takes, the
// interpolated Φ is within 1e-9 · max(1, |Φ|) of the exact route (checked against mpmath in the tests),
// which is itself only refined to 5e-7. Scores differ from the exact route in the last digits, so a
// search on the grid can end on another candidate where two tie to those digits; the criterion a fit
// reports is computed on the exact route (TFitFrequencyCurveProblem::PlainFitness).
//
// The result depends only on the skewness and the probabilities, never on which thread computed a node
// or when, so replicates are the same on any number of threads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarn {

class TSkewQuantileGrid {
  public:
    // The skewnesses the grid covers, and its node spacing in ln Cs. Below MinSkew the gamma shape
    // exceeds 4,000 and the incomplete gamma function changes method within a few nodes (at shape
    // 10,000), which interpolation across would blur; those skews take the exact route.
    static constexpr double MinSkew = 0.03;
    static constexpr double MaxSkew = 100;
    static constexpr double LnStep = 0.02;
    // Nodes each value is interpolated from: Order / 2 at or below it, Order / 2 above.
    static constexpr int Order = 8;
    // The probabilities the accuracy above was checked for.
    static constexpr double MinProbability = 1e-6;

    explicit TSkewQuantileGrid(std::vector<double> probabilities);
    ~TSkewQuantileGrid();
    TSkewQuantileGrid(const TSkewQuantileGrid&) = delete;
    TSkewQuantileGrid& operator=(const TSkewQuantileGrid&) = delete;

    // Whether the grid serves these probabilities: exactly its own, each within the checked range.
    bool Fits(const std::vector<double>& probabilities) const;
    // Φ(P_i, Cs) for every probability into phi (as many as the grid has); false, with phi untouched,
    // when Cs lies outside [MinSkew, MaxSkew] or a node's exact quantiles fail.
    bool FrequencyFactors(double Cs, double* phi) const;
    // The exact Φ at every probability, as a node holds it; throws what the gamma quantile throws.
    std::vector<double> ExactFactors(double Cs) const;
    std::size_t Size() const { return FProbabilities.size(); }
    // Nodes computed so far (each cost one gamma quantile per probability).
    std::int64_t NodesComputed() const { return FNodesComputed.load(std::memory_order_relaxed); }

  private:
    const double* Node(int k) const;
    std::vector<double> FProbabilities;
    bool FInRange = true;
    int FNodeCount = 0;
    std::unique_ptr<std::atomic<const double*>[]> FNodes;
    mutable std::atomic<std::int64_t> FNodesComputed{0};
};
using TSkewQuantileGridPtr = std::shared_ptr<TSkewQuantileGrid>;

} // namespace tarn
