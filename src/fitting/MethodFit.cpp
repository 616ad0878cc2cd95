#include "fitting/MethodFit.h"
#include "base/NameMatch.h"

#include <cctype>

namespace tarn {

namespace {

struct TMethodInfo {
    TFitMethod Method;
    const char* Name;
};
constexpr TMethodInfo kMethods[] = {
    {TFitMethod::Optimise, "optimise"},       {TFitMethod::Moments, "moments"},
    {TFitMethod::LMoments, "lmoments"},       {TFitMethod::MaximumLikelihood, "ml"},
    {TFitMethod::WeightFunction, "weightfn"}, {TFitMethod::ExpectedMoments, "ema"},
};

} // namespace

std::optional<TEstimationMethod> EstimationMethodOf(TFitMethod method) {
    switch (method) {
    case TFitMethod::Moments:
        return TEstimationMethod::Moments;
    case TFitMethod::LMoments:
        return TEstimationMethod::LMoments;
    case TFitMethod::MaximumLikelihood:
        return TEstimationMethod::MaximumLikelihood;
    case TFitMethod::WeightFunction:
        return TEstimationMethod::WeightFunction;
    case TFitMethod::ExpectedMoments:
        return TEstimationMethod::ExpectedMoments;
    case TFitMethod::Optimise:
        break;
    }
    return std::nullopt;
}

bool FitMethodTakesType(TFitMethod method, TMatchLineType type) {
    const std::optional<TEstimationMethod> estimation = EstimationMethodOf(method);
    return !estimation || CurveTypeEstimator(type, *estimation) != nullptr;
}

std::string FitMethodName(TFitMethod method) {
    for (const auto& m : kMethods)
        if (m.Method == method)
            return m.Name;
    throw EInvalidArgument("unknown fit method " + std::to_string(static_cast<int>(method)));
}

std::optional<TFitMethod> FitMethodFromName(std::string_view name) {
    for (const auto& m : kMethods) {
        if (MatchesIgnoringCase(m.Name, name))
            return m.Method;
    }
    return std::nullopt;
}

TMethodFit FitByMethod(const TEmpiricalFrequencyResult& series, TFitMethod method, const TFitChoices& choices,
                       const TFitHooks& hooks) {
    TMethodFit out;
    out.Type = choices.Type;
    out.Method = method;
    if (method == TFitMethod::Optimise) {
        if (series.LowThreshold) // fitting the points cannot leave the low ones out of the curve's reach
            RefuseEstimate(TEstimationProblem::LowThresholdNotRead,
                           "the optimiser's fit cannot read a low-outlier threshold: only ml and ema read "
                           "the values below it as censored");
        out.Description = DescribeFit(series, choices);
        out.Run = FitCurve(*out.Description, hooks);
        out.Params = out.Run->Params;
    } else {
        out.Params = Estimate(choices.Type, *EstimationMethodOf(method), series);
        out.SkewFloored =
            method == TFitMethod::WeightFunction && WeightFunctionSkewFloored(choices.Type, series);
    }
    out.Fit = GoodnessOfFit(choices.Type, out.Params, series.Points);
    return out;
}

} // namespace tarn
