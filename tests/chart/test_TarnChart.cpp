// The probability-paper chart drawn from its content: axis labels, where series are drawn, the
// legend, zoom, keyboard and mouse selection, and the link annotation.
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <set>

#include "chart/ChartColors.h"
#include "chart/CurveLegend.h"
#include "chart/TarnChart.h"
#include "series/CurveDrawing.h"

namespace tarn {
namespace {

// GoogleTest makes a new fixture object for each test, so no series, zoom or selection carries
// over. Tests change the content, bring the graphs up to date with EnsureBuilt or Draw, and then
// read the QCustomPlot objects.
class TarnChartTest : public ::testing::Test {
  protected:
    // The wheel test sends its event at (450, 250) and relies on this size to hit the plot; keep
    // the two in step.
    void SetUp() override {
        chart.resize(900, 500);
        chart.show();
        chart.EnsureBuilt();
    }
    // Adds (frequency, value) pairs as one series, labelled with years from 1980 on. surveyed is
    // the index of the pair to mark as a surveyed flood; the default -1 equals no index, so
    // nothing is marked.
    TSourcePointSeries* AddPoints(std::initializer_list<std::pair<double, double>> points,
                                  int surveyed = -1) {
        TSourcePointSeries* s = chart.Content().AddSourcePointSeries();
        int i = 0;
        for (auto [p, q] : points) {
            // The fourth argument is the surveyed mark. With surveyed = 0 and three pairs, "1980"
            // gets 1 while "1981" and "1982" get 0.
            s->AddPXp(p, q, 1.0, i == surveyed ? 1 : 0, std::to_string(1980 + i));
            ++i;
        }
        chart.EnsureBuilt();
        return s;
    }
    // EnsureBuilt brings the graphs in line with the content; replot then updates the layout and
    // the axis rectangles. Tests that turn coordinates into pixels need both, or they would aim at
    // places from an earlier layout.
    void Draw() {
        chart.EnsureBuilt();
        chart.replot();
    }
    // The chart draws a content it does not own; here the test's.
    TTarnChartContent content;
    // Members are destroyed in reverse order, so the chart goes first. Declared before content, it
    // would outlive what it draws.
    TTarnChart chart{content};
};

TEST_F(TarnChartTest, NewChartShowsTheProbabilityAxisOnly) {
    const TTarnChartContent& content = chart.Content();
    // The label series takes position 0. The first series a test adds therefore has position 1 in
    // GraphsOf and Select.
    ASSERT_EQ(content.SeriesCount(), 1u);
    EXPECT_EQ(content.AxisLabelSeries()->Count(), 23u) << "the label series keeps its 23 labels";
    EXPECT_EQ(chart.graphCount(), 0);
    EXPECT_EQ(chart.legend->itemCount(), 0);
    EXPECT_FALSE(chart.legend->visible()) << "no empty legend box";
    // The axis is linear in the standard normal quantile of the frequency, not in the frequency:
    // the label "50" sits at StdNormalInv(0.5) = 0 and "1" at about -2.326.
    auto ticker = qSharedPointerCast<QCPAxisTickerText>(chart.xAxis->ticker());
    const QMap<double, QString>& ticks = ticker->ticks();
    // The 23 labels of the label series and five more for design work at both ends.
    const std::pair<double, const char*> expected[] = {
        {0.0001, "0.01"}, {0.0002, "0.02"}, {0.0005, "0.05"},  {0.001, "0.1"},   {0.005, "0.5"}, {0.01, "1"},
        {0.02, "2"},      {0.03, "3"},      {0.04, "4"},       {0.05, "5"},      {0.1, "10"},    {0.2, "20"},
        {0.3, "30"},      {0.4, "40"},      {0.5, "50"},       {0.6, "60"},      {0.7, "70"},    {0.8, "80"},
        {0.9, "90"},      {0.95, "95"},     {0.96, "96"},      {0.97, "97"},     {0.98, "98"},   {0.99, "99"},
        {0.995, "99.5"},  {0.999, "99.9"},  {0.9995, "99.95"}, {0.9999, "99.99"}};
    // Has to stop the test on a mismatch, because the loop below indexes expected by the number of
    // ticks and would run past its end.
    ASSERT_EQ(ticks.size(), int(std::size(expected)));
    int i = 0;
    // QMap iterates in ascending key order and StdNormalInv rises with the frequency, so the rows
    // of expected must stay sorted by frequency to match.
    for (auto it = ticks.begin(); it != ticks.end(); ++it, ++i) {
        EXPECT_NEAR(it.key(), StdNormalInv(expected[i].first), 1e-12) << expected[i].second;
        EXPECT_EQ(it.value(), QString::fromLatin1(expected[i].second));
    }
    EXPECT_EQ(chart.TitleElement()->text(), QStringLiteral("水文频率分析曲线图"));
    EXPECT_EQ(chart.xAxis->label(), QStringLiteral("频率(%)"));
    EXPECT_EQ(chart.yAxis->label(), QStringLiteral("流量(m³/s)"));
    // The return-period scale along the top edge: T = 1/P at the frequency of each period.
    EXPECT_TRUE(chart.xAxis2->visible());
    const QMap<double, QString>& periods =
        qSharedPointerCast<QCPAxisTickerText>(chart.xAxis2->ticker())->ticks();
    ASSERT_EQ(periods.size(), 8);
    for (int T : {10000, 1000, 100, 50, 20, 10, 5, 2}) {
        // The search is for an exact double: the label must sit at precisely StdNormalInv(1.0 /
        // T), with no tolerance. For T = 100 that is the quantile of 0.01, right above the "1" of
        // the bottom axis.
        const auto it = periods.find(StdNormalInv(1.0 / T));
        ASSERT_NE(it, periods.end()) << T;
        EXPECT_EQ(it.value(), QString::number(T));
    }
    // The axis spans 0.01 % to 99.99 %, the value axis includes 0.
    EXPECT_LE(chart.xAxis->range().lower, StdNormalInv(0.0001));
    EXPECT_GE(chart.xAxis->range().upper, StdNormalInv(0.9999));
    EXPECT_LE(chart.yAxis->range().lower, 0.0);
}

// Index 0 is the surveyed one, so (0.01, 5000) goes to the graph of squares and the other three
// points to the graph of circles. GraphsOf returns the circles first.
TEST_F(TarnChartTest, PointsUseTheTopAxisAndSurveyedValuesAreSquares) {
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
    // The key is the quantile of 0.01, about -2.326, as on the bottom axis; only the labels of the
    // two axes differ.
    EXPECT_NEAR(squares->data()->at(0)->key, StdNormalInv(0.01), 1e-12);
    EXPECT_DOUBLE_EQ(squares->data()->at(0)->value, 5000);
    EXPECT_EQ(circles->dataCount(), 3);
    // One legend entry for the series, not one per graph.
    EXPECT_EQ(chart.legend->itemCount(), 1);
}

TEST_F(TarnChartTest, CurvesUseTheBottomAxisAndTheLegendTextHasTheSeriesColour) {
    TCustomMatchLineSeries* curve = chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    curve->SetColor(RGBColor(0, 128, 0));
    const QList<QCPGraph*> graphs = chart.GraphsOf(1);
    ASSERT_EQ(graphs.size(), 1);
    EXPECT_EQ(graphs[0]->keyAxis(), chart.xAxis);
    // Drawn smoothly over the whole axis from a dense grid; the series keeps its 23 points.
    EXPECT_EQ(curve->Count(), 23u);
    // The graph is checked against the distribution itself rather than against the series' 23
    // points, which are too few for a smooth line.
    ASSERT_GT(graphs[0]->dataCount(), 200);
    EXPECT_NEAR(graphs[0]->data()->at(0)->key, StdNormalInv(0.0001), 1e-12);
    EXPECT_NEAR((graphs[0]->data()->end() - 1)->key, StdNormalInv(0.9999), 1e-12);
    // Turns a key back into its frequency and computes the value anew. The tolerance is relative
    // and needs positive values. These parameters give them: Cs = 2 * 0.5 = 1, so the lower limit
    // of the curve is 1000 * (1 - 2 * 0.5 / 1) = 0.
    for (int i = 0; i < graphs[0]->dataCount(); i += 20) {
        const auto point = graphs[0]->data()->at(i);
        EXPECT_NEAR(point->value, MatchLineP2Xp(mltP3, StdNormalCDF(point->key), 1000, 0.5, 2),
                    1e-6 * point->value)
            << "at x = " << point->key;
    }
    auto* item = chart.legend->itemWithPlottable(graphs[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->textColor(), QColor(0, 128, 0));
    // Legend text and series title are separate: the legend gets the short notation, while the
    // title keeps the form that goes into documents.
    EXPECT_EQ(graphs[0]->name(), QStringLiteral("P-Ⅲ: x̄=1000, Cv=0.50, Cs=2.0Cv"));
    EXPECT_EQ(curve->Title(), "Ex:1000.00;Cv:0.50;Cs/Cv:2.00") << "documents keep the parameter title";

    // Hiding keeps the graph and its position but takes the entry out of the legend, so
    // GraphsOf(1)[0] is still there to be asked.
    curve->SetVisible(false);
    Draw();
    EXPECT_FALSE(chart.GraphsOf(1)[0]->visible());
    EXPECT_EQ(chart.legend->itemCount(), 0);
}

TEST_F(TarnChartTest, PointsBeyondTheLabelRangeStillLineUpWithTheCurves) {
    // 1/(2000 + 1) lies left of the 0.1 % label: the top axis must not drift from the bottom one,
    // or the points would be drawn at the wrong frequencies.
    chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    AddPoints({{1.0 / 2001, 9000}, {0.5, 1000}});
    Draw();
    // Points are placed by the top axis and curves by the bottom one. Only with equal ranges does
    // the same quantile land on the same pixel, which the last check confirms for 1 %.
    EXPECT_DOUBLE_EQ(chart.xAxis2->range().lower, chart.xAxis->range().lower);
    EXPECT_DOUBLE_EQ(chart.xAxis2->range().upper, chart.xAxis->range().upper);
    EXPECT_LE(chart.xAxis->range().lower, StdNormalInv(1.0 / 2001));
    const double x = StdNormalInv(0.01);
    EXPECT_DOUBLE_EQ(chart.xAxis->coordToPixel(x), chart.xAxis2->coordToPixel(x));
}

TEST_F(TarnChartTest, WheelZoomsByTwoPercentPerStep) {
    chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    Draw();
    // Qt reports 120 units for one wheel step. A step forward divides the range by 1.02, a step
    // back by 0.98, so one of each does not return exactly to the start. Two steps in one event
    // multiply: 1 / (1.02 * 1.02) is about 0.961.
    const struct {
        int Delta;
        double Factor; // new range width / old width
    } rows[] = {{120, 1 / 1.02}, {-120, 1 / 0.98}, {240, 1 / (1.02 * 1.02)}};
    for (const auto& row : rows) {
        // Each row starts from the full view. Otherwise IsZoomed would still be true from the row
        // before and its check would prove nothing.
        chart.UndoZoom();
        const double before = chart.xAxis->range().size();
        const double beforeY = chart.yAxis->range().size();
        const QPointF at(450, 250);
        QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, row.Delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent returns after the chart has handled the event, so the new ranges can be read
        // at once.
        QApplication::sendEvent(&chart, &wheel);
        EXPECT_NEAR(chart.xAxis->range().size() / before, row.Factor, 1e-9) << row.Delta;
        EXPECT_NEAR(chart.yAxis->range().size() / beforeY, row.Factor, 1e-9) << row.Delta;
        EXPECT_TRUE(chart.IsZoomed());
    }
    chart.UndoZoom();
    EXPECT_FALSE(chart.IsZoomed());
}

TEST_F(TarnChartTest, ClicksSelectSeriesTitlesAndNothing) {
    // The curve gets position 1 and the points position 2, the numbers the rows below expect.
    chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    AddPoints({{0.1, 1800}, {0.5, 900}}, 1);
    Draw();
    QSignalSpy spy(&chart, &TTarnChart::SelectionChanged);
    // Converts a data point to a widget pixel. The key axis is passed in because curves and points
    // use different ones; the value axis is shared.
    auto pixelOf = [&](QCPAxis* keyAxis, double key, double value) {
        return QPoint(int(keyAxis->coordToPixel(key)), int(chart.yAxis->coordToPixel(value)));
    };
    QCPGraph* curveGraph = chart.GraphsOf(1)[0];
    const auto point = curveGraph->data()->at(2); // P = 1 %, far from the points
    // The order of the rows matters: each click selects something other than the click before, so
    // each one is a change and has to be reported.
    const struct {
        const char* What;
        QPoint At;
        TChartSelection::TKind Kind;
        // -1 where the selection is not a series.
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
        // Cleared for each row, so that the count of 1 belongs to this click alone and a second
        // signal for the same click would show.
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

TEST_F(TarnChartTest, EscapeClearsTheSelectionAndIsSwallowed) {
    chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    chart.Select({TChartSelection::skSeries, 1});
    QSignalSpy spy(&chart, &TTarnChart::SelectionChanged);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(&chart, &escape);
    // QWidget's own key handler ignores keys, and an ignored key travels on to the parent widget.
    // An accepted event means the chart has used the key up.
    EXPECT_TRUE(escape.isAccepted());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(chart.Selection().Kind, TChartSelection::skNone);
    EXPECT_FALSE(chart.GraphsOf(1)[0]->selected());
}

TEST_F(TarnChartTest, RemovingTheSelectedSeriesEndsTheSelection) {
    TCustomMatchLineSeries* curve = chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    chart.AddMatchLineSeries(mltGumbel, 1000, 0.5, 2);
    chart.Select({TChartSelection::skSeries, 1});
    QSignalSpy spy(&chart, &TTarnChart::SelectionChanged);
    chart.Content().RemoveSeries(curve);
    // There is no EnsureBuilt before this check: the selection has to end, and be reported once,
    // within RemoveSeries itself. Waiting for the next rebuild would leave a selection of a series
    // that is gone.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(chart.Selection().Kind, TChartSelection::skNone);
    EXPECT_EQ(chart.SelectedSeries(), nullptr);
    // Removing another series keeps a selection that still exists, at its new position.
    chart.AddMatchLineSeries(mltNormal, 10, 0.2, 2);
    // The content now holds the labels at 0, the Gumbel curve at 1 and the normal curve at 2.
    // Removing position 1 moves the normal curve down to 1, so a selection remembered only as the
    // number 2 would miss it.
    chart.Select({TChartSelection::skSeries, 2});
    TChartSeries* kept = chart.SelectedSeries();
    chart.Content().RemoveSeries(chart.Content().Series(1));
    chart.EnsureBuilt();
    EXPECT_EQ(chart.SelectedSeries(), kept);
}

TEST_F(TarnChartTest, SelectionFollowsItsSeriesThroughRedraws) {
    TCustomMatchLineSeries* curve = chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    chart.Select({TChartSelection::skSeries, 1});
    // New parameters change the drawn line. The selected mark sits on the graph while the
    // selection belongs to the chart, so the mark must be there again after the rebuild.
    curve->SetParams(1200, 0.4, 2.5);
    chart.EnsureBuilt();
    ASSERT_EQ(chart.GraphsOf(1).size(), 1);
    EXPECT_TRUE(chart.GraphsOf(1)[0]->selected());
    EXPECT_EQ(chart.SelectedSeries(), curve);
}

TEST_F(TarnChartTest, LinkIsClickableOnlyWithAnAddress) {
    Draw();
    QSignalSpy spy(&chart, &TTarnChart::LinkClicked);
    // Five pixels up and left of the item's position lies on its text, as the second click proves.
    // Without that, the first click could stay silent just by missing.
    const QPoint at = chart.LinkItem()->position->pixelPosition().toPoint() - QPoint(5, 5);
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(spy.count(), 0);
    chart.SetLink(QStringLiteral("Tarn"), QUrl(QStringLiteral("tarn-test:about")));
    Draw();
    // Asked for again after the redraw, because the new text may lie elsewhere.
    const QPoint at2 = chart.LinkItem()->position->pixelPosition().toPoint() - QPoint(5, 5);
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, at2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUrl(), QUrl(QStringLiteral("tarn-test:about")));
}

// ------------------------------------------------------------------------------------ layout

// The pixel extents of the tick labels an axis shows now (blank ones are thinned out).
std::vector<std::pair<double, double>> ShownLabelExtents(const QCPAxis* axis) {
    // Measures with the axis's own tick font; another font would give other widths and make the
    // overlap check meaningless.
    const QFontMetrics metrics(axis->tickLabelFont());
    std::vector<std::pair<double, double>> extents;
    // Both vectors run in parallel, one label per tick. QCustomPlot fills them during a replot, so
    // the chart must have been replotted before this is called.
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    for (int i = 0; i < ticks.size(); ++i)
        if (!labels[i].isEmpty()) {
            // A label is centred on its tick: 30 pixels wide at pixel 100, it reaches from 85 to
            // 115.
            const double centre = axis->coordToPixel(ticks[i]);
            const double half = metrics.horizontalAdvance(labels[i]) / 2.0;
            extents.push_back({centre - half, centre + half});
        }
    // Sorted by left edge, so callers need to compare only neighbours to find an overlap.
    std::sort(extents.begin(), extents.end());
    return extents;
}

// Gives two charts the same series, so that any difference in labels or legend comes from their
// sizes. The long Chinese title makes the legend wide, which puts its place in a narrow plot to
// the test.
void FillForLayout(TTarnChartContent& content) {
    TSourcePointSeries* points = content.AddSourcePointSeries();
    points->SetTitle("实测洪峰流量系列(含历史洪水)");
    const double p[] = {0.01, 0.1, 0.3, 0.5, 0.7, 0.9};
    const double q[] = {5200, 3100, 2000, 1500, 1100, 700};
    for (int i = 0; i < 6; ++i)
        points->AddPXp(p[i], q[i], 1.0, i == 0 ? 1 : 0, std::to_string(1950 + i));
    content.AddMatchLineSeries(mltP3, 1800, 0.6, 3)->SetRefSourcePointSeries(points);
    content.AddMatchLineSeries(mltGumbel, 1700, 0.5, 2);
}

TEST(TarnChartLayout, LabelsAndLegendFollowEveryResize) {
    // Each row resizes the chart through the sizes in turn; after the last one the labels shown, and
    // the legend, must be those of a chart made at that size, and readable and inside the plot.
    const struct {
        const char* Name;
        std::vector<QSize> Sizes;
    } rows[] = {
        {"maximise and restore", {{900, 500}, {1800, 1000}, {900, 500}}},
        {"shrink to 200 px and enlarge", {{900, 500}, {200, 300}, {1400, 700}}},
        {"enlarge only", {{500, 400}, {1600, 800}}},
        {"narrow", {{1200, 600}, {420, 500}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TTarnChartContent content;
        TTarnChart chart(content);
        FillForLayout(chart.Content());
        chart.resize(row.Sizes.front());
        chart.show();
        chart.EnsureBuilt();
        chart.replot();
        // Starts at 1 because the first size was set before the chart was shown.
        for (std::size_t k = 1; k < row.Sizes.size(); ++k) {
            chart.resize(row.Sizes[k]);
            // Lets the work a resize leaves in the event queue run before the next size, as it
            // would between two steps of a user.
            QApplication::processEvents();
        }
        // A widget may refuse a size, for instance below its minimum. The comparison with the
        // fresh chart only means something if both really have the last size.
        ASSERT_EQ(chart.size(), row.Sizes.back());

        // The yardstick: the same content, shown directly at the last size without any resize
        // before.
        TTarnChartContent freshContent;
        TTarnChart fresh(freshContent);
        FillForLayout(fresh.Content());
        fresh.resize(row.Sizes.back());
        fresh.show();
        fresh.EnsureBuilt();
        fresh.replot();
        QApplication::processEvents();

        const std::pair<QCPAxis*, QCPAxis*> axes[] = {{chart.xAxis, fresh.xAxis},
                                                      {chart.xAxis2, fresh.xAxis2}};
        for (const auto& [axis, freshAxis] : axes) {
            // Compares the thinned-out blanks too, so the same ticks must be labelled and not
            // merely the same number of them.
            EXPECT_EQ(axis->tickVectorLabels(), freshAxis->tickVectorLabels());
            const auto extents = ShownLabelExtents(axis);
            // With fewer than two labels the loop below would compare nothing and pass.
            ASSERT_GE(extents.size(), 2u);
            for (std::size_t i = 1; i < extents.size(); ++i)
                EXPECT_LE(extents[i - 1].second, extents[i].first)
                    << "labels overlap at " << extents[i].first;
        }
        const QRect plot = chart.axisRect()->rect();
        const QRect legend = chart.legend->outerRect();
        EXPECT_TRUE(plot.contains(legend)) << "legend " << legend.left() << ".." << legend.right()
                                           << " in plot " << plot.left() << ".." << plot.right();
        // Being inside the plot is not enough: the legend must also have the place and size it
        // gets without the earlier resizes.
        EXPECT_EQ(legend, fresh.legend->outerRect());
    }
}

TEST(TarnChartLayout, FullWidthShowsTheDesignFrequencies) {
    TTarnChartContent content;
    TTarnChart chart(content);
    FillForLayout(chart.Content());
    chart.resize(200, 300);
    chart.show();
    chart.EnsureBuilt();
    chart.replot();
    // At 200 pixels there is no room for the full set of labels. Those blanked there must come
    // back once the chart is wide, which fails if the thinning starts from what was shown last.
    chart.resize(1400, 700);
    QApplication::processEvents();
    const QVector<QString> labels = chart.xAxis->tickVectorLabels();
    for (const char* text : {"0.01", "0.1", "1", "2", "5", "10", "20", "50", "80", "90", "95", "99", "99.9"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(text))) << text;
}

// ------------------------------------------------------------------------------------ points and cursor

TEST_F(TarnChartTest, SurveyedFloodsCarryTheirYear) {
    // Index 0 is the surveyed point, which AddPoints labels "1980".
    TSourcePointSeries* s = AddPoints({{0.01, 5000}, {0.3, 2000}, {0.5, 1500}}, 0);
    Draw();
    ASSERT_EQ(chart.SurveyLabels().size(), 1) << "only the surveyed flood is labelled";
    QCPItemText* label = chart.SurveyLabels()[0];
    EXPECT_EQ(label->text(), QStringLiteral("1980"));
    EXPECT_NEAR(label->position->key(), StdNormalInv(0.01), 1e-12);
    EXPECT_DOUBLE_EQ(label->position->value(), 5000);
    // The label hangs on the same axis as its point and so stays with it when the ranges change.
    EXPECT_EQ(label->position->keyAxis(), chart.xAxis2);
    s->SetVisible(false);
    Draw();
    EXPECT_TRUE(chart.SurveyLabels().isEmpty()) << "a hidden series shows no labels";
}

TEST_F(TarnChartTest, HoverOverAPointNamesItsValueFrequencyAndReturnPeriod) {
    AddPoints({{0.02, 5000}, {0.5, 1500}}, 0);
    Draw();
    const QPointF at(chart.xAxis2->coordToPixel(StdNormalInv(0.02)), chart.yAxis->coordToPixel(5000));
    // Some 3.6 pixels off the centre still counts as on the point; the last check, about 57 pixels
    // away, does not.
    const TPointHit hit = chart.PointAt(at + QPointF(3, -2));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.Position, 1);
    EXPECT_EQ(hit.Index, 0);
    // The point has P = 0.02, shown as 2.00%, and T = 1 / 0.02 = 50 years. The words for a
    // historical flood appear because the point is marked as surveyed.
    const QString tip = chart.PointToolTip(hit);
    for (const char* part : {"1980", "5000", "2.00%", "50.0年", "历史特大洪水"})
        EXPECT_TRUE(tip.contains(QString::fromUtf8(part))) << part << " in " << tip.toStdString();
    EXPECT_FALSE(chart.PointAt(at + QPointF(40, 40))) << "far from every point";
}

TEST_F(TarnChartTest, ReadoutGivesFrequencyReturnPeriodAndTheSelectedCurvesDesignValue) {
    TCustomMatchLineSeries* curve = chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    AddPoints({{0.02, 2300}, {0.5, 900}});
    Draw();
    const double y = chart.yAxis->coordToPixel(1000);
    // The frequency comes from the horizontal position alone. The height only has to lie inside
    // the plot.
    const QPointF atOnePercent(chart.xAxis->coordToPixel(StdNormalInv(0.01)), y);

    TCursorReadout r = chart.ReadoutAt(atOnePercent);
    ASSERT_TRUE(r.Inside);
    EXPECT_NEAR(r.P, 0.01, 1e-9);
    // T = 1 / P = 1 / 0.01 = 100.
    EXPECT_NEAR(r.T, 100, 1e-6);
    EXPECT_FALSE(r.HasXp) << "no curve selected";
    EXPECT_FALSE(r.HasPoint);

    chart.Select({TChartSelection::skSeries, 1});
    r = chart.ReadoutAt(atOnePercent);
    ASSERT_TRUE(r.HasXp);
    // By hand: Cs = 2 * 0.5 = 1, the Pearson III frequency factor at 1 % is about 3.0226, and 1000
    // * (1 + 0.5 * 3.0226) is about 2511.3.
    EXPECT_NEAR(r.Xp, 2511.2794, 1e-3);
    EXPECT_NEAR(r.Xp, curve->P2Xp(r.P, 1000, 0.5, 2), 1e-9);

    // A point series selected: the point nearest to the cursor.
    chart.Select({TChartSelection::skSeries, 2});
    // Four pixels right of the second point. The readout must give that point's own label, value
    // and frequency, exactly 0.5, and not the frequency under the cursor.
    r = chart.ReadoutAt(
        QPointF(chart.xAxis2->coordToPixel(StdNormalInv(0.5)) + 4, chart.yAxis->coordToPixel(900)));
    ASSERT_TRUE(r.HasPoint);
    EXPECT_EQ(r.PointLabel, QStringLiteral("1981"));
    EXPECT_DOUBLE_EQ(r.PointValue, 900);
    EXPECT_DOUBLE_EQ(r.PointP, 0.5);
    EXPECT_FALSE(r.HasXp);

    EXPECT_FALSE(chart.ReadoutAt(QPointF(2, 2)).Inside) << "outside the plotting area";

    // Moving the mouse reports the readout.
    QSignalSpy spy(&chart, &TTarnChart::CursorMoved);
    QTest::mouseMove(&chart, atOnePercent.toPoint());
    // The last signal counts, since one move may be reported more than once. A mouse position is a
    // whole pixel, so P is slightly off 0.01 and needs a wider tolerance than the direct calls
    // above.
    ASSERT_GE(spy.count(), 1);
    EXPECT_NEAR(spy.last().at(0).value<TCursorReadout>().P, 0.01, 2e-4);
}

// ------------------------------------------------------------------------------------ legend

TEST(CurveLegend, NamesTheTypeAndTheParametersThatMatter) {
    // The mean has four significant digits without trailing zeros: 1899.4 gives 1899, 12.5 stays
    // 12.5. Cv has two decimals, or three when the third is not zero: 0.5 gives 0.50, 0.3793 gives
    // 0.379. The ratio Cs/Cv has one decimal at least: 2 gives 2.0, 3.64 stays.
    const struct {
        TMatchLineType Type;
        // Cs_Cv is passed for each type but shown only where the skew is free. The normal,
        // log-normal and Gumbel rows pass 3, 2 and 9, and none of these appears in the text.
        double Ex, Cv, Cs_Cv;
        const char* Text;
    } rows[] = {
        {mltP3, 1899.4, 0.55, 3.64, "P-Ⅲ: x̄=1899, Cv=0.55, Cs=3.64Cv"},
        {mltP3, 1766.77, 0.491, 2.3, "P-Ⅲ: x̄=1767, Cv=0.491, Cs=2.3Cv"},
        {mltLogP3, 7.4412, 0.0812, 2.5, "对数P-Ⅲ: x̄=7.441, Cv=0.081, Cs=2.5Cv"},
        {mltNormal, 458.2, 0.3793, 3, "正态: x̄=458.2, Cv=0.379"},
        {mltLogNormal, 12.5, 0.5, 2, "对数正态: x̄=12.5, Cv=0.50"},
        {mltGumbel, 0.8123, 1.2, 9, "耿贝尔: x̄=0.8123, Cv=1.20"},
        // The shape types show their skew, of either sign.
        {mltGEV, 1899.4, 0.55, 3.64, "GEV: x̄=1899, Cv=0.55, Cs=3.64Cv"},
        {mltGLO, 458.2, 0.3793, -1.5, "GLO: x̄=458.2, Cv=0.379, Cs=-1.5Cv"},
        {mltLN3, 12.5, 0.5, 0, "LN3: x̄=12.5, Cv=0.50, Cs=0.0Cv"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CurveParamsLegendText(row.Type, row.Ex, row.Cv, row.Cs_Cv), QString::fromUtf8(row.Text))
            << row.Text;

    // A title the user gave stays; the parameter title a document stores gives the notation.
    TCustomMatchLineSeries curve;
    curve.SetMatchLineType(mltP3);
    curve.SetParams(1000, 0.5, 2);
    // The notation stands in only while nobody has named the curve; the title set next is used
    // unchanged.
    EXPECT_EQ(CurveLegendText(curve), QStringLiteral("P-Ⅲ: x̄=1000, Cv=0.50, Cs=2.0Cv"));
    curve.SetTitle("设计洪水线");
    EXPECT_EQ(CurveLegendText(curve), QStringLiteral("设计洪水线"));
}

TEST(CurveDrawing, LeavesOutFrequenciesWithoutAValue) {
    // A log-Pearson III curve whose rare end overflows: those frequencies are not drawn at all,
    // instead of pulling the value axis out to 3.4e38.
    TCustomMatchLineSeries curve;
    curve.SetMatchLineType(mltLogP3);
    curve.SetParams(60, 0.6, 3);
    const auto points = DenseCurvePoints(curve);
    ASSERT_FALSE(points.empty());
    // 241 is the length of the full grid, as the ordinary curve below shows, so a smaller count
    // means that points were left out.
    EXPECT_LT(points.size(), 241u);
    for (const TCurvePoint& p : points) {
        // 3.4e38 is about the largest float. The bound lies far below it, so a value clamped there
        // on overflow would be caught.
        EXPECT_LT(std::abs(p.Xp), 1e30);
        // Leaving points out must not shift the rest: each one keeps the position that belongs to
        // its own frequency.
        EXPECT_NEAR(StdNormalCDF(p.X), p.P, 1e-9) << "drawn where its frequency lies";
    }
    // An ordinary curve keeps every point, the ends at exactly the span's frequencies.
    curve.SetMatchLineType(mltP3);
    curve.SetParams(1000, 0.5, 2);
    const auto all = DenseCurvePoints(curve);
    ASSERT_EQ(all.size(), 241u);
    EXPECT_DOUBLE_EQ(all.front().P, DrawingMinFrequency);
    EXPECT_DOUBLE_EQ(all.back().P, DrawingMaxFrequency);
}

// A Gumbel curve of floods is drawn down to 0, not below, with a mark where it stops.
TEST_F(TarnChartTest, ACurveBelowZeroIsNotDrawnBelowZero) {
    TCustomMatchLineSeries* curve = chart.AddMatchLineSeries(mltGumbel, 1000, 0.8, 0);
    // A precondition: if the curve stayed above 0 at 99.99 %, there would be nothing to cut and
    // the checks below would say nothing.
    ASSERT_LT(curve->P2Xp(0.9999, 1000, 0.8, 0), 0);
    chart.EnsureBuilt();
    const QCPGraph* line = chart.GraphsOf(1)[0];
    bool found = false;
    const QCPRange values = line->getValueRange(found);
    ASSERT_TRUE(found);
    // Exactly 0, so the line runs down to the zero line itself instead of ending at the last
    // positive grid point.
    EXPECT_EQ(values.lower, 0.0);
    int cuts = 0;
    // The mark is a graph of its own with a single point, recognised by a dynamic property. On
    // graphs without that property the QVariant is invalid and toBool gives false.
    for (int i = 0; i < chart.graphCount(); ++i)
        if (chart.graph(i)->property("curveCut").toBool()) {
            ++cuts;
            ASSERT_EQ(chart.graph(i)->dataCount(), 1);
            EXPECT_EQ(chart.graph(i)->data()->at(0)->value, 0.0);
        }
    EXPECT_EQ(cuts, 1);
    EXPECT_GE(chart.yAxis->range().lower, 0.0) << "the value axis does not reach below 0 for it";
}

// ------------------------------------------------------------------------------------ look

TEST_F(TarnChartTest, PrintStyleAndHiddenSelectionForPictures) {
    chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    chart.Select({TChartSelection::skSeries, 1});
    // Only the highlight on the graphs is switched off, so a picture can be made without it and
    // the user's selection is there again afterwards.
    chart.SetSelectionShown(false);
    EXPECT_FALSE(chart.GraphsOf(1)[0]->selected());
    EXPECT_EQ(chart.Selection().Kind, TChartSelection::skSeries) << "the selection itself stays";
    chart.SetSelectionShown(true);
    EXPECT_TRUE(chart.GraphsOf(1)[0]->selected());

    chart.SetPrintStyle(true, false);
    Draw();
    const QImage printed = chart.toPixmap(200, 100).toImage();
    // Pixel (2, 2) lies in the corner outside the plot, where nothing but the background is
    // painted.
    EXPECT_EQ(printed.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_FALSE(chart.LinkItem()->visible());
    chart.SetPrintStyle(false, true);
    Draw();
    EXPECT_NE(chart.toPixmap(200, 100).toImage().pixelColor(2, 2), QColor(Qt::white))
        << "the gradient is back";
    EXPECT_TRUE(chart.LinkItem()->visible());
}

// In print, where colours may be lost, the curves differ by their line pattern; on screen they are solid.
TEST_F(TarnChartTest, PrintedCurvesDifferByTheirLinePattern) {
    for (TMatchLineType type : {mltP3, mltGumbel, mltNormal, mltLogNormal})
        chart.AddMatchLineSeries(type, 1000, 0.5, 2);
    // Collects the different pen styles of the curves at positions 1 to 4. A size of 4 means no
    // two curves share one; a set with one element means they look alike.
    const auto styles = [&] {
        std::set<int> seen;
        for (int p = 1; p <= 4; ++p)
            seen.insert(int(chart.GraphsOf(p)[0]->pen().style()));
        return seen;
    };
    EXPECT_EQ(styles(), std::set<int>{int(Qt::SolidLine)});
    chart.SetPrintStyle(true, false);
    EXPECT_EQ(styles().size(), 4u) << "four curves, four patterns";
    EXPECT_EQ(styles().count(int(Qt::DashLine)), 0u) << "dashes are the bands'";
    chart.Content().Series(2)->SetVisible(false); // a redraw keeps the print patterns
    // The hidden curve keeps its graph, so it is still counted among the four.
    EXPECT_EQ(styles().size(), 4u);
    chart.SetPrintStyle(false, true);
    EXPECT_EQ(styles(), std::set<int>{int(Qt::SolidLine)});
}

// A shown band has one legend line, under its curve, in the curve's colour, naming level and method.
TEST_F(TarnChartTest, ABandHasOneLegendLine) {
    TCustomMatchLineSeries* curve = chart.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    curve->SetColor(RGBColor(0, 114, 178));
    chart.EnsureBuilt();
    // Also the index at which the next legend entry will appear. With a single curve in the chart,
    // that is the line right under it.
    const int without = chart.legend->itemCount();
    const struct {
        TBandMethod Method;
        double Level;
        const char* Text;
    } rows[] = {{TBandMethod::Analytic, 0.9, "90 % 置信区间，解析法"},
                {TBandMethod::Bootstrap, 0.95, "95 % 置信区间，自助法"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        std::vector<TCurveParams> fits(200, TCurveParams{1000, 0.5, 2});
        // Means from 900 to 1099 spread the replicates. With 200 equal fits the band would have no
        // width.
        for (std::size_t i = 0; i < fits.size(); ++i)
            fits[i].Ex = 900 + i;
        TBandSettings settings;
        settings.Shown = true;
        settings.Method = row.Method;
        settings.Level = row.Level;
        settings.Replicates = 200;
        curve->SetBandSettings(settings);
        // The band is built with the method and level of the same row as the settings, so the
        // legend text cannot mix two rows.
        curve->SetBand(std::make_shared<TConfidenceBand>(
            row.Method == TBandMethod::Analytic
                ? TConfidenceBand::Analytic(mltP3, {1000, 0.5, 2}, 30, row.Level)
                : TConfidenceBand::FromReplicates(mltP3, {1000, 0.5, 2}, fits, row.Level, 200, 0)));
        chart.EnsureBuilt();
        // On the second row the new band replaces the first. Still one line more than without a
        // band, so the old line has not stayed behind.
        ASSERT_EQ(chart.legend->itemCount(), without + 1);
        // The legend returns a general item; the cast reaches the one that knows its plottable and
        // gives null for any other kind.
        auto* item = dynamic_cast<QCPPlottableLegendItem*>(chart.legend->item(without));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->plottable()->name(), QString::fromUtf8(row.Text));
        EXPECT_EQ(item->textColor(), QColor(0, 114, 178));
    }
    // Settings with Shown = true remain on the curve. Without a band there is still nothing to
    // name, and the line goes.
    curve->SetBand(nullptr);
    chart.EnsureBuilt();
    EXPECT_EQ(chart.legend->itemCount(), without);
}

TEST(ChartColors, ContentColoursMapToQtAndBack) {
    // Red, blue and the colour with three different channels would show red and blue being
    // swapped, which black and white cannot.
    const struct {
        TColor Value;
        QColor Qt;
    } rows[] = {{clRed, QColor(255, 0, 0)},
                {clBlue, QColor(0, 0, 255)},
                {RGBColor(189, 209, 241), QColor(189, 209, 241)},
                {clBlack, QColor(0, 0, 0)},
                {clWhite, QColor(255, 255, 255)}};
    for (const auto& row : rows) {
        EXPECT_EQ(ToQColor(row.Value), row.Qt) << std::hex << row.Value;
        EXPECT_EQ(FromQColor(row.Qt), row.Value) << std::hex << row.Value;
    }
    // A system colour has no fixed channels and is looked up in the application's palette, so only
    // the way to Qt is checked. The flag with index 0x0F must give the same colour as the named
    // constant.
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    EXPECT_EQ(ToQColor(clWindowText), text);
    EXPECT_EQ(ToQColor(clSystemColor | 0x0Fu), text);
}

TEST(ChartColors, NewCurvesTakeAColourNoSeriesUses) {
    TTarnChartContent content;
    std::set<TColor> used;
    // UnusedCurveColor looks at the series in the content, so each colour is given to a curve
    // before the next is asked for.
    for (int k = 0; k < 6; ++k) {
        const TColor color = UnusedCurveColor(content);
        EXPECT_FALSE(used.count(color)) << "colour " << std::hex << color << " taken twice";
        used.insert(color);
        content.AddMatchLineSeries(mltP3, 1000, 0.5, 2)->SetColor(color);
    }
    // A colour freed by removing its curve is offered again.
    const TColor second = content.Series(2)->Color();
    content.RemoveSeries(content.Series(2));
    // The other five colours are still taken. The freed one must come back before a seventh is
    // tried.
    EXPECT_EQ(UnusedCurveColor(content), second);
}

} // namespace
} // namespace tarn
