#pragma once
// One fit of a frequency curve, described by plain values: the points, the curve type, the criterion,
// the search range of each parameter, the start, the solver and its settings, and the seed. The window's
// optimise command, tarn-cli and the benchmarks all describe a fit this way and run it with FitCurve;
// the rules for the default ranges and the start live here, once.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "fitting/FitFrequencyCurveProblem.h"
#include "optimisation/OptimizeIntf.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/MathLib.h"

namespace tarn {

struct TFitDescription {
    std::vector<TFitPoint> Points;
    TMatchLineType Type = mltP3;
    TObjectDistanceType Criterion = odtK2;
    TFitBounds Ex{0, 0, true}; // the range of the values (of their logarithms for log-Pearson III)
    TFitBounds Cv{0.001, 10};
    TFitBounds Cs_Cv{2, 10};
    TCurveParams Start; // brought into the ranges by FitCurve; fixed parameters take their value
    std::string SolverName = "TNSDESolver";
    int PopulationSize = 30;
    int Generations = 100;
    int EliteCount = 10;
    std::optional<std::uint64_t> Seed; // seeds the random numbers before the run, for a repeatable fit
};

// The user's choices on top of a series; what is left empty takes the application's default.
struct TFitChoices {
    TMatchLineType Type = mltP3;
    TObjectDistanceType Criterion = odtK2;
    std::optional<TFitBounds> Ex, Cv, Cs_Cv; // Cv and Cs/Cv as magnitudes for log-Pearson III
    std::optional<TCurveParams> Start;
    std::string SolverName = "TNSDESolver";
    int PopulationSize = 30;
    int Generations = 100;
    int EliteCount = 10;
    std::optional<std::uint64_t> Seed;
};

// The default search ranges: Ex from the data, Cv 0.001 to 10, Cs/Cv 2 to 10.
TFitBounds DefaultCvBounds();
TFitBounds DefaultCs_CvBounds();
// The default Cs/Cv range of a type: 2 to 10 as above, except for GEV, GLO and LN3, whose skew may be
// negative: their admissible Cs/Cv at the largest default Cv, within -10 to 10.
TFitBounds DefaultCs_CvBounds(TMatchLineType type);

// The parameters of a log-Pearson III curve are the moments of ln X. When the mean of the logarithms
// is negative (a series of values below 1) so is their coefficient of variation, and with it Cs/Cv for
// a positive skew: the Cv and Cs/Cv ranges, given as magnitudes, are then searched with the sign of
// the mean (0.001 to 10 becomes -10 to -0.001), so that the skew keeps its sign whatever the units.
// Raises EInvalidArgument when the mean rounds to 0 at the 2 decimals Ex is fitted to.
void OrientLogP3Ranges(double lnEx, TFitBounds& cv, TFitBounds& csCv);

// The start of a fit from a series: its statistics (those of the logarithms for log-Pearson III), Cs/Cv
// as Cs/Cv of those statistics, each brought into its range.
TCurveParams StartFromStatistics(const TEmpiricalFrequencyResult& series, TMatchLineType type,
                                 const TFitBounds& cv, const TFitBounds& csCv);

// The fit of a series under the user's choices: the points, the default ranges where none were chosen
// (oriented for log-Pearson III), the start from the statistics unless one was chosen. Raises
// ESettingError naming the choice when a range holds no curve of the type, and EInvalidArgument when
// log-Pearson III cannot be fitted to the series (a mean of the logarithms of 0).
TFitDescription DescribeFit(const TEmpiricalFrequencyResult& series, const TFitChoices& choices);

// The fitting problem of a description (a search range with no curve of the type in it raises
// EProblemDescriptionError).
TFitFrequencyCurveProblemPtr MakeFitProblem(const TFitDescription& fit);

struct TFitResult {
    TCurveParams Params;          // the best parameters found, rounded as the objective rounds them
    double Objective = 0;         // the objective of the best candidate
    std::int64_t Evaluations = 0; // evaluations of the run
    double ElapsedMs = 0;         // wall-clock time of the run
    int Generations = 0;          // generations the solver reported
    bool Stopped = false;         // the stop condition ended the run early
};

// What a caller may add to a run: a look at the description about to run (for a trace), observers
// attached once the problem and the solver exist (progress, the chart's curve), and a condition that
// ends the run early when it says so.
struct TFitHooks {
    std::function<void(const TFitDescription&)> OnDescribed;
    std::function<void(const TFitFrequencyCurveProblemPtr&, const ISolverPtr&)> OnReady;
    std::function<bool()> StopRequested;
};

// A fit that ended without a single admissible candidate (GEV, GLO or LN3 ranges reaching mostly outside
// the type's skewness range): there is no fitted curve to report.
class EInfeasibleFitError : public EMathError {
  public:
    using EMathError::EMathError;
};

// Runs the fit: the solver named in the description (RegisterSolvers must have run), seeded with the
// start brought into the ranges, for the given number of generations. A solver refusing its settings
// raises ESolverSettingError; a math error of the objective passes through; a run whose best candidate
// is infeasible raises EInfeasibleFitError.
TFitResult FitCurve(const TFitDescription& fit, const TFitHooks& hooks = {});
// The same run on a problem the caller made for the description (MakeFitProblem, or one re-pointed at
// the description's points with Repoint): the result is the one FitCurve gives, to the bit.
TFitResult FitCurveOn(const TFitFrequencyCurveProblemPtr& problem, const TFitDescription& fit,
                      const TFitHooks& hooks = {});

// The fit in the fitting problem's JSON form (points, ranges, curve type; the criterion when asked),
// for the debug trace of a run.
nlohmann::ordered_json FitProblemJson(const TFitDescription& fit, bool withCriterion);

} // namespace tarn
