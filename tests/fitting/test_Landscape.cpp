// The landscape of a fit: the criterion over Cv × Cs/Cv as the fit's own problem computes it, its
// hollow where the optimiser ends, the same whatever the number of threads, profiled over Ex on
// request, and stopped on request.
#include <gtest/gtest.h>

#include <cmath>

#include "fitting/Landscape.h"
#include "optimisation/OptimizeImpl.h"
#include "solvers/RegisterSolvers.h"
#include "support/FitSamples.h"

namespace tarn {
namespace {

// The criterion of one curve from a problem of the fit's points with every parameter fixed and no
// cache: the plain computation, by another route than the landscape's candidates.
std::optional<double> Criterion(const TFitDescription& fit, double Ex, double Cv, double Cs_Cv) {
    TFitDescription d = fit;
    d.Ex = {Ex, Ex};
    d.Cv = {Cv, Cv};
    d.Cs_Cv = {Cs_Cv, Cs_Cv};
    const TFitFrequencyCurveProblemPtr problem = MakeFitProblem(d);
    problem->SetCaching(false);
    const ISolutionPtr candidate = std::make_shared<TSolution>(problem);
    try {
        problem->Evaluate(candidate);
    } catch (const EMathError&) {
        return std::nullopt;
    }
    if (TFitFrequencyCurveProblem::IsInfeasible(candidate->GetFitness()))
        return std::nullopt;
    return candidate->GetFitness();
}

// The known sample with every value moved by a fixed pattern of up to ±6 %: a fit with a real optimum
// that is not one of the grid's points.
TFitDescription DisturbedP3Fit(int n) {
    TFitDescription fit = testing::KnownP3Fit(2, n);
    for (std::size_t k = 0; k < fit.Points.size(); ++k)
        fit.Points[k].Value *= 1 + 0.06 * std::sin(1.7 * double(k) + 0.3);
    return fit;
}

TEST(Landscape, EachCellIsTheCriterionOfItsCurve) {
    const TFitDescription fit = testing::KnownP3Fit(2, 30);
    TLandscapeSettings settings;
    settings.CvSteps = 21;
    settings.Cs_CvSteps = 13;
    const std::optional<TLandscape> land = EvaluateLandscape(fit, {1000, 0.5, 2.5}, settings);
    ASSERT_TRUE(land);
    ASSERT_EQ(land->Cv.size(), 21u);
    ASSERT_EQ(land->Cs_Cv.size(), 13u);
    EXPECT_DOUBLE_EQ(land->Cv.front(), 0.167) << "a third of the fitted Cv, at 3 decimals";
    EXPECT_DOUBLE_EQ(land->Cv.back(), 1.0);
    EXPECT_DOUBLE_EQ(land->Cs_Cv.front(), -0.5) << "3 below the fitted Cs/Cv, below the search range";
    EXPECT_DOUBLE_EQ(land->Cs_Cv.back(), 5.5);
    EXPECT_DOUBLE_EQ(land->SearchCs_Cv.Min, 2);
    EXPECT_DOUBLE_EQ(land->SearchCs_Cv.Max, 10);
    int valued = 0;
    for (std::size_t j = 0; j < land->Cs_Cv.size(); ++j)
        for (std::size_t i = 0; i < land->Cv.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "Cv " << land->Cv[i] << " Cs/Cv " << land->Cs_Cv[j]);
            EXPECT_EQ(land->At(i, j), Criterion(fit, 1000, land->Cv[i], land->Cs_Cv[j]));
            EXPECT_EQ(land->Ex[land->Cell(i, j)], 1000);
            valued += land->At(i, j).has_value();
        }
    EXPECT_GT(valued, 200) << "most of the grid has curves";
    // The sample is the curve (1000, 0.5, 2.5): its cell is the least, with a criterion of 0.
    ASSERT_TRUE(land->Least);
    EXPECT_DOUBLE_EQ(land->Cv[*land->Least % land->Cv.size()], 0.5);
    EXPECT_DOUBLE_EQ(land->Cs_Cv[*land->Least / land->Cv.size()], 2.5);
    EXPECT_NEAR(*land->Values[*land->Least], 0, 1e-6);
}

// Around an optimiser's fit, the grid's least cell is one step from the fitted parameters, and no cell
// lies below the criterion the optimiser reached (its Ex is theirs).
TEST(Landscape, TheHollowIsWhereTheOptimiserEnded) {
    RegisterSolvers();
    TFitDescription fit = DisturbedP3Fit(40);
    fit.Generations = 400;
    fit.Seed = 11;
    const TFitResult result = FitCurve(fit);
    TLandscapeSettings settings;
    settings.CvSteps = 31;
    settings.Cs_CvSteps = 31;
    const std::optional<TLandscape> land = EvaluateLandscape(fit, result.Params, settings);
    ASSERT_TRUE(land && land->Least);
    const double cvStep = land->Cv[1] - land->Cv[0], csStep = land->Cs_Cv[1] - land->Cs_Cv[0];
    EXPECT_NEAR(land->Cv[*land->Least % land->Cv.size()], result.Params.Cv, cvStep * 1.01);
    EXPECT_NEAR(land->Cs_Cv[*land->Least / land->Cv.size()], result.Params.Cs_Cv, csStep * 1.01);
    EXPECT_GE(*land->Values[*land->Least], result.Objective * (1 - 1e-12));
    // The fitted curve itself, at the rounding the criterion takes, is what the optimiser reported.
    EXPECT_EQ(Criterion(fit, result.Params.Ex, result.Params.Cv, result.Params.Cs_Cv), result.Objective);
}

TEST(Landscape, TheNumberOfThreadsChangesNothing) {
    const TFitDescription fit = DisturbedP3Fit(25);
    TLandscapeSettings settings;
    settings.CvSteps = 9;
    settings.Cs_CvSteps = 7;
    settings.ProfileEx = true;
    settings.ExSteps = 9;
    std::optional<TLandscape> runs[3];
    for (int t = 1; t <= 3; ++t) {
        settings.Threads = t;
        runs[t - 1] = EvaluateLandscape(fit, {1000, 0.5, 2.5}, settings);
        ASSERT_TRUE(runs[t - 1]);
    }
    for (int t = 1; t < 3; ++t) {
        EXPECT_EQ(runs[t]->Values, runs[0]->Values) << t + 1 << " threads";
        EXPECT_EQ(runs[t]->Ex, runs[0]->Ex) << t + 1 << " threads";
    }
}

// Profiled over Ex, a cell holds the criterion at the Ex it names, no worse than at the fitted Ex nor
// at its neighbours a hundredth away (the least criterion over Ex as it is fitted), inside the Ex
// range the fit searches.
TEST(Landscape, ProfiledOverExEachCellIsItsBestEx) {
    const TFitDescription fit = DisturbedP3Fit(30);
    TLandscapeSettings settings;
    settings.CvSteps = 5;
    settings.Cs_CvSteps = 4;
    settings.ProfileEx = true;
    settings.ExSteps = 11;
    const std::optional<TLandscape> profiled = EvaluateLandscape(fit, {1000, 0.5, 2.5}, settings);
    settings.ProfileEx = false;
    const std::optional<TLandscape> plain = EvaluateLandscape(fit, {1000, 0.5, 2.5}, settings);
    ASSERT_TRUE(profiled && plain);
    EXPECT_TRUE(profiled->ProfiledEx);
    double lowest = fit.Points.front().Value, highest = lowest;
    for (const TFitPoint& p : fit.Points) {
        lowest = std::min(lowest, p.Value);
        highest = std::max(highest, p.Value);
    }
    for (std::size_t k = 0; k < profiled->Values.size(); ++k) {
        const std::size_t i = k % profiled->Cv.size(), j = k / profiled->Cv.size();
        const double cv = profiled->Cv[i], cs = profiled->Cs_Cv[j], ex = profiled->Ex[k];
        SCOPED_TRACE(::testing::Message() << "Cv " << cv << " Cs/Cv " << cs << " Ex " << ex);
        ASSERT_TRUE(profiled->Values[k]);
        EXPECT_EQ(profiled->Values[k], Criterion(fit, ex, cv, cs));
        ASSERT_TRUE(plain->Values[k]);
        EXPECT_LE(*profiled->Values[k], *plain->Values[k]);
        for (const double next : {ex - 0.01, ex + 0.01}) {
            if (next >= lowest && next <= highest) {
                EXPECT_LE(*profiled->Values[k], *Criterion(fit, next, cv, cs)) << "at Ex " << next;
            }
        }
        EXPECT_GE(ex, RoundHalfEven(lowest, 2));
        EXPECT_LE(ex, RoundHalfEven(highest, 2));
    }
}

TEST(Landscape, AStopEndsItWithoutAResultAndProgressReachesTheEnd) {
    const TFitDescription fit = testing::KnownP3Fit(2, 20);
    TLandscapeSettings settings;
    settings.CvSteps = 5;
    settings.Cs_CvSteps = 6;
    settings.Threads = 2;
    int last = 0, total = 0;
    TLandscapeHooks hooks;
    hooks.Progress = [&](int done, int all) {
        last = done;
        total = all;
    };
    ASSERT_TRUE(EvaluateLandscape(fit, {1000, 0.5, 2.5}, settings, hooks));
    EXPECT_EQ(last, 6);
    EXPECT_EQ(total, 6);
    // Stopped at once, and stopped once a row is done: no landscape either way.
    for (const int after : {0, 1}) {
        int polls = 0;
        hooks.StopRequested = [&] { return polls++ >= after; };
        EXPECT_FALSE(EvaluateLandscape(fit, {1000, 0.5, 2.5}, settings, hooks)) << "after " << after;
    }
}

TEST(Landscape, RefusesAGridItCannotLay) {
    const TFitDescription fit = testing::KnownP3Fit(2, 20);
    const struct {
        TLandscapeSettings Settings;
        const char* What;
    } rows[] = {{{0, 0, 0, 0, 1, 41}, "one Cv"},
                {{0, 0, 0, 0, 41, 1}, "one Cs/Cv"},
                {{0, 0, 0, 0, 41, MaxLandscapeSteps + 1}, "too many Cs/Cv"},
                {{0.5, 0.2, 0, 0, 41, 41}, "Cv span reversed"},
                {{0.5, 0.5001, 0, 0, 41, 41}, "Cv span below the rounding"},
                {{0, 0, 0, 0, 41, 41, true, 1}, "one Ex"},
                {{0, 0, 0, 0, 41, 41, false, 41, -1}, "negative threads"}};
    for (const auto& row : rows)
        EXPECT_THROW(EvaluateLandscape(fit, {1000, 0.5, 2.5}, row.Settings), ESettingError) << row.What;
    // A span the type has no curve in: a GEV's skewness is bounded below.
    TFitDescription gev = testing::KnownCurveFit(mltGEV, 20, 1000, 0.4, 2);
    gev.Cs_Cv = {-10, 10};
    TLandscapeSettings settings;
    settings.Cs_CvMin = -1000;
    settings.Cs_CvMax = -900;
    EXPECT_THROW(EvaluateLandscape(gev, {1000, 0.4, 2}, settings), ERefusal);
}

} // namespace
} // namespace tarn
