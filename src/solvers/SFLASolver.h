#pragma once
// Registered under its own name and behaving, operation for
// operation, as TDESolver (the same step, constants and unsorted generation loop), so it shares that
// implementation. No list of the application offers it; it can be created by name.
#include "solvers/DESolver.h"

namespace tarn {

class TSFLASolver : public TDESolver {
  public:
    TSFLASolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);
    ~TSFLASolver() override;

  protected:
    const char* SolverName() const override { return "TSFLASolver"; }
};

} // namespace tarn
