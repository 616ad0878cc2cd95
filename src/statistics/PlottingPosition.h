#pragma once
// Plotting positions: the empirical exceedance frequency given to each rank of an observed series,
// optionally with surveyed extraordinary groups.
//
// The one-parameter family (m - a) / (N + 1 - 2a) of a rank m among N years, generalised to the groups
// of a discontinuous series as the unified sample ranks them: group k (period N_k, Count_k values)
// takes the next Count_k ranks and shares out what the groups above it left over,
//     P = Pprev + (1 - Pprev) * (m - a) / (N_k + 1 - 2a),
// with m the 1-based rank within the group and Pprev the frequency of the last rank of the group above
// (0 for the first group). With a = 0 (Weibull) this is the unified-sample formula of the empirical
// frequencies, to the last bit.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cstdint>

namespace tarn {

// One surveyed extraordinary group: `Year` is the survey period in years (not a calendar year),
// `Count` the number of values that belong to the group. `Color` is carried for the chart only.
// `Threshold` is the group's perception threshold X0 when the survey states one: in the group's years
// the surveyed floods were the only ones above it. Without it the threshold is the smallest surveyed
// value of the group.
struct TSurvey {
    TSurvey() = default;
    TSurvey(std::int32_t year, std::int32_t count, std::int32_t color = 0,
            std::optional<double> threshold = std::nullopt)
        : Year(year), Count(count), Color(color), Threshold(threshold) {}
    std::int32_t Year = 0;
    std::int32_t Count = 0;
    std::int32_t Color = 0;
    std::optional<double> Threshold;
};
using TSurveyArray = std::vector<TSurvey>;

enum class TPlottingPosition { Weibull, Hazen, Gringorten, Cunnane, Blom };

inline constexpr TPlottingPosition AllPlottingPositions[] = {
    TPlottingPosition::Weibull, TPlottingPosition::Hazen, TPlottingPosition::Gringorten,
    TPlottingPosition::Cunnane, TPlottingPosition::Blom,
};

// The family's parameter a: Weibull 0, Hazen 0.5, Gringorten 0.44, Cunnane 0.4, Blom 0.375.
double PlottingPositionA(TPlottingPosition position);

// "weibull", "hazen", "gringorten", "cunnane", "blom".
std::string PlottingPositionName(TPlottingPosition position);

// The position named (letter case ignored), or nothing when no name matches.
std::optional<TPlottingPosition> PlottingPositionFromName(std::string_view name);

// Exceedance frequency of every rank (index 0 is the largest value) for the groups in ranking order,
// the ordinary values last as their own group ({Year = r, Count = r}). Raises EInvalidArgument,
// naming the group, when there is no group or a group has a period below 1 year, no value, or more
// values than its period has years: the frequencies would then leave (0, 1) or stop decreasing with
// rank.
std::vector<double> PlottingPositions(const TSurveyArray& groups, TPlottingPosition position);

} // namespace tarn
