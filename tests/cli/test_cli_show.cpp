// tarn-cli show: a document read as the desktop program opens it (through the command's library and
// as a program), in text and as the version-3 payload; documents that cannot be opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliLibrary.h"
#include "cli/CliRun.h"
#include "cli/Show.h"
#include "document/FitDocument.h"
#include "document/JsonText.h"
#include "document/ResultDocument.h"
#include "document/ZlibStream.h"

using namespace tarn;
using tarn::testing_cli::Argv;
using tarn::testing_cli::CliResult;
using tarn::testing_cli::RunCli;
using json = nlohmann::ordered_json;

namespace {

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "/tarn_show_" + std::to_string(::getpid()) + "_" + name;
}

void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A version-1 document as the first releases wrote it: no groups, no statistics, curves named by
// their Pearson III class.
const char* const Version1 =
    R"({"version":1,"title":{"caption":"\u65e7\u7248\u6210\u679c","fontcolor":255},"series":[
  {"class":"TSourcePointSeries","title":"\u5b9e\u6d4b","color":32768,"name":"SourceSeries2",
   "PValues":[0.25,0.5],"YValues":[900,400.5],"WValues":[1,2],"Labels":["1950\u5e74","1951"],"Groups":[1,1]},
  {"class":"TP3MatchLineSeries","title":"fit","color":-16777208,"name":"","Ex":650,"Cv":0.5,"Cs_Cv":2.5,
   "RefSourcePointSeries":1}]})";

} // namespace

TEST(CliShow, PrintsTitleSeriesPointsAndCurvesOfAnOldDocument) {
    const std::string file = TempPath("v1.hfrq");
    WriteBytes(file, ZCompress(Version1));
    // Through the command's library: the document opened as the window opens it, then printed.
    Argv args({"show", file});
    const cli::ShowOptions options = cli::ParseShowOptions(args.argc(), args.argv());
    const cli::ShowResult shown = cli::RunShow(options);
    ASSERT_EQ(shown.Open.Status, TOpenStatus::Opened) << shown.Open.Reason;
    EXPECT_TRUE(shown.Open.Skipped.empty());
    EXPECT_EQ(shown.Content->SeriesCount(), 3u); // the axis-label series and the two of the document
    std::ostringstream out;
    cli::PrintShow(options, shown, out);
    const auto lines = CliResult::Lines(out.str());
    const std::vector<std::string> expected = {
        "title: \"旧版成果\" (font colour #FF0000)",
        "series: 2",
        "[1] points \"实测\"  name SourceSeries2  colour #008000  2 points",
        "  Ex 0  Cv 0  Cs 0  LnEx 0  LnCv 0  LnCs 0",
        "      #                  P              value     weight  group  label",
        "      1               0.25                900          1      0  1950年",
        "      2                0.5              400.5          2      0  1951",
        "[2] curve \"fit\"  colour system colour 8",
        "  type mltP3  Ex 650  Cv 0.5  Cs/Cv 2.5",
        "  refers to [1] \"实测\"",
    };
    EXPECT_EQ(lines, expected) << out.str();
    // The program prints the same, and nothing on stderr.
    const CliResult r = RunCli({"show", file});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, out.str());
}

TEST(CliShow, JsonIsTheVersionThreeTextSavingWouldWrite) {
    const std::string file = TempPath("v1j.hfrq");
    WriteBytes(file, ZCompress(Version1));
    const CliResult r = RunCli({"show", "--json", file});
    ASSERT_EQ(r.Status, 0) << r.Err;
    TTarnChartContent c;
    ASSERT_EQ(OpenFile(c, file).Status, TOpenStatus::Opened);
    EXPECT_EQ(r.Out, WriteJsonText(BuildDocument(c)) + "\n");
    const json payload = json::parse(r.Out);
    EXPECT_EQ(payload["version"], 3);
    EXPECT_EQ(payload["series"][1]["class"], "TCustomMatchLineSeries");
    EXPECT_EQ(payload["series"][1]["RefSourcePointSeries"], 1);
    for (unsigned char ch : r.Out)
        ASSERT_LT(ch, 0x80u);
}

TEST(CliShow, DocumentsThatCannotBeOpenedGiveTheWarningAndStatusOne) {
    const std::string broken = TempPath("broken.hfrq");
    WriteBytes(broken, "this is not a document");
    const std::string damaged = TempPath("damaged.hfrq");
    WriteBytes(damaged, ZCompress(R"({"version":3,"title":{},"series":[{"class":"TSourcePointSeries",
        "PValues":[1.5],"YValues":[10],"WValues":[1],"Labels":["a"],"Groups":[0]}]})"));
    for (const std::string& file : {broken, damaged, TempPath("missing.hfrq")}) {
        const CliResult r = RunCli({"show", file});
        EXPECT_EQ(r.Status, 1) << file;
        EXPECT_EQ(r.Out, "");
        ASSERT_FALSE(r.ErrLines().empty());
        EXPECT_EQ(r.ErrLines()[0], "无法打开文件\"" + file + "\"，可能文件已损坏或者文件版本不兼容。");
    }
    const std::string future = TempPath("v9.hfrq");
    WriteBytes(future, ZCompress(R"({"version":9,"title":{},"series":[]})"));
    const CliResult r = RunCli({"show", future});
    EXPECT_EQ(r.Status, 1);
    EXPECT_TRUE(Contains(r.Err, "version")) << r.Err;
}

TEST(CliShow, ACurveTheKernelsRefuseIsLeftOutAndNamedTheRestIsShown) {
    const std::string file = TempPath("badcurve.hfrq");
    WriteBytes(file, ZCompress(R"({"version":3,"title":{"caption":"mixed"},"series":[
        {"class":"TSourcePointSeries","title":"peaks","PValues":[0.2,0.5],"YValues":[900,500],"WValues":[1,1],
         "Labels":["a","b"],"Groups":[0,0]},
        {"class":"TCustomMatchLineSeries","title":"bad","MatchLineType":"mltLogNormal","Ex":-5,"Cv":0.5,"Cs_Cv":2,
         "RefSourcePointSeries":1}]})"));
    const CliResult r = RunCli({"show", file});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Contains(r.Out, "peaks")) << r.Out;
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.Err;
    EXPECT_TRUE(
        Contains(r.Err, "curve [2] \"bad\" (mltLogNormal) left out: Ex = -5: the mean must be positive"))
        << r.Err;
}

TEST(CliShow, BadArgumentsGiveStatusTwo) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"show"}, {"show", "a.hfrq", "--xml"}, {"show", "--json"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 2) << args.size();
        EXPECT_TRUE(Contains(r.Err, "usage: tarn-cli show")) << r.Err;
    }
    EXPECT_EQ(RunCli({"show", "--help"}).Status, 0);
}

TEST(CliShow, ReadsBackTheDocumentOfAFinishedFit) {
    const std::string file = TempPath("fit.hfrq");
    TSourceSeries source;
    source.Title = "站原始数据系列";
    source.Observed.Values = {{1200, "1991"}, {950, "1993"}, {600, "1990"}};
    SaveFitDocument(file, source, mltP3, 916.67, 0.33, 2.5);
    const CliResult r = RunCli({"show", file});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Contains(r.Out, "[1] points \"站原始数据系列\"")) << r.Out;
    EXPECT_TRUE(
        Contains(r.Out, "  type mltP3  Ex 916.67  Cv 0.33  Cs/Cv 2.5\n  refers to [1] \"站原始数据系列\""))
        << r.Out;
    EXPECT_TRUE(Contains(r.Out, "[2] curve \"Ex:916.67;Cv:0.33;Cs/Cv:2.50\"")) << r.Out;
}

// The whole path a user takes: fit a series from the command line, keep the result, read it back.
TEST(CliShow, FitOutWritesADocumentThatShowReadsBack) {
    const std::string file = TempPath("fitted.hfrq");
    const std::string csv = std::string(TARN_SOURCE_DIR) + "/examples/worked-example.csv";
    const CliResult fit = RunCli({"fit", csv, "--survey", "50:2", "--seed", "42", "--json", "--out", file});
    ASSERT_EQ(fit.Status, 0) << fit.Err;
    const json fitted = json::parse(fit.Out);

    const CliResult shown = RunCli({"show", "--json", file});
    ASSERT_EQ(shown.Status, 0) << shown.Err;
    const json doc = json::parse(shown.Out);
    ASSERT_EQ(doc["series"].size(), 2u);
    const json& points = doc["series"][0];
    const json& curve = doc["series"][1];
    EXPECT_EQ(points["class"], "TSourcePointSeries");
    EXPECT_EQ(points["title"], "worked-example");
    ASSERT_EQ(points["YValues"].size(), 10u);
    EXPECT_EQ(points["YValues"][0], 1200); // sorted, largest first
    EXPECT_EQ(points["Labels"][0], "1991");
    EXPECT_EQ(points["Groups"][0], 1); // the surveyed group
    EXPECT_EQ(points["Groups"][2], 0);
    EXPECT_NEAR(points["PValues"][0].get<double>(), 0.019608, 1e-6);
    EXPECT_NEAR(points["Ex"].get<double>(), 458.2, 1e-9);
    EXPECT_EQ(curve["class"], "TCustomMatchLineSeries");
    EXPECT_EQ(curve["MatchLineType"], "mltP3");
    EXPECT_EQ(curve["RefSourcePointSeries"], 1);
    EXPECT_EQ(curve["color"], points["color"]);
    // The document keeps the fitted parameters to the 15 digits of its text.
    for (const char* key : {"Ex", "Cv", "Cs_Cv"})
        EXPECT_NEAR(curve[key].get<double>(), fitted[key].get<double>(),
                    std::abs(fitted[key].get<double>()) * 1e-14)
            << key;

    const CliResult text = RunCli({"show", file});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_TRUE(Contains(text.Out, "  refers to [1] \"worked-example\"")) << text.Out;
}

// The document of a fit keeps the series as tarn-cli read it where the points do not give it: the order
// of the file (the example runs by year, the points by value), the survey periods, a low-outlier
// threshold. Its points are the empirical frequencies 'tarn-cli freq' gives for the same series.
TEST(CliShow, FitOutKeepsTheSeriesAsRead) {
    const std::string csv = std::string(TARN_SOURCE_DIR) + "/examples/worked-example.csv";
    struct Row {
        const char* why;
        std::vector<std::string> series; // the options that describe the series
        std::vector<std::string> fit;    // and those of the fit
        const char* keys;
    } rows[] = {
        {"values only", {}, {"--method", "moments"}, R"({"Rows":[2,4,1,3,5,6,7,8,9,10]})"},
        {"a surveyed group",
         {"--survey", "50:2:900"},
         {"--method", "moments"},
         R"({"Thresholds":[900],"Rows":[2,4,1,3,5,6,7,8,9,10],"SurveyPeriods":[50]})"},
        {"Hazen and independent samples",
         {"--survey", "50:2", "--plotting", "hazen", "--sample", "independent"},
         {"--seed", "1", "--gens", "5"},
         R"({"Rows":[2,4,1,3,5,6,7,8,9,10],"SurveyPeriods":[50]})"},
        {"a low-outlier threshold",
         {},
         {"--method", "ema", "--low-outliers", "320"},
         R"({"Rows":[2,4,1,3,5,6,7,8,9,10],"LowThreshold":320})"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const std::string file = TempPath("kept.hfrq");
        std::vector<std::string> args = {"fit", csv, "--json", "--out", file};
        args.insert(args.end(), r.series.begin(), r.series.end());
        args.insert(args.end(), r.fit.begin(), r.fit.end());
        const CliResult fit = RunCli(args);
        ASSERT_EQ(fit.Status, 0) << fit.Err;
        const CliResult shown = RunCli({"show", "--json", file});
        ASSERT_EQ(shown.Status, 0) << shown.Err;
        const json points = json::parse(shown.Out)["series"][0];
        json kept = json::object();
        for (const char* key : {"Thresholds", "Rows", "SurveyPeriods", "LowThreshold"})
            if (points.contains(key))
                kept[key] = points[key];
        EXPECT_EQ(kept, json::parse(r.keys));

        std::vector<std::string> freqArgs = {"freq", csv, "--json"};
        freqArgs.insert(freqArgs.end(), r.series.begin(), r.series.end());
        const CliResult freq = RunCli(freqArgs);
        ASSERT_EQ(freq.Status, 0) << freq.Err;
        const json expected = json::parse(freq.Out)["points"];
        ASSERT_EQ(points["PValues"].size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(points["YValues"][i].get<double>(), expected[i]["value"].get<double>());
            EXPECT_EQ(points["Labels"][i], expected[i]["label"]);
            EXPECT_EQ(points["Groups"][i], expected[i]["group"]);
            // The document keeps 15 digits.
            EXPECT_NEAR(points["PValues"][i].get<double>(), expected[i]["P"].get<double>(), 1e-15);
        }
    }
}

TEST(CliShow, FitOutIntoAFolderThatDoesNotExistFailsWithStatusOne) {
    const std::string csv = std::string(TARN_SOURCE_DIR) + "/examples/worked-example.csv";
    const CliResult fit =
        RunCli({"fit", csv, "--seed", "1", "--gens", "5", "--out", TempPath("no/such/folder.hfrq")});
    EXPECT_EQ(fit.Status, 1);
    EXPECT_TRUE(Contains(fit.Err, "--out")) << fit.Err;
}

TEST(CliShow, FitOutNeverReplacesTheInputAndNeedsAName) {
    const std::string csv = TempPath("series.csv");
    std::filesystem::copy_file(std::string(TARN_SOURCE_DIR) + "/examples/worked-example.csv", csv,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string link = TempPath("series-link.csv");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(csv, link);
    const std::string before = testing_cli::ReadFile(csv);
    for (const std::string& out : {csv, link}) {
        const CliResult r = RunCli({"fit", csv, "--gens", "5", "--seed", "1", "--out", out});
        EXPECT_EQ(r.Status, 2) << out;
        EXPECT_EQ(r.Out, "");
        EXPECT_TRUE(Contains(r.Err, "--out: \"" + out + "\" is the input file")) << r.Err;
        EXPECT_EQ(testing_cli::ReadFile(csv), before);
    }
    const CliResult empty = RunCli({"fit", csv, "--gens", "5", "--seed", "1", "--out", ""});
    EXPECT_EQ(empty.Status, 2);
    EXPECT_EQ(empty.Out, "");
    EXPECT_TRUE(Contains(empty.Err, "--out: no file name given")) << empty.Err;
}

// Text in a document reaches the terminal escaped: a title must not clear the screen, and a NUL in
// it must not end it early.
TEST(CliShow, ControlCharactersOfTheDocumentArePrintedEscaped) {
    const std::string file = TempPath("escapes.hfrq");
    WriteBytes(file, ZCompress(R"({"version":3,"title":{"caption":"A\u001b[2J\u0000B \"q\" \\"},"series":[
      {"class":"TSourcePointSeries","title":"s\r\n","color":255,
       "PValues":[0.5],"YValues":[10],"WValues":[1],"Labels":["\u009b31m\u202e"],"Groups":[0]}]})"));
    const CliResult r = RunCli({"show", file});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto lines = r.OutLines();
    ASSERT_EQ(lines.size(), 6u) << r.Out;
    EXPECT_EQ(lines[0], R"(title: "A\x1b[2J\x00B \"q\" \\" (font colour #000000))");
    EXPECT_EQ(lines[2], R"([1] points "s\r\n"  name SourceSeries2  colour #FF0000  1 point)");
    EXPECT_EQ(lines[5],
              R"(      1                0.5                 10          1      0  \u009b31m\u202e)");
}

// Hang guards (the tests' CTest TIMEOUT of five minutes): files of a few kilobytes that froze the
// reader (two million entries took over ten minutes in quadratic time) or exhausted its memory.
// Entries that are not series are skipped; two million of them (6 MB of text) would take twenty times
// their text in memory and are refused by the reader's memory bound instead.
TEST(CliShow, HostileDocumentsAreReadOrRefusedInBoundedTime) {
    auto emptyEntries = [](int n) {
        std::string text = R"({"version":3,"title":{},"series":[)";
        for (int i = 0; i < n; ++i)
            text += i ? ",{}" : "{}";
        return text + "]}";
    };
    const std::string many = TempPath("many.hfrq");
    WriteBytes(many, ZCompress(emptyEntries(200000)));
    const CliResult r = RunCli({"show", many});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Contains(r.Out, "series: 0")) << r.Out;
    const std::string tooMany = TempPath("toomany.hfrq");
    WriteBytes(tooMany, ZCompress(emptyEntries(2000000)));
    const CliResult heavy = RunCli({"show", tooMany});
    EXPECT_EQ(heavy.Status, 1);
    EXPECT_EQ(heavy.Out, "");
    EXPECT_TRUE(Contains(heavy.Err, "MiB in memory")) << heavy.Err;

    const std::string bomb = TempPath("bomb.hfrq");
    WriteBytes(bomb, ZCompress(R"({"version":3,"title":{"caption":")" +
                               std::string(std::size_t(200) << 20, 'x') + R"("},"series":[]})"));
    const CliResult refused = RunCli({"show", bomb});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Out, "");
    EXPECT_TRUE(Contains(refused.Err, "larger than 128 MiB")) << refused.Err;
}
