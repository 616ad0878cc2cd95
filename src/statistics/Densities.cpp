/*
 * Evaluates ln f(x) for the curve types, staying in logarithms so that far tails remain
 * representable, and exponentiates only in Density. LogDensity validates x and the parameters,
 * then calls the type's function through the curve-type table; those functions rely on Ex * Cv
 * being positive. The log types apply the normal or Pearson III form to ln x and subtract ln x for
 * the change of variable. An empty result stands for zero density.
 */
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
    // e reaches -1 exactly at the bound, where log1p would give minus infinity. With Ex = 100,
    // sigma = 50 and Cs = 1 the bound is 0: x = 0 gives z = -2 and e = -1. A negative Cs makes it
    // an upper bound through the same test.
    if (!(e > -1))
        return std::nullopt; // at or beyond the bound Ex - 2 sigma / Cs
    return -std::log(sigma) - kLnSqrt2Pi + alpha * Log1pMinusX(e) - std::log1p(e) - StirlingError(alpha);
}

} // namespace

std::optional<double> NormalCurveLogDensity(TMatchLineType, double x, double Ex, double Cv, double) {
    return NormalLogDensity(x, Ex, Ex * Cv);
}

std::optional<double> LogNormalCurveLogDensity(TMatchLineType, double x, double Ex, double Cv, double) {
    if (!(x > 0))
        return std::nullopt;
    // log1p keeps a small Cv: at 1e-9, 1 + Cv² would round to 1 and s would be 0.
    const double s2 = std::log1p(Cv * Cv), s = std::sqrt(s2);
    const double m = std::log(Ex) - s2 / 2;
    const double y = std::log(x);
    return NormalLogDensity(y, m, s) - y;
}

std::optional<double> Pearson3CurveLogDensity(TMatchLineType, double x, double Ex, double Cv, double Cs_Cv) {
    return Pearson3LogDensity(x, Ex, Ex * Cv, Cs_Cv * Cv);
}

std::optional<double> LogPearson3CurveLogDensity(TMatchLineType, double x, double Ex, double Cv,
                                                 double Cs_Cv) {
    if (!(x > 0))
        return std::nullopt;
    const double y = std::log(x);
    auto r = Pearson3LogDensity(y, Ex, Ex * Cv, Cs_Cv * Cv);
    if (r)
        *r -= y;
    return r;
}

std::optional<double> GumbelCurveLogDensity(TMatchLineType, double x, double Ex, double Cv, double) {
    const double sigma = Ex * Cv;
    const double alpha = std::sqrt(6.0) * sigma / M_PI;
    const double u = Ex - 0.5772156649015329 * alpha;
    const double z = (x - u) / alpha;
    // Returning early also keeps exp(-z) from overflowing, which happens just above 709.
    if (-z > 700)
        return std::nullopt; // exp(-exp(-z)) underflows long before
    return -std::log(alpha) - z - std::exp(-z);
}

std::optional<double> ShapeCurveLogDensity(TMatchLineType AType, double x, double Ex, double Cv,
                                           double Cs_Cv) {
    // The density of the standardised value (x - Ex) / S, divided by S.
    const double sigma = Ex * Cv;
    // The result is empty outside the curve's range, so the scale term is subtracted only when
    // there is a value.
    auto r = ShapeCurve(AType, Cs_Cv * Cv).StandardLogDensity((x - Ex) / sigma);
    if (r)
        *r -= std::log(sigma);
    return r;
}

std::optional<double> LogDensity(TMatchLineType AType, double x, double Ex, double Cv, double Cs_Cv) {
    if (!std::isfinite(x))
        throw EInvalidArgument("x is not a finite number");
    CheckMatchLineParams(AType, Ex, Cv, Cs_Cv);
    const std::optional<double> r = CurveTypeRow(AType).LogDensity(AType, x, Ex, Cv, Cs_Cv);
    if (r && !std::isfinite(*r))
        return std::nullopt; // -inf: a density that underflows
    return r;
}

double Density(TMatchLineType AType, double x, double Ex, double Cv, double Cs_Cv) {
    const auto l = LogDensity(AType, x, Ex, Cv, Cs_Cv);
    // A very negative logarithm, below about -745, also comes out as 0 here.
    return l ? std::exp(*l) : 0.0;
}

} // namespace tarn
