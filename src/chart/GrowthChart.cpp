/*
 * Draws growth factors against exceedance frequency on an axis that is linear in the normal
 * quantile. Tick labels and data both go through StdNormalInv, so a point lines up with the label
 * of its frequency. The title, axes and legend are built once in the constructor, while the graphs
 * are deleted and made afresh for every curve. SetCurve and Clear both end in FitAxes, which
 * derives the two ranges from whatever graphs exist and redraws.
 */
#include "chart/GrowthChart.h"

#include <algorithm>
#include <cmath>

#include "chart/ProbabilityTicker.h"
#include "series/ChartSeries.h"
#include "statistics/MathLib.h"

namespace tarn {

TGrowthChart::TGrowthChart(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("plotGrowthCurve"));
    plotLayout()->insertRow(0);
    FTitle = new QCPTextElement(this, tr("区域增长曲线"), QFont(font().family(), 10, QFont::Bold));
    plotLayout()->addElement(0, 0, FTitle);
    xAxis->setLabel(tr("频率(%)"));
    yAxis->setLabel(tr("增长因子（指标洪水 = 1）"));
    for (QCPAxis* axis : {xAxis, yAxis})
        axis->grid()->setPen(QPen(QColor(150, 160, 180), 0, Qt::DotLine));
    // The probability paper of the main chart: a linear axis in the normal quantile of P carrying
    // the standard frequency labels.
    auto ticker = QSharedPointer<TProbabilityTicker>::create(xAxis);
    for (std::size_t i = 0; i < StdFrequencyCount; ++i)
        ticker->addTick(StdNormalInv(ChartFrequencies[i]), QString::fromLatin1(ChartFrequencyLabels[i]));
    xAxis->setTicker(ticker);
    // The labels are unevenly spaced in the quantile, so sub-ticks dividing the gaps evenly would
    // mark no meaningful frequencies.
    xAxis->setSubTicks(false);
    xAxis->setTickLengthIn(4);
    legend->setVisible(true);
    legend->setBrush(QColor(255, 255, 255, 220));
    legend->setBorderPen(QPen(QColor(120, 120, 120), 0, Qt::DotLine));
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignRight | Qt::AlignTop);
    FitAxes();
}

void TGrowthChart::SetTitle(const QString& title) {
    FTitle->setText(title);
    replot();
}

void TGrowthChart::Clear() {
    clearGraphs();
    // clearGraphs deletes the graphs, so the pointers handed out by the accessors must be nulled
    // with them.
    FCurve = FPoints = FLower = FUpper = nullptr;
    FitAxes();
}

void TGrowthChart::SetCurve(const QString& name, const QVector<double>& P, const QVector<double>& value,
                            const std::vector<TGrowthPoint>& table, const QString& boundsName) {
    Clear();
    QVector<double> x(P.size());
    std::transform(P.begin(), P.end(), x.begin(), [](double p) { return StdNormalInv(p); });
    FCurve = addGraph();
    FCurve->setName(name);
    FCurve->setPen(QPen(QColor(0x1f, 0x4e, 0xb4), 2));
    // The last argument promises ascending keys and skips the sort: P, and the table's P below,
    // must come in ascending order.
    FCurve->setData(x, value, true);
    QVector<double> tx, tv, lo, up;
    for (const TGrowthPoint& t : table) {
        tx << StdNormalInv(t.P);
        tv << t.Value;
        lo << t.Lower;
        up << t.Upper;
    }
    FLower = addGraph();
    FLower->setName(boundsName);
    FLower->setPen(QPen(QColor(0xd6, 0x27, 0x28), 1.3, Qt::DashLine));
    FLower->setData(tx, lo, true);
    FUpper = addGraph();
    FUpper->setPen(FLower->pen());
    FUpper->setData(tx, up, true);
    // Both bounds share one pen and one legend entry, the one named on the lower graph.
    FUpper->removeFromLegend();
    FPoints = addGraph();
    FPoints->setLineStyle(QCPGraph::lsNone);
    FPoints->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(0x1f, 0x4e, 0xb4), 5));
    FPoints->setData(tx, tv, true);
    FPoints->removeFromLegend();
    FitAxes();
}

void TGrowthChart::FitAxes() {
    // The labelled frequencies of the paper, and every value drawn (a growth factor of 1 is the index
    // flood, so the axis shows it).
    double xMin = StdNormalInv(ChartFrequencies.front()), xMax = StdNormalInv(ChartFrequencies.back());
    double yMin = 1, yMax = 1;
    bool any = false;
    for (int i = 0; i < graphCount(); ++i) {
        bool found = false;
        const QCPRange keys = graph(i)->getKeyRange(found);
        if (!found)
            continue;
        const QCPRange values = graph(i)->getValueRange(found);
        if (!found)
            continue;
        xMin = std::min(xMin, keys.lower);
        xMax = std::max(xMax, keys.upper);
        // The first graph with data replaces the starting values instead of being merged with
        // them.
        yMin = any ? std::min(yMin, values.lower) : values.lower;
        yMax = any ? std::max(yMax, values.upper) : values.upper;
        any = true;
    }
    if (!any)
        yMin = 0, yMax = 2;
    // Widens the range to take in 1 before padding. Values from 0.3 to 2.5 give a pad of 0.11 and
    // an axis from 0.19 to 2.61.
    yMin = std::min(yMin, 1.0);
    yMax = std::max(yMax, 1.0);
    const double pad = (yMax - yMin) * 0.05;
    xAxis->setRange(xMin - (xMax - xMin) * 0.02, xMax + (xMax - xMin) * 0.02);
    // A curve that stays above 0 starts at 0 at the most; one that falls below shows where.
    yAxis->setRange(yMin >= 0 ? std::max(0.0, yMin - pad) : yMin - pad, yMax + pad);
    replot();
}

// Both calls name the base class, since an unqualified one would recurse into this override.
void TGrowthChart::updateLayout() {
    QCustomPlot::updateLayout();
    QCustomPlot::updateLayout();
}

} // namespace tarn
