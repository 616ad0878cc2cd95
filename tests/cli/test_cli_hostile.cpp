// What a hostile or careless user can give tarn-cli: sizes that would take the machine's memory or
// time, input that used to give a plainly wrong answer with success, and text that would act on a
// terminal. Each is refused with its status and a reason naming the limit or the line, or answered
// right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRun.h"

namespace tarn::testing_cli {
namespace {

std::string Example(const char* name) {
    return std::string(TARN_SOURCE_DIR) + "/examples/" + name;
}

std::string TempFile(const std::string& name, const std::string& text) {
    const std::string path = ProcessTempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(CliHostile, SizesAndSilentWrongAnswersAreRefusedWithTheReason) {
    const std::string ex = Example("worked-example.csv");
    // A sparse file of 3 GiB takes no room on the disk; it is refused before it is read.
    const std::string huge = TempFile("huge.csv", "600\n");
    std::filesystem::resize_file(huge, std::uintmax_t(3) << 30);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* mentions;
    } cases[] = {
        {{"fit", ex, "--ci", "0.9", "--replicates", "50000000"}, 2, "at most 100000 replicates"},
        {{"fit", ex, "--ci", "0.9", "--replicates", "1000000000"}, 2, "at most 100000 replicates"},
        {{"fit", ex, "--ci", "0.9", "--replicates", "1e9"}, 2, "--replicates: '1e9' is not a whole number"},
        {{"fit", ex, "--ci", "0.9", "--replicates", "99999999999"}, 2, "out of range"},
        {{"freq", ex, "--survey", "100000000:1"}, 2, "the survey period may be at most 100000 years"},
        {{"fit", ex, "--survey", "100000000:1", "--ci", "0.9", "--seed", "1"}, 2, "at most 100000 years"},
        {{"freq", "/dev/zero"}, 2, "/dev/zero:1: the line is longer than 1 MiB"},
        {{"freq", huge}, 2, "is larger than 256 MiB"},
        {{"fit", huge, "--seed", "1"}, 2, "is larger than 256 MiB"},
        {{"batch", huge}, 2, "is larger than 256 MiB"},
        {{"freq", TempFile("thousands.csv", "peak\n1,200\n2,340\n1,050\n")},
         2,
         "thousands.csv:2: the header names one column but this row has 2 fields"},
        {{"fit", TempFile("decimal.csv", "flow\n12,5\n13,1\n9,8\n"), "--seed", "1"},
         2,
         "decimal commas (12,5)"},
        // A mean lost in the spread: its Cv of millions would pass for a statistic.
        {{"freq", TempFile("around0.csv", "-2\n-1\n0\n1\n2.000001\n")},
         1,
         "the values scatter around 0 and their coefficient of variation would be meaningless"},
        {{"fit", TempFile("around0b.csv", "-2\n-1\n0\n1\n2.000001\n"), "--seed", "1"},
         1,
         "would be meaningless"},
        // The mean of -2 ... 2 is 0 or a rounding residue of it: refused either way.
        {{"fit", TempFile("around0c.csv", "-2\n-1.5\n-1\n-0.5\n0\n0.5\n1\n1.5\n2\n"), "--seed", "1"},
         1,
         "the mean of the values"},
        {{"freq", TempFile("negative.csv", "-5\n-3\n-1\n")}, 1, "need a positive mean"},
        {{"compare", TempFile("negative2.csv", "-5\n-3\n-1\n")}, 1, "need a positive mean"},
        {{"fit", ex, "--seed", "18446744073709551616"}, 2, "--seed: '18446744073709551616' is out of range"},
        {{"fit", ex, "--seed", "1e23"}, 2, "--seed: '1e23' is not a whole number"},
        {{"fit", ex, "--seed", "-1"}, 2, "--seed: '-1' is not a whole number"},
        {{"compare", ex, "--seed", "18446744073709551616"}, 2, "is out of range"},
        // A first line that looks like a number is data: a mistake in it is shown, never dropped.
        {{"freq", TempFile("e5.csv", "e5\n600\n700\n")}, 2, "e5.csv:1: 'e5' is not a number"},
        {{"freq", TempFile("minus.csv", "-\n600\n700\n")}, 2, "minus.csv:1: '-' is not a number"},
        {{"freq", TempFile("point.csv", ".\n600\n700\n")}, 2, "point.csv:1: '.' is not a number"},
        {{"freq", TempFile("fullwidth.csv", "１２３\n600\n700\n")},
         2,
         "fullwidth.csv:1: '１２３' is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : ""));
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.Status, c.status) << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find(c.mentions), std::string::npos) << r.Err;
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    }
    std::filesystem::remove(huge);
}

// A caption that merely begins like a number word is a caption: "Inflow" is no "inf".
TEST(CliHostile, HeaderDetectionFollowsTheDocumentedRule) {
    const CliResult r =
        RunCli({"freq", TempFile("inflow.csv", "Inflow,peak\n1990,600\n1991,950\n1992,700\n")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\nEx: 750 "), std::string::npos) << r.Out; // 600, 950 and 700: no row dropped
}

// The bounds are the limits, not below them: the largest seed and the most replicates run.
TEST(CliHostile, TheLimitsThemselvesAreTaken) {
    const std::string ex = Example("worked-example.csv");
    const std::vector<std::vector<std::string>> runs = {
        {"fit", ex, "--seed", "18446744073709551615"},
        {"freq", ex, "--survey", "100000:1"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[2] + " " + args[3]);
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(r.Out.find("Ex"), std::string::npos) << r.Out;
    }
}

// File names and labels reach the terminal escaped, as show's titles do.
TEST(CliHostile, NamesAndLabelsNeverReachTheTerminalRaw) {
    const std::string esc = "\x1b]0;owned\x07";
    const std::string labels = TempFile("labels.csv", "year,peak\n" + esc + ",600\n\x1b[2J,950\n1992,700\n");
    const std::string missing = ProcessTempPath("no" + esc + ".csv");
    const std::vector<std::vector<std::string>> runs = {
        {"freq", labels},
        {"freq", missing},
        {"fit", missing},
        {"compare", missing},
        {"show", ProcessTempPath("no" + esc + ".hfrq")},
        {"freq", labels, "--bogus" + esc},
        {"freq", TempFile("bad" + esc + ".csv", "600\n6OO\n")},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0] + " " + std::to_string(args.size()));
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Out.find('\x1b'), std::string::npos) << r.Out;
        EXPECT_EQ(r.Err.find('\x1b'), std::string::npos) << r.Err;
        EXPECT_NE((r.Out + r.Err).find("\\x1b"), std::string::npos) << r.Out << r.Err;
    }
}

} // namespace
} // namespace tarn::testing_cli
