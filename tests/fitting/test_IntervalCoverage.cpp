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

// Gumbel by moments, n = 30: the two-sided interval holds its level on both sides (1000 samples gave
// 0.903, misses 0.021 below and 0.076 above at P = 1 %), where the symmetric one misses above twice as
// often as below the nominal share. P-III by moments at n = 30 does not yet: its misses all fall
// above (0.15; see the README's coverage table), a bias of the moment skewness at short records.
TEST(IntervalCoverage, AnalyticTwoSidedHoldsItsLevelOnBothSides) {
    TCoverageCase c;
    c.Type = mltGumbel;
    c.Truth = {1000, 0.4, 0};
    c.Method = TEstimationMethod::Moments;
    c.Analytic = true;
    c.N = 30;
    c.Samples = 400;
    const TCoverageResult r = RunCoverage(c, 27);
    EXPECT_EQ(r.Done, c.Samples);
    ExpectWithin(r.First, {0.85, 0.95, 0.11}, "two-sided");
}

// P-III by L-moments, n = 30: the BCa interval misses on both sides (150 samples of 200 replicates gave
// 0.873, 0.047 below and 0.080 above at P = 1 %), where the percentile interval's misses lean above.
TEST(IntervalCoverage, BootstrapBcaHoldsItsLevelOnBothSides) {
    RegisterSolvers();
    TCoverageCase c;
    c.Type = mltP3;
    c.Truth = {1000, 0.5, 2};
    c.Method = TEstimationMethod::LMoments;
    c.Analytic = false;
    c.N = 30;
    c.Samples = 150;
    c.Replicates = 200;
    const TCoverageResult r = RunCoverage(c, 27, 2);
    EXPECT_EQ(r.Done, c.Samples);
    ExpectWithin(r.First, {0.80, 0.96, 0.13}, "BCa");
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
