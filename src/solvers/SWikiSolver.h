#pragma once
// A population solver on an editing metaphor.
//
// Two editors share the population: editor k edits the members whose index is k modulo 2 (with an odd
// NP editor 0 has one article more). Editor 0 applies a differential move (TDEModifyAction); editor 1
// the same move followed by a Gaussian resampling around the best member (TGaussRandomAction); see
// SWikiEditors.h. Each generation every editor makes edited copies of its articles; every copy is
// clamped to the bounds and evaluated (editor 0's first, then editor 1's); then, for each member i in
// order, its copy replaces it (as a clone) when strictly better, and a copy strictly better than the
// best-so-far becomes it.
// Loop: the generation loop without sorting. Elite count: not used. The differential move needs two
// distinct donors below the last reference article, so populations below 3 are refused before the
// first evaluation.
#include <vector>

#include "optimisation/OptimizeImpl.h"
#include "solvers/SWikiEditors.h"

namespace tarn {

class TSWikiSolver : public TAbstractSolver {
  public:
    static constexpr int MinPopulation = 3;

    TSWikiSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);

  protected:
    // Populations below MinPopulation cannot feed the editors' draws.
    void checkRun(int PopulationSize, int EliteCount, const ISolutionSetPtr& seedCandidates) override;
    // The generation loop without sorting.
    ISolutionSetPtr runGenerations(int PopulationSize, int EliteCount,
                                   const ITerminationConditionPtr& conditions,
                                   const ISolutionSetPtr& seedCandidates) override;
    ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) override;

    std::vector<swiki::IEditorPtr> _editors;
};

} // namespace tarn
