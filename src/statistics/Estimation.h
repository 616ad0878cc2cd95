#pragma once
// Estimation methods: the parameters of a frequency curve of a given type from the points and
// statistics of an observed series, surveyed historical floods included.
//
// Every method returns Ex, Cv and Cs/Cv in the curve's own parametrisation (for log-Pearson III the
// moments of ln X, whose mean may be negative, Cv then carrying its sign), unrounded: rounding and
// parameter ranges belong to the optimiser's objective. For the two-parameter curves Cs/Cv is the
// skew the fitted curve has (normal 0, Gumbel 1.1395471 / Cv, log-normal 3 + Cv²), except for
// `Moments`, which reports the sample's own estimate as the statistics of the series do.
//
// A method that has no answer for a type and a sample refuses with EEstimationError, a reason code
// and a one-line message; it never falls back on another method.
#include <optional>
#include <string>
#include <string_view>

#include "base/MathError.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/MathLib.h"

namespace tarn {

enum class TEstimationMethod { Moments, LMoments, MaximumLikelihood };

inline constexpr TEstimationMethod AllEstimationMethods[] = {
    TEstimationMethod::Moments, TEstimationMethod::LMoments, TEstimationMethod::MaximumLikelihood};

// "moments", "lmoments", "ml".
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

// The parameters of a curve of type `AType` estimated from `sample` by `method`. Uses the points
// (value, frequency P, group, MeanWeight) and, for `Moments`, the statistics Ex, Cv, LnEx, LnCv, LnCs.
// Without surveyed points (every Group 0) the L-moments are the unbiased ones and the plotting
// positions do not enter; with surveyed points they are weighted by MeanWeight at the points'
// frequencies (see LMoments.h). Throws EEstimationError.
TCurveParams Estimate(TMatchLineType AType, TEstimationMethod method,
                      const TEmpiricalFrequencyResult& sample);

// Raises EEstimationError (Unrepresentable) unless a curve of the type can be drawn from the
// parameters; the message names the method and the curve's own rule.
void CheckEstimate(TMatchLineType AType, const TCurveParams& p, const char* method);

} // namespace tarn
