/*
 * Turns a chart's point series back into the observed series behind it, and names the fit methods
 * for the interface. ObservedOfPoints prefers the series kept with the points and rebuilds one
 * from the plotted points only when none is kept. SampleOfPoints passes that result to the
 * frequency calculation with the points' own plotting position and sample treatment, the same two
 * settings the rebuild uses.
 */
#include "app/SeriesSample.h"

#include <QCoreApplication>

#include "series/SourcePointSeries.h"
#include "statistics/PlottedSeries.h"

namespace tarn {

TObservedSeries ObservedOfPoints(const TSourcePointSeries& points) {
    if (points.Observed())
        return *points.Observed();
    std::vector<TPlottedPoint> plotted;
    const auto& P = points.PValues();
    const auto& X = points.YValues();
    const auto& groups = points.ExtreamGroupValues();
    const auto& labels = points.Labels();
    // Stops at the shorter of P and X. Group numbers are rounded before the cast, so 0.9999 gives
    // 1 rather than 0; a point without a group gets 0, one without a label an empty text.
    for (std::size_t i = 0; i < P.size() && i < X.size(); ++i)
        plotted.push_back({P[i], X[i], i < groups.size() ? static_cast<int>(groups[i] + 0.5) : 0,
                           i < labels.size() ? labels[i] : std::string()});
    TObservedSeries series =
        ObservedSeriesFromPlot(plotted, points.PlottingPosition(), points.SampleTreatment());
    // The points carry the groups; their stated thresholds are kept beside them.
    const auto& thresholds = points.Thresholds();
    // Thresholds pair with surveys by position; surplus ones are ignored.
    for (std::size_t k = 0; k < series.Surveys.size() && k < thresholds.size(); ++k)
        series.Surveys[k].Threshold = thresholds[k];
    return series;
}

TEmpiricalFrequencyResult SampleOfPoints(const TSourcePointSeries& points, TMatchLineType type) {
    return CalcEmpiricalFrequency(ObservedOfPoints(points), type, points.PlottingPosition(),
                                  points.SampleTreatment());
}

QString FitMethodText(TFitMethod method) {
    switch (method) {
    case TFitMethod::Optimise:
        return QCoreApplication::translate("tarn::SeriesSample", "优化适线");
    case TFitMethod::Moments:
        return QCoreApplication::translate("tarn::SeriesSample", "矩法");
    case TFitMethod::LMoments:
        return QCoreApplication::translate("tarn::SeriesSample", "线性矩法");
    case TFitMethod::MaximumLikelihood:
        return QCoreApplication::translate("tarn::SeriesSample", "极大似然法");
    case TFitMethod::WeightFunction:
        return QCoreApplication::translate("tarn::SeriesSample", "权函数法");
    case TFitMethod::ExpectedMoments:
        return QCoreApplication::translate("tarn::SeriesSample", "期望矩法");
    }
    return {};
}

} // namespace tarn
