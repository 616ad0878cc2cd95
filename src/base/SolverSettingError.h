#pragma once
// A solver refusing the settings of a run before its first evaluation: a population too small for its
// draws, an elite count its teams cannot be made of. The setting and its limits travel with the
// exception, so that a front end can word the refusal in its own terms (the option or box the user set).
#include <climits>
#include <string>

#include "base/Errors.h"

namespace tarn {

class ESolverSettingError : public ESettingError {
  public:
    enum TSetting { ssPopulationSize, ssEliteCount };

    ESolverSettingError(const std::string& message, std::string solverName, TSetting setting, int given,
                        int minimum, int maximum = INT_MAX)
        : ESettingError(message), SolverName(std::move(solverName)), Setting(setting), Given(given),
          Minimum(minimum), Maximum(maximum) {}

    std::string SolverName;
    TSetting Setting;
    int Given;
    int Minimum;
    int Maximum; // INT_MAX when the setting has no upper limit
};

} // namespace tarn
