#pragma once
// Coverage of the confidence intervals of design values by simulation from a known curve: samples of
// a given size and survey structure are drawn from the curve (as the bootstrap draws its replicates),
// the curve is estimated from each by a method, and the intervals at the chosen frequencies are checked
// against the true design values. The benchmark's table (bench/interval_coverage.cpp) and the tests'
// small seeded checks both run it.
//
// One run gives two constructions from the same estimates: the analytic two-sided and the symmetric
// interval (same SE; for maximum likelihood the SE of its observed information), or the bootstrap's BCa
// and percentile limits (the same replicates and jackknife).
// Samples whose estimate or interval fails are counted apart and left out of the shares.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "statistics/EmpiricalFrequency.h"
#include "statistics/Estimation.h"

namespace tarn {

struct TCoverageCase {
    TMatchLineType Type = mltP3;
    TCurveParams Truth;                      // the curve the samples are drawn from
    std::optional<TEstimationMethod> Method; // empty: the optimiser's default fit
    bool Analytic = true;                    // analytic intervals, else a bootstrap of Replicates
    int N = 30;                              // values per sample, surveyed ones included
    TSurveyArray Surveys;                    // surveyed groups, largest first (as --survey N:A)
    int Samples = 200;
    int Replicates = 200; // bootstrap only
    double Level = 0.9;
    std::vector<double> Frequencies{0.01, 0.001};
};

// Counts per frequency: the truth inside the interval, below its lower limit, above its upper limit.
struct TCoverageTally {
    std::vector<int> Covered, Below, Above;
    double Coverage(std::size_t k) const;
    double BelowShare(std::size_t k) const;
    double AboveShare(std::size_t k) const;
    int Count(std::size_t k) const { return Covered[k] + Below[k] + Above[k]; }
};

struct TCoverageResult {
    // Analytic: two-sided, symmetric. Bootstrap: BCa, percentile.
    TCoverageTally First, Second;
    // Per frequency, the estimator's mean relative error over the samples done: mean(Xp / true Xp) - 1.
    std::vector<double> RelativeBias;
    int Done = 0, Failed = 0;
    std::string FirstFailure; // by sample index
};

// Runs the case, sample i drawn with DeriveSeed(seed, i); `threads` samples at once (each bootstrap on
// one thread), so the result does not depend on the thread count.
TCoverageResult RunCoverage(const TCoverageCase& c, std::uint64_t seed, int threads = 1);

} // namespace tarn
