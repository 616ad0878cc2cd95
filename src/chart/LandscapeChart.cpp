/*
 * Draws the criterion of a fit over a grid of Cv and Cs/Cv as bands of colour, with marks for the
 * fitted curve, the least cell, the replicates and the search range laid over it. The constructor
 * creates every graphical object once, and SetLandscape only refills them, so the pointers handed
 * out stay valid from one landscape to the next. BandReference picks the value to measure from,
 * BandOf turns each cell into a band number, and RatioSteps fixes the bands, the gradient's level
 * count and the scale's labels alike.
 */
#include "chart/LandscapeChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/CurveLegend.h"

namespace tarn {

namespace {

// The colours of the marks: they must stand out from every colour of the map (dark blue to white).
const QColor kOptimumColor(0xD5, 0x5E, 0x00);
// Partly transparent, so that the map shows through the dots and crowded replicates look denser.
const QColor kCloudColor(0x00, 0x9E, 0x73, 150);
const QColor kLeastColor(0x56, 0xB4, 0xE9);

QString CriterionName(TObjectDistanceType criterion) {
    switch (criterion) {
    case odtK1:
        return QStringLiteral("abs");
    case odtK2_:
        return QStringLiteral("wls");
    default: // every other ordinal is evaluated as least squares
        return QStringLiteral("ols");
    }
}

} // namespace

// The steps must stay in ascending order, because BandOf searches them by bisection. Ten steps
// make eleven bands.
const std::vector<double>& TLandscapeChart::RatioSteps() {
    static const std::vector<double> steps{1.02, 1.05, 1.1, 1.2, 1.35, 1.5, 2, 3, 5, 10};
    return steps;
}

int TLandscapeChart::BandOf(double criterion, double reference) {
    const std::vector<double>& steps = RatioSteps();
    // Without a positive reference no ratio can be formed, so a positive criterion goes to the
    // last band and anything else to band 0.
    if (!(reference > 0))
        return criterion > 0 ? int(steps.size()) : 0;
    // Finds the first step not below the ratio, so a ratio equal to a step stays in the lower
    // band. A ratio of 1.3 stops at 1.35, index 4, which the scale labels "> 1.2×"; a ratio of 12
    // passes every step and gives 10.
    return int(std::lower_bound(steps.begin(), steps.end(), criterion / reference) - steps.begin());
}

// Cells without a value are skipped. Values 0, 0.5 and 2 give a reference of 0.5: the first two
// cells fall in band 0, and 2 has a ratio of 4 and falls in band 8. With no finite positive value
// the result is 0, which BandOf handles apart.
double TLandscapeChart::BandReference(const TLandscape& landscape) {
    double least = std::numeric_limits<double>::infinity(), positive = least;
    for (const std::optional<double>& v : landscape.Values)
        if (v) {
            least = std::min(least, *v);
            if (*v > 0)
                positive = std::min(positive, *v);
        }
    if (least > 0 && std::isfinite(least))
        return least;
    return std::isfinite(positive) ? positive : 0;
}

TLandscapeChart::TLandscapeChart(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("landscapeChart"));
    setBackground(Qt::white);
    plotLayout()->insertRow(0);
    FTitle = new QCPTextElement(this, QString(), QFont(font().family(), 10, QFont::Bold));
    plotLayout()->addElement(0, 0, FTitle);
    xAxis->setLabel(QStringLiteral("Cv"));
    yAxis->setLabel(QStringLiteral("Cs/Cv"));

    FMap = new QCPColorMap(xAxis, yAxis);
    // Cells hold band numbers, and blending neighbours would paint bands that neither of them has.
    FMap->setInterpolate(false);
    FMap->removeFromLegend();
    FScale = new QCPColorScale(this);
    plotLayout()->addElement(1, 1, FScale);
    FScale->setType(QCPAxis::atRight);
    // Attaching the scale makes the map adopt the scale's gradient and data range and keeps the
    // two in step afterwards, so it has to come before both are set on the map.
    FMap->setColorScale(FScale);
    // Dark where the criterion is least, light where it is far above: a contour map in bands, one
    // level of the gradient per band, each band's number in the middle of its level.
    const int bands = int(RatioSteps().size()) + 1;
    QCPColorGradient gradient(QCPColorGradient::gpThermal);
    gradient.setLevelCount(bands);
    // A cell without a value is stored as NaN and left unpainted, showing the background.
    gradient.setNanHandling(QCPColorGradient::nhTransparent);
    FMap->setGradient(gradient);
    // The range is fixed here and not rescaled to the data, so a colour means the same ratio in
    // every landscape.
    FMap->setDataRange(QCPRange(-0.5, bands - 0.5));
    auto* margins = new QCPMarginGroup(this);
    // A shared margin group keeps the colour scale level with the axis rectangle at top and
    // bottom.
    axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
    FScale->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    ticker->addTick(0, QStringLiteral("≤ %1×").arg(RatioSteps().front()));
    for (std::size_t k = 0; k < RatioSteps().size(); ++k)
        ticker->addTick(double(k + 1), QStringLiteral("> %1×").arg(RatioSteps()[k]));
    FScale->axis()->setTicker(ticker);
    FScale->setLabel(tr("准则 / 最小值"));

    // Graphs are drawn in the order they are added, so the cloud comes first and cannot cover the
    // two marks. The least mark is smaller than the star and has no fill, which leaves both
    // visible when they coincide.
    FCloud = addGraph(xAxis, yAxis);
    FCloud->setLineStyle(QCPGraph::lsNone);
    FCloud->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kCloudColor, 4));
    FCloud->setName(tr("自助法各次抽样的拟合"));
    FOptimum = addGraph(xAxis, yAxis);
    FOptimum->setLineStyle(QCPGraph::lsNone);
    FOptimum->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssStar, QPen(kOptimumColor, 2.5), QBrush(Qt::white), 18));
    FOptimum->setName(tr("当前曲线"));
    FLeast = addGraph(xAxis, yAxis);
    FLeast->setLineStyle(QCPGraph::lsNone);
    FLeast->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCrossCircle, QPen(kLeastColor, 2), Qt::NoBrush, 12));
    FLeast->setName(tr("网格上的最小值"));
    const QPen frame(QColor(20, 20, 20), 1.5, Qt::DashLine);
    FSearch = new QCPItemRect(this);
    FSearch->setPen(frame);
    FSearch->setBrush(Qt::NoBrush);
    FSearch->setClipToAxisRect(true);
    // An item such as the rectangle gets no legend entry of its own, so this graph supplies one
    // with the same pen.
    FSearchLegend = addGraph(xAxis, yAxis);
    FSearchLegend->setPen(frame);
    FSearchLegend->setName(tr("搜索范围"));
    legend->setVisible(true);
    legend->setBrush(QColor(255, 255, 255, 220));
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
}

QString TLandscapeChart::TitleText() const {
    return FTitle->text();
}

// Each grid axis needs at least two values, since the half-cell widths divide by the count less
// one. The map places its cells evenly between the first and last value, so the grid must be
// evenly spaced for cells and marks to agree.
void TLandscapeChart::SetLandscape(const TLandscape& land, const std::vector<TCurveParams>& replicates) {
    const int nCv = int(land.Cv.size()), nCs = int(land.Cs_Cv.size());
    const double reference = BandReference(land);
    FMap->data()->setSize(nCv, nCs);
    FMap->data()->setRange(QCPRange(land.Cv.front(), land.Cv.back()),
                           QCPRange(land.Cs_Cv.front(), land.Cs_Cv.back()));
    for (int j = 0; j < nCs; ++j)
        for (int i = 0; i < nCv; ++i) {
            const std::optional<double>& v = land.At(std::size_t(i), std::size_t(j));
            FMap->data()->setCell(i, j, v ? double(BandOf(*v, reference)) : std::nan(""));
        }

    FOptimum->setData(QVector<double>{land.Fitted.Cv}, QVector<double>{land.Fitted.Cs_Cv});
    // Least is a flat index in which Cv runs fastest: with 5 Cv values, index 13 is column 3 (13 %
    // 5) and row 2 (13 / 5).
    if (land.Least)
        FLeast->setData(QVector<double>{land.Cv[*land.Least % land.Cv.size()]},
                        QVector<double>{land.Cs_Cv[*land.Least / land.Cv.size()]});
    else
        FLeast->data()->clear();
    QVector<double> cv, cs;
    for (const TCurveParams& r : replicates) {
        cv.append(r.Cv);
        cs.append(r.Cs_Cv);
    }
    // No sorted flag is passed, as replicates come in no particular order of Cv and the graph has
    // to sort them.
    FCloud->setData(cv, cs);
    if (replicates.empty())
        FCloud->removeFromLegend();
    else
        FCloud->addToLegend();
    // A parameter held fixed has a search range of one value: the frame is then a line at it.
    FSearch->topLeft->setCoords(std::min(land.SearchCv.Min, land.SearchCv.Max),
                                std::max(land.SearchCs_Cv.Min, land.SearchCs_Cv.Max));
    // Cs/Cv grows upward, so the top corner takes the larger value and this one the smaller; min
    // and max keep that true even if a range has its ends swapped.
    FSearch->bottomRight->setCoords(std::max(land.SearchCv.Min, land.SearchCv.Max),
                                    std::min(land.SearchCs_Cv.Min, land.SearchCs_Cv.Max));

    const QString criterion = CriterionName(land.Criterion);
    // A map computed at a single Ex has to state it, while a profiled one has a different Ex in
    // each cell and no single number to show.
    FTitle->setText(
        land.ProfiledEx
            ? tr("拟合景观：%1 准则，%2，各点取最优 Ex").arg(criterion, CurveTypeNotation(land.Type))
            : tr("拟合景观：%1 准则，%2，Ex = %3")
                  .arg(criterion, CurveTypeNotation(land.Type), FormatSignificant(land.Fitted.Ex, 6)));
    // Half a cell beyond the outer cells' centres, so that every cell is drawn whole.
    const double halfCv = (land.Cv.back() - land.Cv.front()) / (2.0 * (nCv - 1));
    const double halfCs = (land.Cs_Cv.back() - land.Cs_Cv.front()) / (2.0 * (nCs - 1));
    // With five Cv values from 0.2 to 1.0 the half cell is 0.1, and the axis runs from 0.1 to 1.1.
    xAxis->setRange(land.Cv.front() - halfCv, land.Cv.back() + halfCv);
    yAxis->setRange(land.Cs_Cv.front() - halfCs, land.Cs_Cv.back() + halfCs);
    replot();
}

} // namespace tarn
