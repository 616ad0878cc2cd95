#include "statistics/EmpiricalFrequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tarn;

namespace {

// The ten annual peaks of the worked example, labelled 1990 … 1999, in entry order.
TObservedSeries ExampleRows(bool withSurvey) {
    const double values[] = {600, 1200, 580, 950, 500, 450, 400, 380, 300, 250};
    TObservedSeries series;
    for (int i = 0; i < 10; ++i)
        series.Values.push_back({values[i], std::to_string(1990 + i)});
    if (withSurvey)
        series.Surveys.push_back({50, 2, 0});
    return series;
}

// Unlabelled values.
TObservedSeries Values(const std::vector<double>& xs) {
    TObservedSeries series;
    for (double x : xs)
        series.Values.push_back({x, ""});
    return series;
}

struct Expected {
    const char* name;
    bool survey;
    std::vector<double> Ppercent;
    std::vector<int> groups;
    std::vector<std::string> labels;
    double Ex, Cv, Cs, LnEx, LnCv, LnCs;
    const char *ExText, *CvText, *CsText;
};

class WorkedExample : public ::testing::TestWithParam<Expected> {};

TEST_P(WorkedExample, PointsAndStatistics) {
    const Expected& e = GetParam();
    const auto r = CalcEmpiricalFrequency(ExampleRows(e.survey), mltP3);
    ASSERT_EQ(r.Points.size(), 10u);
    const double sorted[] = {1200, 950, 600, 580, 500, 450, 400, 380, 300, 250};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_EQ(r.Points[i].Serial, i + 1);
        EXPECT_EQ(r.Points[i].Xp, sorted[i]);
        EXPECT_NEAR(r.Points[i].P * 100, e.Ppercent[i], 5e-5);
        EXPECT_EQ(r.Points[i].Group, e.groups[i]);
        EXPECT_EQ(r.Points[i].Weight, 1.0);
        if (i < static_cast<int>(e.labels.size())) {
            EXPECT_EQ(r.Points[i].Label, e.labels[i]);
        }
    }
    EXPECT_NEAR(r.Ex, e.Ex, 1e-9 * e.Ex);
    EXPECT_NEAR(r.Cv, e.Cv, 5e-7);
    EXPECT_NEAR(r.Cs, e.Cs, 5e-7);
    EXPECT_NEAR(r.LnEx, e.LnEx, 5e-7);
    EXPECT_NEAR(r.LnCv, e.LnCv, 5e-7);
    EXPECT_NEAR(r.LnCs, e.LnCs, 5e-7);
    EXPECT_EQ(r.ExText, e.ExText);
    EXPECT_EQ(r.CvText, e.CvText);
    EXPECT_EQ(r.CsText, e.CsText);
}

INSTANTIATE_TEST_SUITE_P(
    EmpiricalFrequency, WorkedExample,
    ::testing::Values(
        Expected{"WithSurveyRow",
                 true,
                 {1.9608, 3.9216, 14.5969, 25.2723, 35.9477, 46.6231, 57.2985, 67.9739, 78.6492, 89.3246},
                 {1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
                 {"1991", "1993", "1990", "1992"},
                 458.2,
                 0.379288,
                 0.825466,
                 6.067814,
                 0.056201,
                 0.112401,
                 "458.2",
                 "0.379",
                 "0.83"},
        Expected{"WithoutSurvey",
                 false,
                 {9.0909, 18.1818, 27.2727, 36.3636, 45.4545, 54.5455, 63.6364, 72.7273, 81.8182, 90.9091},
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                 {"1991", "1993", "1990", "1992", "1994", "1995", "1996", "1997", "1998", "1999"},
                 561,
                 0.531810,
                 2.269648,
                 6.218723,
                 0.077882,
                 0.817559,
                 "561",
                 "0.532",
                 "2.27"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmpiricalFrequency, CurveTypeDecidesCsOnly) {
    const auto p3 = CalcEmpiricalFrequency(ExampleRows(true), mltP3);
    struct Case {
        TMatchLineType type;
        double Cs;
    } cases[] = {{mltGumbel, 1.1395471}, {mltNormal, 0}, {mltLogNormal, p3.Cs}, {mltLogP3, p3.Cs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(MatchLineTypeToStr(c.type));
        const auto r = CalcEmpiricalFrequency(ExampleRows(true), c.type);
        EXPECT_EQ(r.Cs, c.Cs);
        EXPECT_EQ(r.Ex, p3.Ex);
        EXPECT_EQ(r.LnCs, p3.LnCs);
    }
    EXPECT_EQ(CalcEmpiricalFrequency(ExampleRows(true), mltGumbel).CsText, "1.14");
    EXPECT_EQ(CalcEmpiricalFrequency(ExampleRows(true), mltNormal).CsText, "0");
}

TEST(EmpiricalFrequency, EqualValuesKeepEntryOrder) {
    TObservedSeries series;
    series.Values = {{5, "a"}, {7, "b"}, {5, "c"}, {7, "d"}, {5, "e"}};
    const auto r = CalcEmpiricalFrequency(series, mltP3);
    ASSERT_EQ(r.Points.size(), 5u);
    const char* labels[] = {"b", "d", "a", "c", "e"};
    const int entry[] = {2, 4, 1, 3, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.Points[i].Label, labels[i]) << "point " << i;
        EXPECT_EQ(r.Points[i].Index, entry[i]) << "point " << i;
    }
    EXPECT_DOUBLE_EQ(r.Points[4].P, 5.0 / 6.0);
}

TEST(EmpiricalFrequency, ValuesThatAreNotFiniteAreRefusedNamingTheValue) {
    for (double bad : {NAN, INFINITY, -INFINITY}) {
        SCOPED_TRACE(bad);
        auto series = ExampleRows(false);
        series.Values[3].X = bad;
        try {
            CalcEmpiricalFrequency(series, mltP3);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidArgument& e) {
            EXPECT_NE(std::string(e.what()).find("value 4"), std::string::npos) << e.what();
        }
    }
}

TEST(EmpiricalFrequency, TwoSurveyedGroupsChainFrequenciesAndWeights) {
    // Groups: 1 value in 100 years, then 2 values in 40 years, then 5 ordinary values.
    auto series = Values({9000, 3000, 5000, 800, 700, 600, 500, 400});
    series.Surveys = {{100, 1, 0}, {40, 2, 0}};
    const auto r = CalcEmpiricalFrequency(series, mltP3);
    const double p0 = 1.0 / 101;
    const double p1 = p0 + (1 - p0) * 1 / 41, p2 = p0 + (1 - p0) * 2 / 41.0;
    const double p3 = p2 + (1 - p2) * 1 / 6.0;
    EXPECT_DOUBLE_EQ(r.Points[0].P, p0);
    EXPECT_DOUBLE_EQ(r.Points[1].P, p1);
    EXPECT_DOUBLE_EQ(r.Points[2].P, p2);
    EXPECT_DOUBLE_EQ(r.Points[3].P, p3);
    const int groups[] = {1, 2, 2, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.Points[i].Group, groups[i]) << "point " << i;
    // Mean weights 1/100, 99/100/40 and (40 - 2)·that/5, handed out with the points; they add up to 1.
    const double w0 = 0.01, w1 = 99 * w0 / 40, w2 = 38 * w1 / 5;
    const double ex = w0 * 9000 + w1 * (5000 + 3000) + w2 * (800 + 700 + 600 + 500 + 400);
    EXPECT_NEAR(r.Ex, ex, 1e-9 * ex);
    const double weights[] = {w0, w1, w1, w2, w2, w2, w2, w2};
    double sum = 0;
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(r.Points[i].MeanWeight, weights[i]) << "point " << i;
        sum += r.Points[i].MeanWeight;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(r.Points[0].VarianceWeight, 1.0 / 99);
}

TEST(EmpiricalFrequency, SurveyRowsBreakingTheDataModelAreRefusedNamingTheRow) {
    struct Case {
        const char* what;
        TSurveyArray survey; // (period, count) per group
        int values;
        int row, column;
        TSheetProblem problem;
        int given, concerned; // the number at fault and the values concerned
    } cases[] = {
        {"count 0", {{50, 0}}, 10, 1, scSurveyCount, TSheetProblem::CountBelow1, 0, 10},
        {"negative count", {{50, -1}}, 10, 1, scSurveyCount, TSheetProblem::CountBelow1, -1, 10},
        {"first period 1", {{1, 1}}, 10, 1, scSurveyYear, TSheetProblem::FirstPeriodBelow2, 1, 10},
        {"later period 0", {{50, 1}, {0, 1}}, 10, 2, scSurveyYear, TSheetProblem::PeriodBelow1, 0, 10},
        {"more values than years",
         {{50, 1}, {3, 4}},
         10,
         2,
         scSurveyCount,
         TSheetProblem::CountAbovePeriod,
         4,
         10},
        {"counts above n",
         {{100, 6}, {50, 5}},
         10,
         2,
         scSurveyCount,
         TSheetProblem::CountsAboveValues,
         5,
         10},
        {"no values", {{50, 2}}, 0, 1, scValue, TSheetProblem::NoValues, 0, 0},
        {"period beyond the limit",
         {{100001, 1}},
         10,
         1,
         scSurveyYear,
         TSheetProblem::PeriodAboveLimit,
         100001,
         10},
        // A period shorter than the record it ranks would plot the surveyed flood more often than its
        // rank among the ten values alone (1/11) gives it.
        {"period below the record",
         {{5, 1}},
         10,
         1,
         scSurveyYear,
         TSheetProblem::PeriodShorterThanRecord,
         5,
         10},
        {"period just below the record",
         {{9, 1}},
         10,
         1,
         scSurveyYear,
         TSheetProblem::PeriodShorterThanRecord,
         9,
         10},
        // The second period ranks the 8 values the first group leaves.
        {"second period below the rest",
         {{100, 2}, {7, 1}},
         10,
         2,
         scSurveyYear,
         TSheetProblem::PeriodShorterThanRecord,
         7,
         8},
        // Every value surveyed: the ordinary group would be empty and the weights no longer add up to 1.
        {"every value surveyed", {{100, 10}}, 10, 1, scSurveyCount, TSheetProblem::NoOrdinaryValues, 10, 10},
        {"every value in two groups",
         {{100, 4}, {50, 6}},
         10,
         2,
         scSurveyCount,
         TSheetProblem::NoOrdinaryValues,
         6,
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto series = ExampleRows(false);
        series.Values.resize(std::size_t(c.values));
        series.Surveys = c.survey;
        try {
            CalcEmpiricalFrequency(series, mltP3);
            ADD_FAILURE() << "accepted";
        } catch (const ESheetError& e) {
            EXPECT_EQ(e.Row, c.row) << e.what();
            EXPECT_EQ(e.Column, c.column) << e.what();
            EXPECT_EQ(e.Problem, c.problem) << e.what();
            EXPECT_EQ(e.Given, c.given) << e.what();
            EXPECT_EQ(e.Values, c.concerned) << e.what();
            EXPECT_EQ(std::string(e.what()), "survey row " + std::to_string(c.row) + ": " + e.Reason);
        }
    }
    // A period equal to the record is the smallest accepted; the surveyed flood then plots as the
    // largest of the values would.
    auto series = ExampleRows(false);
    series.Surveys = {{10, 1, 0}};
    const auto r = CalcEmpiricalFrequency(series, mltP3);
    EXPECT_DOUBLE_EQ(r.Points[0].P, 1.0 / 11);
}

TEST(EmpiricalFrequency, ThreeValuesAllSurveyedAreRefusedNeverAMeanBelowTheSmallest) {
    auto rows = Values({1200, 950, 600});
    rows.Surveys = {{50, 3, 0}};
    try {
        CalcEmpiricalFrequency(rows, mltP3);
        ADD_FAILURE() << "accepted";
    } catch (const ESheetError& e) {
        EXPECT_EQ(e.Problem, TSheetProblem::NoOrdinaryValues);
        EXPECT_NE(std::string(e.what()).find("no ordinary values"), std::string::npos) << e.what();
    }
    // Leaving one ordinary value gives weights that add up to 1: the mean lies among the values.
    auto two = rows;
    two.Surveys[0].Count = 2;
    const auto r = CalcEmpiricalFrequency(two, mltP3);
    EXPECT_GT(r.Ex, 600);
    EXPECT_LT(r.Ex, 1200);
}

TEST(EmpiricalFrequency, StatisticsThatCannotBeComputedSayWhy) {
    struct Case {
        const char* what;
        std::vector<double> values;
        TMatchLineType type;
        TStatisticsProblem problem;
        const char* mentions;
        std::size_t points; // the points computed before the failure
    } cases[] = {
        {"no values", {}, mltP3, TStatisticsProblem::TooFewValues, "at least two values", 0},
        {"one value", {5}, mltP3, TStatisticsProblem::TooFewValues, "(found 1)", 0},
        {"all equal",
         {600, 600, 600},
         mltP3,
         TStatisticsProblem::AllEqual,
         "all 3 values are equal (600)",
         3},
        {"equal to rounding",
         {600, 600.0000000000001, 600},
         mltNormal,
         TStatisticsProblem::AllEqual,
         "equal",
         3},
        {"overflowing moments", {1e308, 5, 7}, mltP3, TStatisticsProblem::TooLarge, "1e+308", 3},
        {"log-Pearson III with a zero",
         {5, 0, 3},
         mltLogP3,
         TStatisticsProblem::LogsUnavailable,
         "not positive",
         3},
        {"log-Pearson III with log mean 0",
         {0.5, 2},
         mltLogP3,
         TStatisticsProblem::LogsUnavailable,
         "mean of the logarithms is 0",
         2},
        // No curve has a mean of 0 or below, and a mean lost in the spread gives a Cv of millions.
        {"negative mean", {-5, -3, -1}, mltNormal, TStatisticsProblem::MeanNotPositive, "positive mean", 3},
        {"mean 0", {-2, 0, 2}, mltP3, TStatisticsProblem::MeanNotPositive, "is 0:", 3},
        {"mean lost in the spread",
         {-2, -1, 0, 1, 2.000001},
         mltGumbel,
         TStatisticsProblem::MeaninglessCv,
         "would be meaningless",
         5},
        {"log-Pearson III with a log mean lost in the spread",
         {0.5, 2.000001},
         mltLogP3,
         TStatisticsProblem::LogsUnavailable,
         "coefficient of variation would be meaningless",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TEmpiricalFrequencyResult out;
        try {
            CalcEmpiricalFrequency(Values(c.values), c.type, out);
            ADD_FAILURE() << "accepted";
        } catch (const EStatisticsError& e) {
            EXPECT_EQ(e.Problem, c.problem) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("Floating point"), std::string::npos) << e.what();
        }
        EXPECT_EQ(out.Points.size(), c.points);
    }
    // A hundred thousand equal values leave a rounding residue in Cv; they are refused all the same.
    EXPECT_THROW(CalcEmpiricalFrequency(Values(std::vector<double>(100000, 600.0)), mltP3), EStatisticsError);
}

TEST(EmpiricalFrequency, StatisticsOfLogarithmsOnlyWhenTheyExist) {
    // A value of 0: normal, Gumbel, P-III and log-normal curves need no logarithms; the statistics of
    // the values are computed, those of ln X are reported missing with the row of the 0.
    auto rows = ExampleRows(false);
    rows.Values[9].X = 0;
    for (TMatchLineType type : {mltNormal, mltLogNormal, mltP3, mltGumbel}) {
        SCOPED_TRACE(type);
        const auto r = CalcEmpiricalFrequency(rows, type);
        EXPECT_FALSE(r.HasLnStats);
        EXPECT_EQ(r.LnStatsRow, 10);
        EXPECT_NE(r.LnStatsReason.find("not positive"), std::string::npos) << r.LnStatsReason;
        EXPECT_EQ(r.LnEx, 0);
        EXPECT_NEAR(r.Ex, 536, 1e-9);
        EXPECT_GT(r.Cv, 0);
    }
    // Log-Pearson III needs them: refused, naming the row, with the points and value statistics kept.
    TEmpiricalFrequencyResult out;
    try {
        CalcEmpiricalFrequency(rows, mltLogP3, out);
        ADD_FAILURE() << "accepted";
    } catch (const EStatisticsError& e) {
        EXPECT_EQ(e.Problem, TStatisticsProblem::LogsUnavailable);
        EXPECT_EQ(e.Row, 10);
    }
    ASSERT_EQ(out.Points.size(), 10u);
    EXPECT_EQ(out.Points.back().Xp, 0);
    EXPECT_NEAR(out.Ex, 536, 1e-9);
    // Values below 1 have a negative mean of logarithms and a negative Cv of ln X: signed, not refused.
    const auto s =
        CalcEmpiricalFrequency(Values({0.6, 0.12, 0.58, 0.095, 0.5, 0.45, 0.4, 0.38, 0.3, 0.25}), mltLogP3);
    EXPECT_TRUE(s.HasLnStats);
    EXPECT_LT(s.LnEx, 0);
    EXPECT_LT(s.LnCv, 0);
}

TEST(EmpiricalFrequency, ZeroSkewIsNeverNegativeZero) {
    // Symmetric values: the weight-function sum T is 0 and the estimate -4·s·T/S is -0.
    const auto r = CalcEmpiricalFrequency(Values({9, 10, 11}), mltP3);
    EXPECT_EQ(r.Cs, 0);
    EXPECT_FALSE(std::signbit(r.Cs));
    EXPECT_EQ(r.CsText, "0");
}

TEST(EmpiricalFrequency, WeightFunctionCs) {
    // Symmetric data: T = 0, so the estimate is 0 (not negative), and kept.
    EXPECT_NEAR(WeightFunctionCs(10, 0.1, {9, 10, 11}), 0, 1e-15);
    // Left-skewed data give a negative estimate, replaced by 2·cv.
    EXPECT_EQ(WeightFunctionCs(10, 0.2, {4, 11, 12, 13}), 0.4);
    // Right-skewed data: positive, from the formula −4·s·T/S.
    const double m = 10, cv = 0.3, s = 3;
    double T = 0, S = 0;
    for (double x : {7.0, 8.0, 9.0, 16.0}) {
        const double d = x - m, f = StdNormalPDF(d / s) / s;
        T += d * f, S += d * d * f;
    }
    EXPECT_DOUBLE_EQ(WeightFunctionCs(m, cv, {7, 8, 9, 16}), -4 * s * T / S);
    EXPECT_GT(WeightFunctionCs(m, cv, {7, 8, 9, 16}), 0);
    EXPECT_THROW(WeightFunctionCs(5, 0, {5, 5}), EMathError);
}

TEST(EmpiricalFrequency, RoundHalfEvenAndGeneralFormat) {
    struct Case {
        double value;
        int decimals;
        double expected;
        const char* text;
    } cases[] = {{0.3125, 3, 0.312, "0.312"},       {0.3135, 3, 0.314, "0.314"},
                 {101.234999, 2, 101.23, "101.23"}, {2.5, 0, 2, "2"},
                 {-0.125, 2, -0.12, "-0.12"},       {458.2, 2, 458.2, "458.2"},
                 {0.825466, 2, 0.83, "0.83"},       {1e-9, 2, 0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundHalfEven(c.value, c.decimals), c.expected);
        EXPECT_EQ(FormatGeneral(RoundHalfEven(c.value, c.decimals)), c.text);
    }
}

} // namespace
