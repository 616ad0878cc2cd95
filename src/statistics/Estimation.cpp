/*
 * Turns an observed series into the Ex, Cv and Cs/Cv of a frequency curve, or refuses with a
 * reason code. Estimate turns away a low-outlier threshold the method cannot read, looks the
 * estimator up by curve type and method, and hands it the sample. The moment and weight-function
 * estimators share MomentsOf, which takes mean and spread from the statistics held in the sample
 * and differs between the two in the skewness. Its result passes through CheckEstimate before it
 * is returned.
 */
#include "statistics/Estimation.h"
#include "base/NameMatch.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "statistics/HistoricalFloods.h"
#include "statistics/LMoments.h"
#include "statistics/MaximumLikelihood.h"
#include "statistics/ShapeCurves.h"

namespace tarn {

// Negative zero compares equal to 0, so the test swaps it for positive zero before printing.
// 1234567 comes out as 1.23457e+06, and six digits with sign and exponent fit easily in 32 bytes.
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
// Serves both directions of the name lookup. An enumerator without a row here makes
// EstimationMethodName throw, also while Estimate is composing its low-threshold refusal.
constexpr TMethodInfo kMethods[] = {
    {TEstimationMethod::Moments, "moments"},      {TEstimationMethod::LMoments, "lmoments"},
    {TEstimationMethod::MaximumLikelihood, "ml"}, {TEstimationMethod::WeightFunction, "weightfn"},
    {TEstimationMethod::ExpectedMoments, "ema"},
};

// Whether the type's skew is estimated from the sample (not fixed by the type).
bool SkewFromSample(TMatchLineType AType) {
    return !CurveTypeRow(AType).FixedSkew;
}

// What each method is called in a refusal's sentence.
const char* MethodPhrase(TEstimationMethod method) {
    switch (method) {
    case TEstimationMethod::Moments:
        return "the method of moments";
    case TEstimationMethod::LMoments:
        return "the L-moment method";
    case TEstimationMethod::MaximumLikelihood:
        return "maximum likelihood";
    case TEstimationMethod::WeightFunction:
        return "the weight-function method";
    case TEstimationMethod::ExpectedMoments:
        return "the expected moments algorithm";
    }
    // Reached only by a value outside the enumerators; leaving out a default label lets compilers
    // warn when a new enumerator has no case.
    return "the method";
}

// The sample's own statistics: Ex, Cv and the skewness, 0 for the normal curve and the Gumbel curve's
// fixed skew, otherwise the bias-corrected sample skewness (`weightFunction` false) or the
// weight-function estimate of the statistics (of ln X for log-Pearson III in both cases).
TCurveParams MomentsOf(TMatchLineType AType, const TEmpiricalFrequencyResult& s, bool weightFunction) {
    // Becomes the subject of CheckEstimate's messages, as in "the moment estimate has the skewness
    // Cs = ...".
    const char* what = weightFunction ? "the weight-function estimate" : "the moment estimate";
    // The sample skewness divides by n - 2; the weight function needs only a spread.
    const std::size_t least = !weightFunction && SkewFromSample(AType) ? 3 : 2;
    if (s.Points.size() < least)
        throw EEstimationError(std::string(weightFunction ? "the weight-function method" : "the moments") +
                                   " need at least " + std::to_string(least) + " values (found " +
                                   std::to_string(s.Points.size()) + ")",
                               TEstimationProblem::TooFewValues);
    const TCurveTypeRow& row = CurveTypeRow(AType);
    TCurveParams p;
    if (row.LnParameters) {
        if (!s.HasLnStats)
            throw EEstimationError(
                "a " + std::string(row.ShortName) + " curve needs the statistics of ln X, but " +
                    (s.LnStatsReason.empty() ? std::string("they were not computed") : s.LnStatsReason),
                TEstimationProblem::NoLogStatistics);
        // The skewness is divided by the signed LnCv, so multiplying the two back gives the
        // skewness with its own sign: LnCs 0.3 with LnCv -0.5 is stored as -0.6, and -0.6 * -0.5
        // is 0.3 again.
        p = {s.LnEx, s.LnCv, (weightFunction ? s.LnCs : s.LnSampleCs) / s.LnCv};
    } else {
        p.Ex = s.Ex;
        p.Cv = s.Cv;
        double cs = 0;
        if (row.FixedSkew) {
            // A type of fixed skew ignores the sample's skewness under both methods, which is why
            // two values are enough for it.
            cs = *row.FixedSkew;
        } else {
            if (weightFunction) {
                // The series' Cs is the weight-function one only when it was computed for a skewed type.
                TDoubleVector x;
                for (const auto& pt : s.Points)
                    x.push_back(pt.Xp);
                cs = WeightFunctionCs(s.Ex, s.Cv, x);
            } else {
                cs = s.SampleCs;
            }
        }
        p.Cs_Cv = cs / s.Cv;
    }
    // Comes last because the ratio above may have become infinite or NaN when Cv is 0; the
    // estimate has to pass here before a caller sees it.
    CheckEstimate(AType, p, what);
    return p;
}

} // namespace

TCurveParams MomentEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample) {
    return MomentsOf(AType, sample, false);
}

TCurveParams WeightFunctionEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample) {
    return MomentsOf(AType, sample, true);
}

std::string EstimationMethodName(TEstimationMethod method) {
    for (const auto& m : kMethods)
        if (m.Method == method)
            return m.Name;
    // A method without a name is a caller's mistake and throws, whereas an unknown name in the
    // reverse lookup is an ordinary answer and gives nothing.
    throw EInvalidArgument("unknown estimation method " + std::to_string(static_cast<int>(method)));
}

std::optional<TEstimationMethod> EstimationMethodFromName(std::string_view name) {
    for (const auto& m : kMethods) {
        if (MatchesIgnoringCase(m.Name, name))
            return m.Method;
    }
    return std::nullopt;
}

// Tests run from the most specific reason to the most general: skewness, then mean, then the
// curve's own parameter check, whose failures are reported as Unrepresentable. Moving the general
// check forward could hide the more precise codes. The first two throws stand outside the try
// block, since EEstimationError is itself an EMathError and would be caught and relabelled there.
void CheckEstimate(TMatchLineType AType, const TCurveParams& p, const char* method) {
    // Applies to types with a finite skew limit. A zero or non-finite Cv or ratio gives no
    // meaningful Cs to compare, so such parameters pass on to the later checks. The message quotes
    // Cs itself, the product: a ratio of 4 with Cv 0.5 is shown as 2.
    if (CurveTypeRow(AType).SkewLimit < HUGE_VAL && std::isfinite(p.Cv) && p.Cv != 0 &&
        std::isfinite(p.Cs_Cv) && !IsAdmissibleSkew(AType, p.Cv, p.Cs_Cv)) {
        const TSkewRange r = AdmissibleSkewRange(AType);
        throw EEstimationError(std::string(method) +
                                   " has the skewness Cs = " + EstimateText(p.Cs_Cv * p.Cv) +
                                   ", outside the range of a " + MatchLineTypeToStr(AType) + " curve (" +
                                   EstimateText(r.Min) + " <= Cs <= " + EstimateText(r.Max) + ")",
                               TEstimationProblem::SkewOutOfRange);
    }
    // Types whose parameters are moments of ln X are exempt, because the mean of logarithms may
    // well be negative. A NaN or infinite mean is left to the general check below.
    if (!CurveTypeRow(AType).LnParameters && std::isfinite(p.Ex) && !(p.Ex > 0))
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

bool WeightFunctionSkewFloored(TMatchLineType AType, const TEmpiricalFrequencyResult& sample) {
    // For these types the flag was set along with the ln X statistics, so it is read, not
    // recomputed; without those statistics there is no estimate that could have been floored.
    if (CurveTypeRow(AType).LnParameters)
        return sample.HasLnStats && sample.LnCsFloored;
    if (!SkewFromSample(AType) || sample.Points.empty())
        return false;
    TDoubleVector x;
    for (const auto& pt : sample.Points)
        x.push_back(pt.Xp);
    // Takes the same mean, Cv and values as the weight-function branch of MomentsOf; the two must
    // stay alike for this answer to describe the estimate actually returned.
    return WeightFunctionSkew(sample.Ex, sample.Cv, x).Floored;
}

TCurveParams Estimate(TMatchLineType AType, TEstimationMethod method,
                      const TEmpiricalFrequencyResult& sample) {
    // Stands before the table lookup, so a method that neither reads the threshold nor fits the
    // type is refused with LowThresholdNotRead.
    if (sample.LowThreshold && method != TEstimationMethod::MaximumLikelihood &&
        method != TEstimationMethod::ExpectedMoments)
        RefuseEstimate(TEstimationProblem::LowThresholdNotRead,
                       EstimationMethodName(method) +
                           " cannot read a low-outlier threshold: only ml and ema read the values below it "
                           "as censored");
    const TEstimator estimator = CurveTypeEstimator(AType, method);
    if (!estimator) {
        std::string types;
        std::vector<const TCurveTypeRow*> takers;
        // The method's enumerator value is the index into each row's estimators, so the enum order
        // and the order of those table entries have to agree.
        for (const TCurveTypeRow& row : CurveTypeRows())
            if (row.Estimators[static_cast<int>(method)])
                takers.push_back(&row);
        // Joins the names as a sentence would: three takers A, B and C give "A, B and C", two give
        // "A and B", and one stands alone.
        for (std::size_t i = 0; i < takers.size(); ++i)
            types += std::string(i == 0                   ? ""
                                 : i + 1 == takers.size() ? " and "
                                                          : ", ") +
                     takers[i]->ShortName;
        RefuseEstimate(TEstimationProblem::MethodNotForType, std::string(MethodPhrase(method)) + " fits " +
                                                                 types + " curves only, not " +
                                                                 MatchLineTypeToStr(AType));
    }
    return estimator(AType, sample);
}

} // namespace tarn
