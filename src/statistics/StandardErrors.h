#pragma once
// Analytic standard errors and confidence intervals of design values.
//
// The sampling variance of the design value Xp = Ex + sigma K of a curve whose parameters are
// estimated by moments from n values, to first order in 1/n (sigma = Ex Cv):
//   normal          Var = sigma^2 / n * (1 + z^2 / 2), z the standard normal quantile of 1 - P;
//   Gumbel          Var = sigma^2 / n * (1 + 1.1396 K + 1.1000 K^2), K = (Xp - Ex) / sigma;
//   Pearson III     Var = sigma^2 / n * B^2 with the mean, the standard deviation and the skewness Cs
//                   all estimated:
//                     B^2 = 1 + Cs K + K^2 / 2 (1 + 3 Cs^2 / 4) + 3 K K' (Cs + Cs^3 / 4)
//                           + 3 K'^2 (2 + 3 Cs^2 + 5 Cs^4 / 8),
//                   K the frequency factor (Xp - Ex) / sigma and K' its derivative with respect to Cs
//                   at fixed P (a Richardson-extrapolated central difference of the product's own
//                   Pearson III curve);
//   log-normal and log-Pearson III: the normal and Pearson III formulas applied to ln X (the
//                   log-normal curve's mean and standard deviation of ln X follow from its Ex and Cv).
// The SE of the log types is reported as Xp times the SE of ln Xp (to first order). z is the standard
// normal quantile of (1 + level) / 2.
//
// Two constructions of the interval from Xp and its SE:
//   TwoSided (the default): the delta method on the scale of ln Xp, exp(ln Xp +- z SE / Xp) (for the log
//     types, whose SE is that of ln Xp, exp(ln Xp +- z SE of ln Xp) as before). A design value estimated
//     from a short record is skewed to the right, and the symmetric interval about it misses above far
//     more often than below; the log scale is close to where the estimator is normal, and its interval
//     reaches further above than below. Where Xp is not positive (the frequent end of a curve whose
//     lower bound is below zero) it has no logarithm, and that row is the symmetric one.
//   Symmetric: Xp +- z SE for the types other than the log ones, the sampling-error interval as the
//     national practice writes it.
//
// The skewness term keeps the Pearson III result above the normal one even as Cs tends to 0: an
// estimated skewness of a normal sample still varies (Var of the sample skewness is 6/n), and K'(0) =
// (z^2 - 1) / 6. At Cs = 0 the factor is 1 + z^2 / 2 + (z^2 - 1)^2 / 6, the normal factor plus that
// term.
//
// The formulas hold for moment estimates; for the other estimation methods they are the usual
// approximation (a bootstrap gives the method's own interval). With surveyed floods, n is taken as the
// survey period of the first group, an approximation: the surveyed period carries more information
// than its few surveyed values, less than as many systematic years.
#include <string>
#include <vector>

#include "base/Errors.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/MathLib.h"

namespace tarn {

// One design value with its sampling uncertainty.
struct TDesignInterval {
    double P = 0;     // exceedance probability
    double Xp = 0;    // design value
    double SE = 0;    // standard error of Xp
    double Lower = 0; // lower confidence limit
    double Upper = 0; // upper confidence limit
    // SE / Xp in per cent.
    double RelativeSE() const { return 100 * SE / Xp; }
};

enum class TAnalyticConstruction { TwoSided, Symmetric };

// "analytic" (the two-sided one), "symmetric"; and back (letter case ignored), false for an unknown name.
const char* AnalyticConstructionName(TAnalyticConstruction c);
bool AnalyticConstructionFromName(const std::string& name, TAnalyticConstruction& c);

// Raises ESettingError unless 0 < level < 1.
void CheckConfidenceLevel(double level);

// The standard normal quantile of (1 + level) / 2 (1.6449 for 0.9). Checks the level.
double IntervalQuantile(double level);

// The frequency factor of a Pearson III curve of skewness Cs: (Xp - Ex) / sigma at exceedance P.
double Pearson3FrequencyFactor(double Cs, double P);
// Its derivative with respect to Cs at fixed P.
double Pearson3FrequencyFactorSlope(double Cs, double P);

// n Var(Xp) / sigma^2 of the type at P (of ln Xp for the log types, sigma then that of ln X): the
// squared B factor. The parameters are checked as the curves check them; a type without a formula
// here raises ESettingError (its interval comes from the bootstrap).
double DesignVarianceFactor(TMatchLineType AType, double P, const TCurveParams& curve);
// The factors of each type with a formula, as the curve-type table holds them (parameters unchecked):
// normal and log-normal 1 + z²/2, Gumbel 1 + 1.1396 K + 1.1 K², Pearson III and log-Pearson III the
// factor of their skewness.
double NormalVarianceFactor(TMatchLineType AType, double P, const TCurveParams& curve);
double GumbelVarianceFactor(TMatchLineType AType, double P, const TCurveParams& curve);
double Pearson3VarianceFactor(TMatchLineType AType, double P, const TCurveParams& curve);

// The n the formulas use for a sample: the number of points. With surveyed groups there is no such n
// (the N years of the survey hold only n values, and neither is the sample size of the formulas: N
// understates the standard error, n ignores the surveyed floods), so ESettingError is raised, naming
// the bootstrap, which simulates the surveyed years as the estimators read them.
int StandardErrorSampleSize(const std::vector<TEmpiricalPoint>& points);

// The least n the formulas accept: the number of parameters of the type (3 where a skewness is estimated).
int MinimumStandardErrorSampleSize(TMatchLineType AType);

// The design value at P with its standard error and the interval at `level`. Raises ESettingError
// for a level outside (0, 1), EInputError for n below MinimumStandardErrorSampleSize, and
// EMathError (EInvalidArgument) when the curve has no design value at P.
TDesignInterval AnalyticInterval(TMatchLineType AType, const TCurveParams& curve, double P, int n,
                                 double level,
                                 TAnalyticConstruction construction = TAnalyticConstruction::TwoSided);

} // namespace tarn
