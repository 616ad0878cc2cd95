/*
 * Evolves a population split into an elite and a normal team by making a single trial per
 * generation. runGenerations evaluates and sorts the first population, then passes later ones on
 * without evaluating or sorting them again, because nextGeneration has already evaluated its
 * trial. The split is by position, so the elite team must stay at the front of the set that each
 * step returns. checkRun keeps both teams non-empty, which the means and the worst-member search
 * depend on.
 */
#include "solvers/TPASolver.h"

#include <string>

#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"

namespace tarn {

TTPASolver::TTPASolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TAbstractSolver(problem, candidateFactory) {}

void TTPASolver::checkRun(int PopulationSize, int EliteCount, const ISolutionSetPtr& seedCandidates) {
    // An elite team of the whole population leaves the normal team without a mean, and a larger one
    // would reach past the end of the population.
    const int NP = EffectivePopulationSize(PopulationSize, seedCandidates);
    // With no elite member, teamMean would divide by a team size of 0.
    if (EliteCount <= 0)
        throw EAssertionFailed("TTPASolver.evolvePopulation EliteCount must >0", "TTPASolver",
                               ESolverSettingError::ssEliteCount, EliteCount, 1, NP - 1);
    if (EliteCount >= NP)
        throw EAssertionFailed(
            "TTPASolver.evolvePopulation EliteCount must be below the population size (elite count " +
                std::to_string(EliteCount) + ", population " + std::to_string(NP) + ")",
            "TTPASolver", ESolverSettingError::ssEliteCount, EliteCount, 1, NP - 1);
}

ISolutionSetPtr TTPASolver::runGenerations(int PopulationSize, int EliteCount,
                                           const ITerminationConditionPtr& conditions,
                                           const ISolutionSetPtr& seedCandidates) {
    startRunClock();
    ISolutionSetPtr pop = candidateFactory->generateInitialPopulation(PopulationSize, seedCandidates);
    _currentGenerationIndex = 0;
    bool first = true;
    for (;;) {
        ISolutionSetPtr evaluated;
        if (first) {
            evaluated = evaluatePopulation(pop);
            // This one sort puts the best K members in the front positions that nextGeneration
            // takes as the elite team.
            evaluated->Sort(FSolutionCompare);
            // A best-so-far that is already set is kept and only replaced by a strictly better
            // member.
            if (!_gBestSolution)
                _gBestSolution = evaluated->GetItems(0)->Clone();
            if (FSolutionCompare(evaluated->GetItems(0), _gBestSolution) == -1)
                _gBestSolution = evaluated->GetItems(0)->Clone();
            first = false;
        } else {
            // The step evaluated the only solution it made.
            evaluated = pop;
        }
        ++_currentGenerationIndex;
        IPopulationDataPtr data = makePopulationData(evaluated, EliteCount);
        notifyPopulationChange(data);
        // Without conditions the run ends here in its first pass, after evaluating just the
        // initial population.
        if (!conditions || conditions->ShouldTerminate(data))
            return evaluated;
        beforeGeneration(evaluated);
        pop = nextGeneration(evaluated, EliteCount);
        afterGeneration(pop);
    }
}

ISolutionPtr TTPASolver::teamMean(const ISolutionSet& team, int D) {
    // The random candidate only provides a solution of the right shape; its first D values are
    // zeroed before summing.
    ISolutionPtr mean = candidateFactory->generateRandomCandidate();
    TDoubleVector& m = VariablesOf(mean);
    for (int j = 0; j < D; ++j)
        m[j] = 0.0;
    const int size = team.GetSize();
    for (int j = 0; j < D; ++j) {
        for (int i = 0; i < size; ++i)
            m[j] += VariablesOf(team.GetItems(i))[j];
        // The team must not be empty. Values 2, 4 and 9 sum to 15 and give a mean of 5.
        m[j] /= size;
    }
    return mean;
}

ISolutionSetPtr TTPASolver::nextGeneration(const ISolutionSetPtr& P, int K) {
    const int NP = P->GetSize();
    const int D = P->GetItems(0)->GetDecisionVariables()->GetSize();
    _pEliteTeam = std::make_shared<TSolutionSet>();
    _pNormalTeam = std::make_shared<TSolutionSet>();
    // With NP = 10 and K = 3, positions 0 to 2 form the elite team and 3 to 9 the normal one.
    for (int i = 0; i < NP; ++i)
        (i < K ? _pEliteTeam : _pNormalTeam)->Add(P->GetItems(i));
    _templateEliteTeamSolution = teamMean(*_pEliteTeam, D);
    _templateNormalTeamSolution = teamMean(*_pNormalTeam, D);
    const TDoubleVector& eliteMean = VariablesOf(_templateEliteTeamSolution);
    const TDoubleVector& normalMean = VariablesOf(_templateNormalTeamSolution);

    ISolutionPtr t = candidateFactory->generateRandomCandidate();
    TDoubleVector& tv = VariablesOf(t);
    // Two independent even draws pick the source team and the kind of move once for the whole
    // trial, so its variables all follow the same rule.
    const bool eliteTeam = RandomUniform() < 0.5;
    const bool learning = RandomUniform() < 0.5;
    const ISolutionSet& T = eliteTeam ? *_pEliteTeam : *_pNormalTeam;
    for (int j = 0; j < D; ++j) {
        const double gate = RandomUniform();
        // A member is picked anew for each variable, so one trial can mix values from several
        // members of the team.
        const double x = VariablesOf(T.GetItems(RandomRange(0, T.GetSize() - 1)))[j];
        double v = x;
        if (gate < 0.99999) {
            if (!learning)
                v = x + RandomNormal(0.0, 1.0);
            else if (eliteTeam)
                v = x + RandomUniform() * (x - normalMean[j]);
            else
                v = x + RandomUniform() * (eliteMean[j] - x);
        }
        tv[j] = Clamp(v, problem->GetLowerLimit(j), problem->GetUpperLimit(j));
    }
    // The trial needs its fitness before the comparisons below, and the run loop will not evaluate
    // it later.
    evaluateSolution(t);

    int best = 0, worst = 0;
    // Replacements go into the worst member's slot without sorting, so the worst has to be
    // searched for each time.
    findBestWorst(_pEliteTeam, best, worst);
    if (FSolutionCompare(t, _pEliteTeam->GetItems(worst)) == -1) {
        // The displaced elite member leaves the population; it does not move to the normal team.
        _pEliteTeam->Replace(worst, t);
        if (FSolutionCompare(t, _gBestSolution) == -1)
            _gBestSolution = t->Clone();
    } else if (!learning) {
        // Only a trial made by random perturbation gets this second chance; a learning trial that
        // fails against the elite is dropped.
        findBestWorst(_pNormalTeam, best, worst);
        if (FSolutionCompare(t, _pNormalTeam->GetItems(worst)) == -1)
            _pNormalTeam->Replace(worst, t);
    }
    // One member is swapped at most, so the size stays NP, and the elite team goes first for the
    // next split by position.
    return _pEliteTeam->Union(_pNormalTeam);
}

} // namespace tarn
