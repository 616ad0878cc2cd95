#pragma once
// The four-parameter kappa distribution, the parent from which a homogeneous region is simulated:
//   x(F) = xi + alpha / k * (1 - ((1 - F^h) / h)^k),
// with the limits k = 0 (xi - alpha ln((1 - F^h) / h)) and h = 0 (the GEV curve). h = -1 is the
// generalised logistic, h = 1 the generalised Pareto curve.
//
// Its L-moments follow from g_r = r G(1+k) G(r/h) / (h^(1+k) G(1+k+r/h)) for h > 0,
// g_r = r G(1+k) G(-k-r/h) / ((-h)^(1+k) G(1-r/h)) for h < 0 and g_r = G(1+k) r^-k for h = 0:
//   l1 = xi + alpha (1 - g1) / k,  l2 = alpha (g1 - g2) / k,
//   t3 = (-g1 + 3g2 - 2g3) / (g1 - g2),  t4 = (g1 - 6g2 + 10g3 - 5g4) / (g1 - g2).
// Every g_r tends to 1 as k tends to 0, so the code works with D_r = (1 - g_r) / k, which stays finite
// there; the L-moments exist for k > -1 and, when h < 0, for k < -1/h.
#include <optional>
#include <string>

namespace tarn {

struct TKappa {
    double Xi = 0, Alpha = 0, K = 0, H = 0;

    // The value of non-exceedance probability 0 < F < 1 (unchecked).
    double Quantile(double F) const;
};

struct TKappaRatios {
    double T3 = 0, T4 = 0;
    double D1 = 0, D2 = 0; // (1 - g_r) / k, for the scale and location
};

// t3 and t4 of the kappa distribution of shapes k and h; nothing where its L-moments do not exist.
std::optional<TKappaRatios> KappaRatios(double k, double h);

// The kappa distribution with L-moments l1, l2 (> 0), t3 and t4, or the reason there is none: above
// the generalised logistic line t4 = (1 + 5 t3²) / 6 (h = -1), the edge of the shapes the fit takes,
// or below what any kappa reaches (h beyond KappaMaxH).
struct TKappaFit {
    std::optional<TKappa> Kappa;
    std::string Failure;
};
TKappaFit FitKappa(double l1, double l2, double t3, double t4);

inline constexpr double KappaMaxH = 100;

} // namespace tarn
