#pragma once
// A region of sites analysed by the index-flood method with L-moments: the discordancy D_i of each site,
// the heterogeneity measures H1-H3 and the goodness-of-fit measure Z of each candidate distribution
// from one set of simulated homogeneous regions, the regional growth curve of the chosen distribution
// and the error bounds of the growth curve and of the site quantiles by simulating the region again.
//
// Every site enters with its record length n and its sample L-moment ratios; the regional averages are
// weighted by record length, the discordancy works on the unweighted average. A simulated region is
// drawn with its own random generator, seeded from the user's seed and the simulation's number, and the
// simulations are added up in fixed blocks in block order: results do not depend on the thread count.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "regional/Distributions.h"
#include "regional/Kappa.h"

namespace tarn {

// One site as a region sees it.
struct TRegionSite {
    std::string Name;
    int N = 0;
    double Mean = 0, T = 0, T3 = 0, T4 = 0, T5 = 0;
    bool HasT5 = true;
};

// The site from its series: its L-moment ratios from unbiased PWMs. Throws EEstimationError with the
// reason (fewer than five values, a mean that is not positive, no spread); the caller names the site.
TRegionSite SiteFromValues(const std::string& name, const std::vector<double>& values);

// A region the analysis refuses, with the reason.
class ERegionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The fewest sites a region may have: with four sites or fewer no D_i can exceed (N - 1) / 3 <= 1, so
// discordancy could flag nothing, and with three the covariance of the ratios is singular.
inline constexpr int MinRegionSites = 5;
// Below this many sites the critical values of D_i are the reduced ones of small regions.
inline constexpr int SmallRegionSites = 7;

// The critical value of D_i for a region of n >= MinRegionSites sites: 1.333, 1.648, 1.917, 2.140,
// 2.329, 2.491, 2.632, 2.757, 2.869, 2.971 for 5 to 14 sites, 3 from 15 on.
double DiscordancyCritical(int n);

// D_i = N/3 (u_i - u)^T A^-1 (u_i - u), u_i = (t, t3, t4) of site i, u their unweighted mean and
// A = sum (u_i - u)(u_i - u)^T. Throws ERegionError for fewer than MinRegionSites sites or when A is
// singular (the sites' ratios lie in a plane).
std::vector<double> Discordancy(const std::vector<TRegionSite>& sites);

struct TRegionalAverage {
    double T = 0, T3 = 0, T4 = 0, T5 = 0;
    bool HasT5 = true;
};
// The record-length weighted averages of the ratios.
TRegionalAverage RegionalAverage(const std::vector<TRegionSite>& sites);

struct TSimulationOptions {
    int Sims = 500;
    std::uint64_t Seed = 0;
    int Threads = 0; // 0: every core
};

struct TCandidateFit {
    TRegionalDist Dist;
    double T4 = 0; // t4 of the distribution with the regional t3
    double Z = 0;
    bool Acceptable = false; // |Z| <= 1.64
    std::string Failure;     // the distribution has no member with the regional t3
};

struct TRegionTests {
    std::vector<double> D;
    double DCritical = 0;
    TRegionalAverage Average;
    TKappa Kappa; // the parent of the simulated regions
    bool KappaFallback = false;
    std::string KappaFailure; // why the kappa distribution could not be fitted (GLO used instead)
    double VObs[3] = {0, 0, 0}, VMean[3] = {0, 0, 0}, VSd[3] = {0, 0, 0};
    double H[3] = {0, 0, 0};
    double B4 = 0, Sigma4 = 0;
    std::vector<TCandidateFit> Candidates;
    std::vector<std::string> Warnings;
};

// Acceptably homogeneous below 1, possibly heterogeneous from 1 to 2, definitely heterogeneous from 2.
std::string HeterogeneityVerdict(double h);

// Discordancy, heterogeneity and goodness of fit. Throws ERegionError (too few sites, a site with
// n < 5 or t outside (0, 1), a singular discordancy matrix, fewer than two simulations).
TRegionTests TestRegion(const std::vector<TRegionSite>& sites, const TSimulationOptions& options);

// Exceedance probabilities of the growth-curve table.
extern const std::vector<double> RegionalFrequencies;

struct TQuantileBounds {
    double Estimate = 0, Lower = 0, Upper = 0, Rmse = 0; // Rmse relative to the estimate
};

struct TGrowthResult {
    TRegionalDist Dist;
    double L2 = 0, T3 = 0; // of the regional curve (l1 = 1)
    double Location = 0, Scale = 0, Shape = 0;
    std::vector<TQuantileBounds> Growth;             // at RegionalFrequencies
    std::vector<std::vector<TQuantileBounds>> Sites; // per site, at RegionalFrequencies
    double Level = 0.9;
    int Sims = 0;
    double Correlation = 0;
};

// The regional growth curve of `dist` (index 1, the regional L-CV and L-skewness), the site quantiles
// mean_i q(F), and their error bounds at `level` (central, e.g. 0.9) by simulating the region: every
// site with its record length draws from mean_i q(F), the years of the sites correlated with the
// (equal) correlation `rho` through normal scores; each simulated region is estimated as the real one
// was. The bounds are Q/U and Q/L with L and U the lower and upper quantiles of the simulated
// ratios Q^/Q. Throws ERegionError when the distribution has no member with the regional L-moments or
// when more than 1 % of the simulated regions could not be fitted.
TGrowthResult GrowthCurve(const std::vector<TRegionSite>& sites, TRegionalDist dist, double level, double rho,
                          const TSimulationOptions& options);

} // namespace tarn
