// The default fit of the desktop program (TNSDESolver, Pearson III, least squares, population 30,
// 100 generations) on synthetic annual series of 20, 50 and 200 values, with the remembered quantiles
// and fitness values and without them; and the Pearson III design value against Boost.Math's gamma
// quantile.
//
//   build/bin/bench_fit                      all of it
//   build/bin/bench_fit --benchmark_filter=DefaultFit/50
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include <boost/math/special_functions/gamma.hpp>

#include "fitting/FitDescription.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/RegisterSolvers.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/MathLib.h"

using namespace tarn;

namespace {

// n annual peaks drawn from a Pearson III population (Ex 1800, Cv 0.55, Cs/Cv 3) with a fixed seed,
// turned into plotting points as the source-series dialog does.
TFitDescription Problem(int n) {
    std::mt19937_64 rng(1971);
    std::uniform_real_distribution<double> u(0.0005, 0.9995);
    TObservedSeries series;
    for (int i = 0; i < n; ++i) // whole values, as annual peaks are usually given
        series.Values.push_back(
            {std::nearbyint(MatchLineP2Xp(mltP3, u(rng), 1800, 0.55, 3)), std::to_string(1900 + i)});
    return DescribeFit(CalcEmpiricalFrequency(series, mltP3), TFitChoices{});
}

void Fit(benchmark::State& state, bool caching) {
    RegisterSolvers();
    TFitDescription fit = Problem(static_cast<int>(state.range(0)));
    std::int64_t evaluations = 0, quantileVectors = 0, fits = 0;
    std::uint64_t seed = 0;
    TFitHooks hooks;
    for (auto _ : state) {
        fit.Seed = ++seed;
        TFitFrequencyCurveProblemPtr used;
        hooks.OnReady = [&](const TFitFrequencyCurveProblemPtr& problem, const ISolverPtr&) {
            problem->SetCaching(caching);
            used = problem;
        };
        const TFitResult result = FitCurve(fit, hooks);
        benchmark::DoNotOptimize(result.Objective);
        evaluations += result.Evaluations;
        quantileVectors += used->QuantileVectorsComputed();
        ++fits;
    }
    state.counters["fits/s"] = benchmark::Counter(static_cast<double>(fits), benchmark::Counter::kIsRate);
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
    state.counters["quantile vectors/fit"] =
        static_cast<double>(quantileVectors) / std::max<std::int64_t>(fits, 1);
}

void BM_DefaultFit(benchmark::State& state) {
    Fit(state, true);
}
void BM_DefaultFitPlain(benchmark::State& state) {
    Fit(state, false);
}
BENCHMARK(BM_DefaultFit)->Arg(20)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultFitPlain)->Arg(20)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The Pearson III design value of our kernels against the same formula on Boost.Math's gamma quantile
// (double precision throughout), over 23 frequencies and a spread of shapes; the counter "ratio" is
// our time over Boost's.
void BM_P3DesignValueVsBoost(benchmark::State& state) {
    using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
    std::vector<std::array<double, 3>> cases; // Ex, Cv, Cs/Cv
    for (double cv : {0.1, 0.3, 0.5, 0.8, 1.2})
        for (double r : {2.0, 2.5, 3.0, 4.0, 6.0})
            cases.push_back({1000, cv, r});
    double ours = 0, boost = 0, sink = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (const auto& c : cases)
            for (double P : StdFrequencies)
                sink += MatchLineP2Xp(mltP3, P, c[0], c[1], c[2]);
        auto t1 = std::chrono::steady_clock::now();
        for (const auto& c : cases)
            for (double P : StdFrequencies) {
                const double Cs = c[2] * c[1];
                const double alpha = 4 / (Cs * Cs), scale = c[0] * c[1] * Cs / 2,
                             a0 = c[0] * (1 - 2 * c[1] / Cs);
                sink += a0 + scale * boost::math::gamma_p_inv(alpha, 1 - P, Policy());
            }
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
        boost += std::chrono::duration<double, std::nano>(t2 - t1).count();
        calls += static_cast<std::int64_t>(cases.size() * StdFrequencies.size());
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ours ns/call"] = ours / std::max<std::int64_t>(calls, 1);
    state.counters["boost ns/call"] = boost / std::max<std::int64_t>(calls, 1);
    state.counters["ratio"] = ours / boost;
}
BENCHMARK(BM_P3DesignValueVsBoost)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
