#include "statistics/StandardErrors.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/NameMatch.h"

namespace tarn {

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v == 0 ? 0.0 : v);
    return buf;
}

bool IsLogType(TMatchLineType AType) {
    return CurveTypeRow(AType).LogValues;
}

// The Pearson III factor B^2 for skewness Cs at P.
double Pearson3Factor(double Cs, double P) {
    const double K = Pearson3FrequencyFactor(Cs, P);
    const double D = Pearson3FrequencyFactorSlope(Cs, P);
    const double c2 = Cs * Cs;
    return 1 + Cs * K + K * K / 2 * (1 + 0.75 * c2) + 3 * K * D * (Cs + Cs * c2 / 4) +
           3 * D * D * (2 + 3 * c2 + 0.625 * c2 * c2);
}

} // namespace

const char* AnalyticConstructionName(TAnalyticConstruction c) {
    return c == TAnalyticConstruction::Symmetric ? "symmetric" : "analytic";
}

bool AnalyticConstructionFromName(const std::string& name, TAnalyticConstruction& c) {
    for (TAnalyticConstruction m : {TAnalyticConstruction::TwoSided, TAnalyticConstruction::Symmetric})
        if (MatchesIgnoringCase(AnalyticConstructionName(m), name)) {
            c = m;
            return true;
        }
    return false;
}

void CheckConfidenceLevel(double level) {
    if (!(level > 0 && level < 1))
        throw ESettingError("the confidence level " + Num(level) +
                            " is not a fraction strictly between 0 and 1 (e.g. 0.9 for 90 %)");
}

double IntervalQuantile(double level) {
    CheckConfidenceLevel(level);
    return NormalQuantile((1 + level) / 2);
}

double Pearson3FrequencyFactor(double Cs, double P) {
    // Ex = 1 and Cv = 1 make sigma 1 and Cs/Cv the skewness itself.
    return DesignValue(mltP3, P, 1, 1, Cs) - 1;
}

double Pearson3FrequencyFactorSlope(double Cs, double P) {
    // Central differences with steps h and h/2, combined so that the h^2 error cancels. Smaller steps
    // lose more to the rounding of the gamma quantile than they gain; these keep about 8 digits. They
    // stay far above the skew below which the curve is taken as normal, and K is smooth through Cs = 0
    // (K(-Cs, P) = -K(Cs, 1 - P)), so the difference may straddle it.
    const double h = 1e-2;
    auto diff = [&](double step) {
        return (Pearson3FrequencyFactor(Cs + step, P) - Pearson3FrequencyFactor(Cs - step, P)) / (2 * step);
    };
    return (4 * diff(h / 2) - diff(h)) / 3;
}

double NormalVarianceFactor(TMatchLineType, double P, const TCurveParams&) {
    const double z = NormalQuantile(1 - P);
    return 1 + z * z / 2;
}

double GumbelVarianceFactor(TMatchLineType, double P, const TCurveParams&) {
    // K of the Gumbel curve, independent of its parameters.
    const double K = (DesignValue(mltGumbel, P, 1, 1, 0) - 1);
    return 1 + 1.1396 * K + 1.1 * K * K;
}

double Pearson3VarianceFactor(TMatchLineType, double P, const TCurveParams& c) {
    return Pearson3Factor(c.Cv * c.Cs_Cv, P);
}

double DesignVarianceFactor(TMatchLineType AType, double P, const TCurveParams& c) {
    CheckExceedanceProbability(P);
    CheckMatchLineParams(AType, c.Ex, c.Cv, c.Cs_Cv);
    const auto factor = CurveTypeRow(AType).VarianceFactor;
    if (!factor)
        throw ESettingError("there is no analytic standard error for a " + MatchLineTypeToStr(AType) +
                            " curve; the bootstrap gives its interval");
    return factor(AType, P, c);
}

int StandardErrorSampleSize(const std::vector<TEmpiricalPoint>& points) {
    for (const TEmpiricalPoint& p : points)
        if (p.Group != 0)
            throw ESettingError("the analytic standard error has no sample size for a series with surveyed "
                                "floods (the survey period would understate it, the values alone ignore "
                                "the surveyed floods); the bootstrap gives its interval");
    return static_cast<int>(points.size());
}

int MinimumStandardErrorSampleSize(TMatchLineType AType) {
    return MatchLineParameterCount(AType);
}

TDesignInterval AnalyticInterval(TMatchLineType AType, const TCurveParams& c, double P, int n, double level,
                                 TAnalyticConstruction construction) {
    const double z = IntervalQuantile(level);
    const int least = MinimumStandardErrorSampleSize(AType);
    if (n < least)
        throw EInputError("a series of " + std::to_string(n) +
                          " values is too short for the standard error of a " + MatchLineTypeToStr(AType) +
                          " design value (at least " + std::to_string(least) + " are needed)");
    const double factor = DesignVarianceFactor(AType, P, c);
    TDesignInterval out;
    out.P = P;
    out.Xp = DesignValue(AType, P, c.Ex, c.Cv, c.Cs_Cv);
    // The standard deviation of X, or of ln X for the log types.
    double sigma = c.Ex * c.Cv;
    if (IsLogType(AType) && !CurveTypeRow(AType).LnParameters) // log-normal, in the moments of X
        sigma = std::sqrt(std::log1p(c.Cv * c.Cv));
    const double se = sigma * std::sqrt(factor / n);
    if (IsLogType(AType)) {
        const double y = std::log(out.Xp);
        out.SE = out.Xp * se;
        out.Lower = std::exp(y - z * se);
        out.Upper = std::exp(y + z * se);
    } else {
        out.SE = se;
        if (construction == TAnalyticConstruction::TwoSided && out.Xp > 0) {
            // The delta method for ln Xp: its SE is SE / Xp.
            out.Lower = out.Xp * std::exp(-z * se / out.Xp);
            out.Upper = out.Xp * std::exp(z * se / out.Xp);
        } else {
            out.Lower = out.Xp - z * se;
            out.Upper = out.Xp + z * se;
        }
    }
    if (!std::isfinite(out.SE) || !std::isfinite(out.Lower) || !std::isfinite(out.Upper))
        throw EMathError("the standard error of the design value at P = " + Num(P) + " overflows");
    return out;
}

} // namespace tarn
