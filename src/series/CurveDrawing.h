#pragma once
// A curve as the chart draws it: the design values on a dense grid of frequencies spread evenly on
// the probability axis, so that the line is smooth over the whole axis. The curve series itself keeps
// its tabulated points; this grid is only for drawing and is never stored.
#include <vector>

#include "series/CustomMatchLineSeries.h"

namespace tarn {

// The widest span of the probability axis: 0.01 % to 99.99 %.
constexpr double DrawingMinFrequency = 0.0001;
constexpr double DrawingMaxFrequency = 0.9999;

struct TCurvePoint {
    double P;  // exceedance frequency, a fraction
    double X;  // StdNormalInv(P)
    double Xp; // design value
};

// `count` frequencies (at least 2) evenly spaced in x = StdNormalInv(P) from pMin to pMax, with the
// curve's design value at each. Frequencies whose design value the kernels refuse, or that come out
// beyond any real value (the log-Pearson III failure value 3.4e38, an overflow), are left out, so a
// curve is drawn only where it exists.
std::vector<TCurvePoint> DenseCurvePoints(const TCustomMatchLineSeries& curve,
                                          double pMin = DrawingMinFrequency,
                                          double pMax = DrawingMaxFrequency, int count = 241);

} // namespace tarn
