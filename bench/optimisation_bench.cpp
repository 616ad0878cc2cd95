// Costs of the framework itself: the random services every solver step draws from, and the
// generation loop's own overhead (evaluate, sort, snapshot, notify) around a trivial step.
#include <benchmark/benchmark.h>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/mt19937.h"

namespace {

using namespace tarn;

void BM_RandomUniform(benchmark::State& state) {
    SeedRandom(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(RandomUniform());
}
BENCHMARK(BM_RandomUniform);

void BM_RandomNormal(benchmark::State& state) {
    SeedRandom(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(RandomNormal(0.5, 0.3));
}
BENCHMARK(BM_RandomNormal);

void BM_randCauchyLike(benchmark::State& state) {
    SeedRandom(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(randCauchyLike());
}
BENCHMARK(BM_randCauchyLike);

void BM_Mt19937Val32(benchmark::State& state) {
    Tmt19937 mt(5489u);
    for (auto _ : state)
        benchmark::DoNotOptimize(mt.val32());
}
BENCHMARK(BM_Mt19937Val32);

class TSphere : public TAbstractProblem {
  public:
    explicit TSphere(int D) {
        _nDim = D;
        _lowerLimit.assign(D, -5.0);
        _upperLimit.assign(D, 5.0);
    }
    void Evaluate(const ISolutionPtr& s) override {
        double sum = 0.0;
        for (double x : s->GetDecisionVariables()->GetVariables())
            sum += x * x;
        s->SetFitness(sum);
        s->SetEvaluated(true);
    }
};

// Each step hands back fresh random candidates: what is measured is the loop around it.
class TRandomSearch : public TAbstractSolver {
  public:
    using TAbstractSolver::TAbstractSolver;

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int) override {
        auto next = std::make_shared<TSolutionSet>();
        for (int i = 0; i < evaluated->GetSize(); ++i)
            next->Add(candidateFactory->generateRandomCandidate());
        return next;
    }
};

class TNullObserver : public IEvolutionObserver {
  public:
    void populationUpdate(const IPopulationDataPtr& data) override { benchmark::DoNotOptimize(data.get()); }
};

// One run of 100 generations of the three-variable problem, population size from the argument.
void BM_GenerationLoop(benchmark::State& state) {
    SeedRandom(1);
    const int NP = static_cast<int>(state.range(0));
    auto problem = std::make_shared<TSphere>(3);
    for (auto _ : state) {
        auto solver = std::make_shared<TRandomSearch>(problem);
        solver->addEvolutionObserver(std::make_shared<TNullObserver>());
        benchmark::DoNotOptimize(
            solver->evolvePopulation(NP, 1, std::make_shared<TGenerationTerminationCondition>(101), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * 100 * NP);
}
BENCHMARK(BM_GenerationLoop)->Arg(20)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
