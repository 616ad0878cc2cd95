#include "statistics/SampleTreatment.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "base/MathError.h"
#include "base/NameMatch.h"

namespace tarn {

namespace {

struct TTreatmentInfo {
    TSampleTreatment Treatment;
    const char* Name;
};

constexpr TTreatmentInfo kTreatments[] = {
    {TSampleTreatment::Unified, "unified"},
    {TSampleTreatment::Independent, "independent"},
    {TSampleTreatment::HirschStedinger, "hirsch-stedinger"},
};

std::string Quoted(const std::string& label) {
    return "\"" + label + "\"";
}

// Independent samples: ranks within each period, counted on the calendar.
std::vector<double> Independent(const TSurveyArray& groups, const std::vector<std::string>& labels,
                                double a) {
    constexpr TSampleTreatment t = TSampleTreatment::Independent;
    std::vector<int> years;
    std::set<int> seen;
    for (const std::string& label : labels) {
        const std::optional<int> y = LabelYear(label);
        if (!y)
            throw ESampleTreatmentError(
                t, "the label " + Quoted(label) +
                       " is not a year: independent samples rank each flood within its own period and the "
                       "record by the years the labels give");
        if (!seen.insert(*y).second)
            throw ESampleTreatmentError(t, "the year " + std::to_string(*y) +
                                               " labels two values: an annual series has one value a year");
        years.push_back(*y);
    }
    const int end = *std::max_element(years.begin(), years.end());
    const std::size_t surveyed = years.size() - static_cast<std::size_t>(groups.back().Count);

    std::vector<double> P;
    P.reserve(years.size());
    std::size_t first = 0;
    for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
        const TSurvey& g = groups[k];
        // A survey period runs back from the last year of the series; a flood of the group before it
        // belongs to no period the survey states.
        const long long from = static_cast<long long>(end) - g.Year + 1;
        for (std::size_t i = first; i < first + static_cast<std::size_t>(g.Count); ++i)
            if (years[i] < from)
                throw ESampleTreatmentError(
                    t, "the surveyed flood of " + std::to_string(years[i]) + " lies before the " +
                           std::to_string(g.Year) + " years of its survey period (" + std::to_string(from) +
                           " to " + std::to_string(end) +
                           "): a survey period counts back from the last year of the series");
        // The larger floods of the groups above that fell within this period rank before its own.
        int above = 0;
        for (std::size_t i = 0; i < first; ++i)
            if (years[i] >= from)
                ++above;
        for (int m = 1; m <= g.Count; ++m)
            P.push_back((above + m - a) / (g.Year + 1.0 - 2 * a));
        first += static_cast<std::size_t>(g.Count);
    }
    // The record: the span of years of the ordinary values. Surveyed floods of those years were
    // measured too and keep the first ranks of the record.
    const auto [lo, hi] =
        std::minmax_element(years.begin() + static_cast<std::ptrdiff_t>(surveyed), years.end());
    int inRecord = 0;
    for (std::size_t i = 0; i < surveyed; ++i)
        if (years[i] >= *lo && years[i] <= *hi)
            ++inRecord;
    const int n = groups.back().Count + inRecord;
    for (int m = 1; m <= groups.back().Count; ++m)
        P.push_back((inRecord + m - a) / (n + 1.0 - 2 * a));
    return P;
}

// Hirsch-Stedinger: the exceedance probability of each threshold from the counts, shared out.
std::vector<double> HirschStedinger(const TSurveyArray& groups, double a) {
    std::vector<double> P;
    double above = 0; // exceedance probability of the threshold of the group above
    for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
        const TSurvey& g = groups[k];
        const TSurvey& next = groups[k + 1];
        // The years this group's period adds to the next shorter one (or to the record) hold its
        // floods; the next group's years then saw no flood of this group, and its threshold is
        // exceeded in A_{k+1} of its N_{k+1} years below this one.
        const int added = k + 2 == groups.size() ? g.Year - next.Count : g.Year - next.Year;
        if (added < g.Count)
            throw ESampleTreatmentError(
                TSampleTreatment::HirschStedinger,
                "the " + std::to_string(g.Count) + " floods of surveyed group " + std::to_string(k + 1) +
                    " do not fit in the " + std::to_string(added) + " years its period of " +
                    std::to_string(g.Year) + " years adds to the " +
                    (k + 2 == groups.size() ? "record" : "next group's period") +
                    ", so the years in which its threshold could be exceeded cannot be counted");
        const double threshold = above + (1 - above) * g.Count / g.Year;
        for (int m = 1; m <= g.Count; ++m)
            P.push_back(above + (threshold - above) * (m - a) / (g.Count + 1.0 - 2 * a));
        above = threshold;
    }
    const TSurvey& record = groups.back();
    for (int m = 1; m <= record.Count; ++m)
        P.push_back(above + (1 - above) * (m - a) / (record.Count + 1.0 - 2 * a));
    return P;
}

} // namespace

std::string SampleTreatmentName(TSampleTreatment treatment) {
    for (const auto& info : kTreatments)
        if (info.Treatment == treatment)
            return info.Name;
    throw EInvalidArgument("unknown sample treatment " + std::to_string(static_cast<int>(treatment)));
}

std::optional<TSampleTreatment> SampleTreatmentFromName(std::string_view name) {
    for (const auto& info : kTreatments)
        if (MatchesIgnoringCase(info.Name, name))
            return info.Treatment;
    return std::nullopt;
}

std::string SampleTreatmentNames() {
    std::string names;
    for (const auto& info : kTreatments)
        names += (names.empty() ? "" : ", ") + std::string(info.Name);
    return names;
}

std::optional<int> LabelYear(std::string_view label) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!label.empty() && blank(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && blank(label.back()))
        label.remove_suffix(1);
    if (label.empty())
        return std::nullopt;
    int year = 0;
    const auto [end, ec] = std::from_chars(label.data(), label.data() + label.size(), year);
    if (ec != std::errc() || end != label.data() + label.size())
        return std::nullopt;
    return year;
}

std::vector<double> TreatedPlottingPositions(const TSurveyArray& groups,
                                             const std::vector<std::string>& labels,
                                             TPlottingPosition position, TSampleTreatment treatment) {
    // The unified positions check the groups; every treatment needs the same limits.
    std::vector<double> unified = PlottingPositions(groups, position);
    if (treatment == TSampleTreatment::Unified || groups.size() < 2)
        return unified;
    const double a = PlottingPositionA(position);
    if (treatment == TSampleTreatment::HirschStedinger)
        return HirschStedinger(groups, a);
    if (labels.size() != unified.size())
        throw EInvalidArgument("independent samples need one label per value (" +
                               std::to_string(labels.size()) + " labels for " +
                               std::to_string(unified.size()) + " values)");
    return Independent(groups, labels, a);
}

} // namespace tarn
