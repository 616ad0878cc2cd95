#include "statistics/PlottingPosition.h"

#include "statistics/EmpiricalFrequency.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarn;

namespace {

// n values (their order does not matter to the frequencies) and the given surveyed groups; the groups
// the computation ranks, the ordinary values last.
struct SurveyCase {
    const char* name;
    int n;
    std::vector<TSurvey> surveys;
};

TObservedSeries Rows(const SurveyCase& c) {
    TObservedSeries series;
    for (int i = 0; i < c.n; ++i)
        series.Values.push_back({100.0 + 7 * i, std::to_string(1950 + i)});
    series.Surveys = c.surveys;
    return series;
}

TSurveyArray Groups(const SurveyCase& c) {
    TSurveyArray g = c.surveys;
    int counted = 0;
    for (const auto& s : c.surveys)
        counted += s.Count;
    g.push_back({c.n - counted, c.n - counted, 0});
    return g;
}

const std::vector<SurveyCase> kSurveyCases = {
    {"NoSurvey", 10, {}},
    {"WorkedExample", 10, {{50, 2, 0}}},
    {"TwoGroups", 23, {{300, 1, 0}, {120, 3, 0}}},
    {"ThreeGroups", 41, {{1000, 2, 0}, {400, 1, 0}, {90, 4, 0}}},
    {"PeriodEqualsRecord", 12, {{12, 1, 0}}},
    {"TwoValues", 2, {}},
};

class WeibullMatchesEmpiricalFrequency : public ::testing::TestWithParam<SurveyCase> {};

// The default position must leave every existing plot exactly where it was.
TEST_P(WeibullMatchesEmpiricalFrequency, BitForBit) {
    const SurveyCase& c = GetParam();
    const auto r = CalcEmpiricalFrequency(Rows(c), mltP3);
    const auto P = PlottingPositions(Groups(c), TPlottingPosition::Weibull);
    ASSERT_EQ(P.size(), r.Points.size());
    for (std::size_t i = 0; i < P.size(); ++i)
        EXPECT_EQ(P[i], r.Points[i].P) << "rank " << i + 1;
}

// Any other position moves the points and nothing else: the statistics, weights and groups are those of
// the default computation, and the result says which position its frequencies are.
TEST_P(WeibullMatchesEmpiricalFrequency, OtherPositionsMoveOnlyTheFrequencies) {
    const SurveyCase& c = GetParam();
    const auto weibull = CalcEmpiricalFrequency(Rows(c), mltP3);
    EXPECT_EQ(weibull.Position, TPlottingPosition::Weibull);
    for (const auto position : AllPlottingPositions) {
        SCOPED_TRACE(PlottingPositionName(position));
        const auto r = CalcEmpiricalFrequency(Rows(c), mltP3, position);
        EXPECT_EQ(r.Position, position);
        const auto P = PlottingPositions(Groups(c), position);
        ASSERT_EQ(P.size(), r.Points.size());
        for (std::size_t i = 0; i < P.size(); ++i) {
            EXPECT_EQ(r.Points[i].P, P[i]) << "rank " << i + 1;
            EXPECT_EQ(r.Points[i].Xp, weibull.Points[i].Xp);
            EXPECT_EQ(r.Points[i].Group, weibull.Points[i].Group);
            EXPECT_EQ(r.Points[i].MeanWeight, weibull.Points[i].MeanWeight);
        }
        EXPECT_EQ(r.Ex, weibull.Ex);
        EXPECT_EQ(r.Cv, weibull.Cv);
        EXPECT_EQ(r.Cs, weibull.Cs);
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, WeibullMatchesEmpiricalFrequency, ::testing::ValuesIn(kSurveyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlottingPosition, NamesAndParameters) {
    const struct {
        TPlottingPosition position;
        const char* name;
        double a;
    } table[] = {
        {TPlottingPosition::Weibull, "weibull", 0.0},
        {TPlottingPosition::Hazen, "hazen", 0.5},
        {TPlottingPosition::Gringorten, "gringorten", 0.44},
        {TPlottingPosition::Cunnane, "cunnane", 0.4},
        {TPlottingPosition::Blom, "blom", 0.375},
    };
    ASSERT_EQ(std::size(AllPlottingPositions), std::size(table));
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlottingPositionName(row.position), row.name);
        EXPECT_EQ(PlottingPositionA(row.position), row.a);
        EXPECT_EQ(PlottingPositionFromName(row.name), row.position);
        std::string upper = row.name;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(PlottingPositionFromName(upper), row.position);
    }
    for (const char* bad : {"", "weib", "weibulls", "california", "hazen "})
        EXPECT_FALSE(PlottingPositionFromName(bad).has_value()) << bad;
}

// Without surveyed groups every position is the textbook (m - a) / (n + 1 - 2a); the hand values are
// for n = 4.
TEST(PlottingPosition, ContinuousSeriesIsTheTextbookFormula) {
    const struct {
        TPlottingPosition position;
        std::vector<double> expected;
    } table[] = {
        {TPlottingPosition::Weibull, {0.2, 0.4, 0.6, 0.8}},
        {TPlottingPosition::Hazen, {0.125, 0.375, 0.625, 0.875}},
        {TPlottingPosition::Gringorten, {0.56 / 4.12, 1.56 / 4.12, 2.56 / 4.12, 3.56 / 4.12}},
        {TPlottingPosition::Cunnane, {0.6 / 4.2, 1.6 / 4.2, 2.6 / 4.2, 3.6 / 4.2}},
        {TPlottingPosition::Blom, {0.625 / 4.25, 1.625 / 4.25, 2.625 / 4.25, 3.625 / 4.25}},
    };
    for (const auto& row : table) {
        const auto P = PlottingPositions({{4, 4, 0}}, row.position);
        ASSERT_EQ(P.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(P[i], row.expected[i], 1e-15)
                << PlottingPositionName(row.position) << " rank " << i + 1;
    }
}

// One surveyed group of 2 floods in 50 years above 8 ordinary values, Hazen: the floods take
// (m - 0.5) / 50, the ordinary values share the remaining 0.97 as (m - 0.5) / 8 of it.
TEST(PlottingPosition, SurveyedGroupsShareOutWhatIsLeft) {
    const auto P = PlottingPositions({{50, 2, 0}, {8, 8, 0}}, TPlottingPosition::Hazen);
    ASSERT_EQ(P.size(), 10u);
    EXPECT_NEAR(P[0], 0.01, 1e-15);
    EXPECT_NEAR(P[1], 0.03, 1e-15);
    for (int m = 1; m <= 8; ++m)
        EXPECT_NEAR(P[1 + m], 0.03 + 0.97 * (m - 0.5) / 8, 1e-15) << "ordinary rank " << m;
}

// Whatever the position and the groups: frequencies strictly inside (0, 1), rising with rank.
TEST(PlottingPosition, FrequenciesRiseWithRankInsideTheUnitInterval) {
    for (const auto& c : kSurveyCases)
        for (const auto position : AllPlottingPositions) {
            const auto P = PlottingPositions(Groups(c), position);
            ASSERT_EQ(static_cast<int>(P.size()), c.n);
            for (int i = 0; i < c.n; ++i) {
                EXPECT_GT(P[i], 0) << c.name << " " << PlottingPositionName(position) << " rank " << i + 1;
                EXPECT_LT(P[i], 1) << c.name << " " << PlottingPositionName(position) << " rank " << i + 1;
                if (i > 0) {
                    EXPECT_GT(P[i], P[i - 1]) << c.name << " " << PlottingPositionName(position);
                }
            }
        }
    // A group of one value in a one-year period: Hazen's 0.5 is the largest a the family takes.
    EXPECT_EQ(PlottingPositions({{1, 1, 0}}, TPlottingPosition::Hazen), std::vector<double>{0.5});
}

TEST(PlottingPosition, RefusesGroupsOutsideTheDataModel) {
    const struct {
        TSurveyArray groups;
        const char* says;
    } table[] = {
        {{}, "at least one group"},
        {{{0, 0, 0}}, "at least 1 year"},
        {{{50, 0, 0}, {8, 8, 0}}, "at least 1 value"},
        {{{50, 2, 0}, {8, 9, 0}}, "more values than its period"},
        {{{-3, 1, 0}, {8, 8, 0}}, "at least 1 year"},
    };
    for (const auto& row : table) {
        try {
            PlottingPositions(row.groups, TPlottingPosition::Cunnane);
            ADD_FAILURE() << "accepted: " << row.says;
        } catch (const EInvalidArgument& e) {
            EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
        }
    }
}

} // namespace
