// tarn-cli region: the input forms, the analysis through the command's library, the output and the
// refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "CliLibrary.h"
#include "CliRun.h"
#include "cli/Region.h"
#include "regional/Region.h"

namespace tarn::testing_cli {
namespace {

namespace fs = std::filesystem;

const std::string kCascades = std::string(TARN_SOURCE_DIR) + "/tests/regional/reference/cascades.csv";

class CliRegion : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = ProcessTempPath("region");
        fs::remove_all(dir);
        fs::create_directories(dir + "/stations");
        // Eight stations drawn from one GEV growth curve times their own index flood.
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> u(0.001, 0.999);
        std::ofstream longCsv(dir + "/long.csv");
        longCsv << "station,label,value\n";
        for (int s = 0; s < 8; ++s) {
            const std::string name = "st" + std::to_string(s + 1);
            std::ofstream f(dir + "/stations/" + name + ".csv");
            f << "year,value\n";
            const double index = 200 + 50 * s;
            for (int y = 0; y < 30 + 5 * s; ++y) {
                const double x = index * (1 + 0.25 * (1 - std::pow(-std::log(u(rng)), 0.1)) / 0.1);
                char v[32];
                std::snprintf(v, sizeof v, "%.3f", x);
                f << 1950 + y << "," << v << "\n";
                longCsv << name << "," << 1950 + y << "," << v << "\n";
            }
        }
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

TEST_F(CliRegion, FolderAndLongCsvGiveTheSameAnalysis) {
    const CliResult a = RunCli({"region", dir + "/stations", "--sims", "50", "--json"});
    const CliResult b = RunCli({"region", dir + "/long.csv", "--sims", "50", "--json", "--threads", "1"});
    ASSERT_EQ(a.Status, 0) << a.Err;
    ASSERT_EQ(b.Status, 0) << b.Err;
    EXPECT_EQ(a.Out, b.Out);
    const auto j = nlohmann::json::parse(a.Out);
    ASSERT_EQ(j["sites"].size(), 8u);
    EXPECT_EQ(j["sites"][0]["n"], 30);
    EXPECT_EQ(j["D_critical"], 2.140);
    EXPECT_EQ(j["candidates"].size(), 5u);
    EXPECT_EQ(j["growth_curve"]["quantiles"].size(), RegionalFrequencies.size());
    // A site quantile is the site's mean times the growth factor.
    const double mean = j["sites"][2]["mean"], q = j["growth_curve"]["quantiles"][2]["value"];
    EXPECT_DOUBLE_EQ(j["site_quantiles"][2]["quantiles"][2]["value"].get<double>(), mean * q);
}

// The command through its library: the options, the sites, the run and its printed tables.
struct RegionCall {
    cli::RegionOptions Options;
    cli::RegionRun Run;
    std::string Text;
};

RegionCall Region(std::vector<std::string> words) {
    Argv args(std::move(words));
    RegionCall c;
    c.Options = cli::ParseRegionOptions(args.argc(), args.argv());
    c.Run = cli::RunRegion(c.Options, cli::ReadRegionSites(c.Options));
    std::ostringstream out;
    cli::PrintRegion(c.Options, c.Run, out);
    c.Text = out.str();
    return c;
}

TEST_F(CliRegion, PublishedSummariesAndThePlainTables) {
    const RegionCall c = Region({"region", kCascades, "--sims", "100"});
    EXPECT_TRUE(c.Run.Problems.empty());
    // Sites 353445 and 353770 have the largest D_i of the region (2.63 and 2.12), none above 3.
    const auto& sites = c.Run.Sites;
    const auto largest = std::max_element(c.Run.Tests.D.begin(), c.Run.Tests.D.end());
    EXPECT_EQ(sites[static_cast<std::size_t>(largest - c.Run.Tests.D.begin())].Name, "353445");
    EXPECT_NEAR(*largest, 2.63, 0.005);
    EXPECT_LT(*largest, c.Run.Tests.DCritical);
    EXPECT_LT(c.Run.Tests.H[0], 1);
    for (const char* text :
         {"353445", "2.63", "discordant: none", "acceptably homogeneous", "GNO  t4", "<- growth curve"})
        EXPECT_NE(c.Text.find(text), std::string::npos) << text;
    // The program prints the same tables.
    const CliResult r = RunCli({"region", kCascades, "--sims", "100"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, c.Text);
}

TEST_F(CliRegion, SitesRestrictTheRegion) {
    const RegionCall c =
        Region({"region", kCascades, "--sims", "20", "--sites", "350304,351433,351862,351897,352997,353445"});
    ASSERT_EQ(c.Run.Sites.size(), 6u);
    EXPECT_EQ(c.Run.Sites[0].Name, "350304");
    EXPECT_EQ(c.Run.Tests.DCritical, 1.648);
    EXPECT_FALSE(c.Run.Tests.Warnings.empty());
}

TEST_F(CliRegion, SitesListIsSplitAsTheCsvReaderSplitsALine) {
    // A name in double quotes is the name (it may hold commas); blanks around names are dropped.
    const RegionCall c = Region(
        {"region", kCascades, "--sims", "20", "--sites", "\"350304\", 351433 ,351862,351897,\"352997\""});
    ASSERT_EQ(c.Run.Sites.size(), 5u);
    EXPECT_EQ(c.Run.Sites.front().Name, "350304");
    EXPECT_EQ(c.Run.Sites.back().Name, "352997");
}

TEST_F(CliRegion, Refusals) {
    {
        std::ofstream f(dir + "/stations/short.csv");
        f << "year,value\n1,5\n2,6\n3,7\n4,9\n";
    }
    {
        std::ofstream f(dir + "/bad.csv");
        f << "a,b\n1,2\n";
    }
    const struct {
        std::vector<std::string> Args;
        int Status;
        const char* Message;
    } cases[] = {
        {{"region", dir + "/stations"},
         2,
         "station 'short': the L-moment ratios up to t5 need at least five"},
        {{"region", kCascades, "--dist", "gumbel"}, 2, "expected GLO, GEV, GNO, PE3 or GPA"},
        {{"region", kCascades, "--sites", "350304,nowhere"}, 2, "station 'nowhere' is not in the input"},
        {{"region", kCascades, "--sites", "350304,351433,351862,351897"}, 2, "at least 5 sites"},
        {{"region", kCascades, "--sims", "5"}, 2, "--sims must lie between"},
        {{"region", dir + "/bad.csv"}, 2, "expected the header"},
        {{"region", dir + "/none"}, 2, "does not exist"},
        // GPA is far from the region's t4: printed, but not a success.
        {{"region", kCascades, "--sims", "50", "--dist", "gpa"}, 1, "GPA does not fit the region"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli(c.Args);
        EXPECT_EQ(r.Status, c.Status) << c.Args.back() << ": " << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    }
}

TEST_F(CliRegion, HeterogeneousRegionIsNotASuccess) {
    std::ifstream in(kCascades);
    std::ofstream out(dir + "/het.csv");
    std::string line;
    std::getline(in, line);
    out << line << "\n";
    for (int i = 0; std::getline(in, line); ++i) {
        if (i % 2 == 0) {
            // double the L-CV of every other site
            std::vector<std::string> f;
            std::stringstream s(line);
            for (std::string x; std::getline(s, x, ',');)
                f.push_back(x);
            f[3] = std::to_string(2 * std::stod(f[3]));
            line = f[0];
            for (std::size_t k = 1; k < f.size(); ++k)
                line += "," + f[k];
        }
        out << line << "\n";
    }
    out.close();
    const CliResult r = RunCli({"region", dir + "/het.csv", "--sims", "50"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("definitely heterogeneous"), std::string::npos) << r.Err;
    EXPECT_NE(r.Out.find("Growth curve"), std::string::npos);
}

} // namespace
} // namespace tarn::testing_cli
