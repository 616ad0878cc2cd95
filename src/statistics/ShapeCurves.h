#pragma once
// The three curves whose shape follows from the skewness: the generalised extreme value curve (GEV),
// the generalised logistic curve (GLO) and the three-parameter log-normal curve (LN3). Like every other
// curve they are given by the mean Ex, the coefficient of variation Cv and Cs/Cv of X; the skewness
// Cs = Cs/Cv * Cv fixes the shape, then the standard deviation S = Ex * Cv fixes the scale and Ex the
// location. Every value of such a curve is Ex + S * q, q the standardised value of the shape, so the
// fitting problem can keep the q of its points per skewness and get bit for bit the curve's values.
//
// Shapes, in the usual sign convention (k > 0: bounded above):
//   GEV  x(F) = xi + alpha (1 - (-ln F)^k) / k,            k > -1/3 (the skewness exists), k = 0 Gumbel;
//   GLO  x(F) = xi + alpha (1 - ((1 - F) / F)^k) / k,      |k| < 1/3, k = 0 logistic;
//   LN3  x = tau + exp(mu + sigma Z) for Cs > 0, mirrored (tau - exp(mu + sigma Z)) for Cs < 0, with
//        eta = sqrt(exp(sigma²) - 1) and Cs = 3 eta + eta³; Cs = 0 is the normal curve.
// Over its shape range the skewness of each covers every real number, so the admissible range is set
// by what the numbers resolve: |Cs| <= ShapeCurveSkewLimit (GEV there spans -0.3328 < k < 4.32, GLO
// |k| < 0.3326, where the skewness still fixes the shape to better than 1e-12).
//
// Near a shape of 0 the moments are taken from power series in k, not from differences of gamma
// functions, so the curves run into their limits (Gumbel, logistic, normal) without a jump.
#include <optional>

#include "statistics/MathLib.h"

namespace tarn {

// Whether the type is one of GEV, GLO and LN3.
bool IsShapeCurve(TMatchLineType AType);

// The skewness of a GEV curve of shape k > -1/3 (1.1395... at k = 0), of a GLO curve of shape
// |k| < 1/3 (0 at k = 0), of an LN3 curve of (signed) eta: 3 eta + eta³.
double GevSkewness(double k);
double GloSkewness(double k);
double Ln3Skewness(double eta);

// The shape of the curve with skewness Cs, |Cs| <= ShapeCurveSkewLimit (EInvalidArgument beyond,
// naming the type and the range). GEV and GLO by a bracketed root find down to the last bit of k;
// LN3 in closed form, eta = 2 sinh(asinh(Cs / 2) / 3).
double GevShapeFromSkewness(double Cs);
double GloShapeFromSkewness(double Cs);
double Ln3EtaFromSkewness(double Cs);

// One shape of GEV, GLO or LN3 in standard form: X = Ex + S * U with U of mean 0 and variance 1.
struct TShapeCurve {
    TMatchLineType Type = mltGEV;
    double Cs = 0;
    // GEV and GLO: the shape k and alpha / S; LN3: eta with the sign of Cs and sigma of the logarithms
    // (also with the sign of Cs).
    double K = 0;
    double AlphaOverS = 0;
    // GEV and GLO: (Gamma-term - 1) / k, i.e. (xi - Ex) / alpha; LN3: eta / sigma (1 at Cs = 0).
    double Offset = 0;

    // U exceeded with frequency P (MinExceedanceProbability <= P < 1, unchecked).
    double StandardValue(double P) const;
    // The exceedance frequency of the standardised value u: 0 above an upper bound, 1 below a lower.
    double StandardExceedance(double u) const;
    // ln of the density of U at u, nothing outside the curve's range or where it underflows.
    std::optional<double> StandardLogDensity(double u) const;
    // L-scale and L-skewness: l2 / S and t3.
    double L2OverS() const;
    double LSkewness() const;
};

// The standard form of the type with skewness Cs (EInvalidArgument outside the admissible range).
TShapeCurve ShapeCurve(TMatchLineType AType, double Cs);

// L-skewness of the shapes: GEV 2 (1 - 3^-k) / (1 - 2^-k) - 3, GLO -k, LN3 of sigma (of the logs,
// signed) (6 / sqrt(pi)) / erf(sigma/2) * integral from 0 to sigma/2 of erf(x / sqrt 3) exp(-x²) dx.
double GevLSkewness(double k);
double Ln3LSkewness(double sigma);

// The standard form whose L-skewness is t3: GEV by a root find on k, GLO k = -t3, LN3 by a root find on
// sigma, each to the last bit. Raises EInvalidArgument, naming the type and the range of t3, when t3
// belongs to no admissible shape.
TShapeCurve ShapeCurveFromLSkewness(TMatchLineType AType, double t3);

} // namespace tarn
