#include "statistics/PlottedSeries.h"

#include <algorithm>
#include <cmath>

#include "base/MathError.h"

namespace tarn {

namespace {

std::string PointName(std::size_t i, const TPlottedPoint& p) {
    return "point " + std::to_string(i + 1) + (p.Label.empty() ? std::string() : " (" + p.Label + ")");
}

bool SameFrequency(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

TObservedSeries ObservedSeriesFromPlot(const std::vector<TPlottedPoint>& points, TPlottingPosition position) {
    // Ranking order: the frequencies increase down the ranks.
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return points[a].P < points[b].P; });

    TObservedSeries series;
    for (std::size_t i : order)
        series.Values.push_back({points[i].X, points[i].Label});

    // The groups: runs of the same group number, 1, 2, ... from the top, the ordinary values last.
    const double a = PlottingPositionA(position);
    double previous = 0; // frequency of the last rank of the group above
    std::size_t r = 0;
    int expected = 1;
    while (r < order.size() && points[order[r]].Group != 0) {
        const TPlottedPoint& first = points[order[r]];
        if (first.Group != expected)
            throw EInvalidArgument(PointName(order[r], first) + " belongs to surveyed group " +
                                   std::to_string(first.Group) + " where group " + std::to_string(expected) +
                                   " was expected: the groups are not in ranking order");
        std::size_t end = r;
        while (end < order.size() && points[order[end]].Group == expected)
            ++end;
        const int count = static_cast<int>(end - r);
        // P = previous + (1 - previous)(m - a)/(N + 1 - 2a) at m = 1 gives the period N.
        const double period = (1 - a) * (1 - previous) / (first.P - previous) - 1 + 2 * a;
        if (!std::isfinite(period) || period < count - 0.5)
            throw EInvalidArgument(PointName(order[r], first) + ": no survey period gives its frequency");
        series.Surveys.push_back({static_cast<std::int32_t>(std::lround(period)), count, 0});
        previous = previous + (1 - previous) * (count - a) / (series.Surveys.back().Year + 1 - 2 * a);
        r = end;
        ++expected;
    }
    for (std::size_t k = r; k < order.size(); ++k)
        if (points[order[k]].Group != 0)
            throw EInvalidArgument(PointName(order[k], points[order[k]]) +
                                   " is surveyed but ranks below ordinary values");

    // Every point must be where the recovered series puts it.
    TSurveyArray groups = series.Surveys;
    const int ordinary = static_cast<int>(order.size() - r);
    if (ordinary > 0)
        groups.push_back({ordinary, ordinary, 0});
    if (!groups.empty()) {
        const std::vector<double> P = PlottingPositions(groups, position);
        for (std::size_t k = 0; k < order.size(); ++k)
            if (!SameFrequency(P[k], points[order[k]].P))
                throw EInvalidArgument(PointName(order[k], points[order[k]]) + " has the frequency " +
                                       std::to_string(points[order[k]].P) + " where the series gives " +
                                       std::to_string(P[k]));
    }
    return series;
}

} // namespace tarn
