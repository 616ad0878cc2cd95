#include "statistics/HydroLib.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace tarn::HydroFrecuencyLib {

using fp::Arg;
using fp::Checked;
using fp::Div;
using fp::Exp;
using fp::Ln;
using fp::Sqrt;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2Short = 1.414213562; // the ten-digit divisor of the normal distribution functions

[[noreturn]] void Invalid(const char* message) {
    throw EInvalidArgument(message);
}

// General floating-point text: up to 15 significant digits, exponent written as "E-5".
std::string GeneralText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", v);
    std::string s = buf;
    const auto e = s.find('E');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        const char sign = s[e + 1];
        std::string digits = s.substr(e + 2);
        digits.erase(0, digits.find_first_not_of('0'));
        if (digits.empty())
            digits = "0";
        s = mantissa + "E" + (sign == '-' ? "-" : "") + digits;
    }
    return s;
}

} // namespace

// ------------------------------------------------------------------ gamma function, error function

double GammaFunc(double x) {
    Arg(x);
    if (std::fabs(x) < 1e-10)
        Invalid("Invalid argument (Gamma function)");
    if (x < 0 && std::fabs(x - std::trunc(x)) < 1e-10)
        Invalid("Invalid argument (Gamma function)");
    // Shift up until the Stirling series is accurate, then divide the shift back out.
    const double n = std::max(0.0, 10 - std::trunc(x));
    const double z = x + n;
    const double s = Sqrt(2 * kPi / z) * Exp(z * Ln(z) + (1 - 1 / (30 * z * z)) / (12 * z) - z);
    double prod = 1;
    for (double k = 0; k < n; k += 1)
        prod = Checked(prod * (x + k));
    return Div(s, prod);
}

double Erf(double x) {
    Arg(x);
    if (x < 0)
        Invalid("Invalid argument (Error function - Erf)");
    if (x < 1e-10)
        return 0;
    if (x > 1.5)
        return 1 - Erfc(x);
    double t = x;
    double s = x;
    for (int n = 1;; ++n) {
        t = t * 2 * (x * x) / (2 * n + 1);
        s = s + t;
        if (t < 1e-10 * s)
            break;
    }
    return 2 * s * std::exp(-x * x) / std::sqrt(kPi);
}

double Erfc(double x) {
    Arg(x);
    if (x <= 1.5)
        return 1 - Erf(x);
    const double b = 1 / (2 * x * x);
    double f = 1 + 13 * b;
    for (int n = 12; n >= 1; --n)
        f = 1 + n * b / f;
    return std::exp(-x * x) / (std::sqrt(kPi) * x * f);
}

// ------------------------------------------------------------------ normal and log-normal

double NormalPDF(double x, double mean, double sd) {
    Arg(x);
    Arg(mean);
    Arg(sd);
    if (sd <= 0)
        Invalid("Normal distribution probability density function - Negative standard deviation");
    const double z = Checked((x - mean) / sd);
    return Checked(std::exp(-z * z / 2) / sd / std::sqrt(2 * kPi));
}

double NormalCDF(double x, double mean, double sd) {
    Arg(x);
    Arg(mean);
    Arg(sd);
    if (sd <= 0)
        Invalid("Normal distribution cumulative function - Negative standard deviation");
    const double z = Checked((x - mean) / sd);
    if (z >= 0)
        return Erf(z / kSqrt2Short) / 2 + 0.5;
    return NormalExceedance(-z, 0, 1);
}

double NormalExceedance(double x, double mean, double sd) {
    Arg(x);
    Arg(mean);
    Arg(sd);
    if (sd <= 0)
        Invalid(
            "Normal distribution exceedence probability cumulative function - Negative standard deviation");
    const double z = Checked((x - mean) / sd);
    if (z >= 0)
        return Erfc(z / kSqrt2Short) / 2;
    return NormalCDF(-z, 0, 1);
}

double InvNormalCDF(double p, double mean, double sd) {
    Arg(p);
    Arg(mean);
    if (p <= 0 || p >= 1)
        Invalid("Inverted normal distribution cumulative function - Invalid arguments");
    // Newton's method from the mean: at most 26 steps.
    double x = mean;
    double next = x;
    for (int step = 1; step <= 26; ++step) {
        next = Checked(x - Div(NormalCDF(x, mean, sd) - p, NormalPDF(x, mean, sd)));
        if (std::fabs(next - x) < 1e-8)
            break;
        x = next;
    }
    return next;
}

void LogNormalParams(double mean, double sd, double& mu, double& sigma) {
    Arg(mean);
    Arg(sd);
    const double r = Div(sd, mean);
    sigma = Sqrt(Ln(1 + r * r));
    mu = Checked(Ln(mean) - sigma * sigma / 2);
}

double LogNormalCDF(double x, double mu, double sigma) {
    return NormalCDF(Ln(x), mu, sigma);
}

double InvLogNormalCDF(double p, double mu, double sigma) {
    return Exp(InvNormalCDF(p, mu, sigma));
}

// ------------------------------------------------------------------ gamma and Pearson III

namespace {

// y^(a-1) / Gamma(a). Above a = 25 the exponent is stepped down (multiplying by y/(a-1) on the way
// back up) so that Gamma(a) itself never has to be formed and cannot overflow.
double GammaKernel(double y, double a) {
    // Subtracting whole steps from a is exact below 2^52, so a - steps is the value the step-by-step
    // descent would reach.
    const double steps = a > 25 ? std::ceil(a - 25) : 0;
    const double base = a - steps;
    double q = Div(fp::Pow(y, base - 1), GammaFunc(base));
    // Unwind: Q(y, a_k) = Q(y, a_k - 1) * y / (a_k - 1), from the smallest a_k back up to a. For a
    // large shape this under- or overflows within a few thousand steps unless y stays near a.
    for (double k = steps - 1; k >= 0 && q != 0; k -= 1) {
        const double ak = a - k;
        q = Checked(q * y / (ak - 1));
    }
    return q;
}

} // namespace

double GammaPDF(double x, double shape, double rate) {
    Arg(x);
    Arg(shape);
    Arg(rate);
    if (x == 0)
        return 0;
    if (shape <= 0)
        Invalid("Invalied Gamma distribution shape parameter");
    if ((x < 0 && rate > 0) || (x > 0 && rate < 0))
        Invalid("Invalid Gamma random variable");
    const double y = Checked(rate * x);
    double q;
    try {
        q = GammaKernel(y, shape);
    } catch (const EMathError&) {
        // y^(a-1) / Gamma(a) overflows only where y is far above the shape, where exp(-y) is smaller
        // still: the density there is tiny, not an error. Below y = 1 the overflow is real (a shape
        // under 1 has an unbounded density at 0).
        if (y <= 1)
            throw;
        return Checked(std::fabs(rate) * std::exp(-y + (shape - 1) * Ln(y) - Ln(GammaFunc(shape))));
    }
    return Checked(std::fabs(rate) * std::exp(-y) * q);
}

namespace {

// Upper regularized incomplete gamma Q(a, y) by its continued fraction (modified Lentz), for y well
// above a - 1 where it converges quickly. Only used with a <= 150, so exp(a ln y - y) stays finite.
double GammaUpperFraction(double a, double y) {
    constexpr double kTiny = 1e-300;
    double b = y + 1 - a;
    double c = 1 / kTiny;
    double d = 1 / b;
    double h = d;
    for (int i = 1; i <= 10000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1) < 1e-15)
            break;
    }
    return Checked(std::exp(a * Ln(y) - y) / GammaFunc(a) * h);
}

} // namespace

double GammaCDF(double x, double shape, double rate) {
    Arg(x);
    Arg(shape);
    Arg(rate);
    if (shape > 150)
        return NormalCDF(x, Div(shape, rate), Div(Sqrt(shape), rate));
    double term = Div(1, shape);
    double sum = term;
    const double d = GammaPDF(x, shape, rate);
    for (int k = 1; k <= 101; ++k) {
        term = term * rate * x / (shape + k);
        const double before = sum;
        sum = sum + term;
        const double F = x * d * sum;
        if (!std::isfinite(F))
            break;
        if (std::fabs(sum - before) < 1e-10 || F >= 1)
            return F >= 1 ? 1 : F;
    }
    // The series needs about rate*x - shape terms once rate*x is well above the shape; cut off after
    // 101 it would report a value near 0 where the true one is near 1. Those arguments, and only
    // those, go through the complement's continued fraction instead.
    if (rate > 0)
        return 1 - GammaUpperFraction(shape, rate * x);
    // A mirrored gamma variable (negative rate) keeps the truncated series.
    return Checked(x * d * sum);
}

double InvGammaCDF(double p, double shape, double rate) {
    Arg(p);
    Arg(shape);
    Arg(rate);
    if (p <= 0 || p >= 1)
        Invalid("Invalid inverted Gamma distribution argument");
    if (shape > 150)
        return InvNormalCDF(p, Div(shape, rate), Div(Sqrt(shape), rate));
    double x = Div(2 * p * shape, rate);
    double prev = x;
    for (int round = 1; round <= 101; ++round) {
        // Damp the step: at most halve or multiply by 2.5 per round.
        if (x < prev / 2)
            x = prev / 2;
        else if (x > 2.5 * prev)
            x = 2.5 * prev;
        prev = x;
        const double excess = GammaCDF(x, shape, rate) - p;
        const double density = GammaPDF(x, shape, rate);
        if (density == 0)
            throw EMathError(
                "A mathematical error (divide by zero) occured when trying to invert the gamma distribution "
                "function. Possibly a gamma cumulative distribution function value approaching the limit "
                "value "
                "of 1: gammacdf=" +
                GeneralText(p));
        x = Checked(x - excess / density);
        if (std::fabs(Div(x - prev, x)) < 1e-5)
            break;
    }
    return x;
}

void Pearson3Params(double mean, double sd, double cs, double& shape, double& rate, double& origin) {
    Arg(mean);
    Arg(sd);
    Arg(cs);
    shape = Div(4, cs * cs);
    rate = Div(Sqrt(shape), sd);
    origin = Checked(mean - shape / rate);
}

double Pearson3CDF(double x, double shape, double rate, double origin) {
    return GammaCDF(Checked(x - origin), shape, rate);
}

double InvPearson3CDF(double p, double shape, double rate, double origin) {
    return Checked(InvGammaCDF(p, shape, rate) + origin);
}

double LogPearson3CDF(double x, double shape, double rate, double origin) {
    return Pearson3CDF(Ln(x), shape, rate, origin);
}

double InvLogPearson3CDF(double p, double shape, double rate, double origin) {
    return Exp(InvPearson3CDF(p, shape, rate, origin));
}

// ------------------------------------------------------------------ Gumbel (EV1, largest value)

void EV1Params(double mean, double sd, double& alpha, double& c) {
    Arg(mean);
    Arg(sd);
    alpha = Checked(std::sqrt(6.0) * sd / kPi);
    c = Checked(Div(mean, alpha) - 0.5772156649015329);
}

double EV1Max(double x, double alpha, double c) {
    Arg(x);
    Arg(alpha);
    Arg(c);
    if (alpha <= 0)
        Invalid("Invalid EV1Max (Gumbel Max) parameters");
    return std::exp(-Exp(-x / alpha + c));
}

double InvEV1Max(double p, double alpha, double c) {
    Arg(p);
    Arg(alpha);
    Arg(c);
    if (!(alpha > 0 && p > 0 && p < 1))
        Invalid("Invalid InvEV1Max (Inv Gumbel Max) parameters");
    return Checked(alpha * c - alpha * Ln(-Ln(p)));
}

// ------------------------------------------------------------------ distribution objects

namespace {

void Need(TDistParams Params, std::size_t count) {
    if (Params.size() < count)
        Invalid("Distribution parameter block too short");
}

} // namespace

double TNormalDist::CDF(TDistParams Params, double x) const {
    Need(Params, 2);
    return NormalCDF(x, Params[0], Params[1]);
}
double TNormalDist::Inv(TDistParams Params, double p) const {
    Need(Params, 2);
    return InvNormalCDF(p, Params[0], Params[1]);
}
double TNormalDist::CDF(double Xp, double Ex, double Cv, double) const {
    return NormalCDF(Xp, Ex, Ex * Cv);
}
double TNormalDist::Inv(double P, double Ex, double Cv, double) const {
    return InvNormalCDF(P, Ex, Ex * Cv);
}

double TLogNormalDist::CDF(TDistParams Params, double x) const {
    Need(Params, 2);
    return LogNormalCDF(x, Params[0], Params[1]);
}
double TLogNormalDist::Inv(TDistParams Params, double p) const {
    Need(Params, 2);
    return InvLogNormalCDF(p, Params[0], Params[1]);
}
double TLogNormalDist::CDF(double Xp, double Ex, double Cv, double) const {
    double mu, sigma;
    LogNormalParams(Ex, Ex * Cv, mu, sigma);
    return LogNormalCDF(Xp, mu, sigma);
}
double TLogNormalDist::Inv(double P, double Ex, double Cv, double) const {
    double mu, sigma;
    LogNormalParams(Ex, Ex * Cv, mu, sigma);
    return InvLogNormalCDF(P, mu, sigma);
}

namespace {

void GammaMoments(double Ex, double Cv, double& shape, double& rate) {
    shape = Div(1, Cv * Cv);
    rate = Div(shape, Ex);
}

} // namespace

double TGammaDist::CDF(TDistParams Params, double x) const {
    Need(Params, 2);
    return GammaCDF(x, Params[0], Params[1]);
}
double TGammaDist::Inv(TDistParams Params, double p) const {
    Need(Params, 2);
    return InvGammaCDF(p, Params[0], Params[1]);
}
double TGammaDist::CDF(double Xp, double Ex, double Cv, double) const {
    double shape, rate;
    GammaMoments(Ex, Cv, shape, rate);
    return GammaCDF(Xp, shape, rate);
}
double TGammaDist::Inv(double P, double Ex, double Cv, double) const {
    double shape, rate;
    GammaMoments(Ex, Cv, shape, rate);
    return InvGammaCDF(P, shape, rate);
}

double TPearson3Dist::CDF(TDistParams Params, double x) const {
    Need(Params, 3);
    return Pearson3CDF(x, Params[0], Params[1], Params[2]);
}
double TPearson3Dist::Inv(TDistParams Params, double p) const {
    Need(Params, 3);
    return InvPearson3CDF(p, Params[0], Params[1], Params[2]);
}
double TPearson3Dist::CDF(double Xp, double Ex, double Cv, double Cs_Cv) const {
    double shape, rate, origin;
    Pearson3Params(Ex, Ex * Cv, Cs_Cv * Cv, shape, rate, origin);
    return Pearson3CDF(Xp, shape, rate, origin);
}
double TPearson3Dist::Inv(double P, double Ex, double Cv, double Cs_Cv) const {
    double shape, rate, origin;
    Pearson3Params(Ex, Ex * Cv, Cs_Cv * Cv, shape, rate, origin);
    return InvPearson3CDF(P, shape, rate, origin);
}

double TLogPearson3Dist::CDF(TDistParams Params, double x) const {
    Need(Params, 3);
    return LogPearson3CDF(x, Params[0], Params[1], Params[2]);
}
double TLogPearson3Dist::Inv(TDistParams Params, double p) const {
    Need(Params, 3);
    return InvLogPearson3CDF(p, Params[0], Params[1], Params[2]);
}
double TLogPearson3Dist::CDF(double Xp, double Ex, double Cv, double Cs_Cv) const {
    double shape, rate, origin;
    Pearson3Params(Ex, Ex * Cv, Cs_Cv * Cv, shape, rate, origin);
    return LogPearson3CDF(Xp, shape, rate, origin);
}
double TLogPearson3Dist::Inv(double P, double Ex, double Cv, double Cs_Cv) const {
    double shape, rate, origin;
    Pearson3Params(Ex, Ex * Cv, Cs_Cv * Cv, shape, rate, origin);
    return InvLogPearson3CDF(P, shape, rate, origin);
}

double TEV1Dist::CDF(TDistParams Params, double x) const {
    Need(Params, 2);
    return EV1Max(x, Params[0], Params[1]);
}
double TEV1Dist::Inv(TDistParams Params, double p) const {
    Need(Params, 2);
    return InvEV1Max(p, Params[0], Params[1]);
}
double TEV1Dist::CDF(double Xp, double Ex, double Cv, double) const {
    double alpha, c;
    EV1Params(Ex, Ex * Cv, alpha, c);
    return EV1Max(Xp, alpha, c);
}
double TEV1Dist::Inv(double P, double Ex, double Cv, double) const {
    double alpha, c;
    EV1Params(Ex, Ex * Cv, alpha, c);
    return InvEV1Max(P, alpha, c);
}

// ------------------------------------------------------------------ shared instances

namespace {

struct SharedDistributions {
    // Members are constructed in declaration order: normal, log-normal, gamma, Pearson III,
    // log-Pearson III, Gumbel.
    IDistributionPtr Normal = std::make_shared<TNormalDist>();
    IDistributionPtr LogNormal = std::make_shared<TLogNormalDist>();
    IDistributionPtr Gamma = std::make_shared<TGammaDist>();
    IDistributionPtr Pearson3 = std::make_shared<TPearson3Dist>();
    IDistributionPtr LogPearson3 = std::make_shared<TLogPearson3Dist>();
    IDistributionPtr EV1 = std::make_shared<TEV1Dist>();
};

const SharedDistributions& Shared() {
    static const SharedDistributions instances;
    return instances;
}

// Create them when the program starts, like every other unit-level object, rather than on first use.
[[maybe_unused]] const SharedDistributions& gStartup = Shared();

} // namespace

const IDistributionPtr& NormalDist() {
    return Shared().Normal;
}
const IDistributionPtr& LogNormalDist() {
    return Shared().LogNormal;
}
const IDistributionPtr& GammaDist() {
    return Shared().Gamma;
}
const IDistributionPtr& Pearson3Dist() {
    return Shared().Pearson3;
}
const IDistributionPtr& LogPearson3Dist() {
    return Shared().LogPearson3;
}
const IDistributionPtr& EV1Dist() {
    return Shared().EV1;
}

} // namespace tarn::HydroFrecuencyLib
