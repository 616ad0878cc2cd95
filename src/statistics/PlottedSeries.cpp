#include "statistics/PlottedSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/MathError.h"

namespace tarn {

namespace {

std::string PointName(std::size_t i, const TPlottedPoint& p) {
    return "point " + std::to_string(i + 1) + (p.Label.empty() ? std::string() : " (" + p.Label + ")");
}

bool SameFrequency(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// The other treatments: the ranking order is the groups' (1, 2, ..., the ordinary values last), each
// group's frequencies increasing down its ranks; the frequencies of different groups may overlap.
TObservedSeries FromTreatedPlot(const std::vector<TPlottedPoint>& points, TPlottingPosition position,
                                TSampleTreatment treatment) {
    const auto key = [&](std::size_t i) {
        return points[i].Group > 0 ? points[i].Group : std::numeric_limits<int>::max();
    };
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return key(a) != key(b) ? key(a) < key(b) : points[a].P < points[b].P;
    });
    TObservedSeries series;
    std::vector<std::string> labels;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const TPlottedPoint& p = points[order[k]];
        if (k > 0 && p.X > points[order[k - 1]].X)
            throw EInvalidArgument(PointName(order[k], p) +
                                   " is larger than a value ranked above it: the groups "
                                   "are not the largest values in ranking order");
        series.Values.push_back({p.X, p.Label});
        labels.push_back(p.Label);
    }
    const double a = PlottingPositionA(position);
    std::vector<int> years;
    int end = 0;
    if (treatment == TSampleTreatment::Independent) {
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::optional<int> y = LabelYear(points[order[k]].Label);
            if (!y)
                throw EInvalidArgument(PointName(order[k], points[order[k]]) +
                                       ": independent samples rank by year, and its label is not one");
            years.push_back(*y);
            end = k == 0 ? *y : std::max(end, *y);
        }
    }
    double previous = 0; // Hirsch-Stedinger: exceedance probability of the threshold above
    std::size_t r = 0;
    int expected = 1;
    while (r < order.size() && points[order[r]].Group != 0) {
        const TPlottedPoint& first = points[order[r]];
        if (first.Group != expected)
            throw EInvalidArgument(PointName(order[r], first) + " belongs to surveyed group " +
                                   std::to_string(first.Group) + " where group " + std::to_string(expected) +
                                   " was expected: the groups are not numbered in ranking order");
        std::size_t end_ = r;
        while (end_ < order.size() && points[order[end_]].Group == expected)
            ++end_;
        const int count = static_cast<int>(end_ - r);
        long period = 0;
        if (treatment == TSampleTreatment::HirschStedinger) {
            // The first rank, P = previous + (1 - previous)(A/N)(1 - a)/(A + 1 - 2a), gives N.
            const double N = (1 - previous) * count * (1 - a) / ((count + 1 - 2 * a) * (first.P - previous));
            if (!std::isfinite(N) || N < count - 0.5)
                throw EInvalidArgument(PointName(order[r], first) + ": no survey period gives its frequency");
            period = std::lround(N);
            previous += (1 - previous) * count / static_cast<double>(period);
        } else {
            // P = (l + 1 - a)/(N + 1 - 2a) for the first rank, l the floods of the groups above within
            // the period: every l the groups above allow is tried, and the period must give back that l
            // and every frequency of the group.
            std::vector<long> found;
            for (std::size_t l = 0; l <= r; ++l) {
                const double N = (l + 1 - a) / first.P - 1 + 2 * a;
                if (!std::isfinite(N) || N < count - 0.5 || N > 1e9)
                    continue;
                const long candidate = std::lround(N);
                std::size_t within = 0;
                for (std::size_t i = 0; i < r; ++i)
                    if (years[i] >= static_cast<long long>(end) - candidate + 1)
                        ++within;
                bool all = within == l;
                for (int m = 1; all && m <= count; ++m)
                    all = SameFrequency((l + m - a) / (candidate + 1.0 - 2 * a), points[order[r + m - 1]].P);
                if (all && std::find(found.begin(), found.end(), candidate) == found.end())
                    found.push_back(candidate);
            }
            if (found.empty())
                throw EInvalidArgument(PointName(order[r], first) + ": no survey period gives its frequency");
            if (found.size() > 1)
                throw EInvalidArgument(PointName(order[r], first) + ": survey periods of " +
                                       std::to_string(found[0]) + " and " + std::to_string(found[1]) +
                                       " years both give its frequency, so the group's period is unknown");
            period = found.front();
        }
        if (period > std::numeric_limits<std::int32_t>::max())
            throw EInvalidArgument(PointName(order[r], first) + ": no survey period gives its frequency");
        series.Surveys.push_back({static_cast<std::int32_t>(period), count, 0});
        r = end_;
        ++expected;
    }
    TSurveyArray groups = series.Surveys;
    const int ordinary = static_cast<int>(order.size() - r);
    if (ordinary > 0)
        groups.push_back({ordinary, ordinary, 0});
    if (!groups.empty()) {
        const std::vector<double> P = TreatedPlottingPositions(groups, labels, position, treatment);
        for (std::size_t k = 0; k < order.size(); ++k)
            if (!SameFrequency(P[k], points[order[k]].P))
                throw EInvalidArgument(PointName(order[k], points[order[k]]) + " has the frequency " +
                                       std::to_string(points[order[k]].P) + " where the series gives " +
                                       std::to_string(P[k]));
    }
    return series;
}

} // namespace

TObservedSeries ObservedSeriesFromPlot(const std::vector<TPlottedPoint>& points, TPlottingPosition position,
                                       TSampleTreatment treatment) {
    if (treatment != TSampleTreatment::Unified)
        return FromTreatedPlot(points, position, treatment);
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
