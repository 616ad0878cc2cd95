/*
 * Computes design values and exceedance frequencies for the frequency-curve types through one
 * constant table, whose rows bind each type to its curve, density, fitting and error functions.
 * The public calls look up the row, check the numbers and then go through the row's function
 * pointer, so the curve functions at the top can take checked parameters for granted; log-Pearson
 * III design values are the exception and skip the range checks. Refusals are exceptions whose
 * text carries the offending value. The table is indexed directly by the enumerator's value, so
 * the order of its rows matters.
 */
#include "statistics/CurveTypes.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "statistics/Densities.h"
#include "statistics/Estimation.h"
#include "statistics/HistoricalFloods.h"
#include "statistics/LMoments.h"
#include "statistics/MathLib.h"
#include "statistics/MaximumLikelihood.h"
#include "statistics/ShapeCurves.h"
#include "statistics/StandardErrors.h"

namespace tarn {

using fp::Arg;
using fp::Checked;
using fp::Div;
using fp::Exp;
using fp::Ln;
using fp::Sqrt;

namespace {

// ------------------------------------------------------------------ the curve functions of each type

constexpr double kEulerGamma = 0.5772156649015329;

// The quantile is taken at 1 - P because P is the chance of exceeding the value: Ex = 100, Cv =
// 0.2 and P = 0.01 give 100 + 20 * 2.326 = 146.5.
double NormalP2Xp(TMatchLineType, double P, double Ex, double Cv, double) {
    return Checked(Ex + Ex * Cv * StdNormalInv(1 - P));
}

// Undoes NormalP2Xp: Xp is standardised with sigma = Ex * Cv and the upper tail is returned, so Xp
// = Ex gives 0.5.
double NormalXp2P(TMatchLineType, double Xp, double Ex, double Cv, double) {
    return 1 - StdNormalCDF(Div(Xp - Ex, Ex * Cv));
}

double LogNormalP2Xp(TMatchLineType, double P, double Ex, double Cv, double) {
    // Ex and Cv are moments of X here, so they are first turned into the variance s2 and mean m of
    // ln X. Ex = 100 and Cv = 0.5 give s2 = ln 1.25 = 0.2231 and m = 4.4936; P = 0.5 then returns
    // exp(m) = 89.4, the median, which lies below the mean.
    const double s2 = Ln(1 + Cv * Cv);
    const double m = Ln(Ex) - s2 / 2;
    return Exp(m + Sqrt(s2) * StdNormalInv(1 - P));
}

double LogNormalXp2P(TMatchLineType, double Xp, double Ex, double Cv, double) {
    // These must stay the same s2 and m as in LogNormalP2Xp, or the two functions stop being
    // inverses.
    const double s2 = Ln(1 + Cv * Cv);
    const double m = Ln(Ex) - s2 / 2;
    return 1 - StdNormalCDF(Div(Ln(Xp) - m, Sqrt(s2)));
}

// Pearson III in the moment form: X = a0 + scale * G with G a unit-scale gamma variable of shape
// alpha. A negative Cs gives a negative scale, i.e. the gamma variable mirrored below the upper bound
// a0: large values of X then belong to small values of G, so the tails swap and the gamma quantile of
// P (instead of 1 - P) gives the design value of exceedance P. Near-zero skew is the normal curve.
double P3DesignValue(double P, double Ex, double Cv, double Cs_Cv) {
    const double Cs = Cs_Cv * Cv;
    // The test comes before Pearson3Form because the gamma shape 4 / Cs² has no value at Cs = 0.
    if (std::fabs(Cs) < SkewNormalThreshold)
        return Checked(Ex + Ex * Cv * StdNormalInv(1 - P));
    const TPearson3Form f = Pearson3Form(Ex, Cv, Cs_Cv);
    if (Cs < 0)
        return Checked(f.A0 + ScaledGammaInv(P, f.Alpha, f.Scale));
    return Checked(f.A0 + ScaledGammaInv(1 - P, f.Alpha, f.Scale));
}

// Undoes P3DesignValue, with the same switch to the normal curve. (Xp - A0) / Scale recovers G;
// under a negative Scale, X above Xp means G below that quotient, so the lower gamma probability
// is already the exceedance. With Cv = 0.5 and Cs/Cv = 2, Cs is 1 and the last return applies.
double P3Exceedance(double Xp, double Ex, double Cv, double Cs_Cv) {
    const double Cs = Cs_Cv * Cv;
    if (std::fabs(Cs) < SkewNormalThreshold)
        return 1 - StdNormalCDF(Div(Xp - Ex, Ex * Cv));
    const TPearson3Form f = Pearson3Form(Ex, Cv, Cs_Cv);
    if (Cs < 0)
        return GammaP(f.Alpha, Div(Xp - f.A0, f.Scale));
    return 1 - GammaP(f.Alpha, Div(Xp - f.A0, f.Scale));
}

double Pearson3P2Xp(TMatchLineType, double P, double Ex, double Cv, double Cs_Cv) {
    return P3DesignValue(P, Ex, Cv, Cs_Cv);
}

double Pearson3Xp2P(TMatchLineType, double Xp, double Ex, double Cv, double Cs_Cv) {
    return P3Exceedance(Xp, Ex, Cv, Cs_Cv);
}

double LogPearson3P2Xp(TMatchLineType, double P, double Ex, double Cv, double Cs_Cv) {
    // The one place where a math error becomes a value: a curve whose design value cannot be
    // computed is drawn off the chart instead of stopping the caller.
    try {
        // The exponential belongs inside the try as well: a finite ln X above about 709.8
        // overflows when it is turned back into X.
        return Exp(P3DesignValue(P, Ex, Cv, Cs_Cv));
    } catch (const EMathError&) {
        return LogP3FailedValue;
    }
}

double LogPearson3Xp2P(TMatchLineType, double Xp, double Ex, double Cv, double Cs_Cv) {
    return P3Exceedance(Ln(Xp), Ex, Cv, Cs_Cv);
}

double GumbelP2Xp(TMatchLineType, double P, double Ex, double Cv, double) {
    const double sigma = Ex * Cv;
    // Method of moments: a Gumbel variable has standard deviation pi * alpha / sqrt(6) and mean u
    // + 0.5772 * alpha, solved here for alpha and u. Ex = 100 and Cv = 0.2 give sigma = 20, alpha
    // = 15.59 and u = 91.0.
    const double alpha = std::sqrt(6.0) * sigma / M_PI;
    const double u = Ex - kEulerGamma * alpha;
    return GumbelInv(1 - P, u, alpha);
}

double GumbelXp2P(TMatchLineType, double Xp, double Ex, double Cv, double) {
    const double sigma = Ex * Cv;
    const double alpha = std::sqrt(6.0) * sigma / M_PI;
    const double u = Ex - kEulerGamma * alpha;
    return 1 - GumbelCDF(Xp, u, alpha);
}

// P is handed over as it stands, not as 1 - P, because StandardValue works from the exceedance
// probability. Its result counts standard deviations from the mean.
double ShapeCurveP2Xp(TMatchLineType AType, double P, double Ex, double Cv, double Cs_Cv) {
    // The fitting problem's quantile cache relies on this exact form: Ex + S * q(P, Cs).
    return Checked(Ex + Ex * Cv * ShapeCurve(AType, Cs_Cv * Cv).StandardValue(P));
}

// Standardises Xp by the same mean and sigma as ShapeCurveP2Xp, and passes the skewness itself,
// the product Cs, rather than the ratio Cs/Cv.
double ShapeCurveXp2P(TMatchLineType AType, double Xp, double Ex, double Cv, double Cs_Cv) {
    return Checked(ShapeCurve(AType, Cs_Cv * Cv).StandardExceedance(Div(Xp - Ex, Ex * Cv)));
}

// ------------------------------------------------------------------ the table

using M = TEstimationMethod;

// The estimators of a type, by method; ema only where `expectedMoments`.
constexpr std::array<TEstimator, EstimationMethodCount> Estimators(bool expectedMoments) {
    // Value-initialised, so a slot that gets no assignment stays null and reads as "no estimate".
    // The index is the method's ordinal, the same one CurveTypeEstimator uses.
    std::array<TEstimator, EstimationMethodCount> e{};
    e[static_cast<int>(M::Moments)] = &MomentEstimate;
    e[static_cast<int>(M::LMoments)] = &LMomentEstimate;
    e[static_cast<int>(M::MaximumLikelihood)] = &MaximumLikelihoodEstimate;
    e[static_cast<int>(M::WeightFunction)] = &WeightFunctionEstimate;
    e[static_cast<int>(M::ExpectedMoments)] = expectedMoments ? &ExpectedMomentsEstimate : nullptr;
    return e;
}

// clang-format off
constexpr TCurveTypeRow kRows[MatchLineTypeCount] = {
    {mltNormal, "mltNormal", "正态分布", "Normal distribution", "normal", "正态",
     /*LogValues*/ false, /*LnParameters*/ false, /*UsesSkew*/ false, /*FixedSkew*/ 0.0,
     /*SkewLimit*/ HUGE_VAL, /*FailsOffChart*/ false,
     NormalP2Xp, NormalXp2P, NormalCurveLogDensity, NormalFromLMoments, NormalLikelihood,
     Estimators(false), NormalVarianceFactor},
    {mltLogNormal, "mltLogNormal", "对数正态分布", "Log-normal distribution", "log-normal", "对数正态",
     true, false, false, std::nullopt, HUGE_VAL, false,
     LogNormalP2Xp, LogNormalXp2P, LogNormalCurveLogDensity, LogNormalFromLMoments, NormalLikelihood,
     Estimators(false), NormalVarianceFactor},
    {mltP3, "mltP3", "P-Ⅲ型分布", "P-III distribution", "Pearson III", "P-Ⅲ",
     false, false, true, std::nullopt, HUGE_VAL, false,
     Pearson3P2Xp, Pearson3Xp2P, Pearson3CurveLogDensity, Pearson3FromLMoments, Pearson3Likelihood,
     Estimators(true), Pearson3VarianceFactor},
    {mltLogP3, "mltLogP3", "对数P-Ⅲ型分布", "Log-P-III distribution", "log-Pearson III", "对数P-Ⅲ",
     true, true, true, std::nullopt, HUGE_VAL, true,
     LogPearson3P2Xp, LogPearson3Xp2P, LogPearson3CurveLogDensity, LogPearson3FromLMoments,
     Pearson3Likelihood, Estimators(true), Pearson3VarianceFactor},
    {mltGumbel, "mltGumbel", "耿贝尔型分布(极值-Ⅰ型)", "Gumbel (EV-I) distribution", "Gumbel", "耿贝尔",
     false, false, false, 1.1395471, HUGE_VAL, false,
     GumbelP2Xp, GumbelXp2P, GumbelCurveLogDensity, GumbelFromLMoments, GumbelLikelihood,
     Estimators(false), GumbelVarianceFactor},
    {mltGEV, "mltGEV", "广义极值分布(GEV)", "Generalised extreme value (GEV)", "GEV", "GEV",
     false, false, true, std::nullopt, ShapeCurveSkewLimit, false,
     ShapeCurveP2Xp, ShapeCurveXp2P, ShapeCurveLogDensity, ShapeCurveFromLMoments, ShapeCurveLikelihood,
     Estimators(false), nullptr},
    {mltGLO, "mltGLO", "广义逻辑分布(GLO)", "Generalised logistic (GLO)", "GLO", "GLO",
     false, false, true, std::nullopt, ShapeCurveSkewLimit, false,
     ShapeCurveP2Xp, ShapeCurveXp2P, ShapeCurveLogDensity, ShapeCurveFromLMoments, ShapeCurveLikelihood,
     Estimators(false), nullptr},
    {mltLN3, "mltLN3", "三参数对数正态分布", "Three-parameter log-normal (LN3)", "LN3", "LN3",
     false, false, true, std::nullopt, ShapeCurveSkewLimit, false,
     ShapeCurveP2Xp, ShapeCurveXp2P, ShapeCurveLogDensity, ShapeCurveFromLMoments, ShapeCurveLikelihood,
     Estimators(false), nullptr},
};
// clang-format on

std::string Num(double v) {
    char buf[32];
    // Negative zero compares equal to 0 and is replaced, so messages never show "-0". Ten
    // significant digits with sign and exponent fit well within the buffer.
    std::snprintf(buf, sizeof buf, "%.10g", v == 0 ? 0.0 : v);
    return buf;
}

// Being noreturn, it ends the check that calls it: the code after a Refuse may rely on the rule
// that was just tested.
[[noreturn]] void Refuse(const std::string& why) {
    throw EInvalidArgument(why);
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because tolower is undefined for negative char values, which bytes
        // above 127 can be where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

std::span<const TCurveTypeRow> CurveTypeRows() {
    return kRows;
}

// The bounds test guards the direct indexing below, since an enumerator cast from a stored integer
// can hold any value. Row i must describe type i; a row out of order would silently give one type
// another's functions.
const TCurveTypeRow& CurveTypeRow(TMatchLineType AType) {
    if (AType < 0 || AType >= MatchLineTypeCount)
        throw std::invalid_argument("Unknown match line type " + std::to_string(static_cast<int>(AType)));
    return kRows[AType];
}

// The method is checked before the type, and the two raise different exceptions: EInvalidArgument
// here, std::invalid_argument from CurveTypeRow. A null result is a valid answer that the caller
// must test before calling it.
TEstimator CurveTypeEstimator(TMatchLineType AType, TEstimationMethod method) {
    const int m = static_cast<int>(method);
    if (m < 0 || m >= EstimationMethodCount)
        throw EInvalidArgument("unknown estimation method " + std::to_string(m));
    return CurveTypeRow(AType).Estimators[m];
}

void CheckExceedanceProbability(double P) {
    // Written as a negation so that NaN, which fails both comparisons, is refused too. The second
    // test gives tiny values their own message: 0 stops here, 1e-16 stops there, and 1e-15 passes.
    if (!(P > 0 && P < 1))
        Refuse("P = " + Num(P) + " is not an exceedance probability: it must lie strictly between 0 and 1");
    if (P < MinExceedanceProbability)
        Refuse("P = " + Num(P) + " is below " + Num(MinExceedanceProbability) +
               ", the smallest exceedance probability the curves can resolve");
}

void CheckMatchLineParams(TMatchLineType AType, double Ex, double Cv, double Cs_Cv) {
    const TCurveTypeRow& row = CurveTypeRow(AType);
    // Finiteness is tested first for all three values, even Cs/Cv of a type that ignores it, so
    // the comparisons below never meet NaN.
    const std::pair<const char*, double> values[] = {{"Ex", Ex}, {"Cv", Cv}, {"Cs/Cv", Cs_Cv}};
    for (const auto& [name, v] : values)
        if (!std::isfinite(v))
            Refuse(std::string(name) + " = " + Num(v) + " is not a finite number");
    if (row.LnParameters) {
        if (Ex == 0)
            Refuse("Ex = 0: a " + std::string(row.ShortName) +
                   " curve needs a mean of ln X other than 0 (its Cv is divided by it)");
        // Tests the sign of sigma rather than of Cv: a mean of -2 with Cv = -0.25 gives sigma =
        // 0.5 and passes, while Cv = 0.25 gives -0.5 and is refused.
        if (!(Ex * Cv > 0))
            Refuse("Cv = " + Num(Cv) + ": for " + row.ShortName +
                   " the coefficient of variation of ln X must have the sign of the mean of ln X (Ex = " +
                   Num(Ex) + "), so that the standard deviation Ex*Cv is positive");
    } else {
        if (!(Ex > 0))
            Refuse("Ex = " + Num(Ex) + ": the mean must be positive");
        if (!(Cv > 0))
            Refuse("Cv = " + Num(Cv) + ": the coefficient of variation must be positive");
    }
    // Two finite factors can still overflow: 1e200 * 1e200 is infinite.
    if (!std::isfinite(Ex * Cv))
        Refuse("Cv = " + Num(Cv) + ": the standard deviation Ex*Cv = " + Num(Ex) + "*" + Num(Cv) +
               " overflows");
    // A log-normal curve in the moments of X takes the sigma of ln X from ln(1 + Cv²).
    if (row.LogValues && !row.LnParameters && !std::isfinite(Cv * Cv))
        Refuse("Cv = " + Num(Cv) + " is too large for a " + row.ShortName + " curve (Cv squared overflows)");
    // HUGE_VAL marks a type without a skew limit. A bounded type leaves an overflowing Cs to
    // IsAdmissibleSkew, which counts it as inadmissible, so the message can quote the range. Types
    // that ignore the skew are not tested for its overflow.
    const bool boundedSkew = row.SkewLimit < HUGE_VAL;
    if (row.UsesSkew && !boundedSkew && !std::isfinite(Cs_Cv * Cv))
        Refuse("Cs/Cv = " + Num(Cs_Cv) + ": the skewness Cs = Cs/Cv * Cv overflows");
    if (boundedSkew && !IsAdmissibleSkew(AType, Cv, Cs_Cv)) {
        // Cv is known to be finite and nonzero by now, so AdmissibleCs_CvRange cannot refuse in
        // the middle of building this message.
        const TSkewRange cs = AdmissibleSkewRange(AType), ratio = AdmissibleCs_CvRange(AType, Cv);
        Refuse("Cs/Cv = " + Num(Cs_Cv) + " with Cv = " + Num(Cv) +
               " gives the skewness Cs = " + Num(Cs_Cv * Cv) + ", outside the range of a " + row.Identifier +
               " curve (" + row.DisplayText + "): " + Num(cs.Min) + " <= Cs <= " + Num(cs.Max) + ", i.e. " +
               Num(ratio.Min) + " <= Cs/Cv <= " + Num(ratio.Max) + " at this Cv");
    }
}

// The range is symmetric about 0; for a type without a limit both ends are infinite.
TSkewRange AdmissibleSkewRange(TMatchLineType AType) {
    const double limit = CurveTypeRow(AType).SkewLimit;
    return {-limit, limit};
}

TSkewRange AdmissibleCs_CvRange(TMatchLineType AType, double Cv) {
    if (!std::isfinite(Cv) || Cv == 0)
        Refuse("Cv = " + Num(Cv) +
               ": the range of Cs/Cv needs a finite coefficient of variation other than 0");
    const TSkewRange cs = AdmissibleSkewRange(AType);
    // Dividing by a negative Cv swaps the ends, hence the min and max. Limits of ±100 with Cv =
    // -0.5 give a = 200 and b = -200, returned as -200 to 200.
    const double a = cs.Min / Cv, b = cs.Max / Cv;
    return {std::min(a, b), std::max(a, b)};
}

bool IsAdmissibleSkew(TMatchLineType AType, double Cv, double Cs_Cv) {
    const double Cs = Cs_Cv * Cv;
    // Needed for the types without a limit: an infinite Cs would otherwise pass the comparison
    // with their infinite ends.
    if (!std::isfinite(Cs))
        return false;
    const TSkewRange r = AdmissibleSkewRange(AType);
    return Cs >= r.Min && Cs <= r.Max;
}

// The row is looked up first, so an unknown type is reported before any number is examined. The
// Arg calls run for every type, ahead of the checks that a FailsOffChart type skips.
double MatchLineP2Xp(TMatchLineType AType, double P, double Ex, double Cv, double Cs_Cv) {
    const TCurveTypeRow& row = CurveTypeRow(AType);
    Arg(P);
    Arg(Ex);
    Arg(Cv);
    Arg(Cs_Cv);
    if (!row.FailsOffChart) {
        CheckExceedanceProbability(P);
        CheckMatchLineParams(AType, Ex, Cv, Cs_Cv);
    }
    return row.P2Xp(AType, P, Ex, Cv, Cs_Cv);
}

double DesignValue(TMatchLineType AType, double P, double Ex, double Cv, double Cs_Cv) {
    const double Xp = MatchLineP2Xp(AType, P, Ex, Cv, Cs_Cv);
    const TCurveTypeRow& row = CurveTypeRow(AType);
    if (row.FailsOffChart && Xp == LogP3FailedValue)
        throw EMathError(std::string("the ") + row.ShortName + " computation fails for these parameters");
    return Xp;
}

// Checks the parameters of every type, with no exemption for FailsOffChart. The positivity test on
// Xp protects the logarithm that the log types take next.
double MatchLineXp2P(TMatchLineType AType, double Xp, double Ex, double Cv, double Cs_Cv) {
    const TCurveTypeRow& row = CurveTypeRow(AType);
    if (!std::isfinite(Xp))
        Refuse("Xp = " + Num(Xp) + " is not a finite number");
    CheckMatchLineParams(AType, Ex, Cv, Cs_Cv);
    if (row.LogValues && !(Xp > 0))
        Refuse("Xp = " + Num(Xp) + " is not positive: a " + row.ShortName +
               " curve takes only positive values");
    return row.Xp2P(AType, Xp, Ex, Cv, Cs_Cv);
}

bool MatchLineUsesSkew(TMatchLineType AType) {
    return CurveTypeRow(AType).UsesSkew;
}

// For example 3 for mltGEV and 2 for mltGumbel, whose skew is fixed and so is not a fitted
// parameter.
int MatchLineParameterCount(TMatchLineType AType) {
    return MatchLineUsesSkew(AType) ? 3 : 2;
}

// Returns the enumerator's value as an int, so "MLTGEV" gives 5. The caller must test for -1
// before casting, since CurveTypeRow raises on it.
int StrToMatchLineType(std::string_view Text) {
    for (const TCurveTypeRow& row : kRows) {
        if (SameTextAscii(Text, row.Identifier))
            return row.Type;
    }
    return -1;
}

// Gives the text that StrToMatchLineType reads back to the same type, so changing an identifier in
// the table breaks the reading of text already written.
std::string MatchLineTypeToStr(TMatchLineType AType) {
    return CurveTypeRow(AType).Identifier;
}

std::string MatchLineTypeDisplayText(TMatchLineType AType) {
    return CurveTypeRow(AType).DisplayText;
}

std::string MatchLineTypeEnglishText(TMatchLineType AType) {
    return CurveTypeRow(AType).EnglishText;
}

} // namespace tarn
