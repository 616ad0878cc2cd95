#pragma once
// The plain sample moments of an observed series, used when a curve is made from a series whose
// statistics were never computed (for instance one read from an old document): every value weighs
// the same and survey groups are ignored.
#include <optional>
#include <vector>

#include "statistics/EmpiricalFrequency.h"
#include "statistics/MathLib.h"

namespace tarn {

class TSourcePointSeries;

struct TSampleMoments {
    double Ex = 0;
    double Cv = 0;
    double Cs = 0;
};

// Mean m, deviation s (divisor n - 1), Cv = s / m and the weight-function skew
// Cs = -4 s (sum d phi(d/s)) / (sum d^2 phi(d/s)), d = y - m. None when n < 2, the mean is 0, or the
// values are all equal (no spread, so no skew).
std::optional<TSampleMoments> PlainMoments(const std::vector<double>& AValues);

// The parameters of a curve of type AType made from the series: stored statistics when its Ex is
// above 0, else plain moments computed from its values and stored into it. mltLogP3 takes the
// statistics of the logarithms (computed the plain way from ln y when the series has none and every
// value is positive). None when the moments are not defined.
std::optional<TCurveParams> CurveParamsFromSeries(TSourcePointSeries& ASeries, TMatchLineType AType);

// The series as the chart plots it, for the optimiser's fit: every point with its frequency, value,
// weight (as the user left it), group and label, in point order, and the statistics by the rules of
// CurveParamsFromSeries (those stored with the series, else the plain ones), without storing them. The
// statistics of ln X are missing (HasLnStats false, with the reason) when the series has none and a
// value is not positive or the plain moments of the logarithms are not defined. The points' weights in
// the sample moments are not known from the plot and stay 0.
TEmpiricalFrequencyResult SampleAsPlotted(const TSourcePointSeries& ASeries);

} // namespace tarn
