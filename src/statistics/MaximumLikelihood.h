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
#include "statistics/StandardErrors.h"

namespace tarn {

// n sum_i w_i ln f(x_i) of the curve, or nothing when a value lies outside its range. Raises
// EInvalidArgument for parameters no curve of the type has.
std::optional<double> WeightedLogLikelihood(TMatchLineType AType, const TCurveParams& curve,
                                            const std::vector<TEmpiricalPoint>& points);

// Throws EEstimationError (TooFewValues, NonPositiveValue, MeanNotPositive, NoSpread,
// NoLikelihoodMaximum, NotConverged, Unrepresentable).
TCurveParams MaximumLikelihoodEstimate(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);

// The estimate of a computed series: without surveyed groups or a low-outlier threshold the one above;
// with them the maximum of the censored likelihood (CensoredLogLikelihood of HistoricalFloods.h), which
// reads each group's unrecorded years, and the values below the low-outlier threshold, by the
// probability of staying below their threshold (SurveyInconsistent, LowThresholdInconsistent besides).
TCurveParams MaximumLikelihoodEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample);

// Each type's likelihood maximum, as the curve-type table holds it: `x` holds the values (their
// logarithms for the log-normal curve), `censored` the censored reading of the sample or nothing.
// NormalLikelihood serves the normal and log-normal curves (closed forms, a search when censored),
// Pearson3Likelihood both Pearson III curves, ShapeCurveLikelihood GEV, GLO and LN3.
TCurveParams NormalLikelihood(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                              const std::vector<double>& x, const TCensoredSample* censored);
TCurveParams GumbelLikelihood(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                              const std::vector<double>& x, const TCensoredSample* censored);
TCurveParams Pearson3Likelihood(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                                const std::vector<double>& x, const TCensoredSample* censored);
TCurveParams ShapeCurveLikelihood(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                                  const std::vector<double>& x, const TCensoredSample* censored);

// The observed information of the (censored) likelihood at its maximum, and the intervals of design
// values that follow from it by the delta method: Var(Xp) = g' I^-1 g, with I the matrix of second
// derivatives of -ln L and g the gradient of Xp, both by central differences in the search's own
// variables (the mean and ln sigma, of ln X for log-normal, or the Gumbel location and ln scale; and
// the skewness Cs for the three-parameter types). The interval is two-sided on the scale of ln Xp,
// exp(ln Xp ± z·SE/Xp), or Xp ± z·SE (symmetric), as the analytic intervals of the moments are.
// Without surveyed groups or a low-outlier threshold it is the information of the plain likelihood.
class TLikelihoodInformation {
  public:
    // Raises EEstimationError (NoLikelihoodMaximum) when the curve is not an interior maximum of the
    // sample's likelihood (a maximum on the bound of the skewness searched, a likelihood undefined
    // next to it, or an information matrix that is not positive definite), and the errors of
    // CensoredSampleOf.
    TLikelihoodInformation(TMatchLineType AType, const TCurveParams& mle,
                           const TEmpiricalFrequencyResult& sample);
    // Raises ESettingError for a level outside (0, 1) and EMathError when the curve has no design value
    // at P or next to it.
    TDesignInterval Interval(double P, double level, TAnalyticConstruction construction) const;

  private:
    TMatchLineType FType;
    TCurveParams FCurve;
    double FCentre = 0, FScale = 1;
    std::vector<double> FVariables;               // the maximum, in the search's variables
    std::vector<std::vector<double>> FCovariance; // the inverse of the observed information
    TCurveParams CurveAt(const std::vector<double>& v) const;
};

} // namespace tarn
