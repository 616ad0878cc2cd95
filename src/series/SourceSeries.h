#pragma once
// An observed series as the user gave it: what the source-series dialog and tarn-cli hand to the chart
// content, which computes the plotted points and the statistics from it.
#include <string>
#include <vector>

#include "statistics/EmpiricalFrequency.h"
#include "statistics/MathLib.h"
#include "statistics/PlottingPosition.h"
#include "statistics/SampleTreatment.h"

namespace tarn {

struct TSourceSeries {
    std::string Title;
    // The values with their labels in entry order, the surveyed groups (period, count and the perception
    // threshold where one is stated) and the low-outlier threshold, if any.
    TObservedSeries Observed;
    TPlottingPosition Position = TPlottingPosition::Weibull;
    TSampleTreatment Treatment = TSampleTreatment::Unified;
    // The curve type the statistics are computed for: it decides how Cs is estimated.
    TMatchLineType StatisticsType = mltP3;
    // The fitting weight of each point, largest value first (the order of the plotted points); empty
    // gives every point the weight 1.
    std::vector<double> Weights;
};

} // namespace tarn
