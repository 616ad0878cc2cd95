#pragma once
// What the fit and compare commands share: the names of the fit methods and plotting positions on the
// command line, and the goodness-of-fit measures by their keys.
#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fitting/MethodFit.h"
#include "statistics/GoodnessOfFit.h"
#include "statistics/PlottingPosition.h"
#include "statistics/SampleTreatment.h"

namespace tarn::cli {

// "optimise", "moments", "lmoments" or "ml" (any case); throws CliError naming `option`.
TFitMethod ParseFitMethod(std::string_view text, std::string_view option);
// "weibull", "hazen", "gringorten", "cunnane" or "blom" (any case); throws CliError naming `option`.
TPlottingPosition ParsePlottingPosition(std::string_view text, std::string_view option);
// "unified", "independent" or "hirsch-stedinger" (any case); throws CliError naming `option`.
TSampleTreatment ParseSampleTreatment(std::string_view text, std::string_view option);

// The measures' keys in output order.
inline constexpr std::array<const char*, 9> kMeasureKeys = {"abs", "ols",    "wls", "ppcc", "ks",
                                                            "ad",  "loglik", "aic", "bic"};
// The measure of the key, empty when it does not apply.
std::optional<double> Measure(const TGoodnessOfFit& g, std::string_view key);
// {"abs": ..., ..., "bic": ...}, null where a measure does not apply.
nlohmann::ordered_json MeasuresJson(const TGoodnessOfFit& g);

} // namespace tarn::cli
