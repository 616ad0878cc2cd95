#pragma once
// An observed series recovered from its plotted points: the values with their labels, and the surveyed
// groups with the survey periods their frequencies were computed from. A chart keeps the points of a
// series (value, frequency, group), not the entry sheet; the estimation methods and the goodness of fit
// need the series itself, with the weights the survey periods give each point.
#include <string>
#include <vector>

#include "statistics/EmpiricalFrequency.h"
#include "statistics/PlottingPosition.h"
#include "statistics/SampleTreatment.h"

namespace tarn {

struct TPlottedPoint {
    double P = 0;
    double X = 0;
    int Group = 0; // k for the k-th surveyed group, 0 for the ordinary values
    std::string Label;
};

// The series whose empirical frequencies at `position` and `treatment` are the points' P: the groups
// in ranking order, each group's period found from the frequency of its first point and checked
// against every point of the group. Raises EInvalidArgument naming the point when the points are not
// the plot of one series (a group out of order or split, frequencies that no survey period gives, or,
// for independent samples, labels that are not years or two periods that give the same frequencies).
TObservedSeries ObservedSeriesFromPlot(const std::vector<TPlottedPoint>& points, TPlottingPosition position,
                                       TSampleTreatment treatment = TSampleTreatment::Unified);

} // namespace tarn
