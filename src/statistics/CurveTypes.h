#pragma once
// The curve types: one row per type in a table that every layer reads (names and legend text, the
// skew it takes, its curve functions, density, estimators by method and analytic standard error), and
// the type-dispatched curve functions built on it. A new curve type is a new enumerator, its row in
// CurveTypes.cpp and the functions the row points to; nothing else switches on the type.
//
// The curve functions take exceedance probabilities (P = 0.01 is the 100-year value). Every function
// raises EMathError (MathError.h) where the computation would give NaN or infinity.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/MathError.h"
#include "statistics/EstimationMethod.h"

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

// Below this |Cs| a Pearson III (and log-Pearson III) curve is taken as the normal curve it tends to.
// The gamma shape 4/Cs^2 is then above 4e10: the gamma route loses its digits to cancellation (and
// overflows from about 3e-6 down), while the normal curve is off by only about 1.4e-5 standard
// deviations at the 0.1 % point.
inline constexpr double SkewNormalThreshold = 1e-5;

// The smallest exceedance probability the curves take. The curve functions work from 1 - P, which in
// double precision cannot tell P apart from its neighbours below this (and from 0 below about 1e-16).
inline constexpr double MinExceedanceProbability = 1e-15;

// The skewness GEV, GLO and LN3 curves take: |Cs| up to this. Their skewness covers every real number
// as their shape runs through its range, but beyond this the GEV and GLO shapes sit so close to the edge
// where the third moment ceases to exist that the skewness no longer fixes them to working precision.
inline constexpr double ShapeCurveSkewLimit = 100;

// The Gumbel curve's own skewness.
inline constexpr double GumbelSkewness = 1.1395470994046486;

struct TEmpiricalPoint;
struct TEmpiricalFrequencyResult;
struct TCensoredSample;

// A curve type's estimate by one method: refuses with EEstimationError (Estimation.h).
using TEstimator = TCurveParams (*)(TMatchLineType AType, const TEmpiricalFrequencyResult& sample);

// One curve type. The function pointers take parameters already checked (CheckMatchLineParams); a
// null estimator means the method has no estimate for the type, a null variance factor that the type
// has no analytic standard error.
struct TCurveTypeRow {
    TMatchLineType Type;
    const char* Identifier;  // written to documents and problem descriptions, e.g. "mltP3"
    const char* DisplayText; // the window's name, e.g. "P-Ⅲ型分布" (translated by the window)
    const char* EnglishText; // e.g. "P-III distribution"
    const char* ShortName;   // in sentences of messages, e.g. "Pearson III"
    const char* Notation;    // the legend's short notation, e.g. "P-Ⅲ" (translated by the window)
    // The curve is one of ln X: it takes only positive values, and its intervals are taken on ln X.
    bool LogValues;
    // The parameters are the moments of ln X (the mean may be negative, Cv then carries its sign).
    bool LnParameters;
    // Whether Cs/Cv shapes the curve (the others have their own skew and ignore it).
    bool UsesSkew;
    // The skewness the type fixes, which the moment estimates take instead of the sample's.
    std::optional<double> FixedSkew;
    // |Cs| admissible; HUGE_VAL when every skewness is.
    double SkewLimit;
    // A design value that cannot be computed is drawn off the chart (LogP3FailedValue) instead of
    // raising, and MatchLineP2Xp does not check P and the parameters first.
    bool FailsOffChart;
    // The design value exceeded with frequency P, and the exceedance frequency of Xp.
    double (*P2Xp)(TMatchLineType AType, double P, double Ex, double Cv, double Cs_Cv);
    double (*Xp2P)(TMatchLineType AType, double Xp, double Ex, double Cv, double Cs_Cv);
    // ln f(x), or nothing outside the curve's range or where the density underflows (Densities.h).
    std::optional<double> (*LogDensity)(TMatchLineType AType, double x, double Ex, double Cv, double Cs_Cv);
    // The L-moment fit of the points (LMoments.h).
    TCurveParams (*FromLMoments)(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points);
    // The maximum of the likelihood of the points, censored when `censored` is given
    // (MaximumLikelihood.h); `x` holds the values, their logarithms for LogValues types.
    TCurveParams (*Likelihood)(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                               const std::vector<double>& x, const TCensoredSample* censored);
    // The estimators, indexed by TEstimationMethod.
    std::array<TEstimator, EstimationMethodCount> Estimators;
    // The factor B² of the analytic variance of a design value, sigma² B² / n (StandardErrors.h).
    double (*VarianceFactor)(TMatchLineType AType, double P, const TCurveParams& c);
};

// Every row, in the order of the enumeration.
std::span<const TCurveTypeRow> CurveTypeRows();
// The row of the type; raises std::invalid_argument for a value outside the enumeration.
const TCurveTypeRow& CurveTypeRow(TMatchLineType AType);
// The estimator of the type by the method, or nullptr.
TEstimator CurveTypeEstimator(TMatchLineType AType, TEstimationMethod method);

// Raises EInvalidArgument, naming the value and the rule, unless MinExceedanceProbability <= P < 1.
void CheckExceedanceProbability(double P);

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
