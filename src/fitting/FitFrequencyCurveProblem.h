#pragma once
// The one optimisation problem of the product.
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
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <functional>

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "fitting/SkewQuantileGrid.h"
#include "optimisation/OptimizeImpl.h"
#include "optimisation/OptimizeIntf.h"
#include "statistics/MathLib.h"

namespace tarn {

// A problem description that cannot be fitted: a key missing, arrays that do not fit together, a curve
// type that names no curve, probabilities outside (0, 1). Raised by the constructors, before any run.
class EProblemDescriptionError : public ESettingError {
  public:
    using ESettingError::ESettingError;
};

// The fitness remembered per rounded parameter triple, in one flat table (open addressing, linear
// probing): remembering a value allocates nothing but when the table doubles, up to its bound.
class TFitnessMemo {
  public:
    struct TKey {
        std::uint64_t a, b, c;
        bool operator==(const TKey&) const = default;
    };
    // The value remembered for the key, or null.
    const double* Find(const TKey& key) const;
    // Remembers the value of a key not yet held. A memo holding `limit` values starts over first.
    void Insert(const TKey& key, double value, std::size_t limit);
    // Forgets every value and keeps the table.
    void Clear();
    std::size_t Size() const { return FCount; }

  private:
    struct TSlot {
        TKey Key;
        double Value;
        bool Used;
    };
    std::size_t SlotOf(const TKey& key) const;
    void Grow();
    std::vector<TSlot> FSlots;
    std::size_t FCount = 0;
};

class TFitFrequencyCurveProblem;
using TFitFrequencyCurveProblemPtr = std::shared_ptr<TFitFrequencyCurveProblem>;

// The values a fitting problem remembers per curve shape (see SetCaching) depend only on the curve type
// and the points' exceedance probabilities. Problems that have both in common can share them, on any
// thread: the replicates of a bootstrap, whose series all have the size and survey structure of the
// observed one and therefore the same plotting frequencies. Entries are never removed while the cache
// lives (a full cache takes no more), so what a problem reads stays valid; the values are those a
// problem computes for itself, bit for bit.
class TShapeValueCache {
  public:
    // maxValues bounds the doubles held (0: the bound of a problem's own cache).
    TShapeValueCache(TMatchLineType type, std::vector<double> probabilities, std::size_t maxValues = 0);
    // Whether a problem of this type at these probabilities (exactly) may use the cache.
    bool Fits(TMatchLineType type, const std::vector<double>& probabilities) const;
    // The values of a shape, or nothing when no problem has left them yet.
    const std::vector<double>* Find(std::uint64_t shape) const;
    // Leaves the values of a shape (empty: the shape fails at some point) and returns the values held,
    // which are what another problem left first if it did; nothing once the cache holds its bound.
    const std::vector<double>* Insert(std::uint64_t shape, const std::vector<double>& values);
    std::size_t Size() const;

  private:
    TMatchLineType FType;
    std::vector<double> FProbabilities;
    std::size_t FMaxValues;
    mutable std::shared_mutex FLock;
    std::unordered_map<std::uint64_t, std::vector<double>> FValues;
};
using TShapeValueCachePtr = std::shared_ptr<TShapeValueCache>;

// One plotted point: exceedance probability, observed value, fitting weight and group (0 for the
// ordinary values, k for the k-th surveyed group).
struct TFitPoint {
    double P = 0;
    double Value = 0;
    double Weight = 1;
    int Group = 0;
};

// The search range of one parameter: Min..Max, a fixed value when they are equal, or (for Ex only)
// the range of the observed values when FromData is set.
struct TFitBounds {
    double Min = 0;
    double Max = 0;
    bool FromData = false;
};

class TFitFrequencyCurveProblem : public TAbstractProblem {
  public:
    // The typed form every caller uses.
    TFitFrequencyCurveProblem(const std::vector<TFitPoint>& points, TMatchLineType type,
                              TObjectDistanceType criterion, const TFitBounds& ex, const TFitBounds& cv,
                              const TFitBounds& csCv);
    // The JSON description above, read by its own rules and then built as the typed form.
    explicit TFitFrequencyCurveProblem(const nlohmann::ordered_json& _so);
    explicit TFitFrequencyCurveProblem(const nlohmann::json& _so);
    // Parses the named file strictly as JSON and continues as above. Unreadable files and bad JSON
    // raise EProblemDescriptionError naming the file.
    static TFitFrequencyCurveProblemPtr CreateFromFile(const std::string& AJsonFile);

    // Becomes the problem the typed constructor makes of these arguments (the same checks, raising the
    // same errors), keeping what it remembers per curve shape when the type and every point's exceedance
    // probability are the same (those values depend on nothing else) and dropping the fitness it
    // remembers. A bootstrap runs all the replicates of a thread on one problem this way.
    void Repoint(const std::vector<TFitPoint>& points, TMatchLineType type, TObjectDistanceType criterion,
                 const TFitBounds& ex, const TFitBounds& cv, const TFitBounds& csCv);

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
    void _UnMap(const ISolutionPtr& solution, TEAParams& params) const;

    TMatchLineType GetMatchLineType() const { return FMatchLineType; }
    // The curve at every point for the parameters evaluated last.
    const TDoubleVector& GetForecast();

    // The fitness Evaluate gives the solution on the plain route (the curve functions at every point, no
    // remembered or interpolated values), set on the solution and returned; not counted as an
    // evaluation. What a fit reports of its result, so that the figure is the criterion of the curve.
    double PlainFitness(const ISolutionPtr& solution);

    // The parameters a solution stands for, rounded as Evaluate rounds them; the problem is left alone.
    std::array<double, 3> RoundedParams(const ISolutionPtr& solution) const;

    // The fitness of a candidate no curve of the type has: a GEV, GLO or LN3 curve whose skewness
    // Cs/Cv * Cv (after rounding) lies outside the type's admissible range. Far above any distance a
    // curve can have, and finite, so that every solver ranks it last and can still do arithmetic on it.
    static constexpr double InfeasibleFitness = 1e300;
    static bool IsInfeasible(double fitness) { return fitness >= InfeasibleFitness; }
    // Evaluations that met an infeasible candidate.
    std::int64_t InfeasibleEvaluations() const { return FInfeasibleEvaluations; }

    // Evaluate remembers, per curve shape, the standard gamma quantiles of the points (Pearson III and
    // log-Pearson III) or their standardised values (GEV, GLO, LN3, per skewness) and, per rounded
    // parameter triple, the fitness. Both give bit for bit what the
    // plain computation gives; switching them off is for comparisons.
    void SetCaching(bool on);
    // Number of quantile vectors computed (each costs one gamma quantile per point).
    std::int64_t QuantileVectorsComputed() const { return FQuantileVectorsComputed; }
    // Looks up, and leaves, the per-shape values in a cache shared with other problems as well; false
    // (and nothing shared) when the cache is for another type or other probabilities.
    bool ShareShapeValues(const TShapeValueCachePtr& cache);
    // Takes the positive-skew Pearson III and log-Pearson III values from the grid's interpolated
    // frequency factors instead of exact quantiles (see TSkewQuantileGrid for what that changes); false,
    // and the exact route kept, when the type is another or the grid is for other probabilities. Kept
    // by Repoint while the probabilities stay the same.
    bool UseSkewGrid(const TSkewQuantileGridPtr& grid);
    std::int64_t FitnessMemoHits() const { return FFitnessMemoHits; }
    // Calls of Evaluate so far.
    std::int64_t EvaluationCount() const { return FEvaluations; }

    int nWeight = 0;
    int nP0 = 0;
    TDoubleVector vecData; // Ex, Cv, Cs/Cv of the last evaluation, after rounding
    TDoubleVector vecQ0;
    TDoubleVector vecW0;
    TDoubleVector vecP0;
    TObjectDistanceType objectDistanceType = odtK0;
    TEAParams params; // "Ex", "Cv", "Cs/Cv"

  private:
    template <class Json> void Construct(const Json& so);
    double Distance() const;
    void Init(TDoubleVector W, TDoubleVector P, TDoubleVector Q, TMatchLineType type,
              TObjectDistanceType criterion, const TFitBounds (&bounds)[3]);
    // Fills vecQ_forecast from the quantile cache; false when this triple needs the plain route.
    bool ForecastFromQuantiles(double Ex, double Cv, double Cs_Cv);
    const TDoubleVector* QuantilesFor(double alpha);
    // The values of `value` at every point's P, remembered per shape parameter; empty when one of them
    // fails with a math error. Shared by the Pearson III quantiles and the GEV/GLO/LN3 standard values.
    const TDoubleVector* CachedValues(double shape, const std::function<double(double P)>& value);
    bool ForecastFromShapeValues(double Ex, double Cv, double Cs_Cv);
    // Fills vecQ_forecast from FGridFactors; false when a value needs the plain route.
    bool ForecastFromFactors(double Ex, double Cv);
    const TDoubleVector* ShapeValuesFor(double Cs);

    TMatchLineType FMatchLineType = mltP3;
    TDoubleVector vecQ_forecast;
    bool FForecastStale = false;

    bool FCaching = true;
    TSkewQuantileGridPtr FGrid;
    TDoubleVector FGridFactors; // the grid's frequency factors of the candidate being evaluated
    TShapeValueCachePtr FShared;
    // The shared cache's values this problem has used, by shape.
    std::unordered_map<std::uint64_t, const TDoubleVector*> FSharedSeen;
    // By the bits of the gamma shape (Pearson III) or of the skewness (GEV, GLO, LN3).
    std::unordered_map<std::uint64_t, TDoubleVector> FQuantiles;
    TFitnessMemo FFitness;
    std::int64_t FQuantileVectorsComputed = 0;
    std::int64_t FFitnessMemoHits = 0;
    std::int64_t FEvaluations = 0;
    std::int64_t FInfeasibleEvaluations = 0;
};

} // namespace tarn
