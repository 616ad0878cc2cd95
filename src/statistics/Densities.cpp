#include "statistics/Densities.h"

#include <cmath>

#include "statistics/ShapeCurves.h"
#include "statistics/SpecialFunctions.h"

namespace tarn {

namespace {

constexpr double kLnSqrt2Pi = 0.91893853320467274178;

double NormalLogDensity(double x, double mean, double sigma) {
    const double z = (x - mean) / sigma;
    return -std::log(sigma) - kLnSqrt2Pi - 0.5 * z * z;
}

std::optional<double> Pearson3LogDensity(double x, double Ex, double sigma, double Cs) {
    if (std::fabs(Cs) < SkewNormalThreshold)
        return NormalLogDensity(x, Ex, sigma);
    const double alpha = 4 / (Cs * Cs);
    const double z = (x - Ex) / sigma;
    const double e = Cs * z / 2;
    if (!(e > -1))
        return std::nullopt; // at or beyond the bound Ex - 2 sigma / Cs
    return -std::log(sigma) - kLnSqrt2Pi + alpha * Log1pMinusX(e) - std::log1p(e) - StirlingError(alpha);
}

} // namespace

std::optional<double> LogDensity(TMatchLineType AType, double x, double Ex, double Cv, double Cs_Cv) {
    if (!std::isfinite(x))
        throw EInvalidArgument("x is not a finite number");
    CheckMatchLineParams(AType, Ex, Cv, Cs_Cv);
    const double sigma = Ex * Cv;
    std::optional<double> r;
    switch (AType) {
    case mltNormal:
        r = NormalLogDensity(x, Ex, sigma);
        break;
    case mltLogNormal: {
        if (!(x > 0))
            return std::nullopt;
        const double s2 = std::log1p(Cv * Cv), s = std::sqrt(s2);
        const double m = std::log(Ex) - s2 / 2;
        const double y = std::log(x);
        r = NormalLogDensity(y, m, s) - y;
        break;
    }
    case mltP3:
        r = Pearson3LogDensity(x, Ex, sigma, Cs_Cv * Cv);
        break;
    case mltLogP3: {
        if (!(x > 0))
            return std::nullopt;
        const double y = std::log(x);
        r = Pearson3LogDensity(y, Ex, sigma, Cs_Cv * Cv);
        if (r)
            *r -= y;
        break;
    }
    case mltGumbel: {
        const double alpha = std::sqrt(6.0) * sigma / M_PI;
        const double u = Ex - 0.5772156649015329 * alpha;
        const double z = (x - u) / alpha;
        if (-z > 700)
            return std::nullopt; // exp(-exp(-z)) underflows long before
        r = -std::log(alpha) - z - std::exp(-z);
        break;
    }
    case mltGEV:
    case mltGLO:
    case mltLN3: {
        // The density of the standardised value (x - Ex) / S, divided by S.
        r = ShapeCurve(AType, Cs_Cv * Cv).StandardLogDensity((x - Ex) / sigma);
        if (r)
            *r -= std::log(sigma);
        break;
    }
    }
    if (r && !std::isfinite(*r))
        return std::nullopt; // -inf: a density that underflows
    return r;
}

double Density(TMatchLineType AType, double x, double Ex, double Cv, double Cs_Cv) {
    const auto l = LogDensity(AType, x, Ex, Cv, Cs_Cv);
    return l ? std::exp(*l) : 0.0;
}

} // namespace tarn
