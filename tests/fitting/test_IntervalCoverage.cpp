// A small seeded coverage check per interval construction, so that a construction that stops holding
// its level shows here; the full table with its goal is the benchmark bench/interval_coverage.cpp. The
// bands are generous (a few binomial standard errors at these sample counts) but each side's misses are
// bounded on its own: the symmetric interval's fault was a level that looked right because it missed
// only above.
#include "fitting/IntervalCoverage.h"

#include <gtest/gtest.h>

#include "solvers/RegisterSolvers.h"

using namespace tarn;

namespace {

struct TBand {
    double CoverageMin, CoverageMax, SideMax;
};

void ExpectWithin(const TCoverageTally& t, const TBand& band, const char* what) {
    for (std::size_t k = 0; k < t.Covered.size(); ++k) {
        SCOPED_TRACE(std::string(what) + (k == 0 ? " at P = 1 %" : " at P = 0.1 %"));
        EXPECT_GE(t.Coverage(k), band.CoverageMin);
        EXPECT_LE(t.Coverage(k), band.CoverageMax);
        EXPECT_LE(t.BelowShare(k), band.SideMax);
        EXPECT_LE(t.AboveShare(k), band.SideMax);
    }
}

} // namespace

TEST(IntervalCoverage, AnalyticTwoSidedHoldsItsLevelOnBothSides) {
    TCoverageCase c;
    c.Type = mltP3;
    c.Truth = {1000, 0.5, 2};
    c.Method = TEstimationMethod::Moments;
    c.Analytic = true;
    c.N = 30;
    c.Samples = 400;
    const TCoverageResult r = RunCoverage(c, 27);
    EXPECT_EQ(r.Done + r.Failed, c.Samples);
    EXPECT_LE(r.Failed, c.Samples / 100);
    ExpectWithin(r.First, {0.84, 0.96, 0.11}, "two-sided");
}

TEST(IntervalCoverage, BootstrapBcaHoldsItsLevelOnBothSides) {
    RegisterSolvers();
    TCoverageCase c;
    c.Type = mltGEV;
    c.Truth = {1000, 0.5, 3};
    c.Method = TEstimationMethod::LMoments;
    c.Analytic = false;
    c.N = 30;
    c.Samples = 150;
    c.Replicates = 200;
    const TCoverageResult r = RunCoverage(c, 27, 2);
    EXPECT_EQ(r.Done + r.Failed, c.Samples);
    EXPECT_LE(r.Failed, c.Samples / 50);
    ExpectWithin(r.First, {0.80, 0.97, 0.13}, "BCa");
}

// The result is the same whatever the number of threads: each sample has its own seed.
TEST(IntervalCoverage, RepeatableOnAnyThreads) {
    TCoverageCase c;
    c.Type = mltGumbel;
    c.Truth = {1000, 0.4, 0};
    c.Method = TEstimationMethod::LMoments;
    c.Analytic = false;
    c.N = 30;
    c.Samples = 12;
    c.Replicates = 100;
    const TCoverageResult a = RunCoverage(c, 5, 1), b = RunCoverage(c, 5, 2);
    EXPECT_EQ(a.First.Covered, b.First.Covered);
    EXPECT_EQ(a.First.Above, b.First.Above);
    EXPECT_EQ(a.Second.Below, b.Second.Below);
    EXPECT_EQ(a.Done, b.Done);
}
