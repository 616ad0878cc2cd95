// tarn-cli region: regional frequency analysis of many stations by the index-flood method with
// L-moments. Each station enters with its record length and its L-moment ratios (from its series, or
// as a published study gives them); the region is screened (discordancy), tested (heterogeneity),
// fitted (goodness of fit of five distributions) and its growth curve given with error bounds, with the
// site quantiles that follow from each station's mean.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/Region.h"
#include "cli/SeriesInput.h"
#include "cli/StationInput.h"
#include "document/CsvReader.h"
#include "regional/Region.h"
#include "statistics/Estimation.h"

namespace tarn::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: tarn-cli region INPUT [--dist NAME] [--sims N] [--seed S] [--threads N] [--sites LIST]\n"
    "                       [--level L] [--correlation R] [--json]\n"
    "\n"
    "  INPUT             a CSV file with the header station,label,value (the long form of 'tarn-cli\n"
    "                    batch'), a folder of CSV files, one station per file as for 'tarn-cli fit'\n"
    "                    (station = file name without its extension), or a table of at-site summaries\n"
    "                    with the header name,n,mean,t,t3,t4 or name,n,mean,t,t3,t4,t5 (record length,\n"
    "                    mean, L-CV, L-skewness, L-kurtosis, t5), the form in which published regions\n"
    "                    are given\n"
    "  --dist NAME       the regional distribution: GLO, GEV, GNO (LN3), PE3 or GPA (default: the\n"
    "                    candidate of smallest |Z|)\n"
    "  --sims N          simulated regions for H, Z and the error bounds (default 1000, 10 to 100000)\n"
    "  --seed S          seeds the simulations (default 0); the results do not depend on --threads\n"
    "  --threads N       simulations run at once (default: every core)\n"
    "  --sites LIST      only these stations (names separated by commas)\n"
    "  --level L         central probability of the error bounds (default 0.9)\n"
    "  --correlation R   intersite correlation of the simulated regions' years for the error bounds,\n"
    "                    0 <= R < 1 (default 0)\n"
    "  --json            one JSON object instead of the tables\n"
    "\n"
    "Sites need at least 5 values each and a region at least 5 sites. Exit status: 0 the region is\n"
    "usable; 1 it is definitely heterogeneous (H1 >= 2) or the distribution fits it badly (|Z| > 1.64),\n"
    "the analysis is printed all the same, with the reason on stderr; 2 bad arguments or unreadable\n"
    "or unusable input.\n";

constexpr OptionSpec kOptions[] = {
    {"dist", OptionKind::Single},        {"sims", OptionKind::Single},  {"seed", OptionKind::Single},
    {"threads", OptionKind::Single},     {"sites", OptionKind::Single}, {"level", OptionKind::Single},
    {"correlation", OptionKind::Single}, {"json", OptionKind::Flag},
};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v)
        s += (s.empty() ? "" : ",") + x;
    return s;
}

// A site from its values, refused by name with the reason.
TRegionSite SiteOf(const std::string& name, const std::vector<double>& x) {
    try {
        return SiteFromValues(name, x);
    } catch (const EEstimationError& e) {
        throw CliError("station " + Quoted(name) + ": " + e.what());
    }
}

std::vector<TRegionSite> ReadSites(const std::string& inputPath) {
    const fs::path input(inputPath);
    std::error_code ec;
    std::vector<TRegionSite> sites;
    if (fs::is_directory(input, ec)) {
        std::map<std::string, fs::path> files;
        ForEachStationFile(input, [&](const std::string& name, const fs::path& file) {
            if (!files.emplace(name, file).second)
                throw CliError("INPUT: two files for station " + Quoted(name));
        });
        for (const auto& [name, file] : files) {
            SeriesInput s;
            s.File = file.string();
            ReadSeries(s);
            std::vector<double> x;
            for (const auto& v : s.Series.Values)
                x.push_back(v.X);
            sites.push_back(SiteOf(name, x));
        }
        return sites;
    }
    if (!fs::exists(input, ec))
        throw CliError("INPUT: " + Quoted(inputPath) + " does not exist");
    // The long form of batch, or the summaries in which published regions are given.
    const std::string where0 = Escaped(input.string()) + ":";
    std::string header;
    std::map<std::string, std::vector<double>> values;
    std::set<std::string> seen;
    ReadCsv(
        input, {"station,label,value", "name,n,mean,t,t3,t4", "name,n,mean,t,t3,t4,t5"}, "INPUT",
        [&](const std::vector<std::string>& f, int line) {
            const std::string where = where0 + std::to_string(line);
            if (header == "station,label,value") {
                if (f.size() != 3)
                    throw CliError(where + ": expected station,label,value, found " +
                                   std::to_string(f.size()) + " fields");
                if (f[0].empty())
                    throw CliError(where + ": no station name");
                values[f[0]].push_back(ParseDouble(f[2], where + " value"));
                return;
            }
            const bool t5 = header.ends_with(",t5");
            if (f.size() != (t5 ? 7u : 6u))
                throw CliError(where + ": expected " + header + ", found " + std::to_string(f.size()) +
                               " fields");
            if (f[0].empty() || !seen.insert(f[0]).second)
                throw CliError(where + ": " +
                               (f[0].empty() ? "no site name" : "site " + Quoted(f[0]) + " twice"));
            TRegionSite s;
            s.Name = f[0];
            s.N = ParseInt(f[1], where + " n");
            s.Mean = ParseDouble(f[2], where + " mean");
            s.T = ParseDouble(f[3], where + " t");
            s.T3 = ParseDouble(f[4], where + " t3");
            s.T4 = ParseDouble(f[5], where + " t4");
            s.HasT5 = t5;
            s.T5 = t5 ? ParseDouble(f[6], where + " t5") : 0;
            sites.push_back(s);
        },
        &header, "station,label,value or name,n,mean,t,t3,t4[,t5]");
    for (const auto& [name, x] : values)
        sites.push_back(SiteOf(name, x));
    return sites;
}

std::string F(double v, int d) {
    return std::isfinite(v) ? FormatFixed(v, d) : "-";
}

std::string Pad(const std::string& s, std::size_t w, bool left = false) {
    if (s.size() >= w)
        return s;
    return left ? s + std::string(w - s.size(), ' ') : std::string(w - s.size(), ' ') + s;
}

nlohmann::ordered_json BoundsJson(const TQuantileBounds& b, double P) {
    nlohmann::ordered_json j;
    j["P"] = P * 100;
    j["value"] = JsonNumber(b.Estimate);
    j["lower"] = JsonNumber(b.Lower);
    j["upper"] = JsonNumber(b.Upper);
    j["rmse"] = JsonNumber(b.Rmse);
    return j;
}

} // namespace

RegionOptions ParseRegionOptions(int argc, char** argv) {
    RegionOptions o;
    o.Sim.Sims = 1000;
    int first = 1;
    if (argc > 1 && !std::string_view(argv[1]).starts_with("--"))
        o.Input = argv[first++];
    const ParsedOptions opts = ParseOptions(argc, argv, first, kOptions);
    if (o.Input.empty())
        throw CliError("missing INPUT (a station,label,value CSV file, a folder of CSV files or a table "
                       "name,n,mean,t,t3,t4[,t5])");
    if (opts.Has("dist")) {
        o.Dist = RegionalDistFromName(opts.Required("dist"));
        if (!o.Dist)
            throw CliError("--dist " + Quoted(opts.Required("dist")) +
                           ": expected GLO, GEV, GNO, PE3 or GPA");
    }
    if (opts.Has("sims")) {
        o.Sim.Sims = ParseInt(opts.Required("sims"), "--sims");
        if (o.Sim.Sims < 10 || o.Sim.Sims > 100000)
            throw CliError("--sims must lie between 10 and 100000");
    }
    if (opts.Has("seed")) {
        const std::string& s = opts.Required("seed");
        const auto r = std::from_chars(s.data(), s.data() + s.size(), o.Sim.Seed);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size())
            throw CliError("--seed " + Quoted(s) + ": expected a whole number from 0 to 2^64 - 1");
    }
    if (opts.Has("threads")) {
        o.Sim.Threads = ParseInt(opts.Required("threads"), "--threads");
        if (o.Sim.Threads < 1 || o.Sim.Threads > 1024)
            throw CliError("--threads must lie between 1 and 1024");
    }
    if (opts.Has("level")) {
        o.Level = ParseDouble(opts.Required("level"), "--level");
        if (!(o.Level >= 0.5 && o.Level < 1))
            throw CliError("--level must lie in [0.5, 1), e.g. 0.9");
    }
    if (opts.Has("correlation")) {
        o.Correlation = ParseDouble(opts.Required("correlation"), "--correlation");
        if (!(o.Correlation >= 0 && o.Correlation < 1))
            throw CliError("--correlation must lie in [0, 1)");
    }
    o.Json = opts.Has("json");
    if (opts.Has("sites"))
        o.Sites = opts.Required("sites");
    return o;
}

std::vector<TRegionSite> ReadRegionSites(const RegionOptions& options) {
    std::vector<TRegionSite> sites = ReadSites(options.Input);
    if (options.Sites) {
        std::vector<TRegionSite> chosen;
        for (const auto& name : SplitNameList(*options.Sites, "--sites")) {
            const auto it =
                std::find_if(sites.begin(), sites.end(), [&](const auto& s) { return s.Name == name; });
            if (it == sites.end())
                throw CliError("--sites: station " + Quoted(name) + " is not in the input");
            if (std::any_of(chosen.begin(), chosen.end(), [&](const auto& s) { return s.Name == name; }))
                throw CliError("--sites: station " + Quoted(name) + " twice");
            chosen.push_back(*it);
        }
        sites = std::move(chosen);
    }
    return sites;
}

RegionRun RunRegion(const RegionOptions& options, std::vector<TRegionSite> sites) {
    RegionRun out;
    out.Sites = std::move(sites);
    const std::vector<TRegionSite>& regionSites = out.Sites;
    TRegionTests& tests = out.Tests;
    TGrowthResult& growth = out.Growth;
    std::vector<std::string>& problems = out.Problems;
    std::optional<TRegionalDist> dist = options.Dist;
    tests = TestRegion(regionSites, options.Sim);
    if (!dist) {
        const TCandidateFit* best = nullptr;
        for (const auto& c : tests.Candidates)
            if (c.Failure.empty() && (!best || std::fabs(c.Z) < std::fabs(best->Z)))
                best = &c;
        if (!best)
            throw ERegionError("no candidate distribution has the regional L-skewness");
        dist = best->Dist;
    }
    growth = GrowthCurve(regionSites, *dist, options.Level, options.Correlation, options.Sim);
    if (tests.H[0] >= 2)
        problems.push_back("the region is definitely heterogeneous (H1 = " + FormatFixed(tests.H[0], 2) +
                           "): its growth curve does not describe its sites; subdivide it");
    for (const auto& c : tests.Candidates)
        if (c.Dist == *dist && !c.Acceptable)
            problems.push_back(RegionalDistName(*dist) + " does not fit the region (Z = " +
                               (c.Failure.empty() ? FormatFixed(c.Z, 2) : c.Failure) +
                               ", acceptable only within +-1.64)");
    return out;
}

bool IsDiscordant(const RegionRun& run, std::size_t i) {
    return i < run.Tests.D.size() && run.Tests.D[i] > run.Tests.DCritical;
}

void PrintRegion(const RegionOptions& options, const RegionRun& run, std::ostream& out) {
    std::vector<std::string> flagged;
    for (std::size_t i = 0; i < run.Sites.size(); ++i)
        if (IsDiscordant(run, i))
            flagged.push_back(Escaped(run.Sites[i].Name));

    long years = 0;
    for (const auto& s : run.Sites)
        years += s.N;
    if (options.Json) {
        nlohmann::ordered_json j;
        j["sites"] = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < run.Sites.size(); ++i) {
            const auto& s = run.Sites[i];
            nlohmann::ordered_json o;
            o["name"] = s.Name;
            o["n"] = s.N;
            o["mean"] = s.Mean;
            o["t"] = s.T;
            o["t3"] = s.T3;
            o["t4"] = s.T4;
            o["t5"] = s.HasT5 ? JsonNumber(s.T5) : nlohmann::ordered_json();
            o["D"] = run.Tests.D[i];
            o["discordant"] = IsDiscordant(run, i);
            j["sites"].push_back(o);
        }
        j["D_critical"] = run.Tests.DCritical;
        j["average"] = {
            {"t", run.Tests.Average.T},
            {"t3", run.Tests.Average.T3},
            {"t4", run.Tests.Average.T4},
            {"t5", run.Tests.Average.HasT5 ? JsonNumber(run.Tests.Average.T5) : nlohmann::ordered_json()}};
        j["simulations"] = options.Sim.Sims;
        j["seed"] = options.Sim.Seed;
        j["kappa"] = {{"xi", run.Tests.Kappa.Xi},
                      {"alpha", run.Tests.Kappa.Alpha},
                      {"k", run.Tests.Kappa.K},
                      {"h", run.Tests.Kappa.H},
                      {"fallback", run.Tests.KappaFallback}};
        j["heterogeneity"] = nlohmann::ordered_json::array();
        for (int k = 0; k < 3; ++k)
            j["heterogeneity"].push_back({{"V", run.Tests.VObs[k]},
                                          {"mean", run.Tests.VMean[k]},
                                          {"sd", run.Tests.VSd[k]},
                                          {"H", run.Tests.H[k]},
                                          {"verdict", HeterogeneityVerdict(run.Tests.H[k])}});
        j["t4_bias"] = run.Tests.B4;
        j["t4_sd"] = run.Tests.Sigma4;
        j["candidates"] = nlohmann::ordered_json::array();
        for (const auto& c : run.Tests.Candidates) {
            nlohmann::ordered_json o;
            o["dist"] = RegionalDistName(c.Dist);
            if (c.Failure.empty()) {
                o["t4"] = c.T4;
                o["Z"] = c.Z;
                o["acceptable"] = c.Acceptable;
            } else {
                o["error"] = c.Failure;
            }
            j["candidates"].push_back(o);
        }
        nlohmann::ordered_json g;
        g["dist"] = RegionalDistName(run.Growth.Dist);
        g["location"] = run.Growth.Location;
        g["scale"] = run.Growth.Scale;
        g["shape"] = run.Growth.Shape;
        g["level"] = run.Growth.Level;
        g["correlation"] = run.Growth.Correlation;
        g["quantiles"] = nlohmann::ordered_json::array();
        for (std::size_t f = 0; f < RegionalFrequencies.size(); ++f)
            g["quantiles"].push_back(BoundsJson(run.Growth.Growth[f], RegionalFrequencies[f]));
        j["growth_curve"] = g;
        j["site_quantiles"] = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < run.Sites.size(); ++i) {
            nlohmann::ordered_json o;
            o["name"] = run.Sites[i].Name;
            o["quantiles"] = nlohmann::ordered_json::array();
            for (std::size_t f = 0; f < RegionalFrequencies.size(); ++f)
                o["quantiles"].push_back(BoundsJson(run.Growth.Sites[i][f], RegionalFrequencies[f]));
            j["site_quantiles"].push_back(o);
        }
        j["warnings"] = run.Tests.Warnings;
        j["problems"] = run.Problems;
        out << JsonText(j);
    } else {
        std::ostringstream o;
        o << "Region: " << run.Sites.size() << " sites, " << years << " station-years\n\n";
        std::size_t w = 6;
        for (const auto& s : run.Sites)
            w = std::max(w, Escaped(s.Name).size());
        o << Pad("site", w, true) << "      n        mean       t      t3      t4      t5       D\n";
        for (std::size_t i = 0; i < run.Sites.size(); ++i) {
            const auto& s = run.Sites[i];
            o << Pad(Escaped(s.Name), w, true) << Pad(std::to_string(s.N), 7) << Pad(F(s.Mean, 3), 12)
              << Pad(F(s.T, 4), 8) << Pad(F(s.T3, 4), 8) << Pad(F(s.T4, 4), 8)
              << Pad(s.HasT5 ? F(s.T5, 4) : "-", 8) << Pad(F(run.Tests.D[i], 2), 8)
              << (IsDiscordant(run, i) ? "  discordant" : "") << "\n";
        }
        o << "\nDiscordancy: critical value " << FormatFixed(run.Tests.DCritical, 3) << " for "
          << run.Sites.size() << " sites; discordant: " << (flagged.empty() ? "none" : Joined(flagged))
          << "\n";
        o << "Regional average (weighted by record length): t " << F(run.Tests.Average.T, 4) << ", t3 "
          << F(run.Tests.Average.T3, 4) << ", t4 " << F(run.Tests.Average.T4, 4);
        if (run.Tests.Average.HasT5)
            o << ", t5 " << F(run.Tests.Average.T5, 4);
        o << "\n\nHeterogeneity (" << options.Sim.Sims << " regions simulated from the "
          << (run.Tests.KappaFallback ? "generalised logistic" : "kappa") << " distribution xi "
          << F(run.Tests.Kappa.Xi, 4) << ", alpha " << F(run.Tests.Kappa.Alpha, 4) << ", k "
          << F(run.Tests.Kappa.K, 4) << ", h " << F(run.Tests.Kappa.H, 4) << "; seed " << options.Sim.Seed
          << "):\n";
        const char* what[] = {"L-CV", "L-CV and L-skewness", "L-skewness and L-kurtosis"};
        for (int k = 0; k < 3; ++k)
            o << "  H" << k + 1 << Pad(F(run.Tests.H[k], 2), 8) << "  "
              << Pad(HeterogeneityVerdict(run.Tests.H[k]), 26, true) << "(" << what[k] << ")\n";
        o << "\nGoodness of fit (acceptable when |Z| <= 1.64; t4 bias " << F(run.Tests.B4, 4) << ", sd "
          << F(run.Tests.Sigma4, 4) << "):\n";
        for (const auto& c : run.Tests.Candidates) {
            o << "  " << RegionalDistName(c.Dist);
            if (c.Failure.empty())
                o << "  t4 " << F(c.T4, 4) << "  Z " << Pad(F(c.Z, 2), 6)
                  << (c.Acceptable ? "  acceptable" : "");
            else
                o << "  " << c.Failure;
            o << (c.Dist == run.Growth.Dist ? "  <- growth curve" : "") << "\n";
        }
        o << "\nGrowth curve " << RegionalDistName(run.Growth.Dist) << " (index 1): location "
          << F(run.Growth.Location, 4) << ", scale " << F(run.Growth.Scale, 4) << ", shape "
          << F(run.Growth.Shape, 4) << "\n";
        o << FormatGeneral(run.Growth.Level * 100, 4) << " % error bounds from " << options.Sim.Sims
          << " simulated regions, intersite correlation " << FormatGeneral(options.Correlation, 4) << "\n";
        o << "    P (%)    growth     lower     upper   RMSE (%)\n";
        for (std::size_t f = 0; f < RegionalFrequencies.size(); ++f) {
            const auto& b = run.Growth.Growth[f];
            o << Pad(FormatGeneral(RegionalFrequencies[f] * 100, 4), 9) << Pad(F(b.Estimate, 4), 10)
              << Pad(F(b.Lower, 4), 10) << Pad(F(b.Upper, 4), 10) << Pad(F(b.Rmse * 100, 1), 11) << "\n";
        }
        o << "\nSite quantiles (site mean x growth curve) [lower, upper]:\n" << Pad("site", w, true);
        for (double P : RegionSiteFrequencies)
            o << Pad("P " + FormatGeneral(P, 3) + " %", 26);
        o << "\n";
        for (std::size_t i = 0; i < run.Sites.size(); ++i) {
            o << Pad(Escaped(run.Sites[i].Name), w, true);
            for (double P : RegionSiteFrequencies) {
                const auto it = std::find_if(RegionalFrequencies.begin(), RegionalFrequencies.end(),
                                             [&](double f) { return std::fabs(f * 100 - P) < 1e-9; });
                const auto& b =
                    run.Growth.Sites[i][static_cast<std::size_t>(it - RegionalFrequencies.begin())];
                o << Pad(F(b.Estimate, 2) + " [" + F(b.Lower, 2) + ", " + F(b.Upper, 2) + "]", 26);
            }
            o << "\n";
        }
        for (const auto& wng : run.Tests.Warnings)
            o << "\nwarning: " << wng;
        if (!run.Tests.Warnings.empty())
            o << "\n";
        out << o.str();
    }
}

int RunRegionCommand(int argc, char** argv) {
    if (PrintedUsage(argc, argv, kUsage))
        return kExitOk;
    RegionOptions options;
    std::vector<TRegionSite> sites;
    try {
        options = ParseRegionOptions(argc, argv);
        sites = ReadRegionSites(options);
    } catch (const CliError& e) {
        PrintError("region", e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        PrintError("region", e.what());
        return kExitUsage;
    }
    RegionRun run;
    try {
        run = RunRegion(options, std::move(sites));
    } catch (const ERegionError& e) {
        PrintError("region", e.what());
        return kExitUsage;
    } catch (const EMathError& e) {
        PrintError("region", e.what());
        return kExitUsage;
    }
    PrintRegion(options, run, std::cout);
    for (const auto& p : run.Problems)
        PrintError("region", p);
    return run.Problems.empty() ? kExitOk : kExitFailed;
}

} // namespace tarn::cli
