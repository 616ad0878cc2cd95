#include "fitting/FitDescription.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/Registry.h"
#include "statistics/ShapeCurves.h"

namespace tarn {

namespace {

double Clamp(double v, const TFitBounds& r) {
    return std::clamp(v, std::min(r.Min, r.Max), std::max(r.Min, r.Max));
}

// Keeps the best candidate of the latest generation and counts the generations.
class TBestKeeper : public IEvolutionObserver {
  public:
    void populationUpdate(const IPopulationDataPtr& data) override {
        best = data->GetBestCandidate();
        ++generations;
    }
    ISolutionPtr best;
    int generations = 0;
};

// Ends the run when the caller's stop condition says so, or after the generations.
class THookedTermination : public ITerminationCondition {
  public:
    THookedTermination(int generations, std::function<bool()> stop)
        : FGenerations(std::make_shared<TGenerationTerminationCondition>(generations)),
          FStop(std::move(stop)) {}
    bool ShouldTerminate(const IPopulationDataPtr& data) override {
        if (FStop && FStop()) {
            FStopped = true;
            return true;
        }
        return FGenerations->ShouldTerminate(data);
    }
    bool Stopped() const { return FStopped; }

  private:
    ITerminationConditionPtr FGenerations;
    std::function<bool()> FStop;
    bool FStopped = false;
};

} // namespace

TFitBounds DefaultCvBounds() {
    return {0.001, 10};
}
TFitBounds DefaultCs_CvBounds() {
    return {2, 10};
}
TFitBounds DefaultCs_CvBounds(TMatchLineType type) {
    if (!IsShapeCurve(type))
        return DefaultCs_CvBounds();
    // GEV, GLO and LN3 take a skew of either sign: the whole admissible range of Cs/Cv at the largest
    // default Cv (where it is narrowest, so every Cv of the default range is admissible), within -10..10.
    const TSkewRange r = AdmissibleCs_CvRange(type, DefaultCvBounds().Max);
    return {std::max(r.Min, -10.0), std::min(r.Max, 10.0)};
}

void OrientLogP3Ranges(double lnEx, TFitBounds& cv, TFitBounds& csCv) {
    if (RoundHalfEven(lnEx, 2) == 0)
        throw EInvalidArgument(
            "the mean of ln X is " + FormatGeneral(lnEx) +
            ", which is 0 at the 2 decimals Ex is fitted to: the Cv of ln X (divided by that "
            "mean) does not exist, so no log-Pearson III curve can be fitted; express the "
            "series in other units");
    const double sign = lnEx < 0 ? -1.0 : 1.0;
    for (TFitBounds* r : {&cv, &csCv}) {
        const double a = std::fabs(r->Min), b = std::fabs(r->Max);
        const double lo = std::min(a, b), hi = std::max(a, b);
        r->Min = sign > 0 ? lo : -hi;
        r->Max = sign > 0 ? hi : -lo;
    }
}

TCurveParams StartFromStatistics(const TEmpiricalFrequencyResult& series, TMatchLineType type,
                                 const TFitBounds& cv, const TFitBounds& csCv) {
    const bool log = CurveTypeRow(type).LnParameters;
    TCurveParams start;
    start.Ex = log ? series.LnEx : series.Ex;
    start.Cv = log ? series.LnCv : series.Cv;
    const double cs = log ? series.LnCs : series.Cs;
    start.Cs_Cv = Clamp(start.Cv != 0 ? cs / start.Cv : csCv.Min, csCv);
    start.Cv = Clamp(start.Cv, cv);
    return start;
}

TFitDescription DescribeFit(const TEmpiricalFrequencyResult& series, const TFitChoices& choices) {
    TFitDescription fit;
    for (const TEmpiricalPoint& p : series.Points)
        fit.Points.push_back({p.P, p.Xp, p.Weight, p.Group});
    fit.Type = choices.Type;
    fit.Criterion = choices.Criterion;
    fit.Ex = choices.Ex.value_or(TFitBounds{0, 0, true});
    fit.Cv = choices.Cv.value_or(DefaultCvBounds());
    fit.Cs_Cv = choices.Cs_Cv.value_or(DefaultCs_CvBounds(fit.Type));
    if (CurveTypeRow(fit.Type).LnParameters) {
        if (!series.HasLnStats)
            throw EInvalidArgument("a log-Pearson III curve needs the statistics of ln X, but " +
                                   series.LnStatsReason);
        OrientLogP3Ranges(series.LnEx, fit.Cv, fit.Cs_Cv);
    }
    fit.Start = choices.Start ? *choices.Start : StartFromStatistics(series, fit.Type, fit.Cv, fit.Cs_Cv);
    fit.SolverName = choices.SolverName;
    fit.PopulationSize = choices.PopulationSize;
    fit.Generations = choices.Generations;
    fit.EliteCount = choices.EliteCount;
    fit.Seed = choices.Seed;
    return fit;
}

TFitFrequencyCurveProblemPtr MakeFitProblem(const TFitDescription& fit) {
    auto problem = std::make_shared<TFitFrequencyCurveProblem>(fit.Points, fit.Type, fit.Criterion, fit.Ex,
                                                               fit.Cv, fit.Cs_Cv);
    // A fit meets about a thousand skews; the grid computes a few hundred nodes instead (the exact
    // route stays for the skews and frequencies it does not cover).
    if (fit.Type == mltP3 || fit.Type == mltLogP3) {
        std::vector<double> P;
        P.reserve(fit.Points.size());
        for (const TFitPoint& p : fit.Points)
            P.push_back(p.P);
        problem->UseSkewGrid(std::make_shared<TSkewQuantileGrid>(std::move(P)));
    }
    return problem;
}

TFitResult FitCurve(const TFitDescription& fit, const TFitHooks& hooks) {
    return FitCurveOn(MakeFitProblem(fit), fit, hooks);
}

TFitResult FitCurveOn(const TFitFrequencyCurveProblemPtr& problem, const TFitDescription& fit,
                      const TFitHooks& hooks) {
    if (hooks.OnDescribed)
        hooks.OnDescribed(fit);
    // A seeded fit seeds the calling thread's current generator (RandomNumbers.h): fits on other
    // threads draw from generators of their own, so the same seed gives the same fit on any thread.
    if (fit.Seed)
        SeedRandom(*fit.Seed);
    ISolverPtr solver = ClassByName(fit.SolverName).Create(problem, nullptr);
    auto keeper = std::make_shared<TBestKeeper>();
    solver->addEvolutionObserver(keeper);
    if (hooks.OnReady)
        hooks.OnReady(problem, solver);

    // The seed: the start brought into the search box (a start outside the ranges could otherwise
    // survive as the best and come back as the "fitted" result); fixed parameters take their value.
    auto seed = std::make_shared<TSolution>(problem);
    const double start[3] = {fit.Start.Ex, fit.Start.Cv, fit.Start.Cs_Cv};
    TEAParams params = problem->params;
    for (std::size_t k = 0; k < params.size() && k < 3; ++k) {
        TEAParam& p = params[k];
        p.CurValue = p.ParamType == eptRange ? Clamp(start[k], {p.RangeMinValue, p.RangeMaxValue}) : start[k];
    }
    problem->_Map(seed, params);
    auto seeds = std::make_shared<TSolutionSet>();
    seeds->Add(seed);

    auto termination = std::make_shared<THookedTermination>(fit.Generations, hooks.StopRequested);
    const std::int64_t before = problem->EvaluationCount();
    const auto clock = std::chrono::steady_clock::now();
    solver->evolvePopulation(fit.PopulationSize, fit.EliteCount, termination, seeds);
    TFitResult out;
    out.ElapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clock).count();
    out.Evaluations = problem->EvaluationCount() - before;
    out.Generations = keeper->generations;
    out.Stopped = termination->Stopped();
    solver->removeEvolutionObserver(keeper);
    if (!keeper->best)
        throw std::logic_error("the solver reported no generation");
    const std::array<double, 3> p = problem->RoundedParams(keeper->best);
    out.Params = {p[0], p[1], p[2]};
    // The search may have scored curves from interpolated quantiles (MakeFitProblem): the figure reported
    // is the criterion of the fitted curve itself, as any other computation of it gives.
    out.Objective = problem->PlainFitness(keeper->best->Clone());
    if (TFitFrequencyCurveProblem::IsInfeasible(out.Objective)) {
        // No candidate of the run was a curve of the type: the best is a placeholder, not a fit.
        const TSkewRange cs = AdmissibleSkewRange(fit.Type);
        throw EInfeasibleFitError(
            "no admissible " + MatchLineTypeToStr(fit.Type) + " curve was found: every candidate the " +
            "solver tried (" + std::to_string(out.Evaluations) + " evaluations, the best at Cv = " +
            FormatGeneral(out.Params.Cv) + ", Cs/Cv = " + FormatGeneral(out.Params.Cs_Cv) +
            ") has a skewness Cs = Cs/Cv * Cv outside " + FormatGeneral(cs.Min) +
            " <= Cs <= " + FormatGeneral(cs.Max) + "; narrow the Cv or Cs/Cv range to admissible values");
    }
    return out;
}

nlohmann::ordered_json FitProblemJson(const TFitDescription& fit, bool withCriterion) {
    using json = nlohmann::ordered_json;
    json so = {{"W0", json::array()}, {"P0", json::array()}, {"Q0", json::array()}};
    for (const TFitPoint& p : fit.Points) {
        so["W0"].push_back(p.Weight);
        so["P0"].push_back(p.P);
        so["Q0"].push_back(p.Value);
    }
    // The JSON form asks for the range of the observed values with Ex [0, 0].
    so["Ex"] = fit.Ex.FromData ? json::array({0.0, 0.0}) : json::array({fit.Ex.Min, fit.Ex.Max});
    so["Cv"] = json::array({fit.Cv.Min, fit.Cv.Max});
    so["Cs_Cv"] = json::array({fit.Cs_Cv.Min, fit.Cs_Cv.Max});
    so["MatchLineType"] = MatchLineTypeToStr(fit.Type);
    if (withCriterion)
        so["ObjectDistanceType"] = int(fit.Criterion);
    return so;
}

} // namespace tarn
