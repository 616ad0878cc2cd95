#pragma once
// The regional growth curve on probability paper: the growth factor (the index flood, a site's mean,
// is 1) against the exceedance frequency, on the normal-quantile axis of the main chart with its
// frequency labels, and the error bounds at the tabulated frequencies as dashed lines. It draws what
// it is given: the curve and its bounds come from the regional layer.
#include <QString>
#include <QVector>
#include <vector>

#include <qcustomplot.h>

namespace tarn {

// The growth factor and its bounds at one exceedance frequency P (a fraction).
struct TGrowthPoint {
    double P = 0, Value = 0, Lower = 0, Upper = 0;
};

class TGrowthChart : public QCustomPlot {
    Q_OBJECT
  public:
    explicit TGrowthChart(QWidget* parent = nullptr);

    // The curve through (P, growth factor) pairs (NaN breaks it), the tabulated values as points and
    // their bounds; `boundsName` names the bounds in the legend.
    void SetCurve(const QString& name, const QVector<double>& P, const QVector<double>& value,
                  const std::vector<TGrowthPoint>& table, const QString& boundsName);
    void Clear();
    void SetTitle(const QString& title);

    // The graphs, null while there is no curve; keys are normal quantiles of P.
    QCPGraph* CurveGraph() const { return FCurve; }
    QCPGraph* PointGraph() const { return FPoints; }
    QCPGraph* LowerGraph() const { return FLower; }
    QCPGraph* UpperGraph() const { return FUpper; }

  protected:
    // Lays out twice: the frequency labels are thinned from the axis rectangle, which a single pass
    // only sizes after the labels were made.
    void updateLayout() override;

  private:
    void FitAxes();

    QCPTextElement* FTitle = nullptr;
    QCPGraph* FCurve = nullptr;
    QCPGraph* FPoints = nullptr;
    QCPGraph* FLower = nullptr;
    QCPGraph* FUpper = nullptr;
};

} // namespace tarn
