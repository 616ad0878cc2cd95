/*
 * Checks the curve-fitting problem mostly without a solver: a description is edited from a small
 * JSON base, a problem is built from it, and chosen parameter triples are wrapped as solutions and
 * evaluated. The fitness is then read from the solution and the curve from the problem, which
 * holds the forecast of the candidate evaluated last, so it has to be read before the next
 * evaluation. Later tests compare two problems exactly, one with remembered or shared values or
 * re-pointed at new data, the other plain or new, and use per-problem counters to show whether
 * work was saved. Two tests also run seeded fits.
 */
#include "fitting/FitDescription.h"
#include "fitting/FitFrequencyCurveProblem.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

#include "optimisation/OptimizeImpl.h"
#include "solvers/RegisterSolvers.h"

using namespace tarn;
using nlohmann::ordered_json;

namespace {

// Three points, all weights 1, P3, OLS, everything searched: the base that each case edits.
ordered_json Base() {
    // Equal bounds normally fix a parameter, but 0 and 0 for Ex ask for the automatic range. With
    // these observed values that is 80 to 300, their smallest and largest, which is the range the
    // construction cases expect unless they edit Ex, Q0 or the type.
    return ordered_json::parse(R"({"W0":[1,1,1],"P0":[0.1,0.5,0.9],"Q0":[120,80,300],
        "Ex":[0,0],"Cv":[0.001,10],"Cs_Cv":[2,10],"MatchLineType":"mltP3","ObjectDistanceType":2})");
}

// Puts x into a new solution as it stands, without rounding or limiting it to the ranges, so tests
// can evaluate candidates a search would not propose. x holds one value per searched parameter in
// the order Ex, Cv, Cs/Cv with the fixed ones left out: two values when Cv is fixed, none when all
// three are.
ISolutionPtr SolutionAt(const std::shared_ptr<TFitFrequencyCurveProblem>& problem, const TDoubleVector& x) {
    auto s = std::make_shared<TSolution>(problem);
    s->GetDecisionVariables()->GetVariables() = x;
    return s;
}

// Expected state of one parameter after construction. For a fixed parameter hi is not compared,
// which is why those cases give it as 0.
struct ParamExpect {
    TEAParamType type;
    double lo, hi; // the range, or for eptConst the value in lo
};

// One construction case: what to change in the base and what each of the three parameters must
// become. nDim has to equal the number of parameters expected as ranges.
struct ConstructionCase {
    const char* name;
    const char* edit; // JSON merged over Base()
    ParamExpect ex, cv, cscv;
    int nDim;
};

// Carries no state of its own; it ties the cases of the suite below to the test body.
class Construction : public ::testing::TestWithParam<ConstructionCase> {};

TEST_P(Construction, ReadsRangesAndFixedValues) {
    const auto& c = GetParam();
    ordered_json so = Base();
    // The merge replaces whole top-level keys and keeps the others. An edit of Ex to [150]
    // therefore leaves an array of one element, not [150, 0], which is what lets the short forms
    // be tested.
    so.update(ordered_json::parse(c.edit));
    auto problem = std::make_shared<TFitFrequencyCurveProblem>(so);
    const ParamExpect* expect[3] = {&c.ex, &c.cv, &c.cscv};
    const char* names[3] = {"Ex", "Cv", "Cs/Cv"};
    // Limits of the ranged parameters, collected in parameter order. They are indexed by decision
    // variable, not by parameter: with Cv fixed, lower becomes {80, 2} and variable 1 is Cs/Cv.
    std::vector<double> lower, upper;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        const TEAParam& p = problem->params[k];
        EXPECT_EQ(p.Name, names[k]);
        EXPECT_EQ(p.ParamType, expect[k]->type);
        if (p.ParamType == eptConst) {
            EXPECT_DOUBLE_EQ(p.DefaultValue, expect[k]->lo);
        } else {
            // The comparison allows a few units in the last place, so the ranges in logarithms
            // need not match std::log to the last bit.
            EXPECT_DOUBLE_EQ(p.RangeMinValue, expect[k]->lo);
            EXPECT_DOUBLE_EQ(p.RangeMaxValue, expect[k]->hi);
            lower.push_back(expect[k]->lo);
            upper.push_back(expect[k]->hi);
        }
    }
    // Stops the case on a wrong count, because the loop below asks for limits by index and must
    // not ask for a variable that does not exist.
    ASSERT_EQ(problem->GetNumberOfVariables(), c.nDim);
    for (int k = 0; k < c.nDim; ++k) {
        EXPECT_DOUBLE_EQ(problem->GetLowerLimit(k), lower[k]);
        EXPECT_DOUBLE_EQ(problem->GetUpperLimit(k), upper[k]);
    }
    // The criterion is reported through the fitness of the solution, so no objectives or
    // constraints are declared.
    EXPECT_EQ(problem->GetNumberOfObjectives(), 0);
    EXPECT_EQ(problem->GetNumberOfConstraints(), 0);
    EXPECT_EQ(problem->GetName(), "");
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits. The cases also fix smaller rules: type names are read without regard to case, bounds
// 1e-13 apart count as equal, swapped bounds are put in order, and a Cv range from 0 starts at
// 0.001, the smallest value that 3 decimals can hold.
INSTANTIATE_TEST_SUITE_P(
    FitFrequencyCurveProblem, Construction,
    ::testing::Values(
        ConstructionCase{
            "AutomaticEx", "{}", {eptRange, 80, 300}, {eptRange, 0.001, 10}, {eptRange, 2, 10}, 3},
        ConstructionCase{"AutomaticExLogP3",
                         R"({"MatchLineType":"MLTLOGP3"})",
                         {eptRange, std::log(80.0), std::log(300.0)},
                         {eptRange, 0.001, 10},
                         {eptRange, 2, 10},
                         3},
        ConstructionCase{"EmptyExIsAutomatic",
                         R"({"Ex":[]})",
                         {eptRange, 80, 300},
                         {eptRange, 0.001, 10},
                         {eptRange, 2, 10},
                         3},
        ConstructionCase{"SingleZeroExIsAutomatic",
                         R"({"Ex":[0]})",
                         {eptRange, 80, 300},
                         {eptRange, 0.001, 10},
                         {eptRange, 2, 10},
                         3},
        ConstructionCase{"FixedEx",
                         R"({"Ex":[150,150]})",
                         {eptConst, 150, 0},
                         {eptRange, 0.001, 10},
                         {eptRange, 2, 10},
                         2},
        // A range from 0 holds no curve at its lower end: it is searched from the smallest mean, 0.01.
        ConstructionCase{"SingleExIsARangeFromZero",
                         R"({"Ex":[150]})",
                         {eptRange, 0.01, 150},
                         {eptRange, 0.001, 10},
                         {eptRange, 2, 10},
                         3},
        ConstructionCase{"SwappedCv",
                         R"({"Cv":[0.8,0.2]})",
                         {eptRange, 80, 300},
                         {eptRange, 0.2, 0.8},
                         {eptRange, 2, 10},
                         3},
        ConstructionCase{"FixedCvLeavesExAndCsCv",
                         R"({"Cv":[0.5,0.5]})",
                         {eptRange, 80, 300},
                         {eptConst, 0.5, 0},
                         {eptRange, 2, 10},
                         2},
        ConstructionCase{"NearlyEqualBoundsAreFixed",
                         R"({"Cs_Cv":[3.5,3.5000000000001]})",
                         {eptRange, 80, 300},
                         {eptRange, 0.001, 10},
                         {eptConst, 3.5, 0},
                         2},
        ConstructionCase{
            "CvFromZero", R"({"Cv":[0,2]})", {eptRange, 80, 300}, {eptRange, 0.001, 2}, {eptRange, 2, 10}, 3},
        // A normal series may hold a 0: the automatic range starts at the smallest mean instead.
        ConstructionCase{"AutomaticExFromAZero",
                         R"({"MatchLineType":"mltNormal","Q0":[120,0,300]})",
                         {eptRange, 0.01, 300},
                         {eptRange, 0.001, 10},
                         {eptRange, 2, 10},
                         3},
        // Log-Pearson III of values below 1: the mirrored ranges are taken as they are.
        ConstructionCase{"NegativeLogP3Ranges",
                         R"({"MatchLineType":"mltLogP3","Ex":[-3,-0.5],"Cv":[-10,-0.001],"Cs_Cv":[-10,-2]})",
                         {eptRange, -3, -0.5},
                         {eptRange, -10, -0.001},
                         {eptRange, -10, -2},
                         3},
        ConstructionCase{"AllFixed",
                         R"({"Ex":[100,100],"Cv":[0.5,0.5],"Cs_Cv":[2,2]})",
                         {eptConst, 100, 0},
                         {eptConst, 0.5, 0},
                         {eptConst, 2, 0},
                         0}),
    [](const auto& info) { return std::string(info.param.name); });

// The number of points follows P0. A fourth weight is kept though there are three points, and the
// two observed values that are absent are filled with 0 to reach the length of P0.
TEST(FitFrequencyCurveProblem, ReadsPointsWithMissingObservedValuesAsZero) {
    ordered_json so = Base();
    so["W0"] = {1, 2, 3, 4};
    so["Q0"] = {120};
    // Ex gets its own range so that the zeros filled into Q0 have no part in it.
    so["Ex"] = {100, 200};
    auto problem = std::make_shared<TFitFrequencyCurveProblem>(so);
    EXPECT_EQ(problem->nWeight, 4);
    EXPECT_EQ(problem->nP0, 3);
    EXPECT_EQ(problem->vecW0, (TDoubleVector{1, 2, 3, 4}));
    EXPECT_EQ(problem->vecP0, (TDoubleVector{0.1, 0.5, 0.9}));
    EXPECT_EQ(problem->vecQ0, (TDoubleVector{120, 0, 0}));
    EXPECT_EQ(problem->GetMatchLineType(), mltP3);
}

// Each case spoils one thing in a valid description, and the exception must contain the given
// text, so that the user learns which key or value to change. A different exception type is not
// caught here and fails the test.
TEST(FitFrequencyCurveProblem, IncompleteDescriptionsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(ordered_json&)> edit;
        const char* mentions;
    } cases[] = {
        {"no W0", [](ordered_json& j) { j.erase("W0"); }, "W0"},
        {"no P0", [](ordered_json& j) { j.erase("P0"); }, "P0"},
        {"no Q0", [](ordered_json& j) { j.erase("Q0"); }, "Q0"},
        {"no Ex", [](ordered_json& j) { j.erase("Ex"); }, "Ex"},
        {"no Cv", [](ordered_json& j) { j.erase("Cv"); }, "Cv"},
        {"no Cs_Cv", [](ordered_json& j) { j.erase("Cs_Cv"); }, "Cs_Cv"},
        {"no type", [](ordered_json& j) { j.erase("MatchLineType"); }, "MatchLineType"},
        {"unknown type", [](ordered_json& j) { j["MatchLineType"] = "P3"; }, "P3"},
        {"W0 shorter than P0",
         [](ordered_json& j) {
             // Weights may outnumber the points, as an earlier test shows, but may not be fewer:
             // the third point would have none.
             j["W0"] = {1, 1};
         },
         "W0"},
        {"empty P0, automatic Ex", [](ordered_json& j) { j["P0"] = ordered_json::array(); }, "P0"},
        {"P0 of 1", [](ordered_json& j) { j["P0"][2] = 1; }, "P0"},
        {"P0 of 0", [](ordered_json& j) { j["P0"][0] = 0; }, "P0"},
        {"text in Q0", [](ordered_json& j) { j["Q0"][1] = "80"; }, "Q0"},
        {"Cv not an array", [](ordered_json& j) { j["Cv"] = 0.5; }, "Cv"},
        {"criterion as text", [](ordered_json& j) { j["ObjectDistanceType"] = "ols"; }, "ObjectDistanceType"},
        {"negative Ex range",
         [](ordered_json& j) {
             j["Ex"] = {-100, -10};
         },
         "\"Ex\": the range -100 to -10 holds no positive value"},
        {"negative Cv",
         [](ordered_json& j) {
             // Equal bounds make this a fixed value, so the refusal has to cover constants as well
             // as ranges.
             j["Cv"] = {-0.5, -0.5};
         },
         "the fixed value -0.5"},
        {"Cv rounding to 0",
         [](ordered_json& j) {
             // Both bounds become 0.000 at the 3 decimals Cv is rounded to, so the range would
             // hold no usable Cv although its numbers are positive.
             j["Cv"] = {0.0001, 0.0004};
         },
         "at 3 decimals"},
        {"log-Pearson III Cv across 0",
         [](ordered_json& j) {
             // For this type a negative Cv is legitimate when the mean of the logarithms is
             // negative, so the sign alone is no ground for refusal. A range that passes through 0
             // is.
             j["MatchLineType"] = "mltLogP3";
             j["Cv"] = {-1, 1};
         },
         "cannot be 0"},
        {"values below the resolution of Ex",
         [](ordered_json& j) {
             // The automatic range would run from 0.001 to 0.003, which is 0.00 at the 2 decimals
             // of Ex; in smaller units the same data have larger numbers and can be fitted.
             j["Q0"] = {0.001, 0.002, 0.003};
         },
         "smaller units"},
        {"P0 below the resolvable", [](ordered_json& j) { j["P0"][0] = 1e-17; }, "below 1e-15"},
        {"log range of a zero",
         [](ordered_json& j) {
             // Ex is automatic in the base, so its range comes from the logarithms of the observed
             // values, and 0 has none.
             j["MatchLineType"] = "mltLogP3";
             j["Q0"][0] = 0;
         },
         "positive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps the edits from adding up.
        ordered_json so = Base();
        c.edit(so);
        try {
            TFitFrequencyCurveProblem problem(so);
            // Reached only if the constructor returns, which means that the description was taken.
            ADD_FAILURE() << "accepted";
        } catch (const EProblemDescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    // An empty P0 is fine when Ex has a range of its own: every curve then fits perfectly.
    ordered_json so = Base();
    so["P0"] = ordered_json::array();
    so["Ex"] = {10, 20};
    auto problem = std::make_shared<TFitFrequencyCurveProblem>(so);
    auto s = SolutionAt(problem, {15, 0.5, 3});
    // With no points the criterion has no terms to add, whatever the curve, so the expected
    // fitness is exactly 0.
    problem->Evaluate(s);
    EXPECT_EQ(s->GetFitness(), 0);
}

// Ex is rounded to 2 decimals, Cv to 3 and Cs/Cv to 2 before the curve is computed. 0.3125 and
// 2.125 are exact in binary and so are true ties: they go to the even neighbours 0.312 and 2.12,
// where rounding half up would give 0.313 and 2.13.
TEST(FitFrequencyCurveProblem, EvaluateRoundsHalfToEvenAndKeepsTheSolutionsVariables) {
    ordered_json so = Base();
    auto problem = std::make_shared<TFitFrequencyCurveProblem>(so);
    auto s = SolutionAt(problem, {101.234999, 0.3125, 2.125});
    problem->Evaluate(s);
    EXPECT_EQ(problem->vecData, (TDoubleVector{101.23, 0.312, 2.12}));
    EXPECT_EQ(problem->params[0].CurValue, 101.23);
    EXPECT_EQ(problem->params[1].CurValue, 0.312);
    EXPECT_EQ(problem->params[2].CurValue, 2.12);
    // The rounded values live in the problem, not in the solution, so a solver goes on from its
    // own unrounded variables.
    EXPECT_EQ(s->GetDecisionVariables()->GetVariables(), (TDoubleVector{101.234999, 0.3125, 2.125}));
    // Evaluate sets the fitness but not this flag; code that relies on the flag cannot take it
    // from Evaluate.
    EXPECT_FALSE(s->GetEvaluated());
    // Solutions that differ only below the rounding step score the same.
    auto s2 = SolutionAt(problem, {101.2349, 0.31249, 2.1249});
    // 0.31249 rounds to 0.312 and 2.1249 to 2.12, the triple already scored, so equality is exact
    // and needs no tolerance.
    problem->Evaluate(s2);
    EXPECT_EQ(s2->GetFitness(), s->GetFitness());
    TDoubleVector f(3);
    for (int i = 0; i < 3; ++i)
        f[i] = MatchLineP2Xp(mltP3, problem->vecP0[i], 101.23, 0.312, 2.12);
    // The forecast must be the curve of the rounded triple, computed here point by point and
    // compared without tolerance.
    EXPECT_EQ(problem->GetForecast(), f);
}

TEST(FitFrequencyCurveProblem, CriteriaMeasureTheCurveAgainstThePoints) {
    const double P[3] = {0.1, 0.5, 0.9}, Q[3] = {120, 80, 300}, W[3] = {1, 2, 0.5};
    double absSum = 0, sqSum = 0, relSum = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = Q[i] - MatchLineP2Xp(mltGumbel, P[i], 150, 0.4, 3);
        absSum += std::fabs(d) * W[i];
        sqSum += d * d * W[i];
        relSum += (d / Q[i]) * (d / Q[i]) * W[i];
    }
    // Criteria 2 and 3 are roots of their sums, criterion 1 is the plain sum. A missing key or a
    // number that names no criterion falls back to 2.
    struct Case {
        const char* criterion; // JSON value, or empty for a missing key
        double expected;
    } cases[] = {{"1", absSum},          {"2", std::sqrt(sqSum)}, {"3", std::sqrt(relSum)},
                 {"", std::sqrt(sqSum)}, {"0", std::sqrt(sqSum)}, {"7", std::sqrt(sqSum)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criterion);
        ordered_json so = Base();
        so["W0"] = {1, 2, 0.5};
        so["MatchLineType"] = "mltGumbel";
        // Fixing all three parameters pins the curve to the one used for the sums above, so the
        // solution needs no variables.
        so["Ex"] = {150, 150};
        so["Cv"] = {0.4, 0.4};
        so["Cs_Cv"] = {3, 3};
        if (*c.criterion)
            so["ObjectDistanceType"] = ordered_json::parse(c.criterion);
        else
            so.erase("ObjectDistanceType");
        auto problem = std::make_shared<TFitFrequencyCurveProblem>(so);
        ASSERT_EQ(problem->GetNumberOfVariables(), 0);
        auto s = SolutionAt(problem, {});
        problem->Evaluate(s);
        // The tolerance is relative, since the order of the arithmetic may differ in the last
        // digits and the three criteria have very different sizes.
        EXPECT_NEAR(s->GetFitness(), c.expected, 1e-12 * c.expected);
    }
}

// _Map copies the current values of the ranged parameters into the variables and _UnMap copies
// them back. With Cv fixed there are two variables, and the second one belongs to params[2]. Both
// calls also put a fixed parameter back to its default.
TEST(FitFrequencyCurveProblem, MapAndUnMapFollowTheRangedParameters) {
    ordered_json so = Base();
    so["Cv"] = {0.5, 0.5};
    auto problem = std::make_shared<TFitFrequencyCurveProblem>(so);
    auto s = SolutionAt(problem, {0, 0});
    problem->params[0].CurValue = 123.4;
    problem->params[1].CurValue = 0.9; // fixed: becomes its default
    problem->params[2].CurValue = 3.3;
    problem->_Map(s, problem->params);
    EXPECT_EQ(s->GetDecisionVariables()->GetVariables(), (TDoubleVector{123.4, 3.3}));
    EXPECT_EQ(problem->params[1].CurValue, 0.5);
    s->GetDecisionVariables()->GetVariables() = {200, 4};
    // A wrong current value is planted so that the 0.5 checked below can come only from _UnMap and
    // not from the earlier _Map.
    problem->params[1].CurValue = 7;
    problem->_UnMap(s, problem->params);
    EXPECT_EQ(problem->params[0].CurValue, 200);
    EXPECT_EQ(problem->params[1].CurValue, 0.5);
    EXPECT_EQ(problem->params[2].CurValue, 4);
    EXPECT_EQ(problem->_adapt(1.25), 1.25);
}

// Cv is the deviation divided by the mean, so a negative mean of the logarithms needs a negative
// Cv. Cs/Cv is mirrored with it, which leaves the sign of Cs unchanged: -0.5 times -3 is 1.5, just
// as 0.5 times 3. The sign is taken after rounding to 2 decimals: 0.006 counts as 0.01 and keeps
// positive ranges, while 0.004 counts as 0.
TEST(FitFrequencyCurveProblem, LogPearsonRangesTakeTheSignOfTheMeanOfTheLogarithms) {
    struct Case {
        double lnEx;
        TFitBounds cv, csCv;
        std::array<double, 4> out; // cv min, max, cs/cv min, max
    } cases[] = {
        {6.5, {0.001, 10}, {2, 10}, {0.001, 10, 2, 10}},
        {-1.2, {0.001, 10}, {2, 10}, {-10, -0.001, -10, -2}},
        {-1.2, {10, 0.001}, {-10, -2}, {-10, -0.001, -10, -2}}, // magnitudes, in any order or sign
        {0.006, {0.1, 1}, {2, 3}, {0.1, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lnEx);
        // The function rewrites the bounds in place, so it works on copies and the table stays as
        // written.
        TFitBounds cv = c.cv, csCv = c.csCv;
        OrientLogP3Ranges(c.lnEx, cv, csCv);
        EXPECT_EQ((std::array<double, 4>{cv.Min, cv.Max, csCv.Min, csCv.Max}), c.out);
    }
    // A mean of the logarithms that rounds to 0 leaves no Cv of ln X to fit.
    for (double lnEx : {0.0, 0.004, -0.004}) {
        TFitBounds cv{0.001, 10}, csCv{2, 10};
        EXPECT_THROW(OrientLogP3Ranges(lnEx, cv, csCv), EInvalidArgument) << lnEx;
    }
}

// Takes one path through three states: a valid file, a file that is not JSON, and no file. Both
// failures must arrive as the same exception type as a bad description.
TEST(FitFrequencyCurveProblem, ConstructionFromAFile) {
    // The process id keeps test processes that run at the same time from writing each other's
    // file.
    const std::string path = ::testing::TempDir() + "fit_problem_" + std::to_string(::getpid()) + ".json";
    {
        // The inner block closes the stream, and so writes the text out, before the file is read.
        std::ofstream out(path);
        out << Base().dump();
    }
    auto problem = TFitFrequencyCurveProblem::CreateFromFile(path);
    EXPECT_EQ(problem->nP0, 3);
    {
        std::ofstream out(path);
        out << "{W0:[1]}"; // unquoted keys are not JSON
    }
    EXPECT_THROW(TFitFrequencyCurveProblem::CreateFromFile(path), EProblemDescriptionError);
    // Removing the file is a step of the test as well as cleanup: the call after it needs a path
    // with nothing there.
    std::remove(path.c_str());
    EXPECT_THROW(TFitFrequencyCurveProblem::CreateFromFile(path), EProblemDescriptionError);
}

// The remembered quantiles and fitness values must give exactly what the plain computation gives,
// for every curve type, criterion and corner of the parameter space, including the failing ones.
TEST(FitFrequencyCurveProblem, CachingGivesBitForBitThePlainResult) {
    // A fixed seed gives the same data and triples on each run, so a mismatch can be reproduced.
    std::mt19937_64 rng(20261215);
    std::uniform_real_distribution<double> u(0, 1);
    ordered_json so = Base();
    TDoubleVector P, Q, W;
    for (int i = 1; i <= 40; ++i) {
        P.push_back(i / 41.0);
        // Observed values fall as the frequency rises, from about 1950 down to about 50, with up
        // to 30 of noise on top.
        Q.push_back(2000 * std::pow(1 - i / 41.0, 2) + 50 + 30 * u(rng));
        W.push_back(0.5 + u(rng));
    }
    so["P0"] = P;
    so["Q0"] = Q;
    so["W0"] = W;
    so["Ex"] = {-50, 3000};
    so["Cv"] = {0.001, 3}; // a log-Pearson III Cv range cannot reach 0; the triples below still do
    so["Cs_Cv"] = {-5, 12};
    int compared = 0, failures = 0;
    for (const char* type :
         {"mltP3", "mltLogP3", "mltNormal", "mltLogNormal", "mltGumbel", "mltGEV", "mltGLO", "mltLN3"})
        for (int criterion = 1; criterion <= 3; ++criterion) {
            so["MatchLineType"] = type;
            so["ObjectDistanceType"] = criterion;
            auto cached = std::make_shared<TFitFrequencyCurveProblem>(so);
            auto plain = std::make_shared<TFitFrequencyCurveProblem>(so);
            // Everything but caching is the same in the two problems, so a difference between them
            // can only come from the remembered values.
            plain->SetCaching(false);
            // The first two triples are equal, to hit the remembered fitness at once. 0.0004 and
            // 1e-7 round to 0, and one mean is negative. The last two have Cs = 2.9 * 40 = 116 and
            // 0.5 * -250 = -125, beyond the 100 either way that GEV, GLO and LN3 take.
            std::vector<TDoubleVector> triples = {{500, 0.5, 2},  {500, 0.5, 2},    {500, 0.0004, 3},
                                                  {500, 0.5, -2}, {500, 0.5, 1e-7}, {3, 0.1, 2},
                                                  {-20, 0.5, 3},  {500, 2.9, 11.9}, {0.001, 0.001, 0.001},
                                                  {500, 2.9, 40}, {500, 0.5, -250}};
            // Collisions on purpose: few distinct shapes, many repeats; log-space values for log-P3.
            const bool logSpace = std::string(type) == "mltLogP3";
            // Cv takes 10 values and Cs/Cv 8, so 300 triples share at most 80 pairs, while Ex
            // varies freely. That exercises reuse of the values kept per shape under changing
            // means.
            for (int k = 0; k < 300; ++k)
                triples.push_back({logSpace ? 3 + 5 * u(rng) : 50 + 1000 * u(rng),
                                   (logSpace ? 0.02 : 0.2) + 0.01 * std::floor(10 * u(rng)),
                                   2 + 0.5 * std::floor(8 * u(rng))});
            for (const auto& x : triples) {
                auto a = SolutionAt(cached, x), b = SolutionAt(plain, x);
                // An empty message means that the call did not throw.
                std::string ea, eb;
                try {
                    cached->Evaluate(a);
                } catch (const std::exception& e) {
                    ea = e.what();
                }
                try {
                    plain->Evaluate(b);
                } catch (const std::exception& e) {
                    eb = e.what();
                }
                ++compared;
                // An infeasible candidate (GEV, GLO, LN3 beyond their skewness) has no forecast.
                const bool infeasible = TFitFrequencyCurveProblem::IsInfeasible(a->GetFitness());
                // Two results agree if both calls threw the same message, or if neither threw and
                // the fitness is equal to the bit, and with it the forecast where there is one.
                // Comparing the messages first matters, since after an exception neither fitness
                // nor forecast is meaningful.
                const bool same =
                    ea == eb &&
                    (!ea.empty() || (a->GetFitness() == b->GetFitness() &&
                                     (infeasible || cached->GetForecast() == plain->GetForecast())));
                // The first five mismatches are reported in full; later ones are only counted, as
                // the test has failed by then.
                if (!same && ++failures <= 5)
                    ADD_FAILURE() << type << " criterion " << criterion << " at (" << x[0] << ", " << x[1]
                                  << ", " << x[2] << "): cached " << a->GetFitness() << " '" << ea
                                  << "', plain " << b->GetFitness() << " '" << eb << "'";
            }
            const bool shape = std::string(type) == "mltGEV" || std::string(type) == "mltGLO" ||
                               std::string(type) == "mltLN3";
            if (shape) {
                EXPECT_GT(cached->FitnessMemoHits(), 0) << type;
                EXPECT_GT(cached->QuantileVectorsComputed(), 0) << type;
                // The two triples with Cs of 116 and -125. They are counted once each, as neither
                // is repeated.
                EXPECT_EQ(cached->InfeasibleEvaluations(), 2) << type;
            }
            // Matches mltP3 and mltLogP3, the two names that contain these letters.
            if (std::string(type).find("P3") != std::string::npos) {
                EXPECT_GT(cached->FitnessMemoHits(), 0) << type;
                EXPECT_GT(cached->QuantileVectorsComputed(), 0) << type;
                // The bound is the number of different pairs of Cv and Cs/Cv: at most 80 from the
                // random triples and 10 from the 11 written out, of which the first two are equal.
                // A higher count would mean that a pair was computed twice.
                EXPECT_LE(cached->QuantileVectorsComputed(), 90) << type;
            }
        }
    // Guards against loops that compare nothing: 8 types, 3 criteria and 311 triples should give
    // 7464 comparisons.
    EXPECT_GT(compared, 1000);
}

// Problems with the same type and plotting frequencies share their per-shape values: a problem that
// finds them left by another computes none and gets bit for bit what a problem alone gets, whatever its
// observed values; a full cache takes no more and changes nothing; a problem of another type or at other
// frequencies does not use the cache.
TEST(FitFrequencyCurveProblem, SharedShapeValuesGiveBitForBitTheOwnResult) {
    // Two sets of observed values at one set of frequencies. Values kept per shape depend on the
    // frequencies and not on the observations, and this is what makes sharing them possible.
    TDoubleVector P, Q1, Q2, W;
    for (int i = 1; i <= 30; ++i) {
        P.push_back(i / 31.0);
        Q1.push_back(1500 * std::pow(1 - i / 31.0, 2) + 80);
        Q2.push_back(900 * std::pow(1 - i / 31.0, 3) + 120);
        W.push_back(1);
    }
    auto problem = [&](const char* type, const TDoubleVector& q, const TDoubleVector& p) {
        ordered_json so = Base();
        so["MatchLineType"] = type;
        so["P0"] = p;
        so["Q0"] = q;
        so["W0"] = W;
        so["Ex"] = {1, 3000};
        so["Cv"] = {0.001, 3};
        so["Cs_Cv"] = {-5, 12};
        return std::make_shared<TFitFrequencyCurveProblem>(so);
    };
    for (const char* type : {"mltP3", "mltLogP3", "mltGEV", "mltLN3"}) {
        SCOPED_TRACE(type);
        const TMatchLineType t = static_cast<TMatchLineType>(StrToMatchLineType(type));
        const bool logSpace = std::string(type) == "mltLogP3";
        // The 60 pairs of Cv and Cs/Cv are all different, because the remainders by 7, 5 and 2
        // repeat together only after 70 steps. Reuse seen in the second problem therefore comes
        // from the first one and not from repeats in its own list.
        std::vector<TDoubleVector> triples;
        for (int k = 0; k < 60; ++k)
            triples.push_back({logSpace ? 4 + 0.1 * k : 300 + 10 * k,
                               (logSpace ? 0.02 : 0.2) + 0.01 * (k % 7),
                               (k % 2 ? 1 : -1) * (0.5 + 0.25 * (k % 5))});
        // The cache is made for one type and one vector of frequencies, and a problem joins only
        // if both match its own.
        const auto shared = std::make_shared<TShapeValueCache>(t, P);
        // The limit is given in values, not in shapes: a shape takes one value per frequency, so 3
        // * 30 = 90 values hold three of them.
        const auto full = std::make_shared<TShapeValueCache>(t, P, 3 * P.size()); // three shapes at most
        // second and alone have the same data, and alone has no shared cache, so it is the
        // reference for both second and bounded.
        auto first = problem(type, Q1, P), second = problem(type, Q2, P), alone = problem(type, Q2, P);
        auto bounded = problem(type, Q2, P);
        EXPECT_TRUE(first->ShareShapeValues(shared));
        EXPECT_TRUE(second->ShareShapeValues(shared));
        EXPECT_TRUE(bounded->ShareShapeValues(full));
        for (const auto& x : triples)
            first->Evaluate(SolutionAt(first, x));
        // Makes sure that the first problem really computed shapes; without this the zero expected
        // of the second would prove nothing.
        EXPECT_GT(first->QuantileVectorsComputed(), 10);
        // Starts only after the first problem has gone through the whole list; interleaved, the
        // second would have to compute shapes itself.
        for (const auto& x : triples) {
            auto a = SolutionAt(second, x), b = SolutionAt(alone, x), c = SolutionAt(bounded, x);
            second->Evaluate(a);
            alone->Evaluate(b);
            bounded->Evaluate(c);
            EXPECT_EQ(a->GetFitness(), b->GetFitness()) << x[0] << " " << x[1] << " " << x[2];
            EXPECT_EQ(c->GetFitness(), b->GetFitness()) << x[0] << " " << x[1] << " " << x[2];
            if (!TFitFrequencyCurveProblem::IsInfeasible(b->GetFitness())) {
                EXPECT_EQ(second->GetForecast(), alone->GetForecast());
                EXPECT_EQ(bounded->GetForecast(), alone->GetForecast());
            }
        }
        EXPECT_EQ(second->QuantileVectorsComputed(), 0) << "every shape was left by the first";
        // The observed values differ between these two, so equal counts show that the work depends
        // on the shapes alone.
        EXPECT_EQ(alone->QuantileVectorsComputed(), first->QuantileVectorsComputed());
        // Size counts shapes. It stays at three although bounded went through 60, and the fitness
        // checks above show that the rest were still computed correctly.
        EXPECT_EQ(full->Size(), 3u);

        TDoubleVector otherP = P;
        // Moves one frequency by the smallest step a double can take: frequencies are compared
        // exactly, since a near match would no longer give bit-for-bit results.
        otherP[4] = std::nextafter(otherP[4], 1.0);
        EXPECT_FALSE(problem(type, Q1, otherP)->ShareShapeValues(shared));
        // Picks a type that differs from the one under test, at the same frequencies, so that the
        // type alone is the reason for the refusal.
        EXPECT_FALSE(problem(t == mltP3 ? "mltLogP3" : "mltP3", Q1, P)->ShareShapeValues(shared));
    }
}

// A problem re-pointed at other points (a bootstrap replicate's values at the same frequencies) is the
// problem a new one of those points would be: the same ranges and the same fitness and curve for every
// candidate, to the bit, and the same refusals. What it remembers per shape stays when the type and the
// frequencies do (no quantile vector computed again) and goes when they change; a fit run on it is the
// fit FitCurve gives.
TEST(FitFrequencyCurveProblem, RepointedProblemIsTheNewProblemOfItsPoints) {
    // second keeps the frequencies of first and changes the rest; shifted keeps the observed
    // values of second and moves the frequencies. The pair separates what must survive a
    // re-pointing from what must not.
    std::vector<TFitPoint> first, second, shifted;
    for (int i = 1; i <= 30; ++i) {
        const double P = i / 31.0;
        first.push_back({P, 1500 * std::pow(1 - P, 2) + 80, 1, 0});
        second.push_back({P, 900 * std::pow(1 - P, 3) + 120, 0.5 + i % 3, i <= 2 ? 1 : 0});
        shifted.push_back({P * 0.99, second.back().Value, 1, 0});
    }
    // Ex is taken from the data, so its range has to be worked out again at each re-pointing;
    // limits left over from the old points would show up in the comparison below.
    const TFitBounds ex{0, 0, true}, cv{0.001, 3}, csCv{-5, 12};
    for (TMatchLineType type : {mltP3, mltLogP3, mltGEV, mltGumbel})
        for (TObjectDistanceType criterion : {odtK1, odtK2, odtK2_}) {
            SCOPED_TRACE(MatchLineTypeToStr(type) + " criterion " + std::to_string(int(criterion)));
            const bool logSpace = type == mltLogP3;
            std::vector<TDoubleVector> triples;
            for (int k = 0; k < 40; ++k)
                triples.push_back({logSpace ? 4.8 + 0.05 * k : 300 + 10 * k,
                                   (logSpace ? 0.02 : 0.2) + 0.01 * (k % 7),
                                   (k % 2 ? 1 : -1) * (0.5 + 0.25 * (k % 5))});
            auto reused = std::make_shared<TFitFrequencyCurveProblem>(first, type, criterion, ex, cv, csCv);
            // Fills the memory of the problem before it is re-pointed. Values that went stale
            // would then spoil the results below.
            for (const auto& x : triples)
                reused->Evaluate(SolutionAt(reused, x));
            const std::int64_t computed = reused->QuantileVectorsComputed();

            // The order matters: second comes first because it must find the remembered shapes,
            // and shifted, whose frequencies differ, makes the problem drop them.
            for (const auto* points : {&second, &shifted}) {
                reused->Repoint(*points, type, criterion, ex, cv, csCv);
                auto fresh =
                    std::make_shared<TFitFrequencyCurveProblem>(*points, type, criterion, ex, cv, csCv);
                // Ends the test on a mismatch, as the limits are then read from both problems by
                // the same index.
                ASSERT_EQ(reused->GetNumberOfVariables(), fresh->GetNumberOfVariables());
                for (int j = 0; j < fresh->GetNumberOfVariables(); ++j) {
                    EXPECT_EQ(reused->GetLowerLimit(j), fresh->GetLowerLimit(j));
                    EXPECT_EQ(reused->GetUpperLimit(j), fresh->GetUpperLimit(j));
                }
                for (const auto& x : triples) {
                    auto a = SolutionAt(reused, x), b = SolutionAt(fresh, x);
                    reused->Evaluate(a);
                    fresh->Evaluate(b);
                    EXPECT_EQ(a->GetFitness(), b->GetFitness()) << x[0] << " " << x[1] << " " << x[2];
                    if (!TFitFrequencyCurveProblem::IsInfeasible(b->GetFitness())) {
                        EXPECT_EQ(reused->GetForecast(), fresh->GetForecast());
                    }
                }
                if (points == &second) {
                    // The counter runs on across Repoint. An unchanged count after the same 40
                    // triples shows that nothing was computed again.
                    EXPECT_EQ(reused->QuantileVectorsComputed(), computed) << "same frequencies, same shapes";
                } else if (computed > 0) {
                    EXPECT_GT(reused->QuantileVectorsComputed(), computed) << "other frequencies";
                }
            }
        }

    // Refusals are the constructor's, with its words.
    std::vector<TFitPoint> bad = second;
    // A frequency must lie strictly between 0 and 1, so 1.5 is refused.
    bad[3].P = 1.5;
    auto reused = std::make_shared<TFitFrequencyCurveProblem>(first, mltP3, odtK2, ex, cv, csCv);
    std::string fromNew, fromRepoint;
    try {
        std::make_shared<TFitFrequencyCurveProblem>(bad, mltP3, odtK2, ex, cv, csCv);
    } catch (const EProblemDescriptionError& e) {
        fromNew = e.what();
    }
    try {
        reused->Repoint(bad, mltP3, odtK2, ex, cv, csCv);
    } catch (const EProblemDescriptionError& e) {
        fromRepoint = e.what();
    }
    // Without this check two empty strings, meaning that neither call refused, would pass as
    // equal.
    EXPECT_FALSE(fromNew.empty());
    EXPECT_EQ(fromRepoint, fromNew);

    // A seeded fit on a problem used before and re-pointed is the fit of a new problem.
    RegisterSolvers();
    TFitDescription fit;
    fit.Points = first;
    fit.Start = {700, 0.5, 3};
    fit.Generations = 20;
    fit.Seed = 4;
    TFitFrequencyCurveProblemPtr problem = MakeFitProblem(fit);
    // This first fit is run for its side effects: it leaves the problem with remembered values and
    // a current state that the second fit must not be influenced by.
    FitCurveOn(problem, fit);
    fit.Points = second;
    // The description and the problem each hold the points, so both are brought to second before
    // the problem is used again.
    problem->Repoint(fit.Points, fit.Type, fit.Criterion, fit.Ex, fit.Cv, fit.Cs_Cv);
    const TFitResult onReused = FitCurveOn(problem, fit);
    const TFitResult alone = FitCurve(fit);
    EXPECT_EQ(onReused.Params.Ex, alone.Params.Ex);
    EXPECT_EQ(onReused.Params.Cv, alone.Params.Cv);
    EXPECT_EQ(onReused.Params.Cs_Cv, alone.Params.Cs_Cv);
    EXPECT_EQ(onReused.Objective, alone.Objective);
    // An equal number of evaluations, with equal parameters, shows that the two runs took the same
    // course from the same seed.
    EXPECT_EQ(onReused.Evaluations, alone.Evaluations);
}

// A GEV, GLO or LN3 candidate whose skewness the type cannot take is infeasible: ranked behind every curve,
// never an exception that stops the run and never a value moved into the range; ranges with no admissible
// candidate at all are refused before a run.
TEST(FitFrequencyCurveProblem, ShapeCurveCandidatesBeyondTheirSkewnessAreInfeasible) {
    for (const char* type : {"mltGEV", "mltGLO", "mltLN3"}) {
        ordered_json so = Base();
        so["MatchLineType"] = type;
        so["Cv"] = {0.2, 0.6};
        so["Cs_Cv"] = {-10, 300};
        auto problem = std::make_shared<TFitFrequencyCurveProblem>(so);
        // Cs is the product of the last two values: 0.5 * 250 = 125 is beyond the limit of 100,
        // and 0.5 * 2 = 1 is well within it.
        auto beyond = SolutionAt(problem, {150, 0.5, 250}), inside = SolutionAt(problem, {150, 0.5, 2});
        EXPECT_NO_THROW(problem->Evaluate(beyond)) << type;
        EXPECT_EQ(beyond->GetFitness(), TFitFrequencyCurveProblem::InfeasibleFitness) << type;
        // An infeasible candidate leaves no curve behind. This has to be checked before the next
        // Evaluate, which supplies a forecast again.
        EXPECT_THROW(problem->GetForecast(), EInvalidArgument) << type;
        problem->Evaluate(inside);
        EXPECT_LT(inside->GetFitness(), 1e6) << type;
        // Only the first of the two candidates counts, so an admissible one does not raise the
        // counter.
        EXPECT_EQ(problem->InfeasibleEvaluations(), 1) << type;
        // Rounding decides: Cs/Cv 200.004 rounds to 200.0, Cs = 100 exactly, which the type takes.
        auto edge = SolutionAt(problem, {150, 0.5, 200.004});
        problem->Evaluate(edge);
        EXPECT_FALSE(TFitFrequencyCurveProblem::IsInfeasible(edge->GetFitness())) << type;

        // The smallest Cs these ranges can give is 0.5 * 300 = 150, already above 100, so no
        // candidate can be a curve of the type. The message must name the type and that 150.
        so["Cs_Cv"] = {300, 400};
        so["Cv"] = {0.5, 1};
        try {
            TFitFrequencyCurveProblem refused(so);
            ADD_FAILURE() << type << ": ranges with no admissible curve were taken";
        } catch (const EProblemDescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(type), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("150"), std::string::npos) << e.what();
        }
    }
}

// A seeded fit of GEV points over ranges that are partly infeasible ends on a curve the type can be, close
// to the one the points come from.
TEST(FitFrequencyCurveProblem, SeededShapeCurveFitAvoidsTheInfeasibleRegion) {
    RegisterSolvers();
    for (TMatchLineType type : {mltGEV, mltGLO, mltLN3}) {
        TFitDescription fit;
        fit.Type = type;
        for (int i = 1; i <= 30; ++i) {
            const double P = i / 31.0;
            // The points lie exactly on a curve of the type with mean 800, Cv 0.45 and Cs 2.4, so
            // the right answer is known. Its Cs/Cv is 2.4 / 0.45, about 5.33.
            fit.Points.push_back({P, MatchLineP2Xp(type, P, 800, 0.45, 2.4 / 0.45), 1, 0});
        }
        fit.Ex = {500, 1200};
        fit.Cv = {0.2, 0.9};
        fit.Cs_Cv = {0, 250}; // Cs up to 225: beyond 100 infeasible
        // The start is itself infeasible, with Cs = 0.6 * 200 = 120, so the search has to find its
        // way into the admissible part.
        fit.Start = {700, 0.6, 200};
        fit.Generations = 150;
        fit.Seed = 7;
        std::int64_t infeasible = 0;
        TFitFrequencyCurveProblemPtr seen;
        TFitHooks hooks;
        // FitCurve builds the problem itself; the hook keeps a pointer to it so that its counter
        // can be read after the run.
        hooks.OnReady = [&](const TFitFrequencyCurveProblemPtr& p, const ISolverPtr&) { seen = p; };
        const TFitResult r = FitCurve(fit, hooks);
        ASSERT_TRUE(seen);
        infeasible = seen->InfeasibleEvaluations();
        const std::string what = MatchLineTypeToStr(type);
        // Shows that the run did meet infeasible candidates; otherwise the checks on the result
        // would say nothing about avoiding them.
        EXPECT_GT(infeasible, 0) << what;
        EXPECT_FALSE(TFitFrequencyCurveProblem::IsInfeasible(r.Objective)) << what;
        EXPECT_TRUE(IsAdmissibleSkew(type, r.Params.Cv, r.Params.Cs_Cv)) << what;
        EXPECT_NEAR(r.Params.Ex, 800, 20) << what;
        // Compares Cs itself, the product of the two fitted values, because the skewness is what
        // the type limits and what the points were made with.
        EXPECT_NEAR(r.Params.Cs_Cv * r.Params.Cv, 2.4, 0.4) << what;
    }
}

} // namespace
