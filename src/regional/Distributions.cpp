#include "regional/Distributions.h"

#include <cmath>

#include "statistics/LMoments.h"
#include "statistics/MathLib.h"

namespace tarn {

namespace {

TMatchLineType CurveType(TRegionalDist d) {
    switch (d) {
    case TRegionalDist::Glo:
        return mltGLO;
    case TRegionalDist::Gev:
        return mltGEV;
    default:
        return mltLN3;
    }
}

// (1 - m^-k) / k, with its limit ln m at k = 0.
double OneMinusPowOverK(double m, double k) {
    const double x = -k * std::log(m);
    return std::fabs(x) < 1e-12 ? std::log(m) * (1 + x / 2) : -std::expm1(x) / k;
}

// t4 = l4 / l2 of the quantile function q(F), by Simpson's rule over normal scores u (F = Phi(u)),
// where every distribution here is smooth; beyond |u| = 7.9 lies less than 3e-15 of the probability.
template <class Q> double T4ByQuadrature(Q q) {
    constexpr int n = 3200; // even
    constexpr double a = -7.9, b = 7.9, h = (b - a) / n;
    double l2 = 0, l4 = 0;
    for (int i = 0; i <= n; ++i) {
        const double u = a + i * h;
        const double F = StdNormalCDF(u);
        const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
        const double x = q(u) * StdNormalPDF(u) * w;
        l2 += x * (2 * F - 1);
        l4 += x * (((20 * F - 30) * F + 12) * F - 1);
    }
    return l4 / l2;
}

// The gamma (shape alpha, scale 1) quantile of a lower-tail probability p <= 1/2, which lies below the
// mean alpha: bisection on the regularised incomplete gamma function down to the last bit (accurate to
// 1e-11 against SciPy at F = 1e-15).
double GammaLowerQuantile(double alpha, double p) {
    double lo = 0, hi = alpha;
    for (int k = 0; k < 2000; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        (GammaP(alpha, mid) < p ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

std::string RegionalDistName(TRegionalDist d) {
    switch (d) {
    case TRegionalDist::Glo:
        return "GLO";
    case TRegionalDist::Gev:
        return "GEV";
    case TRegionalDist::Gno:
        return "GNO";
    case TRegionalDist::Pe3:
        return "PE3";
    case TRegionalDist::Gpa:
        return "GPA";
    }
    return "?";
}

std::optional<TRegionalDist> RegionalDistFromName(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s == "LN3")
        return TRegionalDist::Gno;
    if (s == "P3" || s == "P-III")
        return TRegionalDist::Pe3;
    for (TRegionalDist d : AllRegionalDists)
        if (RegionalDistName(d) == s)
            return d;
    return std::nullopt;
}

double RegionalDistT4(TRegionalDist d, double t3) {
    if (!(std::fabs(t3) < 1))
        throw EInvalidArgument("t3 = " + std::to_string(t3) + " is outside (-1, 1)");
    switch (d) {
    case TRegionalDist::Glo:
        return (1 + 5 * t3 * t3) / 6;
    case TRegionalDist::Gpa: {
        const double k = (1 - 3 * t3) / (1 + t3);
        return (1 - k) * (2 - k) / ((3 + k) * (4 + k));
    }
    case TRegionalDist::Gev: {
        const double k = ShapeCurveFromLSkewness(mltGEV, t3).K;
        const double e2 = OneMinusPowOverK(2, k), e3 = OneMinusPowOverK(3, k), e4 = OneMinusPowOverK(4, k);
        return (5 * e4 - 10 * e3 + 6 * e2) / e2;
    }
    case TRegionalDist::Gno: {
        // t4 is even in t3; exp(sigma u) - 1 leaves out the constant, which l2 and l4 do not see.
        const double sigma = std::fabs(ShapeCurveFromLSkewness(mltLN3, std::fabs(t3)).AlphaOverS);
        if (sigma == 0)
            return T4ByQuadrature([](double u) { return u; });
        return T4ByQuadrature([sigma](double u) { return std::expm1(sigma * u); });
    }
    case TRegionalDist::Pe3: {
        const double cs = Pearson3CsFromLSkewness(std::fabs(t3));
        if (cs < SkewNormalThreshold)
            return T4ByQuadrature([](double u) { return u; });
        // Unit mean and standard deviation: Cv = 1, Cs/Cv = Cs. The quadrature reaches u = -7.9, where
        // F = 1e-15 lies in the far lower tail of the gamma variable; there the curve's quantile fails
        // for skewnesses of about 0.35 to 0.65 (t3 0.06 to 0.1, common in regions), and the gamma
        // quantile is found by bisection on its distribution function instead.
        const double alpha = 4 / (cs * cs), root = std::sqrt(alpha);
        return T4ByQuadrature([cs, alpha, root](double u) {
            try {
                return MatchLineP2Xp(mltP3, StdNormalCDF(-u), 1, 1, cs) - 1;
            } catch (const EMathError&) {
                if (u >= 0)
                    throw;
                return (GammaLowerQuantile(alpha, StdNormalCDF(u)) - alpha) / root;
            }
        });
    }
    }
    return 0;
}

double RegionalT4LowerBound(double t3) {
    return (5 * t3 * t3 - 1) / 4;
}

std::vector<TRatioPoint> TwoParameterRatioPoints() {
    const struct {
        const char* Letter;
        const char* Name;
        TRegionalDist Dist;
        double T3;
    } points[] = {{"E", "exponential", TRegionalDist::Gpa, 1.0 / 3},
                  {"G", "Gumbel", TRegionalDist::Gev, 2 * std::log2(3.0) - 3},
                  {"L", "logistic", TRegionalDist::Glo, 0},
                  {"N", "normal", TRegionalDist::Gno, 0},
                  {"U", "uniform", TRegionalDist::Gpa, 0}};
    std::vector<TRatioPoint> out;
    for (const auto& p : points)
        out.push_back({p.Letter, p.Name, p.T3, RegionalDistT4(p.Dist, p.T3)});
    return out;
}

TRegionalCurve::TRegionalCurve(TRegionalDist d, double l1, double l2, double t3)
    : FDist(d), FL1(l1), FL2(l2) {
    if (!std::isfinite(l1) || !(l2 > 0) || !std::isfinite(l2) || !(std::fabs(t3) < 1))
        throw EInvalidArgument(RegionalDistName(d) + ": no distribution has l1 = " + std::to_string(l1) +
                               ", l2 = " + std::to_string(l2) + ", t3 = " + std::to_string(t3));
    switch (d) {
    case TRegionalDist::Gpa: {
        FShape = (1 - 3 * t3) / (1 + t3);
        FScale = l2 * (1 + FShape) * (2 + FShape);
        FLocation = l1 - FScale / (1 + FShape);
        break;
    }
    case TRegionalDist::Pe3: {
        const double cs = Pearson3CsFromLSkewness(t3);
        const double sigma =
            std::fabs(cs) < SkewNormalThreshold ? l2 * std::sqrt(M_PI) : l2 / GammaL2OverSigma(4 / (cs * cs));
        FLocation = l1;
        FScale = sigma;
        FShape = cs;
        FS = sigma;
        break;
    }
    default: {
        const TShapeCurve c = ShapeCurveFromLSkewness(CurveType(d), t3);
        FS = l2 / c.L2OverS();
        FCurve = c;
        if (d == TRegionalDist::Gno) {
            // x = xi + alpha (1 - e^(-k u)) / k with k = -sigma: xi is the median.
            FShape = -c.AlphaOverS;
            FLocation = l1 + FS * c.StandardValue(0.5);
            // alpha = sigma e^mu of the logarithms' location mu; Offset is eta / sigma, S = e^(mu + sigma²/2)
            // eta.
            FScale = FS / c.Offset * std::exp(-c.AlphaOverS * c.AlphaOverS / 2);
        } else {
            FShape = c.K;
            FScale = FS * c.AlphaOverS;
            FLocation = l1 + FScale * c.Offset;
        }
        break;
    }
    }
    if (!std::isfinite(FLocation) || !std::isfinite(FScale) || !std::isfinite(FShape))
        throw EMathError(RegionalDistName(d) + ": the parameters overflow");
}

double TRegionalCurve::Quantile(double P) const {
    CheckExceedanceProbability(P);
    switch (FDist) {
    case TRegionalDist::Gpa: {
        // (1 - P^k) / k, with the limit -ln P at k = 0.
        const double lp = std::log(P);
        const double z = FShape == 0 ? -lp : -std::expm1(FShape * lp) / FShape;
        return fp::Checked(FLocation + FScale * z);
    }
    case TRegionalDist::Pe3:
        return fp::Checked(FL1 + FS * (std::fabs(FShape) < SkewNormalThreshold
                                           ? StdNormalInv(1 - P)
                                           : MatchLineP2Xp(mltP3, P, 1, 1, FShape) - 1));
    default:
        return fp::Checked(FL1 + FS * FCurve->StandardValue(P));
    }
}

} // namespace tarn
