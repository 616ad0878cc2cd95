#pragma once
// Confidence intervals of the design values for `tarn-cli fit`: the options --ci LEVEL,
// --ci-method analytic|symmetric|bootstrap|percentile, --replicates N and --threads N, the run of the chosen
// method on the fitted curve, and the intervals' part of the outputs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "fitting/FitDescription.h"
#include "fitting/MethodFit.h"
#include "statistics/ConfidenceBand.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/Estimation.h"
#include "statistics/StandardErrors.h"

namespace tarn::cli {

struct IntervalOptions {
    bool Enabled = false;
    double Level = 0.9;
    std::optional<bool> Bootstrap; // empty: the method's default
    TAnalyticConstruction Analytic = TAnalyticConstruction::TwoSided;
    std::optional<TBootstrapConstruction> Resampled; // empty: the estimator's default
    int Replicates = 1000;
    int Threads = 0;
    bool Progress = true; // the bootstrap's progress on stderr, when that is a terminal
};

// Reads the options; throws CliError for a level outside (0, 1), an unknown method, fewer than 100
// replicates, a negative thread count, or --ci-method, --replicates, --threads without --ci (and the
// last two with the analytic method). With ownThreads false, --threads is left to the caller (the
// batch's stations at once) and the bootstrap's thread count is the caller's to set.
IntervalOptions ParseIntervalOptions(const ParsedOptions& opts, bool ownThreads = true);

// Refuses (CliError, worded as FitIntervals words it) the analytic method for a curve type that has no
// analytic formula, before any series is fitted.
void CheckIntervalMethod(const IntervalOptions& options, TFitMethod method, TMatchLineType type);

struct IntervalResult {
    bool Bootstrap = false;
    std::string Method; // the --ci-method name of the construction used
    double Level = 0;
    int Replicates = 0, Failed = 0, Threads = 0;
    int SampleSize = 0; // the n of the analytic formulas
    // The analytic interval of maximum likelihood: from the observed information of its likelihood.
    bool Information = false;
    std::string FirstFailure;
    // One per frequency; nothing where the interval has no value (the message says why).
    std::vector<std::optional<TDesignInterval>> Rows;
    std::vector<std::string> RowErrors;
};

// The intervals of the fitted curve at the 23 standard frequencies, by the chosen method (analytic
// for the moment estimate, the bootstrap otherwise, unless --ci-method says). The bootstrap re-fits
// each replicate by the fit's own method and settings, seeded from --seed (else from the clock); its
// progress goes to stderr when that is a terminal. Throws CliError for what the run refuses (a type
// without an analytic formula, a series too short), EMathError when too few replicates succeed.
IntervalResult FitIntervals(const IntervalOptions& options, const TFitChoices& choices,
                            const TMethodFit& fitted, const TEmpiricalFrequencyResult& sample,
                            const TObservedSeries& observed);

// "ci":{"level","method","replicates","failed"} (replicates and failed null for the analytic method).
nlohmann::ordered_json IntervalJson(const IntervalResult& r);
// Adds "se","lower","upper" of row i to a design row (null where the row has no interval).
void AddIntervalJson(const IntervalResult& r, std::size_t i, nlohmann::ordered_json& row);
// The plain output's line naming the level and the method, e.g. "ci           90 % bootstrap, 1000
// replicates, 0 failed".
std::string IntervalSummary(const IntervalResult& r);
// The three extra columns of the table: their captions, and row i.
std::string IntervalHeader();
std::string IntervalColumns(const IntervalResult& r, std::size_t i);

} // namespace tarn::cli
