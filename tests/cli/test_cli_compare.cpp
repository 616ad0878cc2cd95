// The contract of `tarn-cli compare` and of the estimation options of `tarn-cli fit` and `freq`:
// the ranking and the failing rows through the command's library (options, run, printing), outputs
// and exit statuses on the built program.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliLibrary.h"
#include "CliRun.h"
#include "cli/Compare.h"
#include "cli/MethodOptions.h"
#include "statistics/MathLib.h"

namespace {

using tarn::testing_cli::Argv;
using tarn::testing_cli::CliResult;
using tarn::testing_cli::RunCli;
using json = nlohmann::json;

std::string Example(const char* name) {
    return std::string(TARN_SOURCE_DIR) + "/examples/" + name;
}

// The worked example with its two surveyed floods: the Pearson III likelihood has no maximum there.
std::vector<std::string> Worked(std::vector<std::string> more) {
    std::vector<std::string> args = {"compare", Example("worked-example.csv"), "--survey", "50:2"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

json Json(const CliResult& r) {
    EXPECT_TRUE(json::accept(r.Out)) << r.Out << r.Err;
    return json::parse(r.Out);
}

// The command through its library: options, the ranked run, and the printed table.
struct Compared {
    tarn::cli::CompareOptions Options;
    tarn::cli::CompareResult Result;
};

Compared Compare(const std::vector<std::string>& words) {
    Argv args(words);
    Compared c;
    c.Options = tarn::cli::ParseCompareOptions(args.argc(), args.argv());
    c.Result = tarn::cli::RunCompare(c.Options);
    return c;
}

// Ranked by PPCC, largest first; a combination that cannot be fitted is listed with its reason and the
// rest still run.
TEST(CliCompare, RanksTheFitsAndListsAFailingRowWithItsReason) {
    const Compared c = Compare(Worked({"--types", "p3,gumbel", "--methods", "ml,lmoments,moments"}));
    EXPECT_EQ(c.Options.Rank, "ppcc");
    const auto& fits = c.Result.Fits;
    ASSERT_EQ(fits.size(), 5u);
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const auto& f = fits[i];
        ASSERT_TRUE(f.Fit.has_value());
        EXPECT_GT(f.Design[2], f.Design[0]); // the 0.01 % flood above the 1 % flood
        if (i > 0) {
            EXPECT_GE(*tarn::cli::Measure(fits[i - 1].Fit->Fit, "ppcc"),
                      *tarn::cli::Measure(f.Fit->Fit, "ppcc"));
        }
        EXPECT_FALSE(f.Type == tarn::mltP3 && f.Method == tarn::TFitMethod::MaximumLikelihood);
    }
    ASSERT_EQ(c.Result.Failed.size(), 1u);
    EXPECT_EQ(c.Result.Failed[0].Type, tarn::mltP3);
    EXPECT_EQ(c.Result.Failed[0].Method, tarn::TFitMethod::MaximumLikelihood);
    EXPECT_NE(c.Result.Failed[0].Reason.find("the likelihood has no maximum"), std::string::npos);

    // The JSON object numbers the ranks and carries every measure and the three design values.
    tarn::cli::CompareOptions jsonOptions = c.Options;
    jsonOptions.Json = true;
    std::ostringstream text;
    tarn::cli::PrintCompare(jsonOptions, c.Result, text);
    const json j = json::parse(text.str());
    EXPECT_EQ(j["plotting"], "weibull");
    EXPECT_EQ(j["rank"], "ppcc");
    ASSERT_EQ(j["fits"].size(), 5u);
    for (std::size_t i = 0; i < j["fits"].size(); ++i) {
        const json& f = j["fits"][i];
        EXPECT_EQ(f["rank"], i + 1);
        for (const char* key : {"abs", "ols", "wls", "ppcc", "ks", "ad", "loglik", "aic", "bic"})
            EXPECT_TRUE(f["gof"].contains(key)) << key;
        ASSERT_EQ(f["design"].size(), 3u);
        EXPECT_EQ(f["design"][0]["P"], 0.01);
        EXPECT_EQ(f["design"][2]["P"], 0.0001);
        EXPECT_EQ(f["design"][0]["Xp"].get<double>(), fits[i].Design[0]);
    }
    ASSERT_EQ(j["failed"].size(), 1u);
    EXPECT_EQ(j["failed"][0]["type"], "mltP3");
    EXPECT_EQ(j["failed"][0]["method"], "ml");

    // The program prints the same as a table: a header, a row per fit, the failing row under "not
    // fitted" with its reason.
    const CliResult t = RunCli(Worked({"--types", "p3,gumbel", "--methods", "ml,lmoments,moments"}));
    ASSERT_EQ(t.Status, 0) << t.Err;
    const auto lines = t.OutLines();
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[2], "ranked by   ppcc (largest first)");
    EXPECT_EQ(lines[4].rfind("rank  type       method", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5].rfind("   1  ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[11], "not fitted:");
    EXPECT_EQ(lines[12].rfind("  p3         ml        the likelihood has no maximum", 0), 0u) << lines[12];
}

TEST(CliCompare, RankByACriterionSmallestFirst) {
    for (const char* rank : {"aic", "bic", "ols", "ad"}) {
        SCOPED_TRACE(rank);
        const Compared c = Compare(
            Worked({"--types", "gumbel,normal,lognormal", "--methods", "lmoments,ml", "--rank", rank}));
        EXPECT_EQ(c.Options.Rank, rank);
        EXPECT_EQ(c.Result.Fits.size(), 6u);
        bool missing = false; // rows without the measure come last
        std::optional<double> last;
        for (const auto& f : c.Result.Fits) {
            const std::optional<double> m = tarn::cli::Measure(f.Fit->Fit, rank);
            if (!m) {
                missing = true;
                continue;
            }
            EXPECT_FALSE(missing) << "a row with " << rank << " after one without";
            if (last) {
                EXPECT_LE(*last, *m);
            }
            last = m;
        }
    }
}

TEST(CliCompare, DefaultsCoverEveryTypeAndMethodAndTheOptimiserRowIsTheFit) {
    const CliResult r =
        RunCli({"compare", Example("annual-peaks.csv"), "--survey", "150:1", "--seed", "4", "--json"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const json j = Json(r);
    std::set<std::pair<std::string, std::string>> seen;
    for (const char* list : {"fits", "failed"})
        for (const json& f : j[list]) {
            const bool once =
                seen.insert({f["type"].get<std::string>(), f["method"].get<std::string>()}).second;
            EXPECT_TRUE(once) << f.dump();
        }
    // Five methods for every type, and the expected moments for P-III and log-P-III.
    EXPECT_EQ(seen.size(), std::size_t(tarn::MatchLineTypeCount) * 5 + 2);

    const CliResult again =
        RunCli({"compare", Example("annual-peaks.csv"), "--survey", "150:1", "--seed", "4", "--json"});
    EXPECT_EQ(Json(again)["fits"], j["fits"]);

    const CliResult fit =
        RunCli({"fit", Example("annual-peaks.csv"), "--survey", "150:1", "--seed", "4", "--json"});
    ASSERT_EQ(fit.Status, 0) << fit.Err;
    const json f = Json(fit);
    bool found = false;
    for (const json& row : j["fits"])
        if (row["type"] == "mltP3" && row["method"] == "optimise") {
            found = true;
            for (const char* k : {"Ex", "Cv", "Cs_Cv"})
                EXPECT_EQ(row[k], f[k]) << k;
            EXPECT_EQ(row["gof"], f["gof"]);
        }
    EXPECT_TRUE(found);
}

TEST(CliCompare, StatusOneWhenNothingFitsAndTwoForBadArguments) {
    const CliResult none = RunCli(Worked({"--types", "p3", "--methods", "ml"}));
    EXPECT_EQ(none.Status, 1) << none.Out;
    EXPECT_NE(none.Out.find("not fitted:"), std::string::npos) << none.Out;

    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {Worked({"--methods", "ml,bayes"}),
         "--methods: 'bayes' is not one of optimise, moments, lmoments, ml"},
        {Worked({"--types", "p3,p4"}), "unknown curve type 'p4'"},
        {Worked({"--rank", "median"}), "--rank: 'median' is not one of ppcc, aic, bic, ols, ad"},
        {Worked({"--plotting", "california"}), "--plotting: 'california' is not one of weibull, hazen"},
        {{"compare", Example("worked-example.csv"), "--survey", "5:1"}, "--survey 5:1: the survey period"},
        {{"compare", "/nonexistent/peaks.csv"}, "cannot read"},
    };
    for (const auto& [args, says] : bad) {
        SCOPED_TRACE(says);
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 2) << r.Out;
        EXPECT_TRUE(r.Out.empty()) << r.Out;
        EXPECT_NE(r.Err.find("tarn-cli compare: " + says), std::string::npos) << r.Err;
    }
}

// fit --method: the estimate the compare table shows, with the optimiser's values null; a method that
// cannot fit exits 1 with its reason; the optimiser's options are refused with an estimate.
TEST(CliFitMethod, EstimatesTheirFailuresAndTheOptionsThatDoNotApply) {
    const CliResult fit = RunCli({"fit", Example("worked-example.csv"), "--survey", "50:2", "--type",
                                  "gumbel", "--method", "lmoments", "--json"});
    ASSERT_EQ(fit.Status, 0) << fit.Err;
    const json f = Json(fit);
    EXPECT_EQ(f["method"], "lmoments");
    for (const char* k : {"criterion", "objective", "evaluations", "elapsed_ms"})
        EXPECT_TRUE(f[k].is_null()) << k;
    const json c = Json(RunCli(Worked({"--types", "gumbel", "--methods", "lmoments", "--json"})));
    ASSERT_EQ(c["fits"].size(), 1u);
    for (const char* k : {"Ex", "Cv", "Cs_Cv"})
        EXPECT_EQ(c["fits"][0][k], f[k]) << k;
    EXPECT_EQ(c["fits"][0]["gof"], f["gof"]);

    const CliResult table =
        RunCli({"fit", Example("worked-example.csv"), "--type", "gumbel", "--method", "ml"});
    ASSERT_EQ(table.Status, 0) << table.Err;
    for (const char* text : {"method       ml\n", "plotting     weibull\n", "ppcc ", "aic ", "99.9"})
        EXPECT_NE(table.Out.find(text), std::string::npos) << text << "\n" << table.Out;
    EXPECT_EQ(table.Out.find("objective"), std::string::npos) << table.Out;

    const CliResult none =
        RunCli({"fit", Example("worked-example.csv"), "--survey", "50:2", "--method", "ml"});
    EXPECT_EQ(none.Status, 1);
    EXPECT_TRUE(none.Out.empty()) << none.Out;
    EXPECT_NE(none.Err.find("tarn-cli fit: ml cannot fit a mltP3 curve: the likelihood has no maximum"),
              std::string::npos)
        << none.Err;

    for (const char* option : {"--seed", "--solver", "--criterion"}) {
        const CliResult r =
            RunCli({"fit", Example("worked-example.csv"), "--method", "moments", option, "1"});
        EXPECT_EQ(r.Status, 2) << option;
        EXPECT_NE(r.Err.find(std::string(option) + " applies to --method optimise only"), std::string::npos)
            << r.Err;
    }
}

// --plotting moves the empirical frequencies (Hazen: (m - 0.5) / n without surveyed floods), and the
// document of fit --out keeps the position with the series.
TEST(CliPlotting, FreqAndFitUseThePositionAndTheDocumentKeepsIt) {
    const CliResult freq = RunCli({"freq", Example("worked-example.csv"), "--plotting", "hazen", "--json"});
    ASSERT_EQ(freq.Status, 0) << freq.Err;
    const json points = Json(freq)["points"];
    ASSERT_EQ(points.size(), 10u);
    for (int m = 1; m <= 10; ++m)
        EXPECT_NEAR(points[m - 1]["P"].get<double>(), (m - 0.5) / 10, 1e-15) << m;

    const std::string doc = tarn::testing_cli::ProcessTempPath("hazen.hfrq");
    const CliResult fit = RunCli(
        {"fit", Example("worked-example.csv"), "--plotting", "hazen", "--seed", "1", "--out", doc, "--json"});
    ASSERT_EQ(fit.Status, 0) << fit.Err;
    EXPECT_EQ(Json(fit)["plotting"], "hazen");
    const CliResult show = RunCli({"show", doc, "--json"});
    ASSERT_EQ(show.Status, 0) << show.Err;
    const json d = Json(show);
    EXPECT_EQ(d["series"][0]["PlottingPosition"], "hazen");
    EXPECT_EQ(d["series"][0]["PValues"][0], 0.05);
    std::remove(doc.c_str());
}

} // namespace
