// The bootstrap's two speed goals on a 50-value Pearson III series (Ex 1800, Cv 0.55, Cs/Cv 3, drawn
// with a fixed seed):
//   - 1000 replicates of the L-moment estimate on every core, in under a second;
//   - 1000 replicates of the default optimiser fit (TNSDESolver, population 30, 100 generations, least
//     squares) in less time than 250 single default fits of the same series measured in the same run.
// Wall-clock times (UseRealTime), one iteration each: the figures are the ones a user waits for.
// The replicates of the optimiser share the standard quantiles at their (common) plotting frequencies,
// so a replicate costs less than a single fit; the goal also needs the two cores free. On a loaded
// machine the one-thread run tells more: it meets the goal on two free cores when it takes less than
// twice the 250 single fits.
//
//   build/bin/bench_bootstrap
//   build/bin/bench_bootstrap --benchmark_filter=LMoments
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "fitting/Bootstrap.h"
#include "fitting/FitDescription.h"
#include "solvers/RegisterSolvers.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/Estimation.h"

using namespace tarn;

namespace {

constexpr TCurveParams kCurve{1800, 0.55, 3};

TObservedSeries Series() {
    std::mt19937_64 rng(1971);
    std::uniform_real_distribution<double> u(0.0005, 0.9995);
    TObservedSeries s;
    for (int i = 0; i < 50; ++i)
        s.Values.push_back({MatchLineP2Xp(mltP3, u(rng), kCurve.Ex, kCurve.Cv, kCurve.Cs_Cv), ""});
    return s;
}

TBootstrapInput Input(std::optional<TEstimationMethod> method) {
    TBootstrapInput in;
    in.Series = Series();
    in.Type = mltP3;
    const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(in.Series, mltP3);
    in.Estimator.Method = method;
    in.Estimator.Fit = DescribeFit(sample, TFitChoices{});
    if (method) {
        in.Curve = Estimate(mltP3, *method, sample);
    } else {
        in.Estimator.Fit.Seed = 1;
        in.Curve = FitCurve(in.Estimator.Fit).Params;
    }
    in.Frequencies.assign(StdFrequencies.begin(), StdFrequencies.end());
    return in;
}

void Replicates(benchmark::State& state, std::optional<TEstimationMethod> method, int threadCount = 0) {
    RegisterSolvers();
    const TBootstrapInput in = Input(method);
    TBootstrapSettings settings;
    settings.Replicates = 1000;
    settings.Seed = 1;
    settings.Threads = threadCount;
    int failed = 0, threads = 0;
    for (auto _ : state) {
        const auto r = Bootstrap(in, settings);
        failed = r->Failed;
        threads = r->Threads;
    }
    state.counters["failed"] = failed;
    state.counters["threads"] = threads;
}

void BM_Bootstrap1000LMoments(benchmark::State& state) {
    Replicates(state, TEstimationMethod::LMoments);
}
void BM_Bootstrap1000Optimiser(benchmark::State& state) {
    Replicates(state, std::nullopt);
}
void BM_Bootstrap1000OptimiserOneThread(benchmark::State& state) {
    Replicates(state, std::nullopt, 1);
}

// The yardstick of the optimiser goal: 250 single default fits of the same series, one after another.
void BM_SingleFits250(benchmark::State& state) {
    RegisterSolvers();
    TFitDescription fit = Input(TEstimationMethod::LMoments).Estimator.Fit;
    std::uint64_t seed = 0;
    for (auto _ : state)
        for (int k = 0; k < 250; ++k) {
            fit.Seed = ++seed;
            benchmark::DoNotOptimize(FitCurve(fit).Objective);
        }
}

BENCHMARK(BM_Bootstrap1000LMoments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SingleFits250)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Bootstrap1000Optimiser)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Bootstrap1000OptimiserOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
