#pragma once
// Differential evolution with a mixture of three mutation
// strategies chosen per member, and selection in place.
//
// Step, for each member i of the population P (NP members, D variables):
//   trial t := a fresh random candidate; CR := N(0.5, 0.15); donors r1, r2, r3 (distinct, not i);
//   s := U; then per variable j (the variable rule, shared with TNSDESolver):
//     with probability 0.99: jr := RandomRange(0, D - 1); if U < CR or j = jr, mutate with a fresh
//       F := N(0.5, 0.3):  s < 0.5        v := x_r1 + F·(x_r2 − x_r3)
//                          0.5 <= s < 0.9 v := x_i + K·(best − x_i) + F·(x_r2 − x_r3), K := N(0.5, 0.3)
//                          s >= 0.9       v := best + F·(x_r2 − x_r3)
//       otherwise v := x_i; then with probability 0.001, v := v·(1 + N(0, 0.02));
//     otherwise v := x_i (the member keeps its own value);
//     t[j] := v clamped to the bounds.
//   t is evaluated at once and replaces x_i when strictly better, so later members already see it;
//   a trial better than the best-so-far becomes the best-so-far.
// Loop: the generation loop without sorting. Elite count: not used.
// Donors are drawn with the upper bound excluded, so the population needs at least 5 members; smaller
// runs are refused before the first evaluation.
#include <vector>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

// The pieces both differential-evolution solvers share.
namespace de {

inline constexpr int MinPopulation = 5;

struct TDonors {
    int r1, r2, r3;
};

// r1, r2, r3 from RandomRange(0, NP − 1), each redrawn until it differs from i and the earlier ones.
TDonors DrawDonors(int i, int NP);

// Refuses a run whose population (PopulationSize, or more seeds than that) is too small to draw donors.
void CheckPopulation(const char* solverName, int PopulationSize, const ISolutionSetPtr& seedCandidates);

// The arrays the variable rule reads and writes for one trial: member i, its donors, the best-so-far,
// the bounds of every variable, and the trial's own storage. Plain arrays, taken once per trial, so the
// rule itself touches no shared pointer and calls nothing virtual.
struct TRuleArrays {
    const double* xi;
    const double* x1;
    const double* x2;
    const double* x3;
    const double* best;
    const double* lower;
    const double* upper;
    double* trial;
    int D;
};

// Builds the trial for member i with strategy draw s and crossover rate CR; drawF draws the mutation
// factor F for each mutated variable (a lambda: called inline, once per mutated variable).
template <class DrawF> void VariableRule(const TRuleArrays& a, double s, double CR, DrawF&& drawF) {
    const int D = a.D;
    for (int j = 0; j < D; ++j) {
        // A variable that skips the rule keeps the member's own value: the trial then differs from
        // its parent only where the rule acted, instead of carrying a random or stale value.
        double v = a.xi[j];
        if (RandomUniform() < 0.99) {
            const int jr = RandomRange(0, D - 1);
            if (RandomUniform() < CR || j == jr) {
                const double F = drawF();
                if (s < 0.5) {
                    v = a.x1[j] + F * (a.x2[j] - a.x3[j]);
                } else if (s < 0.9) {
                    const double K = RandomNormal(0.5, 0.3);
                    v = a.xi[j] + K * (a.best[j] - a.xi[j]) + F * (a.x2[j] - a.x3[j]);
                } else {
                    v = a.best[j] + F * (a.x2[j] - a.x3[j]);
                }
            }
            if (RandomUniform() < 0.001)
                v = v * (1 + RandomNormal(0, 0.02));
        }
        if (v < a.lower[j])
            v = a.lower[j];
        if (v > a.upper[j])
            v = a.upper[j];
        a.trial[j] = v;
    }
}

// The variables of every member of a population and the problem's bounds, read once per generation
// into storage that is kept from one generation to the next.
class TGenerationArrays {
  public:
    void Read(const IProblem& problem, const ISolutionSetPtr& P);
    // Member i is now `member` (selection in place).
    void Replace(int i, const ISolutionPtr& member);
    TRuleArrays For(int i, const TDonors& d, const ISolutionPtr& best, const ISolutionPtr& trial) const;

  private:
    std::vector<const double*> FRows;
    TDoubleVector FLower, FUpper;
};

} // namespace de

class TDESolver : public TAbstractSolver {
  public:
    TDESolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    // Populations below de::MinPopulation cannot feed the donor draws.
    void checkRun(int PopulationSize, int EliteCount, const ISolutionSetPtr& seedCandidates) override;
    // The generation loop without sorting.
    ISolutionSetPtr runGenerations(int PopulationSize, int EliteCount,
                                   const ITerminationConditionPtr& conditions,
                                   const ISolutionSetPtr& seedCandidates) override;
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;
    // The name used in messages ("TDESolver", or a subclass's own).
    virtual const char* SolverName() const { return "TDESolver"; }

    ISolutionSetPtr _pBestSolutionSet; // kept for the record; nothing fills or reads it

  private:
    de::TGenerationArrays FArrays;
};

} // namespace tarn
