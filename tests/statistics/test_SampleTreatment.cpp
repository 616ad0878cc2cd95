#include "statistics/SampleTreatment.h"

#include "statistics/EmpiricalFrequency.h"
#include "statistics/LMoments.h"
#include "statistics/PlottedSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace tarn;

namespace {

// reference/sample_treatment_reference.txt, made by reference/make_sample_treatment_reference.py: series
// with surveyed groups and year labels, and the positions of the other treatments found by ranking the
// floods of each span of years in exact arithmetic.
struct Positions {
    std::string Series;
    TSampleTreatment Treatment;
    TPlottingPosition Position;
    std::vector<double> P;
};

struct Reference {
    std::map<std::string, TObservedSeries> Series;
    std::vector<Positions> Rows;
};

const Reference& Load() {
    static const Reference ref = [] {
        Reference r;
        std::ifstream in(TARN_SOURCE_DIR "/tests/statistics/reference/sample_treatment_reference.txt");
        if (!in)
            throw std::runtime_error("cannot read sample_treatment_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string kind, name;
            words >> kind >> name;
            if (kind == "tsample") {
                TObservedSeries s;
                int groups = 0, n = 0;
                words >> groups;
                for (int k = 0; k < groups; ++k) {
                    TSurvey g;
                    std::string t;
                    words >> g.Year >> g.Count >> t;
                    if (t != "-")
                        g.Threshold = std::stod(t);
                    s.Surveys.push_back(g);
                }
                words >> n;
                for (int i = 0; i < n; ++i) {
                    std::string year;
                    double x = 0;
                    words >> year >> x;
                    s.Values.push_back({x, year});
                }
                r.Series[name] = s;
            } else if (kind == "tpos") {
                Positions p;
                std::string treatment, position;
                words >> treatment >> position;
                p.Series = name;
                p.Treatment = SampleTreatmentFromName(treatment).value();
                p.Position = PlottingPositionFromName(position).value();
                double v;
                while (words >> v)
                    p.P.push_back(v);
                r.Rows.push_back(p);
            }
        }
        return r;
    }();
    return ref;
}

std::string Describe(const Positions& p) {
    return p.Series + " " + SampleTreatmentName(p.Treatment) + " " + PlottingPositionName(p.Position);
}

std::vector<TPlottedPoint> Plotted(const TEmpiricalFrequencyResult& r) {
    std::vector<TPlottedPoint> out;
    for (const auto& p : r.Points)
        out.push_back({p.P, p.Xp, p.Group, p.Label});
    return out;
}

} // namespace

TEST(SampleTreatment, NamesRoundTripAndUnknownNamesAreNothing) {
    for (TSampleTreatment t : AllSampleTreatments) {
        EXPECT_EQ(SampleTreatmentFromName(SampleTreatmentName(t)), t);
        std::string upper = SampleTreatmentName(t);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(SampleTreatmentFromName(upper), t) << upper;
    }
    EXPECT_EQ(SampleTreatmentNames(), "unified, independent, hirsch-stedinger");
    for (const char* bad : {"", "hirsch", "hirsch_stedinger", "unified "})
        EXPECT_FALSE(SampleTreatmentFromName(bad)) << '"' << bad << '"';
}

TEST(SampleTreatment, LabelYear) {
    const struct {
        const char* label;
        std::optional<int> year;
    } cases[] = {{"1954", 1954},          {" 1954\t", 1954},        {"-50", -50},
                 {"1954a", std::nullopt}, {"1954.5", std::nullopt}, {"", std::nullopt},
                 {"  ", std::nullopt},    {"year", std::nullopt},   {"99999999999", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(LabelYear(c.label), c.year) << '"' << c.label << '"';
}

// Every reference row: the points' frequencies are the reference's, and the treatment changes nothing
// but them (the unified sample's frequencies are kept for the weighted estimators).
TEST(SampleTreatment, PositionsMatchTheReference) {
    const Reference& ref = Load();
    ASSERT_GE(ref.Rows.size(), 40u);
    for (const Positions& row : ref.Rows) {
        SCOPED_TRACE(Describe(row));
        const TObservedSeries& s = ref.Series.at(row.Series);
        const auto treated = CalcEmpiricalFrequency(s, mltP3, row.Position, row.Treatment);
        const auto unified = CalcEmpiricalFrequency(s, mltP3, row.Position);
        ASSERT_EQ(treated.Points.size(), row.P.size());
        EXPECT_EQ(treated.Treatment, row.Treatment);
        for (std::size_t i = 0; i < row.P.size(); ++i) {
            EXPECT_NEAR(treated.Points[i].P, row.P[i], 1e-14 * row.P[i]) << "rank " << i + 1;
            EXPECT_GT(treated.Points[i].P, 0);
            EXPECT_LT(treated.Points[i].P, 1);
            EXPECT_EQ(treated.Points[i].Xp, unified.Points[i].Xp);
            EXPECT_EQ(treated.Points[i].Group, unified.Points[i].Group);
            EXPECT_EQ(treated.Points[i].MeanWeight, unified.Points[i].MeanWeight);
            EXPECT_EQ(treated.Points[i].UnifiedP, unified.Points[i].P);
        }
        EXPECT_EQ(treated.Ex, unified.Ex);
        EXPECT_EQ(treated.Cv, unified.Cv);
        EXPECT_EQ(treated.Cs, unified.Cs);
        EXPECT_EQ(treated.LnCs, unified.LnCs);
        EXPECT_EQ(treated.Thresholds, unified.Thresholds);
    }
}

// Without surveyed groups every treatment is the plain family, to the last bit.
TEST(SampleTreatment, WithoutSurveysEveryTreatmentIsThePlainFamily) {
    const TObservedSeries& s = Load().Series.at("no_survey");
    for (TPlottingPosition position : AllPlottingPositions) {
        const auto unified = CalcEmpiricalFrequency(s, mltP3, position);
        for (TSampleTreatment t : AllSampleTreatments) {
            const auto treated = CalcEmpiricalFrequency(s, mltP3, position, t);
            for (std::size_t i = 0; i < unified.Points.size(); ++i)
                EXPECT_EQ(treated.Points[i].P, unified.Points[i].P)
                    << SampleTreatmentName(t) << " " << PlottingPositionName(position) << " rank " << i + 1;
        }
    }
    // Nor do they need years then.
    TObservedSeries unlabelled = s;
    for (auto& v : unlabelled.Values)
        v.Label = "x";
    EXPECT_NO_THROW(
        CalcEmpiricalFrequency(unlabelled, mltP3, TPlottingPosition::Weibull, TSampleTreatment::Independent));
}

// The weighted L-moments of a surveyed series read the unified sample's frequencies whatever the
// treatment that plotted the points.
TEST(SampleTreatment, WeightedLMomentsDoNotFollowTheTreatment) {
    const TObservedSeries& s = Load().Series.at("two_groups_nested");
    const TSampleLMoments unified = SampleLMoments(CalcEmpiricalFrequency(s, mltP3).Points);
    ASSERT_TRUE(unified.Weighted);
    for (TSampleTreatment t : {TSampleTreatment::Independent, TSampleTreatment::HirschStedinger}) {
        const auto points = CalcEmpiricalFrequency(s, mltP3, TPlottingPosition::Weibull, t).Points;
        const TSampleLMoments m = SampleLMoments(points);
        EXPECT_EQ(m.L1, unified.L1) << SampleTreatmentName(t);
        EXPECT_EQ(m.L2, unified.L2) << SampleTreatmentName(t);
        EXPECT_EQ(m.L3, unified.L3) << SampleTreatmentName(t);
    }
}

// The plotted points give the series back: its values and the survey periods, under every treatment
// and plotting position of the reference.
TEST(SampleTreatment, PlottedPointsGiveTheSeriesBack) {
    const Reference& ref = Load();
    for (const Positions& row : ref.Rows) {
        SCOPED_TRACE(Describe(row));
        const TObservedSeries& s = ref.Series.at(row.Series);
        const auto r = CalcEmpiricalFrequency(s, mltP3, row.Position, row.Treatment);
        const TObservedSeries back = ObservedSeriesFromPlot(Plotted(r), row.Position, row.Treatment);
        ASSERT_EQ(back.Surveys.size(), s.Surveys.size());
        for (std::size_t k = 0; k < s.Surveys.size(); ++k) {
            EXPECT_EQ(back.Surveys[k].Year, s.Surveys[k].Year) << "group " << k + 1;
            EXPECT_EQ(back.Surveys[k].Count, s.Surveys[k].Count) << "group " << k + 1;
        }
        const auto again = CalcEmpiricalFrequency(back, mltP3, row.Position, row.Treatment);
        for (std::size_t i = 0; i < r.Points.size(); ++i)
            EXPECT_EQ(again.Points[i].P, r.Points[i].P) << "rank " << i + 1;
    }
    // Read at the wrong treatment, the points are no plot of a series.
    const auto r = CalcEmpiricalFrequency(ref.Series.at("two_groups"), mltP3, TPlottingPosition::Weibull,
                                          TSampleTreatment::HirschStedinger);
    EXPECT_THROW(ObservedSeriesFromPlot(Plotted(r), TPlottingPosition::Weibull), EInvalidArgument);
    EXPECT_THROW(
        ObservedSeriesFromPlot(Plotted(r), TPlottingPosition::Weibull, TSampleTreatment::Independent),
        EInvalidArgument);
}

// What each treatment refuses, and why.
TEST(SampleTreatment, Refusals) {
    const auto series = [](std::vector<TSurvey> groups, std::vector<std::pair<const char*, double>> values) {
        TObservedSeries s;
        s.Surveys = std::move(groups);
        for (auto& [label, x] : values)
            s.Values.push_back({x, label});
        return s;
    };
    std::vector<std::pair<const char*, double>> record;
    for (int i = 0; i < 10; ++i)
        record.push_back({nullptr, 100.0 + 10 * i});
    const char* years[] = {"1990", "1991", "1992", "1993", "1994", "1995", "1996", "1997", "1998", "1999"};
    for (int i = 0; i < 10; ++i)
        record[i].first = years[i];
    const auto with = [&](std::vector<std::pair<const char*, double>> surveyed) {
        auto v = record;
        v.insert(v.end(), surveyed.begin(), surveyed.end());
        return v;
    };
    const struct {
        const char* name;
        TObservedSeries s;
        TSampleTreatment treatment;
        const char* reason;
    } cases[] = {
        {"label not a year", series({{100, 1}}, with({{"great flood", 900}})), TSampleTreatment::Independent,
         "label \"great flood\" is not a year"},
        {"ordinary label not a year",
         series({{100, 1}},
                [&] {
                    auto v = with({{"1931", 900}});
                    v[3].first = "n/a";
                    return v;
                }()),
         TSampleTreatment::Independent, "label \"n/a\" is not a year"},
        {"year twice", series({{100, 1}}, with({{"1995", 900}})), TSampleTreatment::Independent,
         "the year 1995 labels two values"},
        {"flood before its period", series({{50, 1}}, with({{"1931", 900}})), TSampleTreatment::Independent,
         "the surveyed flood of 1931 lies before the 50 years of its survey period (1950 to 1999)"},
        {"second group's flood before its period",
         series({{200, 1}, {40, 1}}, with({{"1850", 990}, {"1955", 900}})), TSampleTreatment::Independent,
         "the surveyed flood of 1955 lies before the 40 years"},
        {"group does not fit in its added years",
         series({{100, 3}, {98, 1}}, with({{"1850", 990}, {"1860", 980}, {"1870", 970}, {"1930", 900}})),
         TSampleTreatment::HirschStedinger, "the 3 floods of surveyed group 1 do not fit in the 2 years"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CalcEmpiricalFrequency(c.s, mltP3, TPlottingPosition::Weibull, c.treatment);
            ADD_FAILURE() << "not refused";
        } catch (const ESampleTreatmentError& e) {
            EXPECT_EQ(e.Treatment, c.treatment);
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // The unified sample ranks the same series.
        EXPECT_NO_THROW(CalcEmpiricalFrequency(c.s, mltP3));
    }
}

// Independent samples: the record's frequencies may reach above the surveyed floods' (the record of
// 30 years ranks its largest value at 1/31, below the third of 40 years' surveyed floods at 3/41).
TEST(SampleTreatment, IndependentRecordMayOverlapTheSurveyedFloods) {
    TObservedSeries s;
    s.Surveys = {{40, 3}};
    for (int i = 0; i < 3; ++i)
        s.Values.push_back({1000.0 - i, std::to_string(1971 + i)});
    for (int i = 0; i < 30; ++i)
        s.Values.push_back({500.0 - i, std::to_string(1981 + i)});
    const auto r =
        CalcEmpiricalFrequency(s, mltP3, TPlottingPosition::Weibull, TSampleTreatment::Independent);
    EXPECT_DOUBLE_EQ(r.Points[2].P, 3.0 / 41);
    EXPECT_DOUBLE_EQ(r.Points[3].P, 1.0 / 31);
    EXPECT_LT(r.Points[3].P, r.Points[2].P);
    // And the plot still gives the series back.
    const auto back =
        ObservedSeriesFromPlot(Plotted(r), TPlottingPosition::Weibull, TSampleTreatment::Independent);
    ASSERT_EQ(back.Surveys.size(), 1u);
    EXPECT_EQ(back.Surveys[0].Year, 40);
}
