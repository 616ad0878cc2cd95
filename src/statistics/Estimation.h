#pragma once
// Estimation methods: the parameters of a frequency curve of a given type from the points and
// statistics of an observed series, surveyed historical floods included.
//
// Every method returns Ex, Cv and Cs/Cv in the curve's own parametrisation (for log-Pearson III the
// moments of ln X, whose mean may be negative, Cv then carrying its sign), unrounded: rounding and
// parameter ranges belong to the optimiser's objective. For the two-parameter curves Cs/Cv is the
// skew the fitted curve has (normal 0, Gumbel 1.1395471 / Cv, log-normal 3 + Cv²), except for
// `Moments` and `WeightFunction`, which report the sample's own estimate of the skewness.
//
// `Moments` is the textbook method of moments: the mean, the standard deviation (n − 1) and the
// bias-corrected sample skewness n Σ d³ / ((n − 1)(n − 2) s³), its sign kept; with surveyed floods the
// unified sample's weighted moments (SampleCs of the series). `WeightFunction` takes the weight-function
// skewness of the statistics instead, which puts 2·Cv in place of a negative estimate
// (WeightFunctionSkewFloored tells when it did).
//
// A method that has no answer for a type and a sample refuses with EEstimationError, a reason code
// and a one-line message; it never falls back on another method.
#include <optional>
#include <string>
#include <string_view>

#include "base/MathError.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/EstimationMethod.h"
#include "statistics/MathLib.h"

namespace tarn {

// "moments", "lmoments", "ml", "weightfn", "ema".
std::string EstimationMethodName(TEstimationMethod method);
// The method named (letter case ignored), or nothing.
std::optional<TEstimationMethod> EstimationMethodFromName(std::string_view name);

enum class TEstimationProblem {
    TooFewValues,        // fewer values than the method needs for the type
    NonPositiveValue,    // a log type met a value that is not positive
    NoLogStatistics,     // the moments of ln X do not exist (mean of ln X is 0, or a value is not positive)
    MeanNotPositive,     // the estimated mean is not positive, which no curve of the type has
    NoSpread,            // the sample has no spread for the method (L-scale or variance not positive)
    SkewOutOfRange,      // the sample's skewness (tau3) lies outside what the type can have
    NoLikelihoodMaximum, // the likelihood has no (interior) maximum
    NotConverged,        // the optimiser found no usable maximum
    Unrepresentable,     // the parameters overflow or are refused by the curve
    SurveyInconsistent,  // the surveyed groups cannot be read as censored years (see HistoricalFloods.h)
    MethodNotForType,    // the method has no estimate for curves of the type
    LowThresholdNotRead, // the method cannot read a low-outlier threshold (only ml and ema do)
    LowThresholdInconsistent, // the low-outlier threshold lies above a surveyed group's threshold
};

class EEstimationError : public EMathError {
  public:
    EEstimationError(const std::string& message, TEstimationProblem problem)
        : EMathError(message), Problem(problem) {}
    TEstimationProblem Problem;
};

// A number as the estimation refusals quote it (6 significant digits, never "-0").
std::string EstimateText(double v);
// Throws EEstimationError with the problem and the one-line reason.
[[noreturn]] void RefuseEstimate(TEstimationProblem problem, const std::string& why);

// The parameters of a curve of type `AType` estimated from `sample` by `method`. A sample with a
// low-outlier threshold is refused (LowThresholdNotRead) by every method but the censored ones,
// maximum likelihood and expected moments, which read the values below it as censored. Uses the points
// (value, frequency P, group, MeanWeight) and, for `Moments` and `WeightFunction`, the statistics
// (Ex, Cv and SampleCs or Cs, and their ln X counterparts for log-Pearson III).
// Without surveyed points (every Group 0) the L-moments are the unbiased ones and the plotting
// positions do not enter; with surveyed points they are weighted by MeanWeight at the points'
// frequencies (see LMoments.h). Throws EEstimationError.
TCurveParams Estimate(TMatchLineType AType, TEstimationMethod method,
                      const TEmpiricalFrequencyResult& sample);

// The estimators behind `Moments` and `WeightFunction` for every curve type (the curve-type table's
// entries; Estimate dispatches to them).
TCurveParams MomentEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample);
TCurveParams WeightFunctionEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample);

// Whether the weight-function estimate of a curve of type `AType` from `sample` met a negative skewness
// and took 2·Cv in its place (of ln X for log-Pearson III; never for the types of fixed skew).
bool WeightFunctionSkewFloored(TMatchLineType AType, const TEmpiricalFrequencyResult& sample);

// Raises EEstimationError (Unrepresentable) unless a curve of the type can be drawn from the
// parameters; the message names the method and the curve's own rule.
void CheckEstimate(TMatchLineType AType, const TCurveParams& p, const char* method);

} // namespace tarn
