#include "solvers/mHarmonySearchSolver.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "optimisation/RandomNumbers.h"
#include "solvers/HarmonySearchSolver.h"
#include "solvers/SolverUtils.h"

namespace tarn {

TmHarmonySearchSolver::TmHarmonySearchSolver(const IProblemPtr& problem,
                                             const ICandidateFactoryPtr& candidateFactory)
    : TOwnBestLoopSolver(problem, candidateFactory) {}

void TmHarmonySearchSolver::checkRun(int PopulationSize, int, const ISolutionSetPtr& seedCandidates) {
    RequirePopulationSize("TmHarmonySearchSolver", PopulationSize, seedCandidates, MinPopulation);
}

double TmHarmonySearchSolver::PitchAdjustRate(int g) {
    return Clamp(0.3 + (0.99 - 0.3) * g / 5000.0, 0.3, 0.99);
}

ISolutionSetPtr TmHarmonySearchSolver::harmonyMemory(const ISolutionSetPtr& P, int k) const {
    const int NP = P->GetSize();
    auto M = std::make_shared<TSolutionSet>();
    for (int m = 0; m < MemorySize; ++m)
        M->Add(P->GetItems((k + m) % NP));
    return M;
}

void TmHarmonySearchSolver::overwrite(const ISolutionPtr& target, const ISolutionPtr& source) {
    VariablesOf(target) = VariablesOf(source);
    target->SetFitness(source->GetFitness());
}

ISolutionSetPtr TmHarmonySearchSolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    const int NP = P->GetSize();
    const int D = _gBestSolution->GetDecisionVariables()->GetSize();
    const harmony::TRates rates{0.95, PitchAdjustRate(_currentGenerationIndex), false};
    ISolutionPtr L = _gBestSolution->Clone();
    for (int k = 0; k < NP; ++k) {
        ISolutionSetPtr M = harmonyMemory(P, k);
        ISolutionPtr h = harmony::Compose(*problem, *candidateFactory, *M, D, rates);
        evaluateSolution(h);
        int best = 0, worst = 0;
        findBestWorst(M, best, worst);
        ISolutionPtr W = M->GetItems(worst);
        if (FSolutionCompare(h, W) == -1) {
            W->SetFitness(h->GetFitness());
            VariablesOf(W) = VariablesOf(h);
        }
        if (FSolutionCompare(h, L) == -1)
            L = h->Clone();
    }
    if (FSolutionCompare(L, _gBestSolution) == -1) {
        _gBestSolution = L->Clone();
        nFailedBestEvolve = 0;
    } else {
        ++nFailedBestEvolve;
    }
    return P;
}

void TmHarmonySearchSolver::afterGeneration(const ISolutionSetPtr& Q) {
    triangleSearch(Q);
    triangleSearch(Q);
    if (nFailedBestEvolve > StagnationLimit) {
        stagnationPerturbation(Q);
        nFailedBestEvolve = 0;
    }
    TAbstractSolver::afterGeneration(Q);
}

void TmHarmonySearchSolver::triangleSearch(const ISolutionSetPtr& Q) {
    const int NP = Q->GetSize();
    const int r1 = RandomRange(0, NP - 1);
    int others[2];
    DrawDistinctDonors(r1, NP, others, 2);
    auto triangle = std::make_shared<TSolutionSet>();
    triangle->Add(Q->GetItems(r1));
    triangle->Add(Q->GetItems(others[0]));
    triangle->Add(Q->GetItems(others[1]));
    triangle->Sort(FSolutionCompare);
    const ISolutionPtr T0 = triangle->GetItems(0), T1 = triangle->GetItems(1), T2 = triangle->GetItems(2);
    const TDoubleVector& b = VariablesOf(_gBestSolution);
    const TDoubleVector& x0 = VariablesOf(T0);
    const TDoubleVector& x1 = VariablesOf(T1);
    const TDoubleVector& x2 = VariablesOf(T2);
    const int D = static_cast<int>(x1.size());

    ISolutionPtr t = T1->Clone();
    t->SetEvaluated(false);
    TDoubleVector& tv = VariablesOf(t);
    for (int j = 0; j < D; ++j)
        tv[j] = Clamp(x0[j] + (b[j] - x2[j]), problem->GetLowerLimit(j), problem->GetUpperLimit(j));
    evaluateSolution(t);
    ISolutionPtr accepted;
    if (FSolutionCompare(t, T2) == -1) {
        accepted = t;
    } else {
        ISolutionPtr u = T1->Clone();
        u->SetEvaluated(false);
        TDoubleVector& uv = VariablesOf(u);
        for (int j = 0; j < D; ++j)
            uv[j] = Clamp((x0[j] + x1[j] + b[j]) / 3.0, problem->GetLowerLimit(j), problem->GetUpperLimit(j));
        evaluateSolution(u);
        if (FSolutionCompare(u, T2) == -1)
            accepted = u;
    }
    if (!accepted)
        return;
    overwrite(T2, accepted);
    if (FSolutionCompare(accepted, _gBestSolution) == -1) {
        _gBestSolution = accepted->Clone();
        nFailedBestEvolve = -1;
    }
}

void TmHarmonySearchSolver::stagnationPerturbation(const ISolutionSetPtr& Q) {
    const int NP = Q->GetSize();
    const int a = RandomRange(0, NP - 1);
    const int bIndex = RandomRange(0, NP - 1);
    const ISolutionPtr X =
        FSolutionCompare(Q->GetItems(a), Q->GetItems(bIndex)) == -1 ? Q->GetItems(bIndex) : Q->GetItems(a);
    const TDoubleVector& best = VariablesOf(_gBestSolution);
    const int D = static_cast<int>(best.size());

    // The variable on which the population sits most tightly around the best, in its own units.
    std::vector<double> mean(D, 0.0), sd(D, 0.0);
    int jStar = 0;
    double pStar = 0.0;
    for (int j = 0; j < D; ++j) {
        double sum = 0.0;
        for (int i = 0; i < NP; ++i)
            sum += VariablesOf(Q->GetItems(i))[j];
        mean[j] = sum / NP;
        double squares = 0.0;
        for (int i = 0; i < NP; ++i) {
            const double d = VariablesOf(Q->GetItems(i))[j] - mean[j];
            squares += d * d;
        }
        sd[j] = std::sqrt(squares / (NP - 1));
        const double p = std::max(0.0, 1.0 - sd[j] - std::fabs(mean[j] - best[j]));
        if (p > pStar) {
            pStar = p;
            jStar = j;
        }
    }

    for (int i = 0; i < NP; ++i) {
        if (RandomUniform() >= 0.5)
            continue;
        ISolutionPtr y = X->Clone();
        y->SetEvaluated(false);
        TDoubleVector& yv = VariablesOf(y);
        // With no variables at all there is no band to leave; the draw is still made.
        if (RandomUniform() < pStar && D > 0) {
            const double lo = problem->GetLowerLimit(jStar), hi = problem->GetUpperLimit(jStar);
            const double below = mean[jStar] - sd[jStar], above = mean[jStar] + sd[jStar];
            if (RandomUniform() < 0.5)
                yv[jStar] = lo + RandomUniform() * (below - lo);
            else
                yv[jStar] = above + RandomUniform() * (hi - above);
        }
        for (int j = 0; j < D; ++j)
            yv[j] = Clamp(yv[j], problem->GetLowerLimit(j), problem->GetUpperLimit(j));
        evaluateSolution(y);
        Q->Replace(i, y);
    }
}

} // namespace tarn
