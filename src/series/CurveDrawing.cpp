#include "series/CurveDrawing.h"

#include <algorithm>
#include <cmath>

#include "statistics/MathLib.h"

namespace tarn {

namespace {
// Design values this large are failure markers or overflows, not values anyone plots.
constexpr double LargestDrawnValue = 1e30;

std::optional<double> ValueAt(const TCustomMatchLineSeries& curve, double p) {
    try {
        const double xp = curve.P2Xp(p, curve.Ex(), curve.Cv(), curve.Cs_Cv());
        if (std::isfinite(xp) && std::abs(xp) < LargestDrawnValue)
            return xp;
    } catch (const std::exception&) {
        // no value at this frequency
    }
    return std::nullopt;
}

// The point between two grid points, one on each side of the floor, where the curve meets it.
TCurvePoint Crossing(const TCustomMatchLineSeries& curve, double floor, double xAbove, double xBelow) {
    for (int k = 0; k < 60; ++k) {
        const double x = (xAbove + xBelow) / 2;
        const std::optional<double> v = ValueAt(curve, StdNormalCDF(x));
        (v && *v >= floor ? xAbove : xBelow) = x;
    }
    return {StdNormalCDF(xAbove), xAbove, floor};
}
} // namespace

std::optional<double> DrawingFloor(const TCustomMatchLineSeries& curve) {
    // A log-Pearson III curve is exp of its P-III curve: never below 0, whatever the sign of its mean.
    if (CurveTypeRow(curve.GetMatchLineType()).LnParameters)
        return std::nullopt;
    return 0.0;
}

TCurveDrawing DrawCurve(const TCustomMatchLineSeries& curve, double pMin, double pMax, int count) {
    TCurveDrawing drawing;
    count = std::max(count, 2);
    if (!(pMin > 0 && pMax < 1 && pMin < pMax))
        return drawing;
    const std::optional<double> floor = DrawingFloor(curve);
    const double x0 = StdNormalInv(pMin), x1 = StdNormalInv(pMax);
    drawing.Points.reserve(std::size_t(count));
    bool hasPrevious = false; // the grid point before has a value
    double previousX = 0;
    bool previousBelow = false;
    for (int i = 0; i < count; ++i) {
        // The ends are the exact frequencies asked for, not their round trip through the quantile.
        const double x = i == count - 1 ? x1 : x0 + (x1 - x0) * i / (count - 1);
        const double p = i == 0 ? pMin : i == count - 1 ? pMax : StdNormalCDF(x);
        const std::optional<double> xp = ValueAt(curve, p);
        if (!xp) {
            hasPrevious = false;
            continue;
        }
        const bool below = floor && *xp < *floor;
        if (hasPrevious && below != previousBelow) {
            // The line meets the floor between the two: it ends (or starts) exactly there.
            const TCurvePoint cut =
                below ? Crossing(curve, *floor, previousX, x) : Crossing(curve, *floor, x, previousX);
            drawing.Points.push_back(cut);
            drawing.Cuts.push_back(cut);
        }
        if (!below)
            drawing.Points.push_back({p, x, *xp});
        hasPrevious = true;
        previousX = x;
        previousBelow = below;
    }
    // A crossing towards the wet end comes after the point that lies above it in frequency order.
    std::sort(drawing.Points.begin(), drawing.Points.end(),
              [](const TCurvePoint& a, const TCurvePoint& b) { return a.X < b.X; });
    return drawing;
}

std::vector<TCurvePoint> DenseCurvePoints(const TCustomMatchLineSeries& curve, double pMin, double pMax,
                                          int count) {
    return DrawCurve(curve, pMin, pMax, count).Points;
}

TBandDrawing DrawBand(const TCustomMatchLineSeries& curve, bool stale) {
    TBandDrawing drawing;
    const std::vector<TDesignInterval>& band = stale ? curve.StaleBandPoints() : curve.BandPoints();
    if (band.empty())
        return drawing;
    const std::vector<TCurvePoint> points = DenseCurvePoints(curve);
    if (points.empty())
        return drawing;
    const double pFirst = points.front().P, pLast = points.back().P;
    const std::optional<double> floor = DrawingFloor(curve);
    // Which way the curve runs with the frequency: down for floods (positive skew or not).
    const bool falling = points.back().Xp <= points.front().Xp;
    const auto trace = [&](double TDesignInterval::*limit, std::vector<TCurvePoint>& out) {
        for (const TDesignInterval& d : band) {
            if (d.P < pFirst || d.P > pLast)
                continue;
            const double v = d.*limit;
            if (!std::isfinite(v) || (floor && v < *floor))
                break;
            if (!out.empty() && (falling ? v > out.back().Xp : v < out.back().Xp))
                break; // turned back: the rest of the limit towards the dry end is not drawn
            out.push_back({d.P, StdNormalInv(d.P), v});
        }
    };
    trace(&TDesignInterval::Lower, drawing.Lower);
    trace(&TDesignInterval::Upper, drawing.Upper);
    return drawing;
}

} // namespace tarn
