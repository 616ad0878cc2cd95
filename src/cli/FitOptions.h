#pragma once
// The optimiser's options that `tarn-cli fit` and `tarn-cli batch` share (--type, --criterion,
// --solver, --pop, --gens, --elite, --seed, --ex, --cv, --cs-cv, --start), read into the user's fit
// choices in one place, and a solver's refusal worded in the options' terms.
#include <string>

#include "base/SolverSettingError.h"
#include "cli/CliCommon.h"
#include "fitting/FitDescription.h"
#include "fitting/MethodFit.h"
#include "statistics/PlottingPosition.h"

namespace tarn::cli {

// Reads the shared options into choices: --pop, --gens and --elite take the fit command's defaults when
// absent, every other absent option leaves its choice as it is. The curve type is read first, since the
// --ex check depends on it. Throws CliError.
void ParseFitChoices(const ParsedOptions& opts, TFitChoices& choices);

// A solver refusing its settings, named by the option at fault: eliteGiven says whether --elite was on
// the command line (the message then does not call it the default).
std::string SolverSettingMessage(const ESolverSettingError& e, bool eliteGiven, int populationSize);

// The fields of `fit --json` before the design rows: type, method, plotting, sample (only for a treatment
// other than unified), criterion, Ex, Cv, Cs_Cv, objective, evaluations, elapsed_ms (when withElapsed)
// and gof; null where a value does not apply (the optimiser's values for an estimate).
nlohmann::ordered_json FitResultJson(const TMethodFit& fitted, TPlottingPosition position, bool withElapsed,
                                     TSampleTreatment treatment = TSampleTreatment::Unified);

} // namespace tarn::cli
