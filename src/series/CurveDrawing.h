#pragma once
// A curve as the chart draws it: the design values on a dense grid of frequencies spread evenly on
// the probability axis, so that the line is smooth over the whole axis. The curve series itself keeps
// its tabulated points; this grid is only for drawing and is never stored.
//
// A curve is drawn only where its values can exist. Floods, rainfalls and volumes are never negative,
// so a curve stops at 0: a P-III curve whose Cs is below 2Cv, or a Gumbel or normal curve, would
// otherwise run on below 0 at the dry end. The point where it stops is kept as a
// cut, for the chart to mark, and a band is clipped to the same values.
#include <optional>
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

// The least value a curve can take on the chart: 0, as the series are floods, rainfalls or volumes
// (the curve functions take only a positive mean); none for a log-Pearson III curve, which is positive
// by construction.
std::optional<double> DrawingFloor(const TCustomMatchLineSeries& curve);

struct TCurveDrawing {
    std::vector<TCurvePoint> Points; // in increasing frequency
    std::vector<TCurvePoint> Cuts;   // where the line stops at the floor (Xp equal to it)
};

// `count` frequencies (at least 2) evenly spaced in x = StdNormalInv(P) from pMin to pMax, with the
// curve's design value at each. Frequencies whose design value the kernels refuse, or that come out
// beyond any real value (the log-Pearson III failure value 3.4e38, an overflow), are left out, so a
// curve is drawn only where it exists; values below the floor are left out too, and the line ends
// exactly at the floor where it crosses it.
TCurveDrawing DrawCurve(const TCustomMatchLineSeries& curve, double pMin = DrawingMinFrequency,
                        double pMax = DrawingMaxFrequency, int count = 241);
// The points of DrawCurve.
std::vector<TCurvePoint> DenseCurvePoints(const TCustomMatchLineSeries& curve,
                                          double pMin = DrawingMinFrequency,
                                          double pMax = DrawingMaxFrequency, int count = 241);

struct TBandDrawing {
    std::vector<TCurvePoint> Lower, Upper; // each in increasing frequency
};

// The limits of the curve's band as drawn: only where the curve itself is drawn, never below the
// floor, and each limit only as far towards the dry end as it keeps falling with the frequency as the
// curve does (the analytic standard error grows again at the dry end, and a limit turning upwards
// there describes nothing). With `stale`, the same of the band the curve has moved away from
// (StaleBand), drawn dimmed while it is computed again.
TBandDrawing DrawBand(const TCustomMatchLineSeries& curve, bool stale = false);

} // namespace tarn
