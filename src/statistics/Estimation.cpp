#include "statistics/Estimation.h"
#include "base/NameMatch.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "statistics/LMoments.h"
#include "statistics/MaximumLikelihood.h"
#include "statistics/ShapeCurves.h"

namespace tarn {

std::string EstimateText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v == 0 ? 0.0 : v);
    return buf;
}

void RefuseEstimate(TEstimationProblem problem, const std::string& why) {
    throw EEstimationError(why, problem);
}

namespace {

struct TMethodInfo {
    TEstimationMethod Method;
    const char* Name;
};
constexpr TMethodInfo kMethods[] = {
    {TEstimationMethod::Moments, "moments"},
    {TEstimationMethod::LMoments, "lmoments"},
    {TEstimationMethod::MaximumLikelihood, "ml"},
};

// The sample's own statistics, with Cs as the statistics of the series give it for the type: 0 for the
// normal curve, the Gumbel curve's fixed skew, the weight-function estimate otherwise (of ln X for
// log-Pearson III), whatever type the sample was computed for.
TCurveParams MomentEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& s) {
    if (s.Points.size() < 2)
        throw EEstimationError("the moments need at least two values (found " +
                                   std::to_string(s.Points.size()) + ")",
                               TEstimationProblem::TooFewValues);
    TCurveParams p;
    if (AType == mltLogP3) {
        if (!s.HasLnStats)
            throw EEstimationError(
                "a log-Pearson III curve needs the statistics of ln X, but " +
                    (s.LnStatsReason.empty() ? std::string("they were not computed") : s.LnStatsReason),
                TEstimationProblem::NoLogStatistics);
        p = {s.LnEx, s.LnCv, s.LnCs / s.LnCv};
    } else {
        p.Ex = s.Ex;
        p.Cv = s.Cv;
        double cs = 0;
        if (AType == mltGumbel) {
            cs = 1.1395471;
        } else if (AType != mltNormal) {
            TDoubleVector x;
            for (const auto& pt : s.Points)
                x.push_back(pt.Xp);
            cs = WeightFunctionCs(s.Ex, s.Cv, x);
        }
        p.Cs_Cv = cs / s.Cv;
    }
    CheckEstimate(AType, p, "the moment estimate");
    return p;
}

} // namespace

std::string EstimationMethodName(TEstimationMethod method) {
    for (const auto& m : kMethods)
        if (m.Method == method)
            return m.Name;
    throw EInvalidArgument("unknown estimation method " + std::to_string(static_cast<int>(method)));
}

std::optional<TEstimationMethod> EstimationMethodFromName(std::string_view name) {
    for (const auto& m : kMethods) {
        if (MatchesIgnoringCase(m.Name, name))
            return m.Method;
    }
    return std::nullopt;
}

void CheckEstimate(TMatchLineType AType, const TCurveParams& p, const char* method) {
    if (IsShapeCurve(AType) && std::isfinite(p.Cv) && p.Cv != 0 && std::isfinite(p.Cs_Cv) &&
        !IsAdmissibleSkew(AType, p.Cv, p.Cs_Cv)) {
        const TSkewRange r = AdmissibleSkewRange(AType);
        throw EEstimationError(std::string(method) +
                                   " has the skewness Cs = " + EstimateText(p.Cs_Cv * p.Cv) +
                                   ", outside the range of a " + MatchLineTypeToStr(AType) + " curve (" +
                                   EstimateText(r.Min) + " <= Cs <= " + EstimateText(r.Max) + ")",
                               TEstimationProblem::SkewOutOfRange);
    }
    if (AType != mltLogP3 && std::isfinite(p.Ex) && !(p.Ex > 0))
        throw EEstimationError(std::string(method) + " has the mean Ex = " + EstimateText(p.Ex) +
                                   ", and no " + MatchLineTypeToStr(AType) +
                                   " curve has a mean that is not positive",
                               TEstimationProblem::MeanNotPositive);
    try {
        CheckMatchLineParams(AType, p.Ex, p.Cv, p.Cs_Cv);
    } catch (const EMathError& e) {
        throw EEstimationError(std::string(method) + " gives no curve: " + e.what(),
                               TEstimationProblem::Unrepresentable);
    }
}

TCurveParams Estimate(TMatchLineType AType, TEstimationMethod method,
                      const TEmpiricalFrequencyResult& sample) {
    switch (method) {
    case TEstimationMethod::Moments:
        return MomentEstimate(AType, sample);
    case TEstimationMethod::LMoments:
        return LMomentEstimate(AType, sample.Points);
    case TEstimationMethod::MaximumLikelihood:
        return MaximumLikelihoodEstimate(AType, sample.Points);
    }
    throw EInvalidArgument("unknown estimation method " + std::to_string(static_cast<int>(method)));
}

} // namespace tarn
