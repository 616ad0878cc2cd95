/*
 * Shows a chart content object as a QCustomPlot widget and handles zooming, panning, selection and
 * the cursor readout. A change in the content marks the chart dirty and queues one Rebuild, which
 * recreates the graphs from the series; code that needs current graphs sooner calls EnsureBuilt.
 * FGraphs holds the graphs by series position, where position 0, the axis labels, stays empty. The
 * selection is kept as a position together with a series pointer, so it can be found again after
 * positions shift. Horizontal coordinates are standard normal quantiles of the frequency, and the
 * top axis copies the range of the bottom one.
 */
#include "chart/TarnChart.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/ChartColors.h"
#include "chart/CurveLegend.h"
#include "chart/ProbabilityTicker.h"
#include "series/CurveDrawing.h"
#include "series/CurvePalette.h"

namespace tarn {

namespace {

const QColor PanelGradientStart(189, 209, 241);
const QColor PanelGradientEnd(226, 239, 254);
// Added to or taken from 100 in wheelEvent, so a step calls ZoomPercent with 102 or 98.
constexpr double ZoomStepPercent = 2.0; // one wheel step
constexpr int PointSize = 7;
constexpr int SquareSize = 8;

// A series without a colour of its own gets one from the series palette by its chart position, so
// that a document written by another program still draws distinguishable series.
QColor FallbackColor(int position) {
    // Position 1 takes the first palette entry, and positions beyond the palette start again from
    // the front. The lower limit of 0 keeps a position below 1 from wrapping to a huge unsigned
    // index.
    return ToQColor(SeriesPalette[std::size_t(std::max(position - 1, 0)) % SeriesPalette.size()]);
}

// In print the curves differ by their line too: a grey-scale copy of a report loses the colours.
// (Bands are dashed, so no curve is.)
const Qt::PenStyle PrintCurveStyles[] = {Qt::SolidLine, Qt::DashDotLine, Qt::DotLine, Qt::DashDotDotLine};

QColor SeriesQColor(const TChartSeries& series, int position) {
    return series.Color() == clDefault || series.Color() == clNone ? FallbackColor(position)
                                                                   : ToQColor(series.Color());
}

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

// Frequency labels beyond the 23 of the label series, for design work at the rare end (and their
// mirror at the other): the axis spans 0.01 % to 99.99 %.
const std::pair<double, const char*> ExtraFrequencyLabels[] = {
    {0.0001, "0.01"}, {0.0002, "0.02"}, {0.0005, "0.05"}, {0.9995, "99.95"}, {0.9999, "99.99"}};

// Long periods are shown as whole years and shorter ones with one decimal: P = 0.001 gives "1000",
// P = 0.3 gives "3.3".
QString ReturnPeriodText(double T) {
    return T >= 100 ? QString::number(T, 'f', 0) : QString::number(T, 'f', 1);
}

} // namespace

TTarnChart::TTarnChart(TTarnChartContent& content, QWidget* parent)
    : QCustomPlot(parent), FContent(&content) {
    setObjectName(QStringLiteral("chart"));
    setFocusPolicy(Qt::ClickFocus);
    SetUpAppearance();
    SetUpLegend();
    SetUpReturnPeriodAxis();

    // Points and curves are drawn against separate horizontal axes; both must show the same
    // frequencies, so the top axis always follows the bottom one.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { SyncTopAxis(); });

    // Range dragging and range zooming are not enabled here, because the wheel and middle-button
    // handlers below do both themselves.
    setInteractions(QCP::iSelectPlottables | QCP::iSelectAxes | QCP::iSelectOther);
    setSelectionTolerance(6);
    // In custom mode QCustomPlot draws the rectangle and reports it but does nothing with it,
    // which leaves ZoomToRect free to tell a zoom from an undo.
    setSelectionRectMode(QCP::srmCustom);
    selectionRect()->setPen(QPen(Qt::black, 1, Qt::DashDotLine));
    selectionRect()->setBrush(Qt::NoBrush);
    connect(selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { ZoomToRect(rect); });
    connect(this, &QCustomPlot::selectionChangedByUser, this, [this] { OnUserSelection(); });

    FLink = new QCPItemText(this);
    FLink->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    // Placed by fractions of the whole widget, so the text stays in the bottom right corner when
    // the window is resized. That corner lies outside the plotting area, hence no clipping to the
    // axis rectangle.
    FLink->position->setType(QCPItemPosition::ptViewportRatio);
    FLink->position->setCoords(0.995, 0.995);
    FLink->setClipToAxisRect(false);
    FLink->setSelectable(false);
    SetLink(tr("Tarn 水文频率分析"), QUrl());

    // The listener may run many times in a row, for example while a document is loaded. FDirty
    // lets the first change queue a rebuild and the later ones join it. The removal of the
    // selected series is handled at once and not in the queued call, because FSelectedSeries must
    // not be used after that.
    FListenerId = FContent->AddListener([this](const TChartChange& change) {
        if (change.Kind == TChartChangeKind::SeriesRemoved && change.Series == FSelectedSeries &&
            FSelection.Kind == TChartSelection::skSeries) {
            // A selection must never outlive its series: whoever holds it is told it is gone.
            FSelection = {};
            FSelectedSeries = nullptr;
            emit SelectionChanged(FSelection);
        }
        if (!FDirty) {
            FDirty = true;
            QMetaObject::invokeMethod(
                this, [this] { EnsureBuilt(); }, Qt::QueuedConnection);
        }
    });
    _DrawP3Axis();
    // Builds the first view directly. This also clears FDirty, so a rebuild queued during
    // construction finds nothing left to do.
    Rebuild();
}

// The listener captures this chart, so it has to be gone before the chart is. The content must
// still exist at this point and therefore has to outlive the chart.
TTarnChart::~TTarnChart() {
    FContent->RemoveListener(FListenerId);
}

void TTarnChart::ApplyBackground() {
    if (FPrintStyle) {
        setBackground(QBrush(Qt::white));
        return;
    }
    QLinearGradient gradient(0, 0, 0, 1);
    // In object mode the coordinates 0 to 1 span the filled area, so the gradient stretches with
    // the widget.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, PanelGradientStart);
    gradient.setColorAt(1, PanelGradientEnd);
    setBackground(QBrush(gradient));
}

void TTarnChart::SetUpAppearance() {
    ApplyBackground();

    plotLayout()->insertRow(0);
    FTitle = new QCPTextElement(this, tr("水文频率分析曲线图"), QFont(font().family(), 10, QFont::Bold));
    FTitle->setSelectable(true);
    FTitle->setSelectedFont(QFont(font().family(), 10, QFont::Bold));
    FTitle->setSelectedTextColor(QColor(0x20, 0x40, 0xC0));
    plotLayout()->addElement(0, 0, FTitle);

    xAxis->setLabel(tr("频率(%)"));
    yAxis->setLabel(tr("流量(m³/s)"));
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setSelectableParts(QCPAxis::spAxisLabel);
        axis->grid()->setPen(QPen(QColor(150, 160, 180), 0, Qt::DotLine));
        // On the frequency axis coordinate 0 is P = 50 %, which deserves no heavier line than the
        // other frequencies.
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }
    xAxis->setSubTicks(false);
    xAxis->setTickLengthIn(4);
    // The ticker keeps the axis to measure labels with its font and scale. Rebuild casts the
    // ticker of xAxis to a text ticker without a check, so a replacement must be of that kind too.
    xAxis->setTicker(QSharedPointer<TProbabilityTicker>::create(xAxis));
    yAxis2->setSelectableParts(QCPAxis::spNone);
}

const QList<int>& TTarnChart::ReturnPeriods() {
    static const QList<int> periods = {10000, 1000, 100, 50, 20, 10, 5, 2};
    return periods;
}

// The ticks are set here once, since they do not depend on the content; the ticks of the bottom
// axis are refilled by Rebuild.
void TTarnChart::SetUpReturnPeriodAxis() {
    // The top axis scales the observed series and carries the return-period scale T = 1/P, so that
    // a design frequency can be read in years without converting.
    xAxis2->setVisible(true);
    xAxis2->setSelectableParts(QCPAxis::spNone);
    xAxis2->setLabel(tr("重现期 T(年)"));
    xAxis2->setSubTicks(false);
    xAxis2->setTickLengthIn(4);
    xAxis2->setTickLengthOut(0);
    xAxis2->grid()->setVisible(false);
    // The list gives the order in which labels are kept when space is short. It has to contain the
    // same texts that the loop below produces, as a text missing from it ranks last.
    auto ticker = QSharedPointer<TProbabilityTicker>::create(
        xAxis2, QStringList{"100", "1000", "10", "2", "10000", "50", "5", "20"});
    for (int T : ReturnPeriods())
        ticker->addTick(StdNormalInv(1.0 / T), QString::number(T));
    xAxis2->setTicker(ticker);
}

void TTarnChart::SetUpLegend() {
    legend->setVisible(true);
    QFont legendFont = font();
    legendFont.setBold(true);
    legend->setFont(legendFont);
    legend->setSelectableParts(QCPLegend::spNone);
    legend->setBrush(QColor(255, 255, 255, 200));
    legend->setBorderPen(QPen(QColor(120, 120, 120), 0, Qt::DotLine));
    legend->setRowSpacing(5);
    // Free placement makes the inset layout use the rectangle that PlaceLegend sets; inset 0 is
    // the legend.
    axisRect()->insetLayout()->setInsetPlacement(0, QCPLayoutInset::ipFree);
}

// The first pass gives the plotting area and the legend their sizes, PlaceLegend computes a
// position from them, and the second pass applies it. The second pass also lets the tick labels be
// thinned out with the pixel scale of the current size.
void TTarnChart::updateLayout() {
    QCustomPlot::updateLayout();
    PlaceLegend();
    QCustomPlot::updateLayout();
}

void TTarnChart::PlaceLegend() {
    // The legend sits at 80 % of the width and 15 % of the height of the plotting area, moved left
    // as far as needed to stay whole inside it.
    // Positions are fractions of the inset layout's rectangle, which lies inside the plotting area.
    const QRect area = axisRect()->insetLayout()->rect();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // The size the first layout pass gave the legend (its size does not depend on where it sits);
    // the size hint alone leaves out part of its frame.
    const QSize size =
        legend->outerRect().width() > 0 ? legend->outerRect().size() : legend->minimumOuterSizeHint();
    double left = 0.8;
    // The largest left fraction that still leaves 4 pixels free. With an area 600 wide and a
    // legend 150 wide it is 446 / 600 = 0.743, so the legend moves from 0.8 to 0.743. A legend
    // wider than the area makes this negative, and the limit below puts it at the left edge.
    const double room = double(area.width() - size.width() - 4) / area.width();
    left = std::max(0.0, std::min(left, room));
    // A width and height of 0 make the layout fall back to the legend's minimum size.
    axisRect()->insetLayout()->setInsetRect(0, QRectF(left, 0.15, 0, 0));
}

void TTarnChart::_DrawP3Axis() {
    if (TAxisLabelSeries* labels = FContent->AxisLabelSeries())
        labels->DrawP3Axis();
}

// The series lives in the content, and this widget only passes the call on. The new series has no
// graph until Rebuild has run; GraphsOf makes sure of that for its callers.
TSourcePointSeries* TTarnChart::AddSourceSeries(const TSourceSeries& source) {
    return FContent->AddSourceSeries(source);
}

TCustomMatchLineSeries* TTarnChart::AddMatchLineSeries(TMatchLineType type, double Ex, double Cv,
                                                       double Cs_Cv) {
    return FContent->AddMatchLineSeries(type, Ex, Cv, Cs_Cv);
}

QString TTarnChart::TitleText() const {
    return ToQString(FContent->Title());
}
// The text goes to the content and not to FTitle, which Rebuild fills from there. A text set on
// FTitle directly would be lost at the next rebuild.
void TTarnChart::SetTitleText(const QString& text) {
    FContent->SetTitle(text.toStdString());
}
QColor TTarnChart::TitleColor() const {
    return ToQColor(FContent->TitleFontColor());
}
void TTarnChart::SetTitleColor(const QColor& color) {
    FContent->SetTitleFontColor(FromQColor(color));
}

// ------------------------------------------------------------------------------------ drawing

void TTarnChart::EnsureBuilt() {
    if (FDirty)
        Rebuild();
}

// Recreates the graphs from scratch and then puts back what does not come from the content: line
// styles, selection and, unless the user has zoomed, the fitted axes. Graph pointers obtained
// earlier are invalid afterwards.
void TTarnChart::Rebuild() {
    // Reset first, so that a change reported while rebuilding queues another rebuild and is not
    // lost.
    FDirty = false;
    clearGraphs();
    // Must follow clearGraphs directly: the old lists point to deleted graphs.
    FGraphs.assign(FContent->SeriesCount(), {});

    // Axis labels from the label series at position 0.
    auto ticker = qSharedPointerCast<QCPAxisTickerText>(xAxis->ticker());
    ticker->clear();
    if (const TAxisLabelSeries* labels = FContent->AxisLabelSeries())
        for (std::size_t i = 0; i < labels->Count(); ++i)
            ticker->addTick(labels->XValues()[i], ToQString(labels->Labels()[i]));
    for (const auto& [p, text] : ExtraFrequencyLabels)
        ticker->addTick(StdNormalInv(p), QString::fromLatin1(text));
    // clearGraphs leaves items alone, so the year labels are removed one by one. Clearing the
    // items as a whole would delete FLink as well.
    for (QCPItemText* label : std::as_const(FSurveyLabels))
        removeItem(label);
    FSurveyLabels.clear();

    // Counts the curves alone, hidden ones included, so hiding a curve does not change the printed
    // line style of the others.
    int curveOrdinal = 0;
    for (std::size_t p = 1; p < FContent->SeriesCount(); ++p) {
        const TChartSeries& series = *FContent->Series(p);
        const QColor color = SeriesQColor(series, int(p));
        QList<QCPGraph*>& graphs = FGraphs[p];
        if (series.Kind() == TSeriesKind::SourcePoints) {
            const auto& points = static_cast<const TSourcePointSeries&>(series);
            // A graph has one marker style, so a series needs two graphs: one for ordinary points
            // and one for those with the rectangle style.
            QCPGraph* circles = addGraph(xAxis2, yAxis);
            QCPGraph* squares = addGraph(xAxis2, yAxis);
            for (QCPGraph* g : {circles, squares}) {
                g->setLineStyle(QCPGraph::lsNone);
                g->setPen(QPen(color));
                g->setSelectable(QCP::stWhole);
                g->selectionDecorator()->setScatterStyle(
                    QCPScatterStyle(g == circles ? QCPScatterStyle::ssCircle : QCPScatterStyle::ssSquare,
                                    QPen(QColor(0x20, 0x40, 0xC0), 2), QBrush(color),
                                    g == circles ? PointSize + 2 : SquareSize + 2),
                    QCPScatterStyle::spAll);
            }
            circles->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(color.darker(140)),
                                                     QBrush(color), PointSize));
            squares->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(color.darker(140)),
                                                     QBrush(color), SquareSize));
            for (std::size_t i = 0; i < points.Count(); ++i) {
                QCPGraph* g = points.PointStyle(i) == TPointStyle::Rectangle ? squares : circles;
                // QCPGraph keeps its data sorted by x and the points are split over two graphs, so
                // an index into a graph is not an index into the series. PointAt searches the
                // series for this reason.
                g->addData(points.XValues()[i], points.YValues()[i]);
            }
            squares->removeFromLegend();
            // The circles come first because the legend entry below belongs to the first graph of
            // the list, even if the series consists of squares alone.
            graphs = {circles, squares};
            if (series.Visible())
                AddSurveyLabels(points, color);
        } else if (series.Kind() == TSeriesKind::MatchLine) {
            QCPGraph* line = addGraph(xAxis, yAxis);
            line->setPen(QPen(color, 2));
            // ApplyLineStyles recognises curves by this property and leaves graphs without it as
            // they are.
            line->setProperty("curveOrdinal", curveOrdinal++);
            line->setSelectable(QCP::stWhole);
            // A selected curve is drawn wider with a light halo; handles on a dense line would hide it.
            line->selectionDecorator()->setPen(QPen(color.lighter(130), 4));
            // Drawn from a dense grid over the whole axis, so the line is smooth from 0.01 % to 99.99 %;
            // the series keeps its tabulated points for documents and lookups.
            const auto& curve = static_cast<const TCustomMatchLineSeries&>(series);
            const TCurveDrawing drawing = DrawCurve(curve);
            QVector<double> xs, ys;
            for (const TCurvePoint& point : drawing.Points) {
                xs.append(point.X);
                ys.append(point.Xp);
            }
            // The points are declared sorted, so DrawCurve has to deliver them in ascending X.
            line->setData(xs, ys, true);
            graphs = {line};
            // Cuts and bands are not entered in FGraphs, so the visibility set further down does
            // not reach them. They are simply not created for a hidden curve.
            if (series.Visible() && !drawing.Cuts.empty())
                AddCurveCuts(drawing.Cuts, color);
            if (series.Visible())
                AddConfidenceBand(curve, color);
        }
        if (graphs.isEmpty())
            continue;
        QString title = series.Kind() == TSeriesKind::MatchLine
                            ? CurveLegendText(static_cast<const TCustomMatchLineSeries&>(series))
                            : ToQString(series.Title()).trimmed();
        // A title of blanks alone is empty after trimming and is replaced by the series name too.
        if (title.isEmpty())
            title = ToQString(series.Name());
        for (QCPGraph* g : graphs) {
            g->setName(title);
            g->setVisible(series.Visible());
        }
        if (!series.Visible())
            graphs.first()->removeFromLegend();
        else if (QCPPlottableLegendItem* item = legend->itemWithPlottable(graphs.first()))
            item->setTextColor(color);
    }

    // An empty legend would be an empty box.
    legend->setVisible(FLegendWanted && legend->itemCount() > 0);
    FTitle->setText(TitleText());
    FTitle->setTextColor(TitleColor());
    // A selected series keeps its selection through redraws, at whatever position it has now.
    bool lostSelection = false;
    if (FSelection.Kind == TChartSelection::skSeries) {
        FSelection.SeriesIndex = FContent->IndexOf(FSelectedSeries);
        if (FSelection.SeriesIndex < 1) {
            FSelection = {};
            FSelectedSeries = nullptr;
            // Only noted here. The signal goes out at the very end, when graphs, axes and
            // selection agree again, because a receiver may call back into the chart.
            lostSelection = true;
        }
    }
    // The graphs are new and have neither print style nor highlight, so both are applied again.
    ApplyLineStyles();
    ApplySelectionToPlot();
    // A view that the user has zoomed or panned survives changes of the content until UndoZoom
    // resets the flag.
    if (!FZoomed)
        FitAxes();
    replot(QCustomPlot::rpQueuedReplot);
    if (lostSelection)
        emit SelectionChanged(FSelection);
}

void TTarnChart::AddCurveCuts(const std::vector<TCurvePoint>& cuts, const QColor& color) {
    // Where a curve reaches a value that cannot exist (below 0) it stops, and a bar across its end says
    // so: a line that simply ended could be read as running off the chart.
    QCPGraph* g = addGraph(xAxis, yAxis);
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssPlus, QPen(color, 2), Qt::NoBrush, 12));
    g->setSelectable(QCP::stNone);
    for (const TCurvePoint& cut : cuts)
        g->addData(cut.X, cut.Xp);
    g->removeFromLegend();
    g->setProperty("curveCut", true);
}

void TTarnChart::AddConfidenceBand(const TCustomMatchLineSeries& curve, const QColor& color) {
    // A band the curve has moved away from, while the window computes it again, is drawn faint and
    // without a legend line: it shows where the band was, and names nothing.
    const bool stale = !curve.CurrentBand() && curve.StaleBand();
    const TBandDrawing band = DrawBand(curve, stale);
    // Nothing to draw: without this check two empty graphs would be added, and a current band
    // would still get a legend line.
    if (band.Lower.empty() && band.Upper.empty())
        return;
    QColor pen = color;
    if (stale)
        pen.setAlphaF(0.3);
    // Two dashed lines in the curve's colour, beneath the curves' selection; the legend names the band
    // once, under its curve, so a printed chart says what the dashed lines are.
    for (const std::vector<TCurvePoint>* limit : {&band.Lower, &band.Upper}) {
        QVector<double> xs, ys;
        for (const TCurvePoint& point : *limit) {
            xs.append(point.X);
            ys.append(point.Xp);
        }
        QCPGraph* g = addGraph(xAxis, yAxis);
        g->setPen(QPen(pen, 1.5, Qt::DashLine));
        g->setSelectable(QCP::stNone);
        g->setData(xs, ys, true);
        // Read by FitAxes, which leaves these graphs out of the scale.
        g->setProperty("confidenceBand", true);
        g->setProperty("staleBand", stale);
        // Of the two limits the upper one carries the legend entry; the lower one and both limits
        // of a stale band are taken out of the legend.
        if (limit == &band.Upper && curve.CurrentBand()) {
            g->setName(BandLegendText(*curve.CurrentBand()));
            if (QCPPlottableLegendItem* item = legend->itemWithPlottable(g))
                item->setTextColor(color);
        } else {
            g->removeFromLegend();
        }
    }
}

// Starts from the drawing range and the label positions, widens that to the visible graphs and
// adds margins. Values running from 0 to 2000 give an axis from 0 to 2100; the lower end gets no
// margin, so the axis stands on 0 unless a value is negative.
void TTarnChart::FitAxes() {
    // The probability axis covers at least 0.01 % to 99.99 % (and every label), the value axis 0.
    double xMin = StdNormalInv(DrawingMinFrequency), xMax = StdNormalInv(DrawingMaxFrequency), yMin = 0,
           yMax = 0;
    if (const TAxisLabelSeries* labels = FContent->AxisLabelSeries())
        for (double x : labels->XValues()) {
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
        }
    bool foundRange = false;
    for (int i = 0; i < graphCount(); ++i) {
        QCPGraph* g = graph(i);
        // A confidence band does not rescale the chart when it is turned on: the axes are those of the
        // points and curves, and the band's extreme limits may run beyond them.
        if (!g->visible() || g->dataCount() == 0 || g->property("confidenceBand").toBool())
            continue;
        const QCPRange keys = g->getKeyRange(foundRange);
        const QCPRange values = g->getValueRange(foundRange);
        // The flag was set last by getValueRange: a graph without a usable value has no extent to
        // add.
        if (!foundRange)
            continue;
        xMin = std::min(xMin, keys.lower);
        xMax = std::max(xMax, keys.upper);
        yMin = std::min(yMin, values.lower);
        yMax = std::max(yMax, values.upper);
    }
    // With no values both ends are 0, which would be an axis of no height. It becomes 0 to 1, and
    // 1.05 with the margin.
    if (yMax <= yMin)
        yMax = yMin + 1;
    const double xPad = (xMax - xMin) * 0.02;
    xAxis->setRange(xMin - xPad, xMax + xPad);
    yAxis->setRange(yMin, yMax + (yMax - yMin) * 0.05);
    SyncTopAxis();
}

// Points and year labels are drawn against the top axis and curves against the bottom one, so
// differing ranges would shift the points away from their curve.
void TTarnChart::SyncTopAxis() {
    xAxis2->setRange(xAxis->range());
}

// A pending rebuild is carried out first, which needs the const_cast. The pointers returned are
// valid until the next Rebuild. Position 0 and positions out of range give an empty list.
QList<QCPGraph*> TTarnChart::GraphsOf(int position) const {
    const_cast<TTarnChart*>(this)->EnsureBuilt();
    if (position < 0 || std::size_t(position) >= FGraphs.size())
        return {};
    return FGraphs[std::size_t(position)];
}

// Returns -1 for a plottable that is not in FGraphs, such as a band limit or a curve's end mark.
int TTarnChart::PositionOf(const QCPAbstractPlottable* plottable) const {
    for (std::size_t p = 0; p < FGraphs.size(); ++p)
        for (const QCPGraph* g : FGraphs[p])
            if (g == plottable)
                return int(p);
    return -1;
}

// ------------------------------------------------------------------------------------ zoom

void TTarnChart::ZoomPercent(double percent) {
    // Zero would divide by zero below, and a negative value would turn the axes around.
    if (percent <= 0)
        return;
    FZoomed = true;
    // The factor scales the visible span and so is the inverse of the magnification: 110 % gives
    // 0.909, and a span of 10 units shrinks to 9.09 about its centre.
    const double factor = 100.0 / percent;
    xAxis->scaleRange(factor, xAxis->range().center());
    yAxis->scaleRange(factor, yAxis->range().center());
    replot();
}

void TTarnChart::UndoZoom() {
    // Reset before EnsureBuilt so that a pending rebuild fits the axes as well. FitAxes is still
    // called afterwards, because EnsureBuilt does nothing when the chart is up to date.
    FZoomed = false;
    EnsureBuilt();
    FitAxes();
    replot();
}

// The rectangle no longer tells in which direction it was drawn, so the ends recorded by the mouse
// handlers decide. A drag from (200, 100) to (150, 180) goes down but also to the left, and
// therefore undoes the zoom.
void TTarnChart::ZoomToRect(const QRect& rect) {
    // Dragging towards the bottom right zooms into the rectangle; any other direction undoes the zoom.
    if (FDragStart.x() > FDragEnd.x() || FDragStart.y() > FDragEnd.y()) {
        UndoZoom();
        return;
    }
    // A rectangle less than 3 pixels wide or high is ignored, since it would magnify a jitter of
    // the hand enormously.
    const QRect r = rect.normalized();
    if (r.width() < 3 || r.height() < 3)
        return;
    FZoomed = true;
    axisRect()->zoom(QRectF(r), {xAxis, yAxis});
    SyncTopAxis();
    replot();
}

// ------------------------------------------------------------------------------------ selection

TChartSelection TTarnChart::SelectionFromPlot() const {
    // Reduces what QCustomPlot has marked to one thing, in a fixed order: a series, then the
    // title, then an axis label. If nothing matches, the default selection is returned.
    TChartSelection result;
    for (QCPAbstractPlottable* p : selectedPlottables()) {
        const int position = PositionOf(p);
        if (position > 0) {
            result.Kind = TChartSelection::skSeries;
            result.SeriesIndex = position;
            return result;
        }
    }
    if (FTitle->selected()) {
        result.Kind = TChartSelection::skTitle;
        return result;
    }
    for (QCPAxis* axis : {xAxis, yAxis})
        if (axis->selectedParts().testFlag(QCPAxis::spAxisLabel)) {
            result.Kind = TChartSelection::skAxisTitle;
            result.Axis = axis;
            return result;
        }
    return result;
}

// Takes over the selection made by the user, narrows it to one thing and writes it back to the
// plot. Writing it back does not lead here again, because QCustomPlot sends selectionChangedByUser
// for user actions alone.
void TTarnChart::OnUserSelection() {
    FSelection = SelectionFromPlot();
    FSelectedSeries = FSelection.Kind == TChartSelection::skSeries
                          ? FContent->Series(std::size_t(FSelection.SeriesIndex))
                          : nullptr;
    // One click selects one thing: the whole series (both of its graphs) and nothing else.
    ApplySelectionToPlot();
    replot();
    emit SelectionChanged(FSelection);
}

// Brings the highlighting in line with FSelection and also switches off what is no longer
// selected. With FSelectionShown off nothing is highlighted, though FSelection itself is kept.
void TTarnChart::ApplySelectionToPlot() {
    for (std::size_t p = 0; p < FGraphs.size(); ++p) {
        const bool on = FSelectionShown && FSelection.Kind == TChartSelection::skSeries &&
                        int(p) == FSelection.SeriesIndex;
        for (QCPGraph* g : FGraphs[p])
            g->setSelection(on ? QCPDataSelection(g->data()->dataRange()) : QCPDataSelection());
    }
    FTitle->setSelected(FSelectionShown && FSelection.Kind == TChartSelection::skTitle);
    for (QCPAxis* axis : {xAxis, yAxis})
        axis->setSelectedParts(FSelectionShown && FSelection.Kind == TChartSelection::skAxisTitle &&
                                       FSelection.Axis == axis
                                   ? QCPAxis::spAxisLabel
                                   : QCPAxis::spNone);
}

// Sets the selection from code. A series position below 1 or beyond the last series becomes no
// selection. SelectionChanged is not sent for the new selection, so a receiver of that signal can
// call this without a loop; ClearSelection sends it itself.
void TTarnChart::Select(const TChartSelection& selection) {
    EnsureBuilt();
    FSelection = selection;
    if (FSelection.Kind == TChartSelection::skSeries &&
        (FSelection.SeriesIndex < 1 || std::size_t(FSelection.SeriesIndex) >= FContent->SeriesCount()))
        FSelection = {};
    FSelectedSeries = FSelection.Kind == TChartSelection::skSeries
                          ? FContent->Series(std::size_t(FSelection.SeriesIndex))
                          : nullptr;
    ApplySelectionToPlot();
    replot(QCustomPlot::rpQueuedReplot);
}

void TTarnChart::ClearSelection() {
    Select({});
    emit SelectionChanged(FSelection);
}

// Asks the content whether the pointer is still one of its series before handing it out, so a
// series that has been removed yields null.
TChartSeries* TTarnChart::SelectedSeries() const {
    if (FSelection.Kind != TChartSelection::skSeries || FContent->IndexOf(FSelectedSeries) < 1)
        return nullptr;
    return FSelectedSeries;
}

// ------------------------------------------------------------------------------------ link

void TTarnChart::SetLink(const QString& text, const QUrl& address) {
    // An empty address makes the text a plain caption: grey, not underlined, and IsOverLink
    // ignores it.
    FLinkAddress = address;
    FLink->setText(text);
    QFont f = font();
    // One point smaller than the widget font but at least 7. A font set in pixels reports a point
    // size of -1 and so ends up at 7 as well.
    f.setPointSize(std::max(7, f.pointSize() - 1));
    f.setUnderline(!address.isEmpty());
    FLink->setFont(f);
    FLink->setColor(address.isEmpty() ? QColor(90, 90, 110) : QColor(0x10, 0x30, 0xC0));
    replot(QCustomPlot::rpQueuedReplot);
}

bool TTarnChart::IsOverLink(const QPoint& pos) const {
    if (FLinkAddress.isEmpty())
        return false;
    // The text ends at the anchor, right-bottom aligned.
    const QPointF anchor = FLink->position->pixelPosition();
    // The box is built up and to the left from the anchor: for a text of 100 by 12 pixels without
    // padding and an anchor at (800, 600) it runs from (700, 588) to (800, 600).
    const QSizeF size = QFontMetricsF(FLink->font()).size(0, FLink->text());
    const QMarginsF pad = FLink->padding();
    const QRectF box(
        anchor - QPointF(size.width() + pad.left() + pad.right(), size.height() + pad.top() + pad.bottom()),
        anchor);
    return box.contains(pos);
}

// ------------------------------------------------------------------------------------ input

void TTarnChart::wheelEvent(QWheelEvent* event) {
    // A wheel notch counts 120, so 240 gives two steps. Fine-grained devices send less, for
    // example 40, which divides to 0; the sign then decides, so such an event still moves one
    // step. Purely horizontal scrolling gives 0.
    const int steps = event->angleDelta().y() / 120;
    const int count = steps == 0 ? (event->angleDelta().y() > 0   ? 1
                                    : event->angleDelta().y() < 0 ? -1
                                                                  : 0)
                                 : steps;
    // The steps multiply: three notches up magnify by 1.02 three times, about 1.061. One up and
    // one down do not cancel exactly, since 1.02 times 0.98 is 0.9996.
    for (int i = 0; i < std::abs(count); ++i)
        ZoomPercent(count > 0 ? 100.0 + ZoomStepPercent : 100.0 - ZoomStepPercent);
    event->accept();
}

void TTarnChart::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        ClearSelection();
        event->accept();
        return;
    }
    QCustomPlot::keyPressEvent(event);
}

void TTarnChart::mousePressEvent(QMouseEvent* event) {
    // The base class tests the click against the graphs, so these must match the content before it
    // does.
    EnsureBuilt();
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::MiddleButton) {
        FPanning = true;
        FPanLast = event->pos();
        // Panning counts as a zoom, so that a rebuild does not put the axes back to the fitted
        // range.
        FZoomed = true;
        event->accept();
        return;
    }
    // Other buttons end here, so the base class starts neither a selection nor a zoom rectangle
    // with them.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // Checked before the base class sees the press, so a click on the link does not change the
    // selection as well.
    if (IsOverLink(event->pos())) {
        emit LinkClicked(FLinkAddress);
        // LinkClicked is sent for each scheme, but only http and https addresses are opened from
        // here.
        const QString scheme = FLinkAddress.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            QDesktopServices::openUrl(FLinkAddress);
        event->accept();
        return;
    }
    FDragStart = FDragEnd = event->pos();
    QCustomPlot::mousePressEvent(event);
}

void TTarnChart::mouseMoveEvent(QMouseEvent* event) {
    if (FPanning) {
        const QPoint delta = event->pos() - FPanLast;
        FPanLast = event->pos();
        // The difference of the two conversions turns a pixel distance into axis units. On an axis
        // of 6 units over 600 pixels a move of 50 pixels gives 0.5, and the range moves back by
        // 0.5, so the drawing follows the pointer.
        xAxis->setRange(xAxis->range() - (xAxis->pixelToCoord(delta.x()) - xAxis->pixelToCoord(0)));
        yAxis->setRange(yAxis->range() - (yAxis->pixelToCoord(delta.y()) - yAxis->pixelToCoord(0)));
        replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    setCursor(IsOverLink(event->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Points show their tooltip while no button is held, so it does not cover a rectangle being
    // drawn.
    if (event->buttons() == Qt::NoButton) {
        const TPointHit hit = PointAt(event->position());
        if (hit)
            QToolTip::showText(event->globalPosition().toPoint(), PointToolTip(hit), this);
        else
            QToolTip::hideText();
    }
    emit CursorMoved(ReadoutAt(event->position()));
    FDragEnd = event->pos();
    QCustomPlot::mouseMoveEvent(event);
}

void TTarnChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        FPanning = false;
        return;
    }
    // Must be set before the base class call, which finishes the rectangle and through it runs
    // ZoomToRect.
    FDragEnd = event->pos();
    QCustomPlot::mouseReleaseEvent(event);
}

void TTarnChart::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(tr("放大(&I)"), this, [this] { ZoomPercent(110); });
    // 100 / 1.1 gives a scale factor of 1.1, the exact inverse of the entry above, so zooming in
    // and then out restores the span. 90 would not.
    menu.addAction(tr("缩小(&O)"), this, [this] { ZoomPercent(100.0 / 1.1); });
    menu.addAction(tr("撤销缩放(&U)"), this, [this] { UndoZoom(); });
    menu.addSeparator();
    QAction* showLegend = menu.addAction(tr("显示图例(&L)"));
    showLegend->setCheckable(true);
    showLegend->setChecked(FLegendWanted);
    // Connected after setChecked, so that setting the initial state does not already call
    // SetLegendWanted.
    connect(showLegend, &QAction::toggled, this, [this](bool on) { SetLegendWanted(on); });
    menu.exec(event->globalPos());
}

void TTarnChart::leaveEvent(QEvent* event) {
    // Sends the same empty readout that ReadoutAt gives outside the plotting area, so a display
    // does not keep the last values.
    emit CursorMoved(TCursorReadout{});
    QCustomPlot::leaveEvent(event);
}

// ------------------------------------------------------------------------------------ look

void TTarnChart::SetLegendWanted(bool wanted) {
    // Keeps the user's wish apart from the visible state: a legend without entries stays hidden,
    // and Rebuild shows it once there are some.
    FLegendWanted = wanted;
    legend->setVisible(FLegendWanted && legend->itemCount() > 0);
    replot();
}

QString TTarnChart::BandLegendText(const TConfidenceBand& band) {
    // Four significant digits without trailing zeros: a level of 0.95 gives "95" and 0.995 gives
    // "99.5".
    const QString level = QString::number(band.Level() * 100, 'g', 4);
    return band.Method() == TBandMethod::Analytic ? tr("%1 % 置信区间，解析法").arg(level)
                                                  : tr("%1 % 置信区间，自助法").arg(level);
}

// Called after a rebuild and when the print style changes. In print the fifth curve starts again
// with the first style; on screen the solid line is set explicitly, which undoes the print style.
void TTarnChart::ApplyLineStyles() {
    for (int i = 0; i < graphCount(); ++i) {
        QCPGraph* g = graph(i);
        const QVariant ordinal = g->property("curveOrdinal");
        if (!ordinal.isValid())
            continue;
        QPen pen = g->pen();
        pen.setStyle(FPrintStyle ? PrintCurveStyles[ordinal.toInt() % int(std::size(PrintCurveStyles))]
                                 : Qt::SolidLine);
        g->setPen(pen);
    }
}

// Changes the look of the existing graphs without a rebuild. The style is remembered in
// FPrintStyle, so graphs created later get it too.
void TTarnChart::SetPrintStyle(bool printStyle, bool showLink) {
    FPrintStyle = printStyle;
    FShowLink = showLink;
    ApplyBackground();
    ApplyLineStyles();
    legend->setBrush(printStyle ? QBrush(Qt::white) : QBrush(QColor(255, 255, 255, 200)));
    FLink->setVisible(showLink);
    replot(QCustomPlot::rpQueuedReplot);
}

// Hides or shows the highlighting, for example for a picture of the chart. The selection stays as
// it is and no signal is sent for it.
void TTarnChart::SetSelectionShown(bool shown) {
    FSelectionShown = shown;
    EnsureBuilt();
    ApplySelectionToPlot();
    replot(QCustomPlot::rpQueuedReplot);
}

// ------------------------------------------------------------------------------------ points and cursor

void TTarnChart::AddSurveyLabels(const TSourcePointSeries& points, const QColor& color) {
    // Surveyed historical floods carry their year beside the square: the reader of a report needs
    // to know which flood is which.
    for (std::size_t i = 0; i < points.Count(); ++i) {
        if (points.PointStyle(i) != TPointStyle::Rectangle || points.Labels()[i].empty())
            continue;
        auto* text = new QCPItemText(this);
        // The label must use the axes of its point, the top axis included, to stay beside it when
        // zooming.
        text->position->setAxes(xAxis2, yAxis);
        text->position->setType(QCPItemPosition::ptPlotCoords);
        text->position->setCoords(points.XValues()[i], points.YValues()[i]);
        text->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        // Starts the text beside and above the square: with a size of 8 this is 7 pixels on the
        // left and 4 below.
        text->setPadding(QMargins(SquareSize / 2 + 3, 0, 0, SquareSize / 2));
        text->setText(ToQString(points.Labels()[i]));
        text->setColor(color.darker(130));
        text->setSelectable(false);
        text->setClipToAxisRect(true);
        FSurveyLabels.append(text);
    }
}

// Finds the nearest point of the visible point series within the tolerance, measured in pixels.
// The best distance starts at the tolerance and may be equalled, so a point exactly at the limit
// counts, and of two equally near points the later one wins. Without a match the default hit is
// returned, which tests as false.
TPointHit TTarnChart::PointAt(const QPointF& pixel, double tolerance) const {
    TPointHit best;
    double bestDistance = tolerance;
    // Both limits are needed: while a rebuild is pending, the content may have more or fewer
    // series than are drawn.
    for (std::size_t p = 1; p < FContent->SeriesCount() && p < FGraphs.size(); ++p) {
        const TChartSeries& series = *FContent->Series(p);
        if (series.Kind() != TSeriesKind::SourcePoints || !series.Visible())
            continue;
        for (std::size_t i = 0; i < series.Count(); ++i) {
            const QPointF at(xAxis2->coordToPixel(series.XValues()[i]),
                             yAxis->coordToPixel(series.YValues()[i]));
            const double distance = std::hypot(at.x() - pixel.x(), at.y() - pixel.y());
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = {int(p), int(i)};
            }
        }
    }
    return best;
}

QString TTarnChart::PointToolTip(const TPointHit& hit) const {
    // The hit may be older than the last change of the content, so position, kind and index are
    // checked again before they are used.
    if (!hit || std::size_t(hit.Position) >= FContent->SeriesCount())
        return {};
    const TChartSeries* series = FContent->Series(std::size_t(hit.Position));
    if (series->Kind() != TSeriesKind::SourcePoints || std::size_t(hit.Index) >= series->Count())
        return {};
    const auto& points = static_cast<const TSourcePointSeries&>(*series);
    const std::size_t i = std::size_t(hit.Index);
    // The period is the inverse of the point's frequency: P = 0.02 gives T = 50 years.
    const double P = points.PValues()[i];
    QString text;
    if (!points.Labels()[i].empty())
        text += QStringLiteral("%1\n").arg(ToQString(points.Labels()[i]));
    text += tr("值: %1\nP: %2%\nT: %3年")
                .arg(FormatSignificant(points.YValues()[i], 6), FormatDecimals(P * 100, 2, 4),
                     ReturnPeriodText(1 / P));
    if (points.PointStyle(i) == TPointStyle::Rectangle)
        text += tr("\n历史特大洪水(第%1组)").arg(int(points.ExtreamGroupValues()[i]));
    return text;
}

// Collects what is known at the cursor: frequency and return period, and with a selected series
// also the curve's value or the nearest point. Outside the plotting area the readout stays empty.
TCursorReadout TTarnChart::ReadoutAt(const QPointF& pixel) const {
    TCursorReadout readout;
    if (!axisRect()->rect().contains(pixel.toPoint()))
        return readout;
    // Undoes the scale of the axis: coordinate 0 gives P = 0.5 and T = 2 years.
    const double P = StdNormalCDF(xAxis->pixelToCoord(pixel.x()));
    // Far out the computed frequency can round to 0 or 1. Written as a negation, the test also
    // turns away NaN, for which each comparison is false.
    if (!(P > 0 && P < 1))
        return readout;
    readout.Inside = true;
    readout.P = P;
    readout.T = 1 / P;
    const TChartSeries* selected = SelectedSeries();
    if (selected && selected->Kind() == TSeriesKind::MatchLine) {
        const auto& curve = static_cast<const TCustomMatchLineSeries&>(*selected);
        try {
            const double xp = curve.P2Xp(P, curve.Ex(), curve.Cv(), curve.Cs_Cv());
            // An infinite, undefined or absurdly large value is treated like a failed computation:
            // HasXp stays false, while P and T remain valid.
            if (std::isfinite(xp) && std::abs(xp) < 1e30) {
                readout.HasXp = true;
                readout.Xp = xp;
            }
        } catch (const std::exception&) {
            // no design value at this frequency
        }
    } else if (selected && selected->Kind() == TSeriesKind::SourcePoints && selected->Count() > 0) {
        const auto& points = static_cast<const TSourcePointSeries&>(*selected);
        // Unlike PointAt this search has no distance limit, so a selected series yields its
        // nearest point however far the cursor is. The count was checked above, so index 0 is a
        // valid start.
        std::size_t nearest = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < points.Count(); ++i) {
            const double d = std::hypot(xAxis2->coordToPixel(points.XValues()[i]) - pixel.x(),
                                        yAxis->coordToPixel(points.YValues()[i]) - pixel.y());
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        readout.HasPoint = true;
        readout.PointLabel = ToQString(points.Labels()[nearest]);
        readout.PointValue = points.YValues()[nearest];
        readout.PointP = points.PValues()[nearest];
    }
    return readout;
}

} // namespace tarn
