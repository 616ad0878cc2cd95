#include "statistics/SpecialFunctions.h"

#include <cmath>

#include "base/MathError.h"

namespace tarn {

double LnAbsGamma(double x) {
    int sign = 0;
    return ::lgamma_r(x, &sign);
}

double StirlingError(double z) {
    if (!(z > 0))
        fp::RaiseInvalidOp();
    if (z < 10) {
        // Small enough for ln G to keep its digits: every term is of modest size.
        return LnAbsGamma(z) - ((z - 0.5) * std::log(z) - z + 0.9189385332046727);
    }
    // The asymptotic series; its sixth term is below 2e-14 / z at z = 10.
    const double r = 1 / z, r2 = r * r;
    return r * (1.0 / 12 - r2 * (1.0 / 360 - r2 * (1.0 / 1260 - r2 * (1.0 / 1680 - r2 * (1.0 / 1188)))));
}

double Log1pMinusX(double x) {
    if (!(x > -1))
        fp::RaiseInvalidOp();
    if (std::fabs(x) > 0.25)
        return std::log1p(x) - x;
    // ln(1 + x) = 2 atanh(t) with t = x / (2 + x); x - 2t = t x, so ln(1 + x) - x = -t x + 2 (t³/3 + t⁵/5 +
    // ...). |t| <= 1/7 here: twenty terms are far below an ulp.
    const double t = x / (2 + x), t2 = t * t;
    double sum = 0, power = t * t2;
    for (int k = 3; k < 45; k += 2) {
        const double term = power / k;
        sum += term;
        if (std::fabs(term) < 1e-18 * std::fabs(sum))
            break;
        power *= t2;
    }
    return 2 * sum - t * x;
}

} // namespace tarn
