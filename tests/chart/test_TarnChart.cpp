// The probability-paper chart drawn from its content: axis labels, where series are drawn, the
// legend, zoom, keyboard and mouse selection, and the link annotation.
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "chart/ChartColors.h"
#include "chart/TarnChart.h"

namespace tarn {
namespace {

class TarnChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.resize(900, 500);
        chart.show();
        chart.EnsureBuilt();
    }
    TSourcePointSeries* AddPoints(std::initializer_list<std::pair<double, double>> points, int surveyed = -1)
    {
        TSourcePointSeries* s = chart.Content().AddSourcePointSeries();
        int i = 0;
        for (auto [p, q] : points) {
            s->AddPXp(p, q, 1.0, i == surveyed ? 1 : 0, std::to_string(1980 + i));
            ++i;
        }
        chart.EnsureBuilt();
        return s;
    }
    void Draw()
    {
        chart.EnsureBuilt();
        chart.replot();
    }
    TTarnChart chart;
};

TEST_F(TarnChartTest, NewChartShowsTheProbabilityAxisOnly)
{
    const TTarnChartContent& content = chart.Content();
    ASSERT_EQ(content.SeriesCount(), 1u);
    EXPECT_EQ(chart.graphCount(), 0);
    EXPECT_EQ(chart.legend->itemCount(), 0);
    auto ticker = qSharedPointerCast<QCPAxisTickerText>(chart.xAxis->ticker());
    const QMap<double, QString>& ticks = ticker->ticks();
    const char* texts[] = {"0.1", "0.5", "1",  "2",  "3",  "4",  "5",  "10", "20", "30", "40",  "50",
                           "60",  "70",  "80", "90", "95", "96", "97", "98", "99", "99.5", "99.9"};
    ASSERT_EQ(ticks.size(), 23);
    int i = 0;
    for (auto it = ticks.begin(); it != ticks.end(); ++it, ++i) {
        EXPECT_NEAR(it.key(), StdNormalInv(ChartFrequencies[std::size_t(i)]), 1e-12) << texts[i];
        EXPECT_EQ(it.value(), QString::fromLatin1(texts[i]));
    }
    EXPECT_EQ(chart.TitleElement()->text(), QStringLiteral("水文频率分析曲线图"));
    EXPECT_EQ(chart.xAxis->label(), QStringLiteral("频率(%)"));
    EXPECT_EQ(chart.yAxis->label(), QStringLiteral("流量(m³/s)"));
    EXPECT_FALSE(chart.xAxis2->visible());
    // Every axis covers the label frequencies and the value 0.
    EXPECT_LE(chart.xAxis->range().lower, StdNormalInv(0.001));
    EXPECT_GE(chart.xAxis->range().upper, StdNormalInv(0.999));
    EXPECT_LE(chart.yAxis->range().lower, 0.0);
}

TEST_F(TarnChartTest, PointsUseTheTopAxisAndSurveyedValuesAreSquares)
{
    TSourcePointSeries* s = AddPoints({{0.01, 5000}, {0.3, 2000}, {0.5, 1500}, {0.9, 600}}, 0);
    EXPECT_EQ(s->Name(), "SourceSeries2");
    const QList<QCPGraph*> graphs = chart.GraphsOf(1);
    ASSERT_EQ(graphs.size(), 2);
    QCPGraph* circles = graphs[0];
    QCPGraph* squares = graphs[1];
    EXPECT_EQ(circles->keyAxis(), chart.xAxis2);
    EXPECT_EQ(circles->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    EXPECT_EQ(squares->scatterStyle().shape(), QCPScatterStyle::ssSquare);
    EXPECT_EQ(circles->lineStyle(), QCPGraph::lsNone);
    ASSERT_EQ(squares->dataCount(), 1);
    EXPECT_NEAR(squares->data()->at(0)->key, StdNormalInv(0.01), 1e-12);
    EXPECT_DOUBLE_EQ(squares->data()->at(0)->value, 5000);
    EXPECT_EQ(circles->dataCount(), 3);
    // One legend entry for the series, not one per graph.
    EXPECT_EQ(chart.legend->itemCount(), 1);
}

TEST_F(TarnChartTest, CurvesUseTheBottomAxisAndTheLegendTextHasTheSeriesColour)
{
    TCustomMatchLineSeries* curve = chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    curve->SetColor(RGBColor(0, 128, 0));
    const QList<QCPGraph*> graphs = chart.GraphsOf(1);
    ASSERT_EQ(graphs.size(), 1);
    EXPECT_EQ(graphs[0]->keyAxis(), chart.xAxis);
    ASSERT_EQ(graphs[0]->dataCount(), 23);
    EXPECT_NEAR(graphs[0]->data()->at(2)->value, 2511.2794, 1e-3);
    auto* item = chart.legend->itemWithPlottable(graphs[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->textColor(), QColor(0, 128, 0));
    EXPECT_EQ(graphs[0]->name(), QStringLiteral("Ex:1000.00;Cv:0.50;Cs/Cv:2.00"));

    curve->SetVisible(false);
    Draw();
    EXPECT_FALSE(chart.GraphsOf(1)[0]->visible());
    EXPECT_EQ(chart.legend->itemCount(), 0);
}

TEST_F(TarnChartTest, PointsBeyondTheLabelRangeStillLineUpWithTheCurves)
{
    // 1/(2000 + 1) lies left of the 0.1 % label: the top axis must not drift from the bottom one,
    // or the points would be drawn at the wrong frequencies.
    chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    AddPoints({{1.0 / 2001, 9000}, {0.5, 1000}});
    Draw();
    EXPECT_DOUBLE_EQ(chart.xAxis2->range().lower, chart.xAxis->range().lower);
    EXPECT_DOUBLE_EQ(chart.xAxis2->range().upper, chart.xAxis->range().upper);
    EXPECT_LE(chart.xAxis->range().lower, StdNormalInv(1.0 / 2001));
    const double x = StdNormalInv(0.01);
    EXPECT_DOUBLE_EQ(chart.xAxis->coordToPixel(x), chart.xAxis2->coordToPixel(x));
}

TEST_F(TarnChartTest, WheelZoomsByTwoPercentPerStep)
{
    chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    Draw();
    const struct {
        int Delta;
        double Factor;  // new range width / old width
    } rows[] = {{120, 1 / 1.02}, {-120, 1 / 0.98}, {240, 1 / (1.02 * 1.02)}};
    for (const auto& row : rows) {
        chart.UndoZoom();
        const double before = chart.xAxis->range().size();
        const double beforeY = chart.yAxis->range().size();
        const QPointF at(450, 250);
        QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, row.Delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chart, &wheel);
        EXPECT_NEAR(chart.xAxis->range().size() / before, row.Factor, 1e-9) << row.Delta;
        EXPECT_NEAR(chart.yAxis->range().size() / beforeY, row.Factor, 1e-9) << row.Delta;
        EXPECT_TRUE(chart.IsZoomed());
    }
    chart.UndoZoom();
    EXPECT_FALSE(chart.IsZoomed());
}

TEST_F(TarnChartTest, ClicksSelectSeriesTitlesAndNothing)
{
    chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    AddPoints({{0.1, 1800}, {0.5, 900}}, 1);
    Draw();
    QSignalSpy spy(&chart, &TTarnChart::SelectionChanged);
    auto pixelOf = [&](QCPAxis* keyAxis, double key, double value) {
        return QPoint(int(keyAxis->coordToPixel(key)), int(chart.yAxis->coordToPixel(value)));
    };
    QCPGraph* curveGraph = chart.GraphsOf(1)[0];
    const auto point = curveGraph->data()->at(2);  // P = 1 %, far from the points
    const struct {
        const char* What;
        QPoint At;
        TChartSelection::TKind Kind;
        int Position;
    } rows[] = {
        {"curve", pixelOf(chart.xAxis, point->key, point->value), TChartSelection::skSeries, 1},
        {"point", pixelOf(chart.xAxis2, StdNormalInv(0.1), 1800), TChartSelection::skSeries, 2},
        {"chart title", chart.TitleElement()->rect().center(), TChartSelection::skTitle, -1},
        {"empty area", QPoint(chart.axisRect()->rect().left() + 5, chart.axisRect()->rect().top() + 5),
         TChartSelection::skNone, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        spy.clear();
        QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, row.At);
        ASSERT_EQ(spy.count(), 1);
        const auto selection = spy.at(0).at(0).value<TChartSelection>();
        EXPECT_EQ(selection.Kind, row.Kind);
        EXPECT_EQ(selection.SeriesIndex, row.Position);
        EXPECT_EQ(chart.Selection(), selection);
    }
    // Both graphs of a point series are selected together.
    chart.Select({TChartSelection::skSeries, 2});
    for (QCPGraph* g : chart.GraphsOf(2))
        EXPECT_TRUE(g->selected());
}

TEST_F(TarnChartTest, EscapeClearsTheSelectionAndIsSwallowed)
{
    chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    chart.Select({TChartSelection::skSeries, 1});
    QSignalSpy spy(&chart, &TTarnChart::SelectionChanged);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(&chart, &escape);
    EXPECT_TRUE(escape.isAccepted());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(chart.Selection().Kind, TChartSelection::skNone);
    EXPECT_FALSE(chart.GraphsOf(1)[0]->selected());
}

TEST_F(TarnChartTest, RemovingTheSelectedSeriesEndsTheSelection)
{
    TCustomMatchLineSeries* curve = chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    chart.AddMatchLineSeries(mltGumbel, 1000, 0.5, 2);
    chart.Select({TChartSelection::skSeries, 1});
    QSignalSpy spy(&chart, &TTarnChart::SelectionChanged);
    chart.Content().RemoveSeries(curve);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(chart.Selection().Kind, TChartSelection::skNone);
    EXPECT_EQ(chart.SelectedSeries(), nullptr);
    // Removing another series keeps a selection that still exists, at its new position.
    chart.AddMatchLineSeries(mltNormal, 10, 0.2, 2);
    chart.Select({TChartSelection::skSeries, 2});
    TChartSeries* kept = chart.SelectedSeries();
    chart.Content().RemoveSeries(chart.Content().Series(1));
    chart.EnsureBuilt();
    EXPECT_EQ(chart.SelectedSeries(), kept);
}

TEST_F(TarnChartTest, SelectionFollowsItsSeriesThroughRedraws)
{
    TCustomMatchLineSeries* curve = chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    chart.Select({TChartSelection::skSeries, 1});
    curve->SetParams(1200, 0.4, 2.5);
    chart.EnsureBuilt();
    ASSERT_EQ(chart.GraphsOf(1).size(), 1);
    EXPECT_TRUE(chart.GraphsOf(1)[0]->selected());
    EXPECT_EQ(chart.SelectedSeries(), curve);
}

TEST_F(TarnChartTest, LinkIsClickableOnlyWithAnAddress)
{
    Draw();
    QSignalSpy spy(&chart, &TTarnChart::LinkClicked);
    const QPoint at = chart.LinkItem()->position->pixelPosition().toPoint() - QPoint(5, 5);
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(spy.count(), 0);
    chart.SetLink(QStringLiteral("Tarn"), QUrl(QStringLiteral("tarn-test:about")));
    Draw();
    const QPoint at2 = chart.LinkItem()->position->pixelPosition().toPoint() - QPoint(5, 5);
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, at2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUrl(), QUrl(QStringLiteral("tarn-test:about")));
}

TEST(ChartColors, ContentColoursMapToQtAndBack)
{
    const struct {
        TColor Value;
        QColor Qt;
    } rows[] = {{clRed, QColor(255, 0, 0)}, {clBlue, QColor(0, 0, 255)}, {RGBColor(189, 209, 241), QColor(189, 209, 241)},
                {clBlack, QColor(0, 0, 0)}, {clWhite, QColor(255, 255, 255)}};
    for (const auto& row : rows) {
        EXPECT_EQ(ToQColor(row.Value), row.Qt) << std::hex << row.Value;
        EXPECT_EQ(FromQColor(row.Qt), row.Value) << std::hex << row.Value;
    }
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    EXPECT_EQ(ToQColor(clWindowText), text);
    EXPECT_EQ(ToQColor(clSystemColor | 0x0Fu), text);
}

} // namespace
} // namespace tarn
