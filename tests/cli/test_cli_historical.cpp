// Surveyed historical floods on the command line: perception thresholds in --survey N:A:X0, their
// refusals naming the option and the value's line, the censored estimators (ml, ema) and the intervals
// that go with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"

namespace {

using tarn::testing_cli::CliResult;
using tarn::testing_cli::RunCli;

CliResult Cli(const std::string& args) {
    std::vector<std::string> argv;
    std::istringstream words(args);
    for (std::string w; words >> w;)
        argv.push_back(w);
    return RunCli(argv);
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
