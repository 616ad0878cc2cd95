#include <gtest/gtest.h>

#include <memory>

#include "series/SeriesMoments.h"
#include "series/SourcePointSeries.h"

using namespace tarn;

namespace {

const std::vector<double> TenFloods = {600, 1200, 580, 950, 500, 450, 400, 380, 300, 250};

std::unique_ptr<TSourcePointSeries> SeriesOf(const std::vector<double>& values) {
    auto s = std::make_unique<TSourcePointSeries>();
    for (std::size_t i = 0; i < values.size(); ++i)
        s->AddPXp(double(i + 1) / double(values.size() + 1), values[i], std::to_string(1990 + i));
    return s;
}

} // namespace

// With every value weighed equally the plain moments agree with the textbook values of this series.
TEST(SeriesMoments, PlainMomentsOfTheTenFloods) {
    auto m = PlainMoments(TenFloods);
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->Ex, 561, 1e-9);
    EXPECT_NEAR(m->Cv, 0.531810, 5e-7);
    EXPECT_NEAR(m->Cs, 2.269648, 5e-7);
}

TEST(SeriesMoments, UndefinedMomentsGiveNothing) {
    const std::vector<std::vector<double>> rows = {{}, {500}, {-1, 1}, {300, 300, 300}};
    for (const auto& v : rows)
        EXPECT_FALSE(PlainMoments(v)) << "n=" << v.size();
}

TEST(SeriesMoments, MissingStatisticsAreComputedOnceAndStored) {
    auto sp = SeriesOf(TenFloods);
    TSourcePointSeries& s = *sp; // as read from a version-1 document: statistics 0
    auto p = CurveParamsFromSeries(s, mltP3);
    ASSERT_TRUE(p);
    EXPECT_NEAR(s.Ex(), 561, 1e-9);
    EXPECT_NEAR(p->Cs_Cv, 2.269648 / 0.531810, 1e-5);
    // A second use takes the stored values.
    s.SetCs(1.0);
    p = CurveParamsFromSeries(s, mltGumbel);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->Cs_Cv, 1.0 / s.Cv(), 1e-12);
}

TEST(SeriesMoments, LogPearsonTakesTheStatisticsOfTheLogarithms) {
    auto sp = SeriesOf(TenFloods);
    TSourcePointSeries& s = *sp;
    s.SetEx(561);
    s.SetCv(0.53);
    s.SetCs(2.2);
    // A series without them (version-1 or -2 documents) gets them the plain way.
    auto p = CurveParamsFromSeries(s, mltLogP3);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->Ex, 6.218723, 5e-7);
    EXPECT_NEAR(p->Cv, 0.077882, 5e-7);
    EXPECT_NEAR(p->Cs_Cv, 0.817559 / 0.077882, 1e-4);
    EXPECT_EQ(s.LnEx(), p->Ex);
    // Stored statistics of the logarithms are used as they are.
    s.SetLnEx(6.0);
    s.SetLnCv(0.05);
    s.SetLnCs(0.1);
    p = CurveParamsFromSeries(s, mltLogP3);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->Cs_Cv, 2.0);
    EXPECT_EQ(s.Ex(), 561); // the value statistics were already there and stay
}

TEST(SeriesMoments, SeriesWithoutDefinedMomentsGiveNoCurve) {
    auto one = SeriesOf({500});
    EXPECT_FALSE(CurveParamsFromSeries(*one, mltP3));
    auto zeroMean = SeriesOf({-1, 1});
    EXPECT_FALSE(CurveParamsFromSeries(*zeroMean, mltP3));
    auto negative = SeriesOf({-100, 300, 500});
    EXPECT_TRUE(CurveParamsFromSeries(*negative, mltP3));
    EXPECT_FALSE(CurveParamsFromSeries(*negative, mltLogP3)); // no logarithm of -100
}

// The optimiser's sample of a series is the plot as it stands: the weights the user edited, the groups,
// the statistics stored with the series, and nothing stored into it.
TEST(SeriesMoments, SampleAsPlottedKeepsThePointsAndTakesTheStatisticsWithoutStoringThem) {
    auto sp = SeriesOf(TenFloods);
    TSourcePointSeries& s = *sp;
    s.SetWValue(2, 3.5);
    TEmpiricalFrequencyResult sample = SampleAsPlotted(s);
    ASSERT_EQ(sample.Points.size(), TenFloods.size());
    for (std::size_t i = 0; i < TenFloods.size(); ++i) {
        EXPECT_EQ(sample.Points[i].Xp, TenFloods[i]);
        EXPECT_EQ(sample.Points[i].P, s.PValues()[i]);
        EXPECT_EQ(sample.Points[i].Weight, i == 2 ? 3.5 : 1.0);
        EXPECT_EQ(sample.Points[i].Label, std::to_string(1990 + i));
    }
    // Without stored statistics (an old document): the plain ones, the series left as it was.
    EXPECT_NEAR(sample.Ex, 561, 1e-9);
    EXPECT_TRUE(sample.HasLnStats);
    EXPECT_NEAR(sample.LnEx, 6.218723, 5e-7);
    EXPECT_EQ(s.Ex(), 0);
    EXPECT_EQ(s.LnCv(), 0);
    // Stored statistics are taken as they are.
    s.SetEx(560);
    s.SetCv(0.5);
    s.SetCs(2);
    s.SetLnEx(-0.5);
    s.SetLnCv(-0.1);
    sample = SampleAsPlotted(s);
    EXPECT_EQ(sample.Ex, 560);
    EXPECT_EQ(sample.Cs, 2);
    EXPECT_EQ(sample.LnEx, -0.5);
    EXPECT_EQ(sample.LnCv, -0.1);

    // A value that has no logarithm leaves the series without statistics of ln X, with the reason.
    auto negative = SeriesOf({-100, 300, 500});
    sample = SampleAsPlotted(*negative);
    EXPECT_FALSE(sample.HasLnStats);
    EXPECT_FALSE(sample.LnStatsReason.empty());
    EXPECT_NEAR(sample.Ex, 700.0 / 3, 1e-9);
}
