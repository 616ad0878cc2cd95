#pragma once
// Maps a solver class name to a factory, so the optimise command can create the
// solver the user picked without knowing the solver classes. Names are compared exactly (letter case
// included). The registry knows no solver: src/solvers/RegisterSolvers.cpp registers them all at
// start-up, in one explicit call.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "optimisation/OptimizeIntf.h"

namespace tarn {

// "Duplicates not allowed" / "Item not found".
class ERegistryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The solver's construction from a problem and a candidate factory (null: the solver makes its
// default one).
using TSolverFactory =
    std::function<ISolverPtr(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)>;

// What the registry hands out for a name: the class name and a way to construct it.
class TSolverClass {
  public:
    TSolverClass(std::string className, TSolverFactory factory);
    const std::string& ClassName() const { return FClassName; }
    ISolverPtr Create(const IProblemPtr& problem,
                      const ICandidateFactoryPtr& candidateFactory = nullptr) const;

  private:
    std::string FClassName;
    TSolverFactory FFactory;
};

class TClassRegistry {
  public:
    // Raises ERegistryError("Duplicates not allowed") when the name is taken.
    void RegisterClassByName(const std::string& AName, TSolverFactory factory);
    // Raises ERegistryError("Item not found") for a name never registered.
    const TSolverClass& ClassByName(const std::string& AName) const;
    bool Contains(const std::string& AName) const;
    // In order of registration.
    std::vector<std::string> ClassNames() const;

  private:
    std::map<std::string, std::unique_ptr<TSolverClass>> FClasses;
    std::vector<std::string> FOrder;
};

// The process-wide registry.
TClassRegistry& ClassRegistry();

void RegisterClassByName(const std::string& AName, TSolverFactory factory);
const TSolverClass& ClassByName(const std::string& AName);

// Registers T under AName; T is constructed from (problem, candidateFactory).
template <class T> void RegisterClassByName(const std::string& AName) {
    RegisterClassByName(AName, [](const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory) {
        return ISolverPtr(std::make_shared<T>(problem, candidateFactory));
    });
}

} // namespace tarn
