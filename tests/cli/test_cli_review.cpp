// tarn-cli review and batch --review: the blocks through the command's library and their exit statuses,
// labels that are not years, bad arguments, and the batch's review being the review command's for each
// station.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CliLibrary.h"
#include "CliRun.h"
#include "cli/ReviewOutput.h"

namespace tarn::testing_cli {
namespace {

namespace fs = std::filesystem;

const std::string kExample = TARN_SOURCE_DIR "/examples/annual-peaks.csv";

// A 24-year series with a step down from 2000 on and two near-zero years.
std::string WriteStepSeries(const std::string& path, bool yearLabels = true) {
    std::ofstream f(path);
    f << "year,peak\n";
    for (int i = 0; i < 24; ++i) {
        double v = (i < 10 ? 1500.0 : 800.0) + 60.0 * ((i * 5) % 7);
        if (i == 13 || i == 20)
            v = 4.0 + i;
        f << (yearLabels ? std::to_string(1990 + i) : "S" + std::to_string(i)) << "," << v << "\n";
    }
    return path;
}

// Through the command's library: the options, the review and its printed blocks.
std::string ReviewText(std::vector<std::string> words, TSeriesReview* review = nullptr) {
    Argv args(std::move(words));
    cli::ReviewCommandOptions options = cli::ParseReviewOptions(args.argc(), args.argv());
    const TSeriesReview r = cli::RunReview(options);
    if (review)
        *review = r;
    std::ostringstream out;
    cli::PrintReview(options, r, out);
    return out.str();
}

TEST(CliReview, TheExampleGetsOneBlockPerTestAndEveryTestRuns) {
    TSeriesReview review;
    const std::string text = ReviewText({"review", kExample, "--survey", "150:1"}, &review);
    EXPECT_TRUE(review.AllRan());
    for (const char* heading :
         {"Mann-Kendall trend", "Sen's slope", "Spearman's rho against time", "Pettitt change point",
          "Lag-1 autocorrelation", "Runs about the median", "Multiple Grubbs-Beck, low outliers",
          "Multiple Grubbs-Beck, high outliers", "Grubbs-Beck (Bulletin 17B)"})
        EXPECT_NE(text.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
    EXPECT_NE(text.find("50 values, 1971-2020"), std::string::npos) << text;
    EXPECT_EQ(text.find("pre-whitened"), std::string::npos);
    EXPECT_NE(ReviewText({"review", kExample, "--prewhiten"}).find("\nMann-Kendall trend, pre-whitened\n"),
              std::string::npos);
    // The program prints the same and exits 0.
    const CliResult r = RunCli({"review", kExample, "--survey", "150:1"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, text);
}

TEST(CliReview, JsonCarriesTheFindingsOfASeriesWithAChangeAndLowFloods) {
    const std::string csv = WriteStepSeries(ProcessTempPath("step.csv"));
    const CliResult r = RunCli({"review", csv, "--json", "--alpha", "0.01"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto j = nlohmann::json::parse(r.Out);
    EXPECT_EQ(j["alpha"], 0.01);
    EXPECT_EQ(j["values"], 24);
    std::map<std::string, nlohmann::json> tests;
    for (const auto& t : j["tests"])
        tests[t["id"].get<std::string>()] = t;
    EXPECT_TRUE(tests["pettitt"]["significant"].get<bool>());
    EXPECT_EQ(tests["pettitt"]["values"]["year"], 2000);
    EXPECT_TRUE(tests["mgbt-low"]["significant"].get<bool>());
    EXPECT_EQ(tests["mgbt-low"]["values"]["outliers"], 2);
    EXPECT_GT(tests["mgbt-low"]["values"]["threshold"].get<double>(), 30.0);
    for (const auto& [id, t] : tests) {
        EXPECT_TRUE(t["ran"].get<bool>()) << id;
        EXPECT_TRUE(t["verdict"].is_string()) << id;
    }
    fs::remove(csv);
}

TEST(CliReview, LabelsThatAreNotYearsRunOnlyTheOutlierTestsAndExitOne) {
    const std::string csv = WriteStepSeries(ProcessTempPath("labels.csv"), false);
    const CliResult r = RunCli({"review", csv});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("Mann-Kendall trend could not run: the labels are not increasing integer years"),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Out.find("potentially influential low flood"), std::string::npos) << r.Out;
    fs::remove(csv);
}

TEST(CliReview, BadArgumentsExitWith2) {
    const std::vector<std::vector<std::string>> cases = {
        {"review", kExample, "--alpha", "0"},    {"review", kExample, "--alpha", "1.5"},
        {"review", kExample, "--survey", "5:1"}, {"review", TARN_SOURCE_DIR "/examples/no-such-file.csv"},
        {"review", kExample, "--type", "p3"},
    };
    for (const auto& args : cases) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 2) << args.back() << ": " << r.Err;
        EXPECT_EQ(r.ErrLines().size(), 1u) << r.Err;
    }
}

TEST(CliReview, BatchReviewIsTheReviewOfEachStation) {
    const std::string dir = ProcessTempPath("review_batch");
    fs::remove_all(dir);
    fs::create_directories(dir + "/folder");
    WriteStepSeries(dir + "/folder/Step.csv");
    fs::copy_file(kExample, dir + "/folder/Peaks.csv");
    // The same series in the long form, with the labels the time-based tests read.
    {
        std::ofstream lng(dir + "/long.csv");
        lng << "station,label,value\n";
        for (const char* name : {"Peaks", "Step"}) {
            std::ifstream in(dir + "/folder/" + name + ".csv");
            std::string line;
            std::getline(in, line);
            while (std::getline(in, line))
                lng << name << "," << line << "\n";
        }
    }
    for (const char* input : {"/folder", "/long.csv"}) {
        const CliResult r = RunCli({"batch", dir + input, "--method", "lmoments", "--review", "--prewhiten"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        const auto lines = r.OutLines();
        ASSERT_EQ(lines.size(), 2u);
        for (const auto& line : lines) {
            const auto j = nlohmann::json::parse(line);
            const std::string station = j["station"];
            const CliResult one =
                RunCli({"review", dir + "/folder/" + station + ".csv", "--json", "--prewhiten"});
            EXPECT_EQ(j["review"], nlohmann::json::parse(one.Out)) << input << " " << station;
        }
    }
    const std::string csv = dir + "/out.csv";
    const CliResult r =
        RunCli({"batch", dir + "/folder", "--method", "lmoments", "--review", "--out-csv", csv});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::ifstream in(csv);
    std::string header, row;
    std::getline(in, header);
    EXPECT_NE(header.find(",review_mann-kendall_S,"), std::string::npos) << header;
    EXPECT_NE(header.find(",review_pettitt_p,"), std::string::npos) << header;
    EXPECT_NE(header.find(",review_mgbt-low_threshold,"), std::string::npos) << header;
    EXPECT_EQ(header.find("prewhitened"), std::string::npos);
    while (std::getline(in, row))
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), std::count(header.begin(), header.end(), ','))
            << row;
    const CliResult bad = RunCli({"batch", dir + "/folder", "--alpha", "0.1"});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Err.find("--alpha applies to --review only"), std::string::npos) << bad.Err;
    fs::remove_all(dir);
}

} // namespace
} // namespace tarn::testing_cli
