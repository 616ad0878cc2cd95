/*
 * Forwards construction to TDESolver, whose search it runs unchanged under another name.
 */
#include "solvers/SFLASolver.h"

namespace tarn {

TSFLASolver::TSFLASolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : TDESolver(problem, candidateFactory) {}

TSFLASolver::~TSFLASolver() = default;

} // namespace tarn
