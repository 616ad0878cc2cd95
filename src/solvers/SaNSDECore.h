#pragma once
// What the self-adaptive neighbourhood-search DE solvers (TSaNSDESolver and its variants) share: the
// generation loop, the adaptation schedule, the four-donor draw, the mutation strategies, the
// per-variable trial rule and the one-to-one selection. Each solver states only how it holds and
// learns crossover rates and how it picks the variables to cross.
//
// Schedule, with g the number of steps so far (counted at the start of each step):
//   g mod 5 = 1   crossover rates drawn anew around the learned mean (CRm := 0.618 at g = 1);
//   g mod 30 = 1  pStrategy := p1 / (p1 + p2) from the strategies' success rates over the whole run
//                 (0.5 at g = 1, or when neither has succeeded), held in [0.1, 0.9];
//   every g       each member draws its strategy: 1 with probability pStrategy, else 2;
//   g mod 25 = 0  (after the step) the mean rate is learned from the rates of successful trials,
//                 weighted by their gains; with no success it falls to 1 / D.
// Strategy 1:  v = x_r1 + F·(x_r2 - x_r3) + (1 - F)·(x_r4 - x_i)
// Strategy 2:  v = x_i + K·(b - x_i) + F·(x_r2 - x_r3), b the best-so-far, K = N(0.5, 0.3) drawn after F
//              (the shared-F form uses F for K and draws nothing more).
// F = N(0.5, 0.3), or randCauchyLike with probability 0.002, drawn for every crossed variable.
// Selection: a trial replaces its parent only when strictly better; a tie keeps the parent.
//
// Choices where the algorithm leaves a gap:
//  - a variable whose first draw is at or above 0.9999 keeps the member's own value;
//  - a strategy that has had no trial at all when pStrategy is recomputed gives no evidence, so
//    pStrategy keeps its previous value;
//  - populations below 6 members (the donor draw could never complete) are refused before the first
//    evaluation with EPopulationTooSmall;
//  - with no decision variables the mean rate's lower bound 1 / D is taken as 1.
#include <string>
#include <vector>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/OwnBestLoop.h"
#include "solvers/SolverUtils.h"

namespace tarn {

class TSaNSDECore : public TOwnBestLoopSolver {
  public:
    // Four distinct donors: the smallest population that always completes the draw.
    static constexpr int MinimumPopulationSize = MinimumPopulationForDonors(4);

  protected:
    enum class TStrategy2Form {
        SeparateK, // K is a normal draw of its own, made after F
        SharedF,   // F multiplies both terms
    };

    TSaNSDECore(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory,
                std::string className, TStrategy2Form strategy2);

    // Populations below MinimumPopulationSize cannot feed the donor draws. evolvePopulation runs the
    // own-best loop (OwnBestLoop.h): the first member (the seed, when there is one) starts the
    // best-so-far, and afterwards only the selection of the step improves it; evolvePopulationWithTask
    // runs the framework's sorted loop.
    void checkRun(int PopulationSize, int EliteCount, const ISolutionSetPtr& seedCandidates) override;

    // The schedule; a variant that adds to it calls this first.
    void beforeGeneration(const ISolutionSetPtr& evaluated) override;
    // Learning every 25 generations.
    void afterGeneration(const ISolutionSetPtr& population) override;

    // How a variant holds its rates. drawRates runs at g mod 5 = 1, and also whenever the rates held do
    // not fit the population (a later run on the same object with another population size).
    virtual void drawRates(int g, int NP) = 0;
    virtual bool ratesFit(int NP) const = 0;
    // Learns the mean rate(s) from the variant's history and history_DF, and empties its own history.
    virtual void learnRates() = 0;
    // Books member i's trial as a success with this gain (before history_DF gets it).
    virtual void recordSuccess(int i, double gain) = 0;

    // D: the size of the best-so-far's decision vector.
    int decisionSize() const;
    // F for one crossed variable.
    static double drawF();
    // The mutated value of variable j for member i by its strategy; K is drawn here when separate.
    double mutate(const ISolutionSetPtr& P, int i, const int* r, int j, double F, double b) const;

    // Fills t's variables from member i of P. crossed(j) decides (and may draw) whether variable j is
    // mutated; it is asked only when the 0.9999 gate passes.
    template <class TCrossed>
    void buildTrial(const ISolutionSetPtr& P, int i, const int* r, const ISolutionPtr& t,
                    TCrossed&& crossed) const {
        const TDoubleVector& x = VariablesOf(P->GetItems(i));
        TDoubleVector& out = VariablesOf(t);
        const int D = decisionSize();
        for (int j = 0; j < D; ++j) {
            const double b = VariablesOf(_gBestSolution)[j];
            double v = x[j];
            if (RandomUniform() < 0.9999) {
                if (crossed(j)) {
                    const double F = drawF();
                    v = mutate(P, i, r, j, F, b);
                }
                if (RandomUniform() < 1e-10)
                    v = v * (1.0 + RandomNormal(0.0, 0.02));
            }
            out[j] = Clamp(v, problem->GetLowerLimit(j), problem->GetUpperLimit(j));
        }
    }

    // One-to-one selection of the evaluated trials E against their parents P, in place in E. Sets
    // _stepImprovedBest to whether a trial became the best-so-far.
    void selectTrials(const ISolutionSetPtr& P, const ISolutionSetPtr& E);

    // Weighted mean of rates by gains (0 when nothing succeeded or the gains do not sum above 0),
    // clamped into [1 / D, 0.999].
    double learnedMean(const std::vector<double>& rates, const std::vector<double>& gains) const;

    std::string FClassName;
    TStrategy2Form FStrategy2;

    std::vector<double> history_DF;
    int nf1 = 0, nf2 = 0, ns1 = 0, ns2 = 0;
    double pStrategy = 0.0;
    std::vector<int> usedStrategy;
    int _CRIter = 0;
    bool _stepImprovedBest = false;
};

} // namespace tarn
