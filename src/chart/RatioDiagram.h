#pragma once
// The L-moment ratio diagram of a region: L-kurtosis t4 against L-skewness t3. Each site is a circle
// whose area follows its record length (a discordant site red, with its name), the regional average
// a bold cross, and behind them the t4(t3) lines of the candidate distributions, the lower bound of t4
// for any distribution and the points of the two-parameter distributions, as hydrologists know the
// diagram. The diagram draws what it is given: the lines and points come from the regional layer.
#include <QString>
#include <QVector>
#include <vector>

#include <qcustomplot.h>

namespace tarn {

struct TRatioSite {
    QString Name;
    double T3 = 0, T4 = 0;
    int N = 0;
    bool Discordant = false;
};

// A line of the diagram: t4 at each t3, NaN where the distribution has no member (the line breaks).
struct TRatioLine {
    QString Name;
    QVector<double> T3, T4;
};

// A point of a two-parameter distribution, with its letter.
struct TRatioMark {
    QString Letter;
    double T3 = 0, T4 = 0;
};

class TRatioDiagram : public QCustomPlot {
    Q_OBJECT
  public:
    explicit TRatioDiagram(QWidget* parent = nullptr);

    // The distributions' lines in legend order (each its own colour), the lower bound (grey, dashed)
    // and the two-parameter points, named together in the legend by `marksLegend`.
    void SetTheory(const std::vector<TRatioLine>& lines, const TRatioLine& lowerBound,
                   const std::vector<TRatioMark>& marks, const QString& marksLegend);
    // The region's sites and its weighted average; the axes take in every site.
    void SetRegion(const std::vector<TRatioSite>& sites, double averageT3, double averageT4);
    // No region: the theory alone.
    void ClearRegion();
    void SetTitle(const QString& title);

    const std::vector<TRatioSite>& Sites() const { return FSites; }
    // The graph drawing site i, the average's graph (empty without a region), a line's graph by name.
    QCPGraph* SiteGraph(std::size_t i) const { return i < FSiteGraphs.size() ? FSiteGraphs[i] : nullptr; }
    QCPGraph* AverageGraph() const { return FAverage; }
    QCPGraph* LineGraph(const QString& name) const;
    // The diameter in pixels of a site of n years: its area grows with n.
    static double MarkerSize(int n);
    // The site under the pixel (within its circle), or -1.
    int SiteAt(const QPointF& pixel) const;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void FitAxes();
    QCPGraph* AddLegendOnlyGraph(const QString& name, const QCPScatterStyle& style);

    QCPTextElement* FTitle = nullptr;
    std::vector<TRatioSite> FSites;
    std::vector<QCPGraph*> FSiteGraphs;
    std::vector<QCPGraph*> FLines;
    QList<QCPAbstractItem*> FRegionItems;
    QCPGraph* FAverage = nullptr;
    QCPGraph* FSitesLegend = nullptr;
    QCPGraph* FDiscordantLegend = nullptr;
};

} // namespace tarn
