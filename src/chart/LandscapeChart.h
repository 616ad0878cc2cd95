#pragma once
// The landscape of a fit drawn as a contour map: Cv across, Cs/Cv up, the criterion in bands of
// colour by how far it lies above its least value on the grid (the same ratio steps whatever the
// criterion's units), the curve's parameters and the grid's least cell marked (apart when the curve is
// not the criterion's optimum: another criterion, method or plotting position gave it), the fit's search
// ranges drawn as a dashed frame and, when a bootstrap ran, its replicates' fits as a cloud of dots. A long
// band of the darkest colour is a valley: the data leave the parameters along it undetermined.
#include <vector>

#include <qcustomplot.h>

#include "fitting/Landscape.h"

namespace tarn {

class TLandscapeChart : public QCustomPlot {
    Q_OBJECT
  public:
    explicit TLandscapeChart(QWidget* parent = nullptr);

    void SetLandscape(const TLandscape& landscape, const std::vector<TCurveParams>& replicates = {});

    // The steps of the ratio criterion / least criterion at which the colour changes.
    static const std::vector<double>& RatioSteps();
    // The band of a criterion value: 0 within the first step of the least, up to RatioSteps().size()
    // beyond the last. A least criterion of 0 (a sample the curve passes through) is measured from the
    // smallest positive one, `reference`.
    static int BandOf(double criterion, double reference);
    // The value the bands of a landscape are measured from: its least criterion, or the least positive
    // one when that is 0.
    static double BandReference(const TLandscape& landscape);

    QCPColorMap* Map() const { return FMap; }
    QCPGraph* Optimum() const { return FOptimum; }
    QCPGraph* Least() const { return FLeast; }
    QCPGraph* Cloud() const { return FCloud; }
    QCPItemRect* SearchRange() const { return FSearch; }
    QString TitleText() const;

  private:
    QCPColorMap* FMap = nullptr;
    QCPColorScale* FScale = nullptr;
    QCPGraph* FOptimum = nullptr;
    QCPGraph* FLeast = nullptr;
    QCPGraph* FCloud = nullptr;
    QCPGraph* FSearchLegend = nullptr; // the frame's legend line (a graph without points)
    QCPItemRect* FSearch = nullptr;
    QCPTextElement* FTitle = nullptr;
};

} // namespace tarn
