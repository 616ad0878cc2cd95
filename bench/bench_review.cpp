// The series review's promises, checked by simulation, and its speed.
//
// Size: on independent values from one distribution the trend, change and independence tests reject
// at about their level, or less often (conservative, which a review can live with; more often would
// cry wolf). Printed for 5 % on normal samples of 30 and 60 values, each rate with the 99 % band of a
// binomial proportion of the replicates around 0.05, marked ABOVE or below outside it. Pettitt's
// published approximation is known to be conservative (about 2-3 % here), as are the discrete exact
// runs distribution and Anderson's lag-1 limits at 30 values.
// Persistence: on an AR(1) series (lag-1 correlation 0.4, no trend) the plain Mann-Kendall test finds
// trends too often; on the pre-whitened series it rejects at about 5 % again. Hamed and Rao's variance
// correction is printed beside it, the reason it was left out of the review: it rejects too often on
// independent values and does not help on persistent ones at these lengths.
// Multiple Grubbs-Beck: its simulated p-values are calibrated, so on log-normal samples the smallest
// value has p < 0.10 in about 10 % of the samples (the inward sweep's level).
// Speed: one review of 50 and of 200 values (the Multiple Grubbs-Beck p-values are simulated for each
// length and side, and dominate).
//
//   build/bin/bench_review
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "statistics/SeriesReview.h"

using namespace tarn;

namespace {

std::vector<double> Years(int n) {
    std::vector<double> t(n);
    for (int i = 0; i < n; ++i)
        t[i] = 1961 + i;
    return t;
}

// Normal values around 1000 with a standard deviation of 200, lag-1 correlated by `phi`.
std::vector<double> Ar1(std::mt19937_64& rng, int n, double phi) {
    std::normal_distribution<double> e(0, 1);
    std::vector<double> x(n);
    double prev = e(rng);
    for (int i = 0; i < n; ++i) {
        prev = phi * prev + std::sqrt(1 - phi * phi) * e(rng);
        x[i] = 1000 + 200 * prev;
    }
    return x;
}

// The p-value of a test, or NaN where the test refuses the sample (Hamed and Rao's factor n/n* can come
// out at 0 or below when the ranks' significant autocorrelations are negative).
template <class F> double POrNaN(F&& p) {
    try {
        return p();
    } catch (const std::exception&) {
        return std::nan("");
    }
}

// Hamed and Rao's (1998) Mann-Kendall p: VarS times n/n* = 1 + 2/(n(n-1)(n-2)) sum_k (n-k)(n-k-1)(n-k-2)
// rho_k over the autocorrelations rho_k of the ranks of the series detrended by Sen's slope that lie
// beyond 1.96/sqrt(n); normal approximation with continuity correction.
double HamedRaoP(const std::vector<double>& t, const std::vector<double>& x) {
    const TMannKendallResult mk = MannKendall(x);
    const int n = mk.N;
    const double slope = SenSlope(t, x).Slope;
    std::vector<std::pair<double, int>> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = {x[i] - slope * t[i], i};
    std::sort(order.begin(), order.end());
    std::vector<double> rank(n); // continuous values: no ties to share
    for (int i = 0; i < n; ++i)
        rank[order[i].second] = i + 1 - (n + 1) / 2.0;
    double c0 = 0;
    for (double r : rank)
        c0 += r * r;
    double sum = 0;
    for (int k = 1; k < n; ++k) {
        double ck = 0;
        for (int i = 0; i + k < n; ++i)
            ck += rank[i] * rank[i + k];
        if (std::fabs(ck / c0) > 1.959963984540054 / std::sqrt(double(n)))
            sum += double(n - k) * (n - k - 1) * (n - k - 2) * ck / c0;
    }
    const double factor = 1 + 2 * sum / (double(n) * (n - 1) * (n - 2));
    if (!(factor > 0))
        throw std::domain_error("n/n* <= 0");
    const double z = (mk.S - (mk.S > 0) + (mk.S < 0)) / std::sqrt(mk.VarS * factor);
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

void Row(const char* what, int n, int rejected, int replicates, double level, int refused = 0) {
    replicates -= refused;
    const double rate = double(rejected) / replicates;
    const double half = 2.576 * std::sqrt(level * (1 - level) / replicates);
    const char* mark = rate > level + half ? "ABOVE" : rate < level - half ? "below" : "";
    std::printf("  %-46s n = %3d  %6.4f   %.4f ... %.4f  %s", what, n, rate, level - half, level + half,
                mark);
    if (refused > 0)
        std::printf("  (%d samples refused)", refused);
    std::printf("\n");
}

void PrintPromises() {
    constexpr int replicates = 4000;
    constexpr double alpha = 0.05;
    std::printf("\nrejection rates at 5 %% (%d replicates each; 99 %% band of the rate around 0.05)\n",
                replicates);
    struct TTest {
        const char* Name;
        std::function<double(const std::vector<double>&, const std::vector<double>&)> P;
    };
    const TTest tests[] = {
        {"Mann-Kendall, independent normal", [](auto&, auto& x) { return MannKendall(x).P; }},
        {"Spearman's rho, independent normal", [](auto& t, auto& x) { return SpearmanRho(t, x).P; }},
        {"Pettitt, independent normal", [](auto&, auto& x) { return Pettitt(x).P; }},
        {"lag-1 autocorrelation, independent normal",
         [](auto&, auto& x) { return Lag1Autocorrelation(x).P; }},
        {"runs about the median, independent normal", [](auto&, auto& x) { return RunsTest(x).P; }},
        {"Mann-Kendall pre-whitened, independent normal",
         [](auto&, auto& x) { return MannKendallPrewhitened(x).P; }},
        {"Hamed-Rao (left out), independent normal", [](auto& t, auto& x) { return HamedRaoP(t, x); }},
    };
    for (int n : {30, 60}) {
        const std::vector<double> t = Years(n);
        for (const TTest& test : tests) {
            std::mt19937_64 rng(20260 + n);
            int rejected = 0, refused = 0;
            for (int r = 0; r < replicates; ++r) {
                const std::vector<double> x = Ar1(rng, n, 0);
                const double p = POrNaN([&] { return test.P(t, x); });
                rejected += p < alpha;
                refused += std::isnan(p);
            }
            Row(test.Name, n, rejected, replicates, alpha, refused);
        }
    }
    std::printf("\npersistence: AR(1) with lag-1 correlation 0.4, no trend (the plain test is expected "
                "ABOVE)\n");
    for (int n : {30, 60}) {
        const std::vector<double> t = Years(n);
        std::mt19937_64 rng(31 + n);
        int plain = 0, prewhitened = 0, hamedRao = 0, refused = 0;
        for (int r = 0; r < replicates; ++r) {
            const std::vector<double> x = Ar1(rng, n, 0.4);
            plain += MannKendall(x).P < alpha;
            prewhitened += MannKendallPrewhitened(x).P < alpha;
            const double p = POrNaN([&] { return HamedRaoP(t, x); });
            hamedRao += p < alpha;
            refused += std::isnan(p);
        }
        Row("Mann-Kendall, AR(1) 0.4", n, plain, replicates, alpha);
        Row("Mann-Kendall pre-whitened, AR(1) 0.4", n, prewhitened, replicates, alpha);
        Row("Hamed-Rao (left out), AR(1) 0.4", n, hamedRao, replicates, alpha, refused);
    }

    // Each review simulates the p-values of its length once per side: few replicates, wide band.
    constexpr int mgbtReplicates = 300;
    std::printf("\nMultiple Grubbs-Beck on log-normal samples: p of the smallest value below 0.10 "
                "(%d replicates; 99 %% band around 0.10)\n",
                mgbtReplicates);
    for (int n : {25, 50}) {
        std::mt19937_64 rng(77 + n);
        std::normal_distribution<double> z(0, 1);
        int below = 0, flagged = 0;
        for (int r = 0; r < mgbtReplicates; ++r) {
            std::vector<double> x(n);
            for (double& v : x)
                v = std::exp(7 + 0.5 * z(rng));
            const TMultipleGrubbsBeckResult m = MultipleGrubbsBeck(x, TOutlierSide::Low);
            below += m.P.front() < 0.10;
            flagged += m.Outliers > 0;
        }
        Row("p(smallest) < 0.10, log-normal", n, below, mgbtReplicates, 0.10);
        std::printf("  %-46s n = %3d  %6.4f   (at least 0.10 by the inward sweep)\n",
                    "samples with at least one low flood flagged", n, double(flagged) / mgbtReplicates);
    }
}

void BM_ReviewSeries(benchmark::State& state) {
    const int n = int(state.range(0));
    std::mt19937_64 rng(5);
    const std::vector<double> x = Ar1(rng, n, 0);
    TObservedSeries series;
    for (int i = 0; i < n; ++i)
        series.Values.push_back({x[i], std::to_string(1901 + i)});
    for (auto _ : state)
        benchmark::DoNotOptimize(ReviewSeries(series));
}
BENCHMARK(BM_ReviewSeries)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintPromises();
    return 0;
}
