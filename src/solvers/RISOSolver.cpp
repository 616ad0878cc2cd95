#include "solvers/RISOSolver.h"

#include <cstdint>
#include <vector>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

namespace {

// Re-seeds the shared generator and returns a 32-bit seed taken from its fresh stream.
std::uint32_t FreshSeed() {
    Randomize();
    return static_cast<std::uint32_t>(RandomBits64() >> 32);
}

} // namespace

TRISOSolver::TRISOSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TAbstractSolver(problem, candidateFactory) {}

ISolutionSetPtr TRISOSolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    if (!FRIndexGenerator1) {
        const std::uint32_t seed1 = FreshSeed();
        std::uint32_t seed2 = FreshSeed();
        // Twins would always draw the same index twice, and a pair of one member moves nothing.
        if (seed2 == seed1)
            seed2 = ~seed1;
        FRIndexGenerator1 = std::make_unique<Tmt19937>(seed1);
        FRIndexGenerator2 = std::make_unique<Tmt19937>(seed2);
    }
    const int NP = P->GetSize();
    const int D = P->GetItems(0)->GetDecisionVariables()->GetSize();
    std::vector<int> a(D), b(D);
    std::vector<double> sgn(D), rnd(D);
    for (int n = 0; n < NP; ++n) {
        ISolutionPtr t = candidateFactory->generateRandomCandidate();
        TDoubleVector& tv = VariablesOf(t);
        for (int j = 0; j < D; ++j) {
            a[j] = FRIndexGenerator1->val31() % NP;
            b[j] = FRIndexGenerator2->val31() % NP;
            const double s = RandomUniform() < 0.5 ? 1.0 : -1.0;
            const double r = 0.3 + 0.69 * RandomUniform();
            sgn[j] = RandomUniform() < r ? s : 0.0;
            rnd[j] = RandomUniform();
        }
        for (int j = 0; j < D; ++j) {
            const ISolutionPtr A = P->GetItems(a[j]);
            const ISolutionPtr B = P->GetItems(b[j]);
            // The worse member of the pair is the starting point, the better one the target.
            const bool aBetter = FSolutionCompare(A, B) == -1;
            const double from = VariablesOf(aBetter ? B : A)[j];
            const double to = VariablesOf(aBetter ? A : B)[j];
            double v = from;
            if (RandomUniform() < 0.99)
                v = from + sgn[j] * rnd[j] * (to - from);
            tv[j] = Clamp(v, problem->GetLowerLimit(j), problem->GetUpperLimit(j));
        }
        evaluateSolution(t);
        int best = 0, worst = 0;
        findBestWorst(P, best, worst);
        if (FSolutionCompare(t, P->GetItems(worst)) == -1)
            P->Replace(worst, t);
    }
    return P;
}

} // namespace tarn
