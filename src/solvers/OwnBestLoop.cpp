/*
 * Drives a solver's generations: evaluate, report, test for the end, then step. The test comes
 * before the step, so the population returned has been evaluated. A step may work in place, in
 * which case afterStep gets the same set twice.
 */
#include "solvers/OwnBestLoop.h"

namespace tarn {

ISolutionSetPtr TOwnBestLoopSolver::runGenerations(int PopulationSize, int EliteCount,
                                                   const ITerminationConditionPtr& conditions,
                                                   const ISolutionSetPtr& seedCandidates) {
    startRunClock();
    return runOwnBestLoop(candidateFactory->generateInitialPopulation(PopulationSize, seedCandidates),
                          EliteCount, conditions);
}

ISolutionSetPtr TOwnBestLoopSolver::runOwnBestLoop(ISolutionSetPtr pop, int EliteCount,
                                                   const ITerminationConditionPtr& conditions) {
    _currentGenerationIndex = 0;
    for (;;) {
        ISolutionSetPtr evaluated = evaluatePopulation(pop);
        ++_currentGenerationIndex;
        // Steps read the best-so-far, so it is set before the first one; one already present is
        // kept.
        if (!_gBestSolution)
            _gBestSolution = evaluated->GetItems(0)->Clone();
        IPopulationDataPtr data = makePopulationData(evaluated, EliteCount);
        notifyPopulationChange(data);
        // Without conditions the run ends after a single evaluation.
        if (!conditions || conditions->ShouldTerminate(data))
            return evaluated;
        beforeGeneration(evaluated);
        pop = nextGeneration(evaluated, EliteCount);
        afterStep(evaluated, pop);
        afterGeneration(pop);
    }
}

void TOwnBestLoopSolver::afterStep(const ISolutionSetPtr&, const ISolutionSetPtr&) {}

} // namespace tarn
