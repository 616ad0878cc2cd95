#include "statistics/LMoments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "statistics/ShapeCurves.h"
#include "statistics/SpecialFunctions.h"

namespace tarn {

namespace {

// Continued fraction of the regularised incomplete beta function I_x(a, b) (modified Lentz); converges
// for x < (a + 1) / (a + b + 2), which x = 1/3, b = 2a always meets, in O(sqrt(a)) rounds.
double BetaContinuedFraction(double a, double b, double x) {
    constexpr double tiny = 1e-300, eps = 1e-16;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = 1 - qab * x / qap;
    if (std::fabs(d) < tiny)
        d = tiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m <= 1000000; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1) < eps)
            return h;
    }
    throw EMathError("the incomplete beta function did not converge (a = " + EstimateText(a) + ")");
}

// Above this shape t3 comes from its asymptotic series: the continued fraction, which converges ever
// more slowly at x = 1/3 (the mean of the beta variable), stops short by about 1e-13 at 1e4 already.
constexpr double kSeriesShape = 1000;
// Above this shape (|Cs| below 2e-7) t3 = Cs / (2 sqrt(3 pi)) to the last bit.
constexpr double kLinearShape = 1e14;
// Below this shape t3 is 1 to the precision of doubles; no sample reaches it.
constexpr double kSmallestShape = 1e-12;

TSampleLMoments Unbiased(std::vector<double> x) {
    std::sort(x.begin(), x.end());
    const std::vector<double> b = UnbiasedPwms(x, 3);
    TSampleLMoments m;
    m.Count = static_cast<int>(x.size());
    m.L1 = b[0];
    m.L2 = 2 * b[1] - b[0];
    if (x.size() >= 3) {
        m.L3 = 6 * b[2] - 6 * b[1] + b[0];
        m.HasL3 = true;
    }
    return m;
}

TSampleLMoments Weighted(const std::vector<double>& x, const std::vector<TEmpiricalPoint>& points) {
    double b0 = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        b0 += points[i].MeanWeight * x[i];
    // l2 and l3 from the deviations, with the shifted Legendre polynomials 2F - 1 and 6F² - 6F + 1;
    // F is the unified sample's non-exceedance frequency, the one its weights belong to, whatever
    // treatment plotted the points;
    // the mean's share b0 * sum w P*(F) is what a shift of every value would add, so it is left out.
    double l2 = 0, l3 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double F = 1 - points[i].UnifiedP.value_or(points[i].P), d = x[i] - b0,
                     w = points[i].MeanWeight;
        l2 += w * d * (2 * F - 1);
        l3 += w * d * (6 * F * F - 6 * F + 1);
    }
    TSampleLMoments m;
    m.Count = static_cast<int>(x.size());
    m.Weighted = true;
    m.L1 = b0;
    m.L2 = l2;
    m.L3 = l3;
    m.HasL3 = x.size() >= 3;
    return m;
}

} // namespace

std::vector<double> UnbiasedPwms(const std::vector<double>& ascending, int orders) {
    const double n = static_cast<double>(ascending.size());
    std::vector<double> b(static_cast<std::size_t>(orders), 0.0);
    for (std::size_t k = 0; k < ascending.size(); ++k) {
        const double j = static_cast<double>(k); // j - 1 of the 1-based rank
        // x (j)(j-1)...(j-r+1) / ((n-1)(n-2)...(n-r)), numerator and denominator built up separately
        // so that b1 and b2 keep the rounding they always had.
        double num = ascending[k], den = 1;
        b[0] += num;
        for (int r = 1; r < orders && r < static_cast<int>(ascending.size()); ++r) {
            num *= j - (r - 1);
            den *= n - r;
            b[static_cast<std::size_t>(r)] += num / den;
        }
    }
    for (double& v : b)
        v /= n;
    return b;
}

TLMomentRatios SampleLMomentRatios(std::vector<double> values) {
    if (values.size() < 5)
        RefuseEstimate(TEstimationProblem::TooFewValues,
                       "the L-moment ratios up to t5 need at least five values (found " +
                           std::to_string(values.size()) + ")");
    for (double v : values)
        if (!std::isfinite(v))
            RefuseEstimate(TEstimationProblem::Unrepresentable,
                           "the value " + EstimateText(v) + " is not finite");
    std::sort(values.begin(), values.end());
    const std::vector<double> b = UnbiasedPwms(values, 5);
    TLMomentRatios m;
    m.Count = static_cast<int>(values.size());
    m.L1 = b[0];
    m.L2 = 2 * b[1] - b[0];
    const double l3 = 6 * b[2] - 6 * b[1] + b[0];
    const double l4 = 20 * b[3] - 30 * b[2] + 12 * b[1] - b[0];
    const double l5 = 70 * b[4] - 140 * b[3] + 90 * b[2] - 20 * b[1] + b[0];
    if (!std::isfinite(m.L1) || !std::isfinite(m.L2) || !std::isfinite(l5))
        RefuseEstimate(TEstimationProblem::Unrepresentable, "the L-moments of the values overflow");
    // The L-CV is a ratio to the mean: a flood series whose mean is not positive has none.
    if (!(m.L1 > 0))
        RefuseEstimate(TEstimationProblem::MeanNotPositive,
                       "the mean " + EstimateText(m.L1) + " is not positive: the L-CV needs a positive mean");
    if (!(m.L2 > 0))
        RefuseEstimate(TEstimationProblem::NoSpread,
                       "the L-scale l2 = " + EstimateText(m.L2) + " is not positive: no spread");
    m.T = m.L2 / m.L1;
    m.T3 = l3 / m.L2;
    m.T4 = l4 / m.L2;
    m.T5 = l5 / m.L2;
    return m;
}

TSampleLMoments SampleLMoments(const std::vector<TEmpiricalPoint>& points, bool logs) {
    if (points.size() < 2)
        RefuseEstimate(TEstimationProblem::TooFewValues,
                       "L-moments need at least two values (found " + std::to_string(points.size()) + ")");
    std::vector<double> x(points.size());
    bool surveyed = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double v = points[i].Xp;
        if (!std::isfinite(v))
            RefuseEstimate(TEstimationProblem::Unrepresentable,
                           "the value " + EstimateText(v) + " is not finite");
        if (logs && !(v > 0))
            RefuseEstimate(TEstimationProblem::NonPositiveValue,
                           "the value " + EstimateText(v) +
                               " is not positive: the L-moments of ln X need positive values");
        x[i] = logs ? std::log(v) : v;
        surveyed = surveyed || points[i].Group != 0;
    }
    TSampleLMoments m = surveyed ? Weighted(x, points) : Unbiased(x);
    if (!std::isfinite(m.L1) || !std::isfinite(m.L2) || !std::isfinite(m.L3))
        RefuseEstimate(TEstimationProblem::Unrepresentable, "the L-moments of the values overflow");
    if (!(m.L2 > 0))
        RefuseEstimate(TEstimationProblem::NoSpread, std::string("the L-scale l2 = ") + EstimateText(m.L2) +
                                                         " of the " + (logs ? "logarithms" : "values") +
                                                         " is not positive: no spread");
    if (m.HasL3)
        m.T3 = m.L3 / m.L2;
    return m;
}

double GammaLSkewness(double alpha) {
    if (!(alpha > 0) || !std::isfinite(alpha))
        fp::RaiseInvalidOp();
    if (alpha > kSeriesShape) {
        // t3 = (3 pi alpha)^(-1/2) (1 + 11/(216 alpha) + k2/alpha^2 + ...): the leading term and 11/216
        // follow from the Edgeworth expansion of the beta variable at its mean; k2 ... k4 were fitted to
        // values of t3 computed in exact rational arithmetic for whole shapes from 5000 to 20000 (they
        // reproduce them, and those down to 500, to 1e-16 relative).
        const double r = 1 / alpha;
        const double series =
            1 + r * (11.0 / 216 +
                     r * (-0.026138117283947101 + r * (-0.0076334413381604054 + r * 0.0061578254069830675)));
        return series / std::sqrt(3 * M_PI * alpha);
    }
    // I_{1/3}(a, 2a) = front * cf / a with front = x^a (1-x)^b / B(a, b); in Stirling form the large
    // terms cancel exactly, leaving front = sqrt(a / (3 pi)) exp(e(3a) - e(a) - e(2a)).
    const double front = std::sqrt(alpha / (3 * M_PI)) *
                         std::exp(StirlingError(3 * alpha) - StirlingError(alpha) - StirlingError(2 * alpha));
    const double I = front * BetaContinuedFraction(alpha, 2 * alpha, 1.0 / 3) / alpha;
    return 6 * I - 3;
}

double GammaL2OverSigma(double alpha) {
    if (!(alpha > 0) || !std::isfinite(alpha))
        fp::RaiseInvalidOp();
    // ln G(a + 1/2) - ln G(a) - ln sqrt(a) = a ln(1 + 1/(2a)) - 1/2 + e(a + 1/2) - e(a).
    const double lr =
        alpha * std::log1p(0.5 / alpha) - 0.5 + StirlingError(alpha + 0.5) - StirlingError(alpha);
    return std::exp(lr) / std::sqrt(M_PI);
}

double Pearson3CsFromLSkewness(double t3) {
    if (!(std::fabs(t3) < 1))
        throw EInvalidArgument("t3 = " + EstimateText(t3) + " is outside (-1, 1)");
    const double t = std::fabs(t3), sign = t3 < 0 ? -1.0 : 1.0;
    if (t == 0)
        return 0;
    if (t <= GammaLSkewness(kLinearShape))
        return sign * 2 * std::sqrt(3 * M_PI) * t;
    if (t >= GammaLSkewness(kSmallestShape))
        throw EInvalidArgument("t3 = " + EstimateText(t3) + " is too close to 1 for a Pearson III curve");
    // Bisection on ln(alpha), where t3 falls as the shape grows, down to the last bit of the bracket:
    // t3 is then as exact as its own evaluation (about 1e-14), far inside the 1e-10 promised.
    double lo = std::log(kSmallestShape), hi = std::log(kLinearShape);
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        if (GammaLSkewness(std::exp(mid)) > t)
            lo = mid;
        else
            hi = mid;
    }
    const double alpha = std::exp(0.5 * (lo + hi));
    return sign * 2 / std::sqrt(alpha);
}

namespace {

void NeedPositiveMean(double ex, const char* curve) {
    if (!(ex > 0))
        RefuseEstimate(TEstimationProblem::MeanNotPositive,
                       std::string("the L-moment mean l1 = ") + EstimateText(ex) +
                           " is not positive, which no " + curve + " curve has");
}

// Ex, Cv, Cs/Cv of a Pearson III curve with mean l1, L-scale l2 and L-skewness t3; `curve` names it in
// the refusals.
TCurveParams Pearson3OfLMoments(const TSampleLMoments& m, const char* curve) {
    if (!m.HasL3)
        RefuseEstimate(TEstimationProblem::TooFewValues,
                       std::string("a ") + curve +
                           " curve needs at least three values for its L-skewness (found " +
                           std::to_string(m.Count) + ")");
    if (!(std::fabs(m.T3) < 1))
        RefuseEstimate(TEstimationProblem::SkewOutOfRange, "tau3 = " + EstimateText(m.T3) +
                                                               " outside the range of the " + curve +
                                                               " curve (-1 < tau3 < 1)");
    double cs;
    try {
        cs = Pearson3CsFromLSkewness(m.T3);
    } catch (const EMathError& e) {
        RefuseEstimate(TEstimationProblem::SkewOutOfRange, "tau3 = " + EstimateText(m.T3) +
                                                               " outside the range of the " + curve +
                                                               " curve: " + e.what());
    }
    double sigma;
    if (std::fabs(cs) < SkewNormalThreshold)
        sigma = m.L2 * std::sqrt(M_PI); // the curve is normal there
    else
        sigma = m.L2 / GammaL2OverSigma(4 / (cs * cs));
    TCurveParams p;
    p.Ex = m.L1;
    p.Cv = sigma / m.L1;
    p.Cs_Cv = cs / p.Cv;
    return p;
}

// Ex, Cv, Cs/Cv of a GEV, GLO or LN3 curve with mean l1, L-scale l2 and L-skewness t3.
TCurveParams ShapeCurveOfLMoments(TMatchLineType type, const TSampleLMoments& m) {
    const std::string curve = MatchLineTypeToStr(type);
    NeedPositiveMean(m.L1, curve.c_str());
    if (!m.HasL3)
        RefuseEstimate(TEstimationProblem::TooFewValues,
                       "a " + curve + " curve needs at least three values for its L-skewness (found " +
                           std::to_string(m.Count) + ")");
    TShapeCurve shape;
    try {
        shape = ShapeCurveFromLSkewness(type, m.T3);
    } catch (const EMathError& e) {
        RefuseEstimate(TEstimationProblem::SkewOutOfRange, e.what());
    }
    const double sigma = m.L2 / shape.L2OverS();
    TCurveParams p;
    p.Ex = m.L1;
    p.Cv = sigma / m.L1;
    p.Cs_Cv = shape.Cs / p.Cv;
    return p;
}

} // namespace

TCurveParams NormalFromLMoments(TMatchLineType, const std::vector<TEmpiricalPoint>& points) {
    const TSampleLMoments m = SampleLMoments(points);
    NeedPositiveMean(m.L1, "normal");
    return {m.L1, std::sqrt(M_PI) * m.L2 / m.L1, 0};
}

TCurveParams GumbelFromLMoments(TMatchLineType, const std::vector<TEmpiricalPoint>& points) {
    const TSampleLMoments m = SampleLMoments(points);
    NeedPositiveMean(m.L1, "Gumbel");
    const double alpha = m.L2 / M_LN2;
    TCurveParams p;
    p.Ex = m.L1;
    p.Cv = M_PI * alpha / std::sqrt(6.0) / m.L1;
    p.Cs_Cv = GumbelSkewness / p.Cv;
    return p;
}

TCurveParams LogNormalFromLMoments(TMatchLineType, const std::vector<TEmpiricalPoint>& points) {
    const TSampleLMoments m = SampleLMoments(points, true);
    const double s = std::sqrt(M_PI) * m.L2;
    TCurveParams p;
    p.Ex = std::exp(m.L1 + s * s / 2);
    p.Cv = std::sqrt(std::expm1(s * s));
    p.Cs_Cv = 3 + p.Cv * p.Cv;
    return p;
}

TCurveParams Pearson3FromLMoments(TMatchLineType, const std::vector<TEmpiricalPoint>& points) {
    const TSampleLMoments m = SampleLMoments(points);
    NeedPositiveMean(m.L1, "Pearson III");
    return Pearson3OfLMoments(m, "Pearson III");
}

TCurveParams LogPearson3FromLMoments(TMatchLineType, const std::vector<TEmpiricalPoint>& points) {
    const TSampleLMoments m = SampleLMoments(points, true);
    if (m.L1 == 0)
        RefuseEstimate(TEstimationProblem::NoLogStatistics,
                       "the L-moment mean of ln X is 0, so a log-Pearson III curve has no Cv of ln X "
                       "(divided by it)");
    return Pearson3OfLMoments(m, "log-Pearson III");
}

TCurveParams ShapeCurveFromLMoments(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points) {
    return ShapeCurveOfLMoments(AType, SampleLMoments(points));
}

TCurveParams LMomentEstimate(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points) {
    const TCurveParams p = CurveTypeRow(AType).FromLMoments(AType, points);
    CheckEstimate(AType, p, "the L-moment estimate");
    return p;
}

TCurveParams LMomentEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample) {
    return LMomentEstimate(AType, sample.Points);
}

} // namespace tarn
