// The series review against independent references: SciPy's kendalltau, theilslopes and spearmanr,
// plain-sum implementations of Pettitt and lag-1, SciPy on the pre-whitened series, the enumerated
// distribution of the runs and simulated p-values of the Multiple Grubbs-Beck statistic
// (reference/make_series_review_reference.py), and the Grubbs-Beck deviates tabled in Bulletin 17B.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "statistics/SeriesReview.h"

namespace tarn {
namespace {

struct Reference {
    std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> Series; // name -> (t, x)
    std::vector<std::vector<std::string>> Rows; // every other line, split
};

const Reference& LoadReference() {
    static const Reference ref = [] {
        Reference r;
        std::ifstream in(TARN_SOURCE_DIR "/tests/statistics/reference/series_review_reference.txt");
        if (!in)
            throw std::runtime_error("cannot read series_review_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream s(line);
            std::vector<std::string> f;
            for (std::string w; s >> w;)
                f.push_back(w);
            if (f[0] == "series") {
                const int n = std::stoi(f[2]);
                auto& [t, x] = r.Series[f[1]];
                for (int i = 0; i < n; ++i) {
                    t.push_back(std::stod(f[3 + 2 * i]));
                    x.push_back(std::stod(f[4 + 2 * i]));
                }
            } else {
                r.Rows.push_back(f);
            }
        }
        return r;
    }();
    return ref;
}

double D(const std::string& s) {
    return std::stod(s);
}

void ExpectRel(double got, double want, double rel, const std::string& what) {
    EXPECT_NEAR(got, want, rel * std::max(1.0, std::fabs(want))) << what;
}

TEST(SeriesReview, TrendChangeAndIndependenceMatchTheReferences) {
    const auto& ref = LoadReference();
    int checked = 0;
    for (const auto& f : ref.Rows) {
        if (f[0] == "mgbt" || f[0] == "runs")
            continue;
        const auto& [t, x] = ref.Series.at(f[1]);
        const std::string what = f[0] + " " + f[1];
        ++checked;
        if (f[0] == "kendall") {
            const auto mk = MannKendall(x);
            ExpectRel(mk.Tau, D(f[2]), 1e-12, what + " tau");
            // SciPy's asymptotic p has no continuity correction: it checks S and its tie-corrected variance.
            const double z = mk.S / std::sqrt(mk.VarS);
            ExpectRel(std::erfc(std::fabs(z) / std::sqrt(2.0)), D(f[3]), 1e-9,
                      what + " p without correction");
            if (!std::isnan(D(f[4]))) {
                EXPECT_TRUE(mk.Exact) << what;
                ExpectRel(mk.P, D(f[4]), 1e-12, what + " exact p");
            } else {
                EXPECT_FALSE(mk.Exact) << what;
                EXPECT_NEAR(mk.P, std::erfc(std::fabs(mk.Z) / std::sqrt(2.0)), 1e-15) << what;
                EXPECT_GT(mk.P, D(f[3])) << what << ": the continuity correction makes p larger";
            }
        } else if (f[0] == "sen") {
            const auto sen = SenSlope(t, x);
            ExpectRel(sen.Slope, D(f[2]), 1e-12, what + " slope");
            ExpectRel(sen.Intercept, D(f[3]), 1e-12, what + " intercept");
        } else if (f[0] == "spearman") {
            const auto sp = SpearmanRho(t, x);
            ExpectRel(sp.Rho, D(f[2]), 1e-12, what + " rho");
            EXPECT_NEAR(sp.P, D(f[3]), 1e-10 + 1e-9 * D(f[3])) << what << " p";
        } else if (f[0] == "pettitt") {
            const auto pt = Pettitt(x);
            EXPECT_EQ(pt.K, D(f[2])) << what;
            EXPECT_EQ(pt.ChangeIndex, std::stoi(f[3])) << what;
            EXPECT_EQ(pt.U, D(f[4])) << what;
            ExpectRel(pt.P, D(f[5]), 1e-12, what + " p");
            ExpectRel(pt.MeanBefore, D(f[6]), 1e-12, what + " mean before");
            ExpectRel(pt.MeanAfter, D(f[7]), 1e-12, what + " mean after");
        } else if (f[0] == "lag1") {
            ExpectRel(Lag1Autocorrelation(x).R1, D(f[2]), 1e-12, what);
        } else if (f[0] == "prewhitened") {
            // r1 clipped to [0, 0.99] by plain sums, then SciPy's kendalltau of the pre-whitened values.
            const auto pw = MannKendallPrewhitened(x);
            ExpectRel(pw.R1, D(f[2]), 1e-12, what + " r1");
            EXPECT_EQ(pw.N, int(x.size()) - 1) << what;
            ExpectRel(pw.Tau, D(f[3]), 1e-10, what + " tau");
            const double z = pw.S / std::sqrt(pw.VarS);
            ExpectRel(std::erfc(std::fabs(z) / std::sqrt(2.0)), D(f[4]), 1e-9,
                      what + " p without correction");
        }
    }
    EXPECT_EQ(checked, 6 * 6); // every series, every kind of reference row
}

TEST(SeriesReview, RunsTestMatchesTheEnumeratedDistribution) {
    const auto& ref = LoadReference();
    int checked = 0;
    for (const auto& f : ref.Rows) {
        if (f[0] != "runs")
            continue;
        auto x = ref.Series.at(f[1]).second;
        x.resize(std::min<std::size_t>(x.size(), 20)); // the script enumerates the first 20 values
        const auto r = RunsTest(x);
        EXPECT_EQ(r.Runs, std::stoi(f[2])) << f[1];
        EXPECT_TRUE(r.Exact);
        ExpectRel(r.P, D(f[3]), 1e-12, f[1]);
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

TEST(SeriesReview, MultipleGrubbsBeckPValuesAgreeWithAnIndependentSimulation) {
    // Both sides are simulations; they must agree within their joint standard error.
    const auto& ref = LoadReference();
    std::map<std::pair<int, int>, std::vector<std::pair<double, double>>> byCase;
    for (const auto& f : ref.Rows)
        if (f[0] == "mgbt")
            byCase[{std::stoi(f[1]), std::stoi(f[2])}].push_back({D(f[3]), D(f[4])});
    ASSERT_FALSE(byCase.empty());
    std::map<int, std::vector<double>> omegaByN;
    for (const auto& [key, rows] : byCase)
        omegaByN[key.first].resize(key.first / 2, -100.0);
    // One simulation per (n, level): the omega vector carries one row's w at every k of that n.
    for (std::size_t level = 0; level < 4; ++level) {
        for (auto& [n, omega] : omegaByN) {
            for (const auto& [key, rows] : byCase)
                if (key.first == n)
                    omega[key.second - 1] = rows[level].first;
            const auto p = MultipleGrubbsBeckPValues(n, omega);
            for (const auto& [key, rows] : byCase) {
                if (key.first != n)
                    continue;
                const double want = rows[level].second;
                const double se =
                    std::sqrt(want * (1 - want) * (1.0 / kMultipleGrubbsBeckSimulations + 1.0 / 400000));
                EXPECT_NEAR(p[key.second - 1], want, 4.5 * se)
                    << "n " << n << " k " << key.second << " w " << rows[level].first;
            }
        }
    }
}

TEST(SeriesReview, ClassicGrubbsBeckDeviatesMatchBulletin17BTable) {
    // N and the 10 % deviate as tabled.
    const std::pair<int, double> table[] = {
        {10, 2.036}, {20, 2.385}, {50, 2.768}, {100, 3.017}, {140, 3.129}};
    for (const auto& [n, kn] : table) {
        std::vector<double> x;
        for (int i = 1; i <= n; ++i)
            x.push_back(100.0 + i);
        EXPECT_NEAR(GrubbsBeck(x).KN, kn, 0.0015) << "N = " << n;
    }
    EXPECT_THROW(GrubbsBeck(std::vector<double>(9, 5.0)), EMathError);
    EXPECT_THROW(GrubbsBeck(std::vector<double>(150, 5.0)), EMathError);
}

// A series of 40 values, of which the smallest few are far below the rest on log scale.
std::vector<double> WithLowFloods(const std::vector<double>& low) {
    std::vector<double> x = low;
    for (int i = 0; i < 40; ++i)
        x.push_back(1000.0 * std::exp(0.35 * std::sin(1.7 * i) + 0.2 * std::cos(0.9 * i)));
    return x;
}

TEST(SeriesReview, MultipleGrubbsBeckFindsLowFloodsAndItsThresholdSeparatesThem) {
    const struct {
        std::vector<double> Low;
        int Expected;
    } cases[] = {
        {{}, 0},
        {{3.0}, 1},
        {{2.0, 5.0, 9.0}, 3},
        {{0.0, 4.0}, 2}, // a zero is a low flood by definition and stays out of the logarithms
    };
    for (const auto& c : cases) {
        const auto x = WithLowFloods(c.Low);
        const auto r = MultipleGrubbsBeck(x, TOutlierSide::Low);
        EXPECT_EQ(r.Outliers, c.Expected) << c.Low.size() << " low values";
        int below = 0;
        for (double v : x)
            below += v < r.Threshold;
        EXPECT_EQ(below, c.Expected) << "the threshold is the smallest value kept";
        // Mirrored, the same values are high floods.
        std::vector<double> mirrored;
        for (double v : x)
            if (v > 0)
                mirrored.push_back(1e6 / v);
        const auto h = MultipleGrubbsBeck(mirrored, TOutlierSide::High);
        EXPECT_EQ(h.Outliers + r.NonPositive, c.Expected);
    }
}

TEST(SeriesReview, TestsRefuseWhatTheyCannotMeasure) {
    const std::vector<double> flat(12, 7.0);
    EXPECT_THROW(MannKendall(flat), EMathError);
    EXPECT_THROW(Pettitt(flat), EMathError);
    EXPECT_THROW(Lag1Autocorrelation(flat), EMathError);
    EXPECT_THROW(RunsTest(flat), EMathError);
    EXPECT_THROW(MannKendall({1, 2}), EMathError);
    EXPECT_THROW(MultipleGrubbsBeck({1, 2, 3, 4, 5, 6, 7, 8, 9}, TOutlierSide::Low), EMathError);
    EXPECT_THROW(MannKendallPrewhitened({1, 2, 3}), EMathError);
}

TObservedSeries Series(const std::vector<std::pair<std::string, double>>& rows, TSurveyArray surveys = {}) {
    TObservedSeries s;
    for (const auto& [label, x] : rows)
        s.Values.push_back({x, label});
    s.Surveys = std::move(surveys);
    return s;
}

TEST(SeriesReview, TheOutlierRowGivesThePThatDecided) {
    // With low floods flagged, the p of the last one flagged (the smallest's would say nothing is wrong
    // when the outward sweep finds many); with none, the p of the smallest value.
    for (const std::vector<double>& low : {std::vector<double>{}, std::vector<double>{2.0, 5.0, 9.0}}) {
        const auto x = WithLowFloods(low);
        std::vector<std::pair<std::string, double>> rows;
        for (std::size_t i = 0; i < x.size(); ++i)
            rows.push_back({std::to_string(1901 + i), x[i]});
        const auto direct = MultipleGrubbsBeck(x, TOutlierSide::Low);
        const auto review = ReviewSeries(Series(rows));
        const TReviewTest* row = review.Find("mgbt-low");
        ASSERT_TRUE(row && row->Ran && row->P);
        EXPECT_EQ(*row->P, direct.P[std::size_t(std::max(direct.Outliers, 1) - 1)]) << low.size();
        EXPECT_EQ(row->Method.find("the last flagged") != std::string::npos, direct.Outliers > 0)
            << row->Method;
    }
}

TEST(SeriesReview, SensSlopeDoesNotCallATrendInsignificantWhenTheTrendTestCouldNotRun) {
    std::vector<std::pair<std::string, double>> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({std::to_string(2001 + i), 250.0});
    const auto review = ReviewSeries(Series(rows));
    ASSERT_FALSE(review.Find("mann-kendall")->Ran);
    const TReviewTest* sen = review.Find("sen-slope");
    ASSERT_TRUE(sen->Ran);
    EXPECT_FALSE(sen->Significant);
    EXPECT_NE(sen->Verdict.find("the trend test could not run"), std::string::npos) << sen->Verdict;
}

TEST(SeriesReview, LabelsThatAreNotIncreasingYearsRefuseOnlyTheTimeBasedTests) {
    std::vector<std::pair<std::string, double>> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back({std::to_string(1980 + i), 500.0 + 37.0 * ((i * 7) % 11)});
    const struct {
        int Row;
        std::string Label;
        std::string Reason;
    } cases[] = {{5, "1984a", "is not a year"}, {5, "1970", "not increasing"}, {6, "1985", "not increasing"}};
    for (const auto& c : cases) {
        auto bad = rows;
        bad[c.Row].first = c.Label;
        const auto review = ReviewSeries(Series(bad));
        EXPECT_FALSE(review.Years) << c.Label;
        EXPECT_NE(review.YearsReason.find(c.Reason), std::string::npos) << review.YearsReason;
        for (const auto& t : review.Tests) {
            const bool outlier = t.Id == "mgbt-low" || t.Id == "mgbt-high" || t.Id == "grubbs-beck";
            EXPECT_EQ(t.Ran, outlier) << t.Id << ": " << t.Reason;
            if (!t.Ran) {
                EXPECT_NE(t.Reason.find("not increasing integer years"), std::string::npos) << t.Reason;
            }
        }
        EXPECT_FALSE(review.AllRan());
    }
    const auto good = ReviewSeries(Series(rows));
    EXPECT_TRUE(good.AllRan());
    EXPECT_EQ(good.FirstYear, 1980);
    EXPECT_EQ(good.LastYear, 1999);
}

TEST(SeriesReview, SurveyedFloodsOutsideTheRecordAreLeftOut) {
    // The flood of 1870 is historical; that of 1990, within the years of the ordinary values, is a value
    // of the record.
    std::vector<std::pair<std::string, double>> rows = {{"1870", 9000}};
    for (int i = 0; i < 20; ++i)
        rows.push_back({std::to_string(1980 + i), i == 10 ? 8000 : 500.0 + 37.0 * ((i * 7) % 11)});
    const auto review = ReviewSeries(Series(rows, {{150, 2, 0}}));
    EXPECT_TRUE(review.Years) << review.YearsReason;
    EXPECT_EQ(review.LeftOut, 1);
    EXPECT_EQ(review.Values, 20);
    EXPECT_EQ(review.X[10], 8000);
    EXPECT_EQ(review.FirstYear, 1980);
    EXPECT_EQ(review.LastYear, 1999);
}

TEST(SeriesReview, ReviewOfAStepChangeNamesTheYearAndTheTemplateNamesEveryValue) {
    const auto& [t, x] = LoadReference().Series.at("step30");
    std::vector<std::pair<std::string, double>> rows;
    for (std::size_t i = 0; i < x.size(); ++i)
        rows.push_back({std::to_string(static_cast<int>(t[i])), x[i]});
    TReviewOptions options;
    options.Prewhiten = true;
    const auto review = ReviewSeries(Series(rows), options);
    ASSERT_TRUE(review.AllRan());
    const auto* pettitt = review.Find("pettitt");
    ASSERT_NE(pettitt, nullptr);
    EXPECT_TRUE(pettitt->Significant);
    ASSERT_TRUE(review.ChangeYear.has_value());
    EXPECT_EQ(*review.ChangeYear, 1976); // the step the script put there, from 1976 on
    EXPECT_NE(pettitt->Verdict.find("from 1976 on"), std::string::npos) << pettitt->Verdict;
    ASSERT_TRUE(review.Sen.has_value());
    EXPECT_LT(review.Sen->Slope, 0);
    const auto layout = ReviewTestTemplate(options);
    ASSERT_EQ(layout.size(), review.Tests.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(layout[i].Id, review.Tests[i].Id);
        ASSERT_EQ(layout[i].Values.size(), review.Tests[i].Values.size());
        for (const auto& v : review.Tests[i].Values)
            EXPECT_FALSE(std::isnan(v.Value)) << review.Tests[i].Id << " " << v.Name;
    }
    EXPECT_EQ(ReviewTestTemplate().size(), layout.size() - 1); // pre-whitened only when asked for
    EXPECT_THROW(ReviewSeries(Series(rows), TReviewOptions{1.0, false}), EInputError);
}

TEST(SeriesReview, InYearOrderSortsYearLabelsOnly) {
    const auto sorted = InYearOrder(Series({{"1992", 3}, {"1990", 1}, {"1991", 2}}, {{30, 1, 0}}));
    ASSERT_EQ(sorted.Values.size(), 3u);
    EXPECT_EQ(sorted.Values[0].Label, "1990");
    EXPECT_EQ(sorted.Values[2].X, 3);
    EXPECT_EQ(sorted.Surveys.size(), 1u);
    const auto asIs = InYearOrder(Series({{"b", 3}, {"a", 1}}));
    EXPECT_EQ(asIs.Values[0].Label, "b");
}

} // namespace
} // namespace tarn
