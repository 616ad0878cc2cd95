// A series recovered from its plotted points gives back the same frequencies, statistics and weights as
// the series it was plotted from, with and without surveyed groups, at every plotting position; points
// that are not the plot of one series are refused with the point named.
#include <gtest/gtest.h>

#include "base/MathError.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/PlottedSeries.h"

namespace tarn {
namespace {

// Builds twelve distinct values in no sorted order, so ranking has real work to do but no ties to
// settle. Labels run from 1960 to 1971 by position, which lets a value be traced after sorting:
// the largest, 9800, is 1961 and the smallest, 640, is 1967.
TObservedSeries Sample(const TSurveyArray& surveys) {
    TObservedSeries s;
    const double x[] = {1200, 9800, 3400, 2100, 870, 1500, 2600, 640, 1900, 7200, 1100, 3000};
    for (int i = 0; i < 12; ++i)
        s.Values.push_back({x[i], std::to_string(1960 + i)});
    s.Surveys = surveys;
    return s;
}

// Keeps only frequency, value, group and label, so survey periods, weights and statistics have to
// be worked out again from these. Walking the ranked points backwards puts the smallest value
// first and the largest last.
std::vector<TPlottedPoint> Plot(const TEmpiricalFrequencyResult& r) {
    std::vector<TPlottedPoint> points;
    // Plotted in an order of their own: the recovery must not rely on the chart's order.
    for (auto it = r.Points.rbegin(); it != r.Points.rend(); ++it)
        points.push_back({it->P, it->Xp, it->Group, it->Label});
    return points;
}

TEST(PlottedSeries, RecoversTheSeriesItWasPlottedFrom) {
    // Each group is a period in years and a count of floods. In the last case the three largest
    // values, 9800, 7200 and 3400, are surveyed and the other nine stay ordinary.
    const TSurveyArray cases[] = {{}, {{150, 1, 0}}, {{300, 1, 0}, {90, 2, 0}}};
    for (const TSurveyArray& surveys : cases) {
        for (const TPlottingPosition position : AllPlottingPositions) {
            SCOPED_TRACE(::testing::Message()
                         << surveys.size() << " groups, " << PlottingPositionName(position));
            const TEmpiricalFrequencyResult original =
                CalcEmpiricalFrequency(Sample(surveys), mltP3, position);
            // The points carry no period, so it has to come back out of the frequencies, and that
            // works only with the position they were plotted at. One flood in 150 years plots at
            // 0.5 / 150 under Hazen; read as Weibull's 1 / (N + 1), the same frequency would mean
            // 299 years.
            const TObservedSeries recovered = ObservedSeriesFromPlot(Plot(original), position);
            // Stops here on a wrong number of groups, since the loop below indexes both arrays by
            // the same k.
            ASSERT_EQ(recovered.Surveys.size(), surveys.size());
            for (std::size_t k = 0; k < surveys.size(); ++k) {
                EXPECT_EQ(recovered.Surveys[k].Year, surveys[k].Year);
                EXPECT_EQ(recovered.Surveys[k].Count, surveys[k].Count);
            }
            const TEmpiricalFrequencyResult again = CalcEmpiricalFrequency(recovered, mltP3, position);
            // Computed figures are compared within gtest's four units in the last place, while
            // values, groups and labels are carried through and must be identical.
            EXPECT_DOUBLE_EQ(again.Ex, original.Ex);
            EXPECT_DOUBLE_EQ(again.Cv, original.Cv);
            EXPECT_DOUBLE_EQ(again.Cs, original.Cs);
            ASSERT_EQ(again.Points.size(), original.Points.size());
            for (std::size_t i = 0; i < again.Points.size(); ++i) {
                EXPECT_DOUBLE_EQ(again.Points[i].P, original.Points[i].P);
                EXPECT_EQ(again.Points[i].Xp, original.Points[i].Xp);
                EXPECT_EQ(again.Points[i].Group, original.Points[i].Group);
                EXPECT_DOUBLE_EQ(again.Points[i].MeanWeight, original.Points[i].MeanWeight);
                EXPECT_EQ(again.Points[i].Label, original.Points[i].Label);
            }
        }
    }
}

TEST(PlottedSeries, PointsThatAreNotThePlotOfOneSeriesAreRefused) {
    const TEmpiricalFrequencyResult original =
        CalcEmpiricalFrequency(Sample({{300, 1, 0}, {90, 2, 0}}), mltP3, TPlottingPosition::Weibull);
    // Each row spoils one thing and gives a piece of the message expected for it. Plot puts the
    // smallest value first, so p[0] is 640 from 1967, the label the first row looks for, and
    // p.back() is 9800, the top flood, which has to open group 1.
    const struct {
        const char* Name;
        void (*Spoil)(std::vector<TPlottedPoint>&);
        const char* Named;
    } rows[] = {
        {"an ordinary frequency moved", [](std::vector<TPlottedPoint>& p) { p[0].P *= 1.01; }, "(1967)"},
        {"groups out of order", [](std::vector<TPlottedPoint>& p) { p.back().Group = 2; },
         "group 1 was expected"},
        {"a surveyed point among the ordinary", [](std::vector<TPlottedPoint>& p) { p[0].Group = 1; },
         "ranks below ordinary values"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh plot for each row keeps one row's damage out of the next.
        std::vector<TPlottedPoint> points = Plot(original);
        row.Spoil(points);
        try {
            // The position is the one the points were computed with, so the spoiled point is the
            // only reason left for a refusal.
            ObservedSeriesFromPlot(points, TPlottingPosition::Weibull);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidArgument& e) {
            EXPECT_NE(std::string(e.what()).find(row.Named), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace tarn
