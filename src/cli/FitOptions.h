#pragma once
// The optimiser's options that `tarn-cli fit` and `tarn-cli batch` share (--type, --criterion,
// --solver, --pop, --gens, --elite, --seed, --ex, --cv, --cs-cv, --start), read into the user's fit
// choices in one place, and a solver's refusal worded in the options' terms.
#include <string>

#include "base/SolverSettingError.h"
#include "cli/CliCommon.h"
#include "fitting/FitDescription.h"

namespace tarn::cli {

// Reads the shared options into choices: --pop, --gens and --elite take the fit command's defaults when
// absent, every other absent option leaves its choice as it is. The curve type is read first, since the
// --ex check depends on it. Throws CliError.
void ParseFitChoices(const ParsedOptions& opts, TFitChoices& choices);

// A solver refusing its settings, named by the option at fault: eliteGiven says whether --elite was on
// the command line (the message then does not call it the default).
std::string SolverSettingMessage(const ESolverSettingError& e, bool eliteGiven, int populationSize);

} // namespace tarn::cli
