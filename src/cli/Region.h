#pragma once
// tarn-cli region as a library: its options, the sites read from the input, the run that tests the
// region and fits its growth curve, and the printing, which RunRegionCommand puts together.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "regional/Region.h"

namespace tarn::cli {

struct RegionOptions {
    std::string Input;                // a long CSV, a folder of CSV files, or a table of summaries
    std::optional<std::string> Sites; // --sites: the stations that make the region, comma-separated
    std::optional<TRegionalDist> Dist;
    TSimulationOptions Sim;
    double Level = 0.9, Correlation = 0;
    bool Json = false;
};

// The command line after the program name (argv[0] is "region"). Throws CliError.
RegionOptions ParseRegionOptions(int argc, char** argv);

// The sites of the input, limited to --sites. Throws CliError and the reader's errors.
std::vector<TRegionSite> ReadRegionSites(const RegionOptions& options);

struct RegionRun {
    std::vector<TRegionSite> Sites;
    TRegionTests Tests;
    TGrowthResult Growth;              // of the chosen distribution, or of the least |Z| when none is
    std::vector<std::string> Problems; // why the region's growth curve is not to be relied on
};

// Tests the region and fits its growth curve. Throws ERegionError and EMathError.
RegionRun RunRegion(const RegionOptions& options, std::vector<TRegionSite> sites);

// Whether site i of the run is discordant: its D_i above the critical value for the region's size.
bool IsDiscordant(const RegionRun& run, std::size_t i);

// The exceedance frequencies (per cent) at which the tables list the site quantiles.
inline constexpr double RegionSiteFrequencies[] = {0.1, 1, 2, 5, 10, 20, 50};

// The tables, or the JSON object with --json.
void PrintRegion(const RegionOptions& options, const RegionRun& run, std::ostream& out);

} // namespace tarn::cli
