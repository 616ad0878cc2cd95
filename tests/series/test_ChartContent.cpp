/*
 * Checks how a chart's content adds, names, refuses, removes and swaps its series, and what its
 * listeners hear of it. Each content starts with the axis label series at index 0, so the counts
 * and indices expected below include it. Series are handled through the pointers that the add
 * calls return, and these stay valid when two contents swap. A Recorder hears only what happens
 * after it is constructed, so its place in a test decides which notices are counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "series/ChartContent.h"

using namespace tarn;

namespace {

// Ten values in the order of their years, the two largest a surveyed group of 50 years with a stated
// perception threshold.
TSourceSeries SurveyedSeries() {
    TSourceSeries s;
    s.Title = "某站洪峰流量";
    // Deliberately not in order of size: the largest, 1200, stands second and so gets the label
    // 1991, which lets a test see that the points are sorted with their labels.
    const double values[] = {600, 1200, 580, 950, 500, 450, 400, 380, 300, 250};
    for (int i = 0; i < 10; ++i)
        s.Observed.Values.push_back({values[i], std::to_string(1990 + i)});
    // The threshold 900 lies between the smaller surveyed value, 950, and the next value, 600.
    // Anything above 950 would be refused.
    s.Observed.Surveys.push_back(TSurvey(50, 2, 0, 900.0));
    s.Position = TPlottingPosition::Hazen;
    // Weights go by plotted point, largest value first, not by year: 0.5 belongs to 1200, not to
    // the 600 of 1990.
    s.Weights = {0.5, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    return s;
}

void ExpectSameSeries(const TObservedSeries& a, const TObservedSeries& b) {
    // A failed ASSERT leaves only this helper, before the loop can index past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(a.Values.size(), b.Values.size());
    for (std::size_t i = 0; i < a.Values.size(); ++i) {
        EXPECT_EQ(a.Values[i].X, b.Values[i].X) << i;
        EXPECT_EQ(a.Values[i].Label, b.Values[i].Label) << i;
    }
    ASSERT_EQ(a.Surveys.size(), b.Surveys.size());
    for (std::size_t k = 0; k < a.Surveys.size(); ++k) {
        EXPECT_EQ(a.Surveys[k].Year, b.Surveys[k].Year) << k;
        EXPECT_EQ(a.Surveys[k].Count, b.Surveys[k].Count) << k;
        EXPECT_EQ(a.Surveys[k].Threshold, b.Surveys[k].Threshold) << k;
    }
    EXPECT_EQ(a.LowThreshold, b.LowThreshold);
}

// Keeps a copy of every change a content reports. The listener captures this, so a Recorder must
// stay at its address for as long as the content may still notify it.
struct Recorder {
    std::vector<TChartChange> changes;
    // The handle that RemoveListener needs to detach this recorder.
    int id;
    explicit Recorder(TTarnChartContent& c) {
        id = c.AddListener([this](const TChartChange& ch) { changes.push_back(ch); });
    }
    int Count(TChartChangeKind kind) const {
        int n = 0;
        for (auto& c : changes)
            n += c.Kind == kind;
        return n;
    }
};

} // namespace

TEST(ChartContent, NewContentHoldsOnlyTheAxisLabelSeries) {
    TTarnChartContent c;
    ASSERT_EQ(c.SeriesCount(), 1u);
    const TChartSeries* axis = c.Series(0);
    EXPECT_EQ(axis->Kind(), TSeriesKind::AxisLabels);
    EXPECT_EQ(axis->Name(), "AxisSeries");
    ASSERT_EQ(axis->Count(), 23u);
    // The labels are the chart frequencies in percent: index 2 reads "1" for P = 0.01.
    const char* labels[] = {"0.1", "0.5", "1",  "2",  "3",  "4",  "5",  "10", "20", "30",   "40",  "50",
                            "60",  "70",  "80", "90", "95", "96", "97", "98", "99", "99.5", "99.9"};
    for (std::size_t i = 0; i < 23; ++i) {
        EXPECT_EQ(axis->Labels()[i], labels[i]);
        EXPECT_EQ(axis->YValues()[i], 0.0);
        EXPECT_NEAR(axis->XValues()[i], StdNormalInv(ChartFrequencies[i]), 1e-12);
    }
    EXPECT_EQ(c.Title(), "水文频率分析曲线图");
    // The axis series is refused for removal even though it is a member, so index 0 stays taken.
    EXPECT_FALSE(c.RemoveSeries(c.Series(0)));
    EXPECT_EQ(c.SeriesCount(), 1u);
}

// The typed hand-over: the points are the series' empirical frequencies, computed here, the weights
// those handed over, and the series itself is kept beside them.
TEST(ChartContent, AddSourceSeriesComputesThePointsAndKeepsTheSeries) {
    TTarnChartContent c;
    Recorder rec(c);
    const TSourceSeries source = SurveyedSeries();
    TSourcePointSeries* s = c.AddSourceSeries(source);
    // SurveyedSeries sets neither a statistics type nor a sample treatment, so agreement with this
    // result also pins P-III and Unified as what is used in their absence.
    const TEmpiricalFrequencyResult expected =
        CalcEmpiricalFrequency(source.Observed, mltP3, TPlottingPosition::Hazen, TSampleTreatment::Unified);
    EXPECT_EQ(s->Title(), "某站洪峰流量");
    // The number counts the axis series too, so the first source series is 2.
    EXPECT_EQ(s->Name(), "SourceSeries2");
    ASSERT_EQ(s->Count(), expected.Points.size());
    for (std::size_t i = 0; i < s->Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->PValues()[i], expected.Points[i].P);
        EXPECT_EQ(s->YValues()[i], expected.Points[i].Xp);
        EXPECT_EQ(s->Labels()[i], expected.Points[i].Label);
        EXPECT_EQ(s->ExtreamGroupValues()[i], expected.Points[i].Group);
        EXPECT_EQ(s->WValues()[i], source.Weights[i]);
    }
    EXPECT_EQ(s->YValues()[0], 1200);
    EXPECT_EQ(s->Labels()[0], "1991");
    // Points 0 and 1 are the surveyed 1200 and 950, in group 1; point 2 is the ordinary 600, in
    // group 0.
    EXPECT_EQ(s->ExtreamGroupValues()[1], 1);
    EXPECT_EQ(s->ExtreamGroupValues()[2], 0);
    for (auto [got, want] : {std::pair{s->Ex(), expected.Ex},
                             {s->Cv(), expected.Cv},
                             {s->Cs(), expected.Cs},
                             {s->LnEx(), expected.LnEx},
                             {s->LnCv(), expected.LnCv},
                             {s->LnCs(), expected.LnCs}})
        EXPECT_EQ(got, want);
    EXPECT_EQ(s->PlottingPosition(), TPlottingPosition::Hazen);
    EXPECT_EQ(s->Thresholds(), (std::vector<std::optional<double>>{900.0}));
    ASSERT_TRUE(s->Observed());
    ExpectSameSeries(*s->Observed(), source.Observed);
    // Title, points, weights and statistics arrive as one addition, so a listener never has to
    // handle a half-filled series here.
    EXPECT_EQ(rec.Count(TChartChangeKind::SeriesAdded), 1);

    // Without weights every point weighs 1; another type estimates Cs its own way.
    TSourceSeries gumbel = source;
    gumbel.Weights.clear();
    gumbel.StatisticsType = mltGumbel;
    TSourcePointSeries* g = c.AddSourceSeries(gumbel);
    EXPECT_EQ(g->WValues(), std::vector<double>(10, 1.0));
    // The skewness of a Gumbel distribution is the same for any mean and Cv, so Cs is a constant
    // and does not depend on the ten values.
    EXPECT_EQ(g->Cs(), 1.1395471);
    EXPECT_EQ(g->Name(), "SourceSeries3");

    // Points added by hand no longer belong to the series as entered.
    g->AddPXp(0.99, 10, "x");
    EXPECT_FALSE(g->Observed());
    EXPECT_TRUE(s->Observed());
}

// A refused series must leave no trace: the exception comes before anything is added or announced.
TEST(ChartContent, SeriesThatCannotBePlottedAddNothing) {
    struct Row {
        const char* why;
        std::function<void(TSourceSeries&)> change;
        // EXPECT_THROW needs its exception type at compile time, so each row carries its own check
        // instead of a type value.
        std::function<void(TTarnChartContent&, const TSourceSeries&)> expectThrow;
    };
    const auto description = [](TTarnChartContent& c, const TSourceSeries& s) {
        EXPECT_THROW(c.AddSourceSeries(s), ESeriesDescription);
    };
    const Row rows[] = {
        {"a weight too few", [](TSourceSeries& s) { s.Weights.pop_back(); }, description},
        {"a negative weight", [](TSourceSeries& s) { s.Weights[3] = -1; }, description},
        {"a weight that is not a number", [](TSourceSeries& s) { s.Weights[3] = std::nan(""); }, description},
        {"one value", [](TSourceSeries& s) { s.Observed.Values.resize(1), s.Observed.Surveys.clear(); },
         [](TTarnChartContent& c, const TSourceSeries& s) {
             // The survey is cleared with the values because it counts two of them. The ten
             // weights stay, yet the statistics error is the one expected, not the one for a wrong
             // number of weights.
             EXPECT_THROW(c.AddSourceSeries(s), EStatisticsError);
         }},
        {"a threshold above a surveyed value",
         [](TSourceSeries& s) { s.Observed.Surveys[0].Threshold = 1000; },
         [](TTarnChartContent& c, const TSourceSeries& s) {
             // 1000 is above the surveyed 950, which contradicts a threshold that surveyed values
             // must reach.
             EXPECT_THROW(c.AddSourceSeries(s), ESheetError);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        TTarnChartContent c;
        Recorder rec(c);
        TSourceSeries s = SurveyedSeries();
        r.change(s);
        r.expectThrow(c, s);
        EXPECT_EQ(c.SeriesCount(), 1u);
        EXPECT_TRUE(rec.changes.empty());
    }
}

TEST(ChartContent, NamesStayUniqueAfterRemovals) {
    TTarnChartContent c;
    TSourcePointSeries* a = c.AddSourcePointSeries();
    TSourcePointSeries* b = c.AddSourcePointSeries();
    EXPECT_EQ(b->Name(), "SourceSeries3");
    c.RemoveSeries(a);
    // The count would name it SourceSeries3 again.
    TSourcePointSeries* d = c.AddSourcePointSeries();
    // The axis series and b remain, so numbering starts at 3; b holds that name and 4 is the next
    // free one.
    EXPECT_EQ(d->Name(), "SourceSeries4");
    // A renamed series holds its new name; a removed one frees its own.
    b->SetName("SourceSeries5");
    // Three series are present, so the search starts at 4, which d holds, passes b's 5 and ends at
    // 6.
    EXPECT_EQ(c.AddSourcePointSeries()->Name(), "SourceSeries6");
    c.RemoveSeries(d);
    // Again three series are present, but 4 is now free and is taken at once.
    EXPECT_EQ(c.AddSourcePointSeries()->Name(), "SourceSeries4");
    // The names go with the series when contents swap, and clearing frees them all.
    TTarnChartContent other;
    other.SwapContent(c);
    EXPECT_EQ(c.AddSourcePointSeries()->Name(), "SourceSeries2");
    b->SetName("SourceSeries5"); // b now belongs to other, which holds 5, 6 and 4
    // Four series start the search at 5; 5 and 6 are held, which gives 7. Setting b to the name it
    // already had must not release it.
    EXPECT_EQ(other.AddSourcePointSeries()->Name(), "SourceSeries7");
    other.ClearSeries();
    EXPECT_EQ(other.AddSourcePointSeries()->Name(), "SourceSeries2");
}

TEST(ChartContent, AddMatchLineSeriesFromParameters) {
    TTarnChartContent c;
    auto* p3 = c.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    EXPECT_EQ(p3->GetMatchLineType(), mltP3);
    // Index 2 is the frequency P = 0.01.
    EXPECT_NEAR(p3->YValues()[2], 2511.2794, 5e-5);
    EXPECT_EQ(p3->Title(), "Ex:1000.00;Cv:0.50;Cs/Cv:2.00");
    EXPECT_EQ(p3->RefSourcePointSeries(), nullptr);
    EXPECT_EQ(p3->Name(), "");

    auto* gumbel = c.AddMatchLineSeries(mltGumbel, 500, 0.3, 2);
    EXPECT_EQ(gumbel->GetMatchLineType(), mltGumbel);
    EXPECT_EQ(c.IndexOf(gumbel), 2);
    EXPECT_EQ(c.MatchLineSeries().size(), 2u);

    // A log-normal curve needs the logarithm of the mean, so -5 throws, and the failed call must
    // not leave a curve behind.
    EXPECT_THROW(c.AddMatchLineSeries(mltLogNormal, -5, 0.5, 2), EMathError);
    EXPECT_EQ(c.SeriesCount(), 3u);
}

TEST(ChartContent, RemovingASeriesClearsEveryReferenceToIt) {
    TTarnChartContent c;
    TSourcePointSeries* a = c.AddSourceSeries(SurveyedSeries());
    TSourcePointSeries* b = c.AddSourceSeries(SurveyedSeries());
    auto* ca1 = c.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    auto* ca2 = c.AddMatchLineSeries(mltP3, 1000, 0.5, 3);
    auto* cb = c.AddMatchLineSeries(mltP3, 1000, 0.5, 4);
    ca1->SetRefSourcePointSeries(a);
    ca2->SetRefSourcePointSeries(a);
    cb->SetRefSourcePointSeries(b);

    Recorder rec(c);
    bool aliveDuringNotice = false;
    // This listener reads the title through the pointer, so the series must still exist while its
    // removal is announced.
    c.AddListener([&](const TChartChange& ch) {
        if (ch.Kind == TChartChangeKind::SeriesRemoved)
            aliveDuringNotice = ch.Series == a && a->Title() == "某站洪峰流量";
    });
    ASSERT_TRUE(c.RemoveSeries(a));
    EXPECT_TRUE(aliveDuringNotice);
    EXPECT_EQ(ca1->RefSourcePointSeries(), nullptr);
    EXPECT_EQ(ca2->RefSourcePointSeries(), nullptr);
    EXPECT_EQ(cb->RefSourcePointSeries(), b);
    // b moves up from index 2 to 1, so an index kept across a removal no longer fits.
    EXPECT_EQ(c.IndexOf(b), 1);
    EXPECT_EQ(rec.Count(TChartChangeKind::SeriesRemoved), 1);
    // From here on the pointer serves only as a key to look up and must not be read through.
    EXPECT_FALSE(c.RemoveSeries(a)); // no longer a member

    c.ClearSeries();
    EXPECT_EQ(c.SeriesCount(), 1u);
    EXPECT_EQ(c.Series(0)->Kind(), TSeriesKind::AxisLabels);
}

TEST(ChartContent, ChangesOfSeriesAndTitleReachTheListeners) {
    TTarnChartContent c;
    auto* curve = c.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    // Attached after the curve was added, so that addition is not among the recorded changes.
    Recorder rec(c);
    curve->SetParams(900, 0.4, 2);
    curve->SetColor(clBlue);
    curve->SetVisible(false);
    c.SetTitle("洪峰流量");
    c.SetTitleFontColor(clRed);
    // One notice for each setter: SetParams sends a single one although it replaces values and
    // title together.
    ASSERT_EQ(rec.Count(TChartChangeKind::SeriesChanged), 3);
    for (auto& ch : rec.changes) {
        if (ch.Kind == TChartChangeKind::SeriesChanged) {
            EXPECT_EQ(ch.Series, curve);
        }
    }
    // The font colour counts as a change of the title, beside the text itself.
    EXPECT_EQ(rec.Count(TChartChangeKind::TitleChanged), 2);

    c.RemoveListener(rec.id);
    curve->SetTitle("x");
    // Three series changes and two title changes; the last SetTitle adds none once the listener is
    // gone.
    EXPECT_EQ(rec.changes.size(), 5u);
}

TEST(ChartContent, SwapContentExchangesEverythingButTheAxisSeries) {
    TTarnChartContent shown, loaded;
    auto* old = shown.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    loaded.SetTitle("新标题");
    auto* s = loaded.AddSourceSeries(SurveyedSeries());
    auto* curve = loaded.AddMatchLineSeries(mltP3, 458.2, 0.38, 2.2);
    curve->SetRefSourcePointSeries(s);
    const TChartSeries* axis = shown.Series(0);

    // Listeners stay with the content they were added to and do not travel with the series in a
    // swap.
    Recorder rec(shown);
    shown.SwapContent(loaded);
    // The whole exchange is announced once, not as separate removals and additions.
    EXPECT_EQ(rec.Count(TChartChangeKind::ContentReset), 1);
    EXPECT_EQ(shown.Title(), "新标题");
    ASSERT_EQ(shown.SeriesCount(), 3u);
    EXPECT_EQ(shown.Series(0), axis);
    EXPECT_EQ(shown.Series(1), s);
    EXPECT_EQ(curve->RefSourcePointSeries(), s);
    // The owner must follow the swap, since a series' later changes have to reach the listeners of
    // the content that now holds it.
    EXPECT_EQ(s->Owner(), &shown);
    ASSERT_EQ(loaded.SeriesCount(), 2u);
    EXPECT_EQ(loaded.Series(1), old);
    EXPECT_EQ(old->Owner(), &loaded);

    // Changes of a swapped-in series now reach the listeners of its new content.
    rec.changes.clear();
    s->SetTitle("t");
    EXPECT_EQ(rec.Count(TChartChangeKind::SeriesChanged), 1);
}
