// tarn-cli lookup: its answers and table through the command's library, its output, exit statuses
// and error lines as a program.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "CliLibrary.h"
#include "cli/CliRun.h"
#include "cli/Lookup.h"
#include "statistics/MathLib.h"

using namespace tarn;
using tarn::testing_cli::Argv;
using tarn::testing_cli::CliResult;
using tarn::testing_cli::RunCli;

namespace {

using Args = std::vector<std::string>;

Args Curve(const std::string& type, const Args& queries) {
    Args a = {"lookup", "--type", type, "--ex", "1000", "--cv", "0.5", "--cs-cv", "2"};
    a.insert(a.end(), queries.begin(), queries.end());
    return a;
}

nlohmann::json Json(const CliResult& r) {
    return nlohmann::json::parse(r.Out);
}

} // namespace

TEST(CliLookup, PearsonHundredYearValue) {
    const CliResult r = RunCli(Curve("p3", {"--p", "0.01"}));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const auto lines = r.OutLines();
    ASSERT_EQ(lines.size(), 2u) << r.Out; // caption line and one query
    EXPECT_NE(lines[1].find("2511.2794"), std::string::npos) << r.Out;
    EXPECT_NE(lines[1].find("100"), std::string::npos) << r.Out; // T
}

TEST(CliLookup, DesignValueTableForEveryTypeName) {
    struct Case {
        std::string Type;
        std::vector<std::string> Expected; // design values at P = 0.001, 0.01, 0.1, 0.5, 0.99
    };
    const Case cases[] = {
        {"normal", {"2545.1161", "2163.1739", "1640.7758", "1000.0000", "-163.1739"}},
        {"mltNormal", {"2545.1161", "2163.1739", "1640.7758", "1000.0000", "-163.1739"}},
        {"LogNormal", {"3850.4668", "2684.1125", "1638.5447", "894.4272", "298.0501"}},
        {"MLTLOGNORMAL", {"3850.4668", "2684.1125", "1638.5447", "894.4272", "298.0501"}},
        {"P3", {"3265.5602", "2511.2794", "1670.1958", "918.0152", "205.8122"}},
        {"mltp3", {"3265.5602", "2511.2794", "1670.1958", "918.0152", "205.8122"}},
        {"gumbel", {"3467.7557", "2568.3342", "1652.2755", "917.8579", "179.6049"}},
        {"mltGumbel", {"3467.7557", "2568.3342", "1652.2755", "917.8579", "179.6049"}},
    };
    // Through the command's library: its options, the answers and the printed table.
    for (const auto& c : cases) {
        Argv args(Curve(c.Type, {"--p", "0.001", "0.01", "0.1", "0.5", "0.99"}));
        const tarn::cli::LookupOptions options = tarn::cli::ParseLookupOptions(args.argc(), args.argv());
        const auto answers = tarn::cli::RunLookup(options);
        ASSERT_EQ(answers.size(), 5u);
        std::ostringstream out;
        tarn::cli::PrintLookup(options, answers, out);
        const auto lines = CliResult::Lines(out.str());
        ASSERT_EQ(lines.size(), 6u) << c.Type << "\n" << out.str();
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_FALSE(answers[i].Error.has_value());
            EXPECT_EQ(tarn::cli::FormatFixed(answers[i].Xp, 4), c.Expected[i]) << c.Type << " row " << i;
            EXPECT_EQ(lines[i + 1].substr(lines[i + 1].find_last_of(' ') + 1), c.Expected[i])
                << c.Type << " row " << i;
            EXPECT_EQ(lines[i + 1].size(), lines[0].size()) << c.Type << ": columns not aligned\n"
                                                            << out.str();
        }
    }
}

TEST(CliLookup, JsonCarriesFullPrecisionAndAllThreeQueryKinds) {
    const CliResult byP = RunCli(Curve("p3", {"--p", "0.01", "0.2", "--json"}));
    ASSERT_EQ(byP.Status, 0) << byP.Err;
    const auto j = Json(byP);
    ASSERT_EQ(j.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const double P = i == 0 ? 0.01 : 0.2;
        EXPECT_EQ(j[i]["P"].get<double>(), P);
        EXPECT_EQ(j[i]["T"].get<double>(), 1 / P);
        // The same double, bit for bit, as the library computes.
        EXPECT_EQ(j[i]["Xp"].get<double>(), MatchLineP2Xp(mltP3, P, 1000, 0.5, 2));
        EXPECT_FALSE(j[i].contains("error"));
    }
    EXPECT_EQ(byP.Out.find("\"P\""), byP.Out.find('"')); // keys in the order P, T, Xp

    const CliResult byT = RunCli(Curve("p3", {"--period", "100", "--json"}));
    ASSERT_EQ(byT.Status, 0) << byT.Err;
    EXPECT_EQ(Json(byT)[0]["Xp"].get<double>(), j[0]["Xp"].get<double>());
    EXPECT_EQ(Json(byT)[0]["T"].get<double>(), 100);

    const CliResult byXp = RunCli(Curve("p3", {"--xp", "2511.2794", "-50", "--json"}));
    ASSERT_EQ(byXp.Status, 0) << byXp.Err;
    const auto k = Json(byXp);
    EXPECT_NEAR(k[0]["P"].get<double>(), 0.01, 1e-8);
    EXPECT_NEAR(k[0]["T"].get<double>(), 100, 1e-4);
    EXPECT_EQ(k[0]["Xp"].get<double>(), 2511.2794);
    EXPECT_EQ(k[1]["P"].get<double>(), 1.0); // below the Pearson III bound 0
}

TEST(CliLookup, BadArgumentsGiveOneLineAndStatusTwo) {
    const Args cases[] = {
        {"lookup", "--ex", "1000", "--cv", "0.5", "--p", "0.01"},
        {"lookup", "--type", "p3", "--cv", "0.5", "--cs-cv", "2", "--p", "0.01"},
        {"lookup", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--p", "0.01"},  // p3 needs Cs/Cv
        {"lookup", "--type", "gev", "--ex", "1000", "--cv", "0.5", "--p", "0.01"}, // so do the shape types
        {"lookup", "--type", "ln3", "--ex", "1000", "--cv", "0.5", "--p", "0.01"},
        {"lookup", "--type", "weibull", "--ex", "1000", "--cv", "0.5", "--p", "0.01"},
        {"lookup", "--type", "p3", "--ex", "abc", "--cv", "0.5", "--cs-cv", "2", "--p", "0.01"},
        {"lookup", "--type", "p3", "--ex", "1000x", "--cv", "0.5", "--cs-cv", "2", "--p", "0.01"},
        {"lookup", "--type", "p3", "--ex", "nan", "--cv", "0.5", "--cs-cv", "2", "--p", "0.01"},
        {"lookup", "--type", "p3", "--ex", "inf", "--cv", "0.5", "--cs-cv", "2", "--p", "0.01"},
        {"lookup", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--cs-cv", "2"},
        {"lookup", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--cs-cv", "2", "--p"},
        {"lookup", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--cs-cv", "2", "--p", "0.01", "--xp", "5"},
        {"lookup", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--cs-cv", "2", "--p", "0.01", "x"},
        {"lookup", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--cv", "0.6", "--cs-cv", "2", "--p",
         "0.01"},
        {"lookup", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--cs-cv", "2", "--p", "0.01", "--colour",
         "red"},
        {"lookup", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--cs-cv", "2", "--period", "0"},
        {"lookup", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--cs-cv", "2", "--period", "-20"},
        {"lookup", "--type"},
        {"lookup", "--json=yes", "--type", "p3", "--ex", "1000", "--cv", "0.5", "--cs-cv", "2", "--p",
         "0.01"},
        {"frobnicate"},
        {},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 2) << shown;
        EXPECT_EQ(r.Out, "") << shown;
        const auto err = r.ErrLines();
        ASSERT_EQ(err.size(), 1u) << shown << "\n" << r.Err;
        EXPECT_EQ(err[0].rfind("tarn-cli", 0), 0u) << shown << "\n" << r.Err;
    }
}

TEST(CliLookup, InputsOutsideTheCurvesDomainAreRefusedNamingTheValueAndTheRule) {
    struct Case {
        Args Arguments;
        const char* Mentions;
    };
    const Case cases[] = {
        // Parameters no curve of the type has.
        {{"lookup", "--type", "p3", "--ex", "1000", "--cv", "-0.5", "--cs-cv", "2", "--p", "0.01"},
         "Cv = -0.5: the coefficient of variation must be positive"},
        {{"lookup", "--type", "normal", "--ex", "-100", "--cv", "0.3", "--p", "0.01"}, "Ex = -100"},
        {{"lookup", "--type", "lognormal", "--ex", "1000", "--cv", "0", "--p", "0.01"}, "Cv = 0"},
        {{"lookup", "--type", "gumbel", "--ex", "1000", "--cv", "1e308", "--p", "0.01"}, "overflows"},
        {{"lookup", "--type", "logp3", "--ex", "-1.2", "--cv", "0.3", "--cs-cv", "2", "--p", "0.01"},
         "sign of the mean of ln X"},
        {{"lookup", "--type", "logp3", "--ex", "0", "--cv", "0.3", "--cs-cv", "2", "--p", "0.01"}, "Ex = 0"},
        // Frequencies and return periods outside (0, 1).
        {Curve("p3", {"--p", "0.01", "0"}), "--p: P = 0 is not an exceedance probability"},
        {Curve("normal", {"--p", "1"}), "strictly between 0 and 1"},
        {Curve("gumbel", {"--p", "1e-17"}), "below 1e-15"},
        {Curve("p3", {"--period", "0.5"}), "--period: '0.5' is not a return period"},
        {Curve("p3", {"--period", "1"}), "longer than 1 year"},
        {Curve("p3", {"--period", "1e17"}), "--period: '1e17' is too long"},
        {Curve("p3", {"--p", "1e400"}), "out of the range of numbers"},
        // Values a log curve never takes.
        {Curve("lognormal", {"--xp", "1000", "-5"}), "--xp: '-5' is not positive"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.Arguments)
            shown += a + " ";
        const CliResult r = RunCli(c.Arguments);
        EXPECT_EQ(r.Status, 2) << shown;
        EXPECT_EQ(r.Out, "") << shown;
        const auto err = r.ErrLines();
        ASSERT_EQ(err.size(), 1u) << shown << "\n" << r.Err;
        EXPECT_NE(err[0].find(c.Mentions), std::string::npos) << shown << "\n" << r.Err;
        EXPECT_EQ(err[0].find("Floating point"), std::string::npos) << shown << "\n" << r.Err;
    }
}

TEST(CliLookup, AFailedQueryIsReportedAndTheOthersStillPrinted) {
    struct Case {
        Args Arguments;
        std::size_t Failed; // index of the failing query
        std::string Message;
    };
    const Case cases[] = {
        // Log-Pearson III parameters in X rather than ln X: e^918 is beyond any double.
        {Curve("logp3", {"--p", "0.9", "0.5"}), 1, "log-Pearson III"},
        // A valid curve whose rarest value is beyond any double.
        {{"lookup", "--type", "gumbel", "--ex", "1e300", "--cv", "1e7", "--cs-cv", "0", "--p", "0.01",
          "1e-15"},
         1,
         "the design value cannot be computed: Floating point overflow"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli(c.Arguments);
        std::string shown;
        for (const auto& a : c.Arguments)
            shown += a + " ";
        EXPECT_EQ(r.Status, 1) << shown;
        const auto err = r.ErrLines();
        ASSERT_EQ(err.size(), 1u) << shown << "\n" << r.Err;
        EXPECT_NE(err[0].find(c.Message), std::string::npos) << shown << "\n" << r.Err;
        const auto lines = r.OutLines();
        ASSERT_EQ(lines.size(), c.Arguments.size() - 10 + 1) << shown << "\n" << r.Out; // caption + queries
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const bool isFailed = i - 1 == c.Failed;
            EXPECT_EQ(lines[i].find("error:") != std::string::npos, isFailed) << shown << "\n" << r.Out;
            // A huge design value is written in general form, never as a 300-digit number.
            EXPECT_LT(lines[i].size(), 200u) << lines[i];
        }
    }
    // The JSON form marks the failed query with an error text and nulls for what is unknown.
    const CliResult r = RunCli(Curve("logp3", {"--p", "0.5", "0.9", "--json"}));
    EXPECT_EQ(r.Status, 1);
    const auto j = Json(r);
    EXPECT_TRUE(j[0].contains("error"));
    EXPECT_TRUE(j[0]["Xp"].is_null());
    EXPECT_EQ(j[0]["P"].get<double>(), 0.5);
    EXPECT_NE(j[0]["error"].get<std::string>().find("log-Pearson III"), std::string::npos);
}

// Every command that takes a curve type names all eight in its usage text.
TEST(CliLookup, UsageOfEveryTypedCommandListsEveryType) {
    for (const char* command : {"lookup", "fit", "compare"}) {
        const CliResult r = RunCli({command, "--help"});
        EXPECT_EQ(r.Status, 0) << command;
        for (const char* type : {"normal", "lognormal", "p3", "logp3", "gumbel", "gev", "glo", "ln3"}) {
            const std::string word = std::string(" ") + type;
            bool listed = false; // as a word of the list: followed by ',', ')' or " (" ("p3 (default),")
            for (auto at = r.Out.find(word); at != std::string::npos && !listed;
                 at = r.Out.find(word, at + 1)) {
                const std::string after = r.Out.substr(at + word.size(), 2);
                listed = after.starts_with(",") || after.starts_with(")") || after == " (";
            }
            EXPECT_TRUE(listed) << command << ": " << type;
        }
    }
}

TEST(CliLookup, HelpAndUsage) {
    for (const Args& args : {Args{"lookup", "--help"}, Args{"--help"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 0);
        EXPECT_NE(r.Out.find("lookup"), std::string::npos);
        EXPECT_EQ(r.Err, "");
    }
}
