#pragma once
// Small optimisation problems with known optima for solver tests, and a trivial solver for testing
// the framework itself. Header-only: every test program includes what it needs.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "optimisation/OptimizeImpl.h"

namespace tarn::testing {

// A box-bounded problem whose fitness is a plain function of the decision vector. It counts its
// evaluations and records every evaluated candidate that lies outside the bounds (or is NaN), so a
// test can check a solver's moves. Optionally throws at a given evaluation, to test error paths.
class TTestProblem : public TAbstractProblem {
  public:
    using TFitnessFunction = std::function<double(const TDoubleVector&)>;

    TTestProblem(TDoubleVector lower, TDoubleVector upper, TFitnessFunction fitness,
                 std::string name = "test")
        : FFitness(std::move(fitness)) {
        if (lower.size() != upper.size())
            throw std::invalid_argument("bounds of different lengths");
        _lowerLimit = std::move(lower);
        _upperLimit = std::move(upper);
        _nDim = static_cast<int>(_lowerLimit.size());
        _problemName = std::move(name);
    }

    void Evaluate(const ISolutionPtr& solution) override {
        ++FEvaluations;
        if (FThrowAt > 0 && FEvaluations == FThrowAt)
            throw std::runtime_error("evaluation failed on purpose");
        const TDoubleVector& x = solution->GetDecisionVariables()->GetVariables();
        if (static_cast<int>(x.size()) != _nDim) {
            ++FOutOfBounds;
            noteViolation("size " + std::to_string(x.size()) + " instead of " + std::to_string(_nDim));
        } else {
            for (int i = 0; i < _nDim; ++i)
                if (!(x[i] >= _lowerLimit[i] && x[i] <= _upperLimit[i])) {
                    ++FOutOfBounds;
                    std::ostringstream text;
                    text << "variable " << i << " = " << x[i] << " outside [" << _lowerLimit[i] << ", "
                         << _upperLimit[i] << "] at evaluation " << FEvaluations;
                    noteViolation(text.str());
                    break;
                }
        }
        solution->SetFitness(FFitness(x));
        solution->SetEvaluated(true);
    }

    long long EvaluationCount() const { return FEvaluations; }
    long long OutOfBoundsCount() const { return FOutOfBounds; }
    // The first bound violation seen, for the failure message.
    const std::string& FirstViolation() const { return FFirstViolation; }
    // The n-th evaluation (1-based) throws; 0 switches it off.
    void ThrowAtEvaluation(long long n) { FThrowAt = n; }
    void ResetCounters() {
        FEvaluations = 0;
        FOutOfBounds = 0;
        FFirstViolation.clear();
    }
    double Fitness(const TDoubleVector& x) const { return FFitness(x); }

  private:
    void noteViolation(const std::string& text) {
        if (FFirstViolation.empty())
            FFirstViolation = text;
    }
    TFitnessFunction FFitness;
    long long FEvaluations = 0;
    long long FOutOfBounds = 0;
    long long FThrowAt = 0;
    std::string FFirstViolation;
};
using TTestProblemPtr = std::shared_ptr<TTestProblem>;

// sum (x_i - c_i)^2 over the box [lower, upper]; minimum 0 at c (which must lie in the box).
inline TTestProblemPtr MakeShiftedSphere(TDoubleVector lower, TDoubleVector upper, TDoubleVector centre) {
    auto f = [centre](const TDoubleVector& x) {
        double s = 0.0;
        for (std::size_t i = 0; i < x.size() && i < centre.size(); ++i)
            s += (x[i] - centre[i]) * (x[i] - centre[i]);
        return s;
    };
    return std::make_shared<TTestProblem>(std::move(lower), std::move(upper), f, "shifted sphere");
}

// The sphere in D dimensions on [-5, 5]^D with its optimum at (1, 2, 3, ...) (clipped to the box).
inline TTestProblemPtr MakeSphere(int D) {
    TDoubleVector lower(D, -5.0), upper(D, 5.0), centre(D);
    for (int i = 0; i < D; ++i)
        centre[i] = std::fmin(1.0 + i, 5.0);
    return MakeShiftedSphere(lower, upper, centre);
}

// A three-parameter box shaped like a curve fit (Ex, Cv, Cs/Cv): wide, narrow and moderate ranges,
// optimum inside. Scaled so that each coordinate matters.
inline TTestProblemPtr MakeCurveLikeProblem() {
    TDoubleVector lower{50.0, 0.05, 1.0}, upper{500.0, 1.5, 6.0}, centre{231.7, 0.482, 3.25};
    TDoubleVector scale{1.0 / 100.0, 1.0 / 0.1, 1.0 / 1.0};
    auto f = [centre, scale](const TDoubleVector& x) {
        double s = 0.0;
        for (std::size_t i = 0; i < x.size() && i < centre.size(); ++i) {
            const double d = (x[i] - centre[i]) * scale[i];
            s += d * d;
        }
        return std::sqrt(s);
    };
    return std::make_shared<TTestProblem>(lower, upper, f, "curve-like");
}

// Every candidate has the same fitness: the solver sees ties only.
inline TTestProblemPtr MakeFlatProblem(int D, double value = 1.0) {
    return std::make_shared<TTestProblem>(
        TDoubleVector(D, 0.0), TDoubleVector(D, 1.0), [value](const TDoubleVector&) { return value; },
        "flat");
}

// A solution of the problem holding exactly these variables (not evaluated).
inline ISolutionPtr MakeSolutionAt(const IProblemPtr& problem, const TDoubleVector& x) {
    auto s = std::make_shared<TSolution>(problem);
    s->GetDecisionVariables()->GetVariables() = x;
    return s;
}

// An evaluated set with a member at each point, in order.
inline ISolutionSetPtr EvaluatedSet(const TTestProblemPtr& problem,
                                    const std::vector<TDoubleVector>& points) {
    auto set = std::make_shared<TSolutionSet>();
    for (const auto& x : points) {
        ISolutionPtr s = MakeSolutionAt(problem, x);
        problem->Evaluate(s);
        set->Add(s);
    }
    return set;
}

// A trivial solver: each step replaces every member by a fresh random candidate. It exposes the
// protected parts of the framework so that tests can drive and observe them.
class TTrivialTestSolver : public TAbstractSolver {
  public:
    TTrivialTestSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr)
        : TAbstractSolver(problem, candidateFactory) {}

    int steps = 0;
    int befores = 0;
    int afters = 0;
    // Generation numbers seen by each hook, in order, for checking the loop's order of calls.
    std::vector<std::string> calls;

    ISolutionSetPtr RunUnsorted(int PopulationSize, int EliteCount,
                                const ITerminationConditionPtr& conditions,
                                const ISolutionSetPtr& seedCandidates) {
        return runEvolution(PopulationSize, EliteCount, conditions, seedCandidates, false);
    }
    ISolutionPtr Best() const { return _gBestSolution; }
    void SetBest(const ISolutionPtr& s) { _gBestSolution = s; }
    int GenerationIndex() const { return _currentGenerationIndex; }
    ICandidateFactoryPtr Factory() const { return candidateFactory; }
    ISolutionComparerPtr Dominance() const { return dominance; }
    void FindBestWorst(const ISolutionSetPtr& set, int& best, int& worst) { findBestWorst(set, best, worst); }
    ISolutionSetPtr EvaluatePopulation(const ISolutionSetPtr& pop) { return evaluatePopulation(pop); }
    IPopulationDataPtr MakePopulationData(const ISolutionSetPtr& set, int eliteCount) {
        return makePopulationData(set, eliteCount);
    }
    void SetGenerationIndex(int k) { _currentGenerationIndex = k; }
    void SetCompare(TCompare compare) { FSolutionCompare = std::move(compare); }
    std::size_t ObserverCount() {
        std::shared_lock lock(fListenersLock);
        return observers.size();
    }
    // Takes the write side of the lock without blocking: false while someone holds either side.
    bool LockIsFree() {
        std::unique_lock lock(fListenersLock, std::try_to_lock);
        return lock.owns_lock();
    }

  protected:
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int) override {
        ++steps;
        calls.push_back("step " + std::to_string(_currentGenerationIndex));
        auto next = std::make_shared<TSolutionSet>();
        for (int i = 0; i < evaluated->GetSize(); ++i)
            next->Add(candidateFactory->generateRandomCandidate());
        return next;
    }
    void beforeGeneration(const ISolutionSetPtr&) override {
        ++befores;
        calls.push_back("before " + std::to_string(_currentGenerationIndex));
    }
    void afterGeneration(const ISolutionSetPtr&) override {
        ++afters;
        calls.push_back("after " + std::to_string(_currentGenerationIndex));
    }
};

} // namespace tarn::testing
