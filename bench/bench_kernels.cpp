// Speed of the kernels the fitting objective leans on: one design value per observed point, per
// candidate, per generation. Reports calls per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "statistics/MathLib.h"

using namespace tarn;

namespace {

struct CurveParams {
    double Ex, Cv, Cs_Cv;
};

// A spread of parameters as fitting explores them: Cv 0.1 to 1.5, Cs/Cv 2 to 10. Log-Pearson III
// takes log-space moments.
std::vector<CurveParams> Spread(TMatchLineType type) {
    std::vector<CurveParams> out;
    const double Ex = type == mltLogP3 ? 5 : 1000;
    for (double Cv : {0.1, 0.3, 0.5, 1.0, 1.5})
        for (double r : {2.0, 3.0, 4.0, 6.0, 10.0})
            out.push_back({Ex, type == mltLogP3 ? Cv / 5 : Cv, r});
    return out;
}

void BM_MatchLineP2Xp(benchmark::State& state) {
    const auto type = static_cast<TMatchLineType>(state.range(0));
    const auto params = Spread(type);
    std::size_t calls = 0;
    for (auto _ : state) {
        for (const auto& c : params) {
            for (double P : StdFrequencies) {
                benchmark::DoNotOptimize(MatchLineP2Xp(type, P, c.Ex, c.Cv, c.Cs_Cv));
                ++calls;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(calls));
    state.SetLabel(MatchLineTypeToStr(type));
}
BENCHMARK(BM_MatchLineP2Xp)->DenseRange(0, MatchLineTypeCount - 1);

void BM_MatchLineXp2P(benchmark::State& state) {
    const auto type = static_cast<TMatchLineType>(state.range(0));
    const auto params = Spread(type);
    std::vector<double> values;
    for (const auto& c : params)
        for (double P : StdFrequencies)
            values.push_back(MatchLineP2Xp(type, P, c.Ex, c.Cv, c.Cs_Cv));
    std::size_t calls = 0;
    for (auto _ : state) {
        std::size_t i = 0;
        for (const auto& c : params) {
            for (std::size_t k = 0; k < StdFrequencies.size(); ++k, ++i) {
                benchmark::DoNotOptimize(MatchLineXp2P(type, values[i], c.Ex, c.Cv, c.Cs_Cv));
                ++calls;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(calls));
    state.SetLabel(MatchLineTypeToStr(type));
}
BENCHMARK(BM_MatchLineXp2P)->DenseRange(0, MatchLineTypeCount - 1);

// Degrees of freedom v = 2 * shape, in hundredths so small shapes fit an integer argument.
void BM_ChiSquareInv(benchmark::State& state) {
    const double v = state.range(0) / 100.0;
    std::size_t calls = 0;
    for (auto _ : state) {
        for (double P : StdFrequencies) {
            benchmark::DoNotOptimize(ChiSquareInv(1 - P, v));
            ++calls;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(calls));
}
BENCHMARK(BM_ChiSquareInv)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(800)
    ->Arg(5000)
    ->Arg(40000)
    ->Arg(1000000)
    ->Arg(10000000);

void BM_StdNormal(benchmark::State& state) {
    std::size_t calls = 0;
    for (auto _ : state) {
        for (double P : StdFrequencies) {
            benchmark::DoNotOptimize(StdNormalCDF(StdNormalInv(P)));
            ++calls;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(calls));
}
BENCHMARK(BM_StdNormal);

} // namespace

BENCHMARK_MAIN();
