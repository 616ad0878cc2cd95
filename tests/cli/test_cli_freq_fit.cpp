// The contract of `tarn-cli freq` and `tarn-cli fit`: the input forms through freq's library, outputs,
// errors and exit statuses on the built program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "CliLibrary.h"
#include "CliRun.h"
#include "cli/Fit.h"
#include "cli/Freq.h"

namespace {

struct CliRun {
    int status = -1;
    std::string out, err;
};

// Runs tarn-cli through the shared runner; the arguments are one line split at blanks (no argument
// here holds one).
CliRun Cli(const std::string& args) {
    const tarn::testing_cli::CliResult r = tarn::testing_cli::RunCliWords(args);
    return {r.Status, r.Out, r.Err};
}

std::string Example(const char* name) {
    return std::string(TARN_SOURCE_DIR) + "/examples/" + name;
}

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
    const double P[] = {1.9608,  3.9216,  14.5969, 25.2723, 35.9477,
                        46.6231, 57.2985, 67.9739, 78.6492, 89.3246};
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
    for (const auto& [k, v] : ordered.items())
        keys.push_back(k);
    // Beside the weight-function Cs, the bias-corrected sample skewness of the unified sample (the
    // reference of make_moment_reference.py).
    EXPECT_NEAR(j["SampleCs"].get<double>(), 1.917966787, 5e-9);
    EXPECT_NEAR(j["LnSampleCs"].get<double>(), 0.3555971906, 5e-9);
    EXPECT_EQ(j["CsFloored"], false);
    EXPECT_EQ(keys, (std::vector<std::string>{"points", "Ex", "Cv", "Cs", "SampleCs", "CsFloored", "LnEx",
                                              "LnCv", "LnCs", "LnSampleCs"}));

    const CliRun table = Cli("freq " + Example("worked-example.csv") + " --survey 50:2");
    ASSERT_EQ(table.status, 0);
    for (const char* text : {"1991", "1.9608", "89.3246", "458.2", "Ex: 458.2  Cv: 0.379  Cs: 0.83"})
        EXPECT_NE(table.out.find(text), std::string::npos) << text << "\n" << table.out;
}

// A negatively skewed record: freq shows the weight-function floor beside the sample skewness, fit by
// moments keeps the negative skew, by weightfn takes 2·Cv and says so (plain and JSON).
TEST(CliFreqFit, NegativeSkewByMomentsAndTheWeightFunctionFloor) {
    const std::string path = TempFile("negskew.csv", "98\n97\n95\n96\n93\n90\n88\n99\n94\n85\n80\n70\n");
    const CliRun freq = Cli("freq " + path + " --json");
    ASSERT_EQ(freq.status, 0) << freq.err;
    const auto f = nlohmann::json::parse(freq.out);
    EXPECT_EQ(f["CsFloored"], true);
    EXPECT_DOUBLE_EQ(f["Cs"].get<double>(), 2 * f["Cv"].get<double>());
    EXPECT_NEAR(f["SampleCs"].get<double>(), -14.895988682396933 * 0.094726067500260913, 1e-9);
    const CliRun freqTable = Cli("freq " + path);
    EXPECT_NE(freqTable.out.find("weight-function estimate was negative"), std::string::npos)
        << freqTable.out;

    for (const char* type : {"p3", "gev"}) {
        SCOPED_TRACE(type);
        const CliRun moments = Cli("fit " + path + " --type " + type + " --method moments --json");
        ASSERT_EQ(moments.status, 0) << moments.err;
        const auto m = nlohmann::json::parse(moments.out);
        EXPECT_NEAR(m["Cs_Cv"].get<double>(), -14.895988682396933, 1e-9);
        EXPECT_FALSE(m.contains("skew_floored"));
        const CliRun wf = Cli("fit " + path + " --type " + type + " --method weightfn --json");
        ASSERT_EQ(wf.status, 0) << wf.err;
        const auto w = nlohmann::json::parse(wf.out);
        EXPECT_DOUBLE_EQ(w["Cs_Cv"].get<double>(), 2);
        EXPECT_EQ(w["skew_floored"], true);
        const CliRun plain = Cli("fit " + path + " --type " + type + " --method weightfn");
        EXPECT_NE(plain.out.find("note         the weight-function skewness was negative"), std::string::npos)
            << plain.out;
    }
    // A positively skewed record has no floor to report.
    const CliRun worked = Cli("fit " + Example("worked-example.csv") + " --method weightfn --json");
    ASSERT_EQ(worked.status, 0) << worked.err;
    EXPECT_EQ(nlohmann::json::parse(worked.out)["skew_floored"], false);
}

// The input forms through the command's library: its options read the file and the survey groups, the
// run gives the points and statistics.
tarn::cli::FreqResult Freq(const std::string& line) {
    std::vector<std::string> words = {"freq"};
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    tarn::testing_cli::Argv args(words);
    tarn::cli::FreqOptions options = tarn::cli::ParseFreqOptions(args.argc(), args.argv());
    return tarn::cli::RunFreq(options);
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
        {"header and CRLF", TempFile("crlf.csv", "year,flow\r\n2001,5\r\n2002,7\r\n2003,6\r\n"), "", 3,
         "2002", -1},
        {"quoted labels and two groups",
         TempFile("quoted.csv", "\"a\",100\n\"b\",50\n\"c\",20\n\"d\",10\n\"e\",5\n"),
         "--survey 100:1 --survey=40:1", 5, "a", -1},
        {"gumbel", Example("worked-example.csv"), "--type gumbel", 10, "1991", 1.1395471},
        {"normal", Example("worked-example.csv"), "--type mltNormal", 10, "1991", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tarn::cli::FreqResult r = Freq(c.file + " " + c.args);
        const auto& points = r.Frequencies.Points;
        ASSERT_EQ(points.size(), static_cast<std::size_t>(c.values));
        EXPECT_EQ(points[0].Label, c.firstLabel);
        if (c.Cs >= 0) {
            EXPECT_EQ(r.Frequencies.Cs, c.Cs);
        }
    }
    const auto& points =
        Freq(TempFile("q.csv", "a,100\nb,50\nc,20\nd,10\ne,5\n") + " --survey 100:1 --survey 40:1")
            .Frequencies.Points;
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].Group, 1);
    EXPECT_EQ(points[1].Group, 2);
    EXPECT_EQ(points[2].Group, 0);
}

TEST(CliFit, FitsTheWorkedExampleReproduciblyWithASeed) {
    const std::string args = "fit " + Example("worked-example.csv") + " --survey 50:2 --seed 42 --json";
    const CliRun a = Cli(args), b = Cli(args);
    ASSERT_EQ(a.status, 0) << a.err;
    const auto j = nlohmann::ordered_json::parse(a.out);
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "method", "plotting", "criterion", "Ex", "Cv", "Cs_Cv",
                                              "objective", "evaluations", "elapsed_ms", "gof", "design"}));
    EXPECT_EQ(j["method"], "optimise");
    EXPECT_EQ(j["plotting"], "weibull");
    // The objective is the criterion's measure, as the fitting problem computes it.
    EXPECT_EQ(j["gof"]["ols"], j["objective"]);
    EXPECT_EQ(j["type"], "mltP3");
    EXPECT_EQ(j["criterion"], 2);
    EXPECT_EQ(j["evaluations"], 30 + 98 * 60);
    EXPECT_GE(j["Ex"].get<double>(), 250); // the automatic range: the smallest to the largest value
    EXPECT_LE(j["Ex"].get<double>(), 1200);
    EXPECT_GE(j["Cs_Cv"].get<double>(), 2);
    EXPECT_LE(j["Cs_Cv"].get<double>(), 10);
    ASSERT_EQ(j["design"].size(), 23u);
    EXPECT_EQ(j["design"][0]["P"], 0.001);
    EXPECT_EQ(j["design"][22]["P"], 0.999);
    for (int i = 1; i < 23; ++i)
        EXPECT_LT(j["design"][i]["Xp"].get<double>(), j["design"][i - 1]["Xp"].get<double>()) << i;
    const auto b2 = nlohmann::ordered_json::parse(b.out);
    for (const char* k : {"Ex", "Cv", "Cs_Cv", "objective", "evaluations"})
        EXPECT_EQ(j[k], b2[k]) << k;
    EXPECT_LT(j["objective"].get<double>(), 200);

    const CliRun table = Cli("fit " + Example("worked-example.csv") + " --survey 50:2 --seed 42");
    ASSERT_EQ(table.status, 0);
    for (const char* text : {"mltP3", "Ex ", "Cv ", "Cs/Cv ", "objective ", "evaluations  5910", "99.9"})
        EXPECT_NE(table.out.find(text), std::string::npos) << text << "\n" << table.out;
}

// The optimiser's options reach the fit's description and the solver, through the command's library.
tarn::cli::FitRun Fit(const std::string& line) {
    std::vector<std::string> words = {"fit"};
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    tarn::testing_cli::Argv args(words);
    tarn::cli::FitCommandOptions options = tarn::cli::ParseFitOptions(args.argc(), args.argv());
    tarn::cli::FitRun run = tarn::cli::RunFit(options);
    EXPECT_FALSE(run.EndedWith.has_value()) << (run.Messages.empty() ? "" : run.Messages.back());
    return run;
}

TEST(CliFit, OptionsReachTheProblemAndTheSolver) {
    const std::string file = Example("annual-peaks.csv");
    {
        const tarn::cli::FitRun r = Fit(file + " --solver TDESolver --pop 10 --gens 20 --seed 3");
        EXPECT_EQ(r.Description.SolverName, "TDESolver");
        EXPECT_EQ(r.Description.PopulationSize, 10);
        ASSERT_TRUE(r.Fitted.Run.has_value());
        EXPECT_EQ(r.Fitted.Run->Evaluations, 10 + 18 * 20);
    }
    {
        const tarn::cli::FitRun r = Fit(file + " --cv 0.5,0.5 --cs-cv 3,3 --criterion abs --seed 3");
        EXPECT_EQ(r.Fitted.Params.Cv, 0.5);
        EXPECT_EQ(r.Fitted.Params.Cs_Cv, 3);
        EXPECT_EQ(r.Description.Criterion, 1);
    }
    {
        const tarn::cli::FitRun r = Fit(file + " --type logp3 --criterion wls --start 7.4,0.07,3 --seed 3");
        EXPECT_EQ(r.Description.Type, tarn::mltLogP3);
        EXPECT_EQ(r.Description.Criterion, 3);
        EXPECT_NEAR(r.Fitted.Params.Ex, 7.4, 0.3); // the log-space mean of peaks around 1800
        ASSERT_EQ(r.Design.size(), 23u);
        EXPECT_EQ(r.FailedRows, 0);
    }
    // The program prints what the run found.
    const CliRun r = Cli("fit " + file + " --cv 0.5,0.5 --cs-cv 3,3 --criterion abs --seed 3 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["Cv"], 0.5);
    EXPECT_EQ(j["Cs_Cv"], 3);
    EXPECT_EQ(j["criterion"], 1);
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

TEST(CliFreqFit, ComputationFailuresHaveStatus1AndAReason) {
    const std::string zero = TempFile("zero.csv", "a,5\nb,0\nc,3\n");
    struct Case {
        std::string args;
        const char* mentions;
    } cases[] = {
        {"freq " + zero + " --type logp3", "zero.csv:2: the value '0' is not positive"},
        {"fit " + zero + " --type logp3 --seed 1", "zero.csv:2"},
        {"freq " + TempFile("single.csv", "5\n"), "at least two"},
        {"freq " + TempFile("equal.csv", "600\n600\n600\n"), "all 3 values are equal (600)"},
        {"fit " + TempFile("equal2.csv", "600\n600\n600\n") + " --seed 1", "all 3 values are equal"},
        {"freq " + TempFile("huge.csv", "5\n1e308\n7\n"), "too large"},
        // A mean of the logarithms lost in their spread (values around 1): its Cv of ln X would be a
        // number of millions.
        {"freq " + TempFile("aroundone.csv", "0.5\n2\n1.2\n0.8333333\n") + " --type logp3",
         "their coefficient of variation would be meaningless"},
        {"fit " + TempFile("aroundone2.csv", "0.5\n2\n1.2\n0.8333333\n") + " --type logp3",
         "the mean of the logarithms (-1.00000001890255e-08) is more than 1000 times smaller"},
        // A short run over ranges almost wholly beyond the skew a GEV curve takes finds no curve at all.
        {"fit " + Example("annual-peaks.csv") +
             " --type gev --cv 0.5,0.9 --cs-cv 9,1000000 --start 1700,0.6,900000 --gens 1 --pop 10 --elite 2"
             " --seed 1",
         "no admissible mltGEV curve was found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Floating point"), std::string::npos) << r.err;
    }
}

// Awkward input that used to give a plainly wrong result with status 0 is refused with a reason
// naming the line or option.
TEST(CliFreqFit, AwkwardInputIsRefusedNamingWhere) {
    const std::string ex = Example("worked-example.csv");
    const std::string three = TempFile("three.csv", "a,1200\nb,950\nc,600\n");
    struct Case {
        std::string args;
        const char* mentions;
    } cases[] = {
        // Every value surveyed: no ordinary values for the statistics.
        {"freq " + three + " --survey 50:3", "--survey 50:3: the surveyed groups take every value"},
        {"fit " + three + " --survey 50:3 --seed 1", "no ordinary values"},
        // A typo in the first data line is data, not a header.
        {"freq " + TempFile("typo.csv", "1990,6OO\n1991,700\n1992,500\n"),
         "typo.csv:1: '6OO' is not a number"},
        {"freq " + TempFile("big1.csv", "1e999\n5\n7\n"),
         "big1.csv:1: '1e999' is out of the range of numbers"},
        {"freq " + TempFile("inf1.csv", "inf\n5\n7\n"), "inf1.csv:1: 'inf' is not a finite number"},
        {"freq " + TempFile("big2.csv", "1990,1e400\n1991,5\n1992,7\n"), "big2.csv:1:"},
        // Thousands separators split a value into a label and a value: the rows no longer agree.
        {"freq " + TempFile("thousands.csv", "980\n1,200\n2,150\n"),
         "thousands.csv:2: this row has 2 fields but the rows before it (from line 1) have 1"},
        {"freq " + TempFile("thousands2.csv", "1990,980\n1991,\"1,200\"\n"),
         "thousands2.csv:2: '1,200' is not a number (remove the thousands separators)"},
        // A survey period shorter than the record.
        {"freq " + ex + " --survey 5:1",
         "--survey 5:1: the survey period of 5 years is shorter than the record"},
        // Parameters no curve has.
        {"fit " + ex + " --ex -100,-10", "--ex: both bounds must be positive"},
        // A solver refusing its settings is a bad option, named in the user's terms.
        {"fit " + ex + " --solver TTPASolver --elite 0",
         "--elite 0: TTPASolver needs an elite count from 1 to 29"},
        {"fit " + ex + " --solver TTPASolver --pop 6",
         "--elite 10 (the default): TTPASolver needs an elite count"},
        // A mean of the logarithms that is 0 at the 2 decimals of Ex (0.0035 here) gives no Cv of ln X
        // to fit.
        {"fit " + TempFile("nearone.csv", "0.5\n2\n1.2\n0.845\n") + " --type logp3",
         "which is 0 at the 2 decimals"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(CliFreqFit, AwkwardButSoundInputGivesTheSoundResult) {
    // A value of 0: the normal, Gumbel and P-III types need no logarithms; the log statistics are
    // reported missing with the reason, and the fit goes ahead.
    const std::string zero = TempFile("zero0.csv", "a,500\nb,0\nc,300\nd,800\ne,450\n");
    const CliRun freq = Cli("freq " + zero + " --json");
    ASSERT_EQ(freq.status, 0) << freq.err;
    const auto j = nlohmann::json::parse(freq.out);
    EXPECT_EQ(j["Ex"].get<double>(), 410);
    EXPECT_TRUE(j["LnEx"].is_null());
    EXPECT_NE(j["LnUnavailable"].get<std::string>().find("zero0.csv:2"), std::string::npos);
    const CliRun table = Cli("freq " + zero);
    EXPECT_NE(table.out.find("LnEx       -"), std::string::npos) << table.out;
    for (const char* type : {"normal", "gumbel", "p3"}) {
        SCOPED_TRACE(type);
        const CliRun fit = Cli("fit " + zero + " --type " + type + " --seed 2 --json");
        ASSERT_EQ(fit.status, 0) << fit.err;
        EXPECT_GT(nlohmann::json::parse(fit.out)["Ex"].get<double>(), 0);
    }

    // A skew of exactly 0 prints as 0, never -0.
    const CliRun sym = Cli("freq " + TempFile("sym.csv", "9\n10\n11\n"));
    ASSERT_EQ(sym.status, 0) << sym.err;
    EXPECT_NE(sym.out.find("\nCs         0\n"), std::string::npos) << sym.out;
    EXPECT_NE(sym.out.find("\nSampleCs   0\n"), std::string::npos) << sym.out;
    EXPECT_NE(sym.out.find("Cs: 0\n"), std::string::npos) << sym.out;

    // Labels holding commas are quoted; a header is a first line without any number in it.
    const CliRun quoted = Cli(
        "freq " + TempFile("commas.csv", "station,peak\n\"Xiaba, upper\",600\n\"B\",\"700\"\n") + " --json");
    ASSERT_EQ(quoted.status, 0) << quoted.err;
    const auto q = nlohmann::json::parse(quoted.out);
    ASSERT_EQ(q["points"].size(), 2u);
    EXPECT_EQ(q["points"][1]["label"], "Xiaba, upper");

    // A spreadsheet's CSV in the Chinese legacy encoding keeps its Chinese labels (甲 乙 丙 in GB18030),
    // in the JSON output and in the document a fit writes.
    const std::string gb =
        TempFile("gb.csv", "\xC4\xEA\xB7\xDD,\xBA\xE9\xB7\xE5\n\xBC\xD7,600\n\xD2\xD2,950\n\xB1\xFB,1200\n");
    const CliRun g = Cli("freq " + gb + " --json");
    ASSERT_EQ(g.status, 0) << g.err;
    const auto gj = nlohmann::json::parse(g.out);
    EXPECT_EQ(gj["points"][0]["label"], "丙");
    EXPECT_EQ(gj["points"][2]["label"], "甲");
    const std::string doc = tarn::testing_cli::ProcessTempPath("gb.hfrq");
    ASSERT_EQ(Cli("fit " + gb + " --seed 1 --out " + doc).status, 0);
    const CliRun shown = Cli("show " + doc);
    EXPECT_NE(shown.out.find("丙"), std::string::npos) << shown.out;
    // Bytes that are neither UTF-8 nor GB18030 are refused, never aborting the program.
    const CliRun junk = Cli("freq " + TempFile("junk.csv", "a,5\n\xFF\xFF\xFF,6\nc,7\n") + " --json");
    EXPECT_EQ(junk.status, 2);
    EXPECT_NE(junk.err.find("neither UTF-8 nor GB18030"), std::string::npos) << junk.err;
}

TEST(CliFreq, DebugSendsTheTraceLinesToStderrAndChangesNothingElse) {
    const std::string args = "freq " + Example("worked-example.csv") + " --survey 50:2";
    const CliRun plain = Cli(args), debug = Cli(args + " --debug");
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(debug.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(debug.out, plain.out);
    for (const char* line : {"Debug[_surveySeries[1]:{year:50,count:2}]", "Debug[Ex:458.2000]"})
        EXPECT_NE(debug.err.find(line), std::string::npos) << line << "\n" << debug.err;
}

// GEV, GLO and LN3 take a skew of either sign: a negatively skewed series (the example peaks mirrored)
// fits with a negative Cs/Cv under the default range and under a negative range of the user's, which
// the types searched by the magnitude of Cs/Cv still refuse.
TEST(CliFit, ShapeCurvesFitNegativeSkews) {
    std::ifstream in(Example("annual-peaks.csv"));
    std::string line, mirrored;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        const auto comma = line.find(',');
        if (comma != std::string::npos)
            mirrored +=
                line.substr(0, comma) + "," + std::to_string(6000 - std::stod(line.substr(comma + 1))) + "\n";
    }
    const std::string file = TempFile("mirrored_peaks.csv", mirrored);
    for (const char* type : {"gev", "glo", "ln3"}) {
        for (const std::string range : {"", " --cs-cv -8,-0.5"}) {
            SCOPED_TRACE(std::string(type) + range);
            const CliRun r = Cli("fit " + file + " --type " + type + range + " --seed 2 --json");
            ASSERT_EQ(r.status, 0) << r.err;
            const auto j = nlohmann::json::parse(r.out);
            EXPECT_LT(j["Cs_Cv"].get<double>(), 0);
            EXPECT_GE(j["Cs_Cv"].get<double>(), range.empty() ? -10 : -8);
        }
    }
    const CliRun p3 = Cli("fit " + file + " --type p3 --cs-cv -8,-0.5 --seed 2");
    EXPECT_EQ(p3.status, 2);
    EXPECT_NE(p3.err.find("--cs-cv: both bounds must be positive"), std::string::npos) << p3.err;
}

TEST(CliFit, LogPearsonOfValuesBelowOneFitsAsInOtherUnits) {
    // The same floods in two units: the logarithms shift by ln 10000, and the mean of the values below
    // 1 is negative, so is their Cv of ln X. Both fits must describe the same curve. (The Cs/Cv range
    // is wide: a bound on Cs/Cv is a bound on Cs relative to the Cv of ln X, which depends on the units,
    // so a binding bound of 2 allows different skews in the two units.)
    std::ifstream in(Example("annual-peaks.csv"));
    std::string line, big, small;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        const auto comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        const double v = std::stod(line.substr(comma + 1));
        big += line.substr(0, comma) + "," + std::to_string(v) + "\n";
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10g", v / 10000);
        small += line.substr(0, comma) + "," + buf + "\n";
    }
    auto fit = [](const std::string& file) {
        const CliRun r = Cli("fit " + file + " --type logp3 --cs-cv 0.01,20 --seed 5 --json");
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    };
    const auto a = fit(TempFile("peaks_m3s.csv", big));
    const auto b = fit(TempFile("peaks_small.csv", small));
    EXPECT_GT(a["Cv"].get<double>(), 0);
    EXPECT_LT(b["Ex"].get<double>(), 0);
    EXPECT_LT(b["Cv"].get<double>(), 0);
    for (std::size_t i = 0; i < a["design"].size(); ++i) {
        const double xa = a["design"][i]["Xp"].get<double>(), xb = b["design"][i]["Xp"].get<double>() * 10000;
        EXPECT_NEAR(xb / xa, 1.0, 0.02) << "P = " << a["design"][i]["P"];
    }
    // The rarest value lies above the 1 % value: not a flat, inverted curve.
    EXPECT_GT(b["design"][0]["Xp"].get<double>(), b["design"][2]["Xp"].get<double>());
}

} // namespace
