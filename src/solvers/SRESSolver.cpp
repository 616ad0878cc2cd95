/*
 * Evolves a population in which row k of sigma holds the step sizes of member k. The parameters
 * are set up in runGenerations or, for a task-driven run, in the first nextGeneration, which finds
 * miu at 0. Each generation ranks the members it is handed, copies the best over the rest and
 * builds children from them by a differential move or by mutation. The population must keep its
 * order between generations, or members would meet the wrong rows.
 */
#include "solvers/SRESSolver.h"

#include <algorithm>
#include <cmath>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

TSRESSolver::TSRESSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TOwnBestLoopSolver(problem, candidateFactory) {}

// Adding 6 before the integer division rounds up: 30 gives 36 / 7 = 5, while 0 gives 6 / 7 = 0,
// which the max lifts to 1.
int TSRESSolver::ParentCount(int PopulationSize) {
    // With no member requested (a run fed by seeds alone) one parent still has to be kept.
    return std::max(1, (PopulationSize + 6) / 7);
}

ISolutionSetPtr TSRESSolver::runGenerations(int PopulationSize, int EliteCount,
                                            const ITerminationConditionPtr& conditions,
                                            const ISolutionSetPtr& seedCandidates) {
    startRunClock();
    ISolutionSetPtr pop = candidateFactory->generateInitialPopulation(PopulationSize, seedCandidates);
    setUp(PopulationSize, pop->GetSize());
    return runOwnBestLoop(pop, EliteCount, conditions);
}

ISolutionSetPtr TSRESSolver::evolvePopulationWithTask(int PopulationSize, int EliteCount,
                                                      const ITerminationConditionPtr& conditions,
                                                      const ISolutionSetPtr& seedCandidates,
                                                      const TEvolutionTask& task) {
    // A reused solver still holds miu from its last run; the 0 makes nextGeneration call setUp
    // again, with the size kept here.
    miu = 0;
    requestedPopulation = PopulationSize;
    return TOwnBestLoopSolver::evolvePopulationWithTask(PopulationSize, EliteCount, conditions,
                                                        seedCandidates, task);
}

void TSRESSolver::setUp(int PopulationSize, int members) {
    const int n = problem->GetNumberOfVariables();
    // One row of step sizes per member actually present.
    lambda = members;
    miu = ParentCount(PopulationSize);
    gamma = 0.85;
    alpha = 0.2;
    retry = 10;
    spb.assign(n, 0.0);
    for (int j = 0; j < n; ++j)
        spb[j] = (problem->GetUpperLimit(j) - problem->GetLowerLimit(j)) / std::sqrt(static_cast<double>(n));
    if (n > 0) {
        // The log's argument exceeds 1 because c > 0, so phi is real. For n = 4, c = 0.375 and phi
        // is about 1.94, giving tau about 0.97 and tau_ about 0.69.
        const double c = 1.0 / (2.0 * std::sqrt(static_cast<double>(n))) + 1.0 / (2.0 * n);
        const double phi = std::sqrt((2.0 / c) * std::log((std::exp(c / 2.0) - (1.0 - alpha)) / alpha));
        tau = phi / std::sqrt(2.0 * std::sqrt(static_cast<double>(n)));
        tau_ = phi / std::sqrt(2.0 * n);
    } else {
        // No variables: the rates are never applied.
        tau = tau_ = 0.0;
    }
    sigma.assign(lambda, spb);
}

// Lower fitness ranks first. A pair with an infeasible member is still judged by fitness with
// chance pf, so the order is partly random, and a sweep without exchanges ends the sort even if
// some violations remain out of order.
void TSRESSolver::stochasticRanking(const ISolutionSet& S, std::vector<int>& ranks, double pf) {
    const int N = S.GetSize();
    ranks.resize(N);
    for (int k = 0; k < N; ++k)
        ranks[k] = k;
    for (int sweep = 0; sweep < N; ++sweep) {
        bool swapped = false;
        for (int k = 0; k + 1 < N; ++k) {
            const double u = RandomUniform();
            const ISolutionPtr a = S.GetItems(ranks[k]);
            const ISolutionPtr b = S.GetItems(ranks[k + 1]);
            bool exchange;
            if ((a->GetNumberOfViolatedConstraint() == 0 && b->GetNumberOfViolatedConstraint() == 0) ||
                u < pf)
                exchange = b->GetFitness() < a->GetFitness();
            else
                exchange = b->GetOverallConstraintViolation() < a->GetOverallConstraintViolation();
            if (exchange) {
                std::swap(ranks[k], ranks[k + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

ISolutionSetPtr TSRESSolver::nextGeneration(const ISolutionSetPtr& P, int /*EliteCount*/) {
    if (miu == 0)
        setUp(requestedPopulation, P->GetSize());
    lambda = P->GetSize();
    const int mu = std::min(miu, lambda);
    const int n = _gBestSolution->GetDecisionVariables()->GetSize();
    // A handed population larger than the rows (never from this loop) still gets a row per member.
    if (static_cast<int>(sigma.size()) < lambda)
        sigma.resize(lambda, spb);

    const double pf = 0.25 + 0.25 * RandomUniform();
    // Rows are overwritten in rank order, so reading from sigma itself could fetch a row already
    // replaced, as when ranks is 1, 0.
    const std::vector<TDoubleVector> previous = sigma;
    std::vector<int> ranks;
    stochasticRanking(*P, ranks, pf);

    // Ranked parents; step sizes travel with their members.
    std::vector<ISolutionPtr> R(lambda);
    for (int k = 0; k < lambda; ++k) {
        R[k] = P->GetItems(ranks[k])->Clone();
        sigma[k] = previous[ranks[k]];
    }
    if (FSolutionCompare(P->GetItems(ranks[0]), _gBestSolution) == -1)
        _gBestSolution = P->GetItems(ranks[0])->Clone();

    // Truncation: the λ places are filled cyclically with the μ best.
    for (int k = mu; k < lambda; ++k) {
        const int s = k % mu;
        sigma[k] = sigma[s];
        R[k] = R[s]->Clone();
    }

    ISolutionSetPtr Q = candidateFactory->generateInitialPopulation(lambda, nullptr);

    const std::vector<TDoubleVector> sigmaOld = sigma;
    std::vector<TDoubleVector> X(lambda);
    for (int k = 0; k < lambda; ++k)
        X[k] = VariablesOf(R[k]);

    // Starts at mu - 1 because the ranks before it take the differential move: with mu = 5 and 30
    // members, ranks 0 to 3 keep their rows and 4 to 29 mutate.
    for (int k = mu - 1; k < lambda; ++k) {
        const double g = RandomNormal(0.0, 1.0);
        for (int j = 0; j < n; ++j) {
            const double z = RandomNormal(0.0, 1.0);
            const double s = sigma[k][j] * std::exp(tau_ * g + tau * z);
            sigma[k][j] = std::min(s, spb[j]);
        }
    }

    // Stops one short of mu: for the last parent, row k + 1 would be a copy of rank 0 and the move
    // zero, or would lie past the end when mu equals lambda.
    for (int k = 0; k + 1 < mu; ++k) {
        TDoubleVector& q = VariablesOf(Q->GetItems(k));
        for (int j = 0; j < n; ++j)
            q[j] = X[k][j] + gamma * (X[0][j] - X[k + 1][j]);
    }
    for (int k = mu - 1; k < lambda; ++k) {
        TDoubleVector& q = VariablesOf(Q->GetItems(k));
        for (int j = 0; j < n; ++j)
            q[j] = X[k][j] + sigma[k][j] * RandomNormal(0.0, 1.0);
    }

    for (int k = 0; k < lambda; ++k) {
        TDoubleVector& q = VariablesOf(Q->GetItems(k));
        for (int j = 0; j < n; ++j) {
            const double lo = problem->GetLowerLimit(j), hi = problem->GetUpperLimit(j);
            double y = q[j];
            // A value exactly on a bound passes here, while a redraw must land strictly inside.
            // Redraws use the mutation rule for every rank, so a differential child loses its move
            // in that variable.
            if (y > hi || y < lo) {
                bool inside = false;
                for (int r = 0; r < retry && !inside; ++r) {
                    y = X[k][j] + sigma[k][j] * RandomNormal(0.0, 1.0);
                    inside = lo < y && y < hi;
                }
                if (!inside)
                    y = X[k][j];
            }
            q[j] = y;
        }
    }

    // Must follow the draws, which use the full mutated steps. A step of 1.0 mutated to 0.5 is
    // stored as 1.0 + 0.2 * (0.5 - 1.0) = 0.9.
    for (int k = 0; k < lambda; ++k)
        for (int j = 0; j < n; ++j)
            sigma[k][j] = sigmaOld[k][j] + alpha * (sigma[k][j] - sigmaOld[k][j]);
    return Q;
}

} // namespace tarn
