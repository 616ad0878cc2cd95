// tarn-cli fit: fits a frequency curve to the empirical frequencies of an observed series, with the
// problem the optimise command of the desktop program builds and the same solver, seeded with the
// series' statistics, or by an estimation method; prints the fitted parameters, the goodness of fit
// and the design values at the 23 standard frequencies.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/NameMatch.h"
#include "base/QuoteText.h"
#include "base/SolverSettingError.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/Fit.h"
#include "cli/FitIntervals.h"
#include "cli/FitLandscape.h"
#include "cli/FitOptions.h"
#include "cli/MethodOptions.h"
#include "cli/SeriesInput.h"
#include "document/DocumentError.h"
#include "document/FitDocument.h"
#include "fitting/FitDescription.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/Registry.h"
#include "series/SourceSeries.h"
#include "solvers/RegisterSolvers.h"
#include "statistics/SeriesReview.h"

namespace tarn::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: tarn-cli fit FILE.csv [--survey N:A[:X0]]... [--type TYPE] [--method M] [--plotting NAME]\n"
    "                    [--sample NAME] [--criterion abs|ols|wls] [--solver NAME] [--pop N] [--gens N] "
    "[--elite N]\n"
    "                    [--seed S] [--ex MIN,MAX] [--cv MIN,MAX] [--cs-cv MIN,MAX]\n"
    "                    [--start EX,CV,CSCV] [--low-outliers mgbt|X] [--out DOC.hfrq] [--json]\n"
    "                    [--ci LEVEL [--ci-method M] [--replicates N] [--threads N]]\n"
    "                    [--landscape GRID.csv [--profile-ex]]\n"
    "\n"
    "  FILE.csv, --survey   the observed series, as for 'tarn-cli freq'\n"
    "  --type TYPE          curve type: normal, lognormal, p3 (default), logp3, gumbel, gev, glo, ln3,\n"
    "                       or an identifier such as mltP3 (any case)\n"
    "  --method M           optimise (default): the optimiser's curve fitting with the options below;\n"
    "                       moments (mean, standard deviation and bias-corrected sample skewness),\n"
    "                       lmoments (L-moments), ml (maximum likelihood; with surveyed groups the\n"
    "                       censored likelihood, their thresholds included), weightfn (the moments\n"
    "                       with the weight-function skewness, 2·Cv in place of a negative one, which\n"
    "                       the output then says) or ema (expected moments, p3 and logp3 only): an\n"
    "                       estimate, unrounded, which the optimiser's options do not apply to;\n"
    "                       moments, lmoments, weightfn and optimise do not read the thresholds\n"
    "  --low-outliers T     ml and ema only: read the values below a low-outlier threshold as censored\n"
    "                       (known only to lie below it); T is mgbt (the threshold of the Multiple\n"
    "                       Grubbs-Beck test on the recorded values, nothing when it finds none) or a\n"
    "                       number\n"
    "  --plotting NAME      plotting position of the empirical frequencies: weibull (default), hazen,\n"
    "                       gringorten, cunnane, blom\n"
    "  --sample NAME        treatment of the surveyed groups in the empirical frequencies, as for\n"
    "                       'tarn-cli freq': unified (default), independent, hirsch-stedinger; it moves\n"
    "                       the points the optimiser fits and the goodness of fit reads, not the\n"
    "                       estimates of the other methods\n"
    "  --criterion C        abs: least sum of absolute deviations; ols (default): least squares;\n"
    "                       wls: least squares of relative deviations\n"
    "  --solver NAME        a registered solver class (default TNSDESolver)\n"
    "  --pop, --gens        population size (default 30) and number of generations (default 100)\n"
    "  --elite N            elite count handed to the solver (default 10)\n"
    "  --seed S             seeds the random numbers, so that the run can be repeated exactly (with\n"
    "                       --ci, also the bootstrap's, for every method)\n"
    "  --ex MIN,MAX         search range of Ex; 0,0 (default) takes the range of the values; equal\n"
    "                       bounds fix the parameter. Likewise --cv (default 0.001,10) and\n"
    "                       --cs-cv (default 2,10; -10,10 for gev, glo and ln3)\n"
    "  --start EX,CV,CSCV   the start of the search (default: the series' statistics, the log ones for\n"
    "                       logp3, with Cs/Cv brought into its range)\n"
    "  --out DOC.hfrq       write a result document holding the series and the fitted curve, which\n"
    "                       the desktop program opens as a finished analysis\n"
    "  --json               "
    "{\"type\",\"method\",\"plotting\",[\"sample\",]\"criterion\",\"Ex\",\"Cv\",\"Cs_Cv\",\"objective\",\n"
    "                       "
    "\"evaluations\",\"elapsed_ms\",\"gof\":{\"abs\",\"ols\",\"wls\",\"ppcc\",\"ks\",\"ad\",\n"
    "                       \"loglik\",\"aic\",\"bic\"},\"design\":[{\"P\",\"Xp\"},...]}; null where a value "
    "does\n"
    "                       not apply (the optimiser's values for an estimate, a measure the curve has not)\n"
    "  --ci LEVEL           confidence intervals of the design values at LEVEL, a fraction (0.9 for\n"
    "                       90 %): the table gains SE, lower and upper; --json gains \"se\",\"lower\",\n"
    "                       \"upper\" in the design rows and \"ci\":{\"level\",\"method\",\"replicates\",\n"
    "                       \"failed\"}\n"
    "  --ci-method M        analytic: the moment formulas' standard error (n = the values; refused\n"
    "                       with surveyed groups), for ml the observed information of its likelihood\n"
    "                       (surveys included), with the interval on the scale of ln Xp, the default\n"
    "                       for --method moments without surveyed groups; symmetric: the same SE, Xp\n"
    "                       -+ z SE. bootstrap: a parametric bootstrap with the fit's own method and\n"
    "                       settings, simulating the survey periods and thresholds, with BCa limits;\n"
    "                       percentile: its plain percentile limits. Otherwise the default is the\n"
    "                       bootstrap, with percentile limits for ml and ema with surveyed groups\n"
    "  --replicates N       bootstrap replicates (default 1000, at least 100)\n"
    "  --threads N          bootstrap threads (default: one per core)\n"
    "  --landscape GRID.csv write the fit's criterion over a grid of 41 x 41 values of Cv (a third of\n"
    "                       the fitted Cv to twice it) and Cs/Cv (the fitted one -+3) at the fitted Ex,\n"
    "                       computed on every core, as CSV lines \"cv,cs_cv,ex,criterion\" with Cv\n"
    "                       running fastest; the criterion is empty where the type has no curve. For an\n"
    "                       estimate, the optimiser's default criterion and ranges around it\n"
    "  --profile-ex         with --landscape: at each cell the least criterion over Ex within its\n"
    "                       search range (to 2 decimals), and that Ex\n"
    "\n"
    "Exit status: 0 done, 1 the fit or a design value failed, 2 bad arguments or input.\n";

constexpr OptionSpec kOptions[] = {
    {"type", OptionKind::Single},         {"criterion", OptionKind::Single},
    {"solver", OptionKind::Single},       {"pop", OptionKind::Single},
    {"gens", OptionKind::Single},         {"elite", OptionKind::Single},
    {"seed", OptionKind::Single},         {"ex", OptionKind::Single},
    {"cv", OptionKind::Single},           {"cs-cv", OptionKind::Single},
    {"start", OptionKind::Single},        {"out", OptionKind::Single},
    {"json", OptionKind::Flag},           {"method", OptionKind::Single},
    {"plotting", OptionKind::Single},     {"sample", OptionKind::Single},
    {"ci", OptionKind::Single},           {"ci-method", OptionKind::Single},
    {"replicates", OptionKind::Single},   {"threads", OptionKind::Single},
    {"low-outliers", OptionKind::Single}, {"landscape", OptionKind::Single},
    {"profile-ex", OptionKind::Flag},
};

// The options only the optimiser's fit takes.
constexpr const char* kOptimiserOptions[] = {"criterion", "solver", "pop", "gens",  "elite",
                                             "seed",      "ex",     "cv",  "cs-cv", "start"};

// The observed series as the source-series dialog would hand it to the chart, so that the document
// holds exactly what the desktop program would have made of the same input.
TSourceSeries SourceOf(const SeriesInput& input, TMatchLineType type, TPlottingPosition position,
                       TSampleTreatment treatment) {
    TSourceSeries source;
    source.Title = std::filesystem::path(input.File).stem().string();
    source.Observed = input.Series;
    source.Position = position;
    source.Treatment = treatment;
    source.StatisticsType = type;
    return source;
}

// Only the censored estimators read a stated perception threshold; the others say that they do not.

// The recorded values of a series: every value but the surveyed groups' (the largest ones).
std::vector<double> RecordedValues(const TObservedSeries& series) {
    std::vector<double> x;
    for (const auto& v : series.Values)
        x.push_back(v.X);
    std::sort(x.begin(), x.end(), std::greater<>());
    std::size_t surveyed = 0;
    for (const auto& s : series.Surveys)
        surveyed += static_cast<std::size_t>(std::max(0, s.Count));
    x.erase(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(surveyed, x.size())));
    return x;
}

// Sets the series' low-outlier threshold as --low-outliers says. Throws CliError for a value that is
// neither mgbt nor a finite number, EMathError when the test cannot run on the series.
LowOutliers ApplyLowOutliers(const std::string& text, TObservedSeries& series) {
    LowOutliers out;
    out.Asked = true;
    if (MatchesIgnoringCase("mgbt", text)) {
        out.ByTest = true;
        const TMultipleGrubbsBeckResult r = MultipleGrubbsBeck(RecordedValues(series), TOutlierSide::Low);
        if (r.Outliers > 0)
            out.Threshold = r.Threshold;
    } else {
        const double x = ParseDouble(text, "--low-outliers");
        if (!std::isfinite(x))
            throw CliError("--low-outliers " + QuoteForMessage(text) + ": not mgbt or a finite number");
        out.Threshold = x;
    }
    series.LowThreshold = out.Threshold;
    if (out.Threshold)
        for (const auto& v : series.Values)
            out.Censored += v.X < *out.Threshold;
    return out;
}

// The line of the text output that says what was censored.
std::string LowOutlierLine(const LowOutliers& low) {
    const char* by = low.ByTest ? " (Multiple Grubbs-Beck)" : "";
    if (!low.Threshold)
        return "none found by the Multiple Grubbs-Beck test: nothing censored";
    return std::to_string(low.Censored) + (low.Censored == 1 ? " value" : " values") + " below " +
           FormatGeneral(*low.Threshold, 10) + by + " read as censored";
}

bool ThresholdsStated(const TObservedSeries& series) {
    for (const TSurvey& g : series.Surveys)
        if (g.Threshold)
            return true;
    return false;
}

using DesignRow = FitDesignRow;

} // namespace

FitCommandOptions ParseFitOptions(int argc, char** argv) {
    RegisterSolvers(); // the solver names are checked against the registry
    FitCommandOptions o;
    const ParsedOptions opts = SplitCommandLine(argc, argv, kOptions, o.Input);
    if (opts.Has("type"))
        o.Choices.Type = ParseCurveType(opts.Required("type"));
    if (opts.Has("method"))
        o.Method = ParseFitMethod(opts.Required("method"), "--method");
    if (opts.Has("plotting"))
        o.Position = ParsePlottingPosition(opts.Required("plotting"), "--plotting");
    if (opts.Has("sample"))
        o.Treatment = ParseSampleTreatment(opts.Required("sample"), "--sample");
    if (o.Method != TFitMethod::Optimise)
        for (const char* name : kOptimiserOptions)
            if (opts.Has(name) &&
                !(std::string_view(name) == "seed" && opts.Has("ci"))) // seeds the bootstrap
                throw CliError(std::string("--") + name + " applies to --method optimise only, not to " +
                               FitMethodName(o.Method));
    if (opts.Has("low-outliers")) {
        o.LowOutliers = opts.Required("low-outliers");
        if (o.Method != TFitMethod::MaximumLikelihood && o.Method != TFitMethod::ExpectedMoments)
            throw CliError("--low-outliers applies to --method ml and ema only, which read the values "
                           "below the threshold as censored, not to " +
                           FitMethodName(o.Method));
    }
    ParseFitChoices(opts, o.Choices);
    o.Ci = ParseIntervalOptions(opts);
    o.EliteGiven = opts.Has("elite");
    o.Json = opts.Has("json");
    if (opts.Has("out")) {
        o.OutPath = opts.Required("out");
        try {
            CheckFitDocumentPath(o.OutPath, o.Input.File);
        } catch (const EDocumentError& e) {
            throw CliError(std::string("--out: ") + e.what());
        }
    }
    if (opts.Has("landscape")) {
        o.LandscapePath = opts.Required("landscape");
        o.Landscape.ProfileEx = opts.Has("profile-ex");
        std::error_code ignored;
        for (const std::string* other : {&o.Input.File, &o.OutPath})
            if (!other->empty() && std::filesystem::equivalent(o.LandscapePath, *other, ignored))
                throw CliError("--landscape " + Quoted(o.LandscapePath) + " is the file " + Quoted(*other) +
                               " of this command; the grid would replace it");
    } else if (opts.Has("profile-ex")) {
        throw CliError("--profile-ex applies to --landscape only");
    }
    return o;
}

namespace {

// Ends the run with the status and its reason.
FitRun& End(FitRun& run, int status, const std::string& message) {
    run.EndedWith = status;
    run.Messages.push_back(message);
    return run;
}

} // namespace

FitRun RunFit(FitCommandOptions& options) {
    RegisterSolvers();
    FitRun run;
    SeriesInput& input = options.Input;
    const TFitChoices& choices = options.Choices;
    try {
        ReadSeries(input);
        if (!options.LowOutliers.empty()) {
            try {
                run.Low = ApplyLowOutliers(options.LowOutliers, input.Series);
            } catch (const EMathError& e) {
                return End(run, kExitFailed, std::string("--low-outliers: ") + e.what());
            }
        }
        run.Series = ComputeFrequencies(input, choices.Type, options.Position, options.Treatment);
        if (!options.OutPath.empty())
            run.Source = SourceOf(input, choices.Type, options.Position, options.Treatment);
        // The landscape of an estimate is that of the optimiser's criterion around it.
        if (options.Method == TFitMethod::Optimise || !options.LandscapePath.empty()) {
            try {
                run.Description = DescribeFit(run.Series, choices);
                MakeFitProblem(run.Description); // ranges with no curve in them are refused before the run
            } catch (const EInvalidArgument& e) {
                throw CliError(e.what());
            } catch (const ERefusal& e) {
                throw CliError(e.what());
            }
        }
    } catch (const EMathError& e) {
        return End(run, kExitFailed, std::string("the statistics cannot be computed: ") + e.what());
    }

    const TFitMethod method = options.Method;
    if (ThresholdsStated(input.Series) && method != TFitMethod::MaximumLikelihood &&
        method != TFitMethod::ExpectedMoments)
        run.Messages.push_back("note: " + FitMethodName(method) +
                               " does not read the perception thresholds (ml and ema do); they enter only "
                               "its bootstrap's simulated surveys");
    try {
        run.Fitted = FitByMethod(run.Series, method, choices);
    } catch (const EEstimationError& e) { // the method has no answer for this type and series
        return End(run, kExitFailed,
                   FitMethodName(method) + " cannot fit a " + MatchLineTypeToStr(choices.Type) +
                       " curve: " + e.what());
    } catch (const ESolverSettingError& e) { // a solver refusing the settings, in the options' terms
        return End(run, kExitUsage,
                   SolverSettingMessage(e, options.EliteGiven, run.Description.PopulationSize));
    } catch (const ERefusal& e) { // the problem or a solver refusing the run for another reason
        return End(run, kExitUsage, e.what());
    } catch (const std::exception& e) {
        return End(run, kExitFailed, std::string("the fit failed: ") + e.what());
    }
    const TCurveParams& fit = run.Fitted.Params;
    for (double P : StdFrequencies) {
        DesignRow d{P, NAN, {}};
        try {
            d.Xp = DesignValue(choices.Type, P, fit.Ex, fit.Cv, fit.Cs_Cv);
        } catch (const EMathError& e) {
            d.Error = e.what();
        }
        if (!d.Error.empty()) {
            ++run.FailedRows;
            run.Messages.push_back("P=" + FormatGeneral(P, 10) + ": " + d.Error);
        }
        run.Design.push_back(d);
    }
    if (options.Ci.Enabled) {
        try {
            run.Intervals = FitIntervals(options.Ci, choices, run.Fitted, run.Series, input.Series);
        } catch (const CliError& e) {
            return End(run, kExitUsage, e.what());
        } catch (const std::exception& e) {
            return End(run, kExitFailed, std::string("no confidence interval: ") + e.what());
        }
        for (std::size_t i = 0; i < run.Design.size(); ++i)
            if (std::isfinite(run.Design[i].Xp) && !run.Intervals->RowErrors[i].empty()) {
                ++run.FailedRows;
                run.Messages.push_back("P=" + FormatGeneral(run.Design[i].P, 10) + ": " +
                                       run.Intervals->RowErrors[i]);
            }
    }
    if (!options.LandscapePath.empty()) {
        try {
            run.Landscape = EvaluateLandscape(run.Description, fit, options.Landscape);
        } catch (const ERefusal& e) {
            return End(run, kExitUsage, std::string("--landscape: ") + e.what());
        } catch (const std::exception& e) {
            return End(run, kExitFailed, std::string("--landscape: ") + e.what());
        }
    }
    return run;
}

void PrintFit(const FitCommandOptions& options, const FitRun& run, std::ostream& out) {
    const TMatchLineType type = options.Choices.Type;
    const TFitMethod method = options.Method;
    const TPlottingPosition position = options.Position;
    const TSampleTreatment treatment = options.Treatment;
    const TMethodFit& fitted = run.Fitted;
    const TFitDescription& description = run.Description;
    const LowOutliers& low = run.Low;
    const std::optional<IntervalResult>& intervals = run.Intervals;
    const std::vector<DesignRow>& design = run.Design;
    const int criterion = description.Criterion;
    const TCurveParams& fit = fitted.Params;
    const bool optimised = fitted.Run.has_value();
    const TFitResult result = optimised ? *fitted.Run : TFitResult{};
    if (options.Json) {
        nlohmann::ordered_json j = FitResultJson(fitted, position, true, treatment);
        if (low.Asked)
            j["low_outliers"] = {
                {"test", low.ByTest ? nlohmann::ordered_json("mgbt") : nullptr},
                {"threshold", low.Threshold ? nlohmann::ordered_json(*low.Threshold) : nullptr},
                {"censored", low.Censored}};
        if (intervals)
            j["ci"] = IntervalJson(*intervals);
        j["design"] = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < design.size(); ++i) {
            j["design"].push_back({{"P", design[i].P}, {"Xp", JsonNumber(design[i].Xp)}});
            if (intervals)
                AddIntervalJson(*intervals, i, j["design"].back());
        }
        out << JsonText(j);
    } else {
        const char* criteria[] = {"ols", "abs", "ols", "wls"};
        out << Format("curve        %s (%s)\n", MatchLineTypeToStr(type).c_str(),
                      CurveTypeDisplayName(type).c_str());
        // The optimiser's fit prints as it always has; the plotting position shows when one was chosen.
        if (!optimised)
            out << Format("method       %s\n", FitMethodName(method).c_str());
        if (fitted.SkewFloored)
            out << Format("note         the weight-function skewness was negative: Cs = 2·Cv was taken\n");
        if (low.Asked)
            out << Format("low outliers %s\n", LowOutlierLine(low).c_str());
        if (position != TPlottingPosition::Weibull || !optimised)
            out << Format("plotting     %s\n", PlottingPositionName(position).c_str());
        if (treatment != TSampleTreatment::Unified)
            out << Format("sample       %s\n", SampleTreatmentName(treatment).c_str());
        if (optimised) {
            out << Format("criterion    %s\n", criteria[criterion]);
            out << Format("solver       %s, population %d, %d generations\n", description.SolverName.c_str(),
                          description.PopulationSize, description.Generations);
        }
        out << Format("Ex           %s\n", FormatGeneral(fit.Ex, 10).c_str());
        out << Format("Cv           %s\n", FormatGeneral(fit.Cv, 10).c_str());
        out << Format("Cs/Cv        %s\n", FormatGeneral(fit.Cs_Cv, 10).c_str());
        if (optimised) {
            out << Format("objective    %s\n", FormatGeneral(result.Objective, 10).c_str());
            out << Format("evaluations  %lld\n", static_cast<long long>(result.Evaluations));
            out << Format("elapsed      %s ms\n\n", FormatFixed(result.ElapsedMs, 1).c_str());
        } else {
            // An estimate is judged by its measures (the optimiser's objective is one of them).
            for (const char* key : kMeasureKeys) {
                const auto v = Measure(fitted.Fit, key);
                out << Format("%-12s %s\n", key, v ? FormatGeneral(*v, 10).c_str() : "-");
            }
            out << Format("\n");
        }
        if (intervals)
            out << Format("%s\n\n", IntervalSummary(*intervals).c_str());
        out << Format("%10s %12s %16s%s\n", "P(%)", "T(years)", "Xp",
                      intervals ? IntervalHeader().c_str() : "");
        for (std::size_t i = 0; i < design.size(); ++i) {
            const DesignRow& d = design[i];
            out << Format("%10s %12s %16s%s\n", FormatGeneral(d.P * 100, 10).c_str(),
                          FormatGeneral(1 / d.P, 6).c_str(),
                          std::isnan(d.Xp) ? "-" : FormatFixed(d.Xp, 4).c_str(),
                          intervals ? IntervalColumns(*intervals, i).c_str() : "");
        }
    }
}

int RunFitCommand(int argc, char** argv) {
    if (PrintedUsage(argc, argv, kUsage))
        return kExitOk;
    FitCommandOptions options;
    FitRun run;
    try {
        options = ParseFitOptions(argc, argv);
        run = RunFit(options);
    } catch (const CliError& e) {
        PrintError("fit", e.what());
        return kExitUsage;
    }
    for (const std::string& message : run.Messages)
        PrintError("fit", message);
    if (run.EndedWith)
        return *run.EndedWith;
    PrintFit(options, run, std::cout);
    if (!options.OutPath.empty()) {
        const TCurveParams& fit = run.Fitted.Params;
        try {
            SaveFitDocument(options.OutPath, run.Source, options.Choices.Type, fit.Ex, fit.Cv, fit.Cs_Cv,
                            options.Input.File);
        } catch (const std::exception& e) {
            PrintError("fit", "--out " + Escaped(options.OutPath) + ": " + e.what());
            return kExitFailed;
        }
    }
    if (run.Landscape) {
        try {
            WriteLandscapeCsv(options.LandscapePath, *run.Landscape);
        } catch (const std::exception& e) {
            PrintError("fit", "--landscape " + Escaped(options.LandscapePath) + ": " + e.what());
            return kExitFailed;
        }
    }
    return run.FailedRows ? kExitFailed : kExitOk;
}

} // namespace tarn::cli
