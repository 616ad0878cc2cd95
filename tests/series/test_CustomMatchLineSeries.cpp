/*
 * Checks a theoretical frequency curve held as 23 points at fixed chart frequencies. Setting a
 * parameter tabulates the values through MatchLineP2Xp with the stored type and rewrites the
 * title, while setting the type alone recomputes nothing. The type therefore has to be set before
 * the parameters, as the tests do. Conversions between frequency and value use the stored type but
 * take their parameters from the caller.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "series/CustomMatchLineSeries.h"

using namespace tarn;

TEST(CustomMatchLineSeries, NewCurveHas23PointsAtTheChartFrequenciesWithZeroValues) {
    TCustomMatchLineSeries curve;
    ASSERT_EQ(curve.Count(), 23u);
    ASSERT_EQ(curve.PValues().size(), 23u);
    ASSERT_EQ(curve.QValues().size(), 23u);
    for (std::size_t i = 0; i < 23; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(curve.PValues()[i], ChartFrequencies[i]);
        EXPECT_NEAR(curve.XValues()[i], StdNormalInv(ChartFrequencies[i]), 1e-12);
        EXPECT_EQ(curve.YValues()[i], 0.0);
        EXPECT_EQ(curve.QValues()[i], 0.0);
    }
    EXPECT_NEAR(curve.XValues().front(), -3.0902, 1e-4);
    EXPECT_NEAR(curve.XValues().back(), 3.0902, 1e-4);
    // Index 11 is the middle of the 23 points, P = 0.5, where the normal quantile is exactly 0.
    EXPECT_EQ(curve.XValues()[11], 0.0);
}

TEST(CustomMatchLineSeries, SetParamsTabulatesTheCurveAndSetsTheParameterTitle) {
    TCustomMatchLineSeries curve;
    curve.SetMatchLineType(mltP3);
    curve.SetParams(1000, 0.5, 2);
    EXPECT_NEAR(curve.YValues()[2], 2511.2794, 5e-5); // P = 0.01
    EXPECT_EQ(curve.Title(), "Ex:1000.00;Cv:0.50;Cs/Cv:2.00");
    for (std::size_t i = 0; i < 23; ++i)
        EXPECT_DOUBLE_EQ(curve.YValues()[i], MatchLineP2Xp(mltP3, ChartFrequencies[i], 1000, 0.5, 2)) << i;
    EXPECT_EQ(curve.Ex(), 1000);
    EXPECT_EQ(curve.Cv(), 0.5);
    EXPECT_EQ(curve.Cs_Cv(), 2);
}

// The width in the format is a minimum: 10 is padded to " 10.00", while 123456.789 keeps all its
// digits as 123456.79.
TEST(CustomMatchLineSeries, ParameterTitlePadsAndRoundsLikePrintf) {
    struct Row {
        double ex, cv, csCv;
        const char* title;
    } rows[] = {
        {1000, 0.5, 2, "Ex:1000.00;Cv:0.50;Cs/Cv:2.00"},
        {10, 0.5, 3, "Ex: 10.00;Cv:0.50;Cs/Cv:3.00"},
        {1.5, 0.255, 2.5, "Ex:  1.50;Cv:0.26;Cs/Cv:2.50"},
        {-3.25, 1.234, 10, "Ex: -3.25;Cv:1.23;Cs/Cv:10.00"},
        {123456.789, 0.005, 2, "Ex:123456.79;Cv:0.01;Cs/Cv:2.00"},
    };
    for (const auto& r : rows) {
        char expected[128];
        std::snprintf(expected, sizeof expected, "Ex:%6.2f;Cv:%4.2f;Cs/Cv:%4.2f", r.ex, r.cv, r.csCv);
        // The snprintf result checks the rule and the literal checks the exact text, so an error
        // in either one shows.
        EXPECT_EQ(TCustomMatchLineSeries::ParamsTitle(r.ex, r.cv, r.csCv), expected) << r.title;
        EXPECT_EQ(TCustomMatchLineSeries::ParamsTitle(r.ex, r.cv, r.csCv), r.title);
    }
}

TEST(CustomMatchLineSeries, ChangingTheTypeAloneKeepsTheValuesUntilTheNextRecomputation) {
    TCustomMatchLineSeries curve;
    curve.SetMatchLineType(mltP3);
    curve.SetParams(1000, 0.5, 2);
    const auto before = curve.YValues();
    curve.SetMatchLineType(mltGumbel);
    // The old P-III values stay although the type is already Gumbel.
    EXPECT_EQ(curve.YValues(), before);
    curve.SetCv(0.5); // any parameter write recomputes with the stored type
    EXPECT_DOUBLE_EQ(curve.YValues()[2], MatchLineP2Xp(mltGumbel, 0.01, 1000, 0.5, 2));
    curve.SetEx(2000);
    EXPECT_DOUBLE_EQ(curve.YValues()[2], MatchLineP2Xp(mltGumbel, 0.01, 2000, 0.5, 2));
    curve.SetCs_Cv(3);
    EXPECT_EQ(curve.Title(), "Ex:2000.00;Cv:0.50;Cs/Cv:3.00");
}

TEST(CustomMatchLineSeries, RefusedParametersLeaveTheCurveAsItWas) {
    TCustomMatchLineSeries curve;
    curve.SetMatchLineType(mltLogNormal);
    curve.SetParams(1000, 0.5, 2);
    curve.SetTitle("my curve");
    const auto before = curve.YValues();
    // The new values have to be worked out before anything is stored, or the throw would leave a
    // mix of old and new. The hand-set title shows that even the title is not rewritten.
    EXPECT_THROW(curve.SetParams(-5, 0.5, 2), EMathError); // ln of a negative mean
    EXPECT_EQ(curve.YValues(), before);
    EXPECT_EQ(curve.Ex(), 1000);
    EXPECT_EQ(curve.Title(), "my curve");
}

TEST(CustomMatchLineSeries, ConversionsUseTheSeriesTypeWithTheGivenParameters) {
    // Casting each number below MatchLineTypeCount relies on the types being numbered from 0
    // without gaps.
    for (int t = 0; t < MatchLineTypeCount; ++t) {
        const auto type = static_cast<TMatchLineType>(t);
        SCOPED_TRACE(MatchLineTypeToStr(type));
        TCustomMatchLineSeries curve;
        curve.SetMatchLineType(type);
        curve.SetParams(1000, 0.5, 2);
        // Log-Pearson III takes the mean and Cv of ln X: 6.5 stands for values around e^6.5, about
        // 665, whereas 800 would be far too large an exponent.
        const double ex = type == mltLogP3 ? 6.5 : 800;
        const double cv = type == mltLogP3 ? 0.05 : 0.4;
        // These parameters differ from the stored 1000, 0.5 and 2, so a conversion that used the
        // stored ones would fail.
        const double xp = curve.P2Xp(0.02, ex, cv, 2.5);
        EXPECT_DOUBLE_EQ(xp, MatchLineP2Xp(type, 0.02, ex, cv, 2.5));
        // Going back from the value must return the starting frequency; the tolerance leaves room
        // for a numerical inverse.
        EXPECT_NEAR(curve.Xp2P(xp, ex, cv, 2.5), 0.02, 1e-7);
    }
}
