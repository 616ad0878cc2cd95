// The parametric bootstrap: repeatable and independent of the thread count, the survey structure of
// the replicates, agreement with the analytic standard error where both apply, failures counted,
// stop and refusals.
#include "fitting/Bootstrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "optimisation/RandomNumbers.h"
#include "solvers/RegisterSolvers.h"

using namespace tarn;

namespace {

// n values drawn from the curve with a fixed seed.
TObservedSeries SeriesFrom(TMatchLineType type, const TCurveParams& c, int n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.001, 0.999);
    TObservedSeries s;
    for (int i = 0; i < n; ++i)
        s.Values.push_back({DesignValue(type, u(rng), c.Ex, c.Cv, c.Cs_Cv), std::to_string(1950 + i)});
    return s;
}

TBootstrapInput Input(TMatchLineType type, const TCurveParams& c, int n,
                      std::optional<TEstimationMethod> method, TSurveyArray surveys = {}) {
    TBootstrapInput in;
    in.Series = SeriesFrom(type, c, n, 7);
    in.Series.Surveys = std::move(surveys);
    in.Type = type;
    in.Curve = c;
    in.Estimator.Method = method;
    in.Frequencies = {0.001, 0.01, 0.1, 0.5, 0.9};
    return in;
}

void ExpectSameIntervals(const TBootstrapResult& a, const TBootstrapResult& b) {
    ASSERT_EQ(a.Intervals.size(), b.Intervals.size());
    EXPECT_EQ(a.Failed, b.Failed);
    for (std::size_t i = 0; i < a.Intervals.size(); ++i) {
        EXPECT_EQ(a.Intervals[i].Lower, b.Intervals[i].Lower) << i;
        EXPECT_EQ(a.Intervals[i].Upper, b.Intervals[i].Upper) << i;
        EXPECT_EQ(a.Intervals[i].SE, b.Intervals[i].SE) << i;
    }
}

// The same seed gives the same intervals to the bit, on one thread or two; another seed differs.
TEST(Bootstrap, RepeatableAndIndependentOfTheThreadCount) {
    const struct {
        TMatchLineType type;
        TCurveParams curve;
        TEstimationMethod method;
        TSurveyArray surveys;
    } table[] = {
        {mltP3, {1000, 0.5, 3}, TEstimationMethod::LMoments, {}},
        {mltP3, {1000, 0.5, 3}, TEstimationMethod::Moments, {{150, 1, 0}}},
        {mltGumbel, {500, 0.4, 0}, TEstimationMethod::MaximumLikelihood, {{100, 2, 0}, {60, 1, 0}}},
    };
    for (const auto& row : table) {
        const TBootstrapInput in = Input(row.type, row.curve, 40, row.method, row.surveys);
        TBootstrapSettings s;
        s.Replicates = 200;
        s.Seed = 11;
        s.Threads = 1;
        const auto one = Bootstrap(in, s);
        s.Threads = 2;
        const auto two = Bootstrap(in, s);
        ASSERT_TRUE(one && two);
        EXPECT_EQ(two->Threads, 2);
        ExpectSameIntervals(*one, *two);
        s.Seed = 12;
        const auto other = Bootstrap(in, s);
        EXPECT_NE(other->Intervals[1].Upper, one->Intervals[1].Upper);
        for (const TDesignInterval& d : one->Intervals) {
            EXPECT_LT(d.Lower, d.Upper);
            EXPECT_GT(d.SE, 0);
        }
    }
}

// Unless the settings choose, the censored estimators of a surveyed series take the percentile
// interval and everything else BCa; the default run is the run of the construction it names, to the bit.
TEST(Bootstrap, ConstructionDefaultsByEstimatorAndSurveys) {
    using C = TBootstrapConstruction;
    const TSurveyArray surveyed = {{150, 1, 0}};
    const struct {
        std::optional<TEstimationMethod> method;
        TSurveyArray surveys;
        C expected;
    } table[] = {
        {TEstimationMethod::MaximumLikelihood, surveyed, C::Percentile},
        {TEstimationMethod::ExpectedMoments, surveyed, C::Percentile},
        {TEstimationMethod::MaximumLikelihood, {}, C::BCa},
        {TEstimationMethod::ExpectedMoments, {}, C::BCa},
        {TEstimationMethod::Moments, surveyed, C::BCa},
        {TEstimationMethod::LMoments, surveyed, C::BCa},
        {TEstimationMethod::WeightFunction, surveyed, C::BCa},
        {std::nullopt, surveyed, C::BCa}, // the optimiser's fit
    };
    for (const auto& row : table) {
        TBootstrapEstimator e;
        e.Method = row.method;
        TObservedSeries series;
        series.Surveys = row.surveys;
        EXPECT_EQ(DefaultBootstrapConstruction(e, series), row.expected)
            << (row.method ? static_cast<int>(*row.method) : -1) << " " << row.surveys.size();
    }

    for (const TSurveyArray& surveys : {surveyed, TSurveyArray{}}) {
        const TBootstrapInput in =
            Input(mltP3, {1000, 0.5, 2}, 40, TEstimationMethod::ExpectedMoments, surveys);
        TBootstrapSettings s;
        s.Replicates = 200;
        s.Seed = 5;
        s.Threads = 1;
        const auto byDefault = Bootstrap(in, s);
        s.Construction = surveys.empty() ? C::BCa : C::Percentile;
        const auto named = Bootstrap(in, s);
        s.Construction = surveys.empty() ? C::Percentile : C::BCa;
        const auto other = Bootstrap(in, s);
        ASSERT_TRUE(byDefault && named && other);
        EXPECT_EQ(byDefault->Construction, named->Construction);
        EXPECT_EQ(byDefault->Construction, surveys.empty() ? C::BCa : C::Percentile);
        EXPECT_EQ(other->Construction, surveys.empty() ? C::Percentile : C::BCa);
        ExpectSameIntervals(*byDefault, *named);
        EXPECT_NE(byDefault->Intervals[1].Lower, other->Intervals[1].Lower);
        EXPECT_EQ(byDefault->JackknifeCurves.empty(), !surveys.empty());
    }
}

// The optimiser fit replicates with their own generators and the fitted curve as the same warm start
// for each: repeatable, the same on one thread and on two, and the calling thread's own generator is
// left as it was.
TEST(Bootstrap, OptimiserFitIsRepeatableOnAnyThreads) {
    RegisterSolvers();
    TBootstrapInput in = Input(mltP3, {1000, 0.5, 3}, 30, std::nullopt);
    const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(in.Series, mltP3);
    TFitChoices choices;
    choices.Generations = 20;
    in.Estimator.Fit = DescribeFit(sample, choices);
    TBootstrapSettings s;
    s.Replicates = 100;
    s.Seed = 3;
    s.Threads = 1;
    SeedRandom(99);
    const auto a = Bootstrap(in, s);
    const std::uint64_t next = RandomBits64();
    SeedRandom(99);
    RandomBits64();
    s.Threads = 2;
    const auto b = Bootstrap(in, s);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->Threads, 2);
    ExpectSameIntervals(*a, *b);
    SeedRandom(99);
    EXPECT_EQ(RandomBits64(), next);
    EXPECT_LT(a->Intervals[1].Lower, a->Intervals[1].Xp);
    EXPECT_GT(a->Intervals[1].Upper, a->Intervals[1].Xp);
}

// The replicates share the optimiser's per-shape values (for Pearson III, the skewness grid): each
// replicate's curve is still the fit a replicate gets on its own, with nothing shared (a grid of its
// own for Pearson III), to the bit; a surveyed series as well, whose plotting frequencies are those of
// the observed structure.
TEST(Bootstrap, SharedValuesLeaveEveryReplicateFitAsItIsAlone) {
    RegisterSolvers();
    for (const TSurveyArray& surveys : {TSurveyArray{}, TSurveyArray{{120, 2, 0}}}) {
        for (TMatchLineType type : {mltP3, mltGEV}) {
            TBootstrapInput in =
                Input(type, {1000, 0.5, type == mltGEV ? 0.5 : 3}, 30, std::nullopt, surveys);
            const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(in.Series, type);
            TFitChoices choices;
            choices.Type = type;
            choices.Generations = 15;
            in.Estimator.Fit = DescribeFit(sample, choices);
            TBootstrapSettings s;
            s.Replicates = 100;
            s.Seed = 8;
            s.Threads = 2;
            const auto r = Bootstrap(in, s);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->Failed, 0);
            ASSERT_EQ(r->Curves.size(), 100u);
            for (int k : {0, 1, 42, 99}) {
                const std::uint64_t seed = ReplicateSeed(s.Seed, k);
                TObservedSeries series;
                series.Surveys = surveys;
                for (double x : DrawReplicate(in, seed))
                    series.Values.push_back({x, {}});
                TFitDescription fit = in.Estimator.Fit;
                fit.Points.clear();
                for (const TEmpiricalPoint& p : CalcEmpiricalFrequency(series, type).Points)
                    fit.Points.push_back({p.P, p.Xp, p.Weight, p.Group});
                fit.Start = in.Curve;
                fit.Seed = seed;
                TRandomGenerator generator(seed);
                TRandomScope scope(generator);
                const TFitFrequencyCurveProblemPtr problem = MakeFitProblem(fit);
                if (type == mltP3) {
                    std::vector<double> P;
                    for (const TFitPoint& p : fit.Points)
                        P.push_back(p.P);
                    ASSERT_TRUE(problem->UseSkewGrid(std::make_shared<TSkewQuantileGrid>(P)));
                }
                const TCurveParams alone = FitCurveOn(problem, fit).Params;
                EXPECT_EQ(r->Curves[k].Ex, alone.Ex) << k;
                EXPECT_EQ(r->Curves[k].Cv, alone.Cv) << k;
                EXPECT_EQ(r->Curves[k].Cs_Cv, alone.Cs_Cv) << k;
            }
        }
    }
}

// A surveyed group of A values in N years is the A largest of N simulated years: its largest value
// is the largest of N draws, whose exceedance frequency averages 1 / (N + 1), and it ranks above every
// ordinary value.
TEST(Bootstrap, SurveyedGroupIsTheLargestOfItsPeriod) {
    const TCurveParams c{1000, 0.5, 3};
    for (const auto& [N, A] : {std::pair{150, 1}, std::pair{80, 3}}) {
        TBootstrapInput in = Input(mltP3, c, 30, TEstimationMethod::LMoments, {{N, A, 0}});
        double meanP = 0;
        const int draws = 3000;
        for (int k = 0; k < draws; ++k) {
            const std::vector<double> v = DrawReplicate(in, ReplicateSeed(5, k));
            ASSERT_EQ(v.size(), 30u);
            for (int i = A; i < 30; ++i)
                ASSERT_LE(v[i], v[A - 1]);
            meanP += MatchLineXp2P(mltP3, *std::max_element(v.begin(), v.end()), c.Ex, c.Cv, c.Cs_Cv) / draws;
        }
        // The largest of N uniform frequencies has mean 1 / (N + 1) and standard deviation about as
        // large; 3000 draws pin the mean to about 2 %.
        EXPECT_NEAR(meanP, 1.0 / (N + 1), 0.08 / (N + 1)) << N;
    }
    // Without a survey: plain draws, as many as the values.
    TBootstrapInput plain = Input(mltP3, c, 25, TEstimationMethod::LMoments);
    EXPECT_EQ(DrawReplicate(plain, 1).size(), 25u);
    EXPECT_EQ(DrawReplicate(plain, 1), DrawReplicate(plain, 1));
}

// The jackknife's series: one value fewer, a surveyed value taken from its own group (ranked as the
// frequencies rank them, equal values in entry order), a group left empty dropped, periods kept.
TEST(Bootstrap, LeaveOneOutKeepsTheSurveyStructure) {
    TObservedSeries s;
    for (double x : {500.0, 900.0, 300.0, 900.0, 700.0, 100.0})
        s.Values.push_back({x, {}});
    s.Surveys = {{100, 1, 0}, {60, 2, 0}}; // ranks: 900 (entry 1) | 900 (entry 3), 700 | 500, 300, 100
    const struct {
        int index;
        TSurveyArray surveys;
    } table[] = {
        {1, {{60, 2, 0}}},              // the first group's only value: the group goes
        {3, {{100, 1, 0}, {60, 1, 0}}}, // the equal value ranked second belongs to the second group
        {4, {{100, 1, 0}, {60, 1, 0}}},
        {0, {{100, 1, 0}, {60, 2, 0}}}, // an ordinary value: the groups stay
        {5, {{100, 1, 0}, {60, 2, 0}}},
    };
    for (const auto& row : table) {
        const TObservedSeries out = LeaveOneOut(s, row.index);
        ASSERT_EQ(out.Values.size(), 5u) << row.index;
        ASSERT_EQ(out.Surveys.size(), row.surveys.size()) << row.index;
        for (std::size_t k = 0; k < row.surveys.size(); ++k) {
            EXPECT_EQ(out.Surveys[k].Year, row.surveys[k].Year) << row.index;
            EXPECT_EQ(out.Surveys[k].Count, row.surveys[k].Count) << row.index;
        }
        for (std::size_t i = 0, j = 0; i < s.Values.size(); ++i) {
            if (static_cast<int>(i) != row.index) {
                EXPECT_EQ(out.Values[j++].X, s.Values[i].X);
            }
        }
    }
    EXPECT_THROW(LeaveOneOut(s, 6), EInvalidArgument);
}

// For the moment estimates of a normal curve the bootstrap's standard error is the analytic one (to
// its sampling error of about 2 % at 1000 replicates), and its intervals narrow as the series grows.
TEST(Bootstrap, AgreesWithTheAnalyticStandardError) {
    const TCurveParams c{1000, 0.3, 0};
    double previous = INFINITY;
    for (int n : {20, 40, 80}) {
        const TBootstrapInput in = Input(mltNormal, c, n, TEstimationMethod::Moments);
        TBootstrapSettings s;
        s.Seed = 1;
        const auto r = Bootstrap(in, s);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Failed, 0);
        for (const TDesignInterval& d : r->Intervals) {
            const TDesignInterval a = AnalyticInterval(mltNormal, c, d.P, n, 0.9);
            EXPECT_NEAR(d.SE, a.SE, 0.1 * a.SE) << "n " << n << " P " << d.P;
            EXPECT_NEAR(d.Upper - d.Lower, a.Upper - a.Lower, 0.12 * (a.Upper - a.Lower)) << n;
        }
        const double width = r->Intervals[1].Upper - r->Intervals[1].Lower;
        EXPECT_LT(width, previous);
        previous = width;
    }
}

// Replicates whose estimate fails are counted, not dropped: maximum likelihood refuses the Pearson III
// samples whose likelihood has no maximum (shape at or below 1), which a curve of Cs = 1.5 gives now and
// then.
TEST(Bootstrap, CountsFailedReplicates) {
    const TBootstrapInput in = Input(mltP3, {1000, 0.5, 3}, 40, TEstimationMethod::MaximumLikelihood);
    TBootstrapSettings s;
    s.Replicates = 300;
    s.Seed = 2;
    const auto r = Bootstrap(in, s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Replicates, 300);
    EXPECT_GT(r->Failed, 0);
    EXPECT_LT(r->Failed, 200);
    EXPECT_FALSE(r->FirstFailure.empty());
    // Too few successes for an interval: a math error naming the first failure, not a result.
    TBootstrapInput none = in;
    none.Estimator.Method.reset();
    none.Estimator.Fit.SolverName = "TNoSuchSolver";
    try {
        Bootstrap(none, s);
        ADD_FAILURE() << "no replicate can be fitted, yet the bootstrap gave a result";
    } catch (const EMathError& e) {
        EXPECT_NE(std::string(e.what()).find("only 0 of 300"), std::string::npos) << e.what();
        const std::string why = "the first failed because ";
        const auto at = std::string(e.what()).find(why);
        ASSERT_NE(at, std::string::npos) << e.what();
        EXPECT_GT(std::string(e.what()).size(), at + why.size()) << e.what();
    }
}

TEST(Bootstrap, StopsWithoutAResultAndReportsProgress) {
    const TBootstrapInput in = Input(mltP3, {1000, 0.5, 3}, 40, TEstimationMethod::LMoments);
    TBootstrapSettings s;
    s.Replicates = 400;
    s.Threads = 2;
    int calls = 0, last = 0;
    bool increasing = true;
    TBootstrapHooks hooks;
    hooks.Progress = [&](int done, int total) {
        EXPECT_EQ(total, 400);
        increasing = increasing && done >= last;
        last = done;
        ++calls;
    };
    ASSERT_TRUE(Bootstrap(in, s, hooks));
    EXPECT_TRUE(increasing);
    EXPECT_EQ(last, 400);
    EXPECT_GT(calls, 1);
    hooks.StopRequested = [&] { return last >= 50; };
    last = 0;
    EXPECT_FALSE(Bootstrap(in, s, hooks).has_value());
    EXPECT_LT(last, 400);
}

TEST(Bootstrap, RefusesWhatCannotBeRun) {
    TBootstrapInput in = Input(mltP3, {1000, 0.5, 3}, 40, TEstimationMethod::LMoments);
    const struct {
        double level;
        int replicates, threads;
    } settings[] = {{0, 1000, 0}, {1, 1000, 0},       {90, 1000, 0},
                    {0.9, 99, 0}, {0.9, 50000000, 0}, {0.9, 1000, -1}};
    for (const auto& row : settings) {
        TBootstrapSettings s;
        s.Level = row.level;
        s.Replicates = row.replicates;
        s.Threads = row.threads;
        EXPECT_THROW(Bootstrap(in, s), ESettingError) << row.level << " " << row.replicates;
    }
    // Every replicate simulates the whole survey period: one beyond the limit is refused.
    TBootstrapInput surveyed = in;
    surveyed.Series.Surveys = {{100000000, 1, 0}};
    EXPECT_THROW(Bootstrap(surveyed, {}), EInputError);
    in.Series.Values.resize(2);
    EXPECT_THROW(Bootstrap(in, {}), EInputError);
    in.Type = mltGumbel;
    in.Curve = {1000, 0.5, 0};
    EXPECT_NO_THROW(Bootstrap(in, {}));
    in.Frequencies.clear();
    EXPECT_THROW(Bootstrap(in, {}), EInputError);
}

} // namespace
