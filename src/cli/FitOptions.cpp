// The optimiser's options shared by tarn-cli fit and tarn-cli batch.
#include "cli/FitOptions.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "base/QuoteText.h"
#include "cli/MethodOptions.h"
#include "optimisation/Registry.h"
#include "statistics/ShapeCurves.h"

namespace tarn::cli {

namespace {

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

} // namespace

void ParseFitChoices(const ParsedOptions& opts, TFitChoices& choices) {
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
    if (opts.Has("seed"))
        choices.Seed = ParseSeed(opts.Required("seed"));
    if (opts.Has("ex")) {
        const auto ex = Range(opts, "ex", {0, 0}, false);
        // Every type but log-Pearson III (whose Ex is the mean of ln X, negative for values below 1)
        // needs a positive mean; 0,0 asks for the range of the values.
        const bool fromData = ex[0] == 0 && ex[1] == 0;
        if (!CurveTypeRow(choices.Type).LnParameters && !fromData && !(ex[0] > 0 && ex[1] > 0))
            throw CliError("--ex: both bounds must be positive (a " + MatchLineTypeToStr(choices.Type) +
                           " curve has a positive mean), or 0,0 for the range of the values");
        choices.Ex = TFitBounds{ex[0], ex[1], fromData};
    }
    if (opts.Has("cv")) {
        const auto cv = Range(opts, "cv", {0.001, 10}, true);
        choices.Cv = TFitBounds{cv[0], cv[1]};
    }
    if (opts.Has("cs-cv")) {
        // GEV, GLO and LN3 take a skew of either sign; the other types search Cs/Cv as a magnitude.
        const auto cscv = Range(opts, "cs-cv", {2, 10}, !IsShapeCurve(choices.Type));
        choices.Cs_Cv = TFitBounds{cscv[0], cscv[1]};
    }
    if (opts.Has("start")) {
        const auto s = NumberList(opts.Required("start"), 3, "--start");
        choices.Start = TCurveParams{s[0], s[1], s[2]};
    }
}

std::string SolverSettingMessage(const ESolverSettingError& e, bool eliteGiven, int populationSize) {
    std::string message;
    if (e.Setting == ESolverSettingError::ssPopulationSize)
        message = "--pop " + std::to_string(e.Given) + ": " + e.SolverName +
                  " needs a population of at least " + std::to_string(e.Minimum);
    else if (e.Maximum >= e.Minimum)
        message = "--elite " + std::to_string(e.Given) + (eliteGiven ? "" : " (the default)") + ": " +
                  e.SolverName + " needs an elite count from " + std::to_string(e.Minimum) + " to " +
                  std::to_string(e.Maximum) + ", below the population size " + std::to_string(e.Maximum + 1);
    else
        message = "--pop " + std::to_string(populationSize) + ": " + e.SolverName +
                  " needs a population of at least " + std::to_string(e.Minimum + 1) +
                  " to form its elite and normal teams";
    return message;
}

nlohmann::ordered_json FitResultJson(const TMethodFit& fitted, TPlottingPosition position, bool withElapsed,
                                     TSampleTreatment treatment) {
    const nlohmann::ordered_json null;
    const bool optimised = fitted.Run.has_value();
    nlohmann::ordered_json out;
    out["type"] = MatchLineTypeToStr(fitted.Type);
    out["method"] = FitMethodName(fitted.Method);
    out["plotting"] = PlottingPositionName(position);
    if (treatment != TSampleTreatment::Unified)
        out["sample"] = SampleTreatmentName(treatment);
    out["criterion"] =
        optimised && fitted.Description ? nlohmann::ordered_json(int(fitted.Description->Criterion)) : null;
    out["Ex"] = JsonNumber(fitted.Params.Ex);
    out["Cv"] = JsonNumber(fitted.Params.Cv);
    out["Cs_Cv"] = JsonNumber(fitted.Params.Cs_Cv);
    // The weight-function method's floor: its Cs/Cv is then 2, not what the sample says.
    if (fitted.Method == TFitMethod::WeightFunction)
        out["skew_floored"] = fitted.SkewFloored;
    out["objective"] = optimised ? JsonNumber(fitted.Run->Objective) : null;
    out["evaluations"] = optimised ? nlohmann::ordered_json(fitted.Run->Evaluations) : null;
    if (withElapsed)
        out["elapsed_ms"] = optimised ? JsonNumber(fitted.Run->ElapsedMs) : null;
    out["gof"] = MeasuresJson(fitted.Fit);
    return out;
}

} // namespace tarn::cli
