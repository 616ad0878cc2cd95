// Surveyed historical floods on the command line: perception thresholds in --survey N:A:X0, their
// refusals naming the option and the value's line, the censored estimators (ml, ema) and the intervals
// that go with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"

namespace {

using tarn::testing_cli::CliResult;
using tarn::testing_cli::RunCli;

CliResult Cli(const std::string& args) {
    return tarn::testing_cli::RunCliWords(args);
}

std::string Example(const char* name) {
    return std::string(TARN_SOURCE_DIR) + "/examples/" + name;
}

TEST(CliHistorical, InconsistentSurveysAreRefusedNamingTheRows) {
    const std::string ex = Example("worked-example.csv");
    const struct {
        std::string args, says;
    } cases[] = {
        {"freq " + ex + " --survey 50:2:960",
         "--survey 50:2:960: the threshold 960 lies above the surveyed value 950 (row 4)"},
        {"freq " + ex + " --survey 50:1:900",
         "--survey 50:1:900: the value 950 (" + ex + ":5) lies above the group's threshold 900"},
        {"fit " + ex + " --survey 50:2 --survey 100:1 --method ml",
         "--survey 100:1: the survey period of 100 years is not shorter than the 50 years of survey row 1"},
        {"freq " + ex + " --survey 50:2:high", "--survey '50:2:high' threshold: 'high' is not a number"},
        {"freq " + ex + " --survey 50:2:", "--survey '50:2:' threshold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.ErrLines().size(), 1u) << r.Err;
        EXPECT_NE(r.Err.find(c.says), std::string::npos) << r.Err;
    }
}

// The censored estimators fit with the threshold; a stated threshold moves them, and without one the
// group's smallest value stands in for it. A method that does not read thresholds says so.
TEST(CliHistorical, CensoredEstimatorsReadTheThreshold) {
    const std::string peaks = Example("annual-peaks.csv");
    for (const char* method : {"ml", "ema"}) {
        SCOPED_TRACE(method);
        const auto fit = [&](const std::string& survey) {
            const CliResult r =
                Cli("fit " + peaks + " --survey " + survey + " --method " + method + " --json");
            EXPECT_EQ(r.Status, 0) << r.Err;
            EXPECT_EQ(r.Err, "");
            return nlohmann::json::parse(r.Out);
        };
        const auto a = fit("150:1"), b = fit("150:1:4315");
        const CliResult plain = Cli("fit " + peaks + " --method " + std::string(method) + " --json");
        ASSERT_EQ(plain.Status, 0) << plain.Err;
        EXPECT_EQ(a["method"], method);
        EXPECT_NE(a["Ex"], b["Ex"]) << "the threshold enters the estimate";
        EXPECT_NE(a["Ex"], nlohmann::json::parse(plain.Out)["Ex"]) << "the surveyed years enter the estimate";
        // 149 years below the largest flood pull the curve down against the 50 values alone.
        EXPECT_LT(a["design"][2]["Xp"].get<double>(), nlohmann::json::parse(plain.Out)["design"][2]["Xp"]);
    }
    const CliResult note = Cli("fit " + peaks + " --survey 150:1:4315 --method lmoments");
    EXPECT_EQ(note.Status, 0);
    EXPECT_NE(note.Err.find("lmoments does not read the perception thresholds"), std::string::npos)
        << note.Err;

    const CliResult gev = Cli("fit " + peaks + " --survey 150:1 --type gev --method ema");
    EXPECT_EQ(gev.Status, 1);
    EXPECT_NE(gev.Err.find("fits Pearson III and log-Pearson III curves only"), std::string::npos) << gev.Err;
}

// Intervals with surveyed floods come from the bootstrap, whose replicates simulate the survey; the
// censored estimators take its percentile limits unless BCa is asked for by name, and the interval holds
// the estimate.
TEST(CliHistorical, IntervalsOfTheCensoredEstimators) {
    for (const char* method : {"ml", "ema"}) {
        SCOPED_TRACE(method);
        const std::string fit = "fit " + Example("annual-peaks.csv") + " --survey 150:1 --method " + method +
                                " --ci 0.9 --replicates 200 --seed 7 --json";
        const CliResult r = Cli(fit);
        ASSERT_EQ(r.Status, 0) << r.Err;
        const auto j = nlohmann::json::parse(r.Out);
        EXPECT_EQ(j["ci"]["method"], "percentile");
        const CliResult bca = Cli(fit + " --ci-method bootstrap");
        ASSERT_EQ(bca.Status, 0) << bca.Err;
        EXPECT_EQ(nlohmann::json::parse(bca.Out)["ci"]["method"], "bootstrap");
        EXPECT_LT(j["ci"]["failed"].get<int>(), 20);
        for (const auto& row : j["design"]) {
            EXPECT_LT(row["lower"].get<double>(), row["Xp"].get<double>()) << row["P"];
            EXPECT_GT(row["upper"].get<double>(), row["Xp"].get<double>()) << row["P"];
        }
    }
}

// The design row of exceedance probability P.
const nlohmann::json& DesignRow(const nlohmann::json& fit, double P) {
    for (const auto& row : fit["design"])
        if (row["P"] == P)
            return row;
    throw std::runtime_error("no design row at P = " + std::to_string(P));
}

// The example's 50 years and two near-zero ones after them, which the Multiple Grubbs-Beck test flags.
std::string WriteLowFloods() {
    const std::string path = tarn::testing_cli::ProcessTempPath("low-floods.csv");
    std::ifstream in(Example("annual-peaks.csv"));
    std::ofstream out(path);
    out << in.rdbuf() << "2021,9\n2022,14\n";
    return path;
}

// --low-outliers censors the values below the Multiple Grubbs-Beck threshold (or a stated one) in ml and
// ema: the fit moves, the output says what was censored, a threshold that censors nothing changes
// nothing, and what cannot read it is refused.
TEST(CliHistorical, LowOutliersAreCensoredByTheCensoredEstimators) {
    const std::string low = WriteLowFloods();
    for (const char* method : {"ema", "ml"}) {
        SCOPED_TRACE(method);
        const std::string fit = "fit " + low + " --method " + method;
        const CliResult plain = Cli(fit + " --json"), byTest = Cli(fit + " --low-outliers mgbt --json"),
                        stated = Cli(fit + " --low-outliers 656 --json");
        ASSERT_EQ(plain.Status, 0) << plain.Err;
        ASSERT_EQ(byTest.Status, 0) << byTest.Err;
        ASSERT_EQ(stated.Status, 0) << stated.Err;
        const auto p = nlohmann::json::parse(plain.Out), t = nlohmann::json::parse(byTest.Out),
                   x = nlohmann::json::parse(stated.Out);
        EXPECT_FALSE(p.contains("low_outliers"));
        EXPECT_EQ(t["low_outliers"]["test"], "mgbt");
        EXPECT_EQ(t["low_outliers"]["threshold"], 656.0); // the smallest value the test keeps
        EXPECT_EQ(t["low_outliers"]["censored"], 2);
        EXPECT_TRUE(x["low_outliers"]["test"].is_null());
        EXPECT_EQ(x["design"], t["design"]);
        // The two near-zero years drag the plain fit's 1 % flood; censored, they only say "small".
        const double p1 = DesignRow(p, 0.01)["Xp"].get<double>(), t1 = DesignRow(t, 0.01)["Xp"].get<double>();
        EXPECT_GT(std::fabs(t1 - p1), 0.01 * p1) << p1 << " " << t1;

        const CliResult text = Cli(fit + " --low-outliers mgbt");
        EXPECT_NE(text.Out.find("low outliers 2 values below 656 (Multiple Grubbs-Beck) read as censored"),
                  std::string::npos)
            << text.Out;
    }

    // Nothing flagged in the example itself: nothing censored, the plain fit.
    const std::string ex = "fit " + Example("annual-peaks.csv") + " --method ema --json";
    const CliResult none = Cli(ex + " --low-outliers mgbt"), plain = Cli(ex);
    ASSERT_EQ(none.Status, 0) << none.Err;
    const auto n = nlohmann::json::parse(none.Out);
    EXPECT_TRUE(n["low_outliers"]["threshold"].is_null());
    EXPECT_EQ(n["low_outliers"]["censored"], 0);
    EXPECT_EQ(n["design"], nlohmann::json::parse(plain.Out)["design"]);
    EXPECT_NE(Cli("fit " + Example("annual-peaks.csv") + " --method ema --low-outliers mgbt")
                  .Out.find("none found by the Multiple Grubbs-Beck test: nothing censored"),
              std::string::npos);

    // Intervals: the bootstrap censors its replicates at the same threshold; the formulas cannot.
    const CliResult ci =
        Cli("fit " + low + " --method ml --low-outliers mgbt --ci 0.9 --replicates 200 --seed 3");
    EXPECT_EQ(ci.Status, 0) << ci.Err;

    const struct {
        std::string args;
        int status;
        const char* says;
    } refusals[] = {
        {"--method lmoments --low-outliers mgbt", 2, "--low-outliers applies to --method ml and ema only"},
        {"--low-outliers mgbt", 2, "not to optimise"},
        {"--method ml --low-outliers abc", 2, "--low-outliers"},
        {"--method ml --low-outliers 5000 --survey 150:1", 1,
         "lies above the threshold 4324 of survey row 1"},
        {"--method ema --low-outliers 700 --ci 0.9 --ci-method analytic", 2,
         "low outliers are read as censored"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.args);
        const CliResult bad = Cli("fit " + low + " " + r.args);
        EXPECT_EQ(bad.Status, r.status) << bad.Err;
        EXPECT_NE(bad.Err.find(r.says), std::string::npos) << bad.Err;
    }
}

// ml's analytic interval comes from the observed information of the censored likelihood: two-sided on
// ln Xp, narrower with the survey than without it (the group adds information), and the text says so.
TEST(CliHistorical, MaximumLikelihoodIntervalsFromTheObservedInformation) {
    const std::string base =
        "fit " + Example("annual-peaks.csv") + " --method ml --type gumbel --ci 0.9 --ci-method analytic";
    const CliResult with = Cli(base + " --survey 150:1 --json"), without = Cli(base + " --json");
    ASSERT_EQ(with.Status, 0) << with.Err;
    ASSERT_EQ(without.Status, 0) << without.Err;
    const auto w = nlohmann::json::parse(with.Out), o = nlohmann::json::parse(without.Out);
    EXPECT_EQ(w["ci"]["method"], "analytic");
    for (std::size_t i = 0; i < w["design"].size(); ++i) {
        const auto& row = w["design"][i];
        const double xp = row["Xp"], lower = row["lower"], upper = row["upper"];
        EXPECT_LT(lower, xp) << row["P"];
        EXPECT_GT(upper, xp) << row["P"];
        EXPECT_NEAR(std::log(upper / xp), std::log(xp / lower), 1e-9) << row["P"]; // symmetric on ln Xp
    }
    const auto relative = [](const nlohmann::json& row) {
        return row["se"].get<double>() / row["Xp"].get<double>();
    };
    EXPECT_LT(relative(DesignRow(w, 0.01)), relative(DesignRow(o, 0.01)));
    const CliResult text = Cli(base + " --survey 150:1");
    EXPECT_NE(text.Out.find("ci           90 % analytic, from the observed information of the likelihood"),
              std::string::npos)
        << text.Out;
    // Every type has a likelihood: GEV too, which has no moment formula.
    const CliResult gev =
        Cli("fit " + Example("annual-peaks.csv") + " --method ml --type gev --ci 0.9 --ci-method analytic");
    EXPECT_EQ(gev.Status, 0) << gev.Err;
}

// compare lists ema for the two Pearson types only, unless it is asked for by name.
TEST(CliHistorical, CompareOffersEmaForThePearsonTypes) {
    const CliResult r = Cli("compare " + Example("annual-peaks.csv") + " --survey 150:1 --seed 1 --json");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto j = nlohmann::json::parse(r.Out);
    int ema = 0;
    for (const char* list : {"fits", "failed"})
        for (const auto& row : j[list]) {
            if (row["method"] != "ema")
                continue;
            ++ema;
            EXPECT_TRUE(row["type"] == "mltP3" || row["type"] == "mltLogP3") << row.dump();
        }
    EXPECT_EQ(ema, 2);
}

} // namespace
