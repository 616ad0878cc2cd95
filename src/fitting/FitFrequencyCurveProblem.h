#pragma once
// Unit Tarn.Optimize.Problems.FitFrequencyCurveProblem: the one optimisation problem of the product.
// Find Ex, Cv and Cs/Cv of a frequency curve of a given type so that the curve passes as closely as
// possible through plotted points (P0, Q0) with weights W0, under one of three distance criteria.
// Each parameter is searched within a range or held fixed; decision variable k is the k-th searched one.
//
// The problem is described by a JSON object:
//   "W0": [..]  weights            "P0": [..]  exceedance probabilities, 0 < P < 1
//   "Q0": [..]  observed values    "MatchLineType": "mltP3" (any letter case)
//   "ObjectDistanceType": 1 | 2 | 3 (missing: 0, evaluated as 2)
//   "Ex", "Cv", "Cs_Cv": [a, b]    a range, a fixed value (a = b), or for Ex [0, 0]: the range of Q0
// Elements beyond an array's end read as 0.
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/OptimizeIntf.h"
#include "statistics/MathLib.h"

namespace tarn {

// A problem description that cannot be fitted: a key missing, arrays that do not fit together, a curve
// type that names no curve, probabilities outside (0, 1). Raised by the constructors, before any run.
class EProblemDescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TFitFrequencyCurveProblem;
using TFitFrequencyCurveProblemPtr = std::shared_ptr<TFitFrequencyCurveProblem>;

class TFitFrequencyCurveProblem : public TAbstractProblem {
public:
    explicit TFitFrequencyCurveProblem(const nlohmann::ordered_json& _so);
    explicit TFitFrequencyCurveProblem(const nlohmann::json& _so);
    // Parses the named file strictly as JSON and continues as above. Unreadable files and bad JSON
    // raise EProblemDescriptionError naming the file.
    static TFitFrequencyCurveProblemPtr CreateFromFile(const std::string& AJsonFile);

    // Rounds Ex to 2 decimals, Cv to 3 and Cs/Cv to 2 (half to even), computes the curve at every
    // point and sets the solution's fitness to the distance. The solution's variables keep their
    // unrounded values and its evaluated flag is left alone.
    void Evaluate(const ISolutionPtr& solution) override;

    // vecQ_forecast[i] := MatchLineP2Xp(type, vecP0[i], Ex, Cv, Cs_Cv) for every point.
    void _forecast(double Ex, double Cv, double Cs_Cv);
    double _adapt(double value) const { return value; }
    // Ranged parameters in order -> decision variables; fixed ones get CurValue := DefaultValue.
    void _Map(const ISolutionPtr& solution, TEAParams& params);
    // Decision variables -> CurValue of the ranged parameters; fixed ones get CurValue := DefaultValue.
    void _UnMap(const ISolutionPtr& solution, TEAParams& params);

    TMatchLineType GetMatchLineType() const { return FMatchLineType; }
    // The curve at every point for the parameters evaluated last.
    const TDoubleVector& GetForecast();

    // Evaluate remembers, per curve shape, the standard gamma quantiles of the points (Pearson III and
    // log-Pearson III) and, per rounded parameter triple, the fitness. Both give bit for bit what the
    // plain computation gives; switching them off is for comparisons.
    void SetCaching(bool on);
    // Number of quantile vectors computed (each costs one gamma quantile per point).
    std::int64_t QuantileVectorsComputed() const { return FQuantileVectorsComputed; }
    std::int64_t FitnessMemoHits() const { return FFitnessMemoHits; }
    // Calls of Evaluate so far.
    std::int64_t EvaluationCount() const { return FEvaluations; }

    int nWeight = 0;
    int nP0 = 0;
    TDoubleVector vecData;  // Ex, Cv, Cs/Cv of the last evaluation, after rounding
    TDoubleVector vecQ0;
    TDoubleVector vecW0;
    TDoubleVector vecP0;
    TObjectDistanceType objectDistanceType = odtK0;
    TEAParams params;  // "Ex", "Cv", "Cs/Cv"

private:
    template <class Json> void Construct(const Json& so);
    double Distance() const;
    // Fills vecQ_forecast from the quantile cache; false when this triple needs the plain route.
    bool ForecastFromQuantiles(double Ex, double Cv, double Cs_Cv);
    const TDoubleVector* QuantilesFor(double alpha);

    TMatchLineType FMatchLineType = mltP3;
    TDoubleVector vecQ_forecast;
    bool FForecastStale = false;

    struct TTripleKey {
        std::uint64_t a, b, c;
        bool operator==(const TTripleKey&) const = default;
    };
    struct TTripleHash {
        std::size_t operator()(const TTripleKey& k) const noexcept;
    };
    bool FCaching = true;
    std::unordered_map<std::uint64_t, TDoubleVector> FQuantiles;  // by the bits of the gamma shape
    std::unordered_map<TTripleKey, double, TTripleHash> FFitness;
    std::int64_t FQuantileVectorsComputed = 0;
    std::int64_t FFitnessMemoHits = 0;
    std::int64_t FEvaluations = 0;
};

// The parameters of a log-Pearson III curve are the moments of ln X. When the mean of the logarithms
// is negative (a series of values below 1) so is their coefficient of variation, and with it Cs/Cv for
// a positive skew: the Cv and Cs/Cv ranges, which the user gives as magnitudes, are then searched with
// the sign of the mean (0.001 to 10 becomes -10 to -0.001), so that the fit in any units finds the same
// curve. Raises EInvalidArgument when the mean rounds to 0 at the 2 decimals Ex is fitted to.
void OrientLogP3Ranges(double lnEx, std::array<double, 2>& cv, std::array<double, 2>& csCv);

// One fit as the optimise command runs it: the solver named in the options (created through the
// registry, so RegisterSolvers must have run), seeded with the start parameters, for the given number
// of generations.
struct TFitOptions {
    std::string SolverName = "TNSDESolver";
    int PopulationSize = 30;
    int Generations = 100;
    int EliteCount = 10;
    // The start: the curve's present parameters. Fixed parameters take their fixed values instead.
    double Ex = 0, Cv = 0, Cs_Cv = 0;
};

struct TFitOutcome {
    double Ex = 0, Cv = 0, Cs_Cv = 0;  // the best parameters found, rounded as the objective uses them
    double Objective = 0;              // the fitness of the best candidate
    std::int64_t Evaluations = 0;      // evaluations of the run
    double ElapsedMs = 0;              // wall-clock time of the run
};

TFitOutcome RunFit(const TFitFrequencyCurveProblemPtr& problem, const TFitOptions& options);

} // namespace tarn
