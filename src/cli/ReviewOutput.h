#pragma once
// The series review as tarn-cli prints it: as JSON (review --json and each station of batch --review)
// and as CSV columns (batch --review --out-csv).
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/SeriesInput.h"
#include "statistics/SeriesReview.h"

namespace tarn::cli {

// tarn-cli review as a library: its options, the run that reviews the series, and the printing, which
// RunReviewCommand puts together.
struct ReviewCommandOptions {
    SeriesInput Input;
    TReviewOptions Review;
    bool Json = false;
};

// The command line after the program name (argv[0] is "review"). Throws CliError.
ReviewCommandOptions ParseReviewOptions(int argc, char** argv);

// Reads the series (its surveyed groups checked as freq checks them) and reviews it. Throws CliError
// for the input; a test that cannot run keeps its reason in the review.
TSeriesReview RunReview(ReviewCommandOptions& options);

// One block per test, or the JSON object with --json.
void PrintReview(const ReviewCommandOptions& options, const TSeriesReview& review, std::ostream& out);

// A value of a test as text: whole numbers without decimals, others to 6 significant digits.
std::string ReviewValueText(const TReviewValue& value);

// {"alpha","values","left_out","first_year","last_year","tests":[{"id","name","ran","reason",
// "values":{...},"p","method","significant","verdict"},...]}; a test that did not run has its reason
// and null values.
nlohmann::ordered_json ReviewJson(const TSeriesReview& review);

// The CSV columns of a review with these options: review_<id>_<value>, review_<id>_p and
// review_<id>_significant for every test, in the order of the review.
std::vector<std::string> ReviewCsvColumns(const TReviewOptions& options);
// The cells of those columns for a review (empty cells where a test did not run or has no p).
std::vector<std::string> ReviewCsvCells(const TSeriesReview& review);

} // namespace tarn::cli
