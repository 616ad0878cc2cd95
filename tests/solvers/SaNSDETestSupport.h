#pragma once
// Fixtures for the tests of the self-adaptive DE family: a probe that opens a solver's protected
// state and steps to the test, a problem that hands out scripted fitness values, and a population
// built at given points.
#include <deque>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "fitting/FitFrequencyCurveProblem.h"
#include "optimisation/OptimizeImpl.h"
#include "solvers/SaNSDECore.h"
#include "statistics/MathLib.h"
#include "support/TestProblems.h"

namespace tarn::testing {

// Opens the shared state of any solver of the family. A test that needs a variant's own fields
// derives from it and adds using-declarations.
template <class TSolver> class TSaNSDEProbe : public TSolver {
  public:
    using TSolver::_CRIter;
    using TSolver::_gBestSolution;
    using TSolver::_stepImprovedBest;
    using TSolver::afterGeneration;
    using TSolver::afterStep;
    using TSolver::beforeGeneration;
    using TSolver::history_DF;
    using TSolver::nextGeneration;
    using TSolver::nf1;
    using TSolver::nf2;
    using TSolver::ns1;
    using TSolver::ns2;
    using TSolver::pStrategy;
    using TSolver::selectTrials;
    using TSolver::TSolver;
    using TSolver::usedStrategy;
};

// Fitness comes from a script, one value per evaluation in order (the fallback once it runs out);
// every evaluated solution is recorded, so a test can tell which object was a trial of which batch.
class TScriptedProblem : public TTestProblem {
  public:
    TScriptedProblem(TDoubleVector lower, TDoubleVector upper)
        : TTestProblem(
              std::move(lower), std::move(upper), [](const TDoubleVector&) { return 0.0; }, "scripted") {}

    std::deque<double> script;
    double fallback = 0.0;
    std::vector<ISolutionPtr> evaluated;

    void Evaluate(const ISolutionPtr& solution) override {
        TTestProblem::Evaluate(solution);
        evaluated.push_back(solution);
        double f = fallback;
        if (!script.empty()) {
            f = script.front();
            script.pop_front();
        }
        solution->SetFitness(f);
    }
};

// Every recorded solution holds its problem, so the record alone would keep both alive after the test.
// A test holds its scripted problem through this handle, which empties the record when it goes.
class TScriptedProblemPtr : public std::shared_ptr<TScriptedProblem> {
  public:
    TScriptedProblemPtr(TDoubleVector lower, TDoubleVector upper)
        : std::shared_ptr<TScriptedProblem>(
              std::make_shared<TScriptedProblem>(std::move(lower), std::move(upper))) {}
    TScriptedProblemPtr(const TScriptedProblemPtr&) = delete;
    TScriptedProblemPtr& operator=(const TScriptedProblemPtr&) = delete;
    ~TScriptedProblemPtr() {
        if (*this)
            (*this)->evaluated.clear();
    }
};

// Solutions at the given points, each evaluated by the problem (or given the listed fitness).
inline ISolutionSetPtr MakePopulation(const IProblemPtr& problem, const std::vector<TDoubleVector>& points) {
    auto set = std::make_shared<TSolutionSet>();
    for (const auto& x : points) {
        ISolutionPtr s = MakeSolutionAt(problem, x);
        problem->Evaluate(s);
        set->Add(s);
    }
    return set;
}

inline ISolutionSetPtr MakePopulationWithFitness(const IProblemPtr& problem,
                                                 const std::vector<TDoubleVector>& points,
                                                 const std::vector<double>& fitness) {
    auto set = std::make_shared<TSolutionSet>();
    for (std::size_t k = 0; k < points.size(); ++k) {
        ISolutionPtr s = MakeSolutionAt(problem, points[k]);
        s->SetFitness(fitness[k]);
        set->Add(s);
    }
    return set;
}

// NP random points uniformly inside the problem's box (shared generator).
inline std::vector<TDoubleVector> RandomPoints(const IProblemPtr& problem, int NP) {
    std::vector<TDoubleVector> points;
    for (int k = 0; k < NP; ++k) {
        TSolution s(problem);
        points.push_back(s.GetDecisionVariables()->GetVariables());
    }
    return points;
}

inline bool Contains(const ISolutionSetPtr& set, const ISolutionPtr& s) {
    for (int i = 0; i < set->GetSize(); ++i)
        if (set->GetItems(i) == s)
            return true;
    return false;
}

} // namespace tarn::testing
