/*
 * Checks that a point added by frequency and value sits at the standard normal quantile of its
 * frequency, and that the lists kept per point stay equally long. The tests fill a series through
 * the AddPXp overloads and read the lists back by index, in insertion order. ExpectParallel runs
 * after additions, after refused frequencies and after clearing, because index i must mean the
 * same point in every list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "series/SourcePointSeries.h"
#include "statistics/MathLib.h"

using namespace tarn;

namespace {

void ExpectParallel(const TSourcePointSeries& s) {
    EXPECT_EQ(s.PValues().size(), s.Count());
    EXPECT_EQ(s.WValues().size(), s.Count());
    EXPECT_EQ(s.ExtreamGroupValues().size(), s.Count());
    EXPECT_EQ(s.XValues().size(), s.Count());
    EXPECT_EQ(s.Labels().size(), s.Count());
    EXPECT_EQ(s.PointColors().size(), s.Count());
}

} // namespace

TEST(SourcePointSeries, PointsSitAtTheNormalQuantileOfTheirFrequency) {
    // The quantiles are rounded to four decimals, hence the 1e-4 tolerance; 0.01 and 0.99 mirror
    // each other about the median, which maps to 0.
    struct Row {
        double p, x;
    } rows[] = {{0.5, 0.0}, {0.01, -2.3263}, {0.99, 2.3263}, {0.001, -3.0902}, {0.0005, -3.2905}};
    TSourcePointSeries s;
    for (const auto& r : rows)
        s.AddPXp(r.p, 100.0, "1990");
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_NEAR(s.XValues()[i], rows[i].x, 1e-4) << "P=" << rows[i].p;
        EXPECT_EQ(s.PValues()[i], rows[i].p);
    }
    ExpectParallel(s);
}

TEST(SourcePointSeries, OverloadsFillWeightGroupLabelAndColour) {
    TSourcePointSeries s;
    s.AddPXp(0.1, 1200, "1991");
    s.AddPXp(0.2, 950, 2.5, "1993", clRed);
    // An integer before the label sets the group; whatever an overload omits falls back to weight
    // 1, group 0 and clDefault.
    s.AddPXp(0.3, 600, 0.5, 2, "1990");
    EXPECT_EQ(s.WValues(), (std::vector<double>{1.0, 2.5, 0.5}));
    EXPECT_EQ(s.ExtreamGroupValues(), (std::vector<double>{0, 0, 2}));
    EXPECT_EQ(s.YValues(), (std::vector<double>{1200, 950, 600}));
    EXPECT_EQ(s.Labels(), (std::vector<std::string>{"1991", "1993", "1990"}));
    EXPECT_EQ(s.PointColors(), (std::vector<TColor>{clDefault, clRed, clDefault}));
    ExpectParallel(s);
}

TEST(SourcePointSeries, SurveyedValuesAreSquaresOrdinaryValuesCircles) {
    TSourcePointSeries s;
    s.AddPXp(0.02, 1200, 1, 1, "1870");
    s.AddPXp(0.04, 1100, 1, 2, "1921");
    s.AddPXp(0.2, 600, 1, 0, "1990");
    EXPECT_EQ(s.PointStyle(0), TPointStyle::Rectangle);
    EXPECT_EQ(s.PointStyle(1), TPointStyle::Rectangle);
    EXPECT_EQ(s.PointStyle(2), TPointStyle::Circle);
}

TEST(SourcePointSeries, FrequencyOutsideTheOpenIntervalIsRefusedAndAddsNothing) {
    // NaN fails every ordered comparison, so a range test written as p <= 0 || p >= 1 would let it
    // through.
    const double bad[] = {0.0,
                          1.0,
                          -0.1,
                          1.5,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    TSourcePointSeries s;
    s.AddPXp(0.5, 100, "ok");
    for (double p : bad) {
        EXPECT_THROW(s.AddPXp(p, 100, 1, 1, "bad"), EMathError) << "P=" << p;
        EXPECT_EQ(s.Count(), 1u);
        ExpectParallel(s);
    }
}

TEST(SourcePointSeries, WeightsCanBeEditedAndStatisticsStored) {
    TSourcePointSeries s;
    s.AddPXp(0.5, 100, "a");
    s.SetWValue(0, 3);
    EXPECT_EQ(s.WValues()[0], 3);
    // With one point stored, index 1 equals Count() and is the first index out of range.
    EXPECT_THROW(s.SetWValue(1, 3), std::out_of_range);
    s.SetEx(1);
    s.SetCv(2);
    s.SetCs(3);
    s.SetLnEx(4);
    s.SetLnCv(5);
    s.SetLnCs(6);
    EXPECT_EQ((std::vector<double>{s.Ex(), s.Cv(), s.Cs(), s.LnEx(), s.LnCv(), s.LnCs()}),
              (std::vector<double>{1, 2, 3, 4, 5, 6}));
    s.Clear();
    EXPECT_EQ(s.Count(), 0u);
    ExpectParallel(s);
}
