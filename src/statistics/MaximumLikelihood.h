#pragma once
// Maximum-likelihood estimates of the curve types, surveyed floods included.
//
// The likelihood is that of the unified sample: ln L = n sum_i w_i ln f(x_i) over the n points with
// their weights w_i in the mean (1/n each without surveyed floods, so the plain log-likelihood). The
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

} // namespace tarn
