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
#include "app/CommandRegistry.h"
#include "app/FitSettingsPanel.h"
#include "app/MainFormOptimise.h"
#include "app/TARNMainForm.h"
#include "app/TableCopy.h"
#include "base/LoggingService.h"
#include "document/JsonText.h"
#include "fitting/MethodFit.h"
#include "optimisation/RandomNumbers.h"
#include "series/SeriesMoments.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn::test {
namespace {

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
        EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spEx")->value(), curve->Ex());
        EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCv")->value(), curve->Cv());
        EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCs_Cv")->value(), curve->Cs_Cv());
        EXPECT_EQ(curve->Title(),
                  TCustomMatchLineSeries::ParamsTitle(curve->Ex(), curve->Cv(), curve->Cs_Cv()));
        const double Xp =
            MatchLineP2Xp(mltP3, 1.0 / form->spT->value(), curve->Ex(), curve->Cv(), curve->Cs_Cv());
        EXPECT_EQ(form->edT2Xp->text(), QString::number(RoundHalfEven(Xp, 2), 'f', 2));
        // Back to the state of a selected curve.
        EXPECT_TRUE(form->actOptimize->isEnabled());
        EXPECT_TRUE(form->pnlProgress->isHidden());
        EXPECT_FALSE(Controller().Running());
        EXPECT_EQ(Controller().LastRunGenerations(), Part<QSpinBox>(*form, "spGenerations")->value() - 1);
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
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCv")->value(), -0.2);
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCs_Cv")->value(), -3);

    TFitDescription sent;
    Controller().OnFitDescription = [&](const TFitDescription& fit) { sent = fit; };
    SeedRandom(4);
    RunFit();
    EXPECT_TRUE(FPrompter->Messages.empty()) << FPrompter->Messages.front().Text.toStdString();
    EXPECT_EQ(sent.Cv.Min, -10.0);
    EXPECT_EQ(sent.Cv.Max, -0.001);
    EXPECT_EQ(sent.Cs_Cv.Min, -10.0);
    EXPECT_EQ(sent.Cs_Cv.Max, -2.0);
    EXPECT_NEAR(logCurve->Ex(), -1.2, 0.02);
    EXPECT_NEAR(logCurve->Cv(), -0.25, 0.01);
    EXPECT_NEAR(logCurve->Cs_Cv(), -2.4, 0.2);
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCv")->value(), logCurve->Cv());
}

// A series skewed to the left, as a flood series of a regulated river can be: values of a GEV curve
// bounded above (Cs = -1.2), slightly scattered so that no curve passes through every point.
TObservedSeries NegativelySkewedSeries() {
    TObservedSeries series;
    for (int i = 1; i <= 30; ++i) {
        const double P = i / 31.0;
        const double x = MatchLineP2Xp(mltGEV, P, 1000, 0.3, -4) * (1 + 0.03 * std::sin(7.0 * i));
        series.Values.push_back({x, std::to_string(1970 + i)});
    }
    return series;
}

TEST_F(OptimiseTest, ShapeCurvesOfANegativelySkewedSeriesFitAsTarnCliFitsThem) {
    // The window fits through the core's DescribeFit and FitByMethod with the core's default ranges of
    // the type, as tarn-cli does: the same series, start and seed give the same curve to the bit. The
    // skew found is negative, which a Cs/Cv range of 2 and above could never give.
    const TObservedSeries observed = NegativelySkewedSeries();
    TTarnChartContent& content = form->chart->Content();
    for (const TMatchLineType type : {mltGEV, mltGLO, mltLN3}) {
        SCOPED_TRACE(MatchLineTypeToStr(type));
        const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(observed, type);
        TFitChoices cli;
        cli.Type = type;
        cli.Seed = 11;
        const TMethodFit expected = FitByMethod(sample, TFitMethod::Optimise, cli);
        ASSERT_LT(expected.Params.Cs_Cv, 0);

        // The series as the source-series dialog hands it to the chart, and the curve made from it.
        TSourcePointSeries* series = content.AddSourcePointSeries();
        for (const TEmpiricalPoint& p : sample.Points)
            series->AddPXp(p.P, p.Xp, p.Weight, p.Group, p.Label);
        series->SetEx(sample.Ex);
        series->SetCv(sample.Cv);
        series->SetCs(sample.Cs);
        const TCurveParams start = expected.Description->Start;
        TCustomMatchLineSeries* fitted = content.AddMatchLineSeries(type, start.Ex, start.Cv, start.Cs_Cv);
        fitted->SetRefSourcePointSeries(series);
        form->chart->EnsureBuilt();
        TChartSelection selection;
        selection.Kind = TChartSelection::skSeries;
        selection.SeriesIndex = content.IndexOf(fitted);
        form->chart->Select(selection);
        emit form->chart->SelectionChanged(form->chart->Selection());
        ASSERT_EQ(form->_currentMatchLine, fitted);

        TFitDescription sent;
        Controller().OnFitDescription = [&](const TFitDescription& fit) { sent = fit; };
        SeedRandom(11);
        RunFit();
        ASSERT_TRUE(FPrompter->Messages.empty()) << FPrompter->Messages.front().Text.toStdString();
        EXPECT_EQ(sent.Cs_Cv.Min, expected.Description->Cs_Cv.Min);
        EXPECT_EQ(sent.Cs_Cv.Max, expected.Description->Cs_Cv.Max);
        EXPECT_EQ(fitted->Ex(), expected.Params.Ex);
        EXPECT_EQ(fitted->Cv(), expected.Params.Cv);
        EXPECT_EQ(fitted->Cs_Cv(), expected.Params.Cs_Cv);
        EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCs_Cv")->value(), expected.Params.Cs_Cv);
        const auto objective = QRegularExpression(QStringLiteral("目标函数 ([0-9.e+-]+)"))
                                   .match(form->statusBar()->currentMessage());
        ASSERT_TRUE(objective.hasMatch());
        EXPECT_NEAR(objective.captured(1).toDouble(), expected.Run->Objective,
                    1e-6 * expected.Run->Objective);
    }
}

TEST_F(OptimiseTest, TheCs_CvRangeFollowsTheTypeOfTheCurve) {
    auto* minCs_Cv = Part<QDoubleSpinBox>(*form, "spMinCs_Cv");
    auto* maxCs_Cv = Part<QDoubleSpinBox>(*form, "spMaxCs_Cv");
    TFitSettingsPanel& panel = form->FitSettings();
    const struct {
        TMatchLineType Type;
        TFitBounds Shown;  // what the boxes show when the panel turns to the type
        TFitBounds Choice; // then typed by the user, kept for the type
    } rows[] = {
        {mltP3, {2, 10}, {2.5, 6}},
        {mltGEV, {-10, 10}, {-6, 1}},
        {mltLogP3, {2, 10}, {3, 9}},
        {mltLN3, {-10, 10}, {-10, 10}}, // left at the default: nothing is chosen
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(MatchLineTypeToStr(row.Type));
        panel.FollowType(row.Type);
        EXPECT_EQ(minCs_Cv->value(), row.Shown.Min);
        EXPECT_EQ(maxCs_Cv->value(), row.Shown.Max);
        // The defaults are the core's: the panel leaves them to it, as tarn-cli leaves an option out.
        EXPECT_FALSE(panel.Choices(row.Type).Cs_Cv);
        EXPECT_EQ(DescribeFit(SampleAsPlotted(*points), panel.Choices(row.Type)).Cs_Cv.Max,
                  DefaultCs_CvBounds(row.Type).Max);
        minCs_Cv->setValue(row.Choice.Min);
        maxCs_Cv->setValue(row.Choice.Max);
        EXPECT_EQ(minCs_Cv->value(), row.Choice.Min) << "the box takes the values of the type";
    }
    // Back at each type, the boxes show the range chosen for it; a default stays a default.
    for (const auto& row : rows) {
        SCOPED_TRACE(MatchLineTypeToStr(row.Type));
        panel.FollowType(row.Type);
        EXPECT_EQ(minCs_Cv->value(), row.Choice.Min);
        EXPECT_EQ(maxCs_Cv->value(), row.Choice.Max);
        const TFitChoices choices = panel.Choices(row.Type);
        EXPECT_EQ(choices.Cs_Cv.has_value(), row.Type != mltLN3);
    }
    // Selecting a curve turns the panel to its type.
    curve->SetMatchLineType(mltGEV);
    SelectCurve();
    EXPECT_EQ(panel.Type(), mltGEV);
    EXPECT_EQ(minCs_Cv->value(), -6);
}

TEST_F(OptimiseTest, EqualBoundsKeepAParameterFixed) {
    const struct {
        QDoubleSpinBox *Min, *Max;
        double Value;
        double (TCustomMatchLineSeries::*Read)() const;
    } rows[] = {
        {Part<QDoubleSpinBox>(*form, "spMinCs_Cv"), Part<QDoubleSpinBox>(*form, "spMaxCs_Cv"), 3.5,
         &TCustomMatchLineSeries::Cs_Cv},
        {Part<QDoubleSpinBox>(*form, "spMinCv"), Part<QDoubleSpinBox>(*form, "spMaxCv"), 0.45,
         &TCustomMatchLineSeries::Cv},
        {Part<QDoubleSpinBox>(*form, "spMinEx"), Part<QDoubleSpinBox>(*form, "spMaxEx"), 1100,
         &TCustomMatchLineSeries::Ex},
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
    } rows[] = {{Part<QAction>(*form, "actCriterionK1"), 1},
                {Part<QAction>(*form, "actCriterionK2"), 2},
                {Part<QAction>(*form, "actCriterionK2_"), 3},
                {nullptr, 2}};
    Part<QSpinBox>(*form, "spGenerations")->setValue(3);
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "expected " << row.Expected);
        for (QAction* a : {Part<QAction>(*form, "actCriterionK1"), Part<QAction>(*form, "actCriterionK2"),
                           Part<QAction>(*form, "actCriterionK2_")})
            a->setChecked(a == row.Down);
        if (!row.Down)
            for (QAction* a : {Part<QAction>(*form, "actCriterionK1"), Part<QAction>(*form, "actCriterionK2"),
                               Part<QAction>(*form, "actCriterionK2_")}) {
                // An exclusive group keeps one button down; take them all up as a fresh panel might.
                a->actionGroup()->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                a->setChecked(false);
            }
        EXPECT_EQ(int(form->FitSettings().Criterion()), row.Expected);
        TFitDescription sent;
        Controller().OnFitDescription = [&](const TFitDescription& fit) { sent = fit; };
        trace.clear();
        RunFit();
        EXPECT_EQ(int(sent.Criterion), row.Expected);
        // The traced text is the description without the criterion.
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.front(), "Debug[" + WriteJsonText(FitProblemJson(sent, false)) + "]");
        EXPECT_EQ(trace.front().find("ObjectDistanceType"), std::string::npos);
        EXPECT_NE(trace.front().find("\"P0\""), std::string::npos);
    }
    SetLogSink({});
}

TEST_F(OptimiseTest, DescriptionCarriesThePointsTheRangesAndTheCurveType) {
    Part<QDoubleSpinBox>(*form, "spMinEx")->setValue(500);
    Part<QDoubleSpinBox>(*form, "spMaxEx")->setValue(2500);
    Part<QDoubleSpinBox>(*form, "spMinCv")->setValue(0.2);
    Part<QDoubleSpinBox>(*form, "spMaxCv")->setValue(0.9);
    Part<QDoubleSpinBox>(*form, "spMinCs_Cv")->setValue(2.5);
    Part<QDoubleSpinBox>(*form, "spMaxCs_Cv")->setValue(6);
    points->SetWValue(3, 2.5);
    const TFitDescription fit = Controller().CurrentFit();
    ASSERT_EQ(fit.Points.size(), points->Count());
    for (std::size_t j = 0; j < points->Count(); ++j) {
        EXPECT_DOUBLE_EQ(fit.Points[j].P, points->PValues()[j]);
        EXPECT_DOUBLE_EQ(fit.Points[j].Value, points->YValues()[j]);
        EXPECT_DOUBLE_EQ(fit.Points[j].Weight, j == 3 ? 2.5 : 1.0);
    }
    EXPECT_EQ(fit.Ex.Min, 500.0);
    EXPECT_EQ(fit.Ex.Max, 2500.0);
    EXPECT_FALSE(fit.Ex.FromData);
    EXPECT_EQ(fit.Cv.Min, 0.2);
    EXPECT_EQ(fit.Cv.Max, 0.9);
    EXPECT_EQ(fit.Cs_Cv.Min, 2.5);
    EXPECT_EQ(fit.Cs_Cv.Max, 6.0);
    EXPECT_EQ(fit.Type, mltP3);
    // The start is the curve as it stands.
    EXPECT_EQ(fit.Start.Ex, 1400.0);
    EXPECT_EQ(fit.Start.Cv, 0.3);
    EXPECT_EQ(fit.Start.Cs_Cv, 2.5);
    curve->SetMatchLineType(mltLogP3);
    EXPECT_EQ(Controller().CurrentFit().Type, mltLogP3);
    // Ex 0 to 0 asks for the range of the observed values.
    Part<QDoubleSpinBox>(*form, "spMinEx")->setValue(0);
    Part<QDoubleSpinBox>(*form, "spMaxEx")->setValue(0);
    EXPECT_TRUE(Controller().CurrentFit().Ex.FromData);
}

TEST_F(OptimiseTest, TypedValuesCountAtOnceAndAreClampedByTheirBoxes) {
    const struct {
        QDoubleSpinBox* Box;
        const char* Typed;
        TFitBounds TFitDescription::*Range;
        double TFitBounds::*End;
        double Expected;
    } rows[] = {
        {Part<QDoubleSpinBox>(*form, "spMaxCv"), "20", &TFitDescription::Cv, &TFitBounds::Max, 10},
        {Part<QDoubleSpinBox>(*form, "spMaxCv"), "0.75", &TFitDescription::Cv, &TFitBounds::Max, 0.75},
        {Part<QDoubleSpinBox>(*form, "spMinEx"), "-5", &TFitDescription::Ex, &TFitBounds::Min, 0},
        {Part<QDoubleSpinBox>(*form, "spMaxCs_Cv"), "12", &TFitDescription::Cs_Cv, &TFitBounds::Max, 10},
        {Part<QDoubleSpinBox>(*form, "spMinCs_Cv"), "15", &TFitDescription::Cs_Cv, &TFitBounds::Min, 15},
    };
    Part<QSpinBox>(*form, "spGenerations")->setValue(2);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed);
        row.Box->setFocus();
        row.Box->selectAll();
        QTest::keyClicks(row.Box, QString::fromLatin1(row.Typed));
        TFitDescription sent;
        Controller().OnFitDescription = [&](const TFitDescription& fit) { sent = fit; };
        RunFit(); // the box still has the focus: nothing has committed the text but the command
        EXPECT_DOUBLE_EQ(sent.*row.Range.*row.End, row.Expected);
        EXPECT_DOUBLE_EQ(row.Box->value(), row.Expected);
    }
}

TEST_F(OptimiseTest, DuringARunNothingCanTakeTheCurveAwayAndEverythingComesBack) {
    QList<QWidget*> held;
    for (QToolButton* button : form->findChildren<QToolButton*>())
        if (button->menu() == form->mnuAddFromSource || button->menu() == form->mnuShowHide)
            held << button;
    held << Part<QDoubleSpinBox>(*form, "spEx") << Part<QDoubleSpinBox>(*form, "spCv")
         << Part<QDoubleSpinBox>(*form, "spCs_Cv");
    const QList<QAction*> actions = {form->actOptimize,        form->actOpen,
                                     form->actDelete,          form->actHide,
                                     form->actAddSourceSeries, form->actAddMatchLineFromParams,
                                     form->actCompareCurves}; // its fits would run inside this one
    for (QAction* a : actions)
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
    // The lock is the registry's: every command registered as locked, and nothing else.
    const std::vector<QAction*> locked = form->Commands().Actions(cfLockedDuringRun);
    for (QAction* a : actions)
        EXPECT_NE(std::find(locked.begin(), locked.end(), a), locked.end()) << a->text().toStdString();
    QList<QAction*> unlocked;
    for (const QString& id : form->Commands().Ids())
        if (QAction* a = form->Commands().Action(id);
            a && a->isVisible() && !(form->Commands().Flags(id) & cfLockedDuringRun))
            unlocked << a; // (a hidden command is never enabled: Qt disables what it hides)
    ASSERT_TRUE(unlocked.contains(form->actSave)) << "saving does not touch the curve";
    for (QAction* a : unlocked)
        a->setEnabled(true);
    form->actHide->setEnabled(false); // a command disabled before the run stays disabled after it

    form->show();
    Part<QSpinBox>(*form, "spGenerations")->setValue(6);
    int generations = 0;
    SeedRandom(8);
    RunFit([&](const IPopulationDataPtr& data) {
        ++generations;
        EXPECT_TRUE(Controller().Running());
        for (QAction* a : actions)
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        for (QAction* a : locked)
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        for (QAction* a : unlocked)
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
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
    Part<QSpinBox>(*form, "spGenerations")->setValue(100000);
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
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spEx")->value(), curve->Ex());
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCv")->value(), curve->Cv());
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCs_Cv")->value(), curve->Cs_Cv());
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
             Part<QAction>(*t.form, "actCriterionK2_")->setChecked(true);
             t.points->AddPXp(0.99, 0.0, 1.0, "1900");
         },
         "优化计算失败："},
        {"a series without points", [](OptimiseTest& t) { t.points->Clear(); }, "无法建立优化问题："},
        {"an algorithm nobody registered",
         [](OptimiseTest& t) {
             Part<QComboBox>(*t.form, "cbbAlgorithm")->addItem(QStringLiteral("TNoSuchSolver"));
             Part<QComboBox>(*t.form, "cbbAlgorithm")->setCurrentText(QStringLiteral("TNoSuchSolver"));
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
        EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spEx")->value(), 1400);
        EXPECT_TRUE(form->actOptimize->isEnabled());
        EXPECT_TRUE(form->actOpen->isEnabled());
        EXPECT_TRUE(Part<QDoubleSpinBox>(*form, "spEx")->isEnabled());
        EXPECT_FALSE(form->pnlProgress->isVisible());
        EXPECT_FALSE(Controller().Running());
    }
}

TEST_F(OptimiseTest, ClosingTheWindowDuringARunStopsItFirst) {
    form->show();
    Part<QSpinBox>(*form, "spGenerations")->setValue(100000);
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
        EXPECT_GE(evaluations.captured(1).toInt(),
                  Part<QSpinBox>(*form, "spPopulation")->value() * generations / 2);
        EXPECT_LE(evaluations.captured(1).toInt(),
                  2 * Part<QSpinBox>(*form, "spPopulation")->value() * (generations + 1));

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

} // namespace
} // namespace tarn::test
