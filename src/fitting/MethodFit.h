#pragma once
// One curve type fitted by one method: the optimiser's curve fitting (the default) or an estimation
// method, with the goodness of fit of the result against the series. tarn-cli's fit and compare
// commands and the window's compare dialog all go through FitByMethod, so a table of fits and a single
// fit always agree.
#include <optional>
#include <string>
#include <string_view>

#include "fitting/FitDescription.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/Estimation.h"
#include "statistics/GoodnessOfFit.h"

namespace tarn {

// WeightFunction and ExpectedMoments come last so that the methods' earlier positions (in lists and
// boxes) stay as they were.
enum class TFitMethod { Optimise, Moments, LMoments, MaximumLikelihood, WeightFunction, ExpectedMoments };

inline constexpr TFitMethod AllFitMethods[] = {TFitMethod::Optimise,       TFitMethod::Moments,
                                               TFitMethod::LMoments,       TFitMethod::MaximumLikelihood,
                                               TFitMethod::WeightFunction, TFitMethod::ExpectedMoments};

// Whether the method fits curves of the type at all (the expected moments fit Pearson III and
// log-Pearson III only).
bool FitMethodTakesType(TFitMethod method, TMatchLineType type);

// The estimation method behind a fit method; nothing for the optimiser's fit.
std::optional<TEstimationMethod> EstimationMethodOf(TFitMethod method);

// "optimise", "moments", "lmoments", "ml", "weightfn", "ema".
std::string FitMethodName(TFitMethod method);
// The method named (letter case ignored), or nothing.
std::optional<TFitMethod> FitMethodFromName(std::string_view name);

struct TMethodFit {
    TMatchLineType Type = mltP3;
    TFitMethod Method = TFitMethod::Optimise;
    // The optimiser's rounded parameters, or the estimate as it is (unrounded, a negative skew included).
    TCurveParams Params;
    TGoodnessOfFit Fit;
    // The optimiser's run (objective, evaluations, time); empty for the estimation methods.
    std::optional<TFitResult> Run;
    // The description the optimiser ran (its solver, ranges and start); empty for the estimation methods.
    std::optional<TFitDescription> Description;
    // WeightFunction only: the weight-function skewness was negative and 2·Cv was taken instead.
    bool SkewFloored = false;
};

// Fits a curve of type choices.Type to the series by `method`. Optimise describes the fit from the
// choices exactly as DescribeFit does and runs it with FitCurve (hooks included), so the result is that of
// a plain optimiser fit; the other methods take the estimate of Estimate and ignore the solver, ranges,
// start and seed of the choices. The series should be the one computed for choices.Type (its statistics
// are the optimiser's start). What cannot be fitted passes through as the exception that says why:
// EEstimationError (an estimation method, with its reason code), ERefusal (settings or ranges the
// optimiser refuses, ESolverSettingError among them), EMathError (a computation that failed). A series
// with a low-outlier threshold is refused (EEstimationError, LowThresholdNotRead) by every method but
// ml and ema.
TMethodFit FitByMethod(const TEmpiricalFrequencyResult& series, TFitMethod method, const TFitChoices& choices,
                       const TFitHooks& hooks = {});

} // namespace tarn
