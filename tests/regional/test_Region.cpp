// The regional analysis against the North Cascades region of Hosking and Wallis (1997), as published, and
// against reference values an independent SciPy script computed (reference/make_regional_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "regional/Region.h"
#include "statistics/Estimation.h"
#include "statistics/LMoments.h"

namespace tarn {
namespace {

const std::string kRef = std::string(TARN_SOURCE_DIR) + "/tests/regional/reference/";

std::vector<TRegionSite> Cascades() {
    std::ifstream in(kRef + "cascades.csv");
    std::string line;
    std::getline(in, line);
    std::vector<TRegionSite> sites;
    while (std::getline(in, line)) {
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream s(line);
        TRegionSite site;
        s >> site.Name >> site.N >> site.Mean >> site.T >> site.T3 >> site.T4 >> site.T5;
        sites.push_back(site);
    }
    return sites;
}

// The records of the reference file, by their first word.
std::multimap<std::string, std::vector<std::string>> Reference() {
    std::ifstream in(kRef + "regional_reference.txt");
    std::multimap<std::string, std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string key, w;
        s >> key;
        std::vector<std::string> words;
        while (s >> w)
            words.push_back(w);
        out.emplace(key, words);
    }
    return out;
}

double Num(const std::string& s) {
    return std::stod(s);
}

TEST(RegionReference, FileIsThere) {
    const auto ref = Reference();
    for (const char* key : {"ratios", "average", "discordancy", "kappa", "kappafit", "t4", "growth", "hz"})
        EXPECT_GT(ref.count(key), 0u) << key;
    EXPECT_EQ(Cascades().size(), 19u);
}

TEST(SampleLMomentRatios, MatchTheirDefinitionOverSubsets) {
    for (const auto& [key, w] : Reference()) {
        if (key != "ratios")
            continue;
        const int n = std::stoi(w[1]);
        std::vector<double> x;
        for (int i = 0; i < n; ++i)
            x.push_back(Num(w[7 + i]));
        const TLMomentRatios r = SampleLMomentRatios(x);
        const double got[] = {r.L1, r.T, r.T3, r.T4, r.T5};
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(got[j], Num(w[2 + j]), 1e-12 * std::max(1.0, std::fabs(Num(w[2 + j]))))
                << w[0] << " ratio " << j;
    }
}

TEST(SampleLMomentRatios, RefusesWhatHasNoRatios) {
    const struct {
        std::vector<double> X;
        TEstimationProblem Problem;
    } cases[] = {
        {{1, 2, 3, 4}, TEstimationProblem::TooFewValues},
        {{-5, -1, -2, -3, -4}, TEstimationProblem::MeanNotPositive},
        {{7, 7, 7, 7, 7, 7}, TEstimationProblem::NoSpread},
        {{1, 2, NAN, 4, 5}, TEstimationProblem::Unrepresentable},
    };
    for (const auto& c : cases) {
        try {
            SampleLMomentRatios(c.X);
            ADD_FAILURE() << "accepted " << c.X.size() << " values";
        } catch (const EEstimationError& e) {
            EXPECT_EQ(e.Problem, c.Problem) << e.what();
        }
    }
}

TEST(Discordancy, CascadesAsPublished) {
    const auto sites = Cascades();
    const std::vector<double> D = Discordancy(sites);
    std::map<std::string, double> ref;
    for (const auto& [key, w] : Reference())
        if (key == "discordancy")
            ref[w[0]] = Num(w[1]);
    ASSERT_EQ(ref.size(), sites.size());
    double sum = 0;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        EXPECT_NEAR(D[i], ref[sites[i].Name], 1e-10) << sites[i].Name;
        sum += D[i];
    }
    // The D_i of a region add up to its number of sites.
    EXPECT_NEAR(sum, 19.0, 1e-10);
    EXPECT_EQ(DiscordancyCritical(19), 3.0);
}

TEST(Discordancy, CriticalValuesBySize) {
    const std::pair<int, double> table[] = {{5, 1.333},  {6, 1.648}, {7, 1.917}, {10, 2.491},
                                            {14, 2.971}, {15, 3.0},  {200, 3.0}};
    for (const auto& [n, v] : table)
        EXPECT_EQ(DiscordancyCritical(n), v) << n;
    EXPECT_THROW(DiscordancyCritical(4), ERegionError);
}

TEST(RegionalAverage, WeightsByRecordLength) {
    const TRegionalAverage a = RegionalAverage(Cascades());
    const auto w = Reference().find("average")->second;
    EXPECT_NEAR(a.T, Num(w[0]), 1e-15);
    EXPECT_NEAR(a.T3, Num(w[1]), 1e-15);
    EXPECT_NEAR(a.T4, Num(w[2]), 1e-15);
    EXPECT_NEAR(a.T5, Num(w[3]), 1e-15);
}

TEST(Kappa, RatiosMatchQuadratureOfScipysKappa) {
    for (const auto& [key, w] : Reference()) {
        if (key != "kappa")
            continue;
        const auto r = KappaRatios(Num(w[0]), Num(w[1]));
        ASSERT_TRUE(r) << w[0] << " " << w[1];
        EXPECT_NEAR(r->T3, Num(w[2]), 1e-8) << "k " << w[0] << " h " << w[1];
        EXPECT_NEAR(r->T4, Num(w[3]), 1e-8) << "k " << w[0] << " h " << w[1];
    }
}

TEST(Kappa, FitToTheCascadesAverage) {
    const TRegionalAverage a = RegionalAverage(Cascades());
    const TKappaFit fit = FitKappa(1, a.T, a.T3, a.T4);
    ASSERT_TRUE(fit.Kappa) << fit.Failure;
    const auto w = Reference().find("kappafit")->second;
    EXPECT_NEAR(fit.Kappa->Xi, Num(w[0]), 1e-7);
    EXPECT_NEAR(fit.Kappa->Alpha, Num(w[1]), 1e-7);
    EXPECT_NEAR(fit.Kappa->K, Num(w[2]), 1e-6);
    EXPECT_NEAR(fit.Kappa->H, Num(w[3]), 1e-6);
}

TEST(Kappa, NoFitAboveTheLogisticLine) {
    // t4 above (1 + 5 t3²) / 6 belongs to no kappa distribution of h >= -1.
    const TKappaFit fit = FitKappa(1, 0.2, 0.1, 0.3);
    EXPECT_FALSE(fit.Kappa);
    EXPECT_NE(fit.Failure.find("logistic"), std::string::npos) << fit.Failure;
}

TEST(Kappa, QuantileLimitsAreContinuous) {
    // The k = 0 and h = 0 forms of the quantile function join the general one.
    for (double F : {0.01, 0.3, 0.9, 0.999}) {
        const TKappa a{0, 1, 0, 0.3}, b{0, 1, 1e-9, 0.3}, c{0, 1, 0.2, 0}, d{0, 1, 0.2, 1e-10};
        EXPECT_NEAR(a.Quantile(F), b.Quantile(F), 1e-7) << F;
        EXPECT_NEAR(c.Quantile(F), d.Quantile(F), 1e-7) << F;
    }
}

TEST(RegionalDistributions, T4MatchesScipy) {
    for (const auto& [key, w] : Reference()) {
        if (key != "t4")
            continue;
        const auto d = RegionalDistFromName(w[0]);
        ASSERT_TRUE(d) << w[0];
        // The program's GEV curves end at |Cs| = 100, t3 = 0.39968: beyond, the distribution has no member.
        if (*d == TRegionalDist::Gev && Num(w[1]) > 0.3997) {
            EXPECT_THROW(RegionalDistT4(*d, Num(w[1])), EInvalidArgument);
            continue;
        }
        // SciPy's quadrature of the heavier tails is the less accurate side, to about 1e-9.
        EXPECT_NEAR(RegionalDistT4(*d, Num(w[1])), Num(w[2]), 3e-9) << w[0] << " t3 " << w[1];
    }
}

TEST(RegionalDistributions, TwoParameterPointsAreTheTextbookValues) {
    // Exact ratios: normal t4 = 30 atan(sqrt 2) / pi - 9, Gumbel t3 = 2 log2 3 - 3 and t4 = 16 - 10 log2 3,
    // logistic t4 = 1/6, exponential (1/3, 1/6), uniform (0, 0).
    const struct {
        const char* Letter;
        double T3, T4;
    } expected[] = {{"E", 1.0 / 3, 1.0 / 6},
                    {"G", 2 * std::log2(3.0) - 3, 16 - 10 * std::log2(3.0)},
                    {"L", 0, 1.0 / 6},
                    {"N", 0, 30 * std::atan(std::sqrt(2.0)) / M_PI - 9},
                    {"U", 0, 0}};
    const auto points = TwoParameterRatioPoints();
    ASSERT_EQ(points.size(), std::size(expected));
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_STREQ(points[i].Letter, expected[i].Letter);
        EXPECT_NEAR(points[i].T3, expected[i].T3, 1e-15) << points[i].Name;
        EXPECT_NEAR(points[i].T4, expected[i].T4, 1e-9) << points[i].Name;
    }
    // The lower bound of t4: -1/4 at t3 = 0, 1 at t3 = 1 (the two-point distributions).
    EXPECT_DOUBLE_EQ(RegionalT4LowerBound(0), -0.25);
    EXPECT_DOUBLE_EQ(RegionalT4LowerBound(1), 1);
}

TEST(RegionalDistributions, GrowthCurvesMatchScipy) {
    const TRegionalAverage a = RegionalAverage(Cascades());
    for (const auto& [key, w] : Reference()) {
        if (key != "growth")
            continue;
        const TRegionalCurve c(*RegionalDistFromName(w[0]), 1, a.T, a.T3);
        EXPECT_NEAR(c.Quantile(Num(w[1])), Num(w[2]), 5e-8) << w[0] << " P " << w[1];
    }
}

TEST(RegionalDistributions, NamesRoundTrip) {
    for (TRegionalDist d : AllRegionalDists)
        EXPECT_EQ(RegionalDistFromName(RegionalDistName(d)), d);
    EXPECT_EQ(RegionalDistFromName("ln3"), TRegionalDist::Gno);
    EXPECT_FALSE(RegionalDistFromName("gumbel"));
}

TSimulationOptions Sims(int n, int threads = 2, std::uint64_t seed = 1) {
    TSimulationOptions o;
    o.Sims = n;
    o.Threads = threads;
    o.Seed = seed;
    return o;
}

TEST(TestRegion, CascadesAgreesWithAnIndependentSimulation) {
    const TRegionTests r = TestRegion(Cascades(), Sims(500));
    const auto w = Reference().find("hz")->second;
    // Monte Carlo error: the reference used 4000 regions, this run 500. The spread of H between runs of
    // 500 is about 0.05 to 0.1 here.
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(r.H[j], Num(w[j]), 0.3) << "H" << j + 1;
    EXPECT_NEAR(r.B4, Num(w[3]), 0.003);
    EXPECT_NEAR(r.Sigma4, Num(w[4]), 0.1 * Num(w[4]));
    EXPECT_FALSE(r.KappaFallback);
    // The Cascades region is homogeneous and its t4 lies near the GNO, GEV and PE3 curves, far from GPA.
    EXPECT_LT(r.H[0], 1.0);
    ASSERT_EQ(r.Candidates.size(), 5u);
    for (const auto& c : r.Candidates) {
        EXPECT_TRUE(c.Failure.empty()) << c.Failure;
        EXPECT_NEAR(c.Z, (c.T4 - r.Average.T4 + r.B4) / r.Sigma4, 1e-12);
        EXPECT_EQ(c.Acceptable, std::fabs(c.Z) <= 1.64);
    }
    EXPECT_FALSE(r.Candidates[4].Acceptable); // GPA
}

TEST(TestRegion, ResultsDoNotDependOnThreads) {
    const auto sites = Cascades();
    const TRegionTests one = TestRegion(sites, Sims(120, 1)), two = TestRegion(sites, Sims(120, 2)),
                       four = TestRegion(sites, Sims(120, 4));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(one.H[j], two.H[j]);
        EXPECT_EQ(one.H[j], four.H[j]);
    }
    EXPECT_EQ(one.Sigma4, two.Sigma4);
    EXPECT_EQ(one.B4, four.B4);
    const TRegionTests other = TestRegion(sites, Sims(120, 2, 2));
    EXPECT_NE(one.H[0], other.H[0]); // the seed matters
}

TEST(TestRegion, HeterogeneousRegionIsFlagged) {
    auto sites = Cascades();
    for (std::size_t i = 0; i < sites.size(); i += 2)
        sites[i].T *= 1.8; // half the sites twice as variable
    const TRegionTests r = TestRegion(sites, Sims(100));
    EXPECT_GE(r.H[0], 2.0);
    EXPECT_EQ(HeterogeneityVerdict(r.H[0]), "definitely heterogeneous");
    EXPECT_EQ(HeterogeneityVerdict(0.99), "acceptably homogeneous");
    EXPECT_EQ(HeterogeneityVerdict(1.0), "possibly heterogeneous");
    EXPECT_EQ(HeterogeneityVerdict(2.0), "definitely heterogeneous");
}

TEST(TestRegion, FallsBackOnTheLogisticAboveItsLine) {
    auto sites = Cascades();
    for (auto& s : sites)
        s.T4 += 0.06; // regional t4 about 0.20, above the logistic line (0.167 at t3 = 0.02)
    const TRegionTests r = TestRegion(sites, Sims(50));
    EXPECT_TRUE(r.KappaFallback);
    EXPECT_EQ(r.Kappa.H, -1);
    EXPECT_FALSE(r.Warnings.empty());
}

TEST(TestRegion, SmallRegionsWarnAndTooSmallOnesAreRefused) {
    auto sites = Cascades();
    sites.resize(6);
    const TRegionTests r = TestRegion(sites, Sims(20));
    EXPECT_EQ(r.DCritical, 1.648);
    ASSERT_FALSE(r.Warnings.empty());
    EXPECT_NE(r.Warnings[0].find("reduced"), std::string::npos);

    struct Case {
        const char* What;
        std::vector<TRegionSite> Sites;
        const char* Message;
    };
    auto four = Cascades();
    four.resize(4);
    auto shortSite = Cascades();
    shortSite[3].N = 4;
    auto same = Cascades();
    same.resize(6);
    for (auto& s : same)
        s.T = same[0].T, s.T3 = same[0].T3, s.T4 = same[0].T4;
    auto badT = Cascades();
    badT[2].T = 0;
    const Case cases[] = {{"four sites", four, "at least 5 sites"},
                          {"a short site", shortSite, "site 351897: 4 values"},
                          {"identical sites", same, "lie in a plane"},
                          {"no L-CV", badT, "site 351862"}};
    for (const auto& c : cases) {
        try {
            TestRegion(c.Sites, Sims(20));
            ADD_FAILURE() << c.What << " accepted";
        } catch (const ERegionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.What << ": " << e.what();
        }
    }
}

TEST(GrowthCurve, BoundsEncloseTheEstimateAndWidenWithCorrelation) {
    const auto sites = Cascades();
    const TGrowthResult g = GrowthCurve(sites, TRegionalDist::Gev, 0.9, 0, Sims(200));
    const TGrowthResult c = GrowthCurve(sites, TRegionalDist::Gev, 0.9, 0.6, Sims(200));
    const TRegionalAverage a = RegionalAverage(sites);
    const TRegionalCurve curve(TRegionalDist::Gev, 1, a.T, a.T3);
    ASSERT_EQ(g.Growth.size(), RegionalFrequencies.size());
    for (std::size_t f = 0; f < RegionalFrequencies.size(); ++f) {
        const auto& b = g.Growth[f];
        EXPECT_EQ(b.Estimate, curve.Quantile(RegionalFrequencies[f]));
        EXPECT_LT(b.Lower, b.Estimate);
        EXPECT_GT(b.Upper, b.Estimate);
        for (std::size_t i = 0; i < sites.size(); ++i) {
            EXPECT_DOUBLE_EQ(g.Sites[i][f].Estimate, sites[i].Mean * b.Estimate);
            // A site's own mean is uncertain too: its bounds are wider than the growth curve's.
            EXPECT_GT(g.Sites[i][f].Rmse, b.Rmse);
        }
    }
    // Intersite correlation leaves fewer independent values in the region: the 1 % growth factor
    // is less certain.
    const std::size_t p1 = 2; // P = 0.01
    ASSERT_EQ(RegionalFrequencies[p1], 0.01);
    EXPECT_GT(c.Growth[p1].Rmse, 1.3 * g.Growth[p1].Rmse);
    // At the median and below the growth factor hardly moves; at 0.1 % it moves most.
    EXPECT_GT(g.Growth[0].Rmse, g.Growth[11].Rmse);
}

TEST(GrowthCurve, ResultsDoNotDependOnThreads) {
    const auto sites = Cascades();
    for (TRegionalDist d : AllRegionalDists) {
        const TGrowthResult a = GrowthCurve(sites, d, 0.9, 0.3, Sims(40, 1)),
                            b = GrowthCurve(sites, d, 0.9, 0.3, Sims(40, 2));
        for (std::size_t f = 0; f < a.Growth.size(); ++f) {
            EXPECT_EQ(a.Growth[f].Lower, b.Growth[f].Lower) << RegionalDistName(d);
            EXPECT_EQ(a.Sites[5][f].Upper, b.Sites[5][f].Upper) << RegionalDistName(d);
        }
    }
}

TEST(GrowthCurve, RefusesWhatItCannotBound) {
    const auto sites = Cascades();
    EXPECT_THROW(GrowthCurve(sites, TRegionalDist::Gev, 1.0, 0, Sims(50)), ERegionError);
    EXPECT_THROW(GrowthCurve(sites, TRegionalDist::Gev, 0.9, 1.0, Sims(50)), ERegionError);
    EXPECT_THROW(GrowthCurve(sites, TRegionalDist::Gev, 0.9, 0, Sims(5)), ERegionError);
}

TEST(SiteFromValues, RatiosOfTheSeries) {
    const std::vector<double> x = {3.1, 7.4, 2.2, 9.8, 5.5, 4.0, 6.6};
    const TRegionSite s = SiteFromValues("a", x);
    const TLMomentRatios r = SampleLMomentRatios(x);
    EXPECT_EQ(s.N, 7);
    EXPECT_EQ(s.Mean, r.L1);
    EXPECT_EQ(s.T4, r.T4);
}

} // namespace
} // namespace tarn
