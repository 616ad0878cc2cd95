// tarn-cli fit --landscape: the grid of the fit's criterion as CSV for scripts, its shape and header,
// at the fitted Ex or profiled over Ex, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"

namespace {

using tarn::testing_cli::CliResult;
using tarn::testing_cli::ProcessTempPath;
using tarn::testing_cli::ReadFile;
using tarn::testing_cli::RunCli;

const std::string kExample = std::string(TARN_SOURCE_DIR) + "/examples/worked-example.csv";

struct TGridRow {
    double Cv, Cs_Cv, Ex;
    std::optional<double> Criterion;
};

// The CSV's lines after the header, each split at its commas; fails the test on a line that is not
// four fields of numbers (the last one may be empty).
std::vector<TGridRow> ReadGrid(const std::string& text, std::string& header) {
    std::vector<TGridRow> rows;
    std::istringstream in(text);
    std::getline(in, header);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, ',');)
            fields.push_back(f);
        if (!line.empty() && line.back() == ',')
            fields.emplace_back();
        EXPECT_EQ(fields.size(), 4u) << line;
        if (fields.size() != 4)
            break;
        rows.push_back({std::stod(fields[0]), std::stod(fields[1]), std::stod(fields[2]),
                        fields[3].empty() ? std::nullopt : std::optional<double>(std::stod(fields[3]))});
    }
    return rows;
}

TEST(CliLandscape, TheGridAtTheFittedExHasItsHeaderShapeAndHollow) {
    const std::string grid = ProcessTempPath("landscape.csv");
    const CliResult r =
        RunCli({"fit", kExample, "--survey", "50:2", "--seed", "42", "--json", "--landscape", grid});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto fit = nlohmann::ordered_json::parse(r.Out); // the landscape adds nothing to the output
    std::string header;
    const std::vector<TGridRow> rows = ReadGrid(ReadFile(grid), header);
    EXPECT_EQ(header, "cv,cs_cv,ex,criterion");
    ASSERT_EQ(rows.size(), 41u * 41u);
    // Cv runs fastest: 41 values of Cv at each Cs/Cv, the same 41 every time, both rising.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].Cs_Cv, rows[k - k % 41].Cs_Cv) << k;
        EXPECT_EQ(rows[k].Cv, rows[k % 41].Cv) << k;
        EXPECT_EQ(rows[k].Ex, std::round(fit["Ex"].get<double>() * 100) / 100) << "the fitted Ex, " << k;
        if (k % 41) {
            EXPECT_GT(rows[k].Cv, rows[k - 1].Cv) << k;
        }
        if (k >= 41) {
            EXPECT_GT(rows[k].Cs_Cv, rows[k - 41].Cs_Cv) << k;
        }
    }
    EXPECT_NEAR(rows.front().Cv, fit["Cv"].get<double>() / 3, 0.001);
    EXPECT_NEAR(rows.back().Cv, fit["Cv"].get<double>() * 2, 0.001);
    EXPECT_NEAR(rows.front().Cs_Cv, fit["Cs_Cv"].get<double>() - 3, 0.01);
    EXPECT_NEAR(rows.back().Cs_Cv, fit["Cs_Cv"].get<double>() + 3, 0.01);
    // The least criterion lies next to the fitted curve and is not below the optimiser's objective.
    const TGridRow* least = nullptr;
    for (const TGridRow& row : rows)
        if (row.Criterion && (!least || *row.Criterion < *least->Criterion))
            least = &row;
    ASSERT_NE(least, nullptr);
    EXPECT_NEAR(least->Cv, fit["Cv"].get<double>(), 1.01 * (rows[1].Cv - rows[0].Cv));
    EXPECT_NEAR(least->Cs_Cv, fit["Cs_Cv"].get<double>(), 1.01 * (rows[41].Cs_Cv - rows[0].Cs_Cv));
    EXPECT_GE(*least->Criterion, fit["objective"].get<double>() * (1 - 1e-12));
}

TEST(CliLandscape, AnEstimateProfiledOverExNamesEachCellsEx) {
    const std::string grid = ProcessTempPath("landscape-profiled.csv");
    const CliResult r =
        RunCli({"fit", kExample, "--method", "lmoments", "--landscape", grid, "--profile-ex"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::string header;
    const std::vector<TGridRow> rows = ReadGrid(ReadFile(grid), header);
    EXPECT_EQ(header, "cv,cs_cv,ex,criterion");
    ASSERT_EQ(rows.size(), 41u * 41u);
    double lowest = INFINITY, highest = -INFINITY;
    for (const TGridRow& row : rows) {
        lowest = std::min(lowest, row.Ex);
        highest = std::max(highest, row.Ex);
        EXPECT_GE(row.Ex, 250) << "within the range of the values";
        EXPECT_LE(row.Ex, 1200);
    }
    EXPECT_LT(lowest, highest) << "the best Ex moves with Cv and Cs/Cv";
}

TEST(CliLandscape, RefusalsSayWhyAndWriteNothing) {
    const std::string grid = ProcessTempPath("landscape-refused.csv");
    std::remove(grid.c_str());
    const struct {
        std::vector<std::string> Args;
        int Status;
        const char* Says;
    } rows[] = {
        {{"fit", kExample, "--profile-ex"}, 2, "--profile-ex applies to --landscape only"},
        {{"fit", kExample, "--landscape", kExample}, 2, "the grid would replace it"},
        {{"fit", kExample, "--landscape"}, 2, "--landscape"},
        {{"fit", kExample, "--landscape", "/nonexistent-folder/grid.csv"}, 1, "--landscape"},
        {{"fit", kExample, "--profile-ex", "--method", "moments", "--cv", "0.2,0.5", "--landscape", grid},
         2,
         "--cv applies to --method optimise only"},
    };
    for (const auto& row : rows) {
        const CliResult r = RunCli(row.Args);
        EXPECT_EQ(r.Status, row.Status) << row.Says << ": " << r.Err;
        EXPECT_NE(r.Err.find(row.Says), std::string::npos) << r.Err;
    }
    EXPECT_TRUE(ReadFile(grid).empty());
    EXPECT_FALSE(ReadFile(kExample).empty()) << "the series is still there";
}

} // namespace
