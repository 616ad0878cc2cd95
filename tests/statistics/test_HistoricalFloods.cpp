#include "statistics/HistoricalFloods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "EstimationReference.h"
#include "HistoricalReference.h"
#include "statistics/MaximumLikelihood.h"

using namespace tarn;

namespace {

const std::vector<double> kWorked = {600, 1200, 580, 950, 500, 450, 400, 380, 300, 250};

TObservedSeries Series(const std::vector<double>& values, TSurveyArray groups = {}) {
    TObservedSeries s;
    for (double v : values)
        s.Values.push_back({v, ""});
    s.Surveys = std::move(groups);
    return s;
}

TSurvey Group(int years, int count, std::optional<double> threshold = std::nullopt) {
    TSurvey g;
    g.Year = years;
    g.Count = count;
    g.Threshold = threshold;
    return g;
}

// Without surveyed groups the censored reading has no unrecorded year, and the maximum-likelihood
// estimate of a computed series is the plain one, to the bit, for every type.
TEST(HistoricalFloods, WithoutGroupsTheLikelihoodIsThePlainOne) {
    const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(Series(kWorked), mltP3);
    const TCensoredSample censored = CensoredSampleOf(sample);
    EXPECT_TRUE(censored.Below.empty());
    EXPECT_EQ(censored.Years(), 10);
    for (const TMatchLineType type :
         {mltNormal, mltLogNormal, mltP3, mltLogP3, mltGumbel, mltGEV, mltGLO, mltLN3}) {
        SCOPED_TRACE(MatchLineTypeToStr(type));
        TCurveParams plain, viaSample;
        try {
            plain = MaximumLikelihoodEstimate(type, sample.Points);
        } catch (const EEstimationError& e) {
            // No maximum for this sample (Pearson III here): the same refusal either way.
            try {
                MaximumLikelihoodEstimate(type, sample);
                ADD_FAILURE() << "the plain likelihood refuses, the sample's does not";
            } catch (const EEstimationError& again) {
                EXPECT_EQ(again.Problem, e.Problem);
                EXPECT_STREQ(again.what(), e.what());
            }
            continue;
        }
        viaSample = MaximumLikelihoodEstimate(type, sample);
        EXPECT_EQ(plain.Ex, viaSample.Ex);
        EXPECT_EQ(plain.Cv, viaSample.Cv);
        EXPECT_EQ(plain.Cs_Cv, viaSample.Cs_Cv);
        const double a = *CensoredLogLikelihood(type, plain, censored);
        const double b = *WeightedLogLikelihood(type, plain, sample.Points);
        EXPECT_NEAR(a, b, 1e-12 * std::fabs(b));
    }
}

// The normal curve with one group: sum ln phi((x - mu)/sigma)/sigma + U ln Phi((X0 - mu)/sigma), with
// U = N - n unrecorded years, written out with erfc.
TEST(HistoricalFloods, NormalWithOneGroupHasTheClosedForm) {
    struct Case {
        int Years;
        std::optional<double> Threshold;
        double Mean, Sd;
    };
    const Case cases[] = {
        {50, 1000.0, 500, 250}, {50, std::nullopt, 500, 250}, {200, 960.0, 450, 180}, {12, 1100.0, 620, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Years);
        const TEmpiricalFrequencyResult sample =
            CalcEmpiricalFrequency(Series(kWorked, {Group(c.Years, 1, c.Threshold)}), mltNormal);
        const double threshold = c.Threshold.value_or(1200);
        double expected = 0;
        for (double x : kWorked) {
            const double z = (x - c.Mean) / c.Sd;
            expected += -0.5 * z * z - std::log(c.Sd) - 0.5 * std::log(2 * M_PI);
        }
        expected += (c.Years - 10) * std::log(0.5 * std::erfc(-(threshold - c.Mean) / c.Sd / std::sqrt(2.0)));
        const TCurveParams curve{c.Mean, c.Sd / c.Mean, 0};
        const auto ll = CensoredLogLikelihood(mltNormal, curve, CensoredSampleOf(sample));
        ASSERT_TRUE(ll.has_value());
        EXPECT_NEAR(*ll, expected, 1e-11 * std::fabs(expected));
    }
}

// Two groups: each accounts for the years its period adds to the next one, less its floods.
TEST(HistoricalFloods, GroupsAccountForTheirOwnYears) {
    const TEmpiricalFrequencyResult sample =
        CalcEmpiricalFrequency(Series(kWorked, {Group(300, 1, 1000.0), Group(100, 1, 900.0)}), mltP3);
    const TCensoredSample c = CensoredSampleOf(sample);
    ASSERT_EQ(c.Below.size(), 2u);
    EXPECT_EQ(c.Below[0].Years, 300 - 100 - 1);
    EXPECT_EQ(c.Below[0].Threshold, 1000);
    EXPECT_EQ(c.Below[1].Years, 100 - 8 - 1);
    EXPECT_EQ(c.Below[1].Threshold, 900);
    EXPECT_EQ(c.Years(), 300);

    // A period that adds fewer years than the group has floods cannot be read as censored years.
    const TEmpiricalFrequencyResult tight =
        CalcEmpiricalFrequency(Series(kWorked, {Group(30, 3), Group(28, 1)}), mltP3);
    try {
        CensoredSampleOf(tight);
        ADD_FAILURE() << "no refusal";
    } catch (const EEstimationError& e) {
        EXPECT_EQ(e.Problem, TEstimationProblem::SurveyInconsistent);
        EXPECT_NE(std::string(e.what()).find("survey row 1"), std::string::npos) << e.what();
    }
}

// A low-outlier threshold takes the values below it out of the values known exactly and counts them as
// years below it, beside the groups' own; one at or below the smallest value changes nothing, to the bit;
// one above a group's threshold is refused, and so is every estimator that cannot read it.
TEST(HistoricalFloods, ValuesBelowALowThresholdAreCensored) {
    auto withLow = [](TObservedSeries s, std::optional<double> low) {
        s.LowThreshold = low;
        return CalcEmpiricalFrequency(s, mltP3);
    };
    const TEmpiricalFrequencyResult grouped =
        withLow(Series(kWorked, {Group(300, 1, 1000.0), Group(100, 1, 900.0)}), 390.0);
    EXPECT_EQ(grouped.Points.size(), 10u); // the points keep every value
    const TCensoredSample c = CensoredSampleOf(grouped);
    ASSERT_EQ(c.Below.size(), 3u);
    EXPECT_EQ(c.Below[0].Years, 300 - 100 - 1);
    EXPECT_EQ(c.Below[1].Years, 100 - 8 - 1);
    EXPECT_EQ(c.Below[2].Threshold, 390);
    EXPECT_EQ(c.Below[2].Years, 3); // 380, 300, 250
    EXPECT_EQ(c.Values.size(), 7u);
    EXPECT_EQ(*std::min_element(c.Values.begin(), c.Values.end()), 400); // not below 390: kept
    EXPECT_EQ(c.Years(), 300);

    // The closed form of the normal curve: the censored values by ln Phi at the threshold.
    const TCurveParams curve{500, 0.5, 0};
    double expected = 0;
    for (double x : kWorked) {
        const double z = (x - 500) / 250;
        expected += x < 390 ? 0 : -0.5 * z * z - std::log(250.0) - 0.5 * std::log(2 * M_PI);
    }
    expected += 3 * std::log(0.5 * std::erfc(-(390.0 - 500) / 250 / std::sqrt(2.0)));
    const auto ll =
        CensoredLogLikelihood(mltNormal, curve, CensoredSampleOf(withLow(Series(kWorked), 390.0)));
    ASSERT_TRUE(ll.has_value());
    EXPECT_NEAR(*ll, expected, 1e-11 * std::fabs(expected));

    // At the smallest value nothing lies below: the plain estimates, to the bit.
    const TEmpiricalFrequencyResult plain = withLow(Series(kWorked), std::nullopt);
    const TEmpiricalFrequencyResult none = withLow(Series(kWorked), 250.0);
    EXPECT_TRUE(CensoredSampleOf(none).Below.empty());
    for (const auto& [type, method] : {std::pair{mltP3, TEstimationMethod::ExpectedMoments},
                                       std::pair{mltLogP3, TEstimationMethod::ExpectedMoments},
                                       std::pair{mltGumbel, TEstimationMethod::MaximumLikelihood},
                                       std::pair{mltLogNormal, TEstimationMethod::MaximumLikelihood}}) {
        SCOPED_TRACE(MatchLineTypeToStr(type));
        const TCurveParams a = Estimate(type, method, plain), b = Estimate(type, method, none);
        EXPECT_EQ(a.Ex, b.Ex);
        EXPECT_EQ(a.Cv, b.Cv);
        EXPECT_EQ(a.Cs_Cv, b.Cs_Cv);
    }

    struct Refusal {
        const char* Name;
        TSurveyArray Groups;
        double Low;
        TEstimationMethod Method;
        TEstimationProblem Problem;
        const char* Words;
    };
    const Refusal refusals[] = {
        {"above a stated threshold",
         {Group(100, 1, 1000.0)},
         1100,
         TEstimationMethod::MaximumLikelihood,
         TEstimationProblem::LowThresholdInconsistent,
         "lies above the threshold 1000 of survey row 1"},
        {"above the group's value",
         {Group(100, 2)},
         1000,
         TEstimationMethod::ExpectedMoments,
         TEstimationProblem::LowThresholdInconsistent,
         "lies above the threshold 950 of survey row 1"},
        {"moments",
         {},
         390,
         TEstimationMethod::Moments,
         TEstimationProblem::LowThresholdNotRead,
         "moments cannot read a low-outlier threshold"},
        {"L-moments",
         {},
         390,
         TEstimationMethod::LMoments,
         TEstimationProblem::LowThresholdNotRead,
         "lmoments cannot read"},
        {"weight function",
         {},
         390,
         TEstimationMethod::WeightFunction,
         TEstimationProblem::LowThresholdNotRead,
         "weightfn cannot read"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.Name);
        try {
            Estimate(mltP3, r.Method, withLow(Series(kWorked, r.Groups), r.Low));
            ADD_FAILURE() << "no refusal";
        } catch (const EEstimationError& e) {
            EXPECT_EQ(e.Problem, r.Problem);
            EXPECT_NE(std::string(e.what()).find(r.Words), std::string::npos) << e.what();
        }
    }
}

// The observed information of the normal likelihood at its maximum is n/sigma² for the mean and
// 2n/sigma² for sigma (divisor n), so Var(Xp) = sigma² (1 + z²/2) / n exactly (to the differences'
// own error, h²/3); a surveyed group adds
// information, so the same design value gets a smaller standard error; both constructions as the
// analytic intervals have them.
TEST(HistoricalFloods, ObservedInformationIntervals) {
    const TEmpiricalFrequencyResult plain = CalcEmpiricalFrequency(Series(kWorked), mltNormal);
    const TCurveParams mle = MaximumLikelihoodEstimate(mltNormal, plain);
    const double n = 10, sigma = mle.Ex * mle.Cv;
    const TLikelihoodInformation info(mltNormal, mle, plain);
    for (double P : {0.5, 0.1, 0.01, 0.001}) {
        SCOPED_TRACE(P);
        const double z = NormalQuantile(1 - P);
        const double se = sigma * std::sqrt((1 + z * z / 2) / n);
        const TDesignInterval two = info.Interval(P, 0.9, TAnalyticConstruction::TwoSided);
        const TDesignInterval sym = info.Interval(P, 0.9, TAnalyticConstruction::Symmetric);
        EXPECT_NEAR(two.SE, se, 1e-5 * se);
        EXPECT_EQ(two.Xp, DesignValue(mltNormal, P, mle.Ex, mle.Cv, 0));
        const double k = IntervalQuantile(0.9);
        EXPECT_NEAR(sym.Lower, two.Xp - k * se, 1e-5 * se);
        EXPECT_NEAR(sym.Upper, two.Xp + k * se, 1e-5 * se);
        EXPECT_NEAR(two.Lower, two.Xp * std::exp(-k * se / two.Xp), 1e-5 * se);
        EXPECT_NEAR(two.Upper, two.Xp * std::exp(k * se / two.Xp), 1e-5 * se);
    }

    for (const TMatchLineType type : {mltNormal, mltGumbel, mltLogNormal}) {
        SCOPED_TRACE(MatchLineTypeToStr(type));
        const TEmpiricalFrequencyResult s0 = CalcEmpiricalFrequency(Series(kWorked), type);
        const TEmpiricalFrequencyResult s1 =
            CalcEmpiricalFrequency(Series(kWorked, {Group(100, 1, 1000.0)}), type);
        const TCurveParams c0 = MaximumLikelihoodEstimate(type, s0), c1 = MaximumLikelihoodEstimate(type, s1);
        const double rel0 =
            TLikelihoodInformation(type, c0, s0).Interval(0.01, 0.9, TAnalyticConstruction::TwoSided).SE /
            DesignValue(type, 0.01, c0.Ex, c0.Cv, c0.Cs_Cv);
        const double rel1 =
            TLikelihoodInformation(type, c1, s1).Interval(0.01, 0.9, TAnalyticConstruction::TwoSided).SE /
            DesignValue(type, 0.01, c1.Ex, c1.Cv, c1.Cs_Cv);
        EXPECT_LT(rel1, rel0);
        EXPECT_GT(rel1, 0);
    }

    // A curve that is not the maximum is refused, not given an interval.
    TCurveParams off = mle;
    off.Ex *= 1.2;
    try {
        TLikelihoodInformation(mltNormal, off, plain);
        ADD_FAILURE() << "no refusal";
    } catch (const EEstimationError& e) {
        EXPECT_EQ(e.Problem, TEstimationProblem::NoLikelihoodMaximum);
        EXPECT_NE(std::string(e.what()).find("not an interior maximum"), std::string::npos) << e.what();
    }
}

// Without surveyed groups the expected moments are the sample mean, standard deviation (n - 1) and
// bias-corrected skewness n·Σd³/((n-1)(n-2)s³), of X and of ln X, a negative skew kept.
TEST(HistoricalFloods, ExpectedMomentsWithoutGroupsAreTheSampleMoments) {
    const std::vector<std::vector<double>> samples = {
        kWorked,
        {98, 97, 95, 96, 93, 90, 88, 99, 94, 85, 80, 70},
        {0.31, 0.45, 0.22, 0.6, 0.38, 0.27, 0.52, 0.41, 0.19, 0.35, 0.72, 0.29},
        {5, 7, 6},
    };
    for (const auto& values : samples) {
        for (const TMatchLineType type : {mltP3, mltLogP3}) {
            SCOPED_TRACE(values.size());
            // In the series' order, largest first, as the points hold the values.
            std::vector<double> y;
            for (double v : values)
                y.push_back(type == mltLogP3 ? std::log(v) : v);
            std::sort(y.begin(), y.end(), std::greater<double>());
            const double n = static_cast<double>(y.size());
            double mean = 0;
            for (double v : y)
                mean += v;
            mean /= n;
            double s2 = 0, s3 = 0;
            for (double v : y)
                s2 += (v - mean) * (v - mean), s3 += (v - mean) * (v - mean) * (v - mean);
            const double sd = std::sqrt(s2 / (n - 1));
            const double skew = n * s3 / ((n - 1) * (n - 2) * sd * sd * sd);
            const TCurveParams p =
                ExpectedMomentsEstimate(type, CalcEmpiricalFrequency(Series(values), mltP3));
            EXPECT_EQ(p.Ex, mean);
            EXPECT_EQ(p.Cv, sd / mean);
            EXPECT_EQ(p.Cs_Cv, skew / (sd / mean));
        }
    }
}

TEST(HistoricalFloods, ExpectedMomentsRefuseOtherTypes) {
    const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(Series(kWorked), mltP3);
    for (const TMatchLineType type : {mltNormal, mltLogNormal, mltGumbel, mltGEV, mltGLO, mltLN3}) {
        try {
            ExpectedMomentsEstimate(type, sample);
            ADD_FAILURE() << MatchLineTypeToStr(type);
        } catch (const EEstimationError& e) {
            EXPECT_EQ(e.Problem, TEstimationProblem::MethodNotForType);
        }
    }
}

// The partial moments below t (Pearson's recursion) against numerical integration of the density.
TEST(HistoricalFloods, PartialMomentsAgainstIntegration) {
    int checked = 0;
    for (const auto& r : histref::Load().Records) {
        if (r.Kind != "partial")
            continue;
        const double g = r.Numbers[0], t = r.Numbers[1];
        SCOPED_TRACE("g = " + std::to_string(g) + ", t = " + std::to_string(t));
        const std::vector<double> m = Pearson3PartialMoments(g, t);
        for (int k = 0; k <= 3; ++k)
            EXPECT_NEAR(m[k], r.Numbers[2 + k], 1e-9 * std::max(1.0, std::fabs(r.Numbers[2 + k]))) << k;
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

// The censored maximum likelihood (normal, Gumbel, Pearson III) and the expected moments (Pearson III,
// log-Pearson III) of series with one and two groups (stated and default thresholds) and with a
// low-outlier threshold, with and without a group, against SciPy: our maximum is at least as high as SciPy's,
// and the curves agree.
TEST(HistoricalFloods, EstimatesAgainstTheReference) {
    const auto& ref = histref::Load();
    int ml = 0, ema = 0;
    for (const auto& r : ref.Records) {
        if (r.Kind != "cml" && r.Kind != "ema")
            continue;
        const TMatchLineType type = testref::TypeOf(r.Words.at(1));
        SCOPED_TRACE(r.Kind + " " + r.Words[0] + " " + r.Words[1]);
        const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(ref.Series.at(r.Words[0]), mltP3);
        if (r.Kind == "cml") {
            const TCurveParams p = MaximumLikelihoodEstimate(type, sample);
            const double llRef = r.Numbers[0];
            const auto ll = CensoredLogLikelihood(type, p, CensoredSampleOf(sample));
            ASSERT_TRUE(ll.has_value());
            // The log types' density here is that of X, SciPy's that of ln X less ln x: the same.
            EXPECT_GE(*ll, llRef - 1e-8 * std::fabs(llRef));
            EXPECT_NEAR(p.Ex, r.Numbers[1], 1e-5 * std::fabs(r.Numbers[1]));
            EXPECT_NEAR(p.Cv, r.Numbers[2], 1e-4 * std::fabs(r.Numbers[2]));
            if (MatchLineUsesSkew(type)) {
                EXPECT_NEAR(p.Cs_Cv * p.Cv, r.Numbers[3] * r.Numbers[2], 2e-4);
            }
            ++ml;
        } else {
            const TCurveParams p = ExpectedMomentsEstimate(type, sample);
            EXPECT_NEAR(p.Ex, r.Numbers[0], 1e-10 * std::fabs(r.Numbers[0]));
            EXPECT_NEAR(p.Cv, r.Numbers[1], 1e-8 * std::fabs(r.Numbers[1]));
            EXPECT_NEAR(p.Cs_Cv * p.Cv, r.Numbers[2] * r.Numbers[1], 1e-8);
            ++ema;
        }
    }
    EXPECT_EQ(ml, 15);
    EXPECT_EQ(ema, 10);
}

// Thresholds that contradict the values, and groups whose periods do not shrink, are refused with the
// survey row and the column at fault.
TEST(HistoricalFloods, InconsistentSurveysAreRefused) {
    struct Case {
        const char* Name;
        TSurveyArray Groups;
        TSheetProblem Problem;
        int Row, Column;
        const char* Words;
    };
    const Case cases[] = {
        {"threshold above the group",
         {Group(50, 2, 960.0)},
         TSheetProblem::ThresholdAboveValue,
         1,
         scSurveyThreshold,
         "threshold 960 lies above the surveyed value 950 (row 4)"},
        {"record above the threshold",
         {Group(50, 1, 900.0)},
         TSheetProblem::ValueAboveThreshold,
         1,
         scSurveyThreshold,
         "value 950 (row 4) lies above the group's threshold 900"},
        {"lower group above the upper threshold",
         {Group(100, 1, 940.0), Group(50, 1)},
         TSheetProblem::ValueAboveThreshold,
         1,
         scSurveyThreshold,
         "value 950 (row 4)"},
        {"periods growing",
         {Group(50, 2), Group(100, 1)},
         TSheetProblem::PeriodsNotShrinking,
         2,
         scSurveyYear,
         "100 years is not shorter than the 50 years of survey row 1"},
        {"periods equal",
         {Group(50, 1), Group(50, 1)},
         TSheetProblem::PeriodsNotShrinking,
         2,
         scSurveyYear,
         "survey row 1"},
        {"threshold not finite",
         {Group(50, 1, NAN)},
         TSheetProblem::ThresholdNotFinite,
         1,
         scSurveyThreshold,
         "not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            CalcEmpiricalFrequency(Series(kWorked, c.Groups), mltP3);
            ADD_FAILURE() << "no refusal";
        } catch (const ESheetError& e) {
            EXPECT_EQ(e.Problem, c.Problem);
            EXPECT_EQ(e.Row, c.Row);
            EXPECT_EQ(e.Column, c.Column);
            EXPECT_NE(std::string(e.what()).find(c.Words), std::string::npos) << e.what();
        }
    }
    // A threshold at the group's smallest value, or between it and the value below, is what the
    // survey says; the series then carries it.
    for (const double t : {950.0, 600.0, 700.0}) {
        const auto r = CalcEmpiricalFrequency(Series(kWorked, {Group(50, 2, t)}), mltP3);
        ASSERT_EQ(r.Thresholds.size(), 1u);
        EXPECT_EQ(r.Thresholds[0], t);
    }
    EXPECT_EQ(CalcEmpiricalFrequency(Series(kWorked, {Group(50, 2)}), mltP3).Thresholds.at(0), 950);
}

} // namespace
