#pragma once
// The kernels behind every frequency curve of the application, the curve
// type and the two curve conversions. Probabilities are whatever the caller passes; the curve
// functions take exceedance probabilities (P = 0.01 is the 100-year value).
//
// Every function raises EMathError (MathError.h) where the computation would give NaN or infinity.
#include <array>
#include <string>
#include <string_view>

#include "base/MathError.h"
#include "base/Vectors.h"

namespace tarn {

enum TMatchLineType : int {
    mltNormal = 0,
    mltLogNormal = 1,
    mltP3 = 2,
    mltLogP3 = 3,
    mltGumbel = 4,
    mltGEV = 5, // generalised extreme value
    mltGLO = 6, // generalised logistic
    mltLN3 = 7, // three-parameter log-normal
};

constexpr int MatchLineTypeCount = 8;

// The three parameters of a curve: the mean, the coefficient of variation and the skew ratio Cs/Cv (for
// log-Pearson III those of ln X).
struct TCurveParams {
    double Ex = 0, Cv = 0, Cs_Cv = 0;
};

// The 23 standard exceedance frequencies (fractions, rarest first) at which curves are tabulated and
// the probability axis is labelled.
inline constexpr std::array<double, 23> StdFrequencies = {
    0.001, 0.005, 0.01, 0.02, 0.03, 0.04, 0.05, 0.1,  0.2,  0.3,   0.4,   0.5,
    0.6,   0.7,   0.8,  0.9,  0.95, 0.96, 0.97, 0.98, 0.99, 0.995, 0.999,
};

// Below this |Cs| a Pearson III (and log-Pearson III) curve is taken as the normal curve it tends to.
// The gamma shape 4/Cs^2 is then above 4e10: the gamma route loses its digits to cancellation (and
// overflows from about 3e-6 down), while the normal curve is off by only about 1.4e-5 standard
// deviations at the 0.1 % point.
inline constexpr double SkewNormalThreshold = 1e-5;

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

// ---- curves
// The smallest exceedance probability the curves take. The curve functions work from 1 - P, which in
// double precision cannot tell P apart from its neighbours below this (and from 0 below about 1e-16).
inline constexpr double MinExceedanceProbability = 1e-15;

// Raises EInvalidArgument, naming the value and the rule, unless MinExceedanceProbability <= P < 1.
void CheckExceedanceProbability(double P);

// The skewness GEV, GLO and LN3 curves take: |Cs| up to this. Their skewness covers every real number
// as their shape runs through its range, but beyond this the GEV and GLO shapes sit so close to the edge
// where the third moment ceases to exist that the skewness no longer fixes them to working precision.
inline constexpr double ShapeCurveSkewLimit = 100;

// A closed range of the skewness Cs or of Cs/Cv.
struct TSkewRange {
    double Min, Max;
};

// The skewness Cs = Cs/Cv * Cv a curve of the type takes: -ShapeCurveSkewLimit to ShapeCurveSkewLimit for
// GEV, GLO and LN3; every value for the other types (normal, log-normal and Gumbel have their own skew and
// ignore Cs/Cv).
TSkewRange AdmissibleSkewRange(TMatchLineType AType);
// The same as a range of Cs/Cv for the coefficient of variation Cv (of ln X for log-Pearson III), which
// must be finite and not 0.
TSkewRange AdmissibleCs_CvRange(TMatchLineType AType, double Cv);
// Whether Cs/Cv * Cv lies in the admissible range of the type (false for a product that is not finite).
bool IsAdmissibleSkew(TMatchLineType AType, double Cv, double Cs_Cv);

// Raises EInvalidArgument, naming the parameter and the rule, when no curve of the type can be drawn
// from the parameters: a value that is not finite; for GEV, GLO and LN3 a skewness outside the
// admissible range (the message names the type and the range); for every type but log-Pearson III a mean Ex
// or a coefficient of variation Cv that is not positive; for log-Pearson III (whose parameters are the
// moments of ln X, so the mean may be negative) a mean of 0 or a Cv without the sign of the mean
// (the standard deviation Ex * Cv must be positive); a standard deviation or a skewness that
// overflows.
void CheckMatchLineParams(TMatchLineType AType, double Ex, double Cv, double Cs_Cv);

// Design value exceeded with frequency P. Except for log-Pearson III, whose every failure gives 3.4E38
// (a curve drawn off the chart), P and the parameters are checked as above.
double MatchLineP2Xp(TMatchLineType AType, double P, double Ex, double Cv, double Cs_Cv);
// What the log-Pearson III design value stands in for a computation that fails: a curve point far off
// the chart rather than an error.
inline constexpr double LogP3FailedValue = 3.4E38;

// The design value as MatchLineP2Xp gives it, except that a failed log-Pearson III value raises
// EMathError ("the log-Pearson III computation fails for these parameters") instead of standing in
// LogP3FailedValue: for results that are shown or stored.
double DesignValue(TMatchLineType AType, double P, double Ex, double Cv, double Cs_Cv);

// Exceedance frequency of the design value Xp; the parameters are checked as above, log-Pearson III
// included.
double MatchLineXp2P(TMatchLineType AType, double Xp, double Ex, double Cv, double Cs_Cv);

// Whether Cs/Cv shapes a curve of the type: Pearson III, log-Pearson III, GEV, GLO and LN3 (the others
// ignore it).
bool MatchLineUsesSkew(TMatchLineType AType);
// The number of parameters a curve of the type has (3 for the types that use Cs/Cv, else 2): the k of
// AIC and BIC.
int MatchLineParameterCount(TMatchLineType AType);

// Ordinal of the identifier ("mltP3", letter case ignored), -1 when none matches.
int StrToMatchLineType(std::string_view Text);
// Identifier text, e.g. "mltP3".
std::string MatchLineTypeToStr(TMatchLineType AType);
// Display text of the combo boxes, e.g. "P-Ⅲ型分布".
std::string MatchLineTypeDisplayText(TMatchLineType AType);
// The display text in English, e.g. "P-III distribution".
std::string MatchLineTypeEnglishText(TMatchLineType AType);

} // namespace tarn
