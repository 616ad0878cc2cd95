#include "regional/Kappa.h"

#include "statistics/SpecialFunctions.h"
#include <cmath>
#include <cstdio>
#include <functional>

namespace tarn {

namespace {

// Near k = 0 or h = 0 the gamma-function forms cancel; there the D_r are interpolated between shapes
// this far on either side, where the direct forms are still accurate to about 1e-10, and the smooth
// dependence on the shapes keeps the interpolation error below that.
constexpr double kSmallK = 1e-5;
constexpr double kSmallH = 1e-5;

// ln g_r for a shape k away from 0 (any h); nothing where the L-moment does not exist.
std::optional<double> LogG(int r, double k, double h) {
    const double rr = r;
    if (h == 0)
        return LnAbsGamma(1 + k) - k * std::log(rr);
    if (h > 0)
        return std::log(rr) - (1 + k) * std::log(h) + LnAbsGamma(1 + k) + LnAbsGamma(rr / h) -
               LnAbsGamma(1 + k + rr / h);
    const double a = -k - rr / h;
    if (!(a > 0))
        return std::nullopt;
    return std::log(rr) - (1 + k) * std::log(-h) + LnAbsGamma(1 + k) + LnAbsGamma(a) - LnAbsGamma(1 - rr / h);
}

std::optional<double> DirectD(int r, double k, double h) {
    const auto lg = LogG(r, k, h);
    if (!lg)
        return std::nullopt;
    return -std::expm1(*lg) / k;
}

// D_r(k, h) with k away from 0; h near 0 by interpolation.
std::optional<double> DInH(int r, double k, double h) {
    if (h != 0 && std::fabs(h) < kSmallH) {
        const auto lo = DirectD(r, k, -kSmallH), mid = DirectD(r, k, 0), hi = DirectD(r, k, kSmallH);
        if (!lo || !mid || !hi)
            return std::nullopt;
        // The quadratic through the three shapes.
        const double u = h / kSmallH;
        return *mid + u * (*hi - *lo) / 2 + u * u * (*hi - 2 * *mid + *lo) / 2;
    }
    return DirectD(r, k, h);
}

std::optional<double> D(int r, double k, double h) {
    if (std::fabs(k) < kSmallK) {
        const auto lo = DInH(r, -kSmallK, h), hi = DInH(r, kSmallK, h);
        if (!lo || !hi)
            return std::nullopt;
        const double u = k / kSmallK;
        return (*lo + *hi) / 2 + u * (*hi - *lo) / 2;
    }
    return DInH(r, k, h);
}

// A root of f between a and b, where f changes sign, by bisection to the last bit.
double Bisect(const std::function<double(double)>& f, double a, double b) {
    double fa = f(a);
    for (int i = 0; i < 200; ++i) {
        const double m = (a + b) / 2;
        if (m == a || m == b)
            break;
        const double fm = f(m);
        if ((fm < 0) == (fa < 0))
            a = m, fa = fm;
        else
            b = m;
    }
    return (a + b) / 2;
}

// The shape k whose t3 at this h is t3 (t3 falls as k grows), or nothing outside the range.
std::optional<double> KFromT3(double h, double t3) {
    const double lo = -1 + 1e-9;
    // Above this k the L-moments of an h < 0 kappa cease to exist; for h >= 0, t3 has come within
    // about 1e-3 of -1 by k = 50.
    const double hi = h < 0 ? std::min(50.0, -1 / h) - 1e-9 : 50.0;
    const auto f = [h, t3](double k) {
        const auto r = KappaRatios(k, h);
        return r ? r->T3 - t3 : -2.0;
    };
    if (!(f(lo) > 0) || !(f(hi) < 0))
        return std::nullopt;
    return Bisect(f, lo, hi);
}

} // namespace

double TKappa::Quantile(double F) const {
    // y = ln((1 - F^h) / h), with the h = 0 limit ln(-ln F); then (1 - e^(k y)) / k, limit -y.
    const double lnF = std::log(F);
    const double w = H == 0 ? -lnF : -std::expm1(H * lnF) / H;
    const double y = std::log(w);
    const double z = K == 0 ? -y : -std::expm1(K * y) / K;
    return Xi + Alpha * z;
}

std::optional<TKappaRatios> KappaRatios(double k, double h) {
    if (!(k > -1) || !std::isfinite(k) || !std::isfinite(h) || (h < 0 && !(k * h > -1)))
        return std::nullopt;
    double d[5];
    for (int r = 1; r <= 4; ++r) {
        const auto v = D(r, k, h);
        if (!v || !std::isfinite(*v))
            return std::nullopt;
        d[r] = *v;
    }
    const double g12 = d[2] - d[1]; // (g1 - g2) / k
    if (!(g12 > 0))
        return std::nullopt;
    TKappaRatios out;
    out.T3 = (d[1] - 3 * d[2] + 2 * d[3]) / g12;
    out.T4 = (-d[1] + 6 * d[2] - 10 * d[3] + 5 * d[4]) / g12;
    out.D1 = d[1];
    out.D2 = d[2];
    return out;
}

TKappaFit FitKappa(double l1, double l2, double t3, double t4) {
    TKappaFit fit;
    char buf[200];
    if (!(l2 > 0) || !(std::fabs(t3) < 1) || !std::isfinite(l1) || !std::isfinite(t4)) {
        fit.Failure = "the L-moments are not those of any distribution";
        return fit;
    }
    if (t4 >= (1 + 5 * t3 * t3) / 6) {
        std::snprintf(buf, sizeof buf,
                      "t4 = %.4f lies on or above the generalised logistic line (%.4f at t3 = %.4f)", t4,
                      (1 + 5 * t3 * t3) / 6, t3);
        fit.Failure = buf;
        return fit;
    }
    // Along h the curve of constant t3 runs from the logistic line (h = -1) downwards: t4 falls as h
    // grows, so h is found by bisection with k solved from t3 at every step.
    const auto t4At = [t3](double h) -> std::optional<double> {
        const auto k = KFromT3(h, t3);
        if (!k)
            return std::nullopt;
        const auto r = KappaRatios(*k, h);
        if (!r)
            return std::nullopt;
        return r->T4;
    };
    double lo = -1, hi = 1;
    for (;;) {
        const auto v = t4At(hi);
        if (v && *v < t4)
            break;
        if (hi >= KappaMaxH) {
            std::snprintf(buf, sizeof buf, "t4 = %.4f at t3 = %.4f lies below every kappa distribution", t4,
                          t3);
            fit.Failure = buf;
            return fit;
        }
        lo = hi;
        hi = std::min(KappaMaxH, hi * 2);
    }
    const double h = Bisect(
        [&](double x) {
            const auto v = t4At(x);
            return v ? *v - t4 : 1.0;
        },
        lo, hi);
    const auto k = KFromT3(h, t3);
    const auto r = k ? KappaRatios(*k, h) : std::nullopt;
    if (!r || std::fabs(r->T3 - t3) > 1e-8 || std::fabs(r->T4 - t4) > 1e-8) {
        fit.Failure = "the kappa fit did not converge";
        return fit;
    }
    TKappa kap;
    kap.K = *k;
    kap.H = h;
    kap.Alpha = l2 / (r->D2 - r->D1);
    kap.Xi = l1 - kap.Alpha * r->D1;
    fit.Kappa = kap;
    return fit;
}

} // namespace tarn
