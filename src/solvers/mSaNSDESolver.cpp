#include "solvers/mSaNSDESolver.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarn {

TmSaNSDESolver::TmSaNSDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TSaNSDESolver(problem, candidateFactory, "TmSaNSDESolver", TStrategy2Form::SeparateK) {}

ISolutionSetPtr TmSaNSDESolver::nextGeneration(const ISolutionSetPtr& P, int EliteCount) {
    ISolutionSetPtr E = TSaNSDESolver::nextGeneration(P, EliteCount);
    nFailedBestEvolve = _stepImprovedBest ? 0 : nFailedBestEvolve + 1;
    return E;
}

void TmSaNSDESolver::afterStep(const ISolutionSetPtr& evaluated, const ISolutionSetPtr& next) {
    triangleSearch(evaluated);
    if (nFailedBestEvolve > 30) {
        stagnationPerturbation(next);
        nFailedBestEvolve = 0;
    }
}

void TmSaNSDESolver::triangleSearch(const ISolutionSetPtr& P) {
    int abc[3];
    DrawDistinctDonors(-1, P->GetSize(), abc, 3);
    auto three = std::make_shared<TSolutionSet>();
    for (int k : abc)
        three->Add(P->GetItems(k));
    three->Sort(FSolutionCompare);
    const ISolutionPtr S0 = three->GetItems(0), S1 = three->GetItems(1), S2 = three->GetItems(2);
    const TDoubleVector &x0 = VariablesOf(S0), &x1 = VariablesOf(S1);
    const int D = static_cast<int>(x1.size());

    // A copy of S1 moved to a new point, then evaluated.
    auto probe = [&](auto&& point) {
        ISolutionPtr s = S1->Clone();
        s->SetEvaluated(false);
        TDoubleVector& x = VariablesOf(s);
        for (int j = 0; j < D; ++j)
            x[j] = Clamp(point(j), problem->GetLowerLimit(j), problem->GetUpperLimit(j));
        evaluateSolution(s);
        return s;
    };
    ISolutionPtr accepted = probe([&](int j) { return x1[j] + (x0[j] - x1[j]); });
    if (FSolutionCompare(accepted, S2) != -1) {
        accepted = probe([&](int j) { return (x0[j] + x1[j] + x1[j]) / 3.0; });
        if (FSolutionCompare(accepted, S2) != -1)
            return;
    }
    history_CR.push_back(1.0);
    history_DF.push_back(S2->GetFitness() - accepted->GetFitness());
    // S2 stays the same object at its place, so a surviving parent improves in the new population too.
    VariablesOf(S2) = VariablesOf(accepted);
    S2->SetFitness(accepted->GetFitness());
    if (FSolutionCompare(accepted, _gBestSolution) == -1)
        _gBestSolution = accepted->Clone();
}

void TmSaNSDESolver::stagnationPerturbation(const ISolutionSetPtr& Q) {
    const int NP = Q->GetSize();
    const int a = RandomRange(0, NP - 1);
    const int b = RandomRange(0, NP - 1);
    const int w = FSolutionCompare(Q->GetItems(a), Q->GetItems(b)) == -1 ? b : a;
    const ISolutionPtr X = Q->GetItems(w);
    const TDoubleVector& best = VariablesOf(_gBestSolution);
    const int D = static_cast<int>(VariablesOf(X).size());

    std::vector<double> mean(D, 0.0), sd(D, 0.0);
    for (int j = 0; j < D; ++j) {
        for (int k = 0; k < NP; ++k)
            mean[j] += VariablesOf(Q->GetItems(k))[j];
        mean[j] /= NP;
        for (int k = 0; k < NP; ++k) {
            const double d = VariablesOf(Q->GetItems(k))[j] - mean[j];
            sd[j] += d * d;
        }
        sd[j] = std::sqrt(sd[j] / (NP - 1));
    }

    ISolutionPtr y = X->Clone(), z = X->Clone();
    y->SetEvaluated(false);
    z->SetEvaluated(false);
    TDoubleVector &yv = VariablesOf(y), &zv = VariablesOf(z);
    for (int j = 0; j < D; ++j) {
        const double p = std::max(0.0, 1.0 - sd[j] - std::fabs(best[j] - mean[j]));
        if (RandomUniform() < p) {
            const double lo = problem->GetLowerLimit(j), hi = problem->GetUpperLimit(j);
            const double below = mean[j] - sd[j], above = mean[j] + sd[j];
            const double yj = lo + RandomUniform() * (below - lo);
            const double zj = above + RandomUniform() * (hi - above);
            yv[j] = Clamp(yj, lo, hi);
            zv[j] = Clamp(zj, lo, hi);
        }
    }
    evaluateSolution(y);
    evaluateSolution(z);
    Q->Replace(w, FSolutionCompare(y, z) == -1 ? y : z);
}

} // namespace tarn
