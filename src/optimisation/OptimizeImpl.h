#pragma once
// The model classes behind the interfaces of OptimizeIntf.h, the abstract
// solver with its generation loop, the candidate factories, the generation-count termination
// condition and the population snapshot handed to observers.
#include <chrono>
#include <shared_mutex>
#include <string>
#include <vector>

#include "optimisation/OptimizeIntf.h"

namespace tarn {

class TDecisionVariables : public IDecisionVariables {
  public:
    // Sized to the problem's variable count; element i drawn uniformly from
    // [GetLowerLimit(i), GetUpperLimit(i)) with the shared generator.
    explicit TDecisionVariables(const IProblemPtr& problem);
    // A vector for the problem holding exactly these values (no draws).
    TDecisionVariables(const IProblemPtr& problem, TDoubleVector variables);

    IDecisionVariablesPtr Clone() const override;
    int GetSize() const override;
    TDoubleVector GetStrategy() const override;
    TDoubleVector& GetVariables() override;
    const TDoubleVector& GetVariables() const override;

    // Becomes what Clone of source gives, in this object's storage.
    void AssignFrom(const TDecisionVariables& source);
    // Draws new values within the problem's bounds exactly as the first constructor does (the same
    // draws in the same order), in this object's storage.
    void Redraw();
    const IProblemPtr& Problem() const { return FProblem; }

  protected:
    IProblemPtr FProblem;
    TDoubleVector FVariables;
};

class TSolution : public ISolution {
  public:
    // Not evaluated, fitness 0, objective / constraint / external-data vectors sized to the problem's
    // counts (zeros), and a new random decision vector within the problem's bounds.
    explicit TSolution(const IProblemPtr& problem);

    ISolutionPtr Clone() const override;
    IDecisionVariablesPtr GetDecisionVariables() const override;
    bool GetEvaluated() const override;
    double GetFitness() const override;
    int GetNumberOfConstraints() const override;
    int GetNumberOfExternalData() const override;
    int GetNumberOfObjectives() const override;
    int GetNumberOfVariables() const override;
    int GetNumberOfViolatedConstraint() const override;
    double GetObjective(int Index) const override;
    double GetOverallConstraintViolation() const override;
    TDoubleVector& Get_Constraint() override;
    TDoubleVector& Get_ExternalData() override;
    TDoubleVector& Get_Objective() override;
    double GetCrowdingDistance() const override;
    void SetDecisionVariables(const IDecisionVariablesPtr& Value) override;
    void SetEvaluated(bool Value) override;
    void SetFitness(double Value) override;
    void SetNumberOfViolatedConstraint(int Value) override;
    void SetObjective(int Index, double Value) override;
    void SetOverallConstraintViolation(double Value) override;
    void SetCrowdingDistance(double Distance) override;

    // The generation loops make and drop candidates by the thousand; these two let them reuse the
    // storage of a candidate nobody refers to any more instead of allocating a new one.
    //
    // Becomes what Clone of source gives (every field but the crowding distance, which starts at 0),
    // in this solution's storage where it can.
    void AssignFrom(const TSolution& source);
    // Becomes what `TSolution(problem)` gives: the same draws in the same order, the same state. False,
    // with nothing drawn or changed, when this solution belongs to another problem or its decision
    // vector is not a plain one of its own.
    bool Renew(const IProblemPtr& problem);

  protected:
    struct TCloneTag {};
    TSolution(const TSolution& source, TCloneTag);

    double FFitness = 0.0;
    TDoubleVector _Constraint;
    IDecisionVariablesPtr _decisionVariable;
    bool _evaluated = false;
    TDoubleVector _ExternalData;
    int _numberOfConstraints = 0;
    int _numberOfExternalData = 0;
    int _numberOfObjectives = 0;
    int _numberOfViolatedConstraints = 0;
    TDoubleVector _Objective;
    double _overallConstraintViolation = 0.0;
    IProblemPtr _problem;
    double _crowdingDistance = 0.0;
};

class TSolutionSet : public ISolutionSet {
  public:
    TSolutionSet() = default;

    ISolutionSetPtr Clone() const override;
    bool Add(const ISolutionPtr& solution) override;
    void Clear() override;
    ISolutionPtr GetItems(int Index) const override;
    int GetSize() const override;
    void Remove(int position) override;
    void Replace(int position, const ISolutionPtr& solution) override;
    void Sort(const TCompare& comparator) override;
    ISolutionSetPtr Union(const ISolutionSetPtr& SolutionSet = nullptr) const override;

    // Becomes what source->Clone() gives, reusing the members held only by this set.
    void AssignClones(const ISolutionSetPtr& source);

  protected:
    void checkPosition(int position) const;
    std::vector<ISolutionPtr> solutionsList;
};

// Base of every problem: the getters return the fields, which a subclass fills in its constructor
// (_lowerLimit and _upperLimit with _nDim entries each, lower <= upper).
class TAbstractProblem : public IProblem {
  public:
    TAbstractProblem() = default;

    // Does nothing; a problem overrides it.
    void Evaluate(const ISolutionPtr& solution) override;
    double GetLowerLimit(int Index) const override;
    std::string GetName() const override;
    int GetNumberOfConstraints() const override;
    int GetNumberOfExternalData() const override;
    int GetNumberOfObjectives() const override;
    int GetNumberOfVariables() const override;
    // No comparer: a null pointer.
    ISolutionComparerPtr GetSolutionComparer() const override;
    double GetUpperLimit(int Index) const override;

  protected:
    TDoubleVector _lowerLimit;
    int _nCons = 0;
    int _nDim = 0;
    int _nObj = 0;
    int _numberOfExternalData = 0;
    std::string _problemName;
    TDoubleVector _upperLimit;
};

class TAbstractCandidateFactory : public ICandidateFactory {
  public:
    ISolutionSetPtr generateInitialPopulation(int PopulationSize,
                                              const ISolutionSetPtr& seedCandidates) override;
    ISolutionPtr generateRandomCandidate() override = 0;
    // A fresh random candidate as generateRandomCandidate gives it (the same draws), made in the
    // storage of `spare` when the factory can (a candidate no one else refers to). Here: always a new
    // one, spare left alone.
    virtual ISolutionPtr renewCandidate(const ISolutionPtr& spare);
};

// Fresh candidates are new TSolution objects: uniform within the problem's bounds.
class TDefaultCandidateFactory : public TAbstractCandidateFactory {
  public:
    explicit TDefaultCandidateFactory(const IProblemPtr& problem);
    ISolutionPtr generateRandomCandidate() override;
    // A plain TSolution of the problem is renewed in place.
    ISolutionPtr renewCandidate(const ISolutionPtr& spare) override;

  protected:
    IProblemPtr problem;
};

// Stops once GetGenerationNumber() + 1 >= generationCount: with G generations the loop evaluates
// G - 1 populations (one when G <= 2).
class TGenerationTerminationCondition : public ITerminationCondition {
  public:
    explicit TGenerationTerminationCondition(int generationCount);
    bool ShouldTerminate(const IPopulationDataPtr& populationData) override;

  protected:
    int _generationCount;
};

// An independent snapshot: holds a clone of every member and of the best candidate, so an observer
// may keep it while the run goes on.
class TPopulationData : public IPopulationData {
  public:
    TPopulationData(const ISolutionSetPtr& SolutionSet, const ISolutionPtr& AbestCandidate,
                    int ApopulationSize, int AeliteCount, int AgenerationNumber, int AelapsedTime);

    ISolutionPtr GetBestCandidate() const override;
    int GetElapsedTime() const override;
    int GetEliteCount() const override;
    int GetGenerationNumber() const override;
    int GetPopulationSize() const override;
    ISolutionSetPtr GetSolutionSet() const override;

    // Becomes the snapshot the constructor makes of these arguments, reusing the storage of the
    // copies no one else refers to (a solver recycles its snapshot once every observer has let go).
    void Refill(const ISolutionSetPtr& SolutionSet, const ISolutionPtr& AbestCandidate, int ApopulationSize,
                int AeliteCount, int AgenerationNumber, int AelapsedTime);

  protected:
    ISolutionPtr _bestCandidate;
    int _elapsedTime;
    int _eliteCount;
    int _generationNumber;
    int _populationSize;
    ISolutionSetPtr _solutionSet;
};

// Base of every solver. A solver supplies nextGeneration and may hook in before and after it, refuse
// settings it cannot run with in checkRun, and replace the loop of evolvePopulation (runGenerations)
// with its own built from the routines below, or with runEvolution unsorted.
//
// Everything runs on the calling thread; after each notification the process-wide message hook
// (ProcessMessages.h) runs so that a window stays responsive between generations.
class TAbstractSolver : public ISolver {
  public:
    // A null candidateFactory gives a TDefaultCandidateFactory for the problem.
    TAbstractSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory = nullptr);
    ~TAbstractSolver() override;
    TAbstractSolver(const TAbstractSolver&) = delete;
    TAbstractSolver& operator=(const TAbstractSolver&) = delete;

    // Adding the same observer twice notifies it twice.
    void addEvolutionObserver(const IEvolutionObserverPtr& observer) override;
    // checkRun, then runGenerations.
    ISolutionSetPtr evolvePopulation(int PopulationSize, int EliteCount,
                                     const ITerminationConditionPtr& conditions,
                                     const ISolutionSetPtr& seedCandidates) final;
    // Calls every observer in order of addition, then processes pending messages (also when an
    // observer throws; the error then propagates).
    void notifyPopulationChange(const IPopulationDataPtr& data) override;
    // Removes one occurrence; an unknown observer is ignored.
    void removeEvolutionObserver(const IEvolutionObserverPtr& observer) override;
    // checkRun, then the sorted loop (whatever the solver's own loop), each snapshot sent to
    // task(0, snapshot) instead of the observers; no message processing.
    ISolutionSetPtr evolvePopulationWithTask(int PopulationSize, int EliteCount,
                                             const ITerminationConditionPtr& conditions,
                                             const ISolutionSetPtr& seedCandidates,
                                             const TEvolutionTask& task) override;

  protected:
    // Called by both run entry points before anything is drawn or evaluated: a solver raises
    // ESolverSettingError here for settings its draws cannot work with. Accepts everything here.
    virtual void checkRun(int PopulationSize, int EliteCount, const ISolutionSetPtr& seedCandidates);
    // The loop of evolvePopulation, after checkRun: runEvolution with sorting here.
    virtual ISolutionSetPtr runGenerations(int PopulationSize, int EliteCount,
                                           const ITerminationConditionPtr& conditions,
                                           const ISolutionSetPtr& seedCandidates);
    virtual ISolutionSetPtr nextGeneration(const ISolutionSetPtr& evaluated, int EliteCount) = 0;
    virtual void afterGeneration(const ISolutionSetPtr& population);
    virtual void beforeGeneration(const ISolutionSetPtr& evaluated);

    // A new set with pop's members in order (the same objects), each evaluated first to last.
    ISolutionSetPtr evaluatePopulation(const ISolutionSetPtr& pop);
    void evaluateSolution(const ISolutionPtr& s);
    // A fresh random candidate, as candidateFactory->generateRandomCandidate() gives it (the same draws),
    // made in the storage of a retired candidate no one refers to any more when there is one.
    ISolutionPtr freshCandidate();
    // Hands back a candidate the solver has dropped, for freshCandidate to reuse once no one else
    // refers to it (a snapshot's observer, say, may still hold it; it is then left to them).
    void retireCandidate(ISolutionPtr s);
    // _gBestSolution := a clone of s, made in the storage of the previous best when no one else
    // refers to it.
    void keepBest(const ISolutionPtr& s);
    // Snapshot of evaluated with a clone of _gBestSolution, the current generation number and the
    // milliseconds elapsed since the run started.
    IPopulationDataPtr makePopulationData(const ISolutionSetPtr& evaluated, int EliteCount);
    // Indices of the first best and first worst member by FSolutionCompare (ties keep the earlier
    // index). An empty set raises std::out_of_range.
    void findBestWorst(const ISolutionSetPtr& set, int& bestIndex, int& worstIndex);
    // The generation loop: evaluate, count, (sort), keep the best of member 0, notify, test the
    // condition, step. Returns the last evaluated population.
    ISolutionSetPtr runEvolution(int PopulationSize, int EliteCount,
                                 const ITerminationConditionPtr& conditions,
                                 const ISolutionSetPtr& seedCandidates, bool sort);
    // Restarts the run clock read by makePopulationData. runEvolution calls it; a solver with its own
    // loop may call it first thing (otherwise the clock starts at its first snapshot).
    void startRunClock();

    std::shared_mutex fListenersLock;
    ICandidateFactoryPtr candidateFactory;
    ISolutionComparerPtr dominance;
    TCompare FSolutionCompare;
    std::vector<IEvolutionObserverPtr> observers;
    IProblemPtr problem;
    int _currentGenerationIndex = 0;
    ISolutionPtr _gBestSolution;

  private:
    ISolutionSetPtr runLoop(int PopulationSize, int EliteCount, const ITerminationConditionPtr& conditions,
                            const ISolutionSetPtr& seedCandidates, bool sort,
                            const std::function<void(const IPopulationDataPtr&)>& report);
    std::chrono::steady_clock::time_point _runStart{};
    bool _runClockArmed = false;
    // Candidate recycling (freshCandidate): the factory when it can renew candidates, and the retired.
    TAbstractCandidateFactory* FRenewer = nullptr;
    std::vector<ISolutionPtr> FRetired;
    // The last snapshot, refilled for the next generation when no observer kept it.
    std::shared_ptr<TPopulationData> FSnapshot;
};

} // namespace tarn
