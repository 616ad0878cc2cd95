#include "cli/MethodOptions.h"

#include <string>

#include "base/QuoteText.h"
#include "cli/CliCommon.h"

namespace tarn::cli {

TFitMethod ParseFitMethod(std::string_view text, std::string_view option) {
    if (const auto m = FitMethodFromName(text))
        return *m;
    std::string known;
    for (const TFitMethod m : AllFitMethods)
        known += (known.empty() ? "" : ", ") + FitMethodName(m);
    throw CliError(std::string(option) + ": '" + QuoteForMessage(text) + "' is not one of " + known);
}

TPlottingPosition ParsePlottingPosition(std::string_view text, std::string_view option) {
    if (const auto p = PlottingPositionFromName(text))
        return *p;
    std::string known;
    for (const TPlottingPosition p : AllPlottingPositions)
        known += (known.empty() ? "" : ", ") + PlottingPositionName(p);
    throw CliError(std::string(option) + ": '" + QuoteForMessage(text) + "' is not one of " + known);
}

TSampleTreatment ParseSampleTreatment(std::string_view text, std::string_view option) {
    if (const auto t = SampleTreatmentFromName(text))
        return *t;
    throw CliError(std::string(option) + ": '" + QuoteForMessage(text) + "' is not one of " +
                   SampleTreatmentNames());
}

std::optional<double> Measure(const TGoodnessOfFit& g, std::string_view key) {
    const std::pair<std::string_view, const std::optional<double>*> table[] = {
        {"abs", &g.Abs}, {"ols", &g.Ols},       {"wls", &g.Wls}, {"ppcc", &g.Ppcc}, {"ks", &g.KS},
        {"ad", &g.AD},   {"loglik", &g.LogLik}, {"aic", &g.AIC}, {"bic", &g.BIC}};
    for (const auto& [name, value] : table)
        if (name == key)
            return *value;
    return std::nullopt;
}

nlohmann::ordered_json MeasuresJson(const TGoodnessOfFit& g) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const char* key : kMeasureKeys) {
        const auto v = Measure(g, key);
        out[key] = v ? JsonNumber(*v) : nlohmann::ordered_json(nullptr);
    }
    return out;
}

} // namespace tarn::cli
