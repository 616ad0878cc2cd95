#pragma once
// The kernels behind every frequency curve of the application: the normal and gamma functions, the
// Pearson III moment form, the Gumbel curve and the fitting criteria's distances. The curve types and
// the type-dispatched curve functions are in CurveTypes.h, included here for their many readers.
//
// Every function raises EMathError (MathError.h) where the computation would give NaN or infinity.
#include <array>
#include <string>
#include <string_view>

#include "base/MathError.h"
#include "base/Vectors.h"
#include "statistics/CurveTypes.h"

namespace tarn {

// The 23 standard exceedance frequencies (fractions, rarest first) at which curves are tabulated and
// the probability axis is labelled.
inline constexpr std::array<double, 23> StdFrequencies = {
    0.001, 0.005, 0.01, 0.02, 0.03, 0.04, 0.05, 0.1,  0.2,  0.3,   0.4,   0.5,
    0.6,   0.7,   0.8,  0.9,  0.95, 0.96, 0.97, 0.98, 0.99, 0.995, 0.999,
};

// ---- first kernel set
// Mills ratio R(k/16) = (1 - Phi(z)) / phi(z), k = 0 ... 240.
inline constexpr int MillsRatioTableSize = 241;
const std::array<double, MillsRatioTableSize>& MillsRatioTable();

double StdNormalPDF(double x);
double StdNormalCDF(double x);
double StdNormalInv(double p);
// The standard normal quantile to full double precision (AS 111 refined by Halley steps on the
// complementary error function, computed in the nearer tail). StdNormalInv, good to about 1e-7 in the
// body and 3e-5 far in the tails, stays the probability axis' transform and the chi-square start, whose
// published values are its own; every statistic that needs the quantile itself (the log-normal
// three-parameter curve, interval quantiles, the standard errors) takes this one. p outside (0, 1)
// raises EMathError.
double NormalQuantile(double p);
double LnGamma(double x);
double GammaP(double a, double x);
double GammaPWilsonHilferty(double a, double x);
double ChiSquareInv(double p, double v);
double GammaInv(double shape, double p);
double ScaledGammaInv(double p, double shape, double scale);

// A Pearson III curve with non-zero skew in its moment form: X = A0 + Scale * G, G a unit-scale gamma
// variable of shape Alpha. A negative Cs gives a negative Scale (the gamma variable mirrored below A0).
struct TPearson3Form {
    double Alpha, Scale, A0;
    // The curve's value for the unit-scale gamma quantile G, unchecked.
    double ValueAt(double G) const { return A0 + Scale * G; }
};
TPearson3Form Pearson3Form(double Ex, double Cv, double Cs_Cv);
double GumbelCDF(double x, double u, double alpha);
double GumbelInv(double F, double u, double alpha);
double WeightedAbsDistance(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W);
double WeightedSquareDistance(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W);
double WeightedRelativeDistance(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W);
void MinMax(const TDoubleVector& V, double& Min, double& Max);

} // namespace tarn
