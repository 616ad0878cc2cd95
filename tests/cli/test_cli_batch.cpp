// tarn-cli batch: the same lines whatever the threads and shards, both input forms, the survey file,
// a failing station among good ones, confidence intervals, and bad arguments.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "CliRun.h"
#include "optimisation/RandomNumbers.h"

namespace tarn::testing_cli {
namespace {

namespace fs = std::filesystem;

// Twenty positive values per station from a small generator, skewed like annual peaks.
std::vector<double> StationValues(int k) {
    std::vector<double> v;
    std::uint32_t state = 12345u + 7919u * static_cast<std::uint32_t>(k);
    for (int i = 0; i < 20; ++i) {
        state = state * 1664525u + 1013904223u;
        const double u = (state >> 8) / 16777216.0;
        v.push_back(std::round((500.0 + 100.0 * k) * std::exp(0.6 * (u - 0.3))));
    }
    return v;
}

// The fields of a CSV row, a quoted field unquoted.
std::vector<std::string> SplitFields(const std::string& row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '"' && quoted && i + 1 < row.size() && row[i + 1] == '"')
            fields.back() += '"', ++i;
        else if (row[i] == '"')
            quoted = !quoted;
        else if (row[i] == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += row[i];
    }
    return fields;
}

const std::vector<std::string> kStations = {"Ahe", "Baxi", "chang ping", "Dong,Wan",
                                            "E-7", "Fu",   "Gao",        "Hu"};

class CliBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = ProcessTempPath("batch");
        fs::remove_all(dir);
        fs::create_directories(dir + "/folder");
        std::ofstream lng(dir + "/long.csv");
        lng << "station,label,value\n";
        // Rows of one station are not adjacent: the stations take turns, one year each.
        for (int i = 0; i < 20; ++i)
            for (std::size_t k = 0; k < kStations.size(); ++k) {
                const std::string name =
                    kStations[k].find(',') != std::string::npos ? "\"" + kStations[k] + "\"" : kStations[k];
                lng << name << "," << 1990 + i << "," << StationValues(int(k))[std::size_t(i)] << "\n";
            }
        lng.close();
        for (std::size_t k = 0; k < kStations.size(); ++k) {
            std::ofstream f(dir + "/folder/" + kStations[k] + ".csv");
            f << "year,peak\n";
            for (int i = 0; i < 20; ++i)
                f << 1990 + i << "," << StationValues(int(k))[std::size_t(i)] << "\n";
        }
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> Batch(std::vector<std::string> args, int expectedStatus = 0) {
        args.insert(args.begin(), "batch");
        for (const char* a : {"--gens", "20", "--seed", "5"})
            args.push_back(a);
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, expectedStatus) << r.Err;
        return r.OutLines();
    }

    std::string dir;
};

TEST_F(CliBatch, ThreadsAndShardsGiveTheSameLines) {
    const std::vector<std::string> one = Batch({dir + "/long.csv", "--threads", "1"});
    ASSERT_EQ(one.size(), kStations.size());
    std::vector<std::string> names;
    for (const auto& line : one) {
        const auto j = nlohmann::json::parse(line);
        names.push_back(j.at("station"));
        EXPECT_FALSE(j.contains("error")) << line;
        EXPECT_EQ(j.at("design").size(), 23u);
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "stations in byte order";
    EXPECT_EQ(Batch({dir + "/long.csv", "--threads", "2"}), one);

    std::vector<std::string> shards = Batch({dir + "/long.csv", "--shard", "1/2", "--threads", "2"});
    const std::vector<std::string> second = Batch({dir + "/long.csv", "--shard", "2/2"});
    EXPECT_FALSE(shards.empty());
    EXPECT_FALSE(second.empty());
    shards.insert(shards.end(), second.begin(), second.end());
    std::sort(shards.begin(), shards.end());
    EXPECT_EQ(shards, one);
}

// The folder form fits the same stations to the same lines; the CSV output carries the same numbers.
TEST_F(CliBatch, BothInputFormsAndBothOutputForms) {
    const std::vector<std::string> lines = Batch({dir + "/long.csv"});
    EXPECT_EQ(Batch({dir + "/folder"}), lines);

    const std::string csv = dir + "/out.csv";
    EXPECT_TRUE(Batch({dir + "/folder", "--out-csv", csv}).empty()) << "the rows went to the file";
    const std::vector<std::string> rows = CliResult::Lines(ReadFile(csv));
    ASSERT_EQ(rows.size(), kStations.size() + 1);
    EXPECT_TRUE(rows[0].starts_with(
        "station,type,method,plotting,criterion,Ex,Cv,Cs_Cv,objective,evaluations,Xp_0.1,"));
    EXPECT_TRUE(rows[0].ends_with(",Xp_99.9,error"));
    const auto first = nlohmann::json::parse(lines[0]);
    EXPECT_TRUE(rows[1].starts_with(std::string(first.at("station")) + ",mltP3,optimise,weibull,2,"))
        << rows[1];
    EXPECT_NE(rows[3].find("\"Dong,Wan\""), std::string::npos) << "a name with a comma is quoted";
}

// Each station is fitted exactly as `tarn-cli fit` fits its file, with the seed derived from --seed and
// the station's name; its surveyed groups come from the survey file.
TEST_F(CliBatch, EachStationIsTheFitOfItsSeriesWithItsSurveys) {
    std::ofstream(dir + "/surveys.csv") << "station,period,count\nGao,120,2\n";
    const std::vector<std::string> lines = Batch({dir + "/long.csv", "--surveys", dir + "/surveys.csv"});
    ASSERT_EQ(lines.size(), kStations.size());
    for (const std::string& station : {std::string("Gao"), std::string("Ahe")}) {
        SCOPED_TRACE(station);
        nlohmann::json batch;
        for (const auto& line : lines)
            if (nlohmann::json::parse(line).at("station") == station)
                batch = nlohmann::json::parse(line);
        std::vector<std::string> args = {"fit",
                                         dir + "/folder/" + station + ".csv",
                                         "--json",
                                         "--gens",
                                         "20",
                                         "--seed",
                                         std::to_string(DeriveSeed(5, Fnv1a64(station)))};
        if (station == "Gao")
            args.insert(args.end(), {"--survey", "120:2"});
        const CliResult fit = RunCli(args);
        ASSERT_EQ(fit.Status, 0) << fit.Err;
        const auto single = nlohmann::json::parse(fit.Out);
        for (const auto& [key, value] : single.items()) {
            if (key != "elapsed_ms") {
                EXPECT_EQ(batch.at(key), value) << key;
            }
        }
        EXPECT_FALSE(batch.contains("elapsed_ms"));
    }
    // Without the survey file the surveyed station's fit is another.
    const std::vector<std::string> plain = Batch({dir + "/long.csv"});
    EXPECT_NE(plain[5], lines[5]);
    EXPECT_EQ(plain[0], lines[0]);
}

// The survey file may carry a threshold column: an empty field states none (the same fits as without
// the column); a threshold the values contradict fails that station alone, naming the threshold.
TEST_F(CliBatch, TheSurveyFileCarriesThresholds) {
    std::ofstream(dir + "/surveys.csv") << "station,period,count\nGao,120,2\n";
    std::ofstream(dir + "/empty.csv") << "station,period,count,threshold\nGao,120,2,\n";
    std::ofstream(dir + "/high.csv") << "station,period,count,threshold\nGao,120,2,1e9\n";
    const std::vector<std::string> without = Batch({dir + "/long.csv", "--surveys", dir + "/surveys.csv"});
    EXPECT_EQ(Batch({dir + "/long.csv", "--surveys", dir + "/empty.csv"}), without);
    int failed = 0;
    for (const std::string& line : Batch({dir + "/long.csv", "--surveys", dir + "/high.csv"}, 1)) {
        const auto j = nlohmann::json::parse(line);
        if (j.contains("error")) {
            ++failed;
            EXPECT_EQ(j["station"], "Gao");
            EXPECT_NE(j["error"].get<std::string>().find("the threshold 1000000000 lies above"),
                      std::string::npos)
                << j["error"];
        }
    }
    EXPECT_EQ(failed, 1);
    std::ofstream(dir + "/bad.csv") << "station,period,count,threshold\nGao,120,2,x\n";
    const CliResult bad = RunCli({"batch", dir + "/long.csv", "--surveys", dir + "/bad.csv"});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Err.find("bad.csv:2 threshold: 'x' is not a number"), std::string::npos) << bad.Err;
}

// An estimation method and a plotting position reach every station as they reach fit.
TEST_F(CliBatch, EstimationMethodsAndPlottingPositions) {
    const CliResult r = RunCli({"batch", dir + "/long.csv", "--method", "lmoments", "--plotting", "hazen"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<std::string> lines = r.OutLines();
    ASSERT_EQ(lines.size(), kStations.size());
    const auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first.at("method"), "lmoments");
    EXPECT_EQ(first.at("plotting"), "hazen");
    EXPECT_TRUE(first.at("objective").is_null());
    const CliResult fit =
        RunCli({"fit", dir + "/folder/Ahe.csv", "--json", "--method", "lmoments", "--plotting", "hazen"});
    ASSERT_EQ(fit.Status, 0) << fit.Err;
    const auto single = nlohmann::json::parse(fit.Out);
    for (const auto& [key, value] : single.items()) {
        if (key != "elapsed_ms") {
            EXPECT_EQ(first.at(key), value) << key;
        }
    }
}

TEST_F(CliBatch, AFailingStationIsReportedAndTheOthersGoOn) {
    std::ofstream(dir + "/long.csv", std::ios::app) << "Baxi,2010,n/a\nZed,2000,100\n";
    const CliResult r = RunCli({"batch", dir + "/long.csv", "--gens", "20", "--threads", "2"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("2 of 9 stations failed"), std::string::npos) << r.Err;
    const std::vector<std::string> lines = r.OutLines();
    ASSERT_EQ(lines.size(), 9u);
    int fitted = 0;
    for (const auto& line : lines) {
        const auto j = nlohmann::json::parse(line);
        if (j.at("station") == "Baxi") {
            EXPECT_NE(std::string(j.at("error")).find("'n/a' is not a number"), std::string::npos) << line;
            EXPECT_FALSE(j.contains("Ex"));
        } else if (j.at("station") == "Zed") {
            EXPECT_TRUE(j.contains("error")) << "one value cannot be fitted: " << line;
        } else {
            fitted += j.contains("Ex") && !j.contains("error");
        }
    }
    EXPECT_EQ(fitted, 7);
}

// --ci gives each station what fit --json --ci gives its series with the station's seed; the bootstrap
// of every station runs on one thread, so threads and shards do not change a line, and it is quiet.
TEST_F(CliBatch, IntervalsAreTheFitsAndDoNotDependOnThreadsOrShards) {
    const std::vector<std::string> ci = {"--ci", "0.9", "--ci-method", "bootstrap", "--replicates", "100"};
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"batch", dir + "/long.csv", "--gens", "10", "--seed", "5"});
        args.insert(args.end(), ci.begin(), ci.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "") << "no bootstrap progress per station";
        return r.OutLines();
    };
    const std::vector<std::string> one = run({"--threads", "1"});
    ASSERT_EQ(one.size(), kStations.size());
    EXPECT_EQ(run({"--threads", "2"}), one);
    std::vector<std::string> shards = run({"--shard", "1/2", "--threads", "2"});
    const std::vector<std::string> second = run({"--shard", "2/2", "--threads", "1"});
    shards.insert(shards.end(), second.begin(), second.end());
    std::sort(shards.begin(), shards.end());
    EXPECT_EQ(shards, one);

    const auto batch = nlohmann::json::parse(one[1]);
    const std::string station = batch.at("station");
    std::vector<std::string> args = {"fit",
                                     dir + "/folder/" + station + ".csv",
                                     "--json",
                                     "--gens",
                                     "10",
                                     "--threads",
                                     "2",
                                     "--seed",
                                     std::to_string(DeriveSeed(5, Fnv1a64(station)))};
    args.insert(args.end(), ci.begin(), ci.end());
    const CliResult fit = RunCli(args);
    ASSERT_EQ(fit.Status, 0) << fit.Err;
    const auto single = nlohmann::json::parse(fit.Out);
    ASSERT_TRUE(single.contains("ci"));
    for (const auto& [key, value] : single.items()) {
        if (key != "elapsed_ms") {
            EXPECT_EQ(batch.at(key), value) << key;
        }
    }
    EXPECT_EQ(batch.at("ci").at("replicates"), 100);
    for (const auto& row : batch.at("design"))
        EXPECT_LT(row.at("lower").get<double>(), row.at("upper").get<double>()) << row;
}

// What tarn-cli writes to a terminal on stderr (standard output discarded), run under a pseudo-terminal
// by script(1); nullopt when script is missing.
std::optional<std::string> TerminalStderr(const std::vector<std::string>& args) {
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        return std::nullopt;
    std::string inner = "'" TARN_BIN_DIR "/tarn-cli'";
    for (const std::string& a : args)
        inner += " '" + a + "'"; // the arguments below hold no quote
    inner += " >/dev/null";
    const std::string captured = ProcessTempPath("tty.txt");
    const std::string cmd = "script -qec \"" + inner + "\" /dev/null >'" + captured + "' 2>&1 </dev/null";
    if (std::system(cmd.c_str()) == -1)
        return std::nullopt;
    return ReadFile(captured);
}

// On a terminal fit --ci shows the bootstrap's progress; the batch shows only its own, per station.
TEST_F(CliBatch, OnATerminalOnlyTheBatchProgressShows) {
    const std::vector<std::string> ci = {"--ci", "0.9", "--replicates", "100", "--gens", "5", "--seed", "1"};
    std::vector<std::string> fit = {"fit", dir + "/folder/Ahe.csv"},
                             batch = {"batch", dir + "/long.csv", "--progress"};
    fit.insert(fit.end(), ci.begin(), ci.end());
    batch.insert(batch.end(), ci.begin(), ci.end());
    const std::optional<std::string> single = TerminalStderr(fit), many = TerminalStderr(batch);
    if (!single || !many)
        GTEST_SKIP() << "script(1) is not installed";
    EXPECT_NE(single->find("bootstrap: 100 of 100 replicates"), std::string::npos) << *single;
    EXPECT_EQ(many->find("bootstrap:"), std::string::npos) << *many;
    EXPECT_NE(many->find("8/8 stations"), std::string::npos) << *many;
}

// The CSV gains a lower and an upper column per standard frequency, around Xp; an error row keeps the
// column count. A station too short for its estimate fails with the reason and no interval, the others
// go on; the moment estimate takes the analytic formulas as fit does.
TEST_F(CliBatch, IntervalsInTheCsvAndAStationWithoutAnInterval) {
    std::ofstream(dir + "/long.csv", std::ios::app) << "Zed,2000,100\nZed,2001,120\n";
    const std::string csv = dir + "/out.csv";
    const CliResult r =
        RunCli({"batch", dir + "/long.csv", "--method", "moments", "--ci", "0.8", "--out-csv", csv});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("1 of 9 stations failed"), std::string::npos) << r.Err;
    const std::vector<std::string> rows = CliResult::Lines(ReadFile(csv));
    ASSERT_EQ(rows.size(), kStations.size() + 2);
    const std::vector<std::string> header = SplitFields(rows[0]);
    ASSERT_EQ(header.size(), 10u + 3 * 23 + 1);
    EXPECT_EQ(header[10], "Xp_0.1");
    EXPECT_EQ(header[10 + 23], "lower_0.1");
    EXPECT_EQ(header[10 + 46], "upper_0.1");
    EXPECT_EQ(header[10 + 69 - 1], "upper_99.9");
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const std::vector<std::string> f = SplitFields(rows[k]);
        ASSERT_EQ(f.size(), header.size()) << rows[k];
        if (f[0] == "Zed") {
            EXPECT_NE(f.back().find("at least 3 values (found 2)"), std::string::npos) << rows[k];
            EXPECT_EQ(f[10 + 23], "") << "no interval printed for a failed station";
            continue;
        }
        EXPECT_EQ(f.back(), "") << rows[k];
        for (std::size_t i = 0; i < 23; ++i) {
            const double xp = std::stod(f[10 + i]), lo = std::stod(f[10 + 23 + i]),
                         hi = std::stod(f[10 + 46 + i]);
            EXPECT_LT(lo, xp) << header[10 + i] << " of " << f[0];
            EXPECT_LT(xp, hi) << header[10 + i] << " of " << f[0];
        }
    }
    const CliResult json = RunCli({"batch", dir + "/long.csv", "--method", "moments", "--ci", "0.8"});
    const std::vector<std::string> lines = json.OutLines();
    ASSERT_EQ(lines.size(), kStations.size() + 1);
    for (const auto& line : lines) {
        const auto j = nlohmann::json::parse(line);
        if (j.at("station") != "Zed") {
            EXPECT_EQ(j.at("ci").at("method"), "analytic") << line;
            continue;
        }
        EXPECT_FALSE(j.contains("design")) << line;
        EXPECT_NE(std::string(j.at("error")).find("at least 3 values (found 2)"), std::string::npos) << line;
    }
}

TEST_F(CliBatch, BadArgumentsAndUnreadableInputExitWith2) {
    std::ofstream(dir + "/header.csv") << "name,year,value\nA,1,2\n";
    std::ofstream(dir + "/surveys.csv") << "station,period,count\nNowhere,100,1\n";
    fs::create_directories(dir + "/empty");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "missing INPUT"},
        {{dir + "/missing.csv"}, "does not exist"},
        {{dir + "/header.csv"}, "expected the header station,label,value"},
        {{dir + "/empty"}, "no .csv files"},
        {{dir + "/long.csv", "--shard", "3/2"}, "--shard"},
        {{dir + "/long.csv", "--shard", "1"}, "expected K/N"},
        {{dir + "/long.csv", "--threads", "0"}, "--threads"},
        {{dir + "/long.csv", "--out", "a", "--out-csv", "b"}, "give one of them"},
        {{dir + "/long.csv", "--surveys", dir + "/surveys.csv"}, "'Nowhere' is not in the input"},
        {{dir + "/long.csv", "--pop", "3"}, "--pop 3: TNSDESolver needs a population of at least 5"},
        {{dir + "/long.csv", "--solver", "TNoSuchSolver"}, "unknown solver"},
        {{dir + "/long.csv", "--bogus"}, "--bogus"},
        {{dir + "/long.csv", "--method", "ml", "--pop", "30"}, "--pop applies to --method optimise only"},
        {{dir + "/long.csv", "--plotting", "nowhere"}, "--plotting"},
        {{dir + "/long.csv", "--out", dir + "/long.csv"}, "would overwrite the input"},
        {{dir + "/folder", "--out-csv", dir + "/folder/all.csv"}, "would overwrite the input"},
        {{dir + "/long.csv", "--replicates", "200"}, "--replicates needs --ci"},
        {{dir + "/long.csv", "--ci", "0.9", "--replicates", "99"}, "at least 100"},
        {{dir + "/long.csv", "--ci", "1.5"}, "between 0 and 1"},
        {{dir + "/long.csv", "--type", "gev", "--method", "moments", "--ci", "0.9"},
         "--ci: there is no analytic standard error for a mltGEV curve"},
        {{dir + "/long.csv", "--ci", "0.9", "--ci-method", "analytic", "--replicates", "200"},
         "--replicates applies to the bootstrap methods only"},
        {{dir + "/long.csv", "--ci", "0.9", "--replicates", "50000000"}, "at most 100000 replicates"},
        {{dir + "/long.csv", "--seed", "18446744073709551616"},
         "--seed: '18446744073709551616' is out of range"},
        {{dir + "/long.csv", "--out", dir + "/no such folder/o.jsonl"}, "--out: cannot create a file beside"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"batch"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 2) << c.message;
        EXPECT_TRUE(r.Out.empty()) << c.message;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    }
    EXPECT_NE(ReadFile(dir + "/long.csv").find("station,label,value\n"), std::string::npos) << "input kept";
}

// A spreadsheet runs a text cell that begins with =, +, -, @, a tab or a carriage return as a formula:
// such names and messages are written after an apostrophe; numbers are left as they are.
TEST_F(CliBatch, TextCellsOfTheCsvCannotBeFormulas) {
    std::ofstream(dir + "/evil.csv") << "station,label,value\n";
    {
        std::ofstream evil(dir + "/evil.csv", std::ios::app);
        for (const char* name : {"\"=HYPERLINK(\"\"http://x\"\")\"", "+1", "@SUM(A1)", "-2", "Plain"})
            for (int i = 0; i < 12; ++i)
                evil << name << "," << 1990 + i << "," << StationValues(i % 3)[std::size_t(i)] << "\n";
    }
    const std::string out = dir + "/evil-out.csv";
    const CliResult r = RunCli({"batch", dir + "/evil.csv", "--method", "lmoments", "--out-csv", out});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream lines(ReadFile(out));
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        const auto fields = SplitFields(line);
        rows[fields[0]] = fields;
    }
    for (const char* cell : {"'=HYPERLINK(\"http://x\")", "'+1", "'@SUM(A1)", "'-2", "Plain"}) {
        ASSERT_EQ(rows.count(cell), 1u) << cell;
        EXPECT_GT(std::stod(rows[cell][5]), 0) << "Ex stays a number";
    }
}

// --out and --out-csv are put in place only when the batch is complete: a full disk or an
// interruption leaves the previous file as it was, no temporary file behind, and says so.
TEST_F(CliBatch, AFailedOrInterruptedOutputLeavesThePreviousFile) {
    auto leftovers = [](const std::string& folder) {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder))
            n += e.path().filename().string().find(".tmp") != std::string::npos;
        return n;
    };
    const std::string previous = "{\"station\":\"old\"}\n";
    std::ofstream many(dir + "/many.csv");
    many << "station,label,value\n";
    for (int k = 0; k < 40; ++k)
        for (int i = 0; i < 20; ++i)
            many << "S" << k << "," << 1990 + i << "," << StationValues(k)[std::size_t(i)] << "\n";
    many.close();
    // Interrupted: SIGTERM once the new file exists beside the target.
    std::ofstream(dir + "/o.jsonl") << previous;
    const std::string err = dir + "/term.err";
    std::ofstream(dir + "/term.sh")
        << "'" TARN_BIN_DIR
           "/tarn-cli' batch \"$1/many.csv\" --ci 0.9 --threads 1 --out \"$1/o.jsonl\" 2>\"$1/term.err\" &\n"
           "pid=$!\n"
           "for i in $(seq 1 600); do ls -a \"$1\" | grep -q '^[.]o[.]jsonl[.]tmp' && break; sleep 0.05; "
           "done\n"
           "kill -TERM $pid\n"
           "wait $pid\n"
           "echo $? >\"$1/term.status\"\n";
    ASSERT_EQ(std::system(("bash '" + dir + "/term.sh' '" + dir + "'").c_str()), 0);
    EXPECT_EQ(ReadFile(dir + "/term.status"), "143\n"); // ended by SIGTERM
    EXPECT_EQ(ReadFile(dir + "/o.jsonl"), previous);
    EXPECT_EQ(leftovers(dir), 0u);
    EXPECT_NE(ReadFile(err).find("interrupted; the previous"), std::string::npos) << ReadFile(err);

    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system for a full disk needs the superuser";
    }
    // A full disk: a 64 KiB file system holding the previous output, and forty stations whose lines
    // (with intervals) take more than that.
    const std::string small = dir + "/small";
    fs::create_directories(small);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + small + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
    std::ofstream(small + "/o.jsonl") << previous;
    const CliResult full = RunCli(
        {"batch", dir + "/many.csv", "--method", "moments", "--ci", "0.9", "--out", small + "/o.jsonl"});
    const std::string kept = ReadFile(small + "/o.jsonl");
    const std::size_t temps = leftovers(small);
    std::system(("umount '" + small + "'").c_str());
    EXPECT_EQ(full.Status, 1);
    EXPECT_NE(full.Err.find("No space left on device"), std::string::npos) << full.Err;
    EXPECT_NE(full.Err.find("is left as it was"), std::string::npos) << full.Err;
    EXPECT_EQ(kept, previous);
    EXPECT_EQ(temps, 0u);
}

} // namespace
} // namespace tarn::testing_cli
