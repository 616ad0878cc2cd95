#pragma once
// L-moments of a sample and of the curves, and the L-moment estimates of the curve types.
//
// Sample L-moments come from probability-weighted moments b_r (estimates of E[X F(X)^r]):
//   - a series without surveyed floods uses the unbiased estimators over the ascending values
//     x_(1) <= ... <= x_(n):  b_r = n^-1 sum_j x_(j) (j-1)(j-2)...(j-r) / ((n-1)(n-2)...(n-r));
//   - a series with surveyed floods weights every point by its weight w_i in the mean of the unified
//     sample (the weights add up to 1) and takes its non-exceedance frequency F_i = 1 - P_i from its
//     plotting position:  b_r = sum_i w_i (x_i - b_0) F_i^r + b_0 sum_i w_i F_i^r,  b_0 = sum_i w_i x_i.
//     Summing the deviations from the mean (rather than x_i itself) keeps l2 and l3 unchanged when
//     every value is shifted, as L-moments must be; plain plotting-position sums are not shift-free in
//     l3. l1 is then the mean of the unified sample.
// Then l1 = b0, l2 = 2b1 - b0, l3 = 6b2 - 6b1 + b0, t3 = l3 / l2.
//
// Inversion to the curve parameters (Ex, Cv, Cs/Cv):
//   normal      Ex = l1, sigma = sqrt(pi) l2;
//   Gumbel      alpha = l2 / ln 2, Ex = l1, sigma = pi alpha / sqrt(6);
//   log-normal  m = l1, s = sqrt(pi) l2 of ln X; Ex = exp(m + s^2/2), Cv = sqrt(exp(s^2) - 1);
//   Pearson III the gamma shape alpha from |t3| by a root find (t3 of a gamma curve is
//               6 I_{1/3}(alpha, 2 alpha) - 3, I the regularised incomplete beta function), accurate to
//               1e-10 in t3; Cs = sign(t3) 2 / sqrt(alpha), sigma = l2 sqrt(pi alpha) G(alpha) /
//               G(alpha+1/2), Ex = l1;
//   log-Pearson III the same on ln X (Ex, Cv, Cs/Cv of ln X);
//   GEV         the shape k from t3 = 2 (1 - 3^-k) / (1 - 2^-k) - 3 by a root find to the last bit of k;
//   GLO         k = -t3;
//   LN3         sigma of the logarithms from t3 = (6 / sqrt(pi)) / erf(sigma/2) * integral_0^(sigma/2)
//               erf(x / sqrt 3) exp(-x²) dx by a root find (mirrored for t3 < 0);
//               for these three Ex = l1, sigma = l2 / (l2 / S of the shape) and Cs is the shape's
//               skewness (ShapeCurves.h); a t3 beyond the shapes of the admissible skewness is refused.
#include <vector>

#include "statistics/Estimation.h"

namespace tarn {

struct TSampleLMoments {
    double L1 = 0, L2 = 0, L3 = 0, T3 = 0;
    bool HasL3 = false;    // three values at least (the unbiased b2 needs them)
    bool Weighted = false; // the surveyed-flood estimator was used
    int Count = 0;
};

// Unbiased probability-weighted moments b_0 ... b_(orders-1) of values in ascending order,
// b_r = n^-1 sum_j x_(j) (j-1)...(j-r) / ((n-1)...(n-r)); orders at or above n are left 0.
std::vector<double> UnbiasedPwms(const std::vector<double>& ascending, int orders);

// The L-moment ratios of one sample from its unbiased PWMs: the mean l1, the L-scale l2, the L-CV
// t = l2 / l1 and t3, t4, t5 = l3, l4, l5 over l2 (l4 = 20b3 - 30b2 + 12b1 - b0,
// l5 = 70b4 - 140b3 + 90b2 - 20b1 + b0).
struct TLMomentRatios {
    int Count = 0;
    double L1 = 0, L2 = 0, T = 0, T3 = 0, T4 = 0, T5 = 0;
};

// Throws EEstimationError for fewer than five values, a value that is not finite, a mean that is not
// positive (no L-CV) or no spread.
TLMomentRatios SampleLMomentRatios(std::vector<double> values);

// L-moments of the values of the points (of their natural logarithms when `logs`); the points are in
// any order. Throws EEstimationError for fewer than two points, a non-positive value under `logs`, or
// a sample whose L-scale is not positive.
TSampleLMoments SampleLMoments(const std::vector<TEmpiricalPoint>& points, bool logs = false);

// t3 of a Pearson III (gamma) curve of shape alpha > 0 with positive skew: 6 I_{1/3}(alpha, 2 alpha) - 3,
// accurate to about 1e-14. Decreases from 1 (alpha -> 0) to 0 (alpha -> infinity).
double GammaLSkewness(double alpha);

// l2 / sigma of a Pearson III curve of shape alpha: G(alpha + 1/2) / (G(alpha) sqrt(pi alpha)); tends to
// 1/sqrt(pi), the normal curve's ratio, as alpha grows.
double GammaL2OverSigma(double alpha);

// Cs of the Pearson III curve whose t3 is `t3` (|t3| < 1; the sign carries over), found to 1e-10 in t3
// (in practice to the accuracy of GammaLSkewness). Below 2e-7 in |Cs|, Cs = 2 sqrt(3 pi) t3.
double Pearson3CsFromLSkewness(double t3);

// The L-moment estimate of a curve of type `AType` from the points. Throws EEstimationError.
TCurveParams LMomentEstimate(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);
// The same for a computed series (the estimator of the curve-type table).
TCurveParams LMomentEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample);

// Each type's L-moment fit, as the curve-type table holds it (unchecked: LMomentEstimate checks the
// curve). Pearson3FromLMoments and ShapeCurveFromLMoments serve every type of their family.
TCurveParams NormalFromLMoments(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);
TCurveParams LogNormalFromLMoments(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);
TCurveParams GumbelFromLMoments(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);
TCurveParams Pearson3FromLMoments(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);
TCurveParams LogPearson3FromLMoments(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);
TCurveParams ShapeCurveFromLMoments(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);

} // namespace tarn
