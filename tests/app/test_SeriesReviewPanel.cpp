// Panel "序列审查": the review of the selected observed series (or of the selected curve's series) as the
// core gives it, the plot with Sen's line and the change year, and the low-outlier threshold on the
// probability paper, which goes with its series.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "AppTestSupport.h"
#include "app/CurveReport.h"
#include "app/SeriesReviewPanel.h"
#include "app/SeriesSample.h"
#include "app/TARNMainForm.h"
#include "series/CustomMatchLineSeries.h"
#include "series/SourcePointSeries.h"

namespace tarn::test {
namespace {

class SeriesReviewPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        UseSettings(FDir, DefaultSettingsObject());
        form = std::make_unique<TTARNMainForm>();
        panel = form->findChild<TSeriesReviewPanel*>();
        ASSERT_NE(panel, nullptr);
    }

    void Select(TChartSeries* series) {
        TChartSelection selection;
        if (series) {
            selection.Kind = TChartSelection::skSeries;
            selection.SeriesIndex = form->chart->Content().IndexOf(series);
        }
        form->chart->Select(selection);
        emit form->chart->SelectionChanged(form->chart->Selection());
    }

    // The dashed threshold lines on the probability paper, by their value.
    std::vector<double> ThresholdLines() const {
        std::vector<double> ys;
        for (int i = 0; i < form->chart->itemCount(); ++i)
            if (auto* line = qobject_cast<QCPItemStraightLine*>(form->chart->item(i)))
                ys.push_back(line->point1->coords().y());
        return ys;
    }

    // A 30-year series, 1981-2010, with a step down from 1996 on and, if asked, two near-zero years.
    TSourcePointSeries* AddStepSeries(bool lowFloods) {
        TSourcePointSeries* points = form->chart->Content().AddSourcePointSeries();
        points->SetTitle("阶梯站");
        std::vector<std::pair<double, std::string>> values;
        for (int i = 0; i < 30; ++i) {
            double v = (i < 15 ? 1400.0 : 1000.0) + 60.0 * ((i * 5) % 7);
            if (lowFloods && (i == 18 || i == 25))
                v = 5.0 + i;
            values.push_back({v, std::to_string(1981 + i)});
        }
        // Plotted as a document keeps them: by value, largest first.
        std::sort(values.begin(), values.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < values.size(); ++i)
            points->AddPXp((i + 1) / 31.0, values[i].first, 1.0, values[i].second);
        form->chart->EnsureBuilt();
        return points;
    }

    QTemporaryDir FDir;
    TPrompterScope FPrompter;
    std::unique_ptr<TTARNMainForm> form;
    TSeriesReviewPanel* panel = nullptr;
};

TEST_F(SeriesReviewPanelTest, TheExampleDocumentsSeriesIsReviewedAsTheCoreReviewsIt) {
    ASSERT_TRUE(form->OpenFile(QStringLiteral(TARN_SOURCE_DIR "/examples/shimen-annual-peaks.hfrq")));
    form->chart->EnsureBuilt();
    TCustomMatchLineSeries* curve = nullptr;
    for (std::size_t i = 1; i < form->chart->Content().SeriesCount(); ++i)
        if (form->chart->Content().Series(i)->Kind() == TSeriesKind::MatchLine)
            curve = static_cast<TCustomMatchLineSeries*>(form->chart->Content().Series(i));
    ASSERT_NE(curve, nullptr);
    Select(curve); // the curve's series is the one in question
    form->actSeriesReview->trigger();
    EXPECT_FALSE(Part<QDockWidget>(*form, "dockReview")->isHidden());
    ASSERT_TRUE(panel->Review().has_value());
    const TSeriesReview expected =
        ReviewSeries(InYearOrder(ObservedOfPoints(*curve->RefSourcePointSeries())));
    const TSeriesReview& shown = *panel->Review();
    ASSERT_EQ(shown.Tests.size(), expected.Tests.size());
    auto* table = Part<QTableWidget>(*form, "tblReview");
    ASSERT_EQ(table->rowCount(), int(expected.Tests.size()));
    for (std::size_t i = 0; i < expected.Tests.size(); ++i) {
        EXPECT_EQ(shown.Tests[i].P, expected.Tests[i].P) << expected.Tests[i].Id;
        EXPECT_EQ(table->item(int(i), 0)->text(), TSeriesReviewPanel::TestName(expected.Tests[i].Id));
        EXPECT_EQ(table->item(int(i), 3)->text(), TSeriesReviewPanel::VerdictText(expected.Tests[i]));
    }
    EXPECT_TRUE(shown.Years) << shown.YearsReason;
    auto* plot = Part<QCustomPlot>(*form, "plotReview");
    EXPECT_EQ(plot->graphCount(), 2); // the values and Sen's line
    EXPECT_EQ(plot->graph(0)->dataCount(), shown.Values);

    // The curve report carries the verdicts below the curve's points.
    const auto cells = CurveReportCells(form->chart->Content(), "P", "Q");
    auto text = [&](int row, int col) {
        for (const TReportCell& c : cells)
            if (c.Row == row && c.Column == col)
                return c.Text;
        return QString();
    };
    const int first = 6 + int(curve->PValues().size()) + 1;
    EXPECT_EQ(text(first, 0), QCoreApplication::translate("tarn::CurveReport", "序列审查"));
    for (std::size_t i = 0; i < expected.Tests.size(); ++i) {
        EXPECT_EQ(text(first + 1 + int(i), 0), TSeriesReviewPanel::TestName(expected.Tests[i].Id));
        EXPECT_EQ(text(first + 1 + int(i), 1), TSeriesReviewPanel::VerdictText(expected.Tests[i]));
    }
}

TEST_F(SeriesReviewPanelTest, TheChangeYearAndTheLowThresholdAreDrawnAndGoWithTheirSeries) {
    TSourcePointSeries* step = AddStepSeries(true);
    TSourcePointSeries* plain = AddStepSeries(false);
    Select(step);
    form->actSeriesReview->trigger();
    ASSERT_TRUE(panel->Review().has_value());
    const TSeriesReview& review = *panel->Review();
    ASSERT_TRUE(review.ChangeYear.has_value());
    EXPECT_EQ(*review.ChangeYear, 1996);
    ASSERT_TRUE(review.LowThreshold.has_value());
    EXPECT_GT(*review.LowThreshold, 31.0); // above both near-zero years, at the smallest value kept
    EXPECT_EQ(ThresholdLines(), std::vector<double>{*review.LowThreshold});
    auto* plot = Part<QCustomPlot>(*form, "plotReview");
    int changeLines = 0;
    for (int i = 0; i < plot->itemCount(); ++i)
        changeLines += qobject_cast<QCPItemStraightLine*>(plot->item(i)) != nullptr;
    EXPECT_EQ(changeLines, 1);

    // Another series without low floods: the line goes.
    Select(plain);
    EXPECT_TRUE(panel->Review().has_value());
    EXPECT_FALSE(panel->Review()->LowThreshold.has_value());
    EXPECT_TRUE(ThresholdLines().empty());

    // Back to the first, then deleted: its line goes and the panel shows the only series left; with
    // that one deleted too, the panel empties.
    Select(step);
    EXPECT_EQ(panel->Shown(), step);
    EXPECT_EQ(ThresholdLines().size(), 1u);
    form->chart->Content().RemoveSeries(step);
    QApplication::processEvents();
    EXPECT_EQ(panel->Shown(), plain);
    EXPECT_TRUE(ThresholdLines().empty());
    form->chart->Content().RemoveSeries(plain);
    QApplication::processEvents();
    EXPECT_EQ(panel->Shown(), nullptr);
    EXPECT_FALSE(panel->Review().has_value());
    EXPECT_TRUE(ThresholdLines().empty());
}

TEST_F(SeriesReviewPanelTest, LabelsThatAreNotYearsLeaveOnlyTheOutlierTests) {
    TSourcePointSeries* points = form->chart->Content().AddSourcePointSeries();
    for (int i = 0; i < 20; ++i)
        points->AddPXp((i + 1) / 21.0, 2000.0 - 50 * i, 1.0, "S" + std::to_string(i));
    form->chart->EnsureBuilt();
    Select(points);
    form->actSeriesReview->trigger();
    ASSERT_TRUE(panel->Review().has_value());
    auto* table = Part<QTableWidget>(*form, "tblReview");
    int notRun = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const TReviewTest& test = panel->Review()->Tests[std::size_t(row)];
        notRun += !test.Ran;
        EXPECT_EQ(table->item(row, 3)->text(), TSeriesReviewPanel::VerdictText(test));
        if (!test.Ran) {
            EXPECT_TRUE(table->item(row, 3)->text().contains(QString::fromStdString(test.Reason)));
        }
    }
    EXPECT_EQ(notRun, table->rowCount() - 3);
    EXPECT_EQ(Part<QCustomPlot>(*form, "plotReview")->graphCount(), 0);
}

} // namespace
} // namespace tarn::test
