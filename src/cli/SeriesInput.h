#pragma once
// The observed series of `tarn-cli freq` and `tarn-cli fit`: a CSV file with one value per line
// ("label,value", or a single column of values; the first line may be a header), and survey rows given
// as repeatable "--survey N:A" options (a group of A surveyed values in a period of N years).
#include <span>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn::cli {

struct SeriesInput {
    std::string File;
    std::vector<TSheetRow> Rows;   // as the entry sheet would hold them
    std::vector<int> Lines;        // file line of each value row (1-based)
    std::vector<std::string> Surveys;  // the --survey texts, in order
};

// Takes the file name and every --survey value out of the command line (argv[0] is the command) and
// parses the rest with the given options. Throws CliError.
ParsedOptions SplitCommandLine(int argc, char** argv, std::span<const OptionSpec> specs, SeriesInput& input);

// Reads the file named in input.File and the survey texts into input.Rows. Throws CliError naming the
// file and line, or the --survey value.
void ReadSeries(SeriesInput& input);

// CalcEmpiricalFrequency on the input. Cells that do not convert and survey rows that break the data
// model become a CliError naming the line or the --survey value; math errors pass through as
// EMathError (with a clearer text for non-positive values).
TEmpiricalFrequencyResult ComputeFrequencies(const SeriesInput& input, TMatchLineType type);

} // namespace tarn::cli
