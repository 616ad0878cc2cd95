// The optimise command driven through the real window: seeded fits, fixed parameters, the criterion
// sent, the commands held back during a run, the stop button, failures and the close request.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "AppTestSupport.h"
#include "app/MainFormOptimise.h"
#include "app/TARNMainForm.h"
#include "app/TableCopy.h"
#include "base/LoggingService.h"
#include "document/JsonText.h"
#include "optimisation/RandomNumbers.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn::test {
namespace {

using json = nlohmann::ordered_json;

// Calls a function after every generation of the run, inside the solver's notification.
class TGenerationHook : public IEvolutionObserver {
  public:
    explicit TGenerationHook(std::function<void(const IPopulationDataPtr&)> f) : F(std::move(f)) {}
    void populationUpdate(const IPopulationDataPtr& data) override { F(data); }
    std::function<void(const IPopulationDataPtr&)> F;
};

// The curve the points were drawn from.
constexpr double TrueEx = 1000, TrueCv = 0.5, TrueCs_Cv = 3;

class OptimiseTest : public ::testing::Test {
  public: // the failure table arranges through the fixture
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        UseSettings(FDir, DefaultSettingsObject());
        form = std::make_unique<TTARNMainForm>();
        TTarnChartContent& content = form->chart->Content();
        points = content.AddSourcePointSeries();
        points->SetTitle("测试站");
        // Twenty points lying exactly on a Pearson III curve: the best fit has objective 0.
        for (int i = 1; i <= 20; ++i) {
            const double P = i / 21.0;
            points->AddPXp(P, MatchLineP2Xp(mltP3, P, TrueEx, TrueCv, TrueCs_Cv), 1.0,
                           std::to_string(1980 + i));
        }
        curve = content.AddMatchLineSeries(mltP3, 1400, 0.3, 2.5);
        curve->SetRefSourcePointSeries(points);
        form->chart->EnsureBuilt();
        SelectCurve();
        ASSERT_EQ(form->_currentMatchLine, curve);
        ASSERT_TRUE(form->actOptimize->isEnabled());
    }

    void SelectCurve() {
        TChartSelection selection;
        selection.Kind = TChartSelection::skSeries;
        selection.SeriesIndex = 2;
        form->chart->Select(selection);
        emit form->chart->SelectionChanged(form->chart->Selection());
    }

    TOptimiseController& Controller() { return TOptimiseController::Of(*form); }

    // Runs the command as the button does, with an optional hook after every generation.
    void RunFit(std::function<void(const IPopulationDataPtr&)> perGeneration = nullptr) {
        Controller().OnSolverReady = [perGeneration](const ISolverPtr& solver) {
            if (perGeneration)
                solver->addEvolutionObserver(std::make_shared<TGenerationHook>(perGeneration));
        };
        form->actOptimize->trigger();
    }

    // sqrt of the sum of squared deviations of the points from the curve with these parameters.
    double Objective(double Ex, double Cv, double Cs_Cv) const {
        double sum = 0;
        for (std::size_t i = 0; i < points->Count(); ++i) {
            const double d = points->YValues()[i] - MatchLineP2Xp(mltP3, points->PValues()[i], Ex, Cv, Cs_Cv);
            sum += d * d;
        }
        return std::sqrt(sum);
    }

    QTemporaryDir FDir;
    TPrompterScope FPrompter;
    std::unique_ptr<TTARNMainForm> form;
    TSourcePointSeries* points = nullptr;
    TCustomMatchLineSeries* curve = nullptr;
};

TEST_F(OptimiseTest, SeededFitReachesTheCurveBehindThePointsAndShowsIt) {
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        curve->SetParams(1400, 0.3, 2.5);
        SelectCurve();
        const double before = Objective(1400, 0.3, 2.5);
        SeedRandom(seed);
        RunFit();
        EXPECT_TRUE(FPrompter->Messages.empty());
        const double after = Objective(curve->Ex(), curve->Cv(), curve->Cs_Cv());
        EXPECT_LT(after, 0.002 * before)
            << "fitted " << curve->Ex() << ", " << curve->Cv() << ", " << curve->Cs_Cv();
        EXPECT_NEAR(curve->Ex(), TrueEx, 10);
        EXPECT_NEAR(curve->Cv(), TrueCv, 0.02);
        EXPECT_NEAR(curve->Cs_Cv(), TrueCs_Cv, 0.3);
        // The boxes show what the curve holds, and the lookups were computed with it.
        EXPECT_DOUBLE_EQ(form->spEx->value(), curve->Ex());
        EXPECT_DOUBLE_EQ(form->spCv->value(), curve->Cv());
        EXPECT_DOUBLE_EQ(form->spCs_Cv->value(), curve->Cs_Cv());
        EXPECT_EQ(curve->Title(),
                  TCustomMatchLineSeries::ParamsTitle(curve->Ex(), curve->Cv(), curve->Cs_Cv()));
        const double Xp =
            MatchLineP2Xp(mltP3, 1.0 / form->spT->value(), curve->Ex(), curve->Cv(), curve->Cs_Cv());
        EXPECT_EQ(form->edT2Xp->text(), QString::number(RoundHalfEven(Xp, 2), 'f', 2));
        // Back to the state of a selected curve.
        EXPECT_TRUE(form->actOptimize->isEnabled());
        EXPECT_TRUE(form->pnlProgress->isHidden());
        EXPECT_FALSE(Controller().Running());
        EXPECT_EQ(Controller().LastRunGenerations(), form->spGenerations->value() - 1);
    }
}

TEST_F(OptimiseTest, LogPearsonOfValuesBelowOneSearchesWithTheSignOfTheLogMean) {
    // Points on a log-Pearson III curve of values below 1: the mean of ln X is negative, so are its Cv
    // and, for a positive skew, Cs/Cv. The boxes hold the usual magnitudes (0.001-10, 2-10).
    TTarnChartContent& content = form->chart->Content();
    TSourcePointSeries* small = content.AddSourcePointSeries();
    for (int i = 1; i <= 20; ++i) {
        const double P = i / 21.0;
        small->AddPXp(P, MatchLineP2Xp(mltLogP3, P, -1.2, -0.25, -2.4), 1.0, std::to_string(1980 + i));
    }
    TCustomMatchLineSeries* logCurve = content.AddMatchLineSeries(mltLogP3, -1.1, -0.2, -3);
    logCurve->SetRefSourcePointSeries(small);
    form->chart->EnsureBuilt();
    TChartSelection selection;
    selection.Kind = TChartSelection::skSeries;
    selection.SeriesIndex = content.IndexOf(logCurve);
    form->chart->Select(selection);
    emit form->chart->SelectionChanged(form->chart->Selection());
    ASSERT_EQ(form->_currentMatchLine, logCurve);
    // The boxes show the negative Cv and Cs/Cv as they are, not clamped to their usual ranges.
    EXPECT_DOUBLE_EQ(form->spCv->value(), -0.2);
    EXPECT_DOUBLE_EQ(form->spCs_Cv->value(), -3);

    json sent;
    Controller().OnProblemObject = [&](const json& so) { sent = so; };
    SeedRandom(4);
    RunFit();
    EXPECT_TRUE(FPrompter->Messages.empty()) << FPrompter->Messages.front().Text.toStdString();
    EXPECT_EQ(sent["Cv"], json::array({-10.0, -0.001}));
    EXPECT_EQ(sent["Cs_Cv"], json::array({-10.0, -2.0}));
    EXPECT_NEAR(logCurve->Ex(), -1.2, 0.02);
    EXPECT_NEAR(logCurve->Cv(), -0.25, 0.01);
    EXPECT_NEAR(logCurve->Cs_Cv(), -2.4, 0.2);
    EXPECT_DOUBLE_EQ(form->spCv->value(), logCurve->Cv());
}

TEST_F(OptimiseTest, EqualBoundsKeepAParameterFixed) {
    const struct {
        QDoubleSpinBox *Min, *Max;
        double Value;
        double (TCustomMatchLineSeries::*Read)() const;
    } rows[] = {
        {form->spMinCs_Cv, form->spMaxCs_Cv, 3.5, &TCustomMatchLineSeries::Cs_Cv},
        {form->spMinCv, form->spMaxCv, 0.45, &TCustomMatchLineSeries::Cv},
        {form->spMinEx, form->spMaxEx, 1100, &TCustomMatchLineSeries::Ex},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "fixed at " << row.Value);
        const double oldMin = row.Min->value(), oldMax = row.Max->value();
        row.Min->setValue(row.Value);
        row.Max->setValue(row.Value);
        SeedRandom(4);
        std::vector<double> seen;
        RunFit([&](const IPopulationDataPtr&) { seen.push_back((curve->*row.Read)()); });
        ASSERT_FALSE(seen.empty());
        for (double v : seen)
            EXPECT_DOUBLE_EQ(v, row.Value) << "every generation shows the fixed value";
        EXPECT_DOUBLE_EQ((curve->*row.Read)(), row.Value);
        row.Min->setValue(oldMin);
        row.Max->setValue(oldMax);
    }
}

TEST_F(OptimiseTest, SendsTheCriterionOfTheButtonDownAfterTracingTheDescription) {
    std::vector<std::string> trace;
    SetLogSink([&](const std::string& line) { trace.push_back(line); });
    const struct {
        QAction* Down; // null: no button down
        int Expected;
    } rows[] = {
        {form->actCriterionK1, 1}, {form->actCriterionK2, 2}, {form->actCriterionK2_, 3}, {nullptr, 2}};
    form->spGenerations->setValue(3);
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "expected " << row.Expected);
        for (QAction* a : {form->actCriterionK1, form->actCriterionK2, form->actCriterionK2_})
            a->setChecked(a == row.Down);
        if (!row.Down)
            for (QAction* a : {form->actCriterionK1, form->actCriterionK2, form->actCriterionK2_}) {
                // An exclusive group keeps one button down; take them all up as a fresh panel might.
                a->actionGroup()->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                a->setChecked(false);
            }
        EXPECT_EQ(Controller().CriterionValue(), row.Expected);
        json sent;
        Controller().OnProblemObject = [&](const json& so) { sent = so; };
        trace.clear();
        RunFit();
        ASSERT_TRUE(sent.contains("ObjectDistanceType"));
        EXPECT_EQ(sent["ObjectDistanceType"].get<int>(), row.Expected);
        // The traced text is the description without the criterion.
        json traced = sent;
        traced.erase("ObjectDistanceType");
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.front(), "Debug[" + WriteJsonText(traced) + "]");
        EXPECT_EQ(trace.front().find("ObjectDistanceType"), std::string::npos);
    }
    SetLogSink({});
}

TEST_F(OptimiseTest, DescriptionCarriesThePointsTheRangesAndTheCurveType) {
    form->spMinEx->setValue(500);
    form->spMaxEx->setValue(2500);
    form->spMinCv->setValue(0.2);
    form->spMaxCv->setValue(0.9);
    form->spMinCs_Cv->setValue(2.5);
    form->spMaxCs_Cv->setValue(6);
    points->SetWValue(3, 2.5);
    const json so = Controller().FitProblemObject();
    const std::vector<std::string> keys = {"W0", "P0", "Q0", "Ex", "Cv", "Cs_Cv", "MatchLineType"};
    std::vector<std::string> actual;
    for (const auto& item : so.items())
        actual.push_back(item.key());
    EXPECT_EQ(actual, keys);
    ASSERT_EQ(so["P0"].size(), points->Count());
    for (std::size_t j = 0; j < points->Count(); ++j) {
        EXPECT_DOUBLE_EQ(so["P0"][j].get<double>(), points->PValues()[j]);
        EXPECT_DOUBLE_EQ(so["Q0"][j].get<double>(), points->YValues()[j]);
        EXPECT_DOUBLE_EQ(so["W0"][j].get<double>(), j == 3 ? 2.5 : 1.0);
    }
    EXPECT_EQ(so["Ex"], json::array({500.0, 2500.0}));
    EXPECT_EQ(so["Cv"], json::array({0.2, 0.9}));
    EXPECT_EQ(so["Cs_Cv"], json::array({2.5, 6.0}));
    EXPECT_EQ(so["MatchLineType"], "mltP3");
    curve->SetMatchLineType(mltLogP3);
    EXPECT_EQ(Controller().FitProblemObject()["MatchLineType"], "mltLogP3");
}

TEST_F(OptimiseTest, TypedValuesCountAtOnceAndAreClampedByTheirBoxes) {
    const struct {
        QDoubleSpinBox* Box;
        const char* Typed;
        const char* Key;
        int Index;
        double Expected;
    } rows[] = {
        {form->spMaxCv, "20", "Cv", 1, 10},       {form->spMaxCv, "0.75", "Cv", 1, 0.75},
        {form->spMinEx, "-5", "Ex", 0, 0},        {form->spMaxCs_Cv, "12", "Cs_Cv", 1, 10},
        {form->spMinCs_Cv, "15", "Cs_Cv", 0, 15},
    };
    form->spGenerations->setValue(2);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed);
        row.Box->setFocus();
        row.Box->selectAll();
        QTest::keyClicks(row.Box, QString::fromLatin1(row.Typed));
        json sent;
        Controller().OnProblemObject = [&](const json& so) { sent = so; };
        RunFit(); // the box still has the focus: nothing has committed the text but the command
        ASSERT_TRUE(sent.contains(row.Key));
        EXPECT_DOUBLE_EQ(sent[row.Key][row.Index].get<double>(), row.Expected);
        EXPECT_DOUBLE_EQ(row.Box->value(), row.Expected);
    }
}

TEST_F(OptimiseTest, DuringARunNothingCanTakeTheCurveAwayAndEverythingComesBack) {
    QList<QWidget*> held;
    for (QToolButton* button : form->findChildren<QToolButton*>())
        if (button->menu() == form->mnuAddFromSource || button->menu() == form->mnuShowHide)
            held << button;
    held << form->spEx << form->spCv << form->spCs_Cv;
    const QList<QAction*> actions = {form->actOptimize,        form->actOpen,
                                     form->actDelete,          form->actHide,
                                     form->actAddSourceSeries, form->actAddMatchLineFromParams};
    for (QAction* a : actions)
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
    form->actHide->setEnabled(false); // a command disabled before the run stays disabled after it

    form->show();
    form->spGenerations->setValue(6);
    int generations = 0;
    SeedRandom(8);
    RunFit([&](const IPopulationDataPtr& data) {
        ++generations;
        EXPECT_TRUE(Controller().Running());
        for (QAction* a : actions)
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        for (QWidget* w : held)
            EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
        // The progress bar and its stop button are on show, one step per generation.
        EXPECT_TRUE(form->pnlProgress->isVisible());
        EXPECT_TRUE(Controller().StopButton()->isVisible());
        EXPECT_EQ(form->progressBar->maximum(), 6);
        EXPECT_EQ(form->progressBar->value(), data->GetGenerationNumber());
        // The chart does not change its selection: neither Escape nor a click reaches it.
        QTest::keyClick(form->chart, Qt::Key_Escape);
        QTest::mouseClick(form->chart, Qt::LeftButton, {}, form->chart->rect().center());
        EXPECT_EQ(form->_currentMatchLine, curve);
        EXPECT_EQ(form->chart->Selection().SeriesIndex, 2);
    });
    EXPECT_EQ(generations, 5);
    EXPECT_FALSE(form->actHide->isEnabled());
    for (QAction* a : actions) {
        if (a != form->actHide) {
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        }
    }
    for (QWidget* w : held)
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_FALSE(form->pnlProgress->isVisible());
    // With the run over, the chart answers again.
    QTest::keyClick(form->chart, Qt::Key_Escape);
    EXPECT_EQ(form->_currentMatchLine, nullptr);
}

TEST_F(OptimiseTest, StopButtonEndsTheRunAfterTheCurrentGenerationKeepingTheBest) {
    form->show();
    form->spGenerations->setValue(100000);
    SeedRandom(9);
    std::vector<double> bestFitness;
    RunFit([&](const IPopulationDataPtr& data) {
        bestFitness.push_back(data->GetBestCandidate()->GetFitness());
        if (data->GetGenerationNumber() == 4)
            QTest::mouseClick(Controller().StopButton(), Qt::LeftButton);
    });
    EXPECT_EQ(Controller().LastRunGenerations(), 4);
    EXPECT_TRUE(Controller().LastRunStopped());
    EXPECT_TRUE(FPrompter->Messages.empty()) << "stopping is not a failure";
    EXPECT_LT(Objective(curve->Ex(), curve->Cv(), curve->Cs_Cv()), Objective(1400, 0.3, 2.5));
    EXPECT_DOUBLE_EQ(form->spEx->value(), curve->Ex());
    EXPECT_DOUBLE_EQ(form->spCv->value(), curve->Cv());
    EXPECT_DOUBLE_EQ(form->spCs_Cv->value(), curve->Cs_Cv());
    EXPECT_TRUE(form->actOptimize->isEnabled());
    EXPECT_FALSE(form->pnlProgress->isVisible());
}

TEST_F(OptimiseTest, FailuresEndWithAMessageAndTheCurveKeepsItsLastGoodParameters) {
    const struct {
        const char* Name;
        std::function<void(OptimiseTest&)> Arrange;
        const char* MessageStart;
    } rows[] = {
        {"relative criterion with an observed value of 0",
         [](OptimiseTest& t) {
             t.form->actCriterionK2_->setChecked(true);
             t.points->AddPXp(0.99, 0.0, 1.0, "1900");
         },
         "优化计算失败："},
        {"a series without points", [](OptimiseTest& t) { t.points->Clear(); }, "无法建立优化问题："},
        {"an algorithm nobody registered",
         [](OptimiseTest& t) {
             t.form->cbbAlgorithm->addItem(QStringLiteral("TNoSuchSolver"));
             t.form->cbbAlgorithm->setCurrentText(QStringLiteral("TNoSuchSolver"));
         },
         "无法创建优化算法 TNoSuchSolver："},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        form->show();
        row.Arrange(*this);
        FPrompter->Messages.clear();
        RunFit();
        ASSERT_EQ(FPrompter->Messages.size(), 1u);
        EXPECT_TRUE(FPrompter->Messages[0].Text.startsWith(QString::fromUtf8(row.MessageStart)))
            << FPrompter->Messages[0].Text.toStdString();
        EXPECT_GT(FPrompter->Messages[0].Text.size(), QString::fromUtf8(row.MessageStart).size())
            << "a reason follows";
        EXPECT_DOUBLE_EQ(curve->Ex(), 1400);
        EXPECT_DOUBLE_EQ(curve->Cv(), 0.3);
        EXPECT_DOUBLE_EQ(curve->Cs_Cv(), 2.5);
        EXPECT_DOUBLE_EQ(form->spEx->value(), 1400);
        EXPECT_TRUE(form->actOptimize->isEnabled());
        EXPECT_TRUE(form->actOpen->isEnabled());
        EXPECT_TRUE(form->spEx->isEnabled());
        EXPECT_FALSE(form->pnlProgress->isVisible());
        EXPECT_FALSE(Controller().Running());
    }
}

TEST_F(OptimiseTest, ClosingTheWindowDuringARunStopsItFirst) {
    form->show();
    form->spGenerations->setValue(100000);
    SeedRandom(10);
    // The fit changed the document: the close asks about it; the answer here is to discard.
    FPrompter->Answers.push_back(QMessageBox::Discard);
    RunFit([&](const IPopulationDataPtr& data) {
        if (data->GetGenerationNumber() == 2)
            form->close();
        EXPECT_TRUE(form->isVisible()) << "the window stays while the run is in progress";
    });
    EXPECT_EQ(Controller().LastRunGenerations(), 2);
    EXPECT_TRUE(form->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << "the close asked for during the run happens after it";
}

TEST_F(OptimiseTest, AfterAFitTheStatusBarAndTheResultsPanelSayHowItWent) {
    const struct {
        const char* Name;
        int StopAt; // generation after which the stop button is pressed, 0 = never
        const char* How;
    } rows[] = {{"finished", 0, "优化完成"}, {"stopped", 3, "优化已停止"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        curve->SetParams(1400, 0.3, 2.5);
        SelectCurve();
        SeedRandom(4);
        form->dockResults->hide();
        RunFit([&](const IPopulationDataPtr& data) {
            if (row.StopAt && data->GetGenerationNumber() == row.StopAt)
                Controller().RequestStop();
        });
        ASSERT_TRUE(FPrompter->Messages.empty());
        const QString message = form->statusBar()->currentMessage();
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(row.How))) << message.toStdString();
        // The objective is that of the parameters the curve holds; the evaluations those of the run.
        const auto objective = QRegularExpression(QStringLiteral("目标函数 ([0-9.e+-]+)")).match(message);
        ASSERT_TRUE(objective.hasMatch()) << message.toStdString();
        const double expected = Objective(curve->Ex(), curve->Cv(), curve->Cs_Cv());
        EXPECT_NEAR(objective.captured(1).toDouble(), expected, 1e-6 * std::max(1.0, expected));
        const auto evaluations = QRegularExpression(QStringLiteral("计算 (\\d+) 次")).match(message);
        ASSERT_TRUE(evaluations.hasMatch()) << message.toStdString();
        const int generations = Controller().LastRunGenerations() + 1;
        EXPECT_GE(evaluations.captured(1).toInt(), form->spPopulation->value() * generations / 2);
        EXPECT_LE(evaluations.captured(1).toInt(), 2 * form->spPopulation->value() * (generations + 1));

        // The results panel: design values at the standard frequencies, as the curve computes them.
        EXPECT_FALSE(form->dockResults->isHidden());
        ASSERT_EQ(form->tblResults->rowCount(), 11);
        const double percents[] = {0.01, 0.02, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50};
        for (int r = 0; r < 11; ++r) {
            EXPECT_DOUBLE_EQ(form->tblResults->item(r, 0)->text().toDouble(), percents[r]);
            EXPECT_NEAR(form->tblResults->item(r, 1)->text().toDouble(), 100 / percents[r], 0.05);
            const double Xp = curve->P2Xp(percents[r] / 100, curve->Ex(), curve->Cv(), curve->Cs_Cv());
            EXPECT_EQ(form->tblResults->item(r, 2)->text(), QString::number(Xp, 'f', 2)) << percents[r];
        }
    }
    // The panel copies as one tab-separated block.
    form->tblResults->clearSelection();
    form->tblResults->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
    const QStringList lines =
        SelectedCellsText(form->tblResults).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("0.01\t10000\t%1").arg(form->tblResults->item(0, 2)->text()));
}

// Not a check: fits the shipped example as a user would and leaves a picture of the window and the
// time the fit took. Run by hand with --gtest_also_run_disabled_tests (TARN_SHOT names the picture).
TEST(OptimiseExample, DISABLED_DefaultFitOfTheExampleSeries) {
    QTemporaryDir dir;
    UseSettings(dir, DefaultSettingsObject());
    TPrompterScope prompter;
    TTARNMainForm form;
    form.resize(1100, 720);
    form.show();
    ASSERT_TRUE(form.OpenFile(QStringLiteral(TARN_SOURCE_DIR "/examples/shimen-annual-peaks.hfrq")));
    form.chart->EnsureBuilt();
    TChartSelection selection;
    selection.Kind = TChartSelection::skSeries;
    selection.SeriesIndex = 2;
    form.chart->Select(selection);
    emit form.chart->SelectionChanged(form.chart->Selection());
    ASSERT_TRUE(form.actOptimize->isEnabled());
    form.actCrossLookup->setChecked(true);
    QTest::qWait(200);
    form.actOptimize->trigger();
    const TOptimiseController& controller = TOptimiseController::Of(form);
    std::printf("default fit: %d generations in %.1f ms; Ex %.2f Cv %.3f Cs/Cv %.2f\n",
                controller.LastRunGenerations(), controller.LastRunMilliseconds(),
                form._currentMatchLine->Ex(), form._currentMatchLine->Cv(), form._currentMatchLine->Cs_Cv());
    QTest::qWait(300);
    const QString shot = qEnvironmentVariableIsSet("TARN_SHOT") ? qEnvironmentVariable("TARN_SHOT")
                                                                : QStringLiteral("/tmp/tarn-fit.png");
    form.grab().save(shot);
}

} // namespace
} // namespace tarn::test
