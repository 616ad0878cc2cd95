// The confidence band of a fitted curve at any frequency: the analytic band is the analytic interval,
// the band of a bootstrap's replicate curves gives the bootstrap's own intervals at its frequencies, and
// a band belongs to the parameters it was computed for.
#include "statistics/ConfidenceBand.h"

#include <gtest/gtest.h>

#include <random>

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
    TBootstrapSettings settings;
    settings.Replicates = 200;
    settings.Threads = 1;
    settings.Seed = 5;
    const TBootstrapResult r = *Bootstrap(in, settings);
    ASSERT_EQ(static_cast<int>(r.Curves.size()), r.Replicates - r.Failed);

    const TConfidenceBand band =
        TConfidenceBand::FromReplicates(mltP3, kCurve, r.Curves, settings.Level, r.Replicates, r.Failed);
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
    EXPECT_THROW(TConfidenceBand::FromReplicates(mltP3, kCurve, {kCurve}, 0.9, 100, 99), EInvalidArgument);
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
}
