// The abstract solver and its generation loop, the candidate factories, the generation-count
// termination condition and the population snapshot.
#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <typeinfo>

#include "base/ProcessMessages.h"
#include "optimisation/OptimizeImpl.h"
#include "optimisation/SolutionCompare.h"

namespace tarn {

// ---------------------------------------------------------------- candidate factories

ISolutionSetPtr TAbstractCandidateFactory::generateInitialPopulation(int PopulationSize,
                                                                     const ISolutionSetPtr& seedCandidates) {
    auto result = std::make_shared<TSolutionSet>();
    if (seedCandidates) {
        const int k = seedCandidates->GetSize();
        for (int i = 0; i < k; ++i)
            result->Add(seedCandidates->GetItems(i));
    }
    while (result->GetSize() < PopulationSize)
        result->Add(generateRandomCandidate());
    return result;
}

TDefaultCandidateFactory::TDefaultCandidateFactory(const IProblemPtr& problem) : problem(problem) {}

ISolutionPtr TDefaultCandidateFactory::generateRandomCandidate() {
    return std::make_shared<TSolution>(problem);
}

ISolutionPtr TAbstractCandidateFactory::renewCandidate(const ISolutionPtr&) {
    return generateRandomCandidate();
}

ISolutionPtr TDefaultCandidateFactory::renewCandidate(const ISolutionPtr& spare) {
    if (spare && typeid(*spare) == typeid(TSolution) && static_cast<TSolution&>(*spare).Renew(problem))
        return spare;
    return generateRandomCandidate();
}

// ---------------------------------------------------------------- termination

TGenerationTerminationCondition::TGenerationTerminationCondition(int generationCount)
    : _generationCount(generationCount) {}

bool TGenerationTerminationCondition::ShouldTerminate(const IPopulationDataPtr& populationData) {
    return populationData->GetGenerationNumber() + 1 >= _generationCount;
}

// ---------------------------------------------------------------- snapshot

TPopulationData::TPopulationData(const ISolutionSetPtr& SolutionSet, const ISolutionPtr& AbestCandidate,
                                 int ApopulationSize, int AeliteCount, int AgenerationNumber,
                                 int AelapsedTime)
    : _bestCandidate(AbestCandidate ? AbestCandidate->Clone() : nullptr), _elapsedTime(AelapsedTime),
      _eliteCount(AeliteCount), _generationNumber(AgenerationNumber), _populationSize(ApopulationSize),
      _solutionSet(SolutionSet ? SolutionSet->Clone() : std::make_shared<TSolutionSet>()) {}

void TPopulationData::Refill(const ISolutionSetPtr& SolutionSet, const ISolutionPtr& AbestCandidate,
                             int ApopulationSize, int AeliteCount, int AgenerationNumber, int AelapsedTime) {
    if (!AbestCandidate)
        _bestCandidate = nullptr;
    else if (_bestCandidate && _bestCandidate.use_count() == 1 &&
             typeid(*_bestCandidate) == typeid(TSolution) && typeid(*AbestCandidate) == typeid(TSolution))
        static_cast<TSolution&>(*_bestCandidate).AssignFrom(static_cast<const TSolution&>(*AbestCandidate));
    else
        _bestCandidate = AbestCandidate->Clone();
    const bool plainSource = !SolutionSet || typeid(*SolutionSet) == typeid(TSolutionSet);
    if (plainSource && _solutionSet.use_count() == 1 && typeid(*_solutionSet) == typeid(TSolutionSet))
        static_cast<TSolutionSet&>(*_solutionSet).AssignClones(SolutionSet);
    else
        _solutionSet = SolutionSet ? SolutionSet->Clone() : std::make_shared<TSolutionSet>();
    _elapsedTime = AelapsedTime;
    _eliteCount = AeliteCount;
    _generationNumber = AgenerationNumber;
    _populationSize = ApopulationSize;
}

ISolutionPtr TPopulationData::GetBestCandidate() const {
    return _bestCandidate;
}
int TPopulationData::GetElapsedTime() const {
    return _elapsedTime;
}
int TPopulationData::GetEliteCount() const {
    return _eliteCount;
}
int TPopulationData::GetGenerationNumber() const {
    return _generationNumber;
}
int TPopulationData::GetPopulationSize() const {
    return _populationSize;
}
ISolutionSetPtr TPopulationData::GetSolutionSet() const {
    return _solutionSet;
}

// ---------------------------------------------------------------- TAbstractSolver

TAbstractSolver::TAbstractSolver(const IProblemPtr& problem, const ICandidateFactoryPtr& candidateFactory)
    : problem(problem) {
    if (!problem)
        throw std::invalid_argument("a solver needs a problem");
    this->candidateFactory =
        candidateFactory ? candidateFactory : std::make_shared<TDefaultCandidateFactory>(problem);
    dominance = problem->GetSolutionComparer();
    FSolutionCompare = defaultSolutionCompare;
    FRenewer = dynamic_cast<TAbstractCandidateFactory*>(this->candidateFactory.get());
}

TAbstractSolver::~TAbstractSolver() {
    std::unique_lock lock(fListenersLock);
    observers.clear();
}

void TAbstractSolver::addEvolutionObserver(const IEvolutionObserverPtr& observer) {
    std::unique_lock lock(fListenersLock);
    observers.push_back(observer);
}

void TAbstractSolver::removeEvolutionObserver(const IEvolutionObserverPtr& observer) {
    std::unique_lock lock(fListenersLock);
    auto it = std::find(observers.begin(), observers.end(), observer);
    if (it != observers.end())
        observers.erase(it);
}

void TAbstractSolver::notifyPopulationChange(const IPopulationDataPtr& data) {
    // The list is copied under the read lock and the observers are called outside it: an observer may
    // then add or remove observers (or throw) without ever blocking on the lock, and one removed
    // meanwhile stays alive until this notification is over.
    std::vector<IEvolutionObserverPtr> current;
    {
        std::shared_lock lock(fListenersLock);
        current = observers;
    }
    try {
        for (const auto& observer : current)
            if (observer)
                observer->populationUpdate(data);
    } catch (...) {
        ProcessPendingMessages();
        throw;
    }
    ProcessPendingMessages();
}

ISolutionSetPtr TAbstractSolver::evolvePopulation(int PopulationSize, int EliteCount,
                                                  const ITerminationConditionPtr& conditions,
                                                  const ISolutionSetPtr& seedCandidates) {
    checkRun(PopulationSize, EliteCount, seedCandidates);
    return runGenerations(PopulationSize, EliteCount, conditions, seedCandidates);
}

ISolutionSetPtr TAbstractSolver::evolvePopulationWithTask(int PopulationSize, int EliteCount,
                                                          const ITerminationConditionPtr& conditions,
                                                          const ISolutionSetPtr& seedCandidates,
                                                          const TEvolutionTask& task) {
    checkRun(PopulationSize, EliteCount, seedCandidates);
    return runLoop(PopulationSize, EliteCount, conditions, seedCandidates, true,
                   [&task](const IPopulationDataPtr& data) {
                       if (task)
                           task(0, data);
                   });
}

void TAbstractSolver::checkRun(int, int, const ISolutionSetPtr&) {}

ISolutionSetPtr TAbstractSolver::runGenerations(int PopulationSize, int EliteCount,
                                                const ITerminationConditionPtr& conditions,
                                                const ISolutionSetPtr& seedCandidates) {
    return runEvolution(PopulationSize, EliteCount, conditions, seedCandidates, true);
}

void TAbstractSolver::afterGeneration(const ISolutionSetPtr&) {}

void TAbstractSolver::beforeGeneration(const ISolutionSetPtr&) {}

ISolutionSetPtr TAbstractSolver::evaluatePopulation(const ISolutionSetPtr& pop) {
    auto result = std::make_shared<TSolutionSet>();
    const int n = pop ? pop->GetSize() : 0;
    for (int i = 0; i < n; ++i) {
        ISolutionPtr s = pop->GetItems(i);
        problem->Evaluate(s);
        result->Add(s);
    }
    return result;
}

void TAbstractSolver::evaluateSolution(const ISolutionPtr& s) {
    problem->Evaluate(s);
}

ISolutionPtr TAbstractSolver::freshCandidate() {
    if (FRenewer) {
        while (!FRetired.empty()) {
            ISolutionPtr spare = std::move(FRetired.back());
            FRetired.pop_back();
            // Only a candidate no one else refers to may change under their feet: the others are
            // theirs now.
            if (spare.use_count() == 1)
                return FRenewer->renewCandidate(spare);
        }
    }
    return candidateFactory->generateRandomCandidate();
}

void TAbstractSolver::retireCandidate(ISolutionPtr s) {
    // Enough for any population; beyond it the candidates are simply let go.
    constexpr std::size_t kMaxRetired = 4096;
    if (FRenewer && s && FRetired.size() < kMaxRetired)
        FRetired.push_back(std::move(s));
}

void TAbstractSolver::keepBest(const ISolutionPtr& s) {
    if (_gBestSolution && _gBestSolution.use_count() == 1 && typeid(*_gBestSolution) == typeid(TSolution) &&
        typeid(*s) == typeid(TSolution))
        static_cast<TSolution&>(*_gBestSolution).AssignFrom(static_cast<const TSolution&>(*s));
    else
        _gBestSolution = s->Clone();
}

void TAbstractSolver::startRunClock() {
    _runStart = std::chrono::steady_clock::now();
    _runClockArmed = true;
}

IPopulationDataPtr TAbstractSolver::makePopulationData(const ISolutionSetPtr& evaluated, int EliteCount) {
    // A solver with its own loop never calls startRunClock: its clock starts at its first snapshot.
    if (_currentGenerationIndex <= 1 && !_runClockArmed)
        _runStart = std::chrono::steady_clock::now();
    _runClockArmed = false;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - _runStart)
            .count();
    const int elapsedMs = static_cast<int>(std::min<long long>(elapsed, 0x7fffffff));
    // TPopulationData clones both the set and the best candidate; the last snapshot, once every
    // observer has let go of it, takes the new copies in its own storage.
    const int size = evaluated ? evaluated->GetSize() : 0;
    if (FSnapshot && FSnapshot.use_count() == 1)
        FSnapshot->Refill(evaluated, _gBestSolution, size, EliteCount, _currentGenerationIndex, elapsedMs);
    else
        FSnapshot = std::make_shared<TPopulationData>(evaluated, _gBestSolution, size, EliteCount,
                                                      _currentGenerationIndex, elapsedMs);
    return FSnapshot;
}

void TAbstractSolver::findBestWorst(const ISolutionSetPtr& set, int& bestIndex, int& worstIndex) {
    bestIndex = 0;
    worstIndex = 0;
    ISolutionPtr best = set->GetItems(0);
    ISolutionPtr worst = best;
    const int n = set->GetSize();
    for (int i = 1; i < n; ++i) {
        ISolutionPtr s = set->GetItems(i);
        if (FSolutionCompare(s, best) == -1) {
            best = s;
            bestIndex = i;
        }
        if (FSolutionCompare(s, worst) == 1) {
            worst = s;
            worstIndex = i;
        }
    }
}

ISolutionSetPtr TAbstractSolver::runEvolution(int PopulationSize, int EliteCount,
                                              const ITerminationConditionPtr& conditions,
                                              const ISolutionSetPtr& seedCandidates, bool sort) {
    return runLoop(PopulationSize, EliteCount, conditions, seedCandidates, sort,
                   [this](const IPopulationDataPtr& data) { notifyPopulationChange(data); });
}

ISolutionSetPtr TAbstractSolver::runLoop(int PopulationSize, int EliteCount,
                                         const ITerminationConditionPtr& conditions,
                                         const ISolutionSetPtr& seedCandidates, bool sort,
                                         const std::function<void(const IPopulationDataPtr&)>& report) {
    startRunClock();
    ISolutionSetPtr pop = candidateFactory->generateInitialPopulation(PopulationSize, seedCandidates);
    _currentGenerationIndex = 0;
    for (;;) {
        ISolutionSetPtr evaluated = evaluatePopulation(pop);
        ++_currentGenerationIndex;
        if (sort)
            evaluated->Sort(FSolutionCompare);
        // Only member 0 is looked at: unsorted, a better member elsewhere is left to the solver.
        ISolutionPtr first = evaluated->GetItems(0);
        if (!_gBestSolution)
            _gBestSolution = first->Clone();
        if (FSolutionCompare(first, _gBestSolution) == -1)
            _gBestSolution = first->Clone();
        IPopulationDataPtr data = makePopulationData(evaluated, EliteCount);
        report(data);
        if (!conditions || conditions->ShouldTerminate(data))
            return evaluated;
        beforeGeneration(evaluated);
        pop = nextGeneration(evaluated, EliteCount);
        afterGeneration(pop);
    }
}

} // namespace tarn
