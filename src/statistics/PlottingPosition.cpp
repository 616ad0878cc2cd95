#include "statistics/PlottingPosition.h"
#include "base/NameMatch.h"

#include <cctype>

#include "base/MathError.h"

namespace tarn {

namespace {

struct TPositionInfo {
    TPlottingPosition Position;
    const char* Name;
    double A;
};

constexpr TPositionInfo kPositions[] = {
    {TPlottingPosition::Weibull, "weibull", 0.0},
    {TPlottingPosition::Hazen, "hazen", 0.5},
    {TPlottingPosition::Gringorten, "gringorten", 0.44},
    {TPlottingPosition::Cunnane, "cunnane", 0.4},
    {TPlottingPosition::Blom, "blom", 0.375},
};

const TPositionInfo& Info(TPlottingPosition position) {
    for (const auto& info : kPositions)
        if (info.Position == position)
            return info;
    throw EInvalidArgument("unknown plotting position " + std::to_string(static_cast<int>(position)));
}

} // namespace

double PlottingPositionA(TPlottingPosition position) {
    return Info(position).A;
}

std::string PlottingPositionName(TPlottingPosition position) {
    return Info(position).Name;
}

std::optional<TPlottingPosition> PlottingPositionFromName(std::string_view name) {
    for (const auto& info : kPositions) {
        if (MatchesIgnoringCase(info.Name, name))
            return info.Position;
    }
    return std::nullopt;
}

std::vector<double> PlottingPositions(const TSurveyArray& groups, TPlottingPosition position) {
    const double a = PlottingPositionA(position);
    if (groups.empty())
        throw EInvalidArgument("plotting positions need at least one group of values");
    std::size_t total = 0;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const TSurvey& g = groups[k];
        const std::string which = "group " + std::to_string(k + 1) + " (period " + std::to_string(g.Year) +
                                  ", " + std::to_string(g.Count) + " values)";
        if (g.Year < 1)
            throw EInvalidArgument(which + ": the period must be at least 1 year");
        if (g.Count < 1)
            throw EInvalidArgument(which + ": a group holds at least 1 value");
        if (g.Count > g.Year)
            throw EInvalidArgument(which + ": more values than its period has years");
        total += static_cast<std::size_t>(g.Count);
    }
    std::vector<double> P;
    P.reserve(total);
    double pPrev = 0;
    for (const TSurvey& g : groups) {
        const double base = pPrev;
        // Written as the unified-sample formula is, so that a = 0 gives the same bits: m - 0.0 is m and
        // Year + 1.0 - 0.0 is Year + 1.0, exactly.
        for (int m = 1; m <= g.Count; ++m)
            P.push_back(base + (1 - base) * (m - a) / (g.Year + 1.0 - 2 * a));
        pPrev = P.back();
    }
    return P;
}

} // namespace tarn
