#include "fitting/FitFrequencyCurveProblem.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>

#include "optimisation/Registry.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/GammaQuantile.h"
#include "statistics/ShapeCurves.h"

namespace tarn {

namespace {

// Caches are bounded so that a run of 100000 generations cannot eat the machine; when full they start
// over, which costs speed only.
constexpr std::size_t kMaxFitnessEntries = std::size_t(1) << 18;
constexpr std::size_t kMaxQuantileDoubles = std::size_t(1) << 22;

[[noreturn]] void Refuse(const std::string& why) {
    throw EProblemDescriptionError("problem description: " + why);
}

// Two bounds count as equal within a relative 1e-12 (absolute near zero).
bool SameValue(double a, double b) {
    return std::fabs(a - b) <= std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
}

bool IsZero(double a) {
    return std::fabs(a) <= 1e-12;
}

// The smallest mean a fit can give a curve whose mean must be positive: Ex is fitted to 2 decimals.
constexpr double kSmallestMean = 0.01;

template <class Json> const Json& Required(const Json& so, const char* key) {
    const auto it = so.find(key);
    if (it == so.end() || it->is_null())
        Refuse(std::string("the key \"") + key + "\" is missing");
    if (!it->is_array())
        Refuse(std::string("\"") + key + "\" must be an array of numbers");
    return *it;
}

template <class Json> double Number(const Json& v, const char* key, std::size_t index) {
    if (!v.is_number())
        Refuse(std::string("\"") + key + "\"[" + std::to_string(index) + "] is not a number: " + v.dump());
    return v.template get<double>();
}

// The first `count` elements of an array; elements beyond its end read as 0.
template <class Json> TDoubleVector Numbers(const Json& array, const char* key, std::size_t count) {
    TDoubleVector out(count, 0.0);
    for (std::size_t i = 0; i < count && i < array.size(); ++i)
        out[i] = Number(array[i], key, i);
    return out;
}

} // namespace

TShapeValueCache::TShapeValueCache(TMatchLineType type, std::vector<double> probabilities,
                                   std::size_t maxValues)
    : FType(type), FProbabilities(std::move(probabilities)),
      FMaxValues(maxValues ? maxValues : kMaxQuantileDoubles) {}

bool TShapeValueCache::Fits(TMatchLineType type, const std::vector<double>& probabilities) const {
    if (type != FType || probabilities.size() != FProbabilities.size())
        return false;
    for (std::size_t i = 0; i < probabilities.size(); ++i)
        if (std::bit_cast<std::uint64_t>(probabilities[i]) != std::bit_cast<std::uint64_t>(FProbabilities[i]))
            return false;
    return true;
}

const std::vector<double>* TShapeValueCache::Find(std::uint64_t shape) const {
    std::shared_lock lock(FLock);
    const auto it = FValues.find(shape);
    return it == FValues.end() ? nullptr : &it->second;
}

const std::vector<double>* TShapeValueCache::Insert(std::uint64_t shape, const std::vector<double>& values) {
    std::unique_lock lock(FLock);
    if (const auto it = FValues.find(shape); it != FValues.end())
        return &it->second;
    if ((FValues.size() + 1) * std::max<std::size_t>(FProbabilities.size(), 1) > FMaxValues)
        return nullptr;
    return &FValues.emplace(shape, values).first->second;
}

std::size_t TShapeValueCache::Size() const {
    std::shared_lock lock(FLock);
    return FValues.size();
}

TFitFrequencyCurveProblem::TFitFrequencyCurveProblem(const nlohmann::ordered_json& _so) {
    Construct(_so);
}

TFitFrequencyCurveProblem::TFitFrequencyCurveProblem(const nlohmann::json& _so) {
    Construct(_so);
}

TFitFrequencyCurveProblemPtr TFitFrequencyCurveProblem::CreateFromFile(const std::string& AJsonFile) {
    std::ifstream in(AJsonFile, std::ios::binary);
    if (!in)
        throw EProblemDescriptionError("cannot read the problem description file \"" + AJsonFile + "\"");
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::ordered_json so;
    try {
        so = nlohmann::ordered_json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        throw EProblemDescriptionError("\"" + AJsonFile + "\" is not valid JSON: " + e.what());
    }
    return std::make_shared<TFitFrequencyCurveProblem>(so);
}

template <class Json> void TFitFrequencyCurveProblem::Construct(const Json& so) {
    if (!so.is_object())
        Refuse("a JSON object is expected");
    const Json& W0 = Required(so, "W0");
    const Json& P0 = Required(so, "P0");
    const Json& Q0 = Required(so, "Q0");
    const Json& jEx = Required(so, "Ex");
    const Json& jCv = Required(so, "Cv");
    const Json& jCsCv = Required(so, "Cs_Cv");

    // Sizes and curve type.
    const std::size_t n = W0.size(), m = P0.size();
    const auto typeIt = so.find("MatchLineType");
    if (typeIt == so.end() || !typeIt->is_string())
        Refuse("the key \"MatchLineType\" is missing");
    const int type = StrToMatchLineType(typeIt->template get<std::string>());
    if (type < 0)
        Refuse("\"MatchLineType\" names no curve type: " + typeIt->template get<std::string>());
    // Every point needs a weight; the distances read one per point.
    if (n < m)
        Refuse("\"W0\" has fewer weights (" + std::to_string(n) + ") than \"P0\" has points (" +
               std::to_string(m) + ")");

    // The criterion; a missing key reads as 0, which is evaluated like 2.
    const auto odt = so.find("ObjectDistanceType");
    TObjectDistanceType criterion = odtK0;
    if (odt != so.end() && !odt->is_null()) {
        if (!odt->is_number())
            Refuse("\"ObjectDistanceType\" must be an integer: " + odt->dump());
        const double v = std::trunc(odt->template get<double>());
        criterion = v >= 0 && v <= 3 ? static_cast<TObjectDistanceType>(static_cast<int>(v)) : odtK2;
    }

    // The ranges: [0, 0] for Ex asks for the range of the observed values; equal bounds fix a
    // parameter. Elements beyond an array's end read as 0, and so do missing observed values.
    const Json* ranges[3] = {&jEx, &jCv, &jCsCv};
    const char* keys[3] = {"Ex", "Cv", "Cs_Cv"};
    TFitBounds bounds[3];
    for (int k = 0; k < 3; ++k) {
        const TDoubleVector ab = Numbers(*ranges[k], keys[k], 2);
        bounds[k] = {ab[0], ab[1], k == 0 && SameValue(ab[0], ab[1]) && IsZero(ab[0])};
    }
    Init(Numbers(W0, "W0", n), Numbers(P0, "P0", m), Numbers(Q0, "Q0", m), static_cast<TMatchLineType>(type),
         criterion, bounds);
}

TFitFrequencyCurveProblem::TFitFrequencyCurveProblem(const std::vector<TFitPoint>& points,
                                                     TMatchLineType type, TObjectDistanceType criterion,
                                                     const TFitBounds& ex, const TFitBounds& cv,
                                                     const TFitBounds& csCv) {
    Repoint(points, type, criterion, ex, cv, csCv);
}

void TFitFrequencyCurveProblem::Repoint(const std::vector<TFitPoint>& points, TMatchLineType type,
                                        TObjectDistanceType criterion, const TFitBounds& ex,
                                        const TFitBounds& cv, const TFitBounds& csCv) {
    if (type < 0 || type >= MatchLineTypeCount)
        Refuse("no curve type has the ordinal " + std::to_string(int(type)));
    TDoubleVector W, P, Q;
    W.reserve(points.size());
    P.reserve(points.size());
    Q.reserve(points.size());
    for (const TFitPoint& p : points) {
        W.push_back(p.Weight);
        P.push_back(p.P);
        Q.push_back(p.Value);
    }
    // The per-shape values are those of the type at the points' probabilities, bit for bit; anything
    // else makes them another problem's.
    bool sameShapes = type == FMatchLineType && P.size() == vecP0.size();
    for (std::size_t i = 0; sameShapes && i < P.size(); ++i)
        sameShapes = std::bit_cast<std::uint64_t>(P[i]) == std::bit_cast<std::uint64_t>(vecP0[i]);
    if (!sameShapes) {
        FQuantiles.clear();
        FSharedSeen.clear();
        FShared = nullptr;
        FGrid = nullptr;
    }
    FFitness.Clear();
    FForecastStale = false;
    const TFitBounds bounds[3] = {ex, cv, csCv};
    Init(std::move(W), std::move(P), std::move(Q), type, criterion, bounds);
}

void TFitFrequencyCurveProblem::Init(TDoubleVector W, TDoubleVector P, TDoubleVector Q, TMatchLineType type,
                                     TObjectDistanceType criterion, const TFitBounds (&bounds)[3]) {
    const std::size_t n = W.size(), m = P.size();
    const char* keys[3] = {"Ex", "Cv", "Cs_Cv"};
    FMatchLineType = type;
    objectDistanceType = criterion;
    vecW0 = std::move(W);
    vecP0 = std::move(P);
    vecQ0 = std::move(Q);
    // The curve functions take only 0 < P < 1; anything else would stop every evaluation (or, for the
    // log-Pearson III curve, silently score the point against 3.4E38).
    for (std::size_t i = 0; i < m; ++i)
        if (!(vecP0[i] > 0 && vecP0[i] < 1))
            Refuse("\"P0\"[" + std::to_string(i) + "] = " + FormatGeneral(vecP0[i]) +
                   " is not a probability strictly between 0 and 1");
        else if (vecP0[i] < MinExceedanceProbability)
            Refuse("\"P0\"[" + std::to_string(i) + "] = " + FormatGeneral(vecP0[i]) + " is below " +
                   FormatGeneral(MinExceedanceProbability) + ", the smallest frequency the curves resolve");
    nWeight = static_cast<int>(n);
    nP0 = static_cast<int>(m);
    vecData.assign(n, 0.0);
    vecQ_forecast.assign(m, 0.0);

    // The three parameters.
    params.assign(3, TEAParam{});
    params[0].Name = "Ex";
    params[1].Name = "Cv";
    params[2].Name = "Cs/Cv";
    for (int k = 0; k < 3; ++k) {
        const double a = bounds[k].Min, b = bounds[k].Max;
        TEAParam& p = params[k];
        if (k == 0 && bounds[k].FromData) {
            if (m == 0)
                Refuse("the automatic Ex range needs observed values, but \"P0\" is empty");
            double lo, hi;
            MinMax(vecQ0, lo, hi);
            if (FMatchLineType == mltLogP3) {
                if (!(lo > 0))
                    Refuse(
                        "the automatic Ex range of a log-Pearson III curve needs positive observed values");
                lo = std::log(lo);
                hi = std::log(hi);
            } else {
                // The mean of these curves is positive, and Ex is fitted to 2 decimals: a value of 0 or
                // below in the series (a normal fit may hold one) must not put a mean of 0 in the range.
                if (hi < kSmallestMean)
                    Refuse("the automatic Ex range needs observed values of at least " +
                           FormatGeneral(kSmallestMean) +
                           " (Ex is fitted to 2 decimals): fit the series in smaller units");
                lo = std::max(lo, kSmallestMean);
            }
            p.ParamType = eptRange;
            p.RangeMinValue = lo;
            p.RangeMaxValue = hi;
        } else if (SameValue(a, b)) {
            p.ParamType = eptConst;
            p.DefaultValue = a;
        } else {
            p.ParamType = eptRange;
            p.RangeMinValue = a;
            p.RangeMaxValue = b;
        }
        if (p.ParamType == eptRange && p.RangeMinValue > p.RangeMaxValue)
            std::swap(p.RangeMinValue, p.RangeMaxValue);
    }

    // Parameters no curve of the type has would stop the first evaluation that meets them. Bounds are
    // judged as the objective rounds them (Ex to 2 decimals, Cv to 3): a range reaching down to 0 or
    // below is searched from the smallest positive value, one with nothing positive in it is refused.
    for (int k = 0; k < 2; ++k) {
        TEAParam& p = params[k];
        const int decimals = k == 0 ? 2 : 3;
        const double smallest = k == 0 ? kSmallestMean : 0.001;
        const bool range = p.ParamType == eptRange;
        const double lo = RoundHalfEven(range ? p.RangeMinValue : p.DefaultValue, decimals);
        const double hi = RoundHalfEven(range ? p.RangeMaxValue : p.DefaultValue, decimals);
        const std::string what =
            range ? "the range " + FormatGeneral(p.RangeMinValue) + " to " + FormatGeneral(p.RangeMaxValue)
                  : "the fixed value " + FormatGeneral(p.DefaultValue);
        if (FMatchLineType != mltLogP3) {
            if (!(hi > 0))
                Refuse("\"" + std::string(keys[k]) + "\": " + what + " holds no positive value (at " +
                       std::to_string(decimals) + " decimals); a " + MatchLineTypeToStr(FMatchLineType) +
                       " curve needs a positive " + (k == 0 ? "mean" : "coefficient of variation"));
            if (!(lo > 0))
                p.RangeMinValue = smallest;
        } else if (k == 1 && !(lo > 0 || hi < 0)) {
            Refuse("\"Cv\": " + what +
                   " reaches 0 (at 3 decimals); the Cv of ln X of a log-Pearson III curve "
                   "has the sign of the mean of ln X and cannot be 0");
        }
    }

    // GEV, GLO and LN3 take only a bounded skewness Cs = Cs/Cv * Cv. A candidate beyond it is infeasible
    // (see Evaluate); ranges that hold no admissible candidate at all cannot be fitted.
    if (IsShapeCurve(FMatchLineType)) {
        const auto lowest = [](const TEAParam& p) {
            if (p.ParamType != eptRange)
                return std::fabs(p.DefaultValue);
            if (p.RangeMinValue <= 0 && p.RangeMaxValue >= 0)
                return 0.0;
            return std::min(std::fabs(p.RangeMinValue), std::fabs(p.RangeMaxValue));
        };
        const double smallestSkew = lowest(params[1]) * lowest(params[2]);
        const TSkewRange r = AdmissibleSkewRange(FMatchLineType);
        if (!(smallestSkew <= r.Max))
            Refuse("the Cv and Cs/Cv ranges hold no " + MatchLineTypeToStr(FMatchLineType) +
                   " curve: the smallest skewness Cs = Cs/Cv * Cv they give is " +
                   FormatGeneral(smallestSkew) + ", and the type takes " + FormatGeneral(r.Min) +
                   " <= Cs <= " + FormatGeneral(r.Max));
    }

    // The searched parameters are the decision variables.
    _nDim = 0;
    _lowerLimit.clear();
    _upperLimit.clear();
    for (const TEAParam& p : params)
        if (p.ParamType == eptRange) {
            ++_nDim;
            _lowerLimit.push_back(p.RangeMinValue);
            _upperLimit.push_back(p.RangeMaxValue);
        }
    _nCons = 0;
    _nObj = 0;
    _numberOfExternalData = 0;
    _problemName.clear();
}

void TFitFrequencyCurveProblem::_Map(const ISolutionPtr& solution, TEAParams& params) {
    TDoubleVector& x = solution->GetDecisionVariables()->GetVariables();
    std::size_t k = 0;
    for (TEAParam& p : params) {
        if (p.ParamType == eptRange) {
            if (k >= x.size())
                throw std::invalid_argument("_Map: the solution has too few decision variables");
            x[k++] = p.CurValue;
        } else if (p.ParamType == eptConst) {
            p.CurValue = p.DefaultValue;
        }
    }
}

void TFitFrequencyCurveProblem::_UnMap(const ISolutionPtr& solution, TEAParams& params) const {
    const TDoubleVector& x = solution->GetDecisionVariables()->GetVariables();
    std::size_t k = 0;
    for (TEAParam& p : params) {
        if (p.ParamType == eptRange) {
            if (k >= x.size())
                throw std::invalid_argument("_UnMap: the solution has too few decision variables");
            p.CurValue = x[k++];
        } else if (p.ParamType == eptConst) {
            p.CurValue = p.DefaultValue;
        }
    }
}

void TFitFrequencyCurveProblem::_forecast(double Ex, double Cv, double Cs_Cv) {
    vecQ_forecast.resize(nP0);
    for (int i = 0; i < nP0; ++i)
        vecQ_forecast[i] = MatchLineP2Xp(FMatchLineType, vecP0[i], Ex, Cv, Cs_Cv);
    FForecastStale = false;
}

const TDoubleVector& TFitFrequencyCurveProblem::GetForecast() {
    if (FForecastStale)
        _forecast(vecData[0], vecData[1], vecData[2]);
    return vecQ_forecast;
}

double TFitFrequencyCurveProblem::Distance() const {
    switch (objectDistanceType) {
    case odtK1:
        return WeightedAbsDistance(vecQ0, vecQ_forecast, vecW0);
    case odtK2_:
        return WeightedRelativeDistance(vecQ0, vecQ_forecast, vecW0);
    default:
        return WeightedSquareDistance(vecQ0, vecQ_forecast, vecW0);
    }
}

std::size_t TFitnessMemo::SlotOf(const TKey& k) const {
    std::uint64_t h = k.a * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29)) + k.b * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31)) + k.c * 0x94D049BB133111EBull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h) & (FSlots.size() - 1);
}

const double* TFitnessMemo::Find(const TKey& key) const {
    if (FSlots.empty())
        return nullptr;
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = SlotOf(key);; i = (i + 1) & mask) {
        const TSlot& s = FSlots[i];
        if (!s.Used)
            return nullptr;
        if (s.Key == key)
            return &s.Value;
    }
}

void TFitnessMemo::Insert(const TKey& key, double value, std::size_t limit) {
    if (FCount >= limit)
        Clear();
    // At most half full, so that a probe soon meets an empty slot.
    if (2 * (FCount + 1) > FSlots.size())
        Grow();
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = SlotOf(key);
    while (FSlots[i].Used)
        i = (i + 1) & mask;
    FSlots[i] = {key, value, true};
    ++FCount;
}

void TFitnessMemo::Clear() {
    for (TSlot& s : FSlots)
        s.Used = false;
    FCount = 0;
}

void TFitnessMemo::Grow() {
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(old.empty() ? 1024 : 2 * old.size(), TSlot{{0, 0, 0}, 0.0, false});
    FCount = 0;
    const std::size_t mask = FSlots.size() - 1;
    for (const TSlot& s : old)
        if (s.Used) {
            std::size_t i = SlotOf(s.Key);
            while (FSlots[i].Used)
                i = (i + 1) & mask;
            FSlots[i] = s;
            ++FCount;
        }
}

void TFitFrequencyCurveProblem::SetCaching(bool on) {
    FCaching = on;
    FQuantiles.clear();
    FFitness.Clear();
}

bool TFitFrequencyCurveProblem::ShareShapeValues(const TShapeValueCachePtr& cache) {
    FShared = cache && cache->Fits(FMatchLineType, vecP0) ? cache : nullptr;
    FSharedSeen.clear();
    return FShared != nullptr;
}

bool TFitFrequencyCurveProblem::UseSkewGrid(const TSkewQuantileGridPtr& grid) {
    const bool pearson = FMatchLineType == mltP3 || FMatchLineType == mltLogP3;
    FGrid = grid && pearson && grid->Fits(vecP0) ? grid : nullptr;
    FGridFactors.assign(FGrid ? FGrid->Size() : 0, 0.0);
    FFitness.Clear();
    return FGrid != nullptr;
}

const TDoubleVector* TFitFrequencyCurveProblem::CachedValues(double shape,
                                                             const std::function<double(double P)>& value) {
    const std::uint64_t key = std::bit_cast<std::uint64_t>(shape);
    if (auto it = FQuantiles.find(key); it != FQuantiles.end())
        return &it->second;
    if (FShared) {
        if (auto it = FSharedSeen.find(key); it != FSharedSeen.end())
            return it->second;
        if (FSharedSeen.size() * static_cast<std::size_t>(std::max(nP0, 1)) > kMaxQuantileDoubles)
            FSharedSeen.clear();
        if (const TDoubleVector* shared = FShared->Find(key))
            return FSharedSeen.emplace(key, shared).first->second;
    }
    if ((FQuantiles.size() + 1) * static_cast<std::size_t>(std::max(nP0, 1)) > kMaxQuantileDoubles)
        FQuantiles.clear();
    TDoubleVector q(nP0);
    try {
        for (int i = 0; i < nP0; ++i)
            q[i] = value(vecP0[i]);
        ++FQuantileVectorsComputed;
    } catch (const EMathError&) {
        q.clear(); // this shape fails somewhere: leave it to the plain route, which fails the same way
    }
    if (FShared)
        if (const TDoubleVector* shared = FShared->Insert(key, q))
            return FSharedSeen.emplace(key, shared).first->second;
    return &FQuantiles.emplace(key, std::move(q)).first->second;
}

const TDoubleVector* TFitFrequencyCurveProblem::QuantilesFor(double alpha) {
    // The value the Pearson III design value gets from GammaInv(alpha, 1 - P) for each point, to the
    // bit; ln Γ(alpha) computed once for the vector (it cost a fifth of a bootstrap).
    std::optional<TGammaQuantile> quantile;
    return CachedValues(alpha, [&](double P) {
        if (!quantile)
            quantile.emplace(alpha);
        return (*quantile)(1 - P);
    });
}

bool TFitFrequencyCurveProblem::ForecastFromQuantiles(double Ex, double Cv, double Cs_Cv) {
    if (IsShapeCurve(FMatchLineType))
        return ForecastFromShapeValues(Ex, Cv, Cs_Cv);
    if (FMatchLineType != mltP3 && FMatchLineType != mltLogP3)
        return false;
    if (!std::isfinite(Ex) || !std::isfinite(Cv) || !std::isfinite(Cs_Cv))
        return false;
    // Parameters the Pearson III curve refuses are refused here too, exactly as the plain route does.
    if (FMatchLineType == mltP3)
        CheckMatchLineParams(FMatchLineType, Ex, Cv, Cs_Cv);
    // The positive-skew Pearson III curve in the kernels' own moment form, Xp = A0 + Scale · quantile;
    // every other case (negative or near-zero skew) takes the plain route.
    const double Cs = Cs_Cv * Cv;
    if (!(Cs >= SkewNormalThreshold))
        return false;
    if (FGrid && FGrid->FrequencyFactors(Cs, FGridFactors.data()))
        return ForecastFromFactors(Ex, Cv);
    const TPearson3Form form = Pearson3Form(Ex, Cv, Cs_Cv);
    if (!std::isfinite(form.Alpha) || !std::isfinite(form.Scale) || !std::isfinite(form.A0))
        return false;
    const TDoubleVector* q = QuantilesFor(form.Alpha);
    if (static_cast<int>(q->size()) != nP0)
        return false;
    vecQ_forecast.resize(nP0);
    if (FMatchLineType == mltP3) {
        for (int i = 0; i < nP0; ++i) {
            const double x = form.ValueAt((*q)[i]);
            if (!std::isfinite(form.Scale * (*q)[i]) || !std::isfinite(x))
                return false; // the plain route raises
            vecQ_forecast[i] = x;
        }
    } else {
        // Log-Pearson III: any failure of a point's value gives 3.4E38, as the curve function does.
        for (int i = 0; i < nP0; ++i) {
            const double x = form.ValueAt((*q)[i]);
            const double e = std::isfinite(form.Scale * (*q)[i]) && std::isfinite(x) ? std::exp(x) : HUGE_VAL;
            vecQ_forecast[i] = std::isfinite(e) ? e : LogP3FailedValue;
        }
    }
    return true;
}

bool TFitFrequencyCurveProblem::ForecastFromFactors(double Ex, double Cv) {
    // Xp = Ex (1 + Cv Φ), in ln X for the log-Pearson III curve, whose failed values are 3.4E38 as the
    // curve function gives them.
    const double sigma = Ex * Cv;
    vecQ_forecast.resize(nP0);
    for (int i = 0; i < nP0; ++i) {
        const double x = Ex + sigma * FGridFactors[static_cast<std::size_t>(i)];
        if (FMatchLineType == mltP3) {
            if (!std::isfinite(x))
                return false; // the plain route raises
            vecQ_forecast[i] = x;
        } else {
            const double e = std::isfinite(x) ? std::exp(x) : HUGE_VAL;
            vecQ_forecast[i] = std::isfinite(e) ? e : LogP3FailedValue;
        }
    }
    return true;
}

const TDoubleVector* TFitFrequencyCurveProblem::ShapeValuesFor(double Cs) {
    // The same shape and the same calls as the curve function makes for each point; a skewness the
    // type cannot take fails in ShapeCurve and is left to the plain route, which fails the same way.
    std::optional<TShapeCurve> shape;
    return CachedValues(Cs, [&](double P) {
        if (!shape)
            shape.emplace(ShapeCurve(FMatchLineType, Cs));
        return shape->StandardValue(P);
    });
}

bool TFitFrequencyCurveProblem::ForecastFromShapeValues(double Ex, double Cv, double Cs_Cv) {
    // GEV, GLO and LN3 values are Ex + S q(P, Cs) in the curve function too: with q remembered per
    // skewness they come out bit for bit the same.
    CheckMatchLineParams(FMatchLineType, Ex, Cv, Cs_Cv);
    const TDoubleVector* q = ShapeValuesFor(Cs_Cv * Cv);
    if (static_cast<int>(q->size()) != nP0)
        return false;
    const double sigma = Ex * Cv;
    vecQ_forecast.resize(nP0);
    for (int i = 0; i < nP0; ++i) {
        const double x = Ex + sigma * (*q)[i];
        if (!std::isfinite(x))
            return false; // the plain route raises
        vecQ_forecast[i] = x;
    }
    return true;
}

std::array<double, 3> TFitFrequencyCurveProblem::RoundedParams(const ISolutionPtr& solution) const {
    TEAParams copy = params;
    _UnMap(solution, copy);
    const int decimals[3] = {2, 3, 2};
    std::array<double, 3> out{};
    for (int k = 0; k < 3; ++k)
        out[k] = RoundHalfEven(copy[k].CurValue, decimals[k]);
    return out;
}

double TFitFrequencyCurveProblem::PlainFitness(const ISolutionPtr& solution) {
    const bool caching = FCaching;
    const std::int64_t evaluations = FEvaluations, infeasible = FInfeasibleEvaluations;
    FCaching = false;
    try {
        Evaluate(solution);
    } catch (...) {
        FCaching = caching;
        FEvaluations = evaluations;
        FInfeasibleEvaluations = infeasible;
        throw;
    }
    FCaching = caching;
    FEvaluations = evaluations;
    FInfeasibleEvaluations = infeasible;
    return solution->GetFitness();
}

void TFitFrequencyCurveProblem::Evaluate(const ISolutionPtr& solution) {
    ++FEvaluations;
    vecData.resize(3);
    _UnMap(solution, params);
    const int decimals[3] = {2, 3, 2};
    for (int k = 0; k < 3; ++k) {
        params[k].CurValue = RoundHalfEven(params[k].CurValue, decimals[k]);
        vecData[k] = params[k].CurValue;
    }
    const TFitnessMemo::TKey key{std::bit_cast<std::uint64_t>(vecData[0]),
                                 std::bit_cast<std::uint64_t>(vecData[1]),
                                 std::bit_cast<std::uint64_t>(vecData[2])};
    if (FCaching) {
        if (const double* known = FFitness.Find(key)) {
            ++FFitnessMemoHits;
            FForecastStale = true;
            solution->SetFitness(_adapt(*known));
            return;
        }
    }
    double d;
    if (IsShapeCurve(FMatchLineType) && !IsAdmissibleSkew(FMatchLineType, vecData[1], vecData[2])) {
        // No curve of the type has this skewness: the candidate is infeasible, worse than any curve, and
        // has no forecast (GetForecast would raise the curve's own refusal).
        ++FInfeasibleEvaluations;
        FForecastStale = true;
        d = InfeasibleFitness;
    } else {
        if (!(FCaching && ForecastFromQuantiles(vecData[0], vecData[1], vecData[2])))
            _forecast(vecData[0], vecData[1], vecData[2]);
        FForecastStale = false;
        d = Distance();
    }
    if (FCaching)
        FFitness.Insert(key, d, kMaxFitnessEntries);
    solution->SetFitness(_adapt(d));
}

} // namespace tarn
