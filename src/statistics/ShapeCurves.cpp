#include "statistics/ShapeCurves.h"

#include "statistics/SpecialFunctions.h"
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace tarn {

namespace {

constexpr double kEuler = 0.57721566490153286061;
constexpr double kLnSqrt2Pi = 0.91893853320467274178;

// ---- power series of the moments near a shape of 0

constexpr int kTerms = 40;
// zeta(n), n = 2 ... 40.
constexpr double kZeta[kTerms + 1] = {0,
                                      0,
                                      1.6449340668482264365,
                                      1.2020569031595942854,
                                      1.0823232337111381915,
                                      1.0369277551433699263,
                                      1.0173430619844491397,
                                      1.0083492773819228268,
                                      1.0040773561979443394,
                                      1.0020083928260822144,
                                      1.0009945751278180853,
                                      1.0004941886041194646,
                                      1.0002460865533080483,
                                      1.0001227133475784891,
                                      1.0000612481350587048,
                                      1.0000305882363070205,
                                      1.0000152822594086519,
                                      1.0000076371976378998,
                                      1.0000038172932649998,
                                      1.0000019082127165539,
                                      1.0000009539620338728,
                                      1.0000004769329867878,
                                      1.0000002384505027277,
                                      1.0000001192199259653,
                                      1.0000000596081890513,
                                      1.0000000298035035147,
                                      1.0000000149015548284,
                                      1.0000000074507117898,
                                      1.0000000037253340248,
                                      1.0000000018626597235,
                                      1.0000000009313274324,
                                      1.0000000004656629065,
                                      1.0000000002328311834,
                                      1.0000000001164155017,
                                      1.0000000000582077209,
                                      1.0000000000291038504,
                                      1.0000000000145519219,
                                      1.0000000000072759598,
                                      1.0000000000036379795,
                                      1.0000000000018189897,
                                      1.0000000000009094948};

// Below this |k| the moments come from the series: the differences of log-gamma values that the direct
// route takes lose about eps / k of their digits, the series (radius 1/3 in k) none; at 0.1 its terms
// fall by 0.3 each, forty of them are far below an ulp.
constexpr double kSeriesShape = 0.1;

using TCoefficients = std::array<double, kTerms + 1>;

// ln E[Y^r] = L(r k) for Y = (-ln F)^k (GEV) or ((1 - F) / F)^k (GLO):
//   GEV  L(z) = ln G(1 + z)                 = -gamma z + sum_n>=2 (-1)^n zeta(n) z^n / n,
//   GLO  L(z) = ln G(1 + z) + ln G(1 - z)   = sum_n even 2 zeta(n) z^n / n.
// With A_r = L(r k) - r L(k), the variance and third central moment of Y relative to its mean are
// V = exp(A_2) - 1 and B = exp(A_3) - 3 exp(A_2) + 2; V starts at k², B at k³ (GLO: k⁴).
struct TMomentSeries {
    TCoefficients L{}, V{}, B{};
};

TCoefficients ExpMinusOne(const TCoefficients& g) {
    // f = exp(g) with g(0) = 0: f' = g' f, so n f_n = sum_j j g_j f_(n-j).
    TCoefficients f{};
    f[0] = 1;
    for (int n = 1; n <= kTerms; ++n) {
        double s = 0;
        for (int j = 1; j <= n; ++j)
            s += j * g[j] * f[n - j];
        f[n] = s / n;
    }
    f[0] = 0;
    return f;
}

TMomentSeries MakeSeries(bool logistic) {
    TMomentSeries s;
    for (int n = 1; n <= kTerms; ++n) {
        if (logistic)
            s.L[n] = n % 2 == 0 ? 2 * kZeta[n] / n : 0.0;
        else
            s.L[n] = n == 1 ? -kEuler : (n % 2 == 0 ? 1.0 : -1.0) * kZeta[n] / n;
    }
    TCoefficients a2{}, a3{};
    for (int n = 2; n <= kTerms; ++n) {
        a2[n] = s.L[n] * (std::pow(2.0, n) - 2);
        a3[n] = s.L[n] * (std::pow(3.0, n) - 3);
    }
    const TCoefficients e2 = ExpMinusOne(a2), e3 = ExpMinusOne(a3);
    s.V = e2;
    // The k² terms cancel exactly (3 zeta(2) each for GEV): leave them out rather than keep the
    // rounding of their difference.
    for (int n = 3; n <= kTerms; ++n)
        s.B[n] = e3[n] - 3 * e2[n];
    return s;
}

const TMomentSeries& SeriesOf(TMatchLineType type) {
    static const TMomentSeries gev = MakeSeries(false), glo = MakeSeries(true);
    return type == mltGLO ? glo : gev;
}

// sum_n>=from c_n k^(n - from)
double Tail(const TCoefficients& c, int from, double k) {
    double s = 0;
    for (int n = kTerms; n >= from; --n)
        s = s * k + c[n];
    return s;
}

double LogMoment(TMatchLineType type, double z) {
    return type == mltGLO ? LnAbsGamma(1 + z) + LnAbsGamma(1 - z) : LnAbsGamma(1 + z);
}

// The moments of a GEV or GLO shape, in the forms that stay finite at k = 0.
struct TShapeMoments {
    double L = 0;      // L(k)
    double LOverK = 0; // L(k) / k
    double VOverK2 = 0;
    double BOverK3 = 0;
};

TShapeMoments MomentsOf(TMatchLineType type, double k) {
    TShapeMoments m;
    if (std::fabs(k) <= kSeriesShape) {
        const TMomentSeries& s = SeriesOf(type);
        m.LOverK = Tail(s.L, 1, k);
        m.L = k * m.LOverK;
        m.VOverK2 = Tail(s.V, 2, k);
        m.BOverK3 = Tail(s.B, 3, k);
        return m;
    }
    m.L = LogMoment(type, k);
    m.LOverK = m.L / k;
    const double e2 = std::expm1(LogMoment(type, 2 * k) - 2 * m.L);
    const double e3 = std::expm1(LogMoment(type, 3 * k) - 3 * m.L);
    m.VOverK2 = e2 / (k * k);
    m.BOverK3 = (e3 - 3 * e2) / (k * k * k);
    return m;
}

// expm1(x) / x and log1p(x) / x, 1 at x = 0, with their digits for small x.
double ExpRel(double x) {
    return std::fabs(x) < 1e-8 ? 1 + x / 2 : std::expm1(x) / x;
}
double Log1pRel(double x) {
    return std::fabs(x) < 1e-8 ? 1 - x / 2 : std::log1p(x) / x;
}

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v == 0 ? 0.0 : v);
    return buf;
}

const char* ShortName(TMatchLineType type) {
    return CurveTypeRow(type).ShortName;
}

void CheckSkew(TMatchLineType type, double Cs) {
    if (!(std::fabs(Cs) <= ShapeCurveSkewLimit))
        throw EInvalidArgument("Cs = " + Num(Cs) + " is outside the range of a " + ShortName(type) +
                               " curve (" + MatchLineTypeToStr(type) + "): " + Num(-ShapeCurveSkewLimit) +
                               " <= Cs <= " + Num(ShapeCurveSkewLimit));
}

// A root of f between a and b, where f changes sign (Brent's method), to the last bit of the bracket.
template <class F> double FindRoot(F f, double a, double b) {
    double fa = f(a), fb = f(b);
    if (fa == 0)
        return a;
    if (fb == 0)
        return b;
    if ((fa > 0) == (fb > 0))
        throw EMathError("the root find has no sign change in its bracket");
    double c = a, fc = fa, d = b - a, e = d;
    for (int iter = 0; iter < 300; ++iter) {
        if ((fb > 0) == (fc > 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol = 2 * 2.220446049250313e-16 * std::fabs(b) + 1e-300;
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= tol || fb == 0)
            return b;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            double p, q;
            const double s = fb / fa;
            if (a == c) {
                p = 2 * m * s;
                q = 1 - s;
            } else {
                const double qq = fa / fc, r = fb / fc;
                p = s * (2 * m * qq * (qq - r) - (b - a) * (r - 1));
                q = (qq - 1) * (r - 1) * (s - 1);
            }
            if (p > 0)
                q = -q;
            else
                p = -p;
            if (2 * p < std::min(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
        fb = f(b);
    }
    return b;
}

// Brackets of the shapes: the skewness (L-skewness) falls as k grows, from beyond +ShapeCurveSkewLimit
// at the lower end to beyond -ShapeCurveSkewLimit at the upper.
constexpr double kGevLowest = -0.33333, kGevHighest = 5;
constexpr double kGloHighest = 0.33333;

double Ln3Sigma(double eta) {
    return eta * std::sqrt(Log1pRel(eta * eta));
}

// Gauss-Legendre nodes and weights on [-1, 1], computed once.
constexpr int kGaussPoints = 24;
struct TGauss {
    std::array<double, kGaussPoints> X{}, W{};
};
const TGauss& Gauss() {
    static const TGauss g = [] {
        TGauss t;
        for (int i = 0; i < kGaussPoints; ++i) {
            double x = std::cos(M_PI * (i + 0.75) / (kGaussPoints + 0.5)), dp = 0;
            for (int it = 0; it < 100; ++it) {
                double p0 = 1, p1 = x;
                for (int n = 2; n <= kGaussPoints; ++n) {
                    const double p2 = ((2 * n - 1) * x * p1 - (n - 1) * p0) / n;
                    p0 = p1;
                    p1 = p2;
                }
                dp = kGaussPoints * (x * p1 - p0) / (x * x - 1);
                const double dx = p1 / dp;
                x -= dx;
                if (std::fabs(dx) < 1e-17)
                    break;
            }
            t.X[i] = x;
            t.W[i] = 2 / ((1 - x * x) * dp * dp);
        }
        return t;
    }();
    return g;
}

} // namespace

bool IsShapeCurve(TMatchLineType AType) {
    return AType == mltGEV || AType == mltGLO || AType == mltLN3;
}

double GevSkewness(double k) {
    if (!(k > -1.0 / 3) || !std::isfinite(k))
        throw EInvalidArgument("GEV shape k = " + Num(k) + ": the skewness exists only for k > -1/3");
    const TShapeMoments m = MomentsOf(mltGEV, k);
    // X falls as Y = (-ln F)^k rises when k > 0: the skewness of X is that of Y with the sign of -k,
    // and -B / k³ carries it through k = 0.
    return fp::Checked(-m.BOverK3 / std::pow(m.VOverK2, 1.5));
}

double GloSkewness(double k) {
    if (!(std::fabs(k) < 1.0 / 3))
        throw EInvalidArgument("GLO shape k = " + Num(k) + ": the skewness exists only for |k| < 1/3");
    const TShapeMoments m = MomentsOf(mltGLO, k);
    return fp::Checked(-m.BOverK3 / std::pow(m.VOverK2, 1.5));
}

double Ln3Skewness(double eta) {
    return fp::Checked(eta * (3 + eta * eta));
}

double GevShapeFromSkewness(double Cs) {
    CheckSkew(mltGEV, Cs);
    const double gumbel = GevSkewness(0);
    if (Cs == gumbel)
        return 0;
    const auto f = [Cs](double k) { return GevSkewness(k) - Cs; };
    return Cs > gumbel ? FindRoot(f, kGevLowest, 0.0) : FindRoot(f, 0.0, kGevHighest);
}

double GloShapeFromSkewness(double Cs) {
    CheckSkew(mltGLO, Cs);
    if (Cs == 0)
        return 0;
    // The skewness is odd in k: find the shape of -|Cs| (k > 0) and give it the sign of -Cs.
    const double target = -std::fabs(Cs);
    const double k = FindRoot([target](double x) { return GloSkewness(x) - target; }, 0.0, kGloHighest);
    return Cs > 0 ? -k : k;
}

double Ln3EtaFromSkewness(double Cs) {
    CheckSkew(mltLN3, Cs);
    // The real root of eta³ + 3 eta - Cs = 0.
    return 2 * std::sinh(std::asinh(Cs / 2) / 3);
}

namespace {

TShapeCurve GevGloFromShape(TMatchLineType type, double k, double Cs) {
    const TShapeMoments m = MomentsOf(type, k);
    TShapeCurve c;
    c.Type = type;
    c.Cs = Cs;
    c.K = k;
    // var X = alpha² exp(2 L(k)) V / k², mean X = xi + alpha (1 - exp L(k)) / k.
    c.AlphaOverS = std::exp(-m.L) / std::sqrt(m.VOverK2);
    c.Offset = m.LOverK * ExpRel(m.L);
    return c;
}

TShapeCurve Ln3FromEta(double eta, double Cs) {
    TShapeCurve c;
    c.Type = mltLN3;
    c.Cs = Cs;
    c.K = eta;
    c.AlphaOverS = Ln3Sigma(eta);
    c.Offset = 1 / std::sqrt(Log1pRel(eta * eta));
    return c;
}

} // namespace

TShapeCurve ShapeCurve(TMatchLineType AType, double Cs) {
    switch (AType) {
    case mltGEV:
        return GevGloFromShape(mltGEV, GevShapeFromSkewness(Cs), Cs);
    case mltGLO:
        return GevGloFromShape(mltGLO, GloShapeFromSkewness(Cs), Cs);
    case mltLN3:
        return Ln3FromEta(Ln3EtaFromSkewness(Cs), Cs);
    default:
        throw EInvalidArgument("ShapeCurve: " + MatchLineTypeToStr(AType) +
                               " takes no shape from its skewness");
    }
}

double TShapeCurve::StandardValue(double P) const {
    if (Type == mltLN3) {
        // expm1(sigma z - sigma²/2) / eta, written so that eta = 0 gives z itself.
        const double z = NormalQuantile(1 - P);
        const double w = z - AlphaOverS / 2;
        return fp::Checked(w / Offset * ExpRel(AlphaOverS * w));
    }
    // GEV: c = ln(-ln(1 - P)); GLO: c = ln(P / (1 - P)); x = xi - alpha expm1(k c) / k.
    const double c = Type == mltGEV ? std::log(-std::log1p(-P)) : std::log(P) - std::log1p(-P);
    return fp::Checked(AlphaOverS * (Offset - c * ExpRel(K * c)));
}

double TShapeCurve::StandardExceedance(double u) const {
    if (Type == mltLN3) {
        const double t = K * u;
        if (!(1 + t > 0))
            return K > 0 ? 1.0 : 0.0; // below the lower bound, or above the upper one
        const double z = u * Log1pRel(t) * Offset + AlphaOverS / 2;
        return 1 - StdNormalCDF(z);
    }
    const double d = Offset - u / AlphaOverS, t = K * d;
    if (!(1 + t > 0))
        return K > 0 ? 0.0 : 1.0; // above the upper bound, or below the lower one
    const double c = d * Log1pRel(t);
    if (Type == mltGEV)
        return -std::expm1(-std::exp(c));
    return 1 / (1 + std::exp(-c));
}

std::optional<double> TShapeCurve::StandardLogDensity(double u) const {
    double r;
    if (Type == mltLN3) {
        const double t = K * u;
        if (!(1 + t > 0))
            return std::nullopt;
        const double z = u * Log1pRel(t) * Offset + AlphaOverS / 2;
        r = -kLnSqrt2Pi - z * z / 2 + std::log(Offset) - std::log1p(t);
    } else {
        const double d = Offset - u / AlphaOverS, t = K * d;
        if (!(1 + t > 0))
            return std::nullopt;
        const double c = d * Log1pRel(t); // minus the reduced variate
        r = -std::log(AlphaOverS) + (1 - K) * c;
        if (Type == mltGEV)
            r -= std::exp(c);
        else
            r -= 2 * (std::max(c, 0.0) + std::log1p(std::exp(-std::fabs(c))));
    }
    if (!std::isfinite(r))
        return std::nullopt;
    return r;
}

double GevLSkewness(double k) {
    // 2 (1 - 3^-k) / (1 - 2^-k) - 3, with the ratio ln 3 / ln 2 at k = 0.
    const double ratio =
        (std::log(3.0) / std::log(2.0)) * ExpRel(-k * std::log(3.0)) / ExpRel(-k * std::log(2.0));
    return 2 * ratio - 3;
}

double Ln3LSkewness(double sigma) {
    const double a = std::fabs(sigma) / 2;
    if (a == 0)
        return 0;
    const TGauss& g = Gauss();
    double s = 0;
    for (int i = 0; i < kGaussPoints; ++i) {
        const double x = a * (1 + g.X[i]) / 2;
        s += g.W[i] * std::erf(x / std::sqrt(3.0)) * std::exp(-x * x);
    }
    const double t3 = 6 / std::sqrt(M_PI) * s * a / 2 / std::erf(a);
    return sigma < 0 ? -t3 : t3;
}

double TShapeCurve::L2OverS() const {
    switch (Type) {
    case mltLN3: {
        // erf(sigma / 2) / |eta|, through erf(x) / x so that eta = 0 gives 1 / sqrt(pi).
        const double x = std::fabs(AlphaOverS) / 2;
        const double erfOverX = x < 1e-8 ? 2 / std::sqrt(M_PI) : std::erf(x) / x;
        return erfOverX / 2 / Offset;
    }
    case mltGEV:
        // alpha (1 - 2^-k) G(1 + k) / k
        return std::log(2.0) * ExpRel(-K * std::log(2.0)) / std::sqrt(MomentsOf(mltGEV, K).VOverK2);
    default:
        // alpha G(1 + k) G(1 - k)
        return 1 / std::sqrt(MomentsOf(mltGLO, K).VOverK2);
    }
}

double TShapeCurve::LSkewness() const {
    switch (Type) {
    case mltLN3:
        return Ln3LSkewness(AlphaOverS);
    case mltGEV:
        return GevLSkewness(K);
    default:
        return -K;
    }
}

TShapeCurve ShapeCurveFromLSkewness(TMatchLineType AType, double t3) {
    if (!IsShapeCurve(AType))
        throw EInvalidArgument("ShapeCurveFromLSkewness: " + MatchLineTypeToStr(AType) +
                               " takes no shape from its L-skewness");
    if (!std::isfinite(t3))
        throw EInvalidArgument("tau3 = " + Num(t3) + " is not a finite number");
    // The admissible shapes end where the skewness reaches its limit; their L-skewness ends there too.
    struct TLimits {
        double Lo, Hi; // shapes
        double T3Lo, T3Hi;
    };
    static const TLimits gev = [] {
        const double lo = GevShapeFromSkewness(ShapeCurveSkewLimit),
                     hi = GevShapeFromSkewness(-ShapeCurveSkewLimit);
        return TLimits{lo, hi, GevLSkewness(hi), GevLSkewness(lo)};
    }();
    static const TLimits glo = [] {
        const double hi = GloShapeFromSkewness(-ShapeCurveSkewLimit);
        return TLimits{-hi, hi, -hi, hi};
    }();
    static const TLimits ln3 = [] {
        const double hi = Ln3Sigma(Ln3EtaFromSkewness(ShapeCurveSkewLimit));
        const double t = Ln3LSkewness(hi);
        return TLimits{-hi, hi, -t, t};
    }();
    const TLimits& lim = AType == mltGEV ? gev : AType == mltGLO ? glo : ln3;
    if (!(t3 >= lim.T3Lo && t3 <= lim.T3Hi))
        throw EInvalidArgument("tau3 = " + Num(t3) + " is outside the range of a " + ShortName(AType) +
                               " curve (" + MatchLineTypeToStr(AType) + ") with " +
                               Num(-ShapeCurveSkewLimit) + " <= Cs <= " + Num(ShapeCurveSkewLimit) + ": " +
                               Num(lim.T3Lo) + " <= tau3 <= " + Num(lim.T3Hi));
    switch (AType) {
    case mltGEV: {
        const double k = FindRoot([t3](double x) { return GevLSkewness(x) - t3; }, lim.Lo, lim.Hi);
        return GevGloFromShape(mltGEV, k, GevSkewness(k));
    }
    case mltGLO:
        return GevGloFromShape(mltGLO, -t3, GloSkewness(-t3));
    default: {
        if (t3 == 0)
            return Ln3FromEta(0, 0);
        const double t = std::fabs(t3);
        double sigma = FindRoot([t](double s) { return Ln3LSkewness(s) - t; }, 0.0, lim.Hi);
        // eta from sigma: sqrt(exp(sigma²) - 1).
        double eta = std::sqrt(std::expm1(sigma * sigma));
        if (t3 < 0)
            eta = -eta;
        return Ln3FromEta(eta, Ln3Skewness(eta));
    }
    }
}

} // namespace tarn
