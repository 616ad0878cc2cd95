// The generation loop of the abstract solver: how often it evaluates, steps and notifies, the order
// of those calls, seeds, the best-so-far rule with and without sorting, observers and their lock,
// the task variant, the snapshots, and the small routines solvers build their own loops from.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/ProcessMessages.h"
#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/SolutionCompare.h"
#include "support/TestProblems.h"

namespace tarn {
namespace {

using testing::MakeShiftedSphere;
using testing::MakeSolutionAt;
using testing::MakeSphere;
using testing::TTestProblemPtr;
using testing::TTrivialTestSolver;

class TRecorder : public IEvolutionObserver {
  public:
    explicit TRecorder(std::vector<std::string>* log = nullptr, std::string name = "notify")
        : FLog(log), FName(std::move(name)) {}
    void populationUpdate(const IPopulationDataPtr& data) override {
        snapshots.push_back(data);
        if (FLog)
            FLog->push_back(FName + " " + std::to_string(data->GetGenerationNumber()));
    }
    std::vector<IPopulationDataPtr> snapshots;

  private:
    std::vector<std::string>* FLog;
    std::string FName;
};

class TThrowingObserver : public IEvolutionObserver {
  public:
    void populationUpdate(const IPopulationDataPtr&) override { throw std::runtime_error("observer failed"); }
};

// Counts the hook calls for the lifetime of a test and restores the default afterwards.
class HookCounter {
  public:
    HookCounter() {
        SetProcessMessagesHook([this] { ++count; });
    }
    ~HookCounter() { SetProcessMessagesHook(nullptr); }
    int count = 0;
};

ITerminationConditionPtr generations(int G) {
    return std::make_shared<TGenerationTerminationCondition>(G);
}

struct LoopRow {
    int G;
    int evaluatedPopulations;
    int steps;
};

class LoopCounts : public ::testing::TestWithParam<LoopRow> {};

TEST_P(LoopCounts, EvaluationsStepsAndNotificationsFollowGenerationCount) {
    const LoopRow row = GetParam();
    const int NP = 6, elite = 2;
    auto problem = MakeSphere(3);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto recorder = std::make_shared<TRecorder>();
    solver->addEvolutionObserver(recorder);
    HookCounter hook;

    ISolutionSetPtr result = solver->evolvePopulation(NP, elite, generations(row.G), nullptr);

    EXPECT_EQ(problem->EvaluationCount(), static_cast<long long>(row.evaluatedPopulations) * NP);
    EXPECT_EQ(solver->steps, row.steps);
    EXPECT_EQ(solver->befores, row.steps);
    EXPECT_EQ(solver->afters, row.steps);
    ASSERT_EQ(static_cast<int>(recorder->snapshots.size()), row.evaluatedPopulations);
    EXPECT_EQ(hook.count, row.evaluatedPopulations);
    for (int k = 0; k < row.evaluatedPopulations; ++k) {
        const auto& data = recorder->snapshots[k];
        EXPECT_EQ(data->GetGenerationNumber(), k + 1);
        EXPECT_EQ(data->GetPopulationSize(), NP);
        EXPECT_EQ(data->GetEliteCount(), elite);
        EXPECT_EQ(data->GetSolutionSet()->GetSize(), NP);
    }
    EXPECT_EQ(solver->GenerationIndex(), row.evaluatedPopulations);
    ASSERT_EQ(result->GetSize(), NP);
    // The result is the last evaluated population, sorted.
    for (int i = 1; i < NP; ++i)
        EXPECT_LE(result->GetItems(i - 1)->GetFitness(), result->GetItems(i)->GetFitness());
    for (int i = 0; i < NP; ++i)
        EXPECT_TRUE(result->GetItems(i)->GetEvaluated());
}

INSTANTIATE_TEST_SUITE_P(Generations, LoopCounts,
                         ::testing::Values(LoopRow{0, 1, 0}, LoopRow{1, 1, 0}, LoopRow{2, 1, 0},
                                           LoopRow{3, 2, 1}, LoopRow{5, 4, 3}, LoopRow{10, 9, 8}),
                         [](const auto& info) { return "G" + std::to_string(info.param.G); });

// A condition that logs each question and answers like the generation condition.
class TLoggingCondition : public ITerminationCondition {
  public:
    TLoggingCondition(std::vector<std::string>& log, int G) : FLog(log), FG(G) {}
    bool ShouldTerminate(const IPopulationDataPtr& data) override {
        FLog.push_back("terminate? " + std::to_string(data->GetGenerationNumber()));
        return data->GetGenerationNumber() + 1 >= FG;
    }

  private:
    std::vector<std::string>& FLog;
    int FG;
};

TEST(Loop, CallsNotifyTerminateAndStepInOrder) {
    auto problem = MakeSphere(2);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    solver->addEvolutionObserver(std::make_shared<TRecorder>(&solver->calls));
    auto condition = std::make_shared<TLoggingCondition>(solver->calls, 4);
    solver->evolvePopulation(4, 1, condition, nullptr);
    const std::vector<std::string> expected{"notify 1", "terminate? 1", "before 1",     "step 1",
                                            "after 1",  "notify 2",     "terminate? 2", "before 2",
                                            "step 2",   "after 2",      "notify 3",     "terminate? 3"};
    EXPECT_EQ(solver->calls, expected);
}

TEST(Loop, SeedsComeFirstAndAreNeverDropped) {
    auto problem = MakeShiftedSphere({0, 0}, {10, 10}, {0, 0});
    struct Row {
        int NP;
        int seeds;
        int expectedSize;
    };
    for (const Row& row : {Row{5, 2, 5}, Row{3, 5, 5}, Row{4, 4, 4}, Row{1, 0, 1}}) {
        SCOPED_TRACE("NP " + std::to_string(row.NP) + ", seeds " + std::to_string(row.seeds));
        auto seeds = std::make_shared<TSolutionSet>();
        for (int k = 0; k < row.seeds; ++k)
            seeds->Add(MakeSolutionAt(problem, {1.0 + k, 2.0 + k}));
        auto solver = std::make_shared<TTrivialTestSolver>(problem);
        ISolutionSetPtr result = solver->RunUnsorted(row.NP, 0, generations(1), seeds);
        ASSERT_EQ(result->GetSize(), row.expectedSize);
        for (int k = 0; k < row.seeds; ++k)
            EXPECT_EQ(result->GetItems(k), seeds->GetItems(k)) << "seed " << k;
        // The seed set itself is left as it was.
        EXPECT_EQ(seeds->GetSize(), row.seeds);
    }
}

TEST(Loop, WithoutSortingOnlyMemberZeroFeedsTheBest) {
    auto problem = MakeShiftedSphere({0, 0}, {10, 10}, {0, 0});
    auto seeds = std::make_shared<TSolutionSet>();
    seeds->Add(MakeSolutionAt(problem, {3, 4})); // fitness 25
    seeds->Add(MakeSolutionAt(problem, {0, 1})); // fitness 1
    seeds->Add(MakeSolutionAt(problem, {1, 1})); // fitness 2

    auto unsorted = std::make_shared<TTrivialTestSolver>(problem);
    ISolutionSetPtr result = unsorted->RunUnsorted(3, 0, generations(1), seeds);
    ASSERT_TRUE(unsorted->Best());
    EXPECT_EQ(unsorted->Best()->GetFitness(), 25.0);
    EXPECT_EQ(result->GetItems(0)->GetFitness(), 25.0);

    auto sorted = std::make_shared<TTrivialTestSolver>(problem);
    result = sorted->evolvePopulation(3, 0, generations(1), seeds);
    ASSERT_TRUE(sorted->Best());
    EXPECT_EQ(sorted->Best()->GetFitness(), 1.0);
    EXPECT_EQ(result->GetItems(0)->GetFitness(), 1.0);
}

TEST(Loop, BestIsAnIndependentCloneThatNeverGetsWorse) {
    SeedRandom(5);
    auto problem = MakeSphere(3);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto recorder = std::make_shared<TRecorder>();
    solver->addEvolutionObserver(recorder);
    ISolutionSetPtr result = solver->evolvePopulation(8, 1, generations(12), nullptr);
    ISolutionPtr best = solver->Best();
    ASSERT_TRUE(best);
    const double bestFitness = best->GetFitness();
    const TDoubleVector bestX = best->GetDecisionVariables()->GetVariables();
    for (int i = 0; i < result->GetSize(); ++i) {
        EXPECT_NE(result->GetItems(i), best);
        EXPECT_GE(result->GetItems(i)->GetFitness(), bestFitness);
        result->GetItems(i)->SetFitness(-1.0);
        result->GetItems(i)->GetDecisionVariables()->GetVariables().assign(3, 0.0);
    }
    EXPECT_EQ(best->GetFitness(), bestFitness);
    EXPECT_EQ(best->GetDecisionVariables()->GetVariables(), bestX);
    EXPECT_EQ(problem->Fitness(bestX), bestFitness);
    for (std::size_t k = 1; k < recorder->snapshots.size(); ++k)
        EXPECT_LE(recorder->snapshots[k]->GetBestCandidate()->GetFitness(),
                  recorder->snapshots[k - 1]->GetBestCandidate()->GetFitness());
    EXPECT_EQ(recorder->snapshots.back()->GetBestCandidate()->GetFitness(), bestFitness);
}

TEST(Loop, ASecondRunStartsFromThePreviousBest) {
    auto problem = MakeShiftedSphere({0}, {10}, {0});
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto good = std::make_shared<TSolutionSet>();
    // The optimum itself, so that no random candidate of the second run can beat it.
    good->Add(MakeSolutionAt(problem, {0.0}));
    solver->RunUnsorted(1, 0, generations(1), good);
    EXPECT_EQ(solver->Best()->GetFitness(), 0.0);

    auto bad = std::make_shared<TSolutionSet>();
    bad->Add(MakeSolutionAt(problem, {9.0}));
    solver->RunUnsorted(1, 0, generations(3), bad);
    EXPECT_EQ(solver->Best()->GetFitness(), 0.0) << "the previous best is kept unless beaten";
    EXPECT_EQ(solver->Best()->GetDecisionVariables()->GetVariables(), TDoubleVector{0.0});
    EXPECT_EQ(solver->GenerationIndex(), 2) << "generation numbers restart with every run";
}

TEST(Loop, AnEvaluationErrorEndsTheRun) {
    auto problem = MakeSphere(2);
    problem->ThrowAtEvaluation(7);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto recorder = std::make_shared<TRecorder>();
    solver->addEvolutionObserver(recorder);
    EXPECT_THROW(solver->evolvePopulation(5, 0, generations(10), nullptr), std::runtime_error);
    EXPECT_EQ(problem->EvaluationCount(), 7);
    EXPECT_EQ(recorder->snapshots.size(), 1u);
    EXPECT_TRUE(solver->LockIsFree());
}

TEST(Loop, WithoutAConditionStopsAfterTheFirstGeneration) {
    auto problem = MakeSphere(2);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    ISolutionSetPtr result = solver->evolvePopulation(4, 0, nullptr, nullptr);
    EXPECT_EQ(result->GetSize(), 4);
    EXPECT_EQ(solver->steps, 0);
    EXPECT_EQ(problem->EvaluationCount(), 4);
}

TEST(Loop, AnEmptyPopulationIsAnErrorNotACrash) {
    auto problem = MakeSphere(2);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    EXPECT_THROW(solver->evolvePopulation(0, 0, generations(3), nullptr), std::out_of_range);
}

TEST(Observers, AddedTwiceNotifiedTwiceRemovedOnceAtATime) {
    auto problem = MakeSphere(1);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    std::vector<std::string> log;
    auto a = std::make_shared<TRecorder>(&log, "a");
    auto b = std::make_shared<TRecorder>(&log, "b");
    solver->addEvolutionObserver(a);
    solver->addEvolutionObserver(b);
    solver->addEvolutionObserver(a);
    solver->removeEvolutionObserver(std::make_shared<TRecorder>()); // unknown: ignored
    solver->evolvePopulation(3, 0, generations(3), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a 1", "b 1", "a 1", "a 2", "b 2", "a 2"}));

    log.clear();
    solver->removeEvolutionObserver(a);
    solver->evolvePopulation(3, 0, generations(2), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b 1", "a 1"}));

    log.clear();
    solver->removeEvolutionObserver(a);
    solver->removeEvolutionObserver(a);
    solver->removeEvolutionObserver(b);
    solver->evolvePopulation(3, 0, generations(2), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(solver->ObserverCount(), 0u);
}

TEST(Observers, AThrowingObserverEndsTheRunAndReleasesTheLock) {
    auto problem = MakeSphere(1);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    std::vector<std::string> log;
    auto before = std::make_shared<TRecorder>(&log, "before");
    auto after = std::make_shared<TRecorder>(&log, "after");
    solver->addEvolutionObserver(before);
    solver->addEvolutionObserver(std::make_shared<TThrowingObserver>());
    solver->addEvolutionObserver(after);
    HookCounter hook;
    EXPECT_THROW(solver->evolvePopulation(3, 0, generations(5), nullptr), std::runtime_error);
    EXPECT_EQ(log, std::vector<std::string>{"before 1"});
    EXPECT_EQ(hook.count, 1) << "messages are processed on the error path too";
    EXPECT_TRUE(solver->LockIsFree());
    // Adding and removing still work: nothing is left holding the lock.
    solver->addEvolutionObserver(std::make_shared<TRecorder>());
    solver->removeEvolutionObserver(after);
    EXPECT_EQ(solver->ObserverCount(), 3u);
}

// Observers that change the observer list while being notified must neither deadlock nor crash.
class TSelfRemovingObserver : public IEvolutionObserver {
  public:
    explicit TSelfRemovingObserver(ISolver* solver) : FSolver(solver) {}
    void populationUpdate(const IPopulationDataPtr&) override {
        ++calls;
        FSolver->removeEvolutionObserver(self.lock());
        FSolver->addEvolutionObserver(std::make_shared<TRecorder>());
    }
    std::weak_ptr<IEvolutionObserver> self;
    int calls = 0;

  private:
    ISolver* FSolver;
};

TEST(Observers, MayChangeTheListWhileNotified) {
    auto problem = MakeSphere(1);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto observer = std::make_shared<TSelfRemovingObserver>(solver.get());
    observer->self = observer;
    solver->addEvolutionObserver(observer);
    solver->evolvePopulation(2, 0, generations(4), nullptr);
    EXPECT_EQ(observer->calls, 1);
    EXPECT_EQ(solver->ObserverCount(), 1u); // the recorder it added in its only call
}

TEST(Observers, ReleasedWithTheSolver) {
    auto problem = MakeSphere(1);
    auto observer = std::make_shared<TRecorder>();
    {
        auto solver = std::make_shared<TTrivialTestSolver>(problem);
        solver->addEvolutionObserver(observer);
        EXPECT_EQ(observer.use_count(), 2);
    }
    EXPECT_EQ(observer.use_count(), 1);
}

TEST(TaskVariant, SendsSortedSnapshotsToTheChannelInsteadOfObservers) {
    auto problem = MakeSphere(2);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto recorder = std::make_shared<TRecorder>();
    solver->addEvolutionObserver(recorder);
    HookCounter hook;
    std::vector<int> messages;
    std::vector<IPopulationDataPtr> received;
    ISolutionSetPtr result = solver->evolvePopulationWithTask(5, 1, generations(4), nullptr,
                                                              [&](int msg, const IPopulationDataPtr& data) {
                                                                  messages.push_back(msg);
                                                                  received.push_back(data);
                                                              });
    EXPECT_EQ(messages, (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(received.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(received[k]->GetGenerationNumber(), k + 1);
        const auto set = received[k]->GetSolutionSet();
        for (int i = 1; i < set->GetSize(); ++i)
            EXPECT_LE(set->GetItems(i - 1)->GetFitness(), set->GetItems(i)->GetFitness());
    }
    EXPECT_TRUE(recorder->snapshots.empty());
    EXPECT_EQ(hook.count, 0);
    EXPECT_EQ(solver->steps, 2);
    EXPECT_EQ(result->GetSize(), 5);
}

TEST(Snapshot, IsIndependentOfTheRunningPopulation) {
    auto problem = MakeSphere(2);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto recorder = std::make_shared<TRecorder>();
    solver->addEvolutionObserver(recorder);
    ISolutionSetPtr result = solver->evolvePopulation(4, 0, generations(2), nullptr);
    ASSERT_EQ(recorder->snapshots.size(), 1u);
    ISolutionSetPtr kept = recorder->snapshots[0]->GetSolutionSet();
    ASSERT_EQ(kept->GetSize(), 4);
    std::vector<double> fitness;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(kept->GetItems(i), result->GetItems(i));
        fitness.push_back(kept->GetItems(i)->GetFitness());
        result->GetItems(i)->SetFitness(1e9);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kept->GetItems(i)->GetFitness(), fitness[i]);
    EXPECT_NE(recorder->snapshots[0]->GetBestCandidate(), solver->Best());
}

// Whatever an observer keeps of a snapshot (the whole snapshot, only its best candidate, only its
// population or one member) stays as it was when the observer was notified, while the run goes on
// and makes its later snapshots.
TEST(Snapshot, WhatAnObserverKeepsStaysAsItWasWhenNotified) {
    struct TKept {
        IPopulationDataPtr whole;
        ISolutionPtr best;
        ISolutionSetPtr set;
        ISolutionPtr member;
        std::vector<double> fitness;       // the best's, then every member's, when notified
        std::vector<TDoubleVector> values; // likewise
    };
    class TKeeper : public IEvolutionObserver {
      public:
        void populationUpdate(const IPopulationDataPtr& data) override {
            TKept k;
            const int g = data->GetGenerationNumber();
            switch (g % 4) {
            case 0:
                k.whole = data;
                break;
            case 1:
                k.best = data->GetBestCandidate();
                break;
            case 2:
                k.set = data->GetSolutionSet();
                break;
            default:
                k.member = data->GetSolutionSet()->GetItems(1);
                break;
            }
            k.fitness.push_back(data->GetBestCandidate()->GetFitness());
            k.values.push_back(data->GetBestCandidate()->GetDecisionVariables()->GetVariables());
            const ISolutionSetPtr set = data->GetSolutionSet();
            for (int i = 0; i < set->GetSize(); ++i) {
                k.fitness.push_back(set->GetItems(i)->GetFitness());
                k.values.push_back(set->GetItems(i)->GetDecisionVariables()->GetVariables());
            }
            kept.push_back(std::move(k));
        }
        std::vector<TKept> kept;
    };
    auto problem = MakeSphere(3);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto keeper = std::make_shared<TKeeper>();
    solver->addEvolutionObserver(keeper);
    SeedRandom(3);
    solver->evolvePopulation(5, 0, generations(12), nullptr);
    ASSERT_EQ(keeper->kept.size(), 11u);
    for (const TKept& k : keeper->kept) {
        const ISolutionPtr best = k.whole ? k.whole->GetBestCandidate() : k.best;
        const ISolutionSetPtr set = k.whole ? k.whole->GetSolutionSet() : k.set;
        if (best) {
            EXPECT_EQ(best->GetFitness(), k.fitness[0]);
            EXPECT_EQ(best->GetDecisionVariables()->GetVariables(), k.values[0]);
        }
        if (set) {
            ASSERT_EQ(set->GetSize(), 5);
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(set->GetItems(i)->GetFitness(), k.fitness[i + 1]);
                EXPECT_EQ(set->GetItems(i)->GetDecisionVariables()->GetVariables(), k.values[i + 1]);
            }
        }
        if (k.member) {
            EXPECT_EQ(k.member->GetFitness(), k.fitness[2]);
            EXPECT_EQ(k.member->GetDecisionVariables()->GetVariables(), k.values[2]);
        }
    }
}

TEST(Snapshot, MakePopulationDataReportsTheRunState) {
    auto problem = MakeShiftedSphere({0}, {10}, {0});
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto set = std::make_shared<TSolutionSet>();
    for (double x : {3.0, 1.0, 2.0})
        set->Add(MakeSolutionAt(problem, {x}));
    ISolutionSetPtr evaluated = solver->EvaluatePopulation(set);
    solver->SetBest(evaluated->GetItems(1));
    solver->SetGenerationIndex(1);
    IPopulationDataPtr data = solver->MakePopulationData(evaluated, 7);
    EXPECT_EQ(data->GetGenerationNumber(), 1);
    EXPECT_EQ(data->GetPopulationSize(), 3);
    EXPECT_EQ(data->GetEliteCount(), 7);
    EXPECT_GE(data->GetElapsedTime(), 0);
    EXPECT_EQ(data->GetBestCandidate()->GetFitness(), 1.0);
    EXPECT_NE(data->GetBestCandidate(), evaluated->GetItems(1));

    // A solver that never set a best candidate gets a snapshot without one, not a crash.
    auto fresh = std::make_shared<TTrivialTestSolver>(problem);
    EXPECT_EQ(fresh->MakePopulationData(evaluated, 0)->GetBestCandidate(), nullptr);
}

TEST(Snapshot, ElapsedTimeCountsFromTheStartOfTheRun) {
    // Each evaluation sleeps 2 ms, so the first snapshot comes at least 3 * 2 ms after the start.
    auto problem =
        std::make_shared<testing::TTestProblem>(TDoubleVector{0}, TDoubleVector{1}, [](const TDoubleVector&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return 0.0;
        });
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto recorder = std::make_shared<TRecorder>();
    solver->addEvolutionObserver(recorder);
    solver->evolvePopulation(3, 0, generations(4), nullptr);
    ASSERT_EQ(recorder->snapshots.size(), 3u);
    int previous = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const int t = recorder->snapshots[k]->GetElapsedTime();
        EXPECT_GE(t, 6 * static_cast<int>(k + 1)) << "snapshot " << k + 1;
        EXPECT_GE(t, previous);
        previous = t;
    }
}

TEST(Snapshot, ASolversOwnLoopRestartsTheClockAtItsFirstGeneration) {
    // After a run of the base loop, a loop of the solver's own (generation 1 without startRunClock)
    // must not report the time since the earlier run.
    auto problem = MakeShiftedSphere({0}, {1}, {0});
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    solver->evolvePopulation(2, 0, generations(2), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ISolutionSetPtr evaluated = solver->EvaluatePopulation(
        std::make_shared<TDefaultCandidateFactory>(problem)->generateInitialPopulation(2, nullptr));
    solver->SetGenerationIndex(1);
    EXPECT_LT(solver->MakePopulationData(evaluated, 0)->GetElapsedTime(), 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    solver->SetGenerationIndex(2);
    EXPECT_GE(solver->MakePopulationData(evaluated, 0)->GetElapsedTime(), 5);
}

TEST(Routines, EvaluatePopulationEvaluatesEveryMemberIntoANewSet) {
    auto problem = MakeShiftedSphere({0}, {10}, {0});
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    auto set = std::make_shared<TSolutionSet>();
    for (double x : {1.0, 2.0, 1.0})
        set->Add(MakeSolutionAt(problem, {x}));
    set->Add(set->GetItems(0));
    ISolutionSetPtr evaluated = solver->EvaluatePopulation(set);
    EXPECT_NE(evaluated, set);
    ASSERT_EQ(evaluated->GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(evaluated->GetItems(i), set->GetItems(i));
        EXPECT_TRUE(evaluated->GetItems(i)->GetEvaluated());
    }
    EXPECT_EQ(problem->EvaluationCount(), 4) << "members evaluated before are evaluated again";
    evaluated->Remove(0);
    EXPECT_EQ(set->GetSize(), 4);
}

TEST(Routines, FindBestWorstKeepsTheEarlierIndexOnTies) {
    auto problem = MakeShiftedSphere({0}, {10}, {0});
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    struct Row {
        std::vector<double> fitness;
        int best;
        int worst;
    };
    const Row rows[] = {
        {{5}, 0, 0},        {{1, 1, 1}, 0, 0}, {{3, 1, 4, 1, 5, 9, 2, 6, 9}, 1, 5}, {{2, 7, 0, 7, 0}, 2, 1},
        {{-1, 5, 5}, 0, 1},
    };
    for (const Row& row : rows) {
        auto set = std::make_shared<TSolutionSet>();
        for (double f : row.fitness) {
            auto s = std::make_shared<TSolution>(problem);
            s->SetFitness(f);
            set->Add(s);
        }
        int best = -1, worst = -1;
        solver->FindBestWorst(set, best, worst);
        EXPECT_EQ(best, row.best) << "row with " << row.fitness.size() << " members, first "
                                  << row.fitness[0];
        EXPECT_EQ(worst, row.worst) << "row with " << row.fitness.size() << " members, first "
                                    << row.fitness[0];
    }
    int best, worst;
    EXPECT_THROW(solver->FindBestWorst(std::make_shared<TSolutionSet>(), best, worst), std::out_of_range);
}

TEST(Construction, DefaultsToTheDefaultFactoryAndTheProblemsComparer) {
    auto problem = MakeSphere(2);
    auto solver = std::make_shared<TTrivialTestSolver>(problem);
    ASSERT_TRUE(solver->Factory());
    EXPECT_NE(std::dynamic_pointer_cast<TDefaultCandidateFactory>(solver->Factory()), nullptr);
    EXPECT_EQ(solver->Dominance(), nullptr);
    EXPECT_EQ(solver->Best(), nullptr);
    EXPECT_EQ(solver->GenerationIndex(), 0);

    auto factory = std::make_shared<TDefaultCandidateFactory>(problem);
    auto withFactory = std::make_shared<TTrivialTestSolver>(problem, factory);
    EXPECT_EQ(withFactory->Factory(), factory);
}

TEST(CandidateFactory, InitialPopulationSeedsFirstThenFreshCandidates) {
    SeedRandom(9);
    auto problem = MakeShiftedSphere({-1, 2}, {1, 3}, {0, 2.5});
    TDefaultCandidateFactory factory(problem);
    auto seeds = std::make_shared<TSolutionSet>();
    seeds->Add(MakeSolutionAt(problem, {0, 2}));
    ISolutionSetPtr pop = factory.generateInitialPopulation(50, seeds);
    ASSERT_EQ(pop->GetSize(), 50);
    EXPECT_EQ(pop->GetItems(0), seeds->GetItems(0));
    for (int i = 1; i < 50; ++i) {
        const auto& x = pop->GetItems(i)->GetDecisionVariables()->GetVariables();
        ASSERT_EQ(x.size(), 2u);
        EXPECT_TRUE(x[0] >= -1 && x[0] < 1 && x[1] >= 2 && x[1] < 3);
        EXPECT_FALSE(pop->GetItems(i)->GetEvaluated());
        EXPECT_NE(pop->GetItems(i), pop->GetItems(i - 1));
    }
    EXPECT_EQ(factory.generateInitialPopulation(0, nullptr)->GetSize(), 0);
    EXPECT_EQ(factory.generateInitialPopulation(4, nullptr)->GetSize(), 4);
}

TEST(Termination, GenerationConditionStopsAtGenerationCountMinusOne) {
    auto problem = MakeSphere(1);
    auto set = std::make_shared<TSolutionSet>();
    struct Row {
        int G;
        int generation;
        bool stop;
    };
    for (const Row& row : {Row{5, 3, false}, Row{5, 4, true}, Row{5, 5, true}, Row{2, 1, true},
                           Row{1, 1, true}, Row{0, 1, true}, Row{3, 1, false}, Row{3, 2, true}}) {
        TGenerationTerminationCondition condition(row.G);
        auto data = std::make_shared<TPopulationData>(set, nullptr, 0, 0, row.generation, 0);
        EXPECT_EQ(condition.ShouldTerminate(data), row.stop)
            << "G " << row.G << ", generation " << row.generation;
    }
}

} // namespace
} // namespace tarn
