/*
 * Keeps the frequency, weight and group lists of an observed series in step with its plotted
 * points. The shorter AddPXp overloads end in the longest one, which fills in all the lists at
 * once. Adding or clearing points drops the series as entered, while SetObserved stores it and
 * derives the thresholds from its groups.
 */
#include "series/SourcePointSeries.h"

#include <cmath>

#include "statistics/MathLib.h"

namespace tarn {

void TSourcePointSeries::AddPXp(double APValue, double AXpValue, const std::string& ALabel, TColor AColor) {
    AddPXp(APValue, AXpValue, 1.0, 0, ALabel, AColor);
}

void TSourcePointSeries::AddPXp(double APValue, double AXpValue, double AWValue, const std::string& ALabel,
                                TColor AColor) {
    AddPXp(APValue, AXpValue, AWValue, 0, ALabel, AColor);
}

// A NaN frequency fails the range test as well, so it is refused like 0 or 1.
void TSourcePointSeries::AddPXp(double APValue, double AXpValue, double AWValue, int AGroup,
                                const std::string& ALabel, TColor AColor) {
    // Checked here rather than left to the transform, so that a refused point leaves the four lists
    // of the same length.
    if (!(APValue > 0.0 && APValue < 1.0))
        throw EMathError("Invalid floating point operation");
    const double x = StdNormalInv(APValue);
    FP_StdValues.push_back(APValue);
    FW_StdValues.push_back(AWValue);
    FExtreamGroupValues.push_back(double(AGroup));
    FObserved.reset();
    AddPoint(x, AXpValue, ALabel, AColor);
    Changed();
}

void TSourcePointSeries::Clear() {
    FP_StdValues.clear();
    FW_StdValues.clear();
    FExtreamGroupValues.clear();
    FObserved.reset();
    ClearPoints();
    Changed();
}

void TSourcePointSeries::SetWValue(std::size_t index, double AWValue) {
    // An index out of range throws here, before any change is reported.
    FW_StdValues.at(index) = AWValue;
    Changed();
}

void TSourcePointSeries::SetObserved(TObservedSeries v) {
    FThresholds.clear();
    for (const TSurvey& g : v.Surveys)
        if (g.Threshold) {
            // One stated threshold is enough to list every group: none, 80, none gives three
            // entries, so index k - 1 still means group k.
            for (const TSurvey& h : v.Surveys)
                FThresholds.push_back(h.Threshold);
            break;
        }
    FObserved = std::move(v);
    Changed();
}

TPointStyle TSourcePointSeries::PointStyle(std::size_t index) const {
    // Groups are stored as doubles, so 0.5 separates group 0 from group 1 and up.
    return FExtreamGroupValues.at(index) > 0.5 ? TPointStyle::Rectangle : TPointStyle::Circle;
}

} // namespace tarn
