#pragma once
// Parametric bootstrap of design values: confidence intervals for any curve type and any estimation
// method, the optimiser fit and surveyed floods included.
//
// Every replicate draws a series of the same size and survey structure from the fitted curve,
// computes its plotting points as the observed series had them (same plotting position), re-estimates
// the curve with the same method and settings, and takes its design values at the chosen frequencies.
// The interval at P is the BCa interval of the replicates' design values or their plain percentile
// interval (linear interpolation between order statistics; see TBootstrapConstruction), the standard
// error their standard deviation. Unless the settings choose, the construction is the estimator's own
// default (DefaultBootstrapConstruction). The BCa acceleration comes from the jackknife of the observed
// series: the estimator run again on the series without each value in turn (a surveyed value taken
// from its group, whose survey period stays), n more estimates than the replicates.
//
// Drawing a surveyed structure: the first group's N1-year period is simulated year by year; each group
// k in turn keeps the A_k largest values among the latest N_k years not yet taken (with a stated
// perception threshold, every value above it), and the ordinary values are the latest years left. Groups thus
// rank above the groups below them and above the ordinary values, as the unified sample ranks them.
//
// Each replicate has its own generator, seeded from the run's seed and the replicate's index
// (DeriveSeed), and writes only its own results, so the intervals do not depend on the number of
// threads. The optimiser fit starts every replicate from the fitted curve (the same warm start for all)
// with the replicate's generator made current for its run. Since every replicate has the plotting
// frequencies of the observed structure, the optimiser's replicates share the values that depend only
// on those frequencies and the curve's shape: the Pearson III curves one skewness grid of frequency
// factors (TSkewQuantileGrid, interpolated between exact nodes to within 1e-9, as every Pearson III fit
// has one of its own), the other types one cache of their standard values
// (TShapeValueCache). A replicate finds most of them computed by the others, and its fit is the one it
// would get alone on the same kind of values, to the bit. The jackknife's samples share a grid and a
// cache of their own. The cache holds at most what one fitting problem's own cache may hold.
// The optimiser's loop calls the process-wide message hook after every generation, on whichever thread
// runs it: a program whose hook must run on one thread (a window's event loop) runs the bootstrap with
// one thread or installs no hook meanwhile.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fitting/FitDescription.h"
#include "statistics/ConfidenceBand.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/Estimation.h"
#include "statistics/StandardErrors.h"

namespace tarn {

// How a replicate is re-estimated: by an estimation method, or, when `Method` is empty, by the
// optimiser fit `Fit` (solver, settings, criterion and ranges; its points, start and seed are the
// replicate's own).
struct TBootstrapEstimator {
    std::optional<TEstimationMethod> Method;
    TFitDescription Fit;
};

struct TBootstrapInput {
    TObservedSeries Series; // the observed series: its size and surveyed groups are kept
    TPlottingPosition Position = TPlottingPosition::Weibull;
    TSampleTreatment Treatment = TSampleTreatment::Unified;
    TMatchLineType Type = mltP3;
    TCurveParams Curve; // the fitted curve the replicates are drawn from
    TBootstrapEstimator Estimator;
    std::vector<double> Frequencies; // exceedance probabilities of the design values
};

struct TBootstrapSettings {
    double Level = 0.9;
    int Replicates = 1000;
    int Threads = 0; // 0: one per core
    std::uint64_t Seed = 0;
    // Empty: the estimator's default, DefaultBootstrapConstruction.
    std::optional<TBootstrapConstruction> Construction;
};

// The construction a bootstrap of this estimator on this series uses unless told otherwise: the
// percentile interval for the censored estimators (maximum likelihood, expected moments) of a series
// with surveyed groups, BCa for everything else. The censored estimators are nearly unbiased there, so
// BCa has no bias to remove, while its acceleration, from the jackknife of the observed series, swings
// with the one or two surveyed floods it leaves out in turn: by simulation the percentile interval keeps
// its level on both sides where BCa misses below the truth too often. Elsewhere BCa corrects the
// estimators' bias that the percentile interval keeps, and misses less on the upper side.
TBootstrapConstruction DefaultBootstrapConstruction(const TBootstrapEstimator& estimator,
                                                    const TObservedSeries& series);

struct TBootstrapHooks {
    // Replicates done so far and their total; called on the calling thread.
    std::function<void(int done, int total)> Progress;
    // Polled on the calling thread between replicates; true ends the run without a result.
    std::function<bool()> StopRequested;
};

struct TBootstrapResult {
    std::vector<TDesignInterval> Intervals; // one per frequency, Xp from the fitted curve
    int Replicates = 0;                     // replicates run
    int Failed = 0;                         // replicates whose fit or design values failed
    std::string FirstFailure;               // the reason of the first failed replicate (by index)
    int Threads = 0;                        // threads used
    std::vector<TCurveParams> Curves;       // the curves fitted to the replicates that succeeded, by index
    TBootstrapConstruction Construction = TBootstrapConstruction::BCa; // the construction used
    // BCa: the curves estimated from the observed series without one value each (those that could be).
    std::vector<TCurveParams> JackknifeCurves;
};

// The observed series without value `index` (in entry order): a surveyed value leaves its group one
// value smaller (a group left empty is dropped), the survey periods stay.
TObservedSeries LeaveOneOut(const TObservedSeries& series, int index);

// The generator seed of replicate `index` of a run seeded with `seed`.
std::uint64_t ReplicateSeed(std::uint64_t seed, int index);

// One replicate: a series of the input's survey structure drawn from the curve with the replicate's
// generator. A group with a stated threshold holds the floods of its period above it, as many as the
// draw gives; the record keeps its length. Raises EMathError when the curve has no value at a draw.
TObservedSeries DrawReplicateSeries(const TBootstrapInput& input, std::uint64_t replicateSeed);
// Its values, in order.
std::vector<double> DrawReplicate(const TBootstrapInput& input, std::uint64_t replicateSeed);

// Threads the run will use: the setting (0: every core), at most the replicates.
int BootstrapThreads(const TBootstrapSettings& settings);

// Runs the bootstrap. Raises ESettingError for a level outside (0, 1), fewer than 100 replicates or a
// negative thread count, EInputError for a series too short for the type (fewer than 3 values for a
// curve whose skew is estimated, 2 otherwise) or no frequency, and EMathError when fewer than 100
// replicates succeed (naming the first failure). Returns nothing when stopped: no partial interval.
std::optional<TBootstrapResult> Bootstrap(const TBootstrapInput& input, const TBootstrapSettings& settings,
                                          const TBootstrapHooks& hooks = {});

} // namespace tarn
