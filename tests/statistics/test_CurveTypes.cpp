// Every row of the curve-type table through every operation the program asks of a curve type: its
// names, its curve functions and density, its skew, each estimator by method and its standard error.
// A new row that leaves an entry out, or points it at another type's function, fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "statistics/CurveTypes.h"
#include "statistics/Densities.h"
#include "statistics/DistributionSelfTest.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/Estimation.h"
#include "statistics/StandardErrors.h"

namespace tarn {
namespace {

// A curve of the type to test with: a flood-like mean and spread, a moderate skew, and for the types
// whose parameters are those of ln X the moments of ln X of such a curve.
TCurveParams CurveOf(const TCurveTypeRow& row) {
    if (row.LnParameters)
        return {7.0, 0.08, 0.5 / 0.08};
    return {1000, 0.45, 2.5};
}

// A sample of n values that follows the curve closely: its values at the Hazen positions (i - 1/2)/n,
// the points numbered as years.
TEmpiricalFrequencyResult IdealSample(const TCurveTypeRow& row, const TCurveParams& c, int n) {
    TObservedSeries series;
    for (int i = 1; i <= n; ++i) {
        const double x = DesignValue(row.Type, (i - 0.5) / n, c.Ex, c.Cv, c.Cs_Cv);
        series.Values.push_back({x, std::to_string(1900 + i)});
    }
    return CalcEmpiricalFrequency(series, row.Type);
}

TEST(CurveTypes, OneRowPerTypeWithItsNames) {
    ASSERT_EQ(CurveTypeRows().size(), static_cast<std::size_t>(MatchLineTypeCount));
    std::set<std::string> identifiers, display, english, shortNames;
    for (int i = 0; i < MatchLineTypeCount; ++i) {
        const TCurveTypeRow& row = CurveTypeRows()[i];
        SCOPED_TRACE(row.Identifier);
        EXPECT_EQ(row.Type, i);
        EXPECT_EQ(&CurveTypeRow(row.Type), &row);
        EXPECT_EQ(StrToMatchLineType(row.Identifier), i);
        EXPECT_EQ(MatchLineTypeToStr(row.Type), row.Identifier);
        EXPECT_EQ(MatchLineTypeDisplayText(row.Type), row.DisplayText);
        EXPECT_EQ(MatchLineTypeEnglishText(row.Type), row.EnglishText);
        EXPECT_EQ(MatchLineParameterCount(row.Type), row.UsesSkew ? 3 : 2);
        EXPECT_TRUE(identifiers.insert(row.Identifier).second);
        EXPECT_TRUE(display.insert(row.DisplayText).second);
        EXPECT_TRUE(english.insert(row.EnglishText).second);
        EXPECT_TRUE(shortNames.insert(row.ShortName).second);
        EXPECT_NE(std::string(row.Notation), "");
        for (auto f : {row.P2Xp, row.Xp2P})
            EXPECT_NE(f, nullptr);
        EXPECT_NE(row.LogDensity, nullptr);
        EXPECT_NE(row.FromLMoments, nullptr);
        EXPECT_NE(row.Likelihood, nullptr);
        // A type whose skew the moments fix has none of its own to take from Cs/Cv.
        if (row.FixedSkew) {
            EXPECT_FALSE(row.UsesSkew);
        }
    }
    EXPECT_THROW(CurveTypeRow(static_cast<TMatchLineType>(MatchLineTypeCount)), std::invalid_argument);
    EXPECT_EQ(StrToMatchLineType("mltNone"), -1);
}

TEST(CurveTypes, CurveFunctionsDensityAndSkewAgree) {
    for (const TCurveTypeRow& row : CurveTypeRows()) {
        SCOPED_TRACE(row.Identifier);
        const TCurveParams c = CurveOf(row);
        double last = HUGE_VAL;
        for (double P : {0.001, 0.01, 0.1, 0.5, 0.9, 0.99}) {
            const double x = MatchLineP2Xp(row.Type, P, c.Ex, c.Cv, c.Cs_Cv);
            EXPECT_LT(x, last) << "P = " << P; // rarer floods are larger
            last = x;
            EXPECT_NEAR(MatchLineXp2P(row.Type, x, c.Ex, c.Cv, c.Cs_Cv), P, 1e-9 * (1 + P));
            // The density is the slope of the distribution function the curve draws.
            const double h = 1e-5 * std::fabs(x);
            const double slope = (MatchLineXp2P(row.Type, x - h, c.Ex, c.Cv, c.Cs_Cv) -
                                  MatchLineXp2P(row.Type, x + h, c.Ex, c.Cv, c.Cs_Cv)) /
                                 (2 * h);
            EXPECT_NEAR(Density(row.Type, x, c.Ex, c.Cv, c.Cs_Cv), slope, 1e-5 * slope) << "P = " << P;
        }
        // Cs/Cv moves the curve exactly when the type takes a skew.
        const double other = MatchLineP2Xp(row.Type, 0.01, c.Ex, c.Cv, c.Cs_Cv * 1.2);
        const double base = MatchLineP2Xp(row.Type, 0.01, c.Ex, c.Cv, c.Cs_Cv);
        EXPECT_EQ(other != base, row.UsesSkew);
        // The admissible skew: beyond the limit refused, within it accepted.
        const TSkewRange r = AdmissibleSkewRange(row.Type);
        EXPECT_EQ(r.Max, row.SkewLimit);
        if (row.SkewLimit < HUGE_VAL) {
            EXPECT_THROW(CheckMatchLineParams(row.Type, c.Ex, c.Cv, 1.01 * row.SkewLimit / c.Cv),
                         EInvalidArgument);
            EXPECT_NO_THROW(CheckMatchLineParams(row.Type, c.Ex, c.Cv, 0.99 * row.SkewLimit / c.Cv));
        }
        // The log types take positive values only.
        if (row.LogValues) {
            EXPECT_THROW(MatchLineXp2P(row.Type, -1, c.Ex, c.Cv, c.Cs_Cv), EInvalidArgument);
            EXPECT_FALSE(LogDensity(row.Type, -1, c.Ex, c.Cv, c.Cs_Cv).has_value());
        }
    }
}

TEST(CurveTypes, EveryEstimatorByMethodAndTheStandardError) {
    const std::string ema = "the expected moments algorithm fits Pearson III and log-Pearson III curves only";
    for (const TCurveTypeRow& row : CurveTypeRows()) {
        SCOPED_TRACE(row.Identifier);
        const TCurveParams c = CurveOf(row);
        const TEmpiricalFrequencyResult sample = IdealSample(row, c, 1000);
        const double truth = DesignValue(row.Type, 0.01, c.Ex, c.Cv, c.Cs_Cv);
        for (TEstimationMethod method : AllEstimationMethods) {
            SCOPED_TRACE(EstimationMethodName(method));
            if (!CurveTypeEstimator(row.Type, method)) {
                try {
                    Estimate(row.Type, method, sample);
                    ADD_FAILURE() << "no estimator, but an estimate";
                } catch (const EEstimationError& e) {
                    EXPECT_EQ(e.Problem, TEstimationProblem::MethodNotForType);
                    EXPECT_NE(std::string(e.what()).find(ema), std::string::npos) << e.what();
                }
                continue;
            }
            // The sample drawn after the curve gives back about the curve (the moment methods, whose
            // skewness is biased low, to 5 %; the others to 1 %). Another type's function would miss.
            const TCurveParams p = Estimate(row.Type, method, sample);
            const double estimate = DesignValue(row.Type, 0.01, p.Ex, p.Cv, p.Cs_Cv);
            const bool moments = method == TEstimationMethod::Moments ||
                                 method == TEstimationMethod::WeightFunction ||
                                 method == TEstimationMethod::ExpectedMoments;
            EXPECT_NEAR(estimate, truth, (moments ? 0.05 : 0.01) * truth);
            if (row.FixedSkew && moments) {
                EXPECT_DOUBLE_EQ(p.Cs_Cv * p.Cv, *row.FixedSkew);
            }
        }
        if (row.VarianceFactor) {
            const double f = DesignVarianceFactor(row.Type, 0.01, c);
            EXPECT_TRUE(std::isfinite(f) && f > 1) << f;
            const TDesignInterval i =
                AnalyticInterval(row.Type, c, 0.01, 50, 0.9, TAnalyticConstruction::TwoSided);
            EXPECT_LT(i.Lower, i.Xp);
            EXPECT_GT(i.Upper, i.Xp);
        } else {
            EXPECT_THROW(DesignVarianceFactor(row.Type, 0.01, c), ESettingError);
        }
    }
}

// The hidden diagnostic's two kernel sets agree on every fixed value, and its log lines show both.
TEST(DistributionSelfTest, BothKernelSetsAgree) {
    const std::vector<TSelfTestValue> values = DistributionSelfTest();
    ASSERT_EQ(values.size(), 18u);
    for (const TSelfTestValue& v : values) {
        SCOPED_TRACE(v.What);
        EXPECT_TRUE(std::isfinite(v.Curve));
        EXPECT_NEAR(v.Distribution, v.Curve, 1e-6 * (1 + std::fabs(v.Curve)));
    }
    const std::vector<std::string> lines = DistributionSelfTestLines();
    ASSERT_EQ(lines.size(), values.size());
    char both[64];
    std::snprintf(both, sizeof both, "%7.4f:%7.4f", values[0].Curve, values[0].Distribution);
    EXPECT_EQ(lines[0], values[0].What + " " + both);
}

} // namespace
} // namespace tarn
