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

void PrintBlocks(const TSeriesReview& review, std::ostream& out) {
    out << Format("series          %d values", review.Values);
    if (review.Years)
        out << Format(", %d-%d", review.FirstYear, review.LastYear);
    if (review.LeftOut > 0)
        out << Format(" (%d surveyed flood(s) outside the record left out)", review.LeftOut);
    out << Format("\nalpha           %s\n", FormatGeneral(review.Alpha, 6).c_str());
    for (const auto& t : review.Tests) {
        out << Format("\n%s\n", t.Name.c_str());
        if (!t.Ran) {
            out << Format("  not run         %s\n", t.Reason.c_str());
            continue;
        }
        for (const auto& v : t.Values)
            out << Format("  %-15s %s\n", v.Name.c_str(), ReviewValueText(v).c_str());
        if (t.P)
            out << Format("  %-15s %s (%s)\n", "p", FormatGeneral(*t.P, 4).c_str(), t.Method.c_str());
        else
            out << Format("  %-15s %s\n", "method", t.Method.c_str());
        out << Format("  %-15s %s\n", "verdict", t.Verdict.c_str());
    }
}

} // namespace

ReviewCommandOptions ParseReviewOptions(int argc, char** argv) {
    ReviewCommandOptions o;
    const ParsedOptions opts = SplitCommandLine(argc, argv, kOptions, o.Input);
    if (opts.Has("alpha")) {
        o.Review.Alpha = ParseDouble(opts.Required("alpha"), "--alpha");
        if (!(o.Review.Alpha > 0 && o.Review.Alpha < 1))
            throw CliError("--alpha " + opts.Required("alpha") +
                           ": the level must lie strictly between 0 and 1");
    }
    o.Review.Prewhiten = opts.Has("prewhiten");
    o.Json = opts.Has("json");
    return o;
}

TSeriesReview RunReview(ReviewCommandOptions& options) {
    ReadSeries(options.Input);
    // The surveyed groups are checked as freq and fit check them; statistics that do not exist (too few
    // values, all equal) are the review's to report, test by test.
    try {
        ComputeFrequencies(options.Input, mltNormal);
    } catch (const EMathError&) {
    }
    return ReviewSeries(options.Input.Series, options.Review);
}

void PrintReview(const ReviewCommandOptions& options, const TSeriesReview& review, std::ostream& out) {
    if (options.Json)
        out << JsonText(ReviewJson(review));
    else
        PrintBlocks(review, out);
}

int RunReviewCommand(int argc, char** argv) {
    if (PrintedUsage(argc, argv, kUsage))
        return kExitOk;
    ReviewCommandOptions options;
    TSeriesReview review;
    try {
        options = ParseReviewOptions(argc, argv);
        review = RunReview(options);
    } catch (const CliError& e) {
        PrintError("review", e.what());
        return kExitUsage;
    }
    PrintReview(options, review, std::cout);
    for (const auto& t : review.Tests)
        if (!t.Ran)
            PrintError("review", t.Name + " could not run: " + t.Reason);
    return review.AllRan() ? kExitOk : kExitFailed;
}

} // namespace tarn::cli
