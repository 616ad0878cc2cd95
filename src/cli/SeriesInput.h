#pragma once
// The observed series of `tarn-cli freq` and `tarn-cli fit`: a CSV file with one value per line, read
// by the one CSV reader (document/CsvReader.h: "label,value" or a single column of values, a header
// when no field of the first line looks like a number, UTF-8 or GB18030, bounded in size), and survey
// rows given as repeatable "--survey N:A[:X0]" options (a group of A surveyed values in a period of N
// years, above the perception threshold X0 when given).
#include <span>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn::cli {

struct SeriesInput {
    std::string File;
    TObservedSeries Series;           // the values and surveyed groups, read
    std::vector<std::string> Texts;   // each value as the file has it, for messages
    std::vector<int> Lines;           // file line of each value (1-based)
    std::vector<std::string> Surveys; // the --survey texts, in order
};

// Takes the file name and every --survey value out of the command line (argv[0] is the command) and
// parses the rest with the given options. Throws CliError.
ParsedOptions SplitCommandLine(int argc, char** argv, std::span<const OptionSpec> specs, SeriesInput& input);

// Reads the file named in input.File and the survey texts into input.Series. Throws CliError naming the
// file and line, or the --survey value.
void ReadSeries(SeriesInput& input);

// CalcEmpiricalFrequency on the input at the plotting position and sample treatment. Survey rows that
// break the data model become a CliError naming the --survey value, a series the treatment cannot rank
// one naming --sample; statistics that cannot be computed pass through as EMathError with the reason (a
// value that is not positive named by its line).
TEmpiricalFrequencyResult ComputeFrequencies(const SeriesInput& input, TMatchLineType type,
                                             TPlottingPosition position = TPlottingPosition::Weibull,
                                             TSampleTreatment treatment = TSampleTreatment::Unified);

// One --survey text, N:A or N:A:X0 (period, count, perception threshold). Throws CliError naming the
// text; the rules of the data model are checked with the series.
TSurvey ParseSurvey(const std::string& text);

// The file line of value `index` (1-based, in file order), 0 when there is none.
int LineOfRow(const SeriesInput& input, int index);

// Why the statistics of ln X are missing from the result, naming the file line of the first value that
// is not positive; empty when they exist.
std::string LnStatsReason(const SeriesInput& input, const TEmpiricalFrequencyResult& result);

} // namespace tarn::cli
