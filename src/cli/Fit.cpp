// tarn-cli fit: fits a frequency curve to the empirical frequencies of an observed series, with the
// problem the optimise command of the desktop program builds and the same solver, seeded with the
// series' statistics; prints the fitted parameters and the design values at the 23 standard
// frequencies.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/QuoteText.h"
#include "base/SolverSettingError.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/SeriesInput.h"
#include "document/DocumentError.h"
#include "document/FitDocument.h"
#include "fitting/FitDescription.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/Registry.h"
#include "solvers/RegisterSolvers.h"

namespace tarn::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: tarn-cli fit FILE.csv [--survey N:A]... [--type TYPE] [--criterion abs|ols|wls]\n"
    "                    [--solver NAME] [--pop N] [--gens N] [--elite N] [--seed S]\n"
    "                    [--ex MIN,MAX] [--cv MIN,MAX] [--cs-cv MIN,MAX] [--start EX,CV,CSCV]\n"
    "                    [--out DOC.hfrq] [--json]\n"
    "\n"
    "  FILE.csv, --survey   the observed series, as for 'tarn-cli freq'\n"
    "  --type TYPE          curve type: normal, lognormal, p3 (default), logp3, gumbel\n"
    "  --criterion C        abs: least sum of absolute deviations; ols (default): least squares;\n"
    "                       wls: least squares of relative deviations\n"
    "  --solver NAME        a registered solver class (default TNSDESolver)\n"
    "  --pop, --gens        population size (default 30) and number of generations (default 100)\n"
    "  --elite N            elite count handed to the solver (default 10)\n"
    "  --seed S             seeds the random numbers, so that the run can be repeated exactly\n"
    "  --ex MIN,MAX         search range of Ex; 0,0 (default) takes the range of the values; equal\n"
    "                       bounds fix the parameter. Likewise --cv (default 0.001,10) and\n"
    "                       --cs-cv (default 2,10)\n"
    "  --start EX,CV,CSCV   the start of the search (default: the series' statistics, the log ones for\n"
    "                       logp3, with Cs/Cv brought into its range)\n"
    "  --out DOC.hfrq       write a result document holding the series and the fitted curve, which\n"
    "                       the desktop program opens as a finished analysis\n"
    "  --json               {\"type\",\"criterion\",\"Ex\",\"Cv\",\"Cs_Cv\",\"objective\",\"evaluations\",\n"
    "                       \"elapsed_ms\",\"design\":[{\"P\",\"Xp\"},...]}\n"
    "\n"
    "Exit status: 0 done, 1 the fit or a design value failed, 2 bad arguments or input.\n";

constexpr OptionSpec kOptions[] = {
    {"type", OptionKind::Single},  {"criterion", OptionKind::Single}, {"solver", OptionKind::Single},
    {"pop", OptionKind::Single},   {"gens", OptionKind::Single},      {"elite", OptionKind::Single},
    {"seed", OptionKind::Single},  {"ex", OptionKind::Single},        {"cv", OptionKind::Single},
    {"cs-cv", OptionKind::Single}, {"start", OptionKind::Single},     {"out", OptionKind::Single},
    {"json", OptionKind::Flag},
};

// The observed series as the source-series dialog would hand it to the chart, so that the document
// holds exactly what the desktop program would have made of the same input.
nlohmann::ordered_json SourceDescription(const SeriesInput& input, const TEmpiricalFrequencyResult& series) {
    nlohmann::ordered_json d;
    d["SeriesTitle"] = std::filesystem::path(input.File).stem().string();
    for (const char* key : {"Q0", "P0", "W0", "L0", "G0"})
        d[key] = nlohmann::ordered_json::array();
    for (const auto& p : series.Points) {
        d["Q0"].push_back(p.Xp);
        d["P0"].push_back(p.P);
        d["W0"].push_back(p.Weight);
        d["L0"].push_back(p.Label);
        d["G0"].push_back(p.Group);
    }
    d["Ex"] = series.Ex, d["Cv"] = series.Cv, d["Cs"] = series.Cs;
    d["LnEx"] = series.LnEx, d["LnCv"] = series.LnCv, d["LnCs"] = series.LnCs;
    return d;
}

std::vector<double> NumberList(const std::string& text, std::size_t count, const std::string& what) {
    std::vector<double> values;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        values.push_back(ParseDouble(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), what));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (values.size() != count)
        throw CliError(what + ": expected " + std::to_string(count) + " comma-separated numbers, got '" +
                       text + "'");
    return values;
}

int IntInRange(const ParsedOptions& opts, const char* name, int fallback, int lo, int hi) {
    if (!opts.Has(name))
        return fallback;
    const int v = ParseInt(opts.Required(name), std::string("--") + name);
    if (v < lo || v > hi)
        throw CliError(std::string("--") + name + " must lie between " + std::to_string(lo) + " and " +
                       std::to_string(hi));
    return v;
}

// Bounds as the range boxes of the optimise command hold them.
std::array<double, 2> Range(const ParsedOptions& opts, const char* name, std::array<double, 2> fallback,
                            bool positive) {
    if (!opts.Has(name))
        return fallback;
    const auto v = NumberList(opts.Required(name), 2, std::string("--") + name);
    if (positive && !(v[0] > 0 && v[1] > 0))
        throw CliError(std::string("--") + name + ": both bounds must be positive");
    return {v[0], v[1]};
}

struct DesignRow {
    double P, Xp;
    std::string Error;
};

} // namespace

int RunFitCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            std::cout << kUsage;
            return kExitOk;
        }
    RegisterSolvers();

    SeriesInput input;
    TFitChoices choices;
    bool json = false;
    std::string outPath;
    bool eliteGiven = false;
    nlohmann::ordered_json sourceDescription;
    TFitDescription description;
    try {
        const ParsedOptions opts = SplitCommandLine(argc, argv, kOptions, input);
        if (opts.Has("type"))
            choices.Type = ParseCurveType(opts.Required("type"));
        if (opts.Has("criterion")) {
            const std::string c = opts.Required("criterion");
            if (c == "abs" || c == "1")
                choices.Criterion = odtK1;
            else if (c == "ols" || c == "2")
                choices.Criterion = odtK2;
            else if (c == "wls" || c == "3")
                choices.Criterion = odtK2_;
            else
                throw CliError("--criterion: '" + QuoteForMessage(c) + "' is not one of abs, ols, wls");
        }
        if (opts.Has("solver"))
            choices.SolverName = opts.Required("solver");
        if (!ClassRegistry().Contains(choices.SolverName)) {
            std::string known;
            for (const auto& n : ClassRegistry().ClassNames())
                known += (known.empty() ? "" : ", ") + n;
            throw CliError("--solver: unknown solver '" + QuoteForMessage(choices.SolverName) +
                           "' (registered: " + known + ")");
        }
        choices.PopulationSize = IntInRange(opts, "pop", 30, 1, 100000);
        choices.Generations = IntInRange(opts, "gens", 100, 1, 100000);
        choices.EliteCount = IntInRange(opts, "elite", 10, 0, 100000);
        eliteGiven = opts.Has("elite");
        if (opts.Has("seed")) {
            const std::string s = opts.Required("seed");
            char* end = nullptr;
            const unsigned long long seed = std::strtoull(s.c_str(), &end, 10);
            if (s.empty() || *end != '\0' || s.front() == '-')
                throw CliError("--seed: '" + QuoteForMessage(s) + "' is not a whole number");
            choices.Seed = seed;
        }
        if (opts.Has("ex")) {
            const auto ex = Range(opts, "ex", {0, 0}, false);
            // Every type but log-Pearson III (whose Ex is the mean of ln X, negative for values below 1)
            // needs a positive mean; 0,0 asks for the range of the values.
            const bool fromData = ex[0] == 0 && ex[1] == 0;
            if (choices.Type != mltLogP3 && !fromData && !(ex[0] > 0 && ex[1] > 0))
                throw CliError("--ex: both bounds must be positive (a " + MatchLineTypeToStr(choices.Type) +
                               " curve has a positive mean), or 0,0 for the range of the values");
            choices.Ex = TFitBounds{ex[0], ex[1], fromData};
        }
        if (opts.Has("cv")) {
            const auto cv = Range(opts, "cv", {0.001, 10}, true);
            choices.Cv = TFitBounds{cv[0], cv[1]};
        }
        if (opts.Has("cs-cv")) {
            const auto cscv = Range(opts, "cs-cv", {2, 10}, true);
            choices.Cs_Cv = TFitBounds{cscv[0], cscv[1]};
        }
        if (opts.Has("start")) {
            const auto s = NumberList(opts.Required("start"), 3, "--start");
            choices.Start = TCurveParams{s[0], s[1], s[2]};
        }
        json = opts.Has("json");
        if (opts.Has("out")) {
            outPath = opts.Required("out");
            try {
                CheckFitDocumentPath(outPath, input.File);
            } catch (const EDocumentError& e) {
                throw CliError(std::string("--out: ") + e.what());
            }
        }

        ReadSeries(input);
        const TEmpiricalFrequencyResult series = ComputeFrequencies(input, choices.Type);
        if (!outPath.empty())
            sourceDescription = SourceDescription(input, series);
        try {
            description = DescribeFit(series, choices);
            MakeFitProblem(description); // ranges with no curve in them are refused before the run
        } catch (const EInvalidArgument& e) {
            throw CliError(e.what());
        } catch (const ERefusal& e) {
            throw CliError(e.what());
        }
    } catch (const CliError& e) {
        PrintError("fit", e.what());
        return kExitUsage;
    } catch (const EMathError& e) {
        PrintError("fit", std::string("the statistics cannot be computed: ") + e.what());
        return kExitFailed;
    }

    TFitResult result;
    try {
        result = FitCurve(description);
    } catch (const ESolverSettingError& e) { // a solver refusing the settings, in the options' terms
        std::string message;
        if (e.Setting == ESolverSettingError::ssPopulationSize)
            message = "--pop " + std::to_string(e.Given) + ": " + e.SolverName +
                      " needs a population of at least " + std::to_string(e.Minimum);
        else if (e.Maximum >= e.Minimum)
            message = "--elite " + std::to_string(e.Given) + (eliteGiven ? "" : " (the default)") + ": " +
                      e.SolverName + " needs an elite count from " + std::to_string(e.Minimum) + " to " +
                      std::to_string(e.Maximum) + ", below the population size " +
                      std::to_string(e.Maximum + 1);
        else
            message = "--pop " + std::to_string(description.PopulationSize) + ": " + e.SolverName +
                      " needs a population of at least " + std::to_string(e.Minimum + 1) +
                      " to form its elite and normal teams";
        PrintError("fit", message);
        return kExitUsage;
    } catch (const ERefusal& e) { // the problem or a solver refusing the run for another reason
        PrintError("fit", e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        PrintError("fit", std::string("the fit failed: ") + e.what());
        return kExitFailed;
    }
    const TMatchLineType type = description.Type;
    const int criterion = description.Criterion;
    const TCurveParams& fit = result.Params;

    std::vector<DesignRow> design;
    int failed = 0;
    for (double P : StdFrequencies) {
        DesignRow d{P, NAN, {}};
        try {
            d.Xp = DesignValue(type, P, fit.Ex, fit.Cv, fit.Cs_Cv);
        } catch (const EMathError& e) {
            d.Error = e.what();
        }
        if (!d.Error.empty()) {
            ++failed;
            PrintError("fit", "P=" + FormatGeneral(P, 10) + ": " + d.Error);
        }
        design.push_back(d);
    }

    if (json) {
        nlohmann::ordered_json out;
        out["type"] = MatchLineTypeToStr(type);
        out["criterion"] = criterion;
        out["Ex"] = JsonNumber(fit.Ex);
        out["Cv"] = JsonNumber(fit.Cv);
        out["Cs_Cv"] = JsonNumber(fit.Cs_Cv);
        out["objective"] = JsonNumber(result.Objective);
        out["evaluations"] = result.Evaluations;
        out["elapsed_ms"] = JsonNumber(result.ElapsedMs);
        out["design"] = nlohmann::ordered_json::array();
        for (const auto& d : design)
            out["design"].push_back({{"P", d.P}, {"Xp", JsonNumber(d.Xp)}});
        std::cout << JsonText(out);
    } else {
        const char* criteria[] = {"ols", "abs", "ols", "wls"};
        std::printf("curve        %s (%s)\n", MatchLineTypeToStr(type).c_str(),
                    MatchLineTypeDisplayText(type).c_str());
        std::printf("criterion    %s\n", criteria[criterion]);
        std::printf("solver       %s, population %d, %d generations\n", description.SolverName.c_str(),
                    description.PopulationSize, description.Generations);
        std::printf("Ex           %s\n", FormatGeneral(fit.Ex, 10).c_str());
        std::printf("Cv           %s\n", FormatGeneral(fit.Cv, 10).c_str());
        std::printf("Cs/Cv        %s\n", FormatGeneral(fit.Cs_Cv, 10).c_str());
        std::printf("objective    %s\n", FormatGeneral(result.Objective, 10).c_str());
        std::printf("evaluations  %lld\n", static_cast<long long>(result.Evaluations));
        std::printf("elapsed      %s ms\n\n", FormatFixed(result.ElapsedMs, 1).c_str());
        std::printf("%10s %12s %16s\n", "P(%)", "T(years)", "Xp");
        for (const auto& d : design)
            std::printf("%10s %12s %16s\n", FormatGeneral(d.P * 100, 10).c_str(),
                        FormatGeneral(1 / d.P, 6).c_str(),
                        std::isnan(d.Xp) ? "-" : FormatFixed(d.Xp, 4).c_str());
    }
    if (!outPath.empty()) {
        try {
            SaveFitDocument(outPath, sourceDescription, type, fit.Ex, fit.Cv, fit.Cs_Cv, input.File);
        } catch (const std::exception& e) {
            PrintError("fit", "--out " + outPath + ": " + e.what());
            return kExitFailed;
        }
    }
    return failed ? kExitFailed : kExitOk;
}

} // namespace tarn::cli
