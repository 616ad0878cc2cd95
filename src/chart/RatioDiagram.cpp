/*
 * Draws an L-moment ratio diagram with QCustomPlot graphs and text items, and maps the mouse
 * position back to a site for a tooltip. SetTheory and SetRegion may be called in either order:
 * SetTheory wipes the plot and, if a region was shown, passes it through SetRegion again, so the
 * sites stay above the lines. ClearRegion takes away what SetRegion added and leaves the theory in
 * place. FSites and FSiteGraphs share one index, and FitAxes derives the window from FSites and
 * replots.
 */
#include "chart/RatioDiagram.h"

#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace tarn {

namespace {

// The candidates' colours in the order the lines are given (GLO, GEV, GNO, PE3, GPA), then round again.
const QColor LineColors[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                             QColor(0x94, 0x67, 0xbd), QColor(0xff, 0x7f, 0x0e)};

const QColor SiteFill(120, 120, 120, 110);
const QColor DiscordantFill(0xd6, 0x27, 0x28, 170);

QCPScatterStyle SiteStyle(double size, bool discordant) {
    return QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(discordant ? QColor(0x90, 0, 0) : Qt::black, 0.8),
                           QBrush(discordant ? DiscordantFill : SiteFill), size);
}

} // namespace

TRatioDiagram::TRatioDiagram(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("plotRatioDiagram"));
    // The new row 0 pushes the plotting area down to row 1, which is why the legend goes into row
    // 2 below.
    plotLayout()->insertRow(0);
    FTitle = new QCPTextElement(this, tr("L-矩比图"), QFont(font().family(), 10, QFont::Bold));
    plotLayout()->addElement(0, 0, FTitle);
    xAxis->setLabel(tr("L-偏度 t3"));
    yAxis->setLabel(tr("L-峰度 t4"));
    for (QCPAxis* axis : {xAxis, yAxis})
        axis->grid()->setPen(QPen(QColor(190, 195, 205), 0, Qt::DotLine));
    xAxis2->setVisible(true);
    yAxis2->setVisible(true);
    xAxis2->setTickLabels(false);
    yAxis2->setTickLabels(false);
    // FitAxes sets the ranges of the bottom and left axes; these connections carry them over to
    // the unlabelled top and right axes, whose ticks would otherwise disagree.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), xAxis2,
            qOverload<const QCPRange&>(&QCPAxis::setRange));
    connect(yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), yAxis2,
            qOverload<const QCPRange&>(&QCPAxis::setRange));
    // The legend goes below the plotting area, in columns: inside it would hide the sites, which
    // gather where the lines run closest.
    legend->setVisible(true);
    legend->setBorderPen(Qt::NoPen);
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    // With columns filled first, the wrap is a column count: the third entry starts a second row.
    legend->setWrap(2);
    axisRect()->insetLayout()->take(legend);
    plotLayout()->addElement(2, 0, legend);
    // The tiny stretch factor keeps the legend row near its minimum height, so the plotting area
    // gets the remaining space.
    plotLayout()->setRowStretchFactor(2, 0.001);
    axisRect()->insetLayout()->simplify();
    setMouseTracking(true);
    FitAxes();
}

void TRatioDiagram::SetTitle(const QString& title) {
    FTitle->setText(title);
    replot();
}

// Makes a graph that shows markers without a joining line and has one legend entry. Without data
// it is just a legend key; the callers for the two-parameter points and the average also give it
// data.
QCPGraph* TRatioDiagram::AddLegendOnlyGraph(const QString& name, const QCPScatterStyle& style) {
    QCPGraph* g = addGraph();
    g->setName(name);
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(style);
    return g;
}

void TRatioDiagram::SetTheory(const std::vector<TRatioLine>& lines, const TRatioLine& lowerBound,
                              const std::vector<TRatioMark>& marks, const QString& marksLegend) {
    // The theory is drawn first, so that the sites lie on top of it; a region already shown is drawn
    // again above the new lines.
    const std::vector<TRatioSite> sites = FSites;
    // The region must be copied out before ClearRegion, which empties FSites and removes the
    // average's graph. That graph holds a single point, so its first entry is the average.
    const double avgT3 = FAverage ? FAverage->data()->begin()->key : 0;
    const double avgT4 = FAverage ? FAverage->data()->begin()->value : 0;
    const bool hadRegion = FAverage != nullptr;
    // Comes before clearGraphs and clearItems, which delete the objects that FSiteGraphs and
    // FRegionItems point to.
    ClearRegion();
    clearGraphs();
    clearItems();
    FLines.clear();
    FSitesLegend = FDiscordantLegend = nullptr;
    int c = 0;
    for (const TRatioLine& line : lines) {
        QCPGraph* g = addGraph();
        g->setName(line.Name);
        g->setPen(QPen(LineColors[c++ % std::size(LineColors)], 1.6));
        // The last argument declares the data already sorted, so T3 has to be in ascending order.
        g->setData(line.T3, line.T4, true);
        FLines.push_back(g);
    }
    QCPGraph* bound = addGraph();
    bound->setName(lowerBound.Name);
    bound->setPen(QPen(QColor(110, 110, 110), 1.2, Qt::DashLine));
    bound->setData(lowerBound.T3, lowerBound.T4, true);
    FLines.push_back(bound);
    if (!marks.empty()) {
        QCPGraph* points = AddLegendOnlyGraph(
            marksLegend, QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::black), QBrush(Qt::black), 5));
        for (const TRatioMark& m : marks) {
            points->addData(m.T3, m.T4);
            auto* text = new QCPItemText(this);
            text->position->setCoords(m.T3, m.T4);
            text->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
            text->setPadding(QMargins(4, 1, 0, 0));
            text->setText(m.Letter);
            text->setFont(QFont(font().family(), 8, QFont::Bold));
        }
    }
    if (hadRegion)
        SetRegion(sites, avgT3, avgT4);
    else
        FitAxes();
}

void TRatioDiagram::ClearRegion() {
    for (QCPGraph* g : FSiteGraphs)
        removeGraph(g);
    FSiteGraphs.clear();
    for (QCPAbstractItem* item : std::as_const(FRegionItems))
        removeItem(item);
    FRegionItems.clear();
    // The loop goes over the addresses of the members, so that the members themselves are reset to
    // null and not copies of them.
    for (QCPGraph** g : {&FAverage, &FSitesLegend, &FDiscordantLegend})
        if (*g) {
            removeGraph(*g);
            *g = nullptr;
        }
    // Emptied before FitAxes, which would otherwise still widen the window for the sites just
    // removed.
    FSites.clear();
    FitAxes();
}

void TRatioDiagram::SetRegion(const std::vector<TRatioSite>& sites, double averageT3, double averageT4) {
    ClearRegion();
    FSites = sites;
    // One graph per site, since each has its own marker size; the legend names them all at once.
    for (const TRatioSite& s : FSites) {
        QCPGraph* g = addGraph();
        g->setName(s.Name);
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(SiteStyle(MarkerSize(s.N), s.Discordant));
        g->addData(s.T3, s.T4);
        // Without this the legend would get a row for each site.
        g->removeFromLegend();
        FSiteGraphs.push_back(g);
        if (s.Discordant) {
            auto* text = new QCPItemText(this);
            text->position->setCoords(s.T3, s.T4);
            text->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
            // Half the marker's diameter shifts the name clear of the circle: n = 50 gives a
            // diameter of about 9.2, so r = 4, with 6 pixels of padding on the left and 4 below.
            const int r = int(MarkerSize(s.N) / 2);
            text->setPadding(QMargins(r + 2, 0, 0, r));
            text->setText(s.Name);
            text->setColor(QColor(0x90, 0, 0));
            FRegionItems << text;
        }
    }
    FSitesLegend = AddLegendOnlyGraph(tr("站点（面积与记录长度成正比）"), SiteStyle(9, false));
    if (std::any_of(FSites.begin(), FSites.end(), [](const TRatioSite& s) { return s.Discordant; }))
        FDiscordantLegend = AddLegendOnlyGraph(tr("不和谐站点"), SiteStyle(9, true));
    FAverage = AddLegendOnlyGraph(
        tr("区域加权平均"), QCPScatterStyle(QCPScatterStyle::ssCross, QPen(Qt::black, 2.5), Qt::NoBrush, 14));
    FAverage->addData(averageT3, averageT4);
    FitAxes();
}

// Looks for an exact match and returns the first one if names repeat. The lower bound is found
// too, since SetTheory stores it in FLines.
QCPGraph* TRatioDiagram::LineGraph(const QString& name) const {
    for (QCPGraph* g : FLines)
        if (g->name() == name)
            return g;
    return nullptr;
}

// The square root makes the area, not the diameter, proportional to n: 25 years give 6.5 pixels
// and 100 years give 13. The limits take over up to n = 9 (4 pixels) and from n = 533 (30 pixels),
// and a negative n counts as 0.
double TRatioDiagram::MarkerSize(int n) {
    return std::clamp(1.3 * std::sqrt(double(std::max(n, 0))), 4.0, 30.0);
}

void TRatioDiagram::FitAxes() {
    // The usual window of the diagram, widened to every site and the average.
    double x0 = -0.1, x1 = 0.5, y0 = -0.05, y1 = 0.3;
    // A site at t3 = 0.52 moves the right edge from 0.5 to 0.57; a site well inside the usual
    // window changes nothing.
    for (const TRatioSite& s : FSites) {
        x0 = std::min(x0, s.T3 - 0.05);
        x1 = std::max(x1, s.T3 + 0.05);
        y0 = std::min(y0, s.T4 - 0.05);
        y1 = std::max(y1, s.T4 + 0.05);
    }
    xAxis->setRange(x0, x1);
    yAxis->setRange(y0, y1);
    replot();
}

// Distances are measured in pixels, since the two axes have different scales. The reach is the
// marker's radius but at least 4 pixels, so small circles can still be hit. Where circles overlap
// the nearest centre wins, and at equal distance the earlier site.
int TRatioDiagram::SiteAt(const QPointF& pixel) const {
    int best = -1;
    double bestDistance = 0;
    for (std::size_t i = 0; i < FSites.size(); ++i) {
        const double dx = xAxis->coordToPixel(FSites[i].T3) - pixel.x();
        const double dy = yAxis->coordToPixel(FSites[i].T4) - pixel.y();
        const double d = std::hypot(dx, dy);
        if (d <= std::max(4.0, MarkerSize(FSites[i].N) / 2) && (best < 0 || d < bestDistance)) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

void TRatioDiagram::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    const int i = SiteAt(event->position());
    if (i < 0) {
        QToolTip::hideText();
        return;
    }
    const TRatioSite& s = FSites[std::size_t(i)];
    QToolTip::showText(
        event->globalPosition().toPoint(),
        tr("%1：n = %2，t3 = %3，t4 = %4").arg(s.Name).arg(s.N).arg(s.T3, 0, 'f', 4).arg(s.T4, 0, 'f', 4),
        this);
}

} // namespace tarn
