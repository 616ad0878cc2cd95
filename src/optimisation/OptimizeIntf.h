#pragma once
// The vocabulary problems, solvers and observers share. Every object is used
// through one of these interfaces and held by std::shared_ptr; it lives while someone refers to it.
//
// Decision vectors hand out their own storage: GetVariables() returns a reference to the live vector,
// and every solver edits a candidate by writing through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Vectors.h"

namespace tarn {

// How a curve parameter takes part in a search.
enum TEAParamType : std::uint8_t {
    eptRange = 0, // searched between RangeMinValue and RangeMaxValue
    eptConst = 1, // fixed at DefaultValue
    eptSet = 2,   // declared; nothing produces it
};

struct TEAParam {
    std::string Name;
    TEAParamType ParamType = eptRange;
    double CurValue = 0.0;     // the value currently applied
    double DefaultValue = 0.0; // the fixed value of an eptConst parameter
    double RangeMinValue = 0.0;
    double RangeMaxValue = 0.0;
};

// Passed by reference (TEAParams&): a routine that writes CurValue of an element changes the owner's
// array, exactly as the fitting problem's _Map / _UnMap rely on.
using TEAParams = std::vector<TEAParam>;

// The fitting criterion. Any ordinal outside 1..3 is evaluated as odtK2 by the fitting problem.
enum TObjectDistanceType : std::uint8_t {
    odtK0 = 0,  // not offered; evaluated as odtK2
    odtK1 = 1,  // least sum of weighted absolute deviations (ABS)
    odtK2 = 2,  // least weighted sum of squared deviations (OLS)
    odtK2_ = 3, // least weighted sum of squared relative deviations (WLS)
};

class IDecisionVariables;
class ISolution;
class IProblem;
class ISolutionSet;
class ISolutionComparer;
class ICandidateFactory;
class ITerminationCondition;
class IPopulationData;
class IEvolutionObserver;
class ISolver;

using IDecisionVariablesPtr = std::shared_ptr<IDecisionVariables>;
using ISolutionPtr = std::shared_ptr<ISolution>;
using IProblemPtr = std::shared_ptr<IProblem>;
using ISolutionSetPtr = std::shared_ptr<ISolutionSet>;
using ISolutionComparerPtr = std::shared_ptr<ISolutionComparer>;
using ICandidateFactoryPtr = std::shared_ptr<ICandidateFactory>;
using ITerminationConditionPtr = std::shared_ptr<ITerminationCondition>;
using IPopulationDataPtr = std::shared_ptr<IPopulationData>;
using IEvolutionObserverPtr = std::shared_ptr<IEvolutionObserver>;
using ISolverPtr = std::shared_ptr<ISolver>;

// Ranking of two solutions: exactly -1 when Obj1 is better (ranks first), 0 when they rank equal,
// 1 otherwise. Callers test for -1 and 1 by equality.
using TCompare = std::function<int(const ISolutionPtr& Obj1, const ISolutionPtr& Obj2)>;

class IDecisionVariables {
  public:
    virtual ~IDecisionVariables() = default;
    // A new vector for the same problem with a copy of the values.
    virtual IDecisionVariablesPtr Clone() const = 0;
    virtual int GetSize() const = 0;
    // Always empty: no solver carries strategy parameters in the vector.
    virtual TDoubleVector GetStrategy() const = 0;
    // The object's own vector, not a copy.
    virtual TDoubleVector& GetVariables() = 0;
    virtual const TDoubleVector& GetVariables() const = 0;
};

class ISolution {
  public:
    virtual ~ISolution() = default;
    virtual ISolutionPtr Clone() const = 0;
    virtual IDecisionVariablesPtr GetDecisionVariables() const = 0;
    virtual bool GetEvaluated() const = 0;
    virtual double GetFitness() const = 0;
    virtual int GetNumberOfConstraints() const = 0;
    virtual int GetNumberOfExternalData() const = 0;
    virtual int GetNumberOfObjectives() const = 0;
    virtual int GetNumberOfVariables() const = 0;
    virtual int GetNumberOfViolatedConstraint() const = 0;
    virtual double GetObjective(int Index) const = 0;
    virtual double GetOverallConstraintViolation() const = 0;
    // The live vectors.
    virtual TDoubleVector& Get_Constraint() = 0;
    virtual TDoubleVector& Get_ExternalData() = 0;
    virtual TDoubleVector& Get_Objective() = 0;
    virtual double GetCrowdingDistance() const = 0;
    virtual void SetDecisionVariables(const IDecisionVariablesPtr& Value) = 0;
    virtual void SetEvaluated(bool Value) = 0;
    virtual void SetFitness(double Value) = 0;
    virtual void SetNumberOfViolatedConstraint(int Value) = 0;
    virtual void SetObjective(int Index, double Value) = 0;
    virtual void SetOverallConstraintViolation(double Value) = 0;
    virtual void SetCrowdingDistance(double Distance) = 0;
};

// A comparer object a problem may offer. No class of the product implements it; solvers keep what
// GetSolutionComparer returns (a null pointer for every problem so far).
class ISolutionComparer {
  public:
    virtual ~ISolutionComparer() = default;
    virtual int Compare(const ISolutionPtr& Left, const ISolutionPtr& Right) const = 0;
};

class IProblem {
  public:
    virtual ~IProblem() = default;
    // Computes and stores the solution's fitness (and objectives / constraint data where a problem
    // has them). Errors propagate to the caller.
    virtual void Evaluate(const ISolutionPtr& solution) = 0;
    virtual double GetLowerLimit(int Index) const = 0;
    virtual std::string GetName() const = 0;
    virtual int GetNumberOfConstraints() const = 0;
    virtual int GetNumberOfExternalData() const = 0;
    virtual int GetNumberOfObjectives() const = 0;
    virtual int GetNumberOfVariables() const = 0;
    virtual ISolutionComparerPtr GetSolutionComparer() const = 0;
    virtual double GetUpperLimit(int Index) const = 0;
};

// An ordered list of solution references (a population). Positions are 0-based; a position outside
// 0 .. GetSize()-1 raises std::out_of_range and leaves the set unchanged.
class ISolutionSet {
  public:
    virtual ~ISolutionSet() = default;
    // A new set holding a Clone of every member, in order.
    virtual ISolutionSetPtr Clone() const = 0;
    // Appends the reference (repeats accepted); returns true.
    virtual bool Add(const ISolutionPtr& solution) = 0;
    virtual void Clear() = 0;
    virtual ISolutionPtr GetItems(int Index) const = 0;
    virtual int GetSize() const = 0;
    virtual void Remove(int position) = 0;
    virtual void Replace(int position, const ISolutionPtr& solution) = 0;
    // Ascending by comparator: members for which it returns -1 come first.
    virtual void Sort(const TCompare& comparator) = 0;
    // A new set: this set's members followed by SolutionSet's (references, not clones). A null
    // SolutionSet gives a copy of this set's member list.
    virtual ISolutionSetPtr Union(const ISolutionSetPtr& SolutionSet = nullptr) const = 0;
};

class ICandidateFactory {
  public:
    virtual ~ICandidateFactory() = default;
    // Seeds first, in order (never dropped), then fresh random candidates up to PopulationSize.
    virtual ISolutionSetPtr generateInitialPopulation(int PopulationSize,
                                                      const ISolutionSetPtr& seedCandidates) = 0;
    virtual ISolutionPtr generateRandomCandidate() = 0;
};

// A snapshot of one generation, independent of the running population.
class IPopulationData {
  public:
    virtual ~IPopulationData() = default;
    virtual ISolutionPtr GetBestCandidate() const = 0;
    // Milliseconds since the run started.
    virtual int GetElapsedTime() const = 0;
    virtual int GetEliteCount() const = 0;
    virtual int GetGenerationNumber() const = 0;
    virtual int GetPopulationSize() const = 0;
    virtual ISolutionSetPtr GetSolutionSet() const = 0;
};

class ITerminationCondition {
  public:
    virtual ~ITerminationCondition() = default;
    virtual bool ShouldTerminate(const IPopulationDataPtr& populationData) = 0;
};

class IEvolutionObserver {
  public:
    virtual ~IEvolutionObserver() = default;
    virtual void populationUpdate(const IPopulationDataPtr& data) = 0;
};

// Receives the snapshots of evolvePopulationWithTask instead of the observers: message number 0 with
// the snapshot as its value.
using TEvolutionTask = std::function<void(int MsgID, const IPopulationDataPtr& Value)>;

class ISolver {
  public:
    virtual ~ISolver() = default;
    virtual void addEvolutionObserver(const IEvolutionObserverPtr& observer) = 0;
    virtual ISolutionSetPtr evolvePopulation(int PopulationSize, int EliteCount,
                                             const ITerminationConditionPtr& conditions,
                                             const ISolutionSetPtr& seedCandidates) = 0;
    virtual void notifyPopulationChange(const IPopulationDataPtr& data) = 0;
    virtual void removeEvolutionObserver(const IEvolutionObserverPtr& observer) = 0;
    virtual ISolutionSetPtr evolvePopulationWithTask(int PopulationSize, int EliteCount,
                                                     const ITerminationConditionPtr& conditions,
                                                     const ISolutionSetPtr& seedCandidates,
                                                     const TEvolutionTask& task) = 0;
};

} // namespace tarn
