#include "statistics/SeriesReview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>

#include "base/Errors.h"
#include "base/MathError.h"
#include "statistics/MathLib.h"
#include "statistics/SpecialFunctions.h"

namespace tarn {

namespace {

// The upper normal tail through erfc, which keeps its relative precision far out where 1 - Phi would not.
double NormalUpper(double z) {
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}
double TwoSidedNormalP(double z) {
    return std::min(1.0, 2.0 * NormalUpper(std::fabs(z)));
}

int Sign(double v) {
    return (v > 0) - (v < 0);
}

void Require(bool ok, const std::string& reason) {
    if (!ok)
        throw EMathError(reason);
}

double Median(std::vector<double> v) {
    const std::size_t n = v.size();
    std::nth_element(v.begin(), v.begin() + n / 2, v.end());
    const double upper = v[n / 2];
    if (n % 2 == 1)
        return upper;
    return 0.5 * (upper + *std::max_element(v.begin(), v.begin() + n / 2));
}

// Ranks from 1, tied values sharing the average of their ranks.
std::vector<double> AverageRanks(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    std::vector<double> rank(n);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j + 1 < n && x[order[j + 1]] == x[order[i]])
            ++j;
        const double r = 0.5 * static_cast<double>(i + j) + 1.0;
        for (std::size_t k = i; k <= j; ++k)
            rank[order[k]] = r;
        i = j + 1;
    }
    return rank;
}

// Sizes of the groups of equal values (only groups of two or more).
std::vector<double> TieGroups(std::vector<double> x) {
    std::sort(x.begin(), x.end());
    std::vector<double> groups;
    for (std::size_t i = 0; i < x.size();) {
        std::size_t j = i;
        while (j + 1 < x.size() && x[j + 1] == x[i])
            ++j;
        if (j > i)
            groups.push_back(static_cast<double>(j - i + 1));
        i = j + 1;
    }
    return groups;
}

// P(|S| >= |s|) for Kendall's S of n untied values against their order: S = n(n-1)/2 - 2d, with d the
// number of inversions of a random permutation, whose counts are the Mahonian numbers.
double ExactKendallP(int n, double s) {
    const int maxD = n * (n - 1) / 2;
    std::vector<double> count(maxD + 1, 0.0);
    count[0] = 1;
    for (int m = 2; m <= n; ++m) { // permutations of m from those of m - 1: the new element adds 0 ... m-1
        std::vector<double> next(maxD + 1, 0.0);
        for (int d = 0; d <= maxD; ++d)
            if (count[d] != 0)
                for (int add = 0; add < m && d + add <= maxD; ++add)
                    next[d + add] += count[d];
        count.swap(next);
    }
    double total = 0, tail = 0;
    for (int d = 0; d <= maxD; ++d) {
        total += count[d];
        if (std::fabs(maxD - 2.0 * d) >= std::fabs(s) - 1e-9)
            tail += count[d];
    }
    return std::min(1.0, tail / total);
}

// Regularized incomplete beta I_x(a, b) by its continued fraction (modified Lentz).
double IncompleteBeta(double a, double b, double x) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const double lnFront =
        LnAbsGamma(a + b) - LnAbsGamma(a) - LnAbsGamma(b) + a * std::log(x) + b * std::log1p(-x);
    if (x > (a + 1) / (a + b + 2))
        return 1 - IncompleteBeta(b, a, 1 - x);
    const double tiny = 1e-300;
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    if (std::fabs(d) < tiny)
        d = tiny;
    d = 1 / d;
    double f = d;
    for (int m = 1; m <= 500; ++m) {
        for (int half = 0; half < 2; ++half) {
            const double num = half == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                         : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
            d = 1 + num * d;
            if (std::fabs(d) < tiny)
                d = tiny;
            c = 1 + num / c;
            if (std::fabs(c) < tiny)
                c = tiny;
            d = 1 / d;
            f *= c * d;
            if (half == 1 && std::fabs(c * d - 1) < 1e-15)
                return std::exp(lnFront) * f / a;
        }
    }
    return std::exp(lnFront) * f / a;
}

double LnChoose(int n, int k) {
    return LnAbsGamma(n + 1.0) - LnAbsGamma(k + 1.0) - LnAbsGamma(n - k + 1.0);
}

// Probability of exactly r runs of n1 and n2 values in random order.
double RunsProbability(int r, int n1, int n2) {
    const double lnTotal = LnChoose(n1 + n2, n1);
    auto term = [&](int a, int ka, int b, int kb) {
        if (ka < 0 || kb < 0 || ka > a || kb > b)
            return 0.0;
        return std::exp(LnChoose(a, ka) + LnChoose(b, kb) - lnTotal);
    };
    if (r % 2 == 0) {
        const int k = r / 2;
        return 2 * term(n1 - 1, k - 1, n2 - 1, k - 1);
    }
    const int k = (r - 1) / 2;
    return term(n1 - 1, k, n2 - 1, k - 1) + term(n1 - 1, k - 1, n2 - 1, k);
}

double ContinuityCorrectedZ(double s, double var) {
    if (s > 0)
        return (s - 1) / std::sqrt(var);
    if (s < 0)
        return (s + 1) / std::sqrt(var);
    return 0;
}

} // namespace

// ---------------------------------------------------------------- trend

TMannKendallResult MannKendall(const std::vector<double>& x) {
    const int n = static_cast<int>(x.size());
    Require(n >= 3, "the trend test needs at least 3 values");
    TMannKendallResult r;
    r.N = n;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            r.S += Sign(x[j] - x[i]);
    const auto ties = TieGroups(x);
    r.Ties = !ties.empty();
    double tieTerm = 0, tiedPairs = 0;
    for (double t : ties) {
        tieTerm += t * (t - 1) * (2 * t + 5);
        tiedPairs += t * (t - 1) / 2;
    }
    const double nd = n;
    r.VarS = (nd * (nd - 1) * (2 * nd + 5) - tieTerm) / 18.0;
    Require(r.VarS > 0, "every value is the same: there is no order to test");
    const double pairs = nd * (nd - 1) / 2;
    r.Tau = r.S / std::sqrt(pairs * (pairs - tiedPairs));
    r.Z = ContinuityCorrectedZ(r.S, r.VarS);
    if (n <= 10 && !r.Ties) {
        r.Exact = true;
        r.P = ExactKendallP(n, r.S);
    } else {
        r.P = TwoSidedNormalP(r.Z);
    }
    return r;
}

TSenSlopeResult SenSlope(const std::vector<double>& t, const std::vector<double>& x) {
    const std::size_t n = x.size();
    Require(n >= 2 && t.size() == n, "Sen's slope needs at least 2 values");
    std::vector<double> slopes;
    slopes.reserve(n * (n - 1) / 2);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            Require(t[j] > t[i], "Sen's slope needs increasing times");
            slopes.push_back((x[j] - x[i]) / (t[j] - t[i]));
        }
    TSenSlopeResult r;
    r.Slope = Median(std::move(slopes));
    r.Intercept = Median(x) - r.Slope * Median(t);
    return r;
}

TMannKendallResult MannKendallPrewhitened(const std::vector<double>& x) {
    Require(x.size() >= 4, "the pre-whitened trend test needs at least 4 values");
    const double r1 = std::clamp(Lag1Autocorrelation(x).R1, 0.0, 0.99);
    std::vector<double> y(x.size() - 1);
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
        y[i] = x[i + 1] - r1 * x[i];
    TMannKendallResult r = MannKendall(y);
    r.R1 = r1;
    return r;
}

TSpearmanResult SpearmanRho(const std::vector<double>& t, const std::vector<double>& x) {
    const std::size_t n = x.size();
    Require(n >= 3 && t.size() == n, "Spearman's rho needs at least 3 values");
    const auto rt = AverageRanks(t), rx = AverageRanks(x);
    const double mean = (n + 1) / 2.0;
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (rt[i] - mean) * (rx[i] - mean);
        sxx += (rt[i] - mean) * (rt[i] - mean);
        syy += (rx[i] - mean) * (rx[i] - mean);
    }
    Require(sxx > 0 && syy > 0, "every value is the same: there is no order to test");
    TSpearmanResult r;
    r.Rho = std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
    const double df = static_cast<double>(n) - 2;
    const double oneMinus = 1 - r.Rho * r.Rho;
    if (oneMinus <= 0) {
        r.P = 0;
    } else {
        const double tStat = r.Rho * std::sqrt(df / oneMinus);
        r.P = std::min(1.0, IncompleteBeta(df / 2, 0.5, df / (df + tStat * tStat)));
    }
    return r;
}

// ---------------------------------------------------------------- change

TPettittResult Pettitt(const std::vector<double>& x) {
    const int n = static_cast<int>(x.size());
    Require(n >= 3, "Pettitt's test needs at least 3 values");
    TPettittResult r;
    double u = 0;
    for (int t = 1; t <= n - 1; ++t) {
        // Value t - 1 moves from after the split to before it.
        for (int j = 0; j < n; ++j)
            if (j != t - 1)
                u += Sign(x[j] - x[t - 1]);
        if (std::fabs(u) > r.K) {
            r.K = std::fabs(u);
            r.U = u;
            r.ChangeIndex = t;
        }
    }
    Require(r.K > 0, "every value is the same: there is no change to look for");
    const double nd = n;
    r.P = std::min(1.0, 2 * std::exp(-6 * r.K * r.K / (nd * nd * nd + nd * nd)));
    const int t = r.ChangeIndex;
    r.MeanBefore = std::accumulate(x.begin(), x.begin() + t, 0.0) / t;
    r.MeanAfter = std::accumulate(x.begin() + t, x.end(), 0.0) / (n - t);
    return r;
}

// ---------------------------------------------------------------- independence

TLag1Result Lag1Autocorrelation(const std::vector<double>& x) {
    const int n = static_cast<int>(x.size());
    Require(n >= 3, "the lag-1 autocorrelation needs at least 3 values");
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / n;
    double num = 0, den = 0;
    for (int i = 0; i < n; ++i) {
        den += (x[i] - mean) * (x[i] - mean);
        if (i + 1 < n)
            num += (x[i] - mean) * (x[i + 1] - mean);
    }
    Require(den > 0, "every value is the same: there is no correlation to measure");
    TLag1Result r;
    r.R1 = num / den;
    r.Z = (r.R1 * (n - 1) + 1) / std::sqrt(n - 2.0);
    r.P = TwoSidedNormalP(r.Z);
    return r;
}

TRunsResult RunsTest(const std::vector<double>& x) {
    const double median = Median(x);
    TRunsResult r;
    int last = 0;
    for (double v : x) {
        const int side = v > median ? 1 : v < median ? -1 : 0;
        if (side == 0)
            continue;
        (side > 0 ? r.Above : r.Below)++;
        if (side != last)
            ++r.Runs;
        last = side;
    }
    Require(r.Above > 0 && r.Below > 0, "the runs test needs values on both sides of the median");
    const double n1 = r.Above, n2 = r.Below, n = n1 + n2;
    const double mean = 2 * n1 * n2 / n + 1;
    const double var = 2 * n1 * n2 * (2 * n1 * n2 - n) / (n * n * (n - 1));
    r.Z = var > 0 ? (r.Runs - mean) / std::sqrt(var) : 0;
    if (r.Above + r.Below <= 40) {
        r.Exact = true;
        double lower = 0, upper = 0;
        for (int k = 2; k <= r.Above + r.Below; ++k) {
            const double p = RunsProbability(k, r.Above, r.Below);
            if (k <= r.Runs)
                lower += p;
            if (k >= r.Runs)
                upper += p;
        }
        r.P = std::min(1.0, 2 * std::min(lower, upper));
    } else {
        r.P = TwoSidedNormalP(r.Z);
    }
    return r;
}

// ---------------------------------------------------------------- outliers

std::vector<double> MultipleGrubbsBeckPValues(int n, const std::vector<double>& omega) {
    const int half = static_cast<int>(omega.size());
    Require(n >= 4 && half >= 1 && n - half >= 2, "omega_k needs at least two values above the k-th");
    // The distribution of omega_k has no closed form; the published approximations of it drift by a
    // factor of two at the 0.005 level for k near the median, which is where the outward sweep decides.
    // So the p-values come from simulated samples of n standard normal values, on a generator seeded
    // by n alone: the same series always gets the same p-values, and the standard error is
    // sqrt(p(1-p)/kMultipleGrubbsBeckSimulations), 0.0003 at p = 0.005.
    std::mt19937_64 generator(0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(n));
    auto uniform = [&] { return (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53; };
    std::vector<double> sample(n), below(half, 0.0);
    for (int s = 0; s < kMultipleGrubbsBeckSimulations; ++s) {
        for (int i = 0; i < n; i += 2) { // Box-Muller, two values a draw
            const double r = std::sqrt(-2 * std::log(uniform())), a = 2 * std::numbers::pi * uniform();
            sample[i] = r * std::cos(a);
            if (i + 1 < n)
                sample[i + 1] = r * std::sin(a);
        }
        std::sort(sample.begin(), sample.end());
        // Sums of the values above k, from the top down.
        double sum = 0, sumSq = 0;
        for (int i = n - 1; i >= half; --i)
            sum += sample[i], sumSq += sample[i] * sample[i];
        for (int k = half; k >= 1; --k) {
            const int m = n - k;
            const double mean = sum / m;
            const double var = std::max(0.0, (sumSq - m * mean * mean) / (m - 1));
            if ((sample[k - 1] - mean) <= omega[k - 1] * std::sqrt(var))
                below[k - 1] += 1;
            sum += sample[k - 1], sumSq += sample[k - 1] * sample[k - 1];
        }
    }
    for (double& p : below)
        p /= kMultipleGrubbsBeckSimulations;
    return below;
}

TMultipleGrubbsBeckResult MultipleGrubbsBeck(const std::vector<double>& x, TOutlierSide side) {
    TMultipleGrubbsBeckResult r;
    // The positive values from the end looked at inwards, and their logarithms (mirrored for the high
    // side, so that the sweep below always starts at the smallest).
    std::vector<double> values;
    for (double v : x) {
        if (v > 0)
            values.push_back(v);
        else
            ++r.NonPositive;
    }
    r.N = static_cast<int>(values.size());
    Require(r.N >= 10, "the Multiple Grubbs-Beck test needs at least 10 positive values");
    if (side == TOutlierSide::Low)
        std::sort(values.begin(), values.end());
    else
        std::sort(values.begin(), values.end(), std::greater<>());
    std::vector<double> logs;
    for (double v : values)
        logs.push_back(std::log10(v) * (side == TOutlierSide::Low ? 1 : -1));
    const int n = r.N, half = n / 2;
    // Sums of the values above k, from the top down, for the mean and variance of the rest.
    for (int k = 1; k <= half; ++k) {
        double mean = 0;
        for (int i = k; i < n; ++i)
            mean += logs[i];
        mean /= n - k;
        double ss = 0;
        for (int i = k; i < n; ++i)
            ss += (logs[i] - mean) * (logs[i] - mean);
        const double sd = std::sqrt(ss / (n - k - 1));
        if (!(sd > 0))
            break; // the rest are all equal: nothing more can stand out
        r.Omega.push_back((logs[k - 1] - mean) / sd);
    }
    if (!r.Omega.empty())
        r.P = MultipleGrubbsBeckPValues(n, r.Omega);
    const int tested = static_cast<int>(r.P.size());
    for (int k = tested; k >= 1; --k)
        if (r.P[k - 1] < 0.005) {
            r.OutwardCount = k;
            break;
        }
    for (int k = 1; k <= tested && r.P[k - 1] < 0.10; ++k)
        r.InwardCount = k;
    const int found = std::max(r.OutwardCount, r.InwardCount);
    r.Threshold = values[found]; // the value itself, not 10^log10 of it, which can be an ulp off
    r.Outliers = found + (side == TOutlierSide::Low ? r.NonPositive : 0);
    return r;
}

TGrubbsBeckResult GrubbsBeck(const std::vector<double>& x) {
    TGrubbsBeckResult r;
    std::vector<double> logs;
    int nonPositive = 0;
    for (double v : x) {
        if (v > 0)
            logs.push_back(std::log10(v));
        else
            ++nonPositive;
    }
    r.N = static_cast<int>(logs.size());
    Require(r.N >= 10 && r.N <= 149,
            "the classic Grubbs-Beck deviates are given for 10 to 149 positive values, not " +
                std::to_string(r.N));
    const double n = r.N;
    const double mean = std::accumulate(logs.begin(), logs.end(), 0.0) / n;
    double ss = 0;
    for (double v : logs)
        ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / (n - 1));
    const double l = std::log10(n);
    r.KN = -0.9043 + 3.345 * std::sqrt(l) - 0.4046 * l;
    r.LowThreshold = std::pow(10.0, mean - r.KN * sd);
    r.HighThreshold = std::pow(10.0, mean + r.KN * sd);
    r.Below = nonPositive;
    for (double v : x) {
        if (v > 0 && v < r.LowThreshold)
            ++r.Below;
        if (v > r.HighThreshold)
            ++r.Above;
    }
    return r;
}

} // namespace tarn
