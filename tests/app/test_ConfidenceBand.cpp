// Confidence bands in the window: the band switch on a curve linked to a series draws two dashed
// limits and puts the interval beside the design value of the cross-lookup; the band follows the
// curve's parameters, is kept in documents, goes into the curve report, and a bootstrap band runs with
// the progress bar and leaves nothing when stopped.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/BandFollower.h"
#include "app/BandPanel.h"
#include "app/CurveParamBoxes.h"
#include "app/CurveReport.h"
#include "app/DocumentHistory.h"
#include "app/FitSettingsPanel.h"
#include "app/MainFormOptimise.h"
#include "app/QueryMatchLine.h"
#include "app/SeriesSample.h"
#include "app/TARNMainForm.h"
#include "fitting/Bootstrap.h"
#include "statistics/StandardErrors.h"

namespace tarn::test {
namespace {

// The curve the fixture draws and the base of the expected intervals, so both sides of a
// comparison start from the same parameters.
constexpr TCurveParams kTrue{1000, 0.5, 3};

class ConfidenceBandTest : public ::testing::Test {
  protected:
    // Builds a new document with 30 points and a linked P-III curve. Each point is the curve's own
    // value at P = i / 31 times a factor that repeats every five points: 1.00, 1.08, 0.96, 1.04,
    // 0.92 for i = 1 to 5. The scatter is fixed and not random, so every run sees the same sample.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        UseSettings(FDir, DefaultSettingsObject());
        form = std::make_unique<TTARNMainForm>();
        TTarnChartContent& content = form->chart->Content();
        points = content.AddSourcePointSeries();
        points->SetTitle("测试站");
        for (int i = 1; i <= 30; ++i) {
            const double P = i / 31.0;
            // Values near the curve, with some scatter so that replicates differ.
            const double wobble = 1 + 0.08 * ((i * 7) % 5 - 2) / 2.0;
            points->AddPXp(P, wobble * MatchLineP2Xp(mltP3, P, kTrue.Ex, kTrue.Cv, kTrue.Cs_Cv), 1.0,
                           std::to_string(1980 + i));
        }
        curve = content.AddMatchLineSeries(mltP3, kTrue.Ex, kTrue.Cv, kTrue.Cs_Cv);
        // The link gives the band its sample; a curve without it cannot have one.
        curve->SetRefSourcePointSeries(points);
        form->chart->EnsureBuilt();
        // Index 0 is already taken in a new document, so the points are at 1 and the curve at 2. A
        // loose curve added later gets 3.
        Select(2);
        ASSERT_EQ(form->_currentMatchLine, curve);
    }

    void Select(int position) {
        TChartSelection selection;
        selection.Kind = TChartSelection::skSeries;
        selection.SeriesIndex = position;
        form->chart->Select(selection);
        emit form->chart->SelectionChanged(form->chart->Selection());
    }

    TBandPanel& Panel() { return form->BandPanel(); }
    QAction* Switch() { return Panel().ShowAction(); }
    QComboBox* Method() { return Part<QComboBox>(*form, "cbBandMethod"); }
    QDoubleSpinBox* Level() { return Part<QDoubleSpinBox>(*form, "spBandLevel"); }
    QSpinBox* Replicates() { return Part<QSpinBox>(*form, "spBandReplicates"); }

    // Brings the plot up to date first, then counts the graphs marked with the dynamic property. A
    // graph without the property gives an invalid variant, which reads as false. One band counts
    // as 2, its lower and its upper limit.
    int BandGraphs() {
        form->chart->EnsureBuilt();
        int n = 0;
        for (int i = 0; i < form->chart->graphCount(); ++i)
            n += form->chart->graph(i)->property("confidenceBand").toBool() ? 1 : 0;
        return n;
    }

    int SampleSize() { return StandardErrorSampleSize(SampleOfPoints(*points, mltP3).Points); }

    // The 1 % interval of the core's bootstrap the window runs for a P-III curve of the series with
    // "线性矩法" and 200 replicates.
    TDesignInterval LMomentBootstrapAt001(const TCurveParams& c) {
        TBootstrapInput input;
        input.Series = ObservedOfPoints(*points);
        input.Type = mltP3;
        input.Curve = c;
        input.Estimator.Method = TEstimationMethod::LMoments;
        input.Frequencies = {0.01};
        TBootstrapSettings settings;
        settings.Replicates = 200;
        settings.Seed = 1;
        return Bootstrap(input, settings)->Intervals[0];
    }

    QTemporaryDir FDir;
    TPrompterScope FPrompter;
    // Owns the window and with it the series, so the two raw pointers below are valid only as long
    // as it lives.
    std::unique_ptr<TTARNMainForm> form;
    TSourcePointSeries* points = nullptr;
    TCustomMatchLineSeries* curve = nullptr;
};

TEST_F(ConfidenceBandTest, SwitchDrawsTheAnalyticBandAndTheLookupShowsTheInterval) {
    EXPECT_TRUE(Switch()->isEnabled());
    EXPECT_FALSE(Switch()->isChecked()) << "off by default";
    EXPECT_EQ(Level()->value(), 90.0);
    EXPECT_EQ(BandGraphs(), 0);

    Switch()->trigger();
    ASSERT_NE(curve->CurrentBand(), nullptr);
    EXPECT_EQ(curve->CurrentBand()->Method(), TBandMethod::Analytic);
    EXPECT_EQ(curve->CurrentBand()->SampleSize(), 30);
    EXPECT_EQ(BandGraphs(), 2);
    EXPECT_TRUE(form->History().Stack().canUndo()) << "turning the band on is a step of the history";

    form->actCrossLookup->setChecked(true);
    // A return period of 100 years is the frequency 1 / 100 = 0.01, which is the P given to
    // AnalyticInterval. The 30 is the number of points in the fixture.
    form->spT->setValue(100);
    const TDesignInterval d = AnalyticInterval(mltP3, kTrue, 0.01, 30, 0.9);
    EXPECT_EQ(form->edT2Range->text(), TTARNMainForm::IntervalText(d));
    EXPECT_TRUE(form->edT2Range->toolTip().contains(QStringLiteral("n = 30")));

    // Another level is another band; off takes it away, and with it the interval.
    Level()->setValue(95);
    ASSERT_NE(curve->CurrentBand(), nullptr);
    EXPECT_EQ(curve->CurrentBand()->Level(), 0.95);
    EXPECT_EQ(form->edT2Range->text(),
              TTARNMainForm::IntervalText(AnalyticInterval(mltP3, kTrue, 0.01, 30, 0.95)));
    Switch()->trigger();
    EXPECT_EQ(curve->CurrentBand(), nullptr);
    EXPECT_EQ(BandGraphs(), 0);
    EXPECT_TRUE(form->edT2Range->text().isEmpty());
}

// The interval beside the design value follows every way of fitting the curve: an estimate gives
// parameters of many digits, and the lookup must still find the band computed for them.
TEST_F(ConfidenceBandTest, LookupShowsTheIntervalAfterEachFitMethod) {
    Switch()->trigger();
    form->actCrossLookup->setChecked(true);
    form->spT->setValue(100);
    QComboBox* methods = Part<QComboBox>(*form, "cbbFitMethod");
    for (const TFitMethod method : AllFitMethods) {
        SCOPED_TRACE(FitMethodName(method));
        // Every method starts from the same curve, so the later check that Cv moved cannot pass on
        // what the previous method left behind.
        curve->SetParams(kTrue.Ex, kTrue.Cv, kTrue.Cs_Cv);
        QApplication::processEvents();
        // Relies on the list having the order of the enum; the assertion below fails if the two
        // drift apart.
        methods->setCurrentIndex(static_cast<int>(method));
        ASSERT_EQ(form->FitSettings().Method(), method);
        form->actOptimize->trigger();
        // The band is computed by a queued refresh after the fit, so the events have to run before
        // it is looked at.
        QApplication::processEvents();
        ASSERT_TRUE(FPrompter->Messages.empty()) << FPrompter->Messages[0].Text.toStdString();
        ASSERT_NE(curve->CurrentBand(), nullptr);
        // The lookup shows an interval only for a band that matches the curve's present
        // parameters. Parameters rounded on their way through the boxes would no longer match the
        // unrounded ones of the estimate.
        ASSERT_TRUE(curve->CurrentBand()->Fits(mltP3, {curve->Ex(), curve->Cv(), curve->Cs_Cv()}));
        EXPECT_NE(curve->Cv(), kTrue.Cv) << "the fit moved the curve";
        EXPECT_EQ(form->edT2Range->text(), TTARNMainForm::IntervalText(curve->CurrentBand()->At(0.01)));
        EXPECT_FALSE(form->edT2Range->text().isEmpty());
    }
    // An edit of a box is the boxes' parameters again: no band has been computed for them yet.
    Part<QDoubleSpinBox>(*form, "spCv")->setValue(0.77);
    EXPECT_EQ(curve->Cv(), 0.77);
}

TEST_F(ConfidenceBandTest, BatchLookupHasTheLimitsOnlyWithABand) {
    // Starts as true, so the later EXPECT_FALSE also proves that the hook was called.
    bool limitsShown = true;
    QString lower, upper;
    TdlgQueryMatchLine::SetShowModalHook([&](TdlgQueryMatchLine& dialog) {
        // The two limits come right after the ordinary columns, lower first, so SheetColumns is
        // the index of the lower one.
        limitsShown = !dialog.Sheet()->isColumnHidden(TdlgQueryMatchLine::SheetColumns);
        dialog.Calculate(); // row 1 of the default sheet is 1 %
        lower = dialog.CellText(1, TdlgQueryMatchLine::SheetColumns);
        upper = dialog.CellText(1, TdlgQueryMatchLine::SheetColumns + 1);
        return int(QDialog::Rejected);
    });
    form->actBatchLookup->trigger();
    EXPECT_FALSE(limitsShown);
    EXPECT_TRUE(lower.isEmpty());

    Switch()->trigger();
    form->actBatchLookup->trigger();
    // Removed before `lower`, `upper` and `limitsShown` go out of scope, since the hook refers to
    // them and is static.
    TdlgQueryMatchLine::SetShowModalHook({});
    EXPECT_TRUE(limitsShown);
    const TDesignInterval d = AnalyticInterval(mltP3, kTrue, 0.01, 30, 0.9);
    // The sheet shows two decimals, so the expected limit is rounded in the same way before the
    // exact comparison.
    EXPECT_EQ(lower.toDouble(), RoundHalfEven(d.Lower, 2));
    EXPECT_EQ(upper.toDouble(), RoundHalfEven(d.Upper, 2));
}

TEST_F(ConfidenceBandTest, AnalyticBandFollowsTheCurveAndIsNotAnEditOfTheDocument) {
    Switch()->trigger();
    // Turning the band on was itself an edit; the flag is cleared so that only what follows can
    // set it.
    form->SetDocumentModified(false);
    curve->SetBand(nullptr);
    QApplication::processEvents(); // the queued refresh computes it again
    EXPECT_NE(curve->CurrentBand(), nullptr);
    EXPECT_FALSE(form->isWindowModified()) << "a computed band is not stored: nothing to save";

    form->ParamBoxes().Show({1100, 0.5, 3});
    // Show() fills the boxes, and this call hands their values on to the curve.
    form->spParamsChange();
    // Checked before any events run: the old band has to be gone at once, not only when the queued
    // refresh replaces it.
    EXPECT_EQ(curve->CurrentBand(), nullptr) << "a band never stays beside a curve that moved";
    QApplication::processEvents();
    ASSERT_NE(curve->CurrentBand(), nullptr);
    EXPECT_TRUE(curve->CurrentBand()->Fits(mltP3, {1100, 0.5, 3}));
}

TEST_F(ConfidenceBandTest, ACurveWithoutSeriesOrAFormulaHasNoBand) {
    TCustomMatchLineSeries* loose = form->chart->Content().AddMatchLineSeries(mltP3, 500, 0.4, 2);
    form->chart->EnsureBuilt();
    Select(3);
    ASSERT_EQ(form->_currentMatchLine, loose);
    EXPECT_FALSE(Switch()->isEnabled()) << "a band needs the curve's series";

    Select(2);
    // The curve is still linked to its series, so the switch works, but there is no analytic
    // formula for this type. The attempt ends in one message and no band.
    curve->SetMatchLineType(mltGEV);
    // Set after the type, so that the parameters are known whatever the change of type did to
    // them.
    curve->SetParams(kTrue.Ex, kTrue.Cv, kTrue.Cs_Cv);
    Switch()->trigger();
    EXPECT_EQ(curve->CurrentBand(), nullptr);
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_TRUE(FPrompter->Messages[0].Text.startsWith(QStringLiteral("无法计算置信区间")))
        << FPrompter->Messages[0].Text.toStdString();
}

TEST_F(ConfidenceBandTest, BootstrapBandIsTheCoreBootstrapOfTheChosenMethod) {
    Part<QComboBox>(*form, "cbbFitMethod")->setCurrentIndex(2); // 线性矩法
    ASSERT_EQ(form->FitSettings().Method(), TFitMethod::LMoments);
    Replicates()->setValue(200);
    Method()->setCurrentIndex(1);
    int progressShown = 0;
    QProgressBar* bar = form->progressBar;
    QStringList messagesDuringRun;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int) {
        if (!form->pnlProgress->isVisibleTo(form.get()))
            return; // the bar being set up before it is shown
        ++progressShown;
        if (!form->statusBar()->currentMessage().isEmpty())
            messagesDuringRun << form->statusBar()->currentMessage();
    });
    // The message of an earlier fit would hide the progress: the run takes it away.
    form->statusBar()->showMessage(QStringLiteral("优化完成"), 60000);
    Switch()->trigger();
    ASSERT_NE(curve->CurrentBand(), nullptr) << FPrompter->Messages.size();
    EXPECT_EQ(curve->CurrentBand()->Method(), TBandMethod::Bootstrap);
    EXPECT_EQ(curve->CurrentBand()->Replicates(), 200);
    EXPECT_GT(progressShown, 0);
    EXPECT_TRUE(messagesDuringRun.isEmpty()) << "a message would cover the progress bar: "
                                             << messagesDuringRun.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->pnlProgress->isVisibleTo(form.get()));

    const TDesignInterval expected = LMomentBootstrapAt001(kTrue);
    const TDesignInterval got = curve->CurrentBand()->At(0.01);
    EXPECT_EQ(got.Lower, expected.Lower);
    EXPECT_EQ(got.Upper, expected.Upper);

    // "重新计算" runs it again for the same curve, to the same band.
    Panel().ComputeAction()->trigger();
    ASSERT_NE(curve->CurrentBand(), nullptr);
    EXPECT_EQ(curve->CurrentBand()->At(0.01).Lower, expected.Lower);
}

// A moved curve's bootstrap band follows it: at once it is drawn dimmed (never as the curve's band),
// and once the changes stop it is computed again in the background, to the band the command gives the
// curve where it now is. A change during the wait or the run restarts it for the newest curve.
TEST_F(ConfidenceBandTest, BootstrapBandFollowsTheMovedCurveInTheBackground) {
    Part<QComboBox>(*form, "cbbFitMethod")->setCurrentIndex(2); // 线性矩法
    Replicates()->setValue(200);
    Method()->setCurrentIndex(1);
    Switch()->trigger();
    ASSERT_NE(curve->CurrentBand(), nullptr);

    const auto staleGraphs = [&] {
        form->chart->EnsureBuilt();
        int n = 0;
        for (int i = 0; i < form->chart->graphCount(); ++i)
            n += form->chart->graph(i)->property("staleBand").toBool() ? 1 : 0;
        return n;
    };
    curve->SetParams(1050, 0.5, 3);
    QApplication::processEvents();
    EXPECT_EQ(curve->CurrentBand(), nullptr) << "a band never shows beside a curve it was not computed for";
    ASSERT_NE(curve->StaleBand(), nullptr);
    EXPECT_EQ(staleGraphs(), 2) << "the old band is drawn dimmed meanwhile";
    EXPECT_TRUE(form->BandFollower().Busy());
    // Moved again before the first run is done: only the newest curve's band arrives.
    curve->SetParams(1100, 0.52, 3);
    QApplication::processEvents();

    const int steps = form->History().Stack().count();
    QSignalSpy finished(&form->BandFollower(), &TBandFollower::Finished);
    for (int k = 0; k < 3 && !(curve->CurrentBand() && !form->BandFollower().Busy()); ++k)
        finished.wait(20000);
    ASSERT_NE(curve->CurrentBand(), nullptr);
    EXPECT_TRUE(curve->CurrentBand()->Fits(mltP3, {1100, 0.52, 3}));
    EXPECT_EQ(staleGraphs(), 0);
    EXPECT_EQ(BandGraphs(), 2);
    EXPECT_EQ(form->History().Stack().count(), steps) << "a computed band is no edit of the document";

    const TDesignInterval expected = LMomentBootstrapAt001({1100, 0.52, 3});
    EXPECT_EQ(curve->CurrentBand()->At(0.01).Lower, expected.Lower);
    EXPECT_EQ(curve->CurrentBand()->At(0.01).Upper, expected.Upper);
}

// Two curves whose bootstrap bands are left behind at once (an undo, a document edit) both get them
// back, one run after the other.
TEST_F(ConfidenceBandTest, MovedCurvesGetTheirBootstrapBandsInTurn) {
    Part<QComboBox>(*form, "cbbFitMethod")->setCurrentIndex(2); // 线性矩法
    Replicates()->setValue(200);
    Method()->setCurrentIndex(1);
    Switch()->trigger();
    ASSERT_NE(curve->CurrentBand(), nullptr);
    TCustomMatchLineSeries* second = form->chart->Content().AddMatchLineSeries(mltP3, 900, 0.45, 3);
    second->SetRefSourcePointSeries(points);
    form->chart->EnsureBuilt();
    Select(3);
    ASSERT_EQ(form->_currentMatchLine, second);
    Replicates()->setValue(200);
    Method()->setCurrentIndex(1);
    Switch()->trigger();
    ASSERT_NE(second->CurrentBand(), nullptr);

    curve->SetParams(1080, 0.5, 3);
    second->SetParams(950, 0.45, 3);
    QApplication::processEvents();
    ASSERT_NE(curve->StaleBand(), nullptr);
    ASSERT_NE(second->StaleBand(), nullptr);
    QSignalSpy finished(&form->BandFollower(), &TBandFollower::Finished);
    for (int k = 0; k < 6 && form->BandFollower().Busy(); ++k)
        finished.wait(20000);
    EXPECT_FALSE(form->BandFollower().Busy());
    ASSERT_NE(curve->CurrentBand(), nullptr);
    ASSERT_NE(second->CurrentBand(), nullptr);
    EXPECT_EQ(curve->CurrentBand()->At(0.01).Lower, LMomentBootstrapAt001({1080, 0.5, 3}).Lower);
    EXPECT_EQ(second->CurrentBand()->At(0.01).Upper, LMomentBootstrapAt001({950, 0.45, 3}).Upper);
}

TEST_F(ConfidenceBandTest, StoppedBootstrapLeavesNoBand) {
    Part<QComboBox>(*form, "cbbFitMethod")->setCurrentIndex(2);
    Method()->setCurrentIndex(1);
    // Enough replicates for the run to be still going when the stop is requested.
    Replicates()->setValue(5000);
    QProgressBar* bar = form->progressBar;
    QToolButton* stop = TOptimiseController::Of(*form).StopButton();
    ASSERT_NE(stop, nullptr);
    // The stop button is shared with the optimiser; its usual tip is kept to check that it comes
    // back after the run.
    const QString fitTip = stop->toolTip();
    QString tipDuringRun;
    // Requests the stop from inside the run, as a click on the button would, once the bar has
    // reached 10.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        tipDuringRun = stop->toolTip();
        if (v >= 10)
            TOptimiseController::Of(*form).RequestStop();
    });
    Switch()->trigger();
    EXPECT_TRUE(tipDuringRun.contains(QStringLiteral("置信区间"))) << tipDuringRun.toStdString();
    EXPECT_EQ(stop->toolTip(), fitTip);
    // The replicates finished before the stop are thrown away; limits from a part of them would
    // look like a full result.
    EXPECT_EQ(curve->CurrentBand(), nullptr);
    EXPECT_TRUE(FPrompter->Messages.empty()) << "stopping is not a failure";
    EXPECT_TRUE(form->statusBar()->currentMessage().contains(QStringLiteral("已停止")));
    EXPECT_TRUE(form->actOptimize->isEnabled()) << "the commands come back after the run";
}

TEST_F(ConfidenceBandTest, DocumentKeepsTheBandSettingsAndTheReportHasTheLimits) {
    Switch()->trigger();
    const QString file = FDir.filePath(QStringLiteral("band.hfrq"));
    ASSERT_TRUE(form->SaveFile(file));

    auto reopened = std::make_unique<TTARNMainForm>();
    ASSERT_TRUE(reopened->OpenFile(file));
    // The file holds the band's settings and not its limits, so the queued refresh has to compute
    // them after opening.
    QApplication::processEvents();
    // The series keep their order in the file, so the curve is at index 2 again.
    const auto* again = dynamic_cast<const TCustomMatchLineSeries*>(reopened->chart->Content().Series(2));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->BandSettings().Shown);
    EXPECT_EQ(again->BandSettings().Level, 0.9);
    ASSERT_NE(again->CurrentBand(), nullptr) << "an analytic band is drawn again on opening";

    // The report: the curve's block gains the two limits, the band named above them.
    const std::vector<TReportCell> cells = CurveReportCells(form->chart->Content(), "P", "Q");
    // Cells come as a flat list with their positions. One that is absent gives an empty string, so
    // a missing limit fails the comparison instead of stopping the test.
    auto cell = [&](int row, int col) -> QString {
        for (const TReportCell& c : cells)
            if (c.Row == row && c.Column == col)
                return c.Text;
        return {};
    };
    EXPECT_TRUE(cell(4, 2).contains(QStringLiteral("90")));
    EXPECT_EQ(cell(5, 2), QStringLiteral("下限"));
    EXPECT_EQ(cell(5, 3), QStringLiteral("上限"));
    // Row 6 is the first row of numbers, so it belongs to the first of the curve's own
    // frequencies.
    const TDesignInterval first = AnalyticInterval(mltP3, kTrue, curve->PValues()[0], 30, 0.9);
    EXPECT_EQ(cell(6, 2), ReportNumberText(first.Lower));
    EXPECT_EQ(cell(6, 3), ReportNumberText(first.Upper));
}

} // namespace
} // namespace tarn::test
