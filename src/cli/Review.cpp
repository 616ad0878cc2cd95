// tarn-cli review: is the series fit to be fitted? Trend, change point, independence and outlier tests
// on an observed series, one block per test. A significant result is information, not a failure.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/ReviewOutput.h"
#include "cli/SeriesInput.h"
#include "statistics/SeriesReview.h"

namespace tarn::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: tarn-cli review FILE.csv [--survey N:A]... [--alpha A] [--prewhiten] [--json]\n"
    "\n"
    "  FILE.csv       the series as freq reads it; labels must be increasing integer years for the\n"
    "                 trend, change and independence tests (the outlier tests run on any labels)\n"
    "  --survey N:A   surveyed groups as for freq; surveyed floods whose years lie outside the\n"
    "                 record's are left out of the review\n"
    "  --alpha A      significance level of the verdicts (default 0.05)\n"
    "  --prewhiten    add the Mann-Kendall test on the pre-whitened series (lag-1 persistence taken out)\n"
    "  --json         "
    "{\"alpha\",\"values\",\"left_out\",\"first_year\",\"last_year\",\"tests\":[{\"id\",\"name\",\n"
    "                 "
    "\"ran\",\"reason\",\"values\":{...},\"p\",\"method\",\"significant\",\"verdict\"},...]}\n"
    "\n"
    "Exit status: 0 every test ran (whatever it found), 1 a test could not run, 2 bad arguments or input.\n";

constexpr OptionSpec kOptions[] = {
    {"alpha", OptionKind::Single}, {"prewhiten", OptionKind::Flag}, {"json", OptionKind::Flag}};

void PrintBlocks(const TSeriesReview& review) {
    std::printf("series          %d values", review.Values);
    if (review.Years)
        std::printf(", %d-%d", review.FirstYear, review.LastYear);
    if (review.LeftOut > 0)
        std::printf(" (%d surveyed flood(s) outside the record left out)", review.LeftOut);
    std::printf("\nalpha           %s\n", FormatGeneral(review.Alpha, 6).c_str());
    for (const auto& t : review.Tests) {
        std::printf("\n%s\n", t.Name.c_str());
        if (!t.Ran) {
            std::printf("  not run         %s\n", t.Reason.c_str());
            continue;
        }
        for (const auto& v : t.Values)
            std::printf("  %-15s %s\n", v.Name.c_str(), ReviewValueText(v).c_str());
        if (t.P)
            std::printf("  %-15s %s (%s)\n", "p", FormatGeneral(*t.P, 4).c_str(), t.Method.c_str());
        else
            std::printf("  %-15s %s\n", "method", t.Method.c_str());
        std::printf("  %-15s %s\n", "verdict", t.Verdict.c_str());
    }
}

} // namespace

int RunReviewCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            std::cout << kUsage;
            return kExitOk;
        }
    SeriesInput input;
    TReviewOptions options;
    bool json = false;
    TSeriesReview review;
    try {
        const ParsedOptions opts = SplitCommandLine(argc, argv, kOptions, input);
        if (opts.Has("alpha")) {
            options.Alpha = ParseDouble(opts.Required("alpha"), "--alpha");
            if (!(options.Alpha > 0 && options.Alpha < 1))
                throw CliError("--alpha " + opts.Required("alpha") +
                               ": the level must lie strictly between 0 and 1");
        }
        options.Prewhiten = opts.Has("prewhiten");
        json = opts.Has("json");
        ReadSeries(input);
        // The surveyed groups are checked as freq and fit check them; statistics that do not exist
        // (too few values, all equal) are the review's to report, test by test.
        try {
            ComputeFrequencies(input, mltNormal);
        } catch (const EMathError&) {
        }
        review = ReviewSeries(input.Series, options);
    } catch (const CliError& e) {
        PrintError("review", e.what());
        return kExitUsage;
    }
    if (json)
        std::cout << JsonText(ReviewJson(review));
    else
        PrintBlocks(review);
    for (const auto& t : review.Tests)
        if (!t.Ran)
            PrintError("review", t.Name + " could not run: " + t.Reason);
    return review.AllRan() ? kExitOk : kExitFailed;
}

} // namespace tarn::cli
