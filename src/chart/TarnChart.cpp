#include "chart/TarnChart.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/ChartColors.h"
#include "chart/ProbabilityTicker.h"

namespace tarn {

namespace {

const QColor PanelGradientStart(189, 209, 241);
const QColor PanelGradientEnd(226, 239, 254);
constexpr double ZoomStepPercent = 2.0;  // one wheel step
constexpr int PointSize = 7;
constexpr int SquareSize = 8;

// A series without a colour of its own gets one from this list by its chart position, so that
// a document written by another program still draws distinguishable series.
QColor FallbackColor(int position)
{
    static const QColor colors[] = {QColor(0xD0, 0x20, 0x20), QColor(0x20, 0x80, 0x20), QColor(0x20, 0x40, 0xC0),
                                    QColor(0xC0, 0x80, 0x00), QColor(0x80, 0x20, 0x80), QColor(0x00, 0x80, 0x80)};
    return colors[std::size_t(position) % std::size(colors)];
}

QColor SeriesQColor(const TChartSeries& series, int position)
{
    return series.Color() == clDefault || series.Color() == clNone ? FallbackColor(position)
                                                                    : ToQColor(series.Color());
}

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

} // namespace

TTarnChart::TTarnChart(QWidget* parent)
    : QCustomPlot(parent)
    , FContent(std::make_unique<TTarnChartContent>())
{
    setObjectName(QStringLiteral("chart"));
    setFocusPolicy(Qt::ClickFocus);
    SetUpAppearance();
    SetUpLegend();

    // Points and curves are drawn against separate horizontal axes; both must show the same
    // frequencies, so the top axis always follows the bottom one.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { SyncTopAxis(); });

    setInteractions(QCP::iSelectPlottables | QCP::iSelectAxes | QCP::iSelectOther);
    setSelectionTolerance(6);
    setSelectionRectMode(QCP::srmCustom);
    selectionRect()->setPen(QPen(Qt::black, 1, Qt::DashDotLine));
    selectionRect()->setBrush(Qt::NoBrush);
    connect(selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { ZoomToRect(rect); });
    connect(this, &QCustomPlot::selectionChangedByUser, this, [this] { OnUserSelection(); });
    connect(this, &QCustomPlot::beforeReplot, this, [this] { PlaceLegend(); });

    FLink = new QCPItemText(this);
    FLink->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    FLink->position->setType(QCPItemPosition::ptViewportRatio);
    FLink->position->setCoords(0.995, 0.995);
    FLink->setClipToAxisRect(false);
    FLink->setSelectable(false);
    SetLink(QStringLiteral("Tarn 水文频率分析"), QUrl());

    FListenerId = FContent->AddListener([this](const TChartChange& change) {
        if (change.Kind == TChartChangeKind::SeriesRemoved && change.Series == FSelectedSeries
            && FSelection.Kind == TChartSelection::skSeries) {
            // A selection must never outlive its series: whoever holds it is told it is gone.
            FSelection = {};
            FSelectedSeries = nullptr;
            emit SelectionChanged(FSelection);
        }
        if (!FDirty) {
            FDirty = true;
            QMetaObject::invokeMethod(this, [this] { EnsureBuilt(); }, Qt::QueuedConnection);
        }
    });
    _DrawP3Axis();
    Rebuild();
}

TTarnChart::~TTarnChart()
{
    FContent->RemoveListener(FListenerId);
}

void TTarnChart::SetUpAppearance()
{
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, PanelGradientStart);
    gradient.setColorAt(1, PanelGradientEnd);
    setBackground(QBrush(gradient));

    plotLayout()->insertRow(0);
    FTitle = new QCPTextElement(this, QStringLiteral("水文频率分析曲线图"), QFont(font().family(), 10, QFont::Bold));
    FTitle->setSelectable(true);
    FTitle->setSelectedFont(QFont(font().family(), 10, QFont::Bold));
    FTitle->setSelectedTextColor(QColor(0x20, 0x40, 0xC0));
    plotLayout()->addElement(0, 0, FTitle);

    xAxis->setLabel(QStringLiteral("频率(%)"));
    yAxis->setLabel(QStringLiteral("流量(m³/s)"));
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setSelectableParts(QCPAxis::spAxisLabel);
        axis->grid()->setPen(QPen(QColor(150, 160, 180), 0, Qt::DotLine));
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }
    xAxis->setSubTicks(false);
    xAxis->setTickLengthIn(4);
    xAxis->setTicker(QSharedPointer<TProbabilityTicker>::create(xAxis));
    // The top axis only scales the observed series; it shows nothing.
    xAxis2->setVisible(false);
    xAxis2->setSelectableParts(QCPAxis::spNone);
    yAxis2->setSelectableParts(QCPAxis::spNone);
}

void TTarnChart::SetUpLegend()
{
    legend->setVisible(true);
    QFont legendFont = font();
    legendFont.setBold(true);
    legend->setFont(legendFont);
    legend->setSelectableParts(QCPLegend::spNone);
    legend->setBrush(QColor(255, 255, 255, 200));
    legend->setBorderPen(QPen(QColor(120, 120, 120), 0, Qt::DotLine));
    legend->setRowSpacing(5);
    axisRect()->insetLayout()->setInsetPlacement(0, QCPLayoutInset::ipFree);
}

void TTarnChart::PlaceLegend()
{
    // The legend sits at 80 % of the width and 15 % of the height of the plotting area, moved left
    // as far as needed to stay whole inside it.
    const QRect area = axisRect()->rect();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const QSize size = legend->minimumOuterSizeHint();
    double left = 0.8;
    const double room = double(area.width() - size.width() - 4) / area.width();
    left = std::max(0.0, std::min(left, room));
    axisRect()->insetLayout()->setInsetRect(0, QRectF(left, 0.15, 0, 0));
}

void TTarnChart::_DrawP3Axis()
{
    if (TAxisLabelSeries* labels = FContent->AxisLabelSeries())
        labels->DrawP3Axis();
}

TSourcePointSeries* TTarnChart::AddSourceSeries(const nlohmann::ordered_json& description)
{
    return FContent->AddSourceSeries(description);
}

TCustomMatchLineSeries* TTarnChart::AddMatchLineSeries(const nlohmann::ordered_json& description)
{
    return FContent->AddMatchLineSeries(description);
}

TCustomMatchLineSeries* TTarnChart::AddMatchLineSeries(TMatchLineType type, double Ex, double Cv, double Cs_Cv)
{
    return FContent->AddMatchLineSeries(type, Ex, Cv, Cs_Cv);
}

QString TTarnChart::TitleText() const { return ToQString(FContent->Title()); }
void TTarnChart::SetTitleText(const QString& text) { FContent->SetTitle(text.toStdString()); }
QColor TTarnChart::TitleColor() const { return ToQColor(FContent->TitleFontColor()); }
void TTarnChart::SetTitleColor(const QColor& color) { FContent->SetTitleFontColor(FromQColor(color)); }

// ------------------------------------------------------------------------------------ drawing

void TTarnChart::EnsureBuilt()
{
    if (FDirty)
        Rebuild();
}

void TTarnChart::Rebuild()
{
    FDirty = false;
    clearGraphs();
    FGraphs.assign(FContent->SeriesCount(), {});

    // Axis labels from the label series at position 0.
    auto ticker = qSharedPointerCast<QCPAxisTickerText>(xAxis->ticker());
    ticker->clear();
    if (const TAxisLabelSeries* labels = FContent->AxisLabelSeries())
        for (std::size_t i = 0; i < labels->Count(); ++i)
            ticker->addTick(labels->XValues()[i], ToQString(labels->Labels()[i]));

    for (std::size_t p = 1; p < FContent->SeriesCount(); ++p) {
        const TChartSeries& series = *FContent->Series(p);
        const QColor color = SeriesQColor(series, int(p));
        QList<QCPGraph*>& graphs = FGraphs[p];
        if (series.Kind() == TSeriesKind::SourcePoints) {
            const auto& points = static_cast<const TSourcePointSeries&>(series);
            QCPGraph* circles = addGraph(xAxis2, yAxis);
            QCPGraph* squares = addGraph(xAxis2, yAxis);
            for (QCPGraph* g : {circles, squares}) {
                g->setLineStyle(QCPGraph::lsNone);
                g->setPen(QPen(color));
                g->setSelectable(QCP::stWhole);
                g->selectionDecorator()->setScatterStyle(
                    QCPScatterStyle(g == circles ? QCPScatterStyle::ssCircle : QCPScatterStyle::ssSquare,
                                    QPen(QColor(0x20, 0x40, 0xC0), 2), QBrush(color), g == circles ? PointSize + 2 : SquareSize + 2),
                    QCPScatterStyle::spAll);
            }
            circles->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(color.darker(140)), QBrush(color), PointSize));
            squares->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(color.darker(140)), QBrush(color), SquareSize));
            for (std::size_t i = 0; i < points.Count(); ++i) {
                QCPGraph* g = points.PointStyle(i) == TPointStyle::Rectangle ? squares : circles;
                g->addData(points.XValues()[i], points.YValues()[i]);
            }
            squares->removeFromLegend();
            graphs = {circles, squares};
        } else if (series.Kind() == TSeriesKind::MatchLine) {
            QCPGraph* line = addGraph(xAxis, yAxis);
            line->setPen(QPen(color, 2));
            line->setSelectable(QCP::stWhole);
            line->selectionDecorator()->setPen(QPen(color, 3));
            // Small handles on the tabulated points show which curve is selected.
            line->selectionDecorator()->setScatterStyle(
                QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::black), QBrush(Qt::white), 5), QCPScatterStyle::spAll);
            line->setData(QVector<double>(series.XValues().begin(), series.XValues().end()),
                          QVector<double>(series.YValues().begin(), series.YValues().end()), true);
            graphs = {line};
        }
        if (graphs.isEmpty())
            continue;
        QString title = ToQString(series.Title()).trimmed();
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

    FTitle->setText(TitleText());
    FTitle->setTextColor(TitleColor());
    // A selected series keeps its selection through redraws, at whatever position it has now.
    bool lostSelection = false;
    if (FSelection.Kind == TChartSelection::skSeries) {
        FSelection.SeriesIndex = FContent->IndexOf(FSelectedSeries);
        if (FSelection.SeriesIndex < 1) {
            FSelection = {};
            FSelectedSeries = nullptr;
            lostSelection = true;
        }
    }
    ApplySelectionToPlot();
    if (!FZoomed)
        FitAxes();
    replot(QCustomPlot::rpQueuedReplot);
    if (lostSelection)
        emit SelectionChanged(FSelection);
}

void TTarnChart::FitAxes()
{
    // Like the label series of the probability axis, every axis covers at least the 23 label
    // frequencies and the value 0.
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    if (const TAxisLabelSeries* labels = FContent->AxisLabelSeries())
        for (double x : labels->XValues()) {
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
        }
    bool foundRange = false;
    for (int i = 0; i < graphCount(); ++i) {
        QCPGraph* g = graph(i);
        if (!g->visible() || g->dataCount() == 0)
            continue;
        const QCPRange keys = g->getKeyRange(foundRange);
        const QCPRange values = g->getValueRange(foundRange);
        if (!foundRange)
            continue;
        xMin = std::min(xMin, keys.lower);
        xMax = std::max(xMax, keys.upper);
        yMin = std::min(yMin, values.lower);
        yMax = std::max(yMax, values.upper);
    }
    if (yMax <= yMin)
        yMax = yMin + 1;
    const double xPad = (xMax - xMin) * 0.02;
    xAxis->setRange(xMin - xPad, xMax + xPad);
    yAxis->setRange(yMin, yMax + (yMax - yMin) * 0.05);
    SyncTopAxis();
}

void TTarnChart::SyncTopAxis() { xAxis2->setRange(xAxis->range()); }

QList<QCPGraph*> TTarnChart::GraphsOf(int position) const
{
    const_cast<TTarnChart*>(this)->EnsureBuilt();
    if (position < 0 || std::size_t(position) >= FGraphs.size())
        return {};
    return FGraphs[std::size_t(position)];
}

int TTarnChart::PositionOf(const QCPAbstractPlottable* plottable) const
{
    for (std::size_t p = 0; p < FGraphs.size(); ++p)
        for (const QCPGraph* g : FGraphs[p])
            if (g == plottable)
                return int(p);
    return -1;
}

// ------------------------------------------------------------------------------------ zoom

void TTarnChart::ZoomPercent(double percent)
{
    if (percent <= 0)
        return;
    FZoomed = true;
    const double factor = 100.0 / percent;
    xAxis->scaleRange(factor, xAxis->range().center());
    yAxis->scaleRange(factor, yAxis->range().center());
    replot();
}

void TTarnChart::UndoZoom()
{
    FZoomed = false;
    EnsureBuilt();
    FitAxes();
    replot();
}

void TTarnChart::ZoomToRect(const QRect& rect)
{
    // Dragging towards the bottom right zooms into the rectangle; any other direction undoes the zoom.
    if (FDragStart.x() > FDragEnd.x() || FDragStart.y() > FDragEnd.y()) {
        UndoZoom();
        return;
    }
    const QRect r = rect.normalized();
    if (r.width() < 3 || r.height() < 3)
        return;
    FZoomed = true;
    axisRect()->zoom(QRectF(r), {xAxis, yAxis});
    SyncTopAxis();
    replot();
}

// ------------------------------------------------------------------------------------ selection

TChartSelection TTarnChart::SelectionFromPlot() const
{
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

void TTarnChart::OnUserSelection()
{
    FSelection = SelectionFromPlot();
    FSelectedSeries = FSelection.Kind == TChartSelection::skSeries
        ? FContent->Series(std::size_t(FSelection.SeriesIndex)) : nullptr;
    // One click selects one thing: the whole series (both of its graphs) and nothing else.
    ApplySelectionToPlot();
    replot();
    emit SelectionChanged(FSelection);
}

void TTarnChart::ApplySelectionToPlot()
{
    for (std::size_t p = 0; p < FGraphs.size(); ++p) {
        const bool on = FSelection.Kind == TChartSelection::skSeries && int(p) == FSelection.SeriesIndex;
        for (QCPGraph* g : FGraphs[p])
            g->setSelection(on ? QCPDataSelection(g->data()->dataRange()) : QCPDataSelection());
    }
    FTitle->setSelected(FSelection.Kind == TChartSelection::skTitle);
    for (QCPAxis* axis : {xAxis, yAxis})
        axis->setSelectedParts(FSelection.Kind == TChartSelection::skAxisTitle && FSelection.Axis == axis
                                   ? QCPAxis::spAxisLabel
                                   : QCPAxis::spNone);
}

void TTarnChart::Select(const TChartSelection& selection)
{
    EnsureBuilt();
    FSelection = selection;
    if (FSelection.Kind == TChartSelection::skSeries
        && (FSelection.SeriesIndex < 1 || std::size_t(FSelection.SeriesIndex) >= FContent->SeriesCount()))
        FSelection = {};
    FSelectedSeries = FSelection.Kind == TChartSelection::skSeries
        ? FContent->Series(std::size_t(FSelection.SeriesIndex)) : nullptr;
    ApplySelectionToPlot();
    replot(QCustomPlot::rpQueuedReplot);
}

void TTarnChart::ClearSelection()
{
    Select({});
    emit SelectionChanged(FSelection);
}

TChartSeries* TTarnChart::SelectedSeries() const
{
    if (FSelection.Kind != TChartSelection::skSeries || FContent->IndexOf(FSelectedSeries) < 1)
        return nullptr;
    return FSelectedSeries;
}

// ------------------------------------------------------------------------------------ link

void TTarnChart::SetLink(const QString& text, const QUrl& address)
{
    FLinkAddress = address;
    FLink->setText(text);
    QFont f = font();
    f.setPointSize(std::max(7, f.pointSize() - 1));
    f.setUnderline(!address.isEmpty());
    FLink->setFont(f);
    FLink->setColor(address.isEmpty() ? QColor(90, 90, 110) : QColor(0x10, 0x30, 0xC0));
    replot(QCustomPlot::rpQueuedReplot);
}

bool TTarnChart::IsOverLink(const QPoint& pos) const
{
    if (FLinkAddress.isEmpty())
        return false;
    // The text ends at the anchor, right-bottom aligned.
    const QPointF anchor = FLink->position->pixelPosition();
    const QSizeF size = QFontMetricsF(FLink->font()).size(0, FLink->text());
    const QMarginsF pad = FLink->padding();
    const QRectF box(anchor - QPointF(size.width() + pad.left() + pad.right(), size.height() + pad.top() + pad.bottom()),
                     anchor);
    return box.contains(pos);
}

// ------------------------------------------------------------------------------------ input

void TTarnChart::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    const int count = steps == 0 ? (event->angleDelta().y() > 0 ? 1 : event->angleDelta().y() < 0 ? -1 : 0) : steps;
    for (int i = 0; i < std::abs(count); ++i)
        ZoomPercent(count > 0 ? 100.0 + ZoomStepPercent : 100.0 - ZoomStepPercent);
    event->accept();
}

void TTarnChart::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ClearSelection();
        event->accept();
        return;
    }
    QCustomPlot::keyPressEvent(event);
}

void TTarnChart::mousePressEvent(QMouseEvent* event)
{
    EnsureBuilt();
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::MiddleButton) {
        FPanning = true;
        FPanLast = event->pos();
        FZoomed = true;
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (IsOverLink(event->pos())) {
        emit LinkClicked(FLinkAddress);
        const QString scheme = FLinkAddress.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            QDesktopServices::openUrl(FLinkAddress);
        event->accept();
        return;
    }
    FDragStart = FDragEnd = event->pos();
    QCustomPlot::mousePressEvent(event);
}

void TTarnChart::mouseMoveEvent(QMouseEvent* event)
{
    if (FPanning) {
        const QPoint delta = event->pos() - FPanLast;
        FPanLast = event->pos();
        xAxis->setRange(xAxis->range() - (xAxis->pixelToCoord(delta.x()) - xAxis->pixelToCoord(0)));
        yAxis->setRange(yAxis->range() - (yAxis->pixelToCoord(delta.y()) - yAxis->pixelToCoord(0)));
        replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    setCursor(IsOverLink(event->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    FDragEnd = event->pos();
    QCustomPlot::mouseMoveEvent(event);
}

void TTarnChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        FPanning = false;
        return;
    }
    FDragEnd = event->pos();
    QCustomPlot::mouseReleaseEvent(event);
}

void TTarnChart::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("放大(&I)"), this, [this] { ZoomPercent(110); });
    menu.addAction(QStringLiteral("缩小(&O)"), this, [this] { ZoomPercent(100.0 / 1.1); });
    menu.addAction(QStringLiteral("撤销缩放(&U)"), this, [this] { UndoZoom(); });
    menu.addSeparator();
    QAction* showLegend = menu.addAction(QStringLiteral("显示图例(&L)"));
    showLegend->setCheckable(true);
    showLegend->setChecked(legend->visible());
    connect(showLegend, &QAction::toggled, this, [this](bool on) {
        legend->setVisible(on);
        replot();
    });
    menu.exec(event->globalPos());
}

} // namespace tarn
