/*
 * Runs a set of statistical tests on one observed series of the chart and shows the outcome in a
 * dock: a caption, a table with one row per test, and a plot over the years. A low-value threshold
 * is also drawn as a line on the main chart. ShowSeries is the one place that fills or empties all
 * of this; it is reached from Open, from a change of selection while the dock is open, and from
 * the chart's content listener. FShown remembers the series on display, and the listener uses it
 * to tell which changes matter.
 */
#include "app/SeriesReviewPanel.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <qcustomplot.h>

#include "app/SeriesSample.h"
#include "app/TableCopy.h"
#include "chart/TarnChart.h"
#include "series/CustomMatchLineSeries.h"
#include "series/SourcePointSeries.h"

namespace tarn {

namespace {

// A name the test did not report gives NaN, not an error; Num then prints "nan", so a wrong name
// shows up only in the displayed text.
double ValueOf(const TReviewTest& test, const char* name) {
    for (const auto& v : test.Values)
        if (v.Name == name)
            return v.Value;
    return NAN;
}

// The digits are significant digits, not decimals, and large values turn to exponents: with four
// digits 12346 becomes "1.235e+04".
QString Num(double v, int digits = 4) {
    return QString::number(v, 'g', digits);
}

// Without the editable flag the cell can be selected but not changed. The table takes ownership of
// the item in setItem.
QTableWidgetItem* Cell(const QString& text, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The statistic a row shows: the one a reader of the test looks at first.
QString StatisticText(const TReviewTest& t) {
    // A test that did not run has no statistic to look up.
    if (!t.Ran)
        return QStringLiteral("-");
    if (t.Id == "mann-kendall" || t.Id == "prewhitened")
        return QStringLiteral("Z = ") + Num(ValueOf(t, "Z"), 3);
    if (t.Id == "sen-slope")
        return QStringLiteral("β = ") + Num(ValueOf(t, "slope"));
    if (t.Id == "spearman")
        return QStringLiteral("ρ = ") + Num(ValueOf(t, "rho"), 3);
    // Six digits keep values up to 999999 in plain notation, where the default four would switch
    // to an exponent from 10000 on.
    if (t.Id == "pettitt")
        return QStringLiteral("K = ") + Num(ValueOf(t, "K"), 6);
    if (t.Id == "lag1")
        return QStringLiteral("r1 = ") + Num(ValueOf(t, "r1"), 3);
    if (t.Id == "runs")
        return QStringLiteral("R = ") + Num(ValueOf(t, "runs"), 6);
    if (t.Id == "grubbs-beck")
        return QStringLiteral("KN = ") + Num(ValueOf(t, "KN"), 4);
    // Reached by both multiple Grubbs-Beck tests, and by any id not named above: shows the number
    // of outliers.
    return QStringLiteral("k = ") + Num(ValueOf(t, "outliers"), 6);
}

} // namespace

TSeriesReviewPanel::TSeriesReviewPanel(QMainWindow* window, TTarnChart* chart)
    : QObject(window), FChart(chart) {
    FDock = new QDockWidget(tr("序列审查"), window);
    // QMainWindow identifies docks by object name when it saves and restores its layout, so a
    // changed name loses the saved position.
    FDock->setObjectName(QStringLiteral("dockReview"));
    FDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    auto* panel = new QWidget(FDock);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    FCaption = new QLabel(panel);
    FCaption->setWordWrap(true);
    layout->addWidget(FCaption);
    FTable = new QTableWidget(0, 4, panel);
    FTable->setObjectName(QStringLiteral("tblReview"));
    FTable->setHorizontalHeaderLabels({tr("检验"), tr("统计量"), tr("p 值"), tr("结论")});
    FTable->verticalHeader()->setVisible(false);
    FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTable->setWordWrap(true);
    EnableBlockCopy(FTable);
    layout->addWidget(FTable, 3);
    FPlot = new QCustomPlot(panel);
    FPlot->setObjectName(QStringLiteral("plotReview"));
    FPlot->setMinimumHeight(170);
    FPlot->xAxis->setLabel(tr("年份"));
    layout->addWidget(FPlot, 2);
    panel->setMinimumWidth(420);
    FDock->setWidget(panel);
    window->addDockWidget(Qt::RightDockWidgetArea, FDock);
    // Stays closed until Open is called; no review is made before that.
    FDock->hide();

    // A new selection shows its series while the panel is open.
    connect(FChart, &TTarnChart::SelectionChanged, this, [this] {
        if (!FDock->isHidden()) {
            // With no series determined, the panel keeps what it shows. The comparison with FShown
            // avoids repeating the tests when the selection moves between a series and its own
            // curve.
            const TSourcePointSeries* points = SeriesInQuestion();
            if (points && points != FShown)
                ShowSeries(points);
        }
    });
    // The review follows its series: reviewed again when its values change, gone with it.
    FListener = FChart->Content().AddListener([this](const TChartChange& change) {
        if (!FShown)
            return;
        // A reset of the content names no single series, so it counts as the loss of the shown
        // one.
        const bool gone = change.Kind == TChartChangeKind::ContentReset ||
                          (change.Kind == TChartChangeKind::SeriesRemoved && change.Series == FShown);
        const bool changed = change.Kind == TChartChangeKind::SeriesChanged && change.Series == FShown;
        if (gone) {
            // An open panel goes on with the series now in question (the only one left, say).
            QTimer::singleShot(0, this,
                               [this] { ShowSeries(FDock->isHidden() ? nullptr : SeriesInQuestion()); });
        } else if (changed) {
            // Deferred until control is back in the event loop, so the review does not run inside
            // the chart's notification. By then the series may have been removed, so FShown is
            // first looked up by address among the present series and used only when found. The
            // timer is bound to this object and lapses with it.
            QTimer::singleShot(0, this, [this] {
                for (std::size_t i = 1; i < FChart->Content().SeriesCount(); ++i)
                    if (FChart->Content().Series(i) == FShown)
                        ShowSeries(static_cast<const TSourcePointSeries*>(FShown));
            });
        }
    });
}

TSeriesReviewPanel::~TSeriesReviewPanel() {
    // The listener captures this object, so it must not outlast it in the chart.
    if (FChart && FListener >= 0)
        FChart->Content().RemoveListener(FListener);
}

// Reviews afresh on each call, even for the series already shown. When no series can be
// determined, ShowSeries gets nullptr and shows a prompt instead.
void TSeriesReviewPanel::Open() {
    FDock->show();
    FDock->raise();
    ShowSeries(SeriesInQuestion());
}

// Tries in order: the selected point series, the point series a selected curve refers to, and the
// only point series of the chart. A selected curve without such a reference falls through to the
// last step. With two point series and nothing selected the result is nullptr.
const TSourcePointSeries* TSeriesReviewPanel::SeriesInQuestion() const {
    if (TChartSeries* s = FChart->SelectedSeries()) {
        if (s->Kind() == TSeriesKind::SourcePoints)
            return static_cast<const TSourcePointSeries*>(s);
        if (s->Kind() == TSeriesKind::MatchLine)
            if (auto* ref = static_cast<const TCustomMatchLineSeries*>(s)->RefSourcePointSeries())
                return ref;
    }
    const TSourcePointSeries* only = nullptr;
    for (std::size_t i = 1; i < FChart->Content().SeriesCount(); ++i)
        if (TChartSeries* s = FChart->Content().Series(i); s->Kind() == TSeriesKind::SourcePoints) {
            // A second point series makes the choice ambiguous, so none is returned.
            if (only)
                return nullptr;
            only = static_cast<const TSourcePointSeries*>(s);
        }
    return only;
}

void TSeriesReviewPanel::ShowSeries(const TSourcePointSeries* points) {
    // Set before the tests run, so a series that could not be reviewed is still followed and gets
    // another try when its values change.
    FShown = points;
    // Everything from the previous series is cleared up front, including the line on the main
    // chart, so that each early return below leaves no old results beside the new caption.
    FReview.reset();
    FTable->setRowCount(0);
    FPlot->clearGraphs();
    FPlot->clearItems();
    SetThresholdLine(std::nullopt);
    if (!points) {
        FCaption->setText(tr("请选择一个观测系列。"));
        FPlot->replot();
        return;
    }
    try {
        // A failure here arrives as an exception: its message goes into the caption, and table and
        // plot stay empty.
        FReview = ReviewSeries(InYearOrder(ObservedOfPoints(*points)));
    } catch (const std::exception& e) {
        FCaption->setText(tr("无法审查该系列：%1").arg(QString::fromStdString(e.what())));
        FPlot->replot();
        return;
    }
    const TSeriesReview& review = *FReview;
    QString caption = tr("%1：%2 个值").arg(QString::fromStdString(points->Title())).arg(review.Values);
    if (review.Years)
        caption += tr("，%1–%2 年").arg(review.FirstYear).arg(review.LastYear);
    if (review.LeftOut > 0)
        caption += tr("（%1 个记录期外的历史洪水未参加审查）").arg(review.LeftOut);
    caption += tr("；显著性水平 %1").arg(review.Alpha);
    FCaption->setText(caption);
    FillTable(review);
    FillPlot(review);
    // Without a threshold this draws nothing; the old line was removed above.
    SetThresholdLine(review.LowThreshold);
}

// The last return takes every id not listed, so a new test needs its own branch here as well as in
// StatisticText and VerdictText.
QString TSeriesReviewPanel::TestName(const std::string& id) {
    if (id == "mann-kendall")
        return tr("Mann-Kendall 趋势检验");
    if (id == "prewhitened")
        return tr("Mann-Kendall 检验（预白化）");
    if (id == "sen-slope")
        return tr("Sen 斜率");
    if (id == "spearman")
        return tr("Spearman 秩相关");
    if (id == "pettitt")
        return tr("Pettitt 突变点检验");
    if (id == "lag1")
        return tr("一阶自相关");
    if (id == "runs")
        return tr("中位数游程检验");
    if (id == "mgbt-low")
        return tr("多重 Grubbs-Beck 低值检验");
    if (id == "mgbt-high")
        return tr("多重 Grubbs-Beck 高值检验");
    return tr("Grubbs-Beck 检验（17B）");
}

QString TSeriesReviewPanel::VerdictText(const TReviewTest& t) {
    if (!t.Ran)
        return tr("未检验：%1").arg(QString::fromStdString(t.Reason));
    if (t.Id == "mann-kendall" || t.Id == "prewhitened") {
        if (!t.Significant)
            return tr("无显著趋势");
        // Reached only for a significant result, so the sign of Z merely gives the direction of
        // the trend.
        return ValueOf(t, "Z") > 0 ? tr("显著上升趋势：序列不平稳") : tr("显著下降趋势：序列不平稳");
    }
    // Gives amounts instead of a verdict and so does not look at Significant.
    if (t.Id == "sen-slope")
        return tr("每年变化 %1，整个记录期变化 %2")
            .arg(Num(ValueOf(t, "slope")))
            .arg(Num(ValueOf(t, "change")));
    if (t.Id == "spearman")
        return t.Significant ? tr("与时间显著相关") : tr("与时间无显著相关");
    // The year is held as a double; arg prints a whole number without decimals, so 1987.0 reads
    // "1987".
    if (t.Id == "pettitt")
        return t.Significant ? tr("%1 年起显著突变：之前均值 %2，之后均值 %3")
                                   .arg(ValueOf(t, "year"))
                                   .arg(Num(ValueOf(t, "mean_before")))
                                   .arg(Num(ValueOf(t, "mean_after")))
                             : tr("无显著突变点");
    if (t.Id == "lag1")
        return t.Significant ? tr("相邻年份显著相关：不独立") : tr("相邻年份无显著相关");
    if (t.Id == "runs")
        return t.Significant ? tr("游程异常：排列不随机") : tr("排列随机");
    if (t.Id == "mgbt-low")
        return t.Significant ? tr("%1 个潜在影响低值，低于 %2")
                                   .arg(ValueOf(t, "outliers"))
                                   .arg(Num(ValueOf(t, "threshold")))
                             : tr("无潜在影响低值");
    if (t.Id == "mgbt-high")
        return t.Significant ? tr("%1 个潜在影响高值，高于 %2")
                                   .arg(ValueOf(t, "outliers"))
                                   .arg(Num(ValueOf(t, "threshold")))
                             : tr("无潜在影响高值");
    return tr("低于 %1 的 %2 个，高于 %3 的 %4 个")
        .arg(Num(ValueOf(t, "low_threshold")))
        .arg(ValueOf(t, "below"))
        .arg(Num(ValueOf(t, "high_threshold")))
        .arg(ValueOf(t, "above"));
}

void TSeriesReviewPanel::FillTable(const TSeriesReview& review) {
    FTable->setRowCount(int(review.Tests.size()));
    int row = 0;
    for (const auto& t : review.Tests) {
        FTable->setItem(row, 0, Cell(TestName(t.Id)));
        FTable->setItem(row, 1, Cell(StatisticText(t), true));
        // A dash stands for a test that did not run or that has no p value.
        FTable->setItem(row, 2, Cell(t.Ran && t.P ? Num(*t.P, 3) : QStringLiteral("-"), true));
        auto* verdict = Cell(VerdictText(t));
        // The tooltip carries the test's own verdict and method, or the reason why it did not run.
        verdict->setToolTip(QString::fromStdString(t.Ran ? t.Verdict + " (" + t.Method + ")" : t.Reason));
        if (t.Ran && t.Significant)
            verdict->setForeground(QColor(0xB0, 0x20, 0x20));
        FTable->setItem(row, 3, verdict);
        ++row;
    }
    // Done after all cells are set, because the heights depend on how the verdicts wrap.
    FTable->resizeRowsToContents();
}

void TSeriesReviewPanel::FillPlot(const TSeriesReview& review) {
    // The horizontal axis is in years, so a series without them leaves the plot empty.
    if (!review.Years || review.X.empty()) {
        FPlot->replot();
        return;
    }
    QCPGraph* values = FPlot->addGraph();
    values->setPen(QPen(QColor(0x30, 0x50, 0xA0)));
    values->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 4));
    // Time and X run in parallel: entry i of both belongs to the same observation.
    for (std::size_t i = 0; i < review.X.size(); ++i)
        values->addData(review.Time[i], review.X[i]);
    values->setName(tr("观测值"));
    if (review.Sen) {
        QCPGraph* sen = FPlot->addGraph();
        sen->setPen(QPen(QColor(0xC0, 0x60, 0x00), 2));
        sen->setName(tr("Sen 斜率线"));
        // Two points are enough for a straight line. The intercept belongs to year 0, so calendar
        // years go in directly: intercept -98 and slope 0.05 give 0 in 1960 and 3 in 2020.
        for (double year : {double(review.FirstYear), double(review.LastYear)})
            sen->addData(year, review.Sen->Intercept + review.Sen->Slope * year);
    }
    if (review.ChangeYear) {
        auto* change = new QCPItemStraightLine(FPlot);
        change->setPen(QPen(QColor(0xB0, 0x20, 0x20), 1.5, Qt::DashLine));
        // Between the last year before the change and the first after it.
        const double x = *review.ChangeYear - 0.5;
        // Equal x in both points makes the line vertical; the y values only have to differ. A
        // change year of 1987 puts it at 1986.5.
        change->point1->setCoords(x, 0);
        change->point2->setCoords(x, 1);
        auto* label = new QCPItemText(FPlot);
        label->setText(tr("%1 年突变").arg(*review.ChangeYear));
        label->setColor(QColor(0xB0, 0x20, 0x20));
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The height is a fraction of the axis rectangle, 0.02 below its top, so the label stays
        // there when the value axis is rescaled; x remains a year.
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->position->setCoords(x + 0.3, 0.02);
    }
    // Rescaling comes first, since the next steps adjust its result. A value range of 100 to 200
    // is then widened about its centre 150 to 94 to 206, and the year axis gets one spare year at
    // each end.
    FPlot->rescaleAxes();
    // A margin above and below, so that the largest and smallest values are not cut by the frame.
    FPlot->yAxis->scaleRange(1.12, FPlot->yAxis->range().center());
    FPlot->xAxis->setRange(review.FirstYear - 1, review.LastYear + 1);
    FPlot->replot();
}

void TSeriesReviewPanel::SetThresholdLine(std::optional<double> y) {
    // Line and caption are created and removed together, so testing one is enough. removeItem
    // deletes them, hence the reset of both pointers.
    if (FThreshold) {
        FChart->removeItem(FThreshold);
        FChart->removeItem(FThresholdCaption);
        FThreshold = nullptr;
        FThresholdCaption = nullptr;
    }
    // A missing or non-finite threshold only removes the old line.
    if (y && std::isfinite(*y)) {
        const QColor color(0xB0, 0x20, 0x20);
        FThreshold = new QCPItemStraightLine(FChart);
        // Keeps clicks on the chart from selecting the line.
        FThreshold->setSelectable(false);
        FThreshold->setPen(QPen(color, 1.5, Qt::DashLine));
        FThreshold->point1->setAxes(FChart->xAxis, FChart->yAxis);
        FThreshold->point2->setAxes(FChart->xAxis, FChart->yAxis);
        // Equal y at two different x gives a horizontal line across the whole chart.
        FThreshold->point1->setCoords(0, *y);
        FThreshold->point2->setCoords(1, *y);
        FThresholdCaption = new QCPItemText(FChart);
        FThresholdCaption->setSelectable(false);
        FThresholdCaption->setColor(color);
        FThresholdCaption->setText(tr("低值阈值 %1").arg(Num(*y)));
        FThresholdCaption->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        FThresholdCaption->position->setAxes(FChart->xAxis, FChart->yAxis);
        // The caption sits 0.01 of the width from the left edge and at the threshold's value in
        // height, so it follows the line when the chart is zoomed. The type is set before the
        // coordinates, because changing it converts the coordinates already present.
        FThresholdCaption->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
        FThresholdCaption->position->setCoords(0.01, *y);
    }
    // Needed after a mere removal too, or the old line would stay on screen until the next repaint
    // of the plot.
    FChart->replot();
}

} // namespace tarn
