#include "statistics/MathLib.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "statistics/GammaQuantile.h"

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

// ------------------------------------------------------------------ Pearson III

TPearson3Form Pearson3Form(double Ex, double Cv, double Cs_Cv) {
    const double Cs = Cs_Cv * Cv;
    return {4 / (Cs * Cs), Ex * Cv * Cs / 2, Ex * (1 - 2 * Cv / Cs)};
}

} // namespace tarn
