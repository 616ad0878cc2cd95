#include "regional/Region.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "base/WorkerThreads.h"
#include "statistics/Estimation.h"
#include "statistics/LMoments.h"
#include "statistics/MathLib.h"

namespace tarn {

namespace {

std::string Fixed(double v, int digits = 4) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// The random numbers of one simulated region: a 64-bit Mersenne twister (fully specified by the
// standard, so the same on every platform) seeded from the user's seed and the simulation's number, and
// uniforms made from its top 53 bits, never 0 or 1.
class TSimRandom {
  public:
    TSimRandom(std::uint64_t seed, std::uint64_t index) {
        std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                          static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index >> 32)};
        FGen.seed(seq);
    }
    double Uniform() { return (static_cast<double>(FGen() >> 11) + 0.5) * 0x1p-53; }
    // Box-Muller from two uniforms, both values used.
    double Normal() {
        if (FHasSpare) {
            FHasSpare = false;
            return FSpare;
        }
        const double r = std::sqrt(-2 * std::log(Uniform())), a = 2 * M_PI * Uniform();
        FSpare = r * std::sin(a);
        FHasSpare = true;
        return r * std::cos(a);
    }

  private:
    std::mt19937_64 FGen;
    double FSpare = 0;
    bool FHasSpare = false;
};

// Simulations are handed out in blocks of this many; a block's sums are added in simulation order and
// the blocks in block order, so no result depends on which thread ran which block.
constexpr int kBlock = 25;

template <class Fn> void ForEachBlock(int blocks, int threads, Fn fn) {
    int n = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    n = std::max(1, std::min(n, blocks));
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    // A failed block fails the whole run: the others stop taking blocks.
    RunOnThreads(n, failed, [&](bool) {
        for (int b; !failed.load(std::memory_order_relaxed) && (b = next.fetch_add(1)) < blocks;)
            fn(b);
    });
}

struct TRatios {
    double L1, T, T3, T4;
};

// The ratios of a simulated sample (sorted in place), without the checks of real data: a simulated
// sample has spread, and its mean is that of a positive parent.
TRatios SimulatedRatios(std::vector<double>& x, int orders) {
    std::sort(x.begin(), x.end());
    const std::vector<double> b = UnbiasedPwms(x, orders);
    const double l2 = 2 * b[1] - b[0];
    TRatios r{b[0], l2 / b[0], 0, 0};
    if (orders > 2)
        r.T3 = (6 * b[2] - 6 * b[1] + b[0]) / l2;
    if (orders > 3)
        r.T4 = (20 * b[3] - 30 * b[2] + 12 * b[1] - b[0]) / l2;
    return r;
}

void CheckSites(const std::vector<TRegionSite>& sites) {
    if (static_cast<int>(sites.size()) < MinRegionSites)
        throw ERegionError("a region needs at least " + std::to_string(MinRegionSites) + " sites (found " +
                           std::to_string(sites.size()) +
                           "): with fewer, discordancy can flag no site and the heterogeneity measure has "
                           "too little to compare");
    for (const auto& s : sites) {
        if (s.N < 5)
            throw ERegionError("site " + s.Name + ": " + std::to_string(s.N) +
                               " values are too few for its L-moment ratios (t4 needs at least 5)");
        if (!(s.T > 0 && s.T < 1) || !(std::fabs(s.T3) < 1) || !std::isfinite(s.T4) || !(s.T4 < 1) ||
            !(s.T4 >= (5 * s.T3 * s.T3 - 1) / 4) || !(s.Mean > 0) || !std::isfinite(s.Mean))
            throw ERegionError(
                "site " + s.Name + ": its L-moment ratios are not those of a positive sample (mean " +
                Fixed(s.Mean) + ", t " + Fixed(s.T) + ", t3 " + Fixed(s.T3) + ", t4 " + Fixed(s.T4) + ")");
    }
}

} // namespace

TRegionSite SiteFromValues(const std::string& name, const std::vector<double>& values) {
    const TLMomentRatios r = SampleLMomentRatios(values);
    TRegionSite s;
    s.Name = name;
    s.N = r.Count;
    s.Mean = r.L1;
    s.T = r.T;
    s.T3 = r.T3;
    s.T4 = r.T4;
    s.T5 = r.T5;
    return s;
}

double DiscordancyCritical(int n) {
    static constexpr double table[] = {1.333, 1.648, 1.917, 2.140, 2.329, 2.491, 2.632, 2.757, 2.869, 2.971};
    if (n < MinRegionSites)
        throw ERegionError("no critical value of D_i for fewer than 5 sites");
    return n >= 15 ? 3.0 : table[n - 5];
}

std::vector<double> Discordancy(const std::vector<TRegionSite>& sites) {
    const std::size_t n = sites.size();
    if (static_cast<int>(n) < MinRegionSites)
        throw ERegionError("discordancy needs at least " + std::to_string(MinRegionSites) + " sites");
    double mean[3] = {0, 0, 0};
    for (const auto& s : sites) {
        mean[0] += s.T;
        mean[1] += s.T3;
        mean[2] += s.T4;
    }
    for (double& m : mean)
        m /= static_cast<double>(n);
    double A[3][3] = {};
    std::vector<std::array<double, 3>> d(n);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = {sites[i].T - mean[0], sites[i].T3 - mean[1], sites[i].T4 - mean[2]};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                A[r][c] += d[i][r] * d[i][c];
    }
    // The inverse by cofactors; a determinant that is negligible against the product of the diagonal
    // means the ratios lie in a plane (identical or collinear sites) and D_i is undefined.
    const double c00 = A[1][1] * A[2][2] - A[1][2] * A[2][1], c01 = A[1][2] * A[2][0] - A[1][0] * A[2][2],
                 c02 = A[1][0] * A[2][1] - A[1][1] * A[2][0];
    const double det = A[0][0] * c00 + A[0][1] * c01 + A[0][2] * c02;
    if (!(det > 1e-12 * A[0][0] * A[1][1] * A[2][2]))
        throw ERegionError("the sites' L-moment ratios (t, t3, t4) lie in a plane (identical or collinear "
                           "sites): the discordancy measure is undefined");
    double inv[3][3];
    inv[0][0] = c00 / det;
    inv[0][1] = (A[0][2] * A[2][1] - A[0][1] * A[2][2]) / det;
    inv[0][2] = (A[0][1] * A[1][2] - A[0][2] * A[1][1]) / det;
    inv[1][0] = c01 / det;
    inv[1][1] = (A[0][0] * A[2][2] - A[0][2] * A[2][0]) / det;
    inv[1][2] = (A[0][2] * A[1][0] - A[0][0] * A[1][2]) / det;
    inv[2][0] = c02 / det;
    inv[2][1] = (A[0][1] * A[2][0] - A[0][0] * A[2][1]) / det;
    inv[2][2] = (A[0][0] * A[1][1] - A[0][1] * A[1][0]) / det;
    std::vector<double> D(n);
    for (std::size_t i = 0; i < n; ++i) {
        double q = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                q += d[i][r] * inv[r][c] * d[i][c];
        D[i] = static_cast<double>(n) / 3 * q;
    }
    return D;
}

TRegionalAverage RegionalAverage(const std::vector<TRegionSite>& sites) {
    TRegionalAverage a;
    double w = 0;
    for (const auto& s : sites) {
        a.T += s.N * s.T;
        a.T3 += s.N * s.T3;
        a.T4 += s.N * s.T4;
        a.T5 += s.N * s.T5;
        a.HasT5 = a.HasT5 && s.HasT5;
        w += s.N;
    }
    a.T /= w;
    a.T3 /= w;
    a.T4 /= w;
    a.T5 /= w;
    if (!a.HasT5)
        a.T5 = 0;
    return a;
}

std::string HeterogeneityVerdict(double h) {
    if (h < 1)
        return "acceptably homogeneous";
    if (h < 2)
        return "possibly heterogeneous";
    return "definitely heterogeneous";
}

namespace {

// V1: the weighted standard deviation of the L-CVs; V2, V3: the weighted mean distances in the (t, t3)
// and (t3, t4) planes from the regional averages.
template <class Site> void Dispersion(const std::vector<Site>& s, const std::vector<int>& n, double V[3]) {
    double w = 0, t = 0, t3 = 0, t4 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        w += n[i];
        t += n[i] * s[i].T;
        t3 += n[i] * s[i].T3;
        t4 += n[i] * s[i].T4;
    }
    t /= w, t3 /= w, t4 /= w;
    double v1 = 0, v2 = 0, v3 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double a = s[i].T - t, b = s[i].T3 - t3, c = s[i].T4 - t4;
        v1 += n[i] * a * a;
        v2 += n[i] * std::sqrt(a * a + b * b);
        v3 += n[i] * std::sqrt(b * b + c * c);
    }
    V[0] = std::sqrt(v1 / w);
    V[1] = v2 / w;
    V[2] = v3 / w;
}

struct THzBlock {
    double S[3] = {0, 0, 0}, SS[3] = {0, 0, 0}, S4 = 0, SS4 = 0;
};

} // namespace

TRegionTests TestRegion(const std::vector<TRegionSite>& sites, const TSimulationOptions& options) {
    CheckSites(sites);
    if (options.Sims < 2)
        throw ERegionError("the heterogeneity and goodness-of-fit measures need at least 2 simulations");
    TRegionTests r;
    const int N = static_cast<int>(sites.size());
    r.D = Discordancy(sites);
    r.DCritical = DiscordancyCritical(N);
    if (N < SmallRegionSites)
        r.Warnings.push_back("a region of " + std::to_string(N) +
                             " sites: D_i is judged against the reduced critical value " +
                             Fixed(r.DCritical, 3) + " of small regions");
    r.Average = RegionalAverage(sites);
    const TRegionalAverage& avg = r.Average;

    TKappaFit fit = FitKappa(1, avg.T, avg.T3, avg.T4);
    if (fit.Kappa) {
        r.Kappa = *fit.Kappa;
    } else {
        // The kappa distribution cannot be fitted: the generalised logistic (kappa with h = -1) with the
        // regional L-CV and L-skewness takes its place.
        r.KappaFallback = true;
        r.KappaFailure = fit.Failure;
        const auto ratios = KappaRatios(-avg.T3, -1);
        if (!ratios)
            throw ERegionError("neither a kappa nor a generalised logistic distribution has the regional "
                               "L-moments (t3 = " +
                               Fixed(avg.T3) + ")");
        r.Kappa.K = -avg.T3;
        r.Kappa.H = -1;
        r.Kappa.Alpha = avg.T / (ratios->D2 - ratios->D1);
        r.Kappa.Xi = 1 - r.Kappa.Alpha * ratios->D1;
        r.Warnings.push_back("the kappa distribution could not be fitted (" + fit.Failure +
                             "); the regions are simulated from the generalised logistic distribution");
    }

    std::vector<int> n(sites.size());
    int maxN = 0;
    for (std::size_t i = 0; i < sites.size(); ++i)
        n[i] = sites[i].N, maxN = std::max(maxN, sites[i].N);
    Dispersion(sites, n, r.VObs);

    const int blocks = (options.Sims + kBlock - 1) / kBlock;
    std::vector<THzBlock> sums(static_cast<std::size_t>(blocks));
    const TKappa kappa = r.Kappa;
    const double t4R = avg.T4;
    ForEachBlock(blocks, options.Threads, [&](int b) {
        THzBlock& s = sums[static_cast<std::size_t>(b)];
        std::vector<double> x;
        x.reserve(static_cast<std::size_t>(maxN));
        std::vector<TRatios> sim(sites.size());
        const int end = std::min(options.Sims, (b + 1) * kBlock);
        for (int m = b * kBlock; m < end; ++m) {
            TSimRandom rnd(options.Seed, static_cast<std::uint64_t>(m));
            for (std::size_t i = 0; i < sites.size(); ++i) {
                x.resize(static_cast<std::size_t>(n[i]));
                for (double& v : x)
                    v = kappa.Quantile(rnd.Uniform());
                sim[i] = SimulatedRatios(x, 4);
            }
            double V[3];
            Dispersion(sim, n, V);
            double w = 0, t4 = 0;
            for (std::size_t i = 0; i < sim.size(); ++i)
                w += n[i], t4 += n[i] * sim[i].T4;
            // Sums of deviations from the observed values keep the variance free of cancellation.
            for (int j = 0; j < 3; ++j) {
                const double d = V[j] - r.VObs[j];
                s.S[j] += d;
                s.SS[j] += d * d;
            }
            const double d4 = t4 / w - t4R;
            s.S4 += d4;
            s.SS4 += d4 * d4;
        }
    });
    THzBlock total;
    for (const auto& s : sums) {
        for (int j = 0; j < 3; ++j)
            total.S[j] += s.S[j], total.SS[j] += s.SS[j];
        total.S4 += s.S4, total.SS4 += s.SS4;
    }
    const double ns = options.Sims;
    for (int j = 0; j < 3; ++j) {
        const double md = total.S[j] / ns;
        const double var = (total.SS[j] - ns * md * md) / (ns - 1);
        r.VMean[j] = r.VObs[j] + md;
        r.VSd[j] = std::sqrt(std::max(0.0, var));
        if (!(r.VSd[j] > 0))
            throw ERegionError("the simulated regions do not vary: no heterogeneity measure");
        r.H[j] = (r.VObs[j] - r.VMean[j]) / r.VSd[j];
    }
    r.B4 = total.S4 / ns;
    r.Sigma4 = std::sqrt(std::max(0.0, (total.SS4 - ns * r.B4 * r.B4) / (ns - 1)));
    if (!(r.Sigma4 > 0))
        throw ERegionError("the simulated regions do not vary: no goodness-of-fit measure");
    for (TRegionalDist d : AllRegionalDists) {
        TCandidateFit c;
        c.Dist = d;
        try {
            c.T4 = RegionalDistT4(d, avg.T3);
            c.Z = (c.T4 - avg.T4 + r.B4) / r.Sigma4;
            c.Acceptable = std::fabs(c.Z) <= 1.64;
        } catch (const EMathError& e) {
            c.Failure = e.what();
        }
        r.Candidates.push_back(c);
    }
    return r;
}

const std::vector<double> RegionalFrequencies(StdFrequencies.begin(), StdFrequencies.end());

namespace {

// The p-quantile of sorted values, interpolated between order statistics.
double SortedQuantile(const std::vector<double>& v, double p) {
    const double h = (static_cast<double>(v.size()) - 1) * p;
    const std::size_t lo = static_cast<std::size_t>(std::floor(h));
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (h - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

TQuantileBounds Bounds(double estimate, std::vector<double>& ratios, double level) {
    TQuantileBounds b;
    b.Estimate = estimate;
    std::sort(ratios.begin(), ratios.end());
    const double L = SortedQuantile(ratios, (1 - level) / 2), U = SortedQuantile(ratios, (1 + level) / 2);
    double ss = 0;
    for (double q : ratios)
        ss += (q - 1) * (q - 1);
    b.Rmse = std::sqrt(ss / static_cast<double>(ratios.size()));
    // Q^ / Q lies between L and U in the given share of the regions: Q lies between Q^ / U and Q^ / L.
    // A ratio that is not positive (a quantile at or below 0) bounds nothing.
    if (L > 0 && U > 0 && estimate > 0) {
        b.Lower = estimate / U;
        b.Upper = estimate / L;
    } else {
        b.Lower = b.Upper = std::nan("");
    }
    return b;
}

} // namespace

TGrowthResult GrowthCurve(const std::vector<TRegionSite>& sites, TRegionalDist dist, double level, double rho,
                          const TSimulationOptions& options) {
    CheckSites(sites);
    if (!(level > 0 && level < 1))
        throw ERegionError("the level of the error bounds must lie between 0 and 1");
    if (!(rho >= 0 && rho < 1))
        throw ERegionError("the intersite correlation must lie in [0, 1)");
    if (options.Sims < 10)
        throw ERegionError("error bounds need at least 10 simulations");
    const TRegionalAverage avg = RegionalAverage(sites);
    std::optional<TRegionalCurve> curve;
    try {
        curve.emplace(dist, 1, avg.T, avg.T3);
    } catch (const EMathError& e) {
        throw ERegionError(RegionalDistName(dist) + " cannot be fitted to the region: " + e.what());
    }
    TGrowthResult g;
    g.Dist = dist;
    g.L2 = avg.T;
    g.T3 = avg.T3;
    g.Location = curve->Location();
    g.Scale = curve->Scale();
    g.Shape = curve->Shape();
    g.Level = level;
    g.Sims = options.Sims;
    g.Correlation = rho;
    const std::size_t nf = RegionalFrequencies.size(), ns = sites.size();
    std::vector<double> q(nf);
    for (std::size_t f = 0; f < nf; ++f)
        q[f] = curve->Quantile(RegionalFrequencies[f]);

    // Per simulation: the growth ratios q^/q, then per site (l1/mean) q^/q; NaN marks a region whose
    // estimate could not be fitted.
    const std::size_t row = nf * (1 + ns);
    std::vector<double> ratios(static_cast<std::size_t>(options.Sims) * row);
    std::vector<int> n(ns);
    int maxN = 0;
    for (std::size_t i = 0; i < ns; ++i)
        n[i] = sites[i].N, maxN = std::max(maxN, sites[i].N);
    const double a = std::sqrt(rho), b = std::sqrt(1 - rho);
    const int blocks = (options.Sims + kBlock - 1) / kBlock;
    ForEachBlock(blocks, options.Threads, [&](int blk) {
        std::vector<double> x, common;
        std::vector<TRatios> est(ns);
        const int end = std::min(options.Sims, (blk + 1) * kBlock);
        for (int m = blk * kBlock; m < end; ++m) {
            TSimRandom rnd(options.Seed, static_cast<std::uint64_t>(m));
            common.resize(static_cast<std::size_t>(maxN));
            if (rho > 0)
                for (double& c : common)
                    c = rnd.Normal();
            for (std::size_t i = 0; i < ns; ++i) {
                x.resize(static_cast<std::size_t>(n[i]));
                for (std::size_t j = 0; j < x.size(); ++j) {
                    // The exceedance probability of the year's value; the curve takes 1e-15 <= P < 1.
                    double P = rho > 0 ? StdNormalCDF(-(a * common[j] + b * rnd.Normal())) : rnd.Uniform();
                    P = std::clamp(P, MinExceedanceProbability, 1 - 0x1p-53);
                    x[j] = sites[i].Mean * curve->Quantile(P);
                }
                est[i] = SimulatedRatios(x, 3);
            }
            double w = 0, t = 0, t3 = 0;
            for (std::size_t i = 0; i < ns; ++i)
                w += n[i], t += n[i] * est[i].T, t3 += n[i] * est[i].T3;
            double* out = &ratios[static_cast<std::size_t>(m) * row];
            try {
                const TRegionalCurve fitted(dist, 1, t / w, t3 / w);
                for (std::size_t f = 0; f < nf; ++f) {
                    const double r = fitted.Quantile(RegionalFrequencies[f]) / q[f];
                    out[f] = r;
                    for (std::size_t i = 0; i < ns; ++i)
                        out[nf * (1 + i) + f] = est[i].L1 / sites[i].Mean * r;
                }
            } catch (const EMathError&) {
                std::fill(out, out + row, std::nan(""));
            }
        }
    });
    std::vector<std::vector<double>> columns(row);
    int failed = 0;
    for (int m = 0; m < options.Sims; ++m) {
        const double* in = &ratios[static_cast<std::size_t>(m) * row];
        if (std::isnan(in[0])) {
            ++failed;
            continue;
        }
        for (std::size_t c = 0; c < row; ++c)
            columns[c].push_back(in[c]);
    }
    if (failed * 100 > options.Sims)
        throw ERegionError(std::to_string(failed) + " of " + std::to_string(options.Sims) +
                           " simulated regions could not be fitted with " + RegionalDistName(dist) +
                           ": the error bounds would be biased");
    for (std::size_t f = 0; f < nf; ++f)
        g.Growth.push_back(Bounds(q[f], columns[f], level));
    g.Sites.resize(ns);
    for (std::size_t i = 0; i < ns; ++i)
        for (std::size_t f = 0; f < nf; ++f)
            g.Sites[i].push_back(Bounds(sites[i].Mean * q[f], columns[nf * (1 + i) + f], level));
    return g;
}

} // namespace tarn
