// The contract of `tarn-cli fit --ci`: intervals in the JSON and plain outputs, the analytic formula
// reaching the output with its n, a repeatable bootstrap whatever the thread count, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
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

std::string Peaks() {
    return std::string(TARN_SOURCE_DIR) + "/examples/annual-peaks.csv";
}

// The analytic interval of a normal curve: SE = Ex Cv / sqrt(n) * sqrt(1 + z^2 / 2) from the fitted
// parameters, n the number of values (50; a surveyed flood leaves it without one, refused below). The
// default interval is two-sided on the scale of ln Xp (symmetric where Xp is not positive), `symmetric`
// is Xp -+ z SE; the SE is the same.
TEST(CliFitCi, AnalyticIntervalsInTheJson) {
    const double z = 1.6448536269514722;
    for (const char* method : {"analytic", "symmetric"}) {
        SCOPED_TRACE(method);
        const int n = 50;
        const CliResult r =
            Cli("fit " + Peaks() + " --type normal --seed 1 --ci 0.9 --ci-method " + method + " --json");
        ASSERT_EQ(r.Status, 0) << r.Err;
        const auto j = nlohmann::ordered_json::parse(r.Out);
        ASSERT_TRUE(j.contains("ci"));
        EXPECT_EQ(j["ci"]["level"], 0.9);
        EXPECT_EQ(j["ci"]["method"], method);
        EXPECT_TRUE(j["ci"]["replicates"].is_null());
        EXPECT_TRUE(j["ci"]["failed"].is_null());
        const double sigma = j["Ex"].get<double>() * j["Cv"].get<double>();
        ASSERT_EQ(j["design"].size(), 23u);
        for (const auto& row : j["design"]) {
            const double P = row["P"], xp = row["Xp"], se = row["se"];
            const double k = (xp - j["Ex"].get<double>()) / sigma;
            EXPECT_NEAR(se, sigma / std::sqrt(n) * std::sqrt(1 + k * k / 2), 1e-7 * se) << P;
            const bool logScale = std::string(method) == "analytic" && xp > 0;
            const double upper = logScale ? xp * std::exp(z * se / xp) : xp + z * se;
            const double lower = logScale ? xp * std::exp(-z * se / xp) : xp - z * se;
            EXPECT_NEAR(row["upper"].get<double>(), upper, 1e-6 * se) << P;
            EXPECT_NEAR(row["lower"].get<double>(), lower, 1e-6 * se) << P;
        }
    }
}

// The default for the optimiser fit is the bootstrap: repeatable with a seed, the same on one thread
// and on two, its replicates and failures reported.
TEST(CliFitCi, BootstrapIsRepeatableWhateverTheThreads) {
    const std::string base =
        "fit " + Peaks() + " --survey 150:1 --gens 20 --seed 1 --ci 0.9 --replicates 100 --json";
    const CliResult one = Cli(base + " --threads 1"), two = Cli(base + " --threads 2");
    ASSERT_EQ(one.Status, 0) << one.Err;
    ASSERT_EQ(two.Status, 0) << two.Err;
    const auto a = nlohmann::ordered_json::parse(one.Out), b = nlohmann::ordered_json::parse(two.Out);
    EXPECT_EQ(a["ci"]["method"], "bootstrap");
    EXPECT_EQ(a["ci"]["replicates"], 100);
    EXPECT_EQ(a["ci"]["failed"], 0);
    EXPECT_EQ(a["design"], b["design"]);
    for (const auto& row : a["design"]) {
        EXPECT_LT(row["lower"].get<double>(), row["upper"].get<double>()) << row["P"];
        EXPECT_GT(row["se"].get<double>(), 0) << row["P"];
    }
    // Progress goes to stderr only on a terminal: none here.
    EXPECT_EQ(one.Err, "");

    // An estimation method: --seed seeds the bootstrap; two threads give what one gives.
    const std::string lm = "fit " + Peaks() + " --survey 150:1 --method lmoments --seed 3 --ci 0.8 --json";
    const CliResult l1 = Cli(lm + " --threads 1"), l2 = Cli(lm + " --threads 2"), l3 = Cli(lm);
    ASSERT_EQ(l1.Status, 0) << l1.Err;
    const auto c = nlohmann::ordered_json::parse(l1.Out);
    EXPECT_EQ(c["ci"]["method"], "bootstrap");
    EXPECT_EQ(c["ci"]["replicates"], 1000);
    EXPECT_EQ(c["design"], nlohmann::ordered_json::parse(l2.Out)["design"]);
    EXPECT_EQ(c["design"], nlohmann::ordered_json::parse(l3.Out)["design"]);
    // The percentile limits by name: the same replicates (the same SE), other limits than BCa's.
    const CliResult pct = Cli(lm + " --ci-method percentile");
    ASSERT_EQ(pct.Status, 0) << pct.Err;
    const auto p = nlohmann::ordered_json::parse(pct.Out);
    EXPECT_EQ(p["ci"]["method"], "percentile");
    int moved = 0;
    for (std::size_t i = 0; i < p["design"].size(); ++i) {
        EXPECT_EQ(p["design"][i]["se"], c["design"][i]["se"]) << i;
        moved += p["design"][i]["upper"] != c["design"][i]["upper"];
    }
    EXPECT_GT(moved, 0);
    // The moment estimate defaults to the analytic formulas, and to the bootstrap with surveyed floods.
    const CliResult m = Cli("fit " + Peaks() + " --method moments --ci 0.9 --json");
    ASSERT_EQ(m.Status, 0) << m.Err;
    EXPECT_EQ(nlohmann::ordered_json::parse(m.Out)["ci"]["method"], "analytic");
    const CliResult ms =
        Cli("fit " + Peaks() + " --survey 150:1 --method moments --seed 2 --ci 0.9 --replicates 100 --json");
    ASSERT_EQ(ms.Status, 0) << ms.Err;
    EXPECT_EQ(nlohmann::ordered_json::parse(ms.Out)["ci"]["method"], "bootstrap");
}

TEST(CliFitCi, PlainTableGainsTheColumns) {
    const CliResult r = Cli("fit " + Peaks() + " --seed 1 --ci 0.95 --ci-method analytic");
    ASSERT_EQ(r.Status, 0) << r.Err;
    for (const char* text : {"95 % analytic", "n = 50", "SE", "lower", "upper"})
        EXPECT_NE(r.Out.find(text), std::string::npos) << text << "\n" << r.Out;
    // Without --ci nothing changes.
    const CliResult plain = Cli("fit " + Peaks() + " --seed 1 --json");
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    const auto j = nlohmann::ordered_json::parse(plain.Out);
    EXPECT_FALSE(j.contains("ci"));
    EXPECT_FALSE(j["design"][0].contains("se"));
}

TEST(CliFitCi, RefusalsAreOneLineWithStatus2) {
    const std::string fit = "fit " + Peaks() + " --seed 1 ";
    const struct {
        std::string args, says;
    } table[] = {
        {"--ci 0", "between 0 and 1"},
        {"--ci 1", "between 0 and 1"},
        {"--ci 90", "between 0 and 1"},
        {"--ci x", "--ci"},
        {"--ci 0.9 --replicates 99", "at least 100"},
        {"--ci 0.9 --threads 0", "at least 1 thread"},
        {"--ci 0.9 --ci-method jackknife", "analytic, symmetric, bootstrap, percentile"},
        {"--replicates 500", "needs --ci"},
        {"--ci 0.9 --ci-method analytic --replicates 500", "bootstrap methods only"},
        {"--ci 0.9 --ci-method symmetric --threads 2", "bootstrap methods only"},
        // Surveyed floods leave the formulas without a sample size: never the survey period.
        {"--survey 150:1 --method moments --ci 0.9 --ci-method analytic",
         "--ci-method analytic: the analytic standard error has no sample size for a series with surveyed "
         "floods"},
    };
    for (const auto& row : table) {
        const CliResult r = Cli(fit + row.args);
        EXPECT_EQ(r.Status, 2) << row.args;
        EXPECT_EQ(r.Out, "") << row.args;
        EXPECT_EQ(r.ErrLines().size(), 1u) << row.args << "\n" << r.Err;
        EXPECT_NE(r.Err.find(row.says), std::string::npos) << row.args << "\n" << r.Err;
    }
}

} // namespace
