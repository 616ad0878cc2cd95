#pragma once
// tarn-cli freq as a library: its options, the run that gives the frequencies and statistics, and
// their printing, which RunFreqCommand puts together.
#include <ostream>
#include <string>

#include "cli/SeriesInput.h"

namespace tarn::cli {

struct FreqOptions {
    SeriesInput Input;
    TMatchLineType Type = mltP3;
    TPlottingPosition Position = TPlottingPosition::Weibull;
    TSampleTreatment Treatment = TSampleTreatment::Unified;
    bool Json = false;
};

// The command line after the program name (argv[0] is "freq"). Throws CliError.
FreqOptions ParseFreqOptions(int argc, char** argv);

struct FreqResult {
    TEmpiricalFrequencyResult Frequencies;
    std::string LnReason; // why the statistics of ln X are missing; empty when they exist
};

// Reads the series and computes its frequencies and statistics. Throws CliError for the input and
// EMathError for statistics that cannot be computed.
FreqResult RunFreq(FreqOptions& options);

// The table, or the JSON object with --json.
void PrintFreq(const FreqOptions& options, const FreqResult& result, std::ostream& out);

} // namespace tarn::cli
