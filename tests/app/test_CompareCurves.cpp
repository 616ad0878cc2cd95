// The compare dialog and the method choice of the optimise command, on the example document: every
// type by every method for the selected series, sorted by PPCC, a failing combination listed with its
// reason; the chosen row becomes a curve linked to the series; an estimation method gives the curve its
// estimate instead of the optimiser's fit.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/CompareCurvesDialog.h"
#include "app/SeriesSample.h"
#include "app/TARNMainForm.h"
#include "series/CustomMatchLineSeries.h"
#include "series/SourcePointSeries.h"
#include "solvers/RegisterSolvers.h"

namespace tarn::test {
namespace {

class CompareCurvesTest : public ::testing::Test {
  protected:
    // Opens the example document and picks its first observed series and its first curve, leaving
    // out series 0. Kind() is checked before each static_cast, since the cast itself checks
    // nothing. The last assertion makes sure that the curve is linked to these very points, which
    // the estimation test relies on when it computes its expected values from them.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        UseSettings(FDir, DefaultSettingsObject());
        form = std::make_unique<TTARNMainForm>();
        ASSERT_TRUE(form->OpenFile(QStringLiteral(TARN_SOURCE_DIR "/examples/shimen-annual-peaks.hfrq")));
        form->chart->EnsureBuilt();
        TTarnChartContent& content = form->chart->Content();
        for (std::size_t i = 1; i < content.SeriesCount(); ++i)
            if (content.Series(i)->Kind() == TSeriesKind::SourcePoints && !points)
                points = static_cast<TSourcePointSeries*>(content.Series(i));
            else if (content.Series(i)->Kind() == TSeriesKind::MatchLine && !curve)
                curve = static_cast<TCustomMatchLineSeries*>(content.Series(i));
        ASSERT_NE(points, nullptr);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->RefSourcePointSeries(), points);
    }
    // The hook is static and would outlive the test, while the lambdas put into it refer to locals
    // of the test body. TearDown also runs after a failed ASSERT.
    void TearDown() override { TdlgCompareCurves::SetShowModalHook({}); }

    // A null series leaves the selection at its default, which means nothing is selected.
    void Select(TChartSeries* series) {
        TChartSelection selection;
        if (series) {
            selection.Kind = TChartSelection::skSeries;
            selection.SeriesIndex = form->chart->Content().IndexOf(series);
        }
        form->chart->Select(selection);
        // The signal is sent by hand so that the window follows the selection;
        // `_currentMatchLine`, for one, is expected to be set afterwards.
        emit form->chart->SelectionChanged(form->chart->Selection());
    }

    QTemporaryDir FDir;
    TPrompterScope FPrompter;
    std::unique_ptr<TTARNMainForm> form;
    TSourcePointSeries* points = nullptr;
    TCustomMatchLineSeries* curve = nullptr;
};

TEST_F(CompareCurvesTest, TableListsEveryTypeByEveryMethodAndAddsTheChosenCurve) {
    Select(points);
    const std::size_t before = form->chart->Content().SeriesCount();
    int shown = 0;
    std::optional<TMethodFit> chosen;
    // The hook takes the place of the modal loop: it runs inside actCompareCurves->trigger()
    // below, works the dialog as a user would, and returns the dialog's result to the command. It
    // only uses EXPECT, because a failing ASSERT returns without a value, which a lambda returning
    // int does not allow.
    TdlgCompareCurves::SetShowModalHook([&](TdlgCompareCurves& dialog) {
        ++shown;
        QTableWidget* table = dialog.Table();
        // Five methods apply to every type; the two extra rows are the method that exists for two
        // types only.
        EXPECT_EQ(table->rowCount(), MatchLineTypeCount * 5 + 2); // expected moments: P-III, log-P-III
        // Every row has numbers or says why not; numbered rows come first, best PPCC first.
        double previous = 2;
        bool failedSeen = false;
        int failed = 0;
        // An empty Ex cell marks a combination that failed. Once one is seen, no row with a PPCC
        // may follow. A row that has Ex but no PPCC is skipped and leaves `previous` as it was, so
        // the order is checked across it.
        for (int r = 0; r < table->rowCount(); ++r) {
            const QString ppcc = table->item(r, TdlgCompareCurves::colPpcc)->text();
            const QString reason = table->item(r, TdlgCompareCurves::colReason)->text();
            if (ppcc.isEmpty() && !table->item(r, TdlgCompareCurves::colEx)->text().isEmpty())
                continue; // fitted, but without a PPCC
            if (table->item(r, TdlgCompareCurves::colEx)->text().isEmpty()) {
                ++failed;
                failedSeen = true;
                EXPECT_TRUE(reason.startsWith(QStringLiteral("无法拟合："))) << reason.toStdString();
                // The prefix has five characters, so more than six means that at least two
                // characters of actual reason follow it.
                EXPECT_GT(reason.size(), 6);
                continue;
            }
            EXPECT_FALSE(failedSeen) << "row " << r << ": a fitted row after a failed one";
            EXPECT_LE(ppcc.toDouble(), previous) << "row " << r;
            previous = ppcc.toDouble();
        }
        // A broken estimator would still give a well-formed table of failures, so failures must
        // stay below half of the rows.
        EXPECT_LT(failed, table->rowCount() / 2);
        // A fitted row with a blank AD, AIC or BIC says why, in its note and on the blank cell.
        int blanks = 0;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, TdlgCompareCurves::colEx)->text().isEmpty())
                continue;
            for (const int c :
                 {TdlgCompareCurves::colAd, TdlgCompareCurves::colAic, TdlgCompareCurves::colBic}) {
                if (!table->item(r, c)->text().isEmpty())
                    continue;
                ++blanks;
                const QString name = table->horizontalHeaderItem(c)->text();
                // The note must contain the heading of the blank column, so that a row with
                // several blanks explains each of them.
                EXPECT_TRUE(table->item(r, TdlgCompareCurves::colReason)->text().contains(name))
                    << "row " << r << " " << name.toStdString();
                EXPECT_FALSE(table->item(r, c)->toolTip().isEmpty())
                    << "row " << r << " " << name.toStdString();
            }
        }
        // Without a single blank cell the loop above would have checked nothing.
        EXPECT_GT(blanks, 0) << "the example has curves whose lower bound lies above its smallest flood";
        // "复制表格" copies the headings first, then every row.
        QPushButton* copy = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("复制表格(&C)"))
                copy = b;
        EXPECT_NE(copy, nullptr);
        // Guarded by hand, since the EXPECT before it does not stop the lambda when the button is
        // missing.
        if (copy)
            copy->click();
        const QStringList lines =
            QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line for the headings and one for each row; a line break at the end is not counted,
        // because empty parts are skipped.
        EXPECT_EQ(lines.size(), table->rowCount() + 1);
        QStringList headings;
        for (int c = 0; c < table->columnCount(); ++c)
            headings << table->horizontalHeaderItem(c)->text();
        EXPECT_EQ(lines.value(0), headings.join(QLatin1Char('\t')));
        // Read before the row is chosen, as choosing it accepts the dialog. Row 0 is the one with
        // the best PPCC.
        const QString type = table->item(0, TdlgCompareCurves::colType)->text();
        dialog.ChooseRow(0);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        chosen = dialog.Chosen();
        EXPECT_EQ(QString::fromStdString(MatchLineTypeDisplayText(chosen->Type)), type);
        // The command adds the curve only when it gets Accepted back.
        return int(dialog.result());
    });
    form->actCompareCurves->trigger();
    ASSERT_EQ(shown, 1);
    ASSERT_TRUE(chosen);
    TTarnChartContent& content = form->chart->Content();
    // The new curve is the last series, which is why the cast below takes the series at
    // SeriesCount() - 1.
    ASSERT_EQ(content.SeriesCount(), before + 1);
    auto* added = static_cast<TCustomMatchLineSeries*>(content.Series(content.SeriesCount() - 1));
    EXPECT_EQ(added->GetMatchLineType(), chosen->Type);
    EXPECT_EQ(added->RefSourcePointSeries(), points);
    // The curve takes over the parameters of the table row as they are; a second fit could land
    // elsewhere.
    EXPECT_DOUBLE_EQ(added->Ex(), chosen->Params.Ex);
    EXPECT_DOUBLE_EQ(added->Cv(), chosen->Params.Cv);
    EXPECT_DOUBLE_EQ(added->Cs_Cv(), chosen->Params.Cs_Cv);
    // One step of the history.
    form->actUndo->trigger();
    EXPECT_EQ(form->chart->Content().SeriesCount(), before);
}

TEST_F(CompareCurvesTest, WithNothingSelectedTheOnlySeriesIsComparedOrTheCommandSaysWhatToSelect) {
    Select(nullptr);
    int shown = 0;
    // Counts the call and returns 0, which is QDialog::Rejected, so no curve is added and the
    // document still has one observed series for the next step.
    TdlgCompareCurves::SetShowModalHook([&](TdlgCompareCurves&) { return ++shown, 0; });
    form->actCompareCurves->trigger();
    EXPECT_EQ(shown, 1) << "the chart's one observed series";
    // With two observed series and none selected, the command cannot tell which is meant. It then
    // asks through a message and does not open the dialog, so `shown` stays at 1.
    TSourcePointSeries* second = form->chart->Content().AddSourcePointSeries();
    second->AddPXp(0.5, 100.0, "2000");
    form->actCompareCurves->trigger();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_TRUE(FPrompter->Messages[0].Text.contains(QStringLiteral("原始系列")));
}

TEST_F(CompareCurvesTest, AnEstimationMethodGivesTheCurveItsEstimate) {
    RegisterSolvers();
    Select(curve);
    ASSERT_EQ(form->_currentMatchLine, curve);
    QComboBox* method = Part<QComboBox>(*form, "cbbFitMethod");
    // The entry is looked up by the method stored as its data, so the test does not depend on the
    // order of the list.
    method->setCurrentIndex(method->findData(static_cast<int>(TFitMethod::LMoments)));
    form->actOptimize->trigger();
    // The text after << is evaluated only when the assertion fails, so Messages[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(FPrompter->Messages.empty()) << FPrompter->Messages[0].Text.toStdString();
    TFitChoices choices;
    choices.Type = curve->GetMatchLineType();
    // The expected values come straight from the estimator with the same sample and type, without
    // the window. Had the optimiser run after it, the curve would have moved away from them.
    const TMethodFit expected =
        FitByMethod(SampleOfPoints(*points, curve->GetMatchLineType()), TFitMethod::LMoments, choices);
    EXPECT_DOUBLE_EQ(curve->Ex(), expected.Params.Ex);
    EXPECT_DOUBLE_EQ(curve->Cv(), expected.Params.Cv);
    EXPECT_DOUBLE_EQ(curve->Cs_Cv(), expected.Params.Cs_Cv);
    EXPECT_TRUE(form->statusBar()->currentMessage().startsWith(QStringLiteral("线性矩法估计完成")))
        << form->statusBar()->currentMessage().toStdString();
}

} // namespace
} // namespace tarn::test
