// The --sample option of freq, fit, compare and batch: the treatment of the surveyed groups in the
// empirical frequencies, its output key, the document key of fit --out, and its refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"

namespace {

using tarn::testing_cli::CliResult;
using tarn::testing_cli::RunCli;
using json = nlohmann::json;

std::string Worked() {
    return std::string(TARN_SOURCE_DIR) + "/examples/worked-example.csv";
}

json Json(const CliResult& r) {
    EXPECT_TRUE(json::accept(r.Out)) << r.Out << r.Err;
    return json::parse(r.Out);
}

// The worked example, 1990-1999 with the floods of 1991 and 1993 the largest of 50 years: independent
// samples plot them at 1/51 and 2/51 and the other eight at 3/11 ... 10/11 of the ten-year record;
// Hirsch-Stedinger puts the threshold at 2/50, the two floods at 2/50 · m/3 and the eight below at
// 2/50 + (48/50) m/9. The statistics are the unified sample's whatever the treatment.
TEST(CliSample, FreqPlotsEachTreatment) {
    const CliResult unified = RunCli({"freq", Worked(), "--survey", "50:2", "--json"});
    ASSERT_EQ(unified.Status, 0) << unified.Err;
    const json u = Json(unified);
    EXPECT_FALSE(u.contains("sample"));
    const CliResult named = RunCli({"freq", Worked(), "--survey", "50:2", "--sample", "Unified", "--json"});
    EXPECT_EQ(named.Out, unified.Out);

    const struct {
        const char* name;
        std::vector<double> P;
    } cases[] = {
        {"independent",
         {1. / 51, 2. / 51, 3. / 11, 4. / 11, 5. / 11, 6. / 11, 7. / 11, 8. / 11, 9. / 11, 10. / 11}},
        {"hirsch-stedinger",
         {0.04 / 3, 0.08 / 3, 0.04 + 0.96 / 9, 0.04 + 0.96 * 2 / 9, 0.04 + 0.96 * 3 / 9, 0.04 + 0.96 * 4 / 9,
          0.04 + 0.96 * 5 / 9, 0.04 + 0.96 * 6 / 9, 0.04 + 0.96 * 7 / 9, 0.04 + 0.96 * 8 / 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = RunCli({"freq", Worked(), "--survey", "50:2", "--sample", c.name, "--json"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        const json j = Json(r);
        EXPECT_EQ(j["sample"], c.name);
        ASSERT_EQ(j["points"].size(), c.P.size());
        for (std::size_t i = 0; i < c.P.size(); ++i) {
            EXPECT_NEAR(j["points"][i]["P"].get<double>(), c.P[i], 1e-15) << "rank " << i + 1;
            EXPECT_EQ(j["points"][i]["value"], u["points"][i]["value"]);
        }
        for (const char* key : {"Ex", "Cv", "Cs", "SampleCs", "LnEx", "LnCv", "LnCs"})
            EXPECT_EQ(j[key], u[key]) << key;
        const CliResult table = RunCli({"freq", Worked(), "--survey", "50:2", "--sample", c.name});
        EXPECT_NE(table.Out.find(std::string("sample: ") + c.name), std::string::npos) << table.Out;
    }
}

// fit keeps the treatment in its output after "plotting" and in the document of --out; compare and
// batch name it too.
TEST(CliSample, FitCompareAndBatchCarryTheTreatment) {
    const std::string doc = tarn::testing_cli::ProcessTempPath("independent.hfrq");
    const CliResult fit = RunCli({"fit", Worked(), "--survey", "50:2", "--sample", "independent", "--seed",
                                  "1", "--out", doc, "--json"});
    ASSERT_EQ(fit.Status, 0) << fit.Err;
    const json f = Json(fit);
    const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(fit.Out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered.items())
        keys.push_back(key);
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5),
              (std::vector<std::string>{"type", "method", "plotting", "sample", "criterion"}));
    EXPECT_EQ(f["sample"], "independent");
    const CliResult show = RunCli({"show", doc, "--json"});
    ASSERT_EQ(show.Status, 0) << show.Err;
    const json d = Json(show);
    EXPECT_EQ(d["series"][0]["SampleTreatment"], "independent");
    EXPECT_FALSE(d["series"][0].contains("PlottingPosition"));
    EXPECT_NEAR(d["series"][0]["PValues"][2].get<double>(), 3. / 11, 1e-15);
    std::remove(doc.c_str());

    // The unified fit writes neither key.
    const CliResult plain = RunCli({"fit", Worked(), "--survey", "50:2", "--seed", "1", "--json"});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    EXPECT_FALSE(Json(plain).contains("sample"));

    const CliResult compare = RunCli({"compare", Worked(), "--survey", "50:2", "--sample", "hirsch-stedinger",
                                      "--types", "p3", "--methods", "lmoments", "--json"});
    ASSERT_EQ(compare.Status, 0) << compare.Err;
    EXPECT_EQ(Json(compare)["sample"], "hirsch-stedinger");

    const std::string dir = tarn::testing_cli::ProcessTempPath("sample_batch");
    const std::string csv = dir + ".csv", surveys = dir + "_surveys.csv";
    {
        std::ofstream out(csv);
        out << "station,label,value\n";
        const double values[] = {600, 1200, 580, 950, 500, 450, 400, 380, 300, 250};
        for (int i = 0; i < 10; ++i)
            out << "A," << 1990 + i << "," << values[i] << "\n";
        std::ofstream s(surveys);
        s << "station,period,count\nA,50,2\n";
    }
    const CliResult batch =
        RunCli({"batch", csv, "--surveys", surveys, "--method", "lmoments", "--sample", "independent"});
    ASSERT_EQ(batch.Status, 0) << batch.Err;
    const json b = json::parse(batch.OutLines().at(0));
    EXPECT_EQ(b.at("sample"), "independent");
    const CliResult single = RunCli(
        {"fit", Worked(), "--survey", "50:2", "--method", "lmoments", "--sample", "independent", "--json"});
    ASSERT_EQ(single.Status, 0) << single.Err;
    EXPECT_EQ(b.at("gof"), Json(single).at("gof"));
    std::remove(csv.c_str());
    std::remove(surveys.c_str());
}

// Unknown names and series a treatment cannot rank exit with 2 and say why.
TEST(CliSample, Refusals) {
    const std::string labels = tarn::testing_cli::ProcessTempPath("sample_labels.csv");
    {
        std::ofstream out(labels);
        out << "station,peak\n";
        const double values[] = {600, 1200, 580, 950, 500, 450, 400, 380, 300, 250};
        for (int i = 0; i < 10; ++i)
            out << "s" << i << "," << values[i] << "\n";
    }
    const std::string names = "--sample: 'bogus' is not one of unified, independent, hirsch-stedinger";
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"freq", Worked(), "--sample", "bogus"}, "tarn-cli freq: " + names},
        {{"fit", Worked(), "--sample", "bogus"}, "tarn-cli fit: " + names},
        {{"compare", Worked(), "--sample", "bogus"}, "tarn-cli compare: " + names},
        {{"batch", Worked(), "--sample", "bogus"}, "tarn-cli batch: " + names},
        {{"freq", labels, "--survey", "50:2", "--sample", "independent"},
         "--sample independent: the label \"s1\" is not a year"},
        {{"fit", Worked(), "--survey", "5:1", "--sample", "independent"}, "--survey 5:1: the survey period"},
        {{"freq", Worked(), "--survey", "200:2", "--survey", "199:1", "--sample", "hirsch-stedinger"},
         "--sample hirsch-stedinger: the 2 floods of surveyed group 1 do not fit in the 1 years"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.Status, 2) << r.Out;
        EXPECT_TRUE(r.Out.empty()) << r.Out;
        EXPECT_NE(r.Err.find(c.says), std::string::npos) << r.Err;
    }
    std::remove(labels.c_str());
}

} // namespace
