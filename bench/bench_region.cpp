// The regional analysis's speed goal: a region of 19 sites of 50 to 100 years, 1000 simulated regions,
// heterogeneity and goodness of fit in well under a second on two cores. The error bounds of the growth
// curve simulate the region again and are measured beside it (GEV, the fastest quantile function, and
// PE3, whose gamma quantiles are the slowest).
// The H/Z simulations keep only a few sums per block of 25 regions, so their memory does not grow with
// the number of simulations in any way a user would notice (48 bytes per block); the error bounds keep
// the simulated ratios of every quantile, which their percentiles need.
// Wall-clock times (UseRealTime), the figure a user waits for.
//
//   build/bin/bench_region
#include <benchmark/benchmark.h>

#include <random>

#include "regional/Region.h"

using namespace tarn;

namespace {

std::vector<TRegionSite> Region() {
    // Record lengths 50 to 100 and ratios spread as in a homogeneous rainfall region.
    std::mt19937_64 rng(33);
    std::uniform_int_distribution<int> n(50, 100);
    std::normal_distribution<double> t(0.11, 0.01), t3(0.03, 0.04), t4(0.14, 0.025);
    std::vector<TRegionSite> sites;
    for (int i = 0; i < 19; ++i) {
        TRegionSite s;
        s.Name = "site" + std::to_string(i + 1);
        s.N = n(rng);
        s.Mean = 50;
        s.T = t(rng);
        s.T3 = t3(rng);
        s.T4 = t4(rng);
        sites.push_back(s);
    }
    return sites;
}

void BM_TestRegion(benchmark::State& state) {
    const auto sites = Region();
    TSimulationOptions o;
    o.Sims = static_cast<int>(state.range(0));
    o.Threads = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(TestRegion(sites, o));
}
BENCHMARK(BM_TestRegion)
    ->Args({1000, 2})
    ->Args({1000, 1})
    ->Args({10000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GrowthBounds(benchmark::State& state) {
    const auto sites = Region();
    TSimulationOptions o;
    o.Sims = 1000;
    o.Threads = 2;
    const TRegionalDist d = state.range(0) == 0 ? TRegionalDist::Gev : TRegionalDist::Pe3;
    for (auto _ : state)
        benchmark::DoNotOptimize(GrowthCurve(sites, d, 0.9, 0, o));
}
BENCHMARK(BM_GrowthBounds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
