// tarn-cli compare: every curve type fitted by every method to one observed series, one row each with
// the parameters, three design values and the goodness of fit, ranked by one measure. A combination
// that cannot be fitted is listed with its reason; the others still run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/QuoteText.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/Compare.h"
#include "cli/MethodOptions.h"
#include "cli/SeriesInput.h"
#include "fitting/MethodFit.h"
#include "solvers/RegisterSolvers.h"

namespace tarn::cli {

namespace {

// The accepted --rank names are written out here by hand and tested in ParseCompareOptions, so a
// new measure has to be added in both places.
constexpr std::string_view kUsage =
    "usage: tarn-cli compare FILE.csv [--survey N:A[:X0]]... [--types LIST] [--methods LIST]\n"
    "                        [--plotting NAME] [--sample NAME] [--rank ppcc|aic|bic|ols|ad] [--seed S]\n"
    "                        [--json]\n"
    "\n"
    "  FILE.csv, --survey   the observed series, as for 'tarn-cli freq'\n"
    "  --types LIST         comma-separated curve types, as 'tarn-cli fit --type' names them (default:\n"
    "                       all eight, normal, lognormal, p3, logp3, gumbel, gev, glo, ln3)\n"
    "  --methods LIST       comma-separated methods: optimise, moments, lmoments, ml, weightfn, ema\n"
    "                       (default: all, ema for p3 and logp3 only);\n"
    "                       optimise runs the default fit of 'tarn-cli fit'\n"
    "  --plotting NAME      plotting position: weibull (default), hazen, gringorten, cunnane, blom\n"
    "  --sample NAME        treatment of the surveyed groups: unified (default), independent,\n"
    "                       hirsch-stedinger, as for 'tarn-cli freq'\n"
    "  --rank M             the measure the rows are ranked by: ppcc (default, largest first), or aic,\n"
    "                       bic, ols, ad (smallest first); rows without it come last\n"
    "  --seed S             seeds every optimiser run, so that the table can be repeated exactly\n"
    "  --json               "
    "{\"plotting\",[\"sample\",]\"rank\",\"fits\":[{\"rank\",\"type\",\"method\",\"Ex\",\"Cv\",\"Cs_Cv\",\n"
    "                       "
    "\"design\":[{\"P\",\"Xp\"},...],\"gof\":{\"abs\",\"ols\",\"wls\",\"ppcc\",\"ks\",\"ad\",\n"
    "                       "
    "\"loglik\",\"aic\",\"bic\"}},...],\"failed\":[{\"type\",\"method\",\"reason\"},...]}\n"
    "\n"
    "Exit status: 0 at least one fit succeeded, 1 none did, 2 bad arguments or input.\n";

// types and methods are Single, not List, because their items arrive as one comma-separated
// argument that SplitList takes apart.
constexpr OptionSpec kOptions[] = {
    {"types", OptionKind::Single},  {"methods", OptionKind::Single}, {"plotting", OptionKind::Single},
    {"sample", OptionKind::Single}, {"rank", OptionKind::Single},    {"seed", OptionKind::Single},
    {"json", OptionKind::Flag},
};

using Row = CompareRow;
// Three entries are read, by the loops in RunCompare and PrintJson, and the table headings X(1%),
// X(0.1%) and X(0.01%) are fixed text in the same order. A change to the probabilities has to
// reach all of them.
constexpr const double* kDesignP = CompareDesignP;

// Empty items are kept: "p3,,gev" gives "p3", "" and "gev", and an empty text gives one empty
// item. They go on to the type or method parser like any other item.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

// Keeps the first occurrence in its place, so the order given by the user is the order of fitting.
// Without it, "p3,p3" would fit and list the same rows twice.
template <typename T> void AddOnce(std::vector<T>& list, T item) {
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// Whether a is ranked before b: both have the measure and a's is better. Rows without it go last.
bool Better(const Row& a, const Row& b, const std::string& rank) {
    // Both rows must hold a fit, as the optional is dereferenced unchecked; RunCompare sorts only
    // the fitted rows.
    const auto ma = Measure(a.Fit->Fit, rank), mb = Measure(b.Fit->Fit, rank);
    // When neither row has the measure this is false both ways, so the sort treats them as equal
    // and leaves them in their earlier order.
    if (!ma || !mb)
        return ma.has_value() && !mb.has_value();
    return rank == "ppcc" ? *ma > *mb : *ma < *mb;
}

// A plain double converts to the optional, so parameters, design values and measures share this
// one path. Absent and non-finite values both show as "-".
std::string Cell(std::optional<double> v) {
    return v && std::isfinite(*v) ? FormatGeneral(*v, 6) : "-";
}

// Expects fits already in ranked order, since the rank printed is simply the position in the
// vector.
void PrintTable(const std::vector<Row>& fits, const std::vector<Row>& failed, const SeriesInput& input,
                const TEmpiricalFrequencyResult& series, TPlottingPosition position, const std::string& rank,
                std::ostream& out) {
    std::string surveys;
    // The first group brings the heading and later ones only a space, so groups a and b give ",
    // surveyed groups a b" and no groups add nothing to the series line.
    for (const auto& s : input.Surveys)
        surveys += (surveys.empty() ? ", surveyed groups " : " ") + QuoteForMessage(s);
    out << Format("series      %s, %zu values%s\n", Escaped(input.File).c_str(), series.Points.size(),
                  surveys.c_str());
    out << Format("plotting    %s\n", PlottingPositionName(position).c_str());
    // The default treatment is not mentioned, so this line appears only when another one was used.
    if (series.Treatment != TSampleTreatment::Unified)
        out << Format("sample      %s\n", SampleTreatmentName(series.Treatment).c_str());
    out << Format("ranked by   %s (%s first)\n\n", rank.c_str(), rank == "ppcc" ? "largest" : "smallest");
    // The column widths here must match those of the row format below. The measure columns follow
    // kMeasureKeys in both places, which keeps each heading over its values.
    out << Format("%4s  %-10s %-9s %11s %11s %11s %11s %11s %11s", "rank", "type", "method", "Ex", "Cv",
                  "Cs/Cv", "X(1%)", "X(0.1%)", "X(0.01%)");
    for (const char* key : kMeasureKeys)
        out << Format(" %11s", key);
    out << Format("\n");
    int n = 0;
    // Rows with equal measures still get different numbers, because n rises with every row.
    for (const Row* r = fits.data(); r != fits.data() + fits.size(); ++r) {
        const TCurveParams& p = r->Fit->Params;
        out << Format("%4d  %-10s %-9s %11s %11s %11s", ++n, CurveTypeShortName(r->Type).c_str(),
                      FitMethodName(r->Method).c_str(), Cell(p.Ex).c_str(), Cell(p.Cv).c_str(),
                      Cell(p.Cs_Cv).c_str());
        for (double x : r->Design)
            out << Format(" %11s", Cell(x).c_str());
        for (const char* key : kMeasureKeys)
            out << Format(" %11s", Cell(Measure(r->Fit->Fit, key)).c_str());
        out << Format("\n");
    }
    // These rows have no Fit, so only the type, the method and the reason are printed.
    if (!failed.empty()) {
        out << Format("\nnot fitted:\n");
        for (const Row* r = failed.data(); r != failed.data() + failed.size(); ++r)
            out << Format("  %-10s %-9s %s\n", CurveTypeShortName(r->Type).c_str(),
                          FitMethodName(r->Method).c_str(), r->Reason.c_str());
    }
}

void PrintJson(const std::vector<Row>& fits, const std::vector<Row>& failed, TPlottingPosition position,
               TSampleTreatment treatment, const std::string& rank, std::ostream& stream) {
    // The ordered type writes keys in the order they are assigned, so moving an assignment changes
    // the layout of the output.
    nlohmann::ordered_json out;
    out["plotting"] = PlottingPositionName(position);
    if (treatment != TSampleTreatment::Unified)
        out["sample"] = SampleTreatmentName(treatment);
    out["rank"] = rank;
    // Set to an array up front so that an empty list is written as [] and not as null; "failed"
    // below is treated the same way.
    out["fits"] = nlohmann::ordered_json::array();
    int n = 0;
    for (const Row* r = fits.data(); r != fits.data() + fits.size(); ++r) {
        nlohmann::ordered_json f;
        f["rank"] = ++n;
        f["type"] = MatchLineTypeToStr(r->Type);
        f["method"] = FitMethodName(r->Method);
        // A parameter that is not finite becomes null through JsonNumber, where the table shows
        // "-".
        f["Ex"] = JsonNumber(r->Fit->Params.Ex);
        f["Cv"] = JsonNumber(r->Fit->Params.Cv);
        f["Cs_Cv"] = JsonNumber(r->Fit->Params.Cs_Cv);
        f["design"] = nlohmann::ordered_json::array();
        for (int k = 0; k < 3; ++k)
            f["design"].push_back({{"P", kDesignP[k]}, {"Xp", JsonNumber(r->Design[k])}});
        f["gof"] = MeasuresJson(r->Fit->Fit);
        out["fits"].push_back(std::move(f));
    }
    out["failed"] = nlohmann::ordered_json::array();
    for (const Row* r = failed.data(); r != failed.data() + failed.size(); ++r)
        out["failed"].push_back({{"type", MatchLineTypeToStr(r->Type)},
                                 {"method", FitMethodName(r->Method)},
                                 {"reason", r->Reason}});
    stream << JsonText(out);
}

} // namespace

// Checks the option values before any series is read or fitted, throwing CliError on a bad one. An
// option that is not given leaves the field as CompareOptions initialises it, except for the type
// and method lists, which are filled with everything.
CompareOptions ParseCompareOptions(int argc, char** argv) {
    CompareOptions o;
    const ParsedOptions opts = SplitCommandLine(argc, argv, kOptions, o.Input);
    if (opts.Has("types"))
        for (const auto& t : SplitList(opts.Required("types")))
            AddOnce(o.Types, ParseCurveType(t));
    else
        o.Types = AllCurveTypes();
    // Kept for RunCompare, which leaves out unsuitable pairs of method and type only when the user
    // did not name the methods.
    o.MethodsNamed = opts.Has("methods");
    if (o.MethodsNamed)
        for (const auto& m : SplitList(opts.Required("methods")))
            AddOnce(o.Methods, ParseFitMethod(m, "--methods"));
    else
        o.Methods.assign(std::begin(AllFitMethods), std::end(AllFitMethods));
    if (opts.Has("plotting"))
        o.Position = ParsePlottingPosition(opts.Required("plotting"), "--plotting");
    if (opts.Has("sample"))
        o.Treatment = ParseSampleTreatment(opts.Required("sample"), "--sample");
    if (opts.Has("rank")) {
        o.Rank = opts.Required("rank");
        // The name has to be settled here, because Better ranks everything other than "ppcc"
        // smallest first without checking it.
        if (o.Rank != "ppcc" && o.Rank != "aic" && o.Rank != "bic" && o.Rank != "ols" && o.Rank != "ad")
            throw CliError("--rank: '" + QuoteForMessage(o.Rank) + "' is not one of ppcc, aic, bic, ols, ad");
    }
    if (opts.Has("seed"))
        o.Seed = ParseSeed(opts.Required("seed"));
    o.Json = opts.Has("json");
    return o;
}

// Runs every chosen type against every chosen method and returns the rows split into ranked fits
// and failures. The options are not const because ReadSeries works on options.Input, which the
// statistics below then use. The solvers are registered before the first fit.
CompareResult RunCompare(CompareOptions& options) {
    RegisterSolvers();
    ReadSeries(options.Input);
    CompareResult result;
    // The series as the Pearson III statistics see it: refusals of the input end the command here,
    // before any row.
    result.Series = ComputeFrequencies(options.Input, mltP3, options.Position, options.Treatment);
    std::vector<Row> rows;
    for (const TMatchLineType type : options.Types) {
        // Each type's own statistics are the optimiser's start, as for 'tarn-cli fit --type'.
        std::optional<TEmpiricalFrequencyResult> own;
        std::string noSeries;
        // A type whose statistics fail does not stop the others. Its message is kept and becomes
        // the reason on each of that type's rows.
        try {
            own = ComputeFrequencies(options.Input, type, options.Position, options.Treatment);
        } catch (const std::exception& e) {
            noSeries = e.what();
        }
        for (const TFitMethod method : options.Methods) {
            // The expected moments fit only the two Pearson types; the other rows are left out unless
            // asked for by name, which then says why.
            if (!options.MethodsNamed && !FitMethodTakesType(method, type))
                continue;
            // Starts without a fit and with NaN design values, so whatever is not computed later
            // prints as "-" in the table and null in JSON.
            Row row{type, method, std::nullopt, {}, {NAN, NAN, NAN}};
            if (!own) {
                row.Reason = noSeries;
                rows.push_back(std::move(row));
                continue;
            }
            TFitChoices choices;
            choices.Type = type;
            // Every combination is given the same seed from the options, not a number drawn from a
            // sequence running through the table.
            choices.Seed = options.Seed;
            // A failed fit leaves row.Fit empty and only sets the reason; the empty Fit is what
            // later sends the row to the failed list.
            try {
                row.Fit = FitByMethod(*own, method, choices);
            } catch (const std::exception& e) {
                row.Reason = e.what();
            }
            // The try sits inside the loop, so each design value fails alone: if the third cannot
            // be computed, the first two stay. The row still counts as fitted.
            if (row.Fit)
                for (int k = 0; k < 3; ++k)
                    try {
                        row.Design[k] = DesignValue(type, kDesignP[k], row.Fit->Params.Ex, row.Fit->Params.Cv,
                                                    row.Fit->Params.Cs_Cv);
                    } catch (const EMathError&) {
                        // shown as "-": the measures still compare the curve where it exists
                    }
            rows.push_back(std::move(row));
        }
    }

    // Splits the rows in the order they were made, by type and then by method. Fit is tested
    // before the row is moved, and rows is not used again afterwards.
    for (Row& r : rows)
        (r.Fit ? result.Fits : result.Failed).push_back(std::move(r));
    // Being stable, the sort keeps rows with equal or missing measures in the order of types and
    // methods, so ties do not change places between runs.
    std::stable_sort(result.Fits.begin(), result.Fits.end(),
                     [&](const Row& a, const Row& b) { return Better(a, b, options.Rank); });
    return result;
}

// The table takes the treatment from the computed series, while the JSON form takes it from the
// options, so only the table needs result.Series.
void PrintCompare(const CompareOptions& options, const CompareResult& result, std::ostream& out) {
    if (options.Json)
        PrintJson(result.Fits, result.Failed, options.Position, options.Treatment, options.Rank, out);
    else
        PrintTable(result.Fits, result.Failed, options.Input, result.Series, options.Position, options.Rank,
                   out);
}

int RunCompareCommand(int argc, char** argv) {
    if (PrintedUsage(argc, argv, kUsage))
        return kExitOk;
    // Declared outside the try block because printing happens after it, once both are complete; an
    // error caught below therefore leaves standard output empty.
    CompareOptions options;
    CompareResult result;
    try {
        options = ParseCompareOptions(argc, argv);
        // A CliError thrown while the series is read or its first statistics are computed gives
        // status 2, just like a bad option.
        result = RunCompare(options);
    } catch (const CliError& e) {
        PrintError("compare", e.what());
        return kExitUsage;
    } catch (const EMathError& e) {
        // Failures of single fits have already become reasons in RunCompare, so an error arriving
        // here concerns the run as a whole and no table is printed.
        PrintError("compare", std::string("the statistics cannot be computed: ") + e.what());
        return kExitFailed;
    }
    PrintCompare(options, result, std::cout);
    // The result is printed even when every fit failed, so the reasons are still shown with status
    // 1. One successful fit is enough for status 0.
    return result.Fits.empty() ? kExitFailed : kExitOk;
}

} // namespace tarn::cli
