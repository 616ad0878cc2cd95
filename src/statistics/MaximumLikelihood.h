#pragma once
// Maximum-likelihood estimates of the curve types, surveyed floods included.
//
// Without surveyed floods the likelihood is the plain one, ln L = sum_i ln f(x_i). With them it is the
// censored likelihood of HistoricalFloods.h; the unified sample's weighted form n sum_i w_i ln f(x_i)
// (weights w_i in the mean) remains for points that come without their survey periods. The
// normal and log-normal curves have closed forms (the weighted mean and variance of X, of ln X); the
// Gumbel, Pearson III and log-Pearson III curves are fitted by NLopt's Nelder-Mead simplex started from
// the L-moment estimate.
//
// Pearson III (and log-Pearson III) likelihoods grow without bound when the gamma shape is below 1 and
// the curve's bound closes in on the smallest value (the largest for negative skew), so their maximum
// is sought among shapes of 1 and more (|Cs| <= 2); a maximum on that edge is no maximum at all and
// is refused, never returned as a boundary artefact. GEV, GLO and LN3 are fitted the same way over their
// admissible skewness (GEV only up to the shape k = 1, Cs >= -2, past which its likelihood is unbounded
// too), started from the L-moment estimate; a maximum on an edge of the range is refused likewise.
#include <optional>
#include <vector>

#include "statistics/Estimation.h"

namespace tarn {

// n sum_i w_i ln f(x_i) of the curve, or nothing when a value lies outside its range. Raises
// EInvalidArgument for parameters no curve of the type has.
std::optional<double> WeightedLogLikelihood(TMatchLineType AType, const TCurveParams& curve,
                                            const std::vector<TEmpiricalPoint>& points);

// Throws EEstimationError (TooFewValues, NonPositiveValue, MeanNotPositive, NoSpread,
// NoLikelihoodMaximum, NotConverged, Unrepresentable).
TCurveParams MaximumLikelihoodEstimate(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);

// The estimate of a computed series: without surveyed groups the one above; with them the maximum of
// the censored likelihood (CensoredLogLikelihood of HistoricalFloods.h), which reads each group's
// unrecorded years by the probability of staying below its threshold (SurveyInconsistent besides).
TCurveParams MaximumLikelihoodEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample);

} // namespace tarn
