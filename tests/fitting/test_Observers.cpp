// The two observers of a running fit and the stop switch, driven by real solver runs on the fitting
// problem (a trivial random solver: what matters here is what the observers do with each generation).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fitting/FitFrequencyCurveObserver.h"
#include "fitting/FitFrequencyCurveProblem.h"
#include "fitting/Observers.h"
#include "optimisation/RandomNumbers.h"
#include "series/ChartContent.h"
#include "series/CustomMatchLineSeries.h"
#include "support/TestProblems.h"

namespace tarn {
namespace {

using json = nlohmann::ordered_json;
using testing::TTrivialTestSolver;

// Records every call the progress observer makes.
class TFakeProgressItem : public IProgressItem {
  public:
    int Minimum = -1, Maximum = -1, Step = -1, Pos = -1;
    bool Visible = false;
    int Steps = 0;
    int TimesShown = 0, TimesHidden = 0;
    std::vector<int> PositionsWhileVisible;

    void SetRange(int minimum, int maximum) override { Minimum = minimum, Maximum = maximum; }
    void SetStep(int step) override { Step = step; }
    void SetPosition(int position) override { Pos = position; }
    int Position() const override { return Pos; }
    void StepIt() override {
        ++Steps;
        Pos = std::min(Pos + Step, Maximum);
        if (Visible)
            PositionsWhileVisible.push_back(Pos);
    }
    void SetVisible(bool visible) override {
        Visible = visible;
        ++(visible ? TimesShown : TimesHidden);
    }
};

// Calls a function after each generation (given its number).
class TCallbackObserver : public IEvolutionObserver {
  public:
    explicit TCallbackObserver(std::function<void(const IPopulationDataPtr&)> f) : F(std::move(f)) {}
    void populationUpdate(const IPopulationDataPtr& data) override { F(data); }
    std::function<void(const IPopulationDataPtr&)> F;
};

// Six annual peaks at their plotting positions, Pearson III.
json PeaksProblem(json ex = json::array({0, 0}), json cv = json::array({0.001, 10}),
                  json cs_cv = json::array({2, 10}), int criterion = 2) {
    return {{"W0", {1, 1, 1, 1, 1, 1}},
            {"P0", {0.02, 0.1, 0.3, 0.5, 0.7, 0.9}},
            {"Q0", {5200, 3100, 2000, 1500, 1100, 700}},
            {"Ex", ex},
            {"Cv", cv},
            {"Cs_Cv", cs_cv},
            {"MatchLineType", "mltP3"},
            {"ObjectDistanceType", criterion}};
}

struct TFitRig {
    TTarnChartContent content;
    TCustomMatchLineSeries* curve = nullptr;
    TFitFrequencyCurveProblemPtr problem;
    std::shared_ptr<TTrivialTestSolver> solver;

    explicit TFitRig(const json& description) {
        curve = content.AddMatchLineSeries(mltP3, 1800, 0.6, 3);
        problem = std::make_shared<TFitFrequencyCurveProblem>(description);
        solver = std::make_shared<TTrivialTestSolver>(problem);
    }
    ISolutionSetPtr Run(int generations, int populationSize = 8,
                        ITerminationConditionPtr condition = nullptr) {
        if (!condition)
            condition = std::make_shared<TGenerationTerminationCondition>(generations);
        return solver->evolvePopulation(populationSize, 0, condition, nullptr);
    }
};

// ---------------------------------------------------------------- progress

TEST(GenerationProgressViewer, StartsAtZeroStepsOncePerReportedGenerationAndHidesWhenReleased) {
    // G generations report G - 1 times (once when G <= 2), against a maximum of G.
    const struct { int G, Reports; } rows[] = {{1, 1}, {2, 1}, {3, 2}, {10, 9}, {30, 29}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "G = " << row.G);
        SeedRandom(7);
        auto item = std::make_shared<TFakeProgressItem>();
        {
            TFitRig rig(PeaksProblem());
            rig.solver->addEvolutionObserver(std::make_shared<TGenerationProgressViewer>(item, row.G));
            EXPECT_EQ(item->Minimum, 0);
            EXPECT_EQ(item->Maximum, row.G);
            EXPECT_EQ(item->Step, 1);
            EXPECT_EQ(item->Pos, 0);
            EXPECT_TRUE(item->Visible);
            rig.Run(row.G);
            EXPECT_TRUE(item->Visible) << "still shown while the solver holds the observer";
            EXPECT_EQ(item->Steps, row.Reports);
            EXPECT_EQ(item->Pos, row.Reports);
        }
        EXPECT_FALSE(item->Visible) << "releasing the solver releases the observer, which hides the item";
        EXPECT_EQ(item->TimesShown, 1);
        EXPECT_EQ(item->TimesHidden, 1);
        ASSERT_EQ(int(item->PositionsWhileVisible.size()), row.Reports);
        for (int k = 0; k < row.Reports; ++k)
            EXPECT_EQ(item->PositionsWhileVisible[k], k + 1);
    }
}

TEST(GenerationProgressViewer, RefusesAMissingItem) {
    EXPECT_THROW(TGenerationProgressViewer(nullptr, 10), std::invalid_argument);
}

// ---------------------------------------------------------------- chart viewer

// A snapshot whose best candidate holds exactly the given variables.
IPopulationDataPtr SnapshotWithBest(const IProblemPtr& problem, const TDoubleVector& x) {
    auto set = std::make_shared<TSolutionSet>();
    ISolutionPtr best = testing::MakeSolutionAt(problem, x);
    set->Add(best);
    return std::make_shared<TPopulationData>(set, best, 1, 0, 1, 0);
}

TEST(FitFrequencyCurveChartViewer, GivesTheCurveTheRoundedParametersOfTheBestCandidate) {
    const struct {
        TDoubleVector Best;
        double Ex, Cv, Cs_Cv;
    } rows[] = {
        {{101.2349, 0.5, 3.0}, 101.23, 0.5, 3.0},
        {{101.125, 0.3125, 2.375}, 101.12, 0.312, 2.38}, // ties go to the even neighbour
        {{2000.0049, 0.6666, 4.449}, 2000.0, 0.667, 4.45},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "best " << row.Best[0] << ", " << row.Best[1] << ", " << row.Best[2]);
        TFitRig rig(PeaksProblem(json::array({50, 6000})));
        TFitFrequencyCurveChartViewer viewer(&rig.content, rig.problem, rig.curve);
        viewer.populationUpdate(SnapshotWithBest(rig.problem, row.Best));
        EXPECT_DOUBLE_EQ(rig.curve->Ex(), row.Ex);
        EXPECT_DOUBLE_EQ(rig.curve->Cv(), row.Cv);
        EXPECT_DOUBLE_EQ(rig.curve->Cs_Cv(), row.Cs_Cv);
        EXPECT_EQ(rig.curve->Title(), TCustomMatchLineSeries::ParamsTitle(row.Ex, row.Cv, row.Cs_Cv));
        EXPECT_DOUBLE_EQ(rig.curve->YValues()[0],
                         MatchLineP2Xp(mltP3, ChartFrequencies[0], row.Ex, row.Cv, row.Cs_Cv));
    }
}

TEST(FitFrequencyCurveChartViewer, CurveFollowsTheBestSoFarInEveryGenerationAndEndsAtTheBest) {
    SeedRandom(11);
    TFitRig rig(PeaksProblem());
    std::vector<double> bestFitness;
    std::vector<std::array<double, 3>> shown;
    rig.solver->addEvolutionObserver(
        std::make_shared<TFitFrequencyCurveChartViewer>(&rig.content, rig.problem, rig.curve));
    rig.solver->addEvolutionObserver(std::make_shared<TCallbackObserver>([&](const IPopulationDataPtr& data) {
        // The curve now shows the snapshot's best, evaluated with the rounded parameters.
        auto best = data->GetBestCandidate();
        rig.problem->Evaluate(best);
        bestFitness.push_back(best->GetFitness());
        shown.push_back({rig.curve->Ex(), rig.curve->Cv(), rig.curve->Cs_Cv()});
        EXPECT_DOUBLE_EQ(rig.curve->Ex(), FitParamValue(*rig.problem, "Ex"));
        EXPECT_DOUBLE_EQ(rig.curve->Cv(), FitParamValue(*rig.problem, "Cv"));
        EXPECT_DOUBLE_EQ(rig.curve->Cs_Cv(), FitParamValue(*rig.problem, "Cs/Cv"));
    }));
    rig.Run(25);
    ASSERT_EQ(bestFitness.size(), 24u);
    for (std::size_t k = 1; k < bestFitness.size(); ++k) {
        EXPECT_LE(bestFitness[k], bestFitness[k - 1]) << "generation " << k + 1;
        if (bestFitness[k] == bestFitness[k - 1]) {
            EXPECT_EQ(shown[k], shown[k - 1]) << "the same best redraws the same curve, generation " << k + 1;
        }
    }
    // The search box is respected: Ex within the observed range, Cv and Cs/Cv within theirs.
    EXPECT_GE(rig.curve->Ex(), 700);
    EXPECT_LE(rig.curve->Ex(), 5200);
    EXPECT_GE(rig.curve->Cv(), 0.001);
    EXPECT_LE(rig.curve->Cv(), 10);
    EXPECT_GE(rig.curve->Cs_Cv(), 2);
    EXPECT_LE(rig.curve->Cs_Cv(), 10);
}

TEST(FitFrequencyCurveChartViewer, FixedParametersNeverMove) {
    SeedRandom(3);
    TFitRig rig(PeaksProblem(json::array({1500, 1500}), json::array({0.55, 0.55}), json::array({3.5, 3.5})));
    int updates = 0;
    rig.solver->addEvolutionObserver(
        std::make_shared<TFitFrequencyCurveChartViewer>(&rig.content, rig.problem, rig.curve));
    rig.solver->addEvolutionObserver(std::make_shared<TCallbackObserver>([&](const IPopulationDataPtr&) {
        ++updates;
        EXPECT_DOUBLE_EQ(rig.curve->Ex(), 1500);
        EXPECT_DOUBLE_EQ(rig.curve->Cv(), 0.55);
        EXPECT_DOUBLE_EQ(rig.curve->Cs_Cv(), 3.5);
    }));
    rig.Run(6);
    EXPECT_EQ(updates, 5);
}

TEST(FitFrequencyCurveChartViewer, AnEvaluationErrorEndsTheRunAndTheCurveKeepsItsParameters) {
    // Under the relative criterion an observed value of 0 divides by zero.
    json description = PeaksProblem(json::array({50, 6000}), json::array({0.1, 1}), json::array({2, 4}), 3);
    description["Q0"][5] = 0;
    TFitRig rig(description);
    rig.curve->SetParams(1234, 0.4, 2.5);
    TFitFrequencyCurveChartViewer viewer(&rig.content, rig.problem, rig.curve);
    EXPECT_THROW(viewer.populationUpdate(SnapshotWithBest(rig.problem, {1000, 0.5, 3})), EMathError);
    EXPECT_DOUBLE_EQ(rig.curve->Ex(), 1234);
    EXPECT_DOUBLE_EQ(rig.curve->Cv(), 0.4);
    EXPECT_DOUBLE_EQ(rig.curve->Cs_Cv(), 2.5);
}

TEST(FitFrequencyCurveChartViewer, RefusesMissingProblemOrCurve) {
    TFitRig rig(PeaksProblem());
    EXPECT_THROW(TFitFrequencyCurveChartViewer(&rig.content, nullptr, rig.curve), std::invalid_argument);
    EXPECT_THROW(TFitFrequencyCurveChartViewer(&rig.content, rig.problem, nullptr), std::invalid_argument);
}

// ---------------------------------------------------------------- stop switch

TEST(StoppableTerminationCondition, StopEndsTheRunAfterTheGenerationInProgressWithTheBestKept) {
    const struct {
        int StopAt, Generations, Expected;
    } rows[] = {{1, 100, 1}, {3, 100, 3}, {7, 100, 7}, {50, 10, 9}}; // the last never stops early
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "stop at " << row.StopAt << " of " << row.Generations);
        SeedRandom(5);
        TFitRig rig(PeaksProblem());
        auto stop = std::make_shared<TStoppableTerminationCondition>(
            std::make_shared<TGenerationTerminationCondition>(row.Generations));
        int reported = 0;
        double bestFitness = 0;
        rig.solver->addEvolutionObserver(
            std::make_shared<TFitFrequencyCurveChartViewer>(&rig.content, rig.problem, rig.curve));
        rig.solver->addEvolutionObserver(
            std::make_shared<TCallbackObserver>([&](const IPopulationDataPtr& data) {
                ++reported;
                bestFitness = data->GetBestCandidate()->GetFitness();
                if (data->GetGenerationNumber() == row.StopAt)
                    stop->RequestStop(); // as the stop button does while messages are processed
            }));
        rig.Run(row.Generations, 8, stop);
        EXPECT_EQ(reported, row.Expected);
        EXPECT_EQ(stop->StopRequested(), row.StopAt <= row.Expected);
        // The curve holds the best candidate of the last generation.
        rig.problem->Evaluate(rig.solver->Best());
        EXPECT_DOUBLE_EQ(rig.curve->Ex(), FitParamValue(*rig.problem, "Ex"));
        EXPECT_DOUBLE_EQ(rig.solver->Best()->GetFitness(), bestFitness);
    }
}

TEST(StoppableTerminationCondition, WithoutAWrappedConditionRunsUntilStopped) {
    TStoppableTerminationCondition condition(nullptr);
    EXPECT_FALSE(condition.ShouldTerminate(nullptr));
    condition.RequestStop();
    EXPECT_TRUE(condition.ShouldTerminate(nullptr));
}

} // namespace
} // namespace tarn
