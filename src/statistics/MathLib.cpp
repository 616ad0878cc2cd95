#include "statistics/MathLib.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "statistics/GammaQuantile.h"
#include "statistics/ShapeCurves.h"

namespace tarn {

using fp::Arg;
using fp::Checked;
using fp::Div;
using fp::Exp;
using fp::Ln;
using fp::Sqrt;

// ------------------------------------------------------------------ normal distribution

const std::array<double, MillsRatioTableSize>& MillsRatioTable() {
    // Built once from the complementary error function in extended precision; the entries agree with
    // the published table to the last digit of a double.
    static const std::array<double, MillsRatioTableSize> table = [] {
        std::array<double, MillsRatioTableSize> t{};
        const long double sqrtHalfPi = std::sqrt(std::acos(-1.0L) / 2.0L);
        const long double invSqrt2 = 1.0L / std::sqrt(2.0L);
        for (int k = 0; k < MillsRatioTableSize; ++k) {
            const long double z = k / 16.0L;
            // (1 - Phi(z)) / phi(z) = sqrt(pi/2) * erfc(z/sqrt 2) * exp(z^2/2)
            t[k] = static_cast<double>(sqrtHalfPi * std::erfc(z * invSqrt2) * std::exp(z * z / 2.0L));
        }
        return t;
    }();
    return table;
}

double StdNormalPDF(double x) {
    Arg(x);
    return Exp(-x * x / 2) / std::sqrt(2 * M_PI);
}

double StdNormalCDF(double x) {
    Arg(x);
    const double b = std::fabs(x);
    double c = 0;
    if (b <= 15) {
        // Taylor expansion of the Mills ratio around the nearest tabulated point z = k/16.
        const int k = static_cast<int>(std::floor(16 * b + 0.5));
        const double z = k * 0.0625;
        const double h = b - z;
        const double R = MillsRatioTable()[k];
        const double a = z * R - 1;
        const double b2 = z * a + R;
        const double c3 = z * b2 + 2 * a;
        const double d4 = z * c3 + 3 * b2;
        const double e5 = z * d4 + 4 * c3;
        const double f = R + h * (120 * a + h * (60 * b2 + h * (20 * c3 + h * (5 * d4 + h * e5)))) / 120;
        c = Exp(-x * x / 2) * (0.3989422804014327 * f);
    }
    return x >= 0 ? 1 - c : c;
}

double StdNormalInv(double p) {
    // AS 111 (Beasley and Springer). No range check: p outside (0, 1) fails in the logarithm.
    Arg(p);
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.42) {
        const double r = q * q;
        return q * (((-25.44106049637 * r + 41.39119773534) * r + -18.61500062529) * r + 2.50662823884) /
               ((((3.13082909833 * r + -21.06224101826) * r + 23.08336743743) * r + -8.4735109309) * r + 1);
    }
    double r = q <= 0 ? p : 1 - p;
    r = Sqrt(-Ln(r));
    double result = (((2.32121276858 * r + 4.85014127135) * r + -2.29796479134) * r + -2.78718931138) /
                    ((1.63706781897 * r + 3.54388924762) * r + 1);
    if (q < 0)
        result = -result;
    return result;
}

double NormalQuantile(double p) {
    Arg(p);
    if (!(p > 0 && p < 1))
        throw EMathError("the normal quantile needs a probability strictly between 0 and 1, not " +
                         std::to_string(p));
    if (p == 0.5)
        return 0;
    // Work in the lower tail, where q = min(p, 1 - p) is exact and erfc keeps its relative precision.
    const bool upper = p > 0.5;
    const double q = upper ? 1 - p : p;
    double x = StdNormalInv(q);
    // Halley's steps for Phi(x) = q, Phi(x) = erfc(-x / sqrt 2) / 2: two from AS 111 reach full
    // precision down to about 1e-20; far in the tail the start is further off and takes a few more.
    for (int step = 0; step < 12; ++step) {
        const double e = 0.5 * std::erfc(-x * M_SQRT1_2) - q;
        const double u = e * std::sqrt(2 * M_PI) * std::exp(x * x / 2);
        if (!std::isfinite(u)) // where the density underflows, AS 111 is all there is
            break;
        const double dx = u / (1 + x * u / 2);
        x -= dx;
        if (std::fabs(dx) <= 1e-16 * std::fabs(x))
            break;
    }
    return upper ? -x : x;
}

// ------------------------------------------------------------------ gamma function family

double LnGamma(double x) {
    Arg(x);
    // ln(x) of a non-positive x fails anyway; failing here first keeps the recursion below from
    // walking up from a large negative x one step at a time.
    if (x <= 0)
        Ln(x);
    if (x < 1)
        return LnGamma(x + 1) - Ln(x);
    const double y = x - 1;
    double t = y + 5.5;
    t = t - (y + 0.5) * Ln(t);
    const double s = 1 + 76.18009173 / (y + 1) - 86.50532033 / (y + 2) + 24.01409822 / (y + 3) -
                     1.231739516 / (y + 4) + 0.00120858003 / (y + 5) - 0.00000536382 / (y + 6);
    return Checked(Ln(2.50662827465 * s) - t);
}

double GammaPWilsonHilferty(double a, double x) {
    Arg(a);
    Arg(x);
    if (x <= 0 || a <= 0)
        return 0;
    return StdNormalCDF(3 * Sqrt(a) * (std::cbrt(x / a) + 1 / (9 * a) - 1));
}

namespace {

double GammaPSeries(double a, double x, double gln) {
    double ap = a;
    double del = 1 / a;
    double sum = del;
    int n = 1;
    bool converged = false;
    while (!converged && n < 1000) {
        ap = ap + 1;
        del = del * x / ap;
        sum = sum + del;
        n = n + 1;
        converged = std::fabs(del) < 1e-14;
    }
    return Checked(sum * Exp(a * Ln(x) - x - gln));
}

double GammaPContinuedFraction(double a, double x, double gln) {
    double gold = 0, a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1;
    for (int n = 1; n <= 1000; ++n) {
        const double ana = n - a;
        a0 = (a1 + a0 * ana) * fac;
        b0 = (b1 + b0 * ana) * fac;
        const double anf = n * fac;
        a1 = x * a0 + anf * a1;
        b1 = x * b0 + anf * b1;
        if (a1 != 0) {
            fac = 1 / a1;
            const double g = b1 * fac;
            if (std::fabs(Div(g - gold, g)) < 1e-14)
                return Checked(Exp(a * Ln(x) - x - gln) * g);
            gold = g;
        }
    }
    // Not converged within 1000 rounds: no contribution, so GammaP returns 1.
    return 0;
}

// GammaP with ln Γ(a) computed once by the caller (lnGammaOfA, or on demand when it is null): the
// quantile's refinement evaluates P(a, x) at one shape round after round.
double GammaPOfShape(double a, double x, const double* lnGammaOfA) {
    Arg(a);
    Arg(x);
    if (x <= 0 || a <= 0)
        return 0;
    if (a > 10000)
        return GammaPWilsonHilferty(a, x);
    const double gln = lnGammaOfA ? *lnGammaOfA : LnGamma(a);
    if (x < a + 1)
        return GammaPSeries(a, x, gln);
    return 1 - GammaPContinuedFraction(a, x, gln);
}

// ChiSquareInv after its argument checks, with g = LnGamma(v / 2) computed by the caller: the same
// operations in the same order, so the same result to the bit, whoever computed g.
double ChiSquareInvOfShape(double p, double v, double g) {
    // AS 91 (Best and Roberts): a starting value, then a seven-term Taylor refinement on the
    // incomplete gamma function.
    const double E = 5e-7;
    const double ln2 = 0.6931471806;
    const double xx = v / 2;
    const double c = xx - 1;
    double ch;
    if (v < -1.24 * Ln(p)) {
        ch = fp::Pow(p * xx * Exp(g + xx * ln2), 1 / xx);
        if (ch < E)
            return ch;
    } else if (v > 0.32) {
        const double x = StdNormalInv(p);
        const double p1 = 0.222222 / v;
        const double w = x * Sqrt(p1) + 1 - p1;
        ch = v * (w * w * w);
        if (ch > 2.2 * v + 6)
            ch = -2 * (Ln(1 - p) - c * Ln(ch / 2) + g);
    } else {
        ch = 0.4;
        const double A = Ln(1 - p);
        double q;
        // Newton steps from 0.4; they settle within a handful of rounds for any p in (0, 1). The cap
        // only guards against a hang: the refinement below takes over from wherever this stops and
        // either converges or reports the failure.
        int rounds = 0;
        do {
            q = ch;
            const double p1 = 1 + ch * (4.67 + ch);
            const double p2 = ch * (6.73 + ch * (6.66 + ch));
            const double t = -0.5 + (4.67 + 2 * ch) / p1 - (6.73 + ch * (13.32 + 3 * ch)) / p2;
            ch = ch - Div(1 - Exp(A + g + ch / 2 + c * ln2) * p2 / p1, t);
        } while (std::fabs(Div(q, ch) - 1) >= 0.01 && ++rounds < 1000);
    }

    // The refinement converges in at most four rounds over the whole working range (shapes from 0.01
    // to millions, p from 1e-6 to 1 - 1e-6). A run that reaches the cap is not converging at all, so
    // it is reported as a math error rather than handing back an unconverged quantile.
    constexpr int kMaxRefinements = 100;
    for (int round = 0;; ++round) {
        if (round == kMaxRefinements)
            throw EMathError("ChiSquareInv: the refinement does not converge");
        const double q = ch;
        const double p1 = ch / 2;
        const double p2 = p - GammaPOfShape(xx, p1, &g);
        const double t = p2 * Exp(xx * ln2 + g + p1 - c * Ln(ch));
        const double b = t / ch;
        const double a = t / 2 - b * c;
        const double s1 = (210 + a * (140 + a * (105 + a * (84 + a * (70 + 60 * a))))) / 420;
        const double s2 = (420 + a * (735 + a * (966 + a * (1141 + 1278 * a)))) / 2520;
        const double s3 = (210 + a * (462 + a * (707 + 932 * a))) / 2520;
        const double s4 = (252 + a * (672 + 1182 * a) + c * (294 + a * (889 + 1740 * a))) / 5040;
        const double s5 = (84 + 2264 * a + c * (1175 + 606 * a)) / 2520;
        const double s6 = (120 + c * (346 + 127 * c)) / 5040;
        ch = Checked(
            ch + t * (1 + t * s1 / 2 - b * c * (s1 - b * (s2 - b * (s3 - b * (s4 - b * (s5 - b * s6)))))));
        if (std::fabs(Div(q, ch) - 1) < E)
            break;
    }
    return ch;
}

} // namespace

double GammaP(double a, double x) {
    return GammaPOfShape(a, x, nullptr);
}

double ChiSquareInv(double p, double v) {
    Arg(p);
    Arg(v);
    return ChiSquareInvOfShape(p, v, LnGamma(v / 2));
}

double GammaInv(double shape, double p) {
    return ChiSquareInv(p, 2 * shape) / 2;
}

TGammaQuantile::TGammaQuantile(double shape) : FV(2 * shape) {
    Arg(FV);
    FLnGamma = LnGamma(FV / 2);
}

double TGammaQuantile::operator()(double p) const {
    Arg(p);
    return ChiSquareInvOfShape(p, FV, FLnGamma) / 2;
}

double ScaledGammaInv(double p, double shape, double scale) {
    return Checked(scale * GammaInv(shape, p));
}

// ------------------------------------------------------------------ Gumbel

double GumbelCDF(double x, double u, double alpha) {
    Arg(x);
    return Exp(-Exp(Div(u - x, alpha)));
}

double GumbelInv(double F, double u, double alpha) {
    return Checked(u - alpha * Ln(-Ln(F)));
}

// ------------------------------------------------------------------ distances

namespace {

void CheckLengths(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W) {
    if (B.size() < A.size() || W.size() < A.size())
        throw EMathError("Weighted distance: the second vector and the weights must be as long as the first");
}

} // namespace

double WeightedAbsDistance(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W) {
    CheckLengths(A, B, W);
    double sum = 0.0;
    for (std::size_t i = 0; i < A.size(); ++i)
        sum = sum + std::fabs(A[i] - B[i]) * W[i];
    return Checked(sum);
}

double WeightedSquareDistance(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W) {
    CheckLengths(A, B, W);
    double sum = 0.0;
    for (std::size_t i = 0; i < A.size(); ++i) {
        const double d = A[i] - B[i];
        sum = sum + d * d * W[i];
    }
    return Checked(Sqrt(sum));
}

double WeightedRelativeDistance(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W) {
    CheckLengths(A, B, W);
    double sum = 0.0;
    for (std::size_t i = 0; i < A.size(); ++i) {
        const double r = Div(A[i] - B[i], A[i]);
        sum = sum + r * r * W[i];
    }
    return Checked(Sqrt(sum));
}

void MinMax(const TDoubleVector& V, double& Min, double& Max) {
    if (V.empty())
        throw EMathError("MinMax: empty vector");
    Min = Max = V[0];
    for (std::size_t i = 1; i < V.size(); ++i) {
        if (V[i] < Min)
            Min = V[i];
        if (V[i] > Max)
            Max = V[i];
    }
}

// ------------------------------------------------------------------ curves

namespace {

void CheckType(TMatchLineType AType) {
    if (AType < 0 || AType >= MatchLineTypeCount)
        throw std::invalid_argument("Unknown match line type " + std::to_string(static_cast<int>(AType)));
}

// Pearson III in the moment form: X = a0 + scale * G with G a unit-scale gamma variable of shape
// alpha. A negative Cs gives a negative scale, i.e. the gamma variable mirrored below the upper bound
// a0: large values of X then belong to small values of G, so the tails swap and the gamma quantile of
// P (instead of 1 - P) gives the design value of exceedance P. Near-zero skew is the normal curve.
double P3DesignValue(double P, double Ex, double Cv, double Cs_Cv) {
    const double Cs = Cs_Cv * Cv;
    if (std::fabs(Cs) < SkewNormalThreshold)
        return Checked(Ex + Ex * Cv * StdNormalInv(1 - P));
    const TPearson3Form f = Pearson3Form(Ex, Cv, Cs_Cv);
    if (Cs < 0)
        return Checked(f.A0 + ScaledGammaInv(P, f.Alpha, f.Scale));
    return Checked(f.A0 + ScaledGammaInv(1 - P, f.Alpha, f.Scale));
}

double P3Exceedance(double Xp, double Ex, double Cv, double Cs_Cv) {
    const double Cs = Cs_Cv * Cv;
    if (std::fabs(Cs) < SkewNormalThreshold)
        return 1 - StdNormalCDF(Div(Xp - Ex, Ex * Cv));
    const TPearson3Form f = Pearson3Form(Ex, Cv, Cs_Cv);
    if (Cs < 0)
        return GammaP(f.Alpha, Div(Xp - f.A0, f.Scale));
    return 1 - GammaP(f.Alpha, Div(Xp - f.A0, f.Scale));
}

} // namespace

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v == 0 ? 0.0 : v);
    return buf;
}

[[noreturn]] void Refuse(const std::string& why) {
    throw EInvalidArgument(why);
}

} // namespace

void CheckExceedanceProbability(double P) {
    if (!(P > 0 && P < 1))
        Refuse("P = " + Num(P) + " is not an exceedance probability: it must lie strictly between 0 and 1");
    if (P < MinExceedanceProbability)
        Refuse("P = " + Num(P) + " is below " + Num(MinExceedanceProbability) +
               ", the smallest exceedance probability the curves can resolve");
}

void CheckMatchLineParams(TMatchLineType AType, double Ex, double Cv, double Cs_Cv) {
    CheckType(AType);
    const std::pair<const char*, double> values[] = {{"Ex", Ex}, {"Cv", Cv}, {"Cs/Cv", Cs_Cv}};
    for (const auto& [name, v] : values)
        if (!std::isfinite(v))
            Refuse(std::string(name) + " = " + Num(v) + " is not a finite number");
    if (AType == mltLogP3) {
        if (Ex == 0)
            Refuse("Ex = 0: a log-Pearson III curve needs a mean of ln X other than 0 (its Cv is divided by "
                   "it)");
        if (!(Ex * Cv > 0))
            Refuse("Cv = " + Num(Cv) +
                   ": for log-Pearson III the coefficient of variation of ln X must have the "
                   "sign of the mean of ln X (Ex = " +
                   Num(Ex) + "), so that the standard deviation Ex*Cv is positive");
    } else {
        if (!(Ex > 0))
            Refuse("Ex = " + Num(Ex) + ": the mean must be positive");
        if (!(Cv > 0))
            Refuse("Cv = " + Num(Cv) + ": the coefficient of variation must be positive");
    }
    if (!std::isfinite(Ex * Cv))
        Refuse("Cv = " + Num(Cv) + ": the standard deviation Ex*Cv = " + Num(Ex) + "*" + Num(Cv) +
               " overflows");
    if (AType == mltLogNormal && !std::isfinite(Cv * Cv))
        Refuse("Cv = " + Num(Cv) + " is too large for a log-normal curve (Cv squared overflows)");
    if ((AType == mltP3 || AType == mltLogP3) && !std::isfinite(Cs_Cv * Cv))
        Refuse("Cs/Cv = " + Num(Cs_Cv) + ": the skewness Cs = Cs/Cv * Cv overflows");
    if (IsShapeCurve(AType) && !IsAdmissibleSkew(AType, Cv, Cs_Cv)) {
        const TSkewRange cs = AdmissibleSkewRange(AType), ratio = AdmissibleCs_CvRange(AType, Cv);
        Refuse("Cs/Cv = " + Num(Cs_Cv) + " with Cv = " + Num(Cv) + " gives the skewness Cs = " +
               Num(Cs_Cv * Cv) + ", outside the range of a " + MatchLineTypeToStr(AType) + " curve (" +
               MatchLineTypeDisplayText(AType) + "): " + Num(cs.Min) + " <= Cs <= " + Num(cs.Max) +
               ", i.e. " + Num(ratio.Min) + " <= Cs/Cv <= " + Num(ratio.Max) + " at this Cv");
    }
}

TSkewRange AdmissibleSkewRange(TMatchLineType AType) {
    CheckType(AType);
    if (IsShapeCurve(AType))
        return {-ShapeCurveSkewLimit, ShapeCurveSkewLimit};
    return {-HUGE_VAL, HUGE_VAL};
}

TSkewRange AdmissibleCs_CvRange(TMatchLineType AType, double Cv) {
    if (!std::isfinite(Cv) || Cv == 0)
        Refuse("Cv = " + Num(Cv) +
               ": the range of Cs/Cv needs a finite coefficient of variation other than 0");
    const TSkewRange cs = AdmissibleSkewRange(AType);
    const double a = cs.Min / Cv, b = cs.Max / Cv;
    return {std::min(a, b), std::max(a, b)};
}

bool IsAdmissibleSkew(TMatchLineType AType, double Cv, double Cs_Cv) {
    const double Cs = Cs_Cv * Cv;
    if (!std::isfinite(Cs))
        return false;
    const TSkewRange r = AdmissibleSkewRange(AType);
    return Cs >= r.Min && Cs <= r.Max;
}

TPearson3Form Pearson3Form(double Ex, double Cv, double Cs_Cv) {
    const double Cs = Cs_Cv * Cv;
    return {4 / (Cs * Cs), Ex * Cv * Cs / 2, Ex * (1 - 2 * Cv / Cs)};
}

double MatchLineP2Xp(TMatchLineType AType, double P, double Ex, double Cv, double Cs_Cv) {
    CheckType(AType);
    Arg(P);
    Arg(Ex);
    Arg(Cv);
    Arg(Cs_Cv);
    if (AType != mltLogP3) {
        CheckExceedanceProbability(P);
        CheckMatchLineParams(AType, Ex, Cv, Cs_Cv);
    }
    const double sigma = Ex * Cv;
    switch (AType) {
    case mltNormal:
        return Checked(Ex + sigma * StdNormalInv(1 - P));
    case mltLogNormal: {
        const double s2 = Ln(1 + Cv * Cv);
        const double m = Ln(Ex) - s2 / 2;
        return Exp(m + Sqrt(s2) * StdNormalInv(1 - P));
    }
    case mltP3:
        return P3DesignValue(P, Ex, Cv, Cs_Cv);
    case mltLogP3:
        // The one place where a math error becomes a value: a curve whose design value cannot be
        // computed is drawn off the chart instead of stopping the caller.
        try {
            return Exp(P3DesignValue(P, Ex, Cv, Cs_Cv));
        } catch (const EMathError&) {
            return LogP3FailedValue;
        }
    case mltGumbel: {
        const double alpha = std::sqrt(6.0) * sigma / M_PI;
        const double u = Ex - 0.5772156649015329 * alpha;
        return GumbelInv(1 - P, u, alpha);
    }
    case mltGEV:
    case mltGLO:
    case mltLN3:
        // The fitting problem's quantile cache relies on this exact form: Ex + S * q(P, Cs).
        return Checked(Ex + sigma * ShapeCurve(AType, Cs_Cv * Cv).StandardValue(P));
    }
    return 0; // not reached: CheckType rejects other values
}

double DesignValue(TMatchLineType AType, double P, double Ex, double Cv, double Cs_Cv) {
    const double Xp = MatchLineP2Xp(AType, P, Ex, Cv, Cs_Cv);
    if (AType == mltLogP3 && Xp == LogP3FailedValue)
        throw EMathError("the log-Pearson III computation fails for these parameters");
    return Xp;
}

double MatchLineXp2P(TMatchLineType AType, double Xp, double Ex, double Cv, double Cs_Cv) {
    CheckType(AType);
    if (!std::isfinite(Xp))
        Refuse("Xp = " + Num(Xp) + " is not a finite number");
    CheckMatchLineParams(AType, Ex, Cv, Cs_Cv);
    if ((AType == mltLogNormal || AType == mltLogP3) && !(Xp > 0))
        Refuse("Xp = " + Num(Xp) + " is not positive: a " +
               (AType == mltLogNormal ? "log-normal" : "log-Pearson III") +
               " curve takes only positive values");
    const double sigma = Ex * Cv;
    switch (AType) {
    case mltNormal:
        return 1 - StdNormalCDF(Div(Xp - Ex, sigma));
    case mltLogNormal: {
        const double s2 = Ln(1 + Cv * Cv);
        const double m = Ln(Ex) - s2 / 2;
        return 1 - StdNormalCDF(Div(Ln(Xp) - m, Sqrt(s2)));
    }
    case mltP3:
        return P3Exceedance(Xp, Ex, Cv, Cs_Cv);
    case mltLogP3:
        return P3Exceedance(Ln(Xp), Ex, Cv, Cs_Cv);
    case mltGumbel: {
        const double alpha = std::sqrt(6.0) * sigma / M_PI;
        const double u = Ex - 0.5772156649015329 * alpha;
        return 1 - GumbelCDF(Xp, u, alpha);
    }
    case mltGEV:
    case mltGLO:
    case mltLN3:
        return Checked(ShapeCurve(AType, Cs_Cv * Cv).StandardExceedance(Div(Xp - Ex, sigma)));
    }
    return 0; // not reached
}

// ------------------------------------------------------------------ type names

namespace {

constexpr std::array<const char*, MatchLineTypeCount> kIdentifiers = {
    "mltNormal", "mltLogNormal", "mltP3", "mltLogP3", "mltGumbel", "mltGEV", "mltGLO", "mltLN3"};
constexpr std::array<const char*, MatchLineTypeCount> kDisplayTexts = {
    "正态分布",          "对数正态分布",      "P-Ⅲ型分布",         "对数P-Ⅲ型分布", "耿贝尔型分布(极值-Ⅰ型)",
    "广义极值分布(GEV)", "广义逻辑分布(GLO)", "三参数对数正态分布"};
// The same names as an English-speaking hydrologist writes them; the window's English translation of
// the display texts above is checked against these, so the window and tarn-cli agree.
constexpr std::array<const char*, MatchLineTypeCount> kEnglishTexts = {
    "Normal distribution",        "Log-normal distribution",         "P-III distribution",
    "Log-P-III distribution",     "Gumbel (EV-I) distribution",      "Generalised extreme value (GEV)",
    "Generalised logistic (GLO)", "Three-parameter log-normal (LN3)"};

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

bool MatchLineUsesSkew(TMatchLineType AType) {
    CheckType(AType);
    return AType == mltP3 || AType == mltLogP3 || IsShapeCurve(AType);
}

int MatchLineParameterCount(TMatchLineType AType) {
    return MatchLineUsesSkew(AType) ? 3 : 2;
}

int StrToMatchLineType(std::string_view Text) {
    for (int i = 0; i < MatchLineTypeCount; ++i) {
        if (SameTextAscii(Text, kIdentifiers[i]))
            return i;
    }
    return -1;
}

std::string MatchLineTypeToStr(TMatchLineType AType) {
    CheckType(AType);
    return kIdentifiers[AType];
}

std::string MatchLineTypeDisplayText(TMatchLineType AType) {
    CheckType(AType);
    return kDisplayTexts[AType];
}

std::string MatchLineTypeEnglishText(TMatchLineType AType) {
    CheckType(AType);
    return kEnglishTexts[AType];
}

} // namespace tarn
