#pragma once
// tarn-cli lookup as a library: the curve and queries of a command line, their answers, and the
// printing, which RunLookupCommand puts together.
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliCommon.h"

namespace tarn::cli {

struct LookupQuery {
    double P = NAN;
    double T = NAN;
    double Xp = NAN;
    std::optional<std::string> Error; // why this query has no answer
};

struct LookupOptions {
    TMatchLineType Type = mltP3;
    TCurveParams Curve;
    std::vector<LookupQuery> Queries; // each with P and T, or with Xp
    bool Json = false;
};

// The command line after the program name (argv[0] is "lookup"): the curve is checked, every query
// read. Throws CliError.
LookupOptions ParseLookupOptions(int argc, char** argv);

// The queries answered: the design value of each P, or the exceedance frequency of each Xp; a query
// the curve cannot answer keeps its Error.
std::vector<LookupQuery> RunLookup(const LookupOptions& options);

// The table, or the JSON array with --json.
void PrintLookup(const LookupOptions& options, const std::vector<LookupQuery>& answers, std::ostream& out);

} // namespace tarn::cli
