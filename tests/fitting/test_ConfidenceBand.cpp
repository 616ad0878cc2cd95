// The confidence band of a fitted curve at any frequency: the analytic band is the analytic interval,
// the band of a bootstrap's replicate curves gives the bootstrap's own intervals at its frequencies, and
// a band belongs to the parameters it was computed for.
#include "statistics/ConfidenceBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "fitting/Bootstrap.h"

using namespace tarn;

namespace {

constexpr TCurveParams kCurve{1000, 0.5, 2.5};

TObservedSeries Sample(int n) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0.001, 0.999);
    TObservedSeries s;
    for (int i = 0; i < n; ++i)
        s.Values.push_back({DesignValue(mltP3, u(rng), kCurve.Ex, kCurve.Cv, kCurve.Cs_Cv), ""});
    return s;
}

} // namespace

TEST(ConfidenceBand, AnalyticBandIsTheAnalyticIntervalAtAnyFrequency) {
    const TConfidenceBand band = TConfidenceBand::Analytic(mltP3, kCurve, 40, 0.9);
    for (double P : {0.0001, 0.0123, 0.5, 0.987}) {
        const TDesignInterval expected = AnalyticInterval(mltP3, kCurve, P, 40, 0.9);
        const TDesignInterval got = band.At(P);
        EXPECT_EQ(got.Xp, expected.Xp) << P;
        EXPECT_EQ(got.Lower, expected.Lower) << P;
        EXPECT_EQ(got.Upper, expected.Upper) << P;
    }
    EXPECT_EQ(band.Method(), TBandMethod::Analytic);
    EXPECT_EQ(band.SampleSize(), 40);
}

TEST(ConfidenceBand, AnalyticBandRefusesWhatTheFormulasRefuse) {
    EXPECT_THROW(TConfidenceBand::Analytic(mltP3, kCurve, 40, 1.0), ESettingError);
    EXPECT_THROW(TConfidenceBand::Analytic(mltP3, kCurve, 2, 0.9), EInputError);     // too short for a skew
    EXPECT_THROW(TConfidenceBand::Analytic(mltGEV, kCurve, 40, 0.9), ESettingError); // no formula
}

TEST(ConfidenceBand, ReplicateBandGivesTheBootstrapIntervalsAndInterpolatesNothing) {
    TBootstrapInput in;
    in.Series = Sample(30);
    in.Type = mltP3;
    in.Curve = kCurve;
    in.Estimator.Method = TEstimationMethod::LMoments;
    in.Frequencies = {0.001, 0.02, 0.5, 0.95};
    for (TBootstrapConstruction construction :
         {TBootstrapConstruction::BCa, TBootstrapConstruction::Percentile}) {
        SCOPED_TRACE(BootstrapConstructionName(construction));
        TBootstrapSettings settings;
        settings.Replicates = 200;
        settings.Threads = 1;
        settings.Seed = 5;
        settings.Construction = construction;
        const TBootstrapResult r = *Bootstrap(in, settings);
        ASSERT_EQ(static_cast<int>(r.Curves.size()), r.Replicates - r.Failed);
        // The jackknife runs for BCa only: one estimate per value.
        EXPECT_EQ(r.JackknifeCurves.size(),
                  construction == TBootstrapConstruction::BCa ? in.Series.Values.size() : 0u);

        const TConfidenceBand band =
            TConfidenceBand::FromReplicates(mltP3, kCurve, r.Curves, settings.Level, r.Replicates, r.Failed,
                                            r.Construction, r.JackknifeCurves);
        for (const TDesignInterval& d : r.Intervals) {
            const TDesignInterval got = band.At(d.P);
            EXPECT_EQ(got.Xp, d.Xp) << d.P;
            EXPECT_EQ(got.SE, d.SE) << d.P;
            EXPECT_EQ(got.Lower, d.Lower) << d.P;
            EXPECT_EQ(got.Upper, d.Upper) << d.P;
        }
        // Between the bootstrap's frequencies the limits come from the replicate curves themselves.
        const TDesignInterval mid = band.At(0.01);
        EXPECT_LT(mid.Lower, mid.Xp);
        EXPECT_GT(mid.Upper, mid.Xp);
        EXPECT_LT(mid.Upper, band.At(0.001).Upper);
        EXPECT_GT(mid.Upper, band.At(0.02).Upper);
    }
    EXPECT_THROW(TConfidenceBand::FromReplicates(mltP3, kCurve, {kCurve}, 0.9, 100, 99), EInvalidArgument);
}

// The BCa limits against reference/bca_reference.txt (SciPy's normal distribution and NumPy's
// percentiles, from the same values, estimate and jackknife).
TEST(ConfidenceBand, BcaLimitsAgainstTheReference) {
    std::ifstream in(TARN_SOURCE_DIR "/tests/statistics/reference/bca_reference.txt");
    ASSERT_TRUE(in);
    struct TCase {
        double Level = 0, Estimate = 0, Lower = 0, Upper = 0;
        std::vector<double> Values, Jackknife;
    };
    std::map<std::string, TCase> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        TCase& c = cases[name];
        if (kind == "case") {
            words >> c.Level >> c.Estimate >> c.Lower >> c.Upper;
        } else {
            std::vector<double>& to = kind == "values" ? c.Values : c.Jackknife;
            for (double v; words >> v;)
                to.push_back(v);
        }
    }
    ASSERT_EQ(cases.size(), 3u);
    for (auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        std::vector<double> values = c.Values;
        const TSampledSpread s = BcaSpread(values, c.Estimate, c.Jackknife, c.Level);
        const double scale = std::fabs(c.Upper - c.Lower);
        EXPECT_NEAR(s.Lower, c.Lower, 1e-12 * scale);
        EXPECT_NEAR(s.Upper, c.Upper, 1e-12 * scale);
        // Same values, same standard deviation as the percentile spread.
        std::vector<double> again = c.Values;
        EXPECT_EQ(s.SE, SampledSpread(again, c.Level).SE);
    }
}

// With no bias (the estimate at the median) and no acceleration (a symmetric jackknife) the BCa limits
// are the percentile ones; an estimate beyond every sampled value takes the extreme order statistics
// rather than an infinite bias correction.
TEST(ConfidenceBand, BcaReducesToPercentileAndStaysFinite) {
    std::vector<double> values;
    for (int i = 0; i <= 100; ++i)
        values.push_back(i);
    const std::vector<double> symmetric = {-2, -1, 0, 1, 2};
    std::vector<double> a = values, b = values;
    const TSampledSpread bca = BcaSpread(a, 50, symmetric, 0.9);
    const TSampledSpread pct = SampledSpread(b, 0.9);
    EXPECT_NEAR(bca.Lower, pct.Lower, 1e-9);
    EXPECT_NEAR(bca.Upper, pct.Upper, 1e-9);
    std::vector<double> c = values;
    const TSampledSpread far = BcaSpread(c, 1e6, symmetric, 0.9);
    EXPECT_TRUE(std::isfinite(far.Lower) && std::isfinite(far.Upper));
    EXPECT_GE(far.Lower, 0);
    EXPECT_LE(far.Upper, 100);
    EXPECT_GT(far.Lower, pct.Lower); // the bias correction moves both limits up
}

TEST(ConfidenceBand, BelongsToTheParametersItWasComputedFor) {
    const TConfidenceBand band = TConfidenceBand::Analytic(mltP3, kCurve, 40, 0.9);
    EXPECT_TRUE(band.Fits(mltP3, kCurve));
    EXPECT_FALSE(band.Fits(mltP3, {1000, 0.5, 2.6}));
    EXPECT_FALSE(band.Fits(mltLogP3, kCurve));
}

TEST(ConfidenceBand, SampledSpreadIsStandardDeviationAndPercentiles) {
    std::vector<double> v = {5, 1, 4, 2, 3}; // sorted 1..5, mean 3, sum of squares 10
    const TSampledSpread s = SampledSpread(v, 0.5);
    EXPECT_DOUBLE_EQ(s.SE, std::sqrt(10.0 / 4));
    EXPECT_DOUBLE_EQ(s.Lower, 2.0); // 25 % of the way: order statistic 1 (0-based)
    EXPECT_DOUBLE_EQ(s.Upper, 4.0);
    std::vector<double> one = {1};
    EXPECT_THROW(SampledSpread(one, 0.9), EInvalidArgument);
}

TEST(ConfidenceBand, MethodNames) {
    TBandMethod m = TBandMethod::Analytic;
    EXPECT_TRUE(BandMethodFromName("Bootstrap", m));
    EXPECT_EQ(m, TBandMethod::Bootstrap);
    EXPECT_TRUE(BandMethodFromName("analytic", m));
    EXPECT_EQ(m, TBandMethod::Analytic);
    EXPECT_FALSE(BandMethodFromName("jackknife", m));
    EXPECT_EQ(m, TBandMethod::Analytic);
    // The constructions by the names the command line takes.
    TAnalyticConstruction ac = TAnalyticConstruction::TwoSided;
    EXPECT_TRUE(AnalyticConstructionFromName("Symmetric", ac));
    EXPECT_EQ(ac, TAnalyticConstruction::Symmetric);
    EXPECT_TRUE(AnalyticConstructionFromName("analytic", ac));
    EXPECT_EQ(ac, TAnalyticConstruction::TwoSided);
    EXPECT_FALSE(AnalyticConstructionFromName("bootstrap", ac));
    TBootstrapConstruction bc = TBootstrapConstruction::BCa;
    EXPECT_TRUE(BootstrapConstructionFromName("percentile", bc));
    EXPECT_EQ(bc, TBootstrapConstruction::Percentile);
    EXPECT_TRUE(BootstrapConstructionFromName("bootstrap", bc));
    EXPECT_EQ(bc, TBootstrapConstruction::BCa);
    EXPECT_FALSE(BootstrapConstructionFromName("analytic", bc));
}
