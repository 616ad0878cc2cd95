// The bootstrap's speed goals on a 50-value Pearson III series (Ex 1800, Cv 0.55, Cs/Cv 3, drawn
// with a fixed seed), measured side by side in one run and printed after the figures with the goal and
// whether this run met it:
//   - 1,000 replicates of the L-moment estimate on every core, in under a second;
//   - 1,000 replicates of the default optimiser fit (TNSDESolver, population 30, 100 generations, least
//     squares) on 2 threads in under 2 s, which on the 2-core machine the goal was set on is the time
//     of fewer than 110 single default fits of the same series on the exact quantile route, as fits
//     then ran, measured in the same run (250 of them are timed one after another). The ratio to
//     that fit is the figure to compare across machines and loads; the fit as it runs now (on the
//     skewness grid) is timed beside it. The run on every core is printed for information: a machine with
//     more cores than the goal's says nothing about it.
// Wall-clock times (UseRealTime), one iteration each: the figures are the ones a user waits for. On a
// loaded machine the one-thread run tells more: on two free cores the replicates take about half of it.
//
//   build/bin/bench_bootstrap
//   build/bin/bench_bootstrap --benchmark_filter=LMoments
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>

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
void BM_Bootstrap1000OptimiserTwoThreads(benchmark::State& state) {
    Replicates(state, std::nullopt, 2);
}
void BM_Bootstrap1000OptimiserOneThread(benchmark::State& state) {
    Replicates(state, std::nullopt, 1);
}

// 250 single default fits of the same series, one after another, each on the problem `make` gives.
template <class Make> void SingleFits250(benchmark::State& state, Make make) {
    RegisterSolvers();
    TFitDescription fit = Input(TEstimationMethod::LMoments).Estimator.Fit;
    std::uint64_t seed = 0;
    for (auto _ : state)
        for (int k = 0; k < 250; ++k) {
            fit.Seed = ++seed;
            benchmark::DoNotOptimize(FitCurveOn(make(fit), fit).Objective);
        }
}

// The fits as every fit runs them (on the skewness grid).
void BM_SingleFits250(benchmark::State& state) {
    SingleFits250(state, [](const TFitDescription& fit) { return MakeFitProblem(fit); });
}

// The yardstick of the optimiser goal: the same 250 fits on the exact quantile route, as single fits
// ran when the goal was set (2 s on two cores was then about 110 of them). The grid later made single
// fits themselves twice as fast, on the loop they share with a replicate; counting replicates in those
// would move the goal, not the replicates.
void BM_ExactSingleFits250(benchmark::State& state) {
    SingleFits250(state, [](const TFitDescription& fit) {
        return std::make_shared<TFitFrequencyCurveProblem>(fit.Points, fit.Type, fit.Criterion, fit.Ex,
                                                           fit.Cv, fit.Cs_Cv);
    });
}

BENCHMARK(BM_Bootstrap1000LMoments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SingleFits250)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExactSingleFits250)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Bootstrap1000Optimiser)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Bootstrap1000OptimiserTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Bootstrap1000OptimiserOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The console report, keeping each benchmark's wall-clock milliseconds per iteration for the goals.
class TGoalReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                Ms[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The figure of the benchmark whose name starts with `name` (names carry suffixes such as
    // "/iterations:1/real_time"); negative when it did not run.
    double Of(const std::string& name) const {
        for (const auto& [key, ms] : Ms)
            if (key.rfind(name + "/", 0) == 0 || key == name)
                return ms;
        return -1;
    }
    std::map<std::string, double> Ms;
};

void Goal(const char* what, double figure, const char* unit, const char* goal, bool met) {
    std::printf("  %-46s %10.1f %-8s %-24s %s\n", what, figure, unit, goal, met ? "met" : "NOT MET");
}

void PrintGoals(const TGoalReporter& r) {
    const double lmoments = r.Of("BM_Bootstrap1000LMoments");
    const double single250 = r.Of("BM_SingleFits250");
    const double exact250 = r.Of("BM_ExactSingleFits250");
    const double optimiser = r.Of("BM_Bootstrap1000Optimiser");
    const double twoThreads = r.Of("BM_Bootstrap1000OptimiserTwoThreads");
    const double oneThread = r.Of("BM_Bootstrap1000OptimiserOneThread");
    std::printf("\ngoals (this run, %u cores):\n", std::thread::hardware_concurrency());
    if (lmoments >= 0)
        Goal("1,000 L-moment replicates, every core", lmoments, "ms", "< 1,000 ms", lmoments < 1000);
    if (optimiser >= 0)
        std::printf("  %-46s %10.1f ms\n", "1,000 optimiser replicates, every core", optimiser);
    if (twoThreads >= 0)
        Goal("1,000 optimiser replicates, 2 threads", twoThreads, "ms", "< 2,000 ms (2 cores)",
             twoThreads < 2000);
    if (single250 >= 0)
        std::printf("  %-46s %10.2f ms\n", "one single default fit (250 timed)", single250 / 250);
    if (exact250 >= 0) {
        const double exact = exact250 / 250;
        std::printf("  %-46s %10.2f ms\n", "the same on the exact route (the yardstick)", exact);
        if (twoThreads >= 0)
            Goal("1,000 optimiser replicates, 2 threads", twoThreads / exact, "fits", "< 110 exact fits",
                 twoThreads / exact < 110);
        if (oneThread >= 0)
            std::printf("  %-46s %10.1f fits  (about twice the 2-thread figure on 2 free cores)\n",
                        "1,000 optimiser replicates, one thread", oneThread / exact);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TGoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoals(reporter);
    benchmark::Shutdown();
    return 0;
}
