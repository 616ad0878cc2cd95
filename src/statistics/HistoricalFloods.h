#pragma once
// Surveyed historical floods as censored information, for the estimators that read them so: the
// censored likelihood (maximum likelihood) and the expected moments algorithm (EMA) of Pearson III
// and log-Pearson III.
//
// A surveyed group says more than its values: in its N years the A surveyed floods were the only ones
// above its perception threshold X0, so every other year of the period stayed below X0. The groups
// run from the longest period to the shortest, each one within the one above, the recorded values
// last. Group k accounts for the years of its period that the next shorter period (or the record)
// does not cover, N_k - N_{k+1}, and its surveyed floods fell among them; the rest of those years,
//     U_k = N_k - N_{k+1} - A_k,
// are known only to have stayed below X0_k. With one group this is N - n, the survey period less every
// value. Together the values and the unrecorded years make up the first group's period exactly.
#include <optional>
#include <vector>

#include "statistics/EmpiricalFrequency.h"
#include "statistics/Estimation.h"

namespace tarn {

// Years of one group's period known only to have stayed below its threshold.
struct TCensoredYears {
    double Threshold = 0;
    int Years = 0;
};

struct TCensoredSample {
    std::vector<double> Values;        // every value known exactly, surveyed or recorded
    std::vector<TCensoredYears> Below; // one entry per group with unrecorded years
    // Whether the series had surveyed groups at all (then the plain weights of the values do not apply).
    bool Surveyed = false;
    int Years() const;
};

// The censored reading of a series computed by CalcEmpiricalFrequency (its Surveys and Thresholds).
// With a low-outlier threshold X_L the values below it leave Values for one more Below entry of
// {X_L, their number}: they count as years that stayed below X_L, as the unrecorded years count for
// their group's threshold. Raises EEstimationError (SurveyInconsistent) when a group's years beyond the
// next shorter period are fewer than its surveyed floods, so that its unrecorded years would be
// negative, and (LowThresholdInconsistent) when X_L lies above a group's threshold: the years known
// only to have stayed below that threshold could then not be read against X_L.
TCensoredSample CensoredSampleOf(const TEmpiricalFrequencyResult& sample);

// ln L = sum ln f(x_i) + sum_k U_k ln F(X0_k): the values by their density, the unrecorded years by
// the probability of staying below the threshold (the values below a low-outlier threshold likewise).
// Nothing when a value or a threshold lies where the
// curve gives it no probability. Without unrecorded years it is the plain log-likelihood of the values.
// Raises EInvalidArgument for parameters no curve of the type has.
std::optional<double> CensoredLogLikelihood(TMatchLineType AType, const TCurveParams& curve,
                                            const TCensoredSample& sample);

// The expected moments estimate of a Pearson III (of X) or log-Pearson III (of ln X) curve: mean,
// variance and skewness of the whole period, each unrecorded year standing in by its expected power
// below the threshold under the current curve, repeated until the moments no longer change. The
// variance and skew take the bias corrections n/(n - 1) and n²/((n - 1)(n - 2)) of the n values known
// exactly, so that without unrecorded years the estimate is the sample mean, standard deviation (n - 1)
// and bias-corrected skewness n·Σd³/((n-1)(n-2)s³). Throws EEstimationError (TooFewValues,
// NonPositiveValue, NoSpread, MeanNotPositive, NotConverged, SurveyInconsistent) and refuses every
// other type (MethodNotForType).
TCurveParams ExpectedMomentsEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample);

// E[Z^k ; Z < t] for k = 0..3 of the standardised Pearson III variable Z (mean 0, standard deviation
// 1, skewness g; the normal one for |g| below SkewNormalThreshold): the partial moments below t.
std::vector<double> Pearson3PartialMoments(double g, double t);

} // namespace tarn
