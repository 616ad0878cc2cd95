// The contract of `tarn-cli freq` and `tarn-cli fit`: outputs, errors and exit statuses, run on the
// built program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "CliRun.h"

namespace {

struct CliRun {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs tarn-cli with the arguments (already quoted for the shell where needed).
CliRun Cli(const std::string& args) {
    const std::string errPath = tarn::testing_cli::ProcessTempPath("cli_stderr.txt");
    const std::string cmd = std::string(TARN_BIN_DIR) + "/tarn-cli " + args + " 2>" + errPath;
    CliRun r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = Slurp(errPath);
    return r;
}

std::string Example(const char* name) { return std::string(TARN_SOURCE_DIR) + "/examples/" + name; }

std::string TempFile(const char* name, const std::string& text) {
    const std::string path = tarn::testing_cli::ProcessTempPath(name);
    std::ofstream(path) << text;
    return path;
}

TEST(CliFreq, ReproducesTheWorkedExampleWithASurveyedGroup) {
    const CliRun r = Cli("freq " + Example("worked-example.csv") + " --survey 50:2 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["points"].size(), 10u);
    const char* labels[] = {"1991", "1993", "1990", "1992", "1994", "1995", "1996", "1997", "1998", "1999"};
    const double P[] = {1.9608, 3.9216, 14.5969, 25.2723, 35.9477, 46.6231, 57.2985, 67.9739, 78.6492, 89.3246};
    for (int i = 0; i < 10; ++i) {
        const auto& p = j["points"][i];
        EXPECT_EQ(p["rank"], i + 1);
        EXPECT_EQ(p["label"], labels[i]);
        EXPECT_NEAR(p["P"].get<double>() * 100, P[i], 5e-5) << "point " << i;
        EXPECT_EQ(p["group"], i < 2 ? 1 : 0);
    }
    EXPECT_EQ(j["points"][0]["value"], 1200);
    EXPECT_NEAR(j["Ex"].get<double>(), 458.2, 1e-9);
    EXPECT_NEAR(j["Cv"].get<double>(), 0.379288, 5e-7);
    EXPECT_NEAR(j["Cs"].get<double>(), 0.825466, 5e-7);
    EXPECT_NEAR(j["LnEx"].get<double>(), 6.067814, 5e-7);
    EXPECT_NEAR(j["LnCv"].get<double>(), 0.056201, 5e-7);
    EXPECT_NEAR(j["LnCs"].get<double>(), 0.112401, 5e-7);
    std::vector<std::string> keys;
    const auto ordered = nlohmann::ordered_json::parse(r.out);
    for (const auto& [k, v] : ordered.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"points", "Ex", "Cv", "Cs", "LnEx", "LnCv", "LnCs"}));

    const CliRun table = Cli("freq " + Example("worked-example.csv") + " --survey 50:2");
    ASSERT_EQ(table.status, 0);
    for (const char* text : {"1991", "1.9608", "89.3246", "458.2", "Ex: 458.2  Cv: 0.379  Cs: 0.83"})
        EXPECT_NE(table.out.find(text), std::string::npos) << text << "\n" << table.out;
}

TEST(CliFreq, InputForms) {
    struct Case {
        const char* name;
        std::string file;
        std::string args;
        int values;
        const char* firstLabel;
        double Cs;
    } cases[] = {
        {"no header, one column", TempFile("one_col.csv", "5\n7\n6\n\n9\n"), "", 4, "", -1},
        {"header and CRLF", TempFile("crlf.csv", "year,flow\r\n2001,5\r\n2002,7\r\n2003,6\r\n"), "", 3, "2002", -1},
        {"quoted labels and two groups",
         TempFile("quoted.csv", "\"a\",100\n\"b\",50\n\"c\",20\n\"d\",10\n\"e\",5\n"),
         "--survey 100:1 --survey=40:1", 5, "a", -1},
        {"gumbel", Example("worked-example.csv"), "--type gumbel", 10, "1991", 1.1395471},
        {"normal", Example("worked-example.csv"), "--type mltNormal", 10, "1991", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = Cli("freq " + c.file + " " + c.args + " --json");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["points"].size(), static_cast<std::size_t>(c.values));
        EXPECT_EQ(j["points"][0]["label"], c.firstLabel);
        if (c.Cs >= 0) {
            EXPECT_EQ(j["Cs"].get<double>(), c.Cs);
        }
    }
    const CliRun r = Cli("freq " + TempFile("q.csv", "a,100\nb,50\nc,20\nd,10\ne,5\n") + " --survey 100:1 --survey 40:1 --json");
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["points"][0]["group"], 1);
    EXPECT_EQ(j["points"][1]["group"], 2);
    EXPECT_EQ(j["points"][2]["group"], 0);
}

TEST(CliFit, FitsTheWorkedExampleReproduciblyWithASeed) {
    const std::string args = "fit " + Example("worked-example.csv") + " --survey 50:2 --seed 42 --json";
    const CliRun a = Cli(args), b = Cli(args);
    ASSERT_EQ(a.status, 0) << a.err;
    const auto j = nlohmann::ordered_json::parse(a.out);
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "criterion", "Ex", "Cv", "Cs_Cv", "objective", "evaluations",
                                              "elapsed_ms", "design"}));
    EXPECT_EQ(j["type"], "mltP3");
    EXPECT_EQ(j["criterion"], 2);
    EXPECT_EQ(j["evaluations"], 30 + 98 * 60);
    EXPECT_GE(j["Ex"].get<double>(), 250);  // the automatic range: the smallest to the largest value
    EXPECT_LE(j["Ex"].get<double>(), 1200);
    EXPECT_GE(j["Cs_Cv"].get<double>(), 2);
    EXPECT_LE(j["Cs_Cv"].get<double>(), 10);
    ASSERT_EQ(j["design"].size(), 23u);
    EXPECT_EQ(j["design"][0]["P"], 0.001);
    EXPECT_EQ(j["design"][22]["P"], 0.999);
    for (int i = 1; i < 23; ++i)
        EXPECT_LT(j["design"][i]["Xp"].get<double>(), j["design"][i - 1]["Xp"].get<double>()) << i;
    const auto b2 = nlohmann::ordered_json::parse(b.out);
    for (const char* k : {"Ex", "Cv", "Cs_Cv", "objective", "evaluations"}) EXPECT_EQ(j[k], b2[k]) << k;
    EXPECT_LT(j["objective"].get<double>(), 200);

    const CliRun table = Cli("fit " + Example("worked-example.csv") + " --survey 50:2 --seed 42");
    ASSERT_EQ(table.status, 0);
    for (const char* text : {"mltP3", "Ex ", "Cv ", "Cs/Cv ", "objective ", "evaluations  5910", "99.9"})
        EXPECT_NE(table.out.find(text), std::string::npos) << text << "\n" << table.out;
}

TEST(CliFit, OptionsReachTheProblemAndTheSolver) {
    const std::string file = Example("annual-peaks.csv");
    {
        const CliRun r = Cli("fit " + file + " --solver TDESolver --pop 10 --gens 20 --seed 3 --json");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["evaluations"], 10 + 18 * 20);
    }
    {
        const CliRun r = Cli("fit " + file + " --cv 0.5,0.5 --cs-cv 3,3 --criterion abs --seed 3 --json");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["Cv"], 0.5);
        EXPECT_EQ(j["Cs_Cv"], 3);
        EXPECT_EQ(j["criterion"], 1);
    }
    {
        const CliRun r = Cli("fit " + file + " --type logp3 --criterion wls --start 7.4,0.07,3 --seed 3 --json");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["type"], "mltLogP3");
        EXPECT_EQ(j["criterion"], 3);
        EXPECT_NEAR(j["Ex"].get<double>(), 7.4, 0.3);  // the log-space mean of peaks around 1800
    }
}

TEST(CliFreqFit, ErrorsAreOneLineWithStatus2AndNoOutput) {
    const std::string ex = Example("worked-example.csv");
    const std::string bad = TempFile("bad.csv", "year,flow\n2001,5\n2002,x7\n");
    const std::string wide = TempFile("wide.csv", "1,2,3\n");
    struct Case {
        std::string args;
        const char* mentions;
    } cases[] = {
        {"freq", "missing FILE"},
        {"freq /nonexistent/series.csv", "cannot read"},
        {"freq " + bad, "bad.csv:3: 'x7' is not a number"},
        {"freq " + wide, "wide.csv:1"},
        {"freq " + ex + " --survey 1:1", "--survey 1:1"},
        {"freq " + ex + " --survey 50:2 --survey 30:0", "--survey 30:0"},
        {"freq " + ex + " --survey 100:8 --survey 50:3", "--survey 50:3"},
        {"freq " + ex + " --survey 50", "N:A"},
        {"freq " + ex + " --survey 50:two", "--survey '50:two'"},
        {"freq " + ex + " --type p4", "unknown curve type"},
        {"freq " + ex + " --bogus", "--bogus"},
        {"fit " + ex + " --solver TNoSuchSolver", "TNoSuchSolver"},
        {"fit " + ex + " --cv 0,1", "--cv"},
        {"fit " + ex + " --cs-cv 3", "--cs-cv"},
        {"fit " + ex + " --ex 1,x", "--ex"},
        {"fit " + ex + " --pop 4", "at least 5"},
        {"fit " + ex + " --gens 0", "--gens"},
        {"fit " + ex + " --criterion median", "--criterion"},
        {"fit " + ex + " --start 1,2", "--start"},
        {"fit " + ex + " --seed -1", "--seed"},
        {"fit " + ex + " --gens 0 --out " + tarn::testing_cli::ProcessTempPath("never.hfrq"), "--gens"},
        {"fit " + ex + " --out", "--out needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "") << "nothing may be half-written";
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(std::ifstream(tarn::testing_cli::ProcessTempPath("never.hfrq")).good());
}

TEST(CliFreqFit, ComputationFailuresHaveStatus1) {
    const std::string zero = TempFile("zero.csv", "a,5\nb,0\nc,3\n");
    const CliRun freq = Cli("freq " + zero);
    EXPECT_EQ(freq.status, 1);
    EXPECT_EQ(freq.out, "");
    EXPECT_NE(freq.err.find("zero.csv:2"), std::string::npos) << freq.err;
    const CliRun fit = Cli("fit " + zero + " --seed 1");
    EXPECT_EQ(fit.status, 1);
    EXPECT_EQ(fit.out, "");
    const CliRun single = Cli("freq " + TempFile("single.csv", "5\n"));
    EXPECT_EQ(single.status, 1);
    EXPECT_NE(single.err.find("at least two"), std::string::npos) << single.err;
}

} // namespace
