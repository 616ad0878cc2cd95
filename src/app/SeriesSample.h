#pragma once
// The observed series behind a point series of the chart, as the estimation methods and the goodness
// of fit need it: the series the points were computed from when the chart keeps it, else its values and
// surveyed groups recovered from the plotted points.
#include <QString>

#include "fitting/MethodFit.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn {

class TSourcePointSeries;

// The observed series the points are the plot of: values, surveyed groups and their periods. The series
// kept beside the points when there is one (added from the source-series dialog or a fit of tarn-cli,
// or read with its document), so that the window reads exactly the series tarn-cli reads; otherwise
// (points of an older document) recovered from the plot, which raises EInvalidArgument when the points
// are not the plot of one series.
TObservedSeries ObservedOfPoints(const TSourcePointSeries& points);

// The empirical frequencies and statistics of the series for a curve type. Raises EInvalidArgument
// when the points are not the plot of one series, and what CalcEmpiricalFrequency raises.
TEmpiricalFrequencyResult SampleOfPoints(const TSourcePointSeries& points, TMatchLineType type);

// "优化适线", "矩法", "线性矩法", "极大似然法".
QString FitMethodText(TFitMethod method);

} // namespace tarn
