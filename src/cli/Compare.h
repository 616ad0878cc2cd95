#pragma once
// tarn-cli compare as a library: its options, the run that fits every curve type by every method
// and ranks the fits, and the printing, which RunCompareCommand puts together.
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/SeriesInput.h"
#include "fitting/MethodFit.h"

namespace tarn::cli {

struct CompareOptions {
    SeriesInput Input;
    std::vector<TMatchLineType> Types;
    std::vector<TFitMethod> Methods;
    bool MethodsNamed = false; // --methods given: a method that cannot fit a type says why
    TPlottingPosition Position = TPlottingPosition::Weibull;
    TSampleTreatment Treatment = TSampleTreatment::Unified;
    std::string Rank = "ppcc";
    std::optional<std::uint64_t> Seed;
    bool Json = false;
};

// The command line after the program name (argv[0] is "compare"). Throws CliError.
CompareOptions ParseCompareOptions(int argc, char** argv);

// The design values every row shows: the 1 %, 0.1 % and 0.01 % floods.
inline constexpr double CompareDesignP[] = {0.01, 0.001, 0.0001};

struct CompareRow {
    TMatchLineType Type;
    TFitMethod Method;
    std::optional<TMethodFit> Fit; // empty when the combination could not be fitted
    std::string Reason;
    double Design[3] = {NAN, NAN, NAN}; // NaN where the curve has no value
};

struct CompareResult {
    TEmpiricalFrequencyResult Series; // as the Pearson III statistics see it
    std::vector<CompareRow> Fits;     // ranked, best first
    std::vector<CompareRow> Failed;   // in the order tried, with their reasons
};

// Reads the series and fits every type by every method. Throws CliError for the input and EMathError
// for statistics that cannot be computed; a fit that fails is a row of Failed.
CompareResult RunCompare(CompareOptions& options);

// The table, or the JSON object with --json.
void PrintCompare(const CompareOptions& options, const CompareResult& result, std::ostream& out);

} // namespace tarn::cli
