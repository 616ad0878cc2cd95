#include "fitting/Landscape.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "base/Errors.h"
#include "base/MathError.h"
#include "base/WorkerThreads.h"
#include "optimisation/OptimizeImpl.h"
#include "statistics/MathLib.h"

namespace tarn {

namespace {

// The criterion rounds Ex and Cs/Cv to 2 decimals and Cv to 3: the grid is laid on those values, so
// that each cell's coordinates are the parameters its value belongs to (steps finer than that would
// repeat a value; they are dropped).
std::vector<double> Axis(double from, double to, int steps, int decimals) {
    std::vector<double> axis;
    for (int k = 0; k < steps; ++k) {
        const double v = RoundHalfEven(from + (to - from) * k / (steps - 1), decimals);
        if (axis.empty() || v != axis.back())
            axis.push_back(v);
    }
    return axis;
}

void CheckSteps(const char* name, int steps) {
    if (steps < 2 || steps > MaxLandscapeSteps)
        throw ESettingError(std::string("the landscape takes 2 to ") + std::to_string(MaxLandscapeSteps) +
                            " grid points of " + name + " (asked for " + std::to_string(steps) + ")");
}

void CheckSpan(const char* name, double from, double to) {
    if (!(std::isfinite(from) && std::isfinite(to) && from < to))
        throw ESettingError(std::string("the landscape's span of ") + name + " is empty (" +
                            FormatGeneral(from) + " to " + FormatGeneral(to) + ")");
}

// One thread's evaluations: a fitting problem of the fit's points, type and criterion whose searched
// parameters cover the grid, and one candidate it evaluates at each grid point. The problem is made
// without the skewness grid MakeFitProblem gives a Pearson III fit: the search may score curves from
// interpolated quantiles, but the landscape shows the criterion itself, the figure a fit reports as its
// objective (its own remembered quantiles are the plain ones, to the bit).
class TCellEvaluator {
  public:
    explicit TCellEvaluator(const TFitDescription& grid)
        : FProblem(std::make_shared<TFitFrequencyCurveProblem>(grid.Points, grid.Type, grid.Criterion,
                                                               grid.Ex, grid.Cv, grid.Cs_Cv)),
          FCandidate(std::make_shared<TSolution>(FProblem)), FParams(FProblem->params) {}

    // The criterion at the parameters, or nothing where the type has no curve there.
    std::optional<double> operator()(double ex, double cv, double csCv) {
        FParams[0].CurValue = ex;
        FParams[1].CurValue = cv;
        FParams[2].CurValue = csCv;
        FProblem->_Map(FCandidate, FParams);
        try {
            FProblem->Evaluate(FCandidate);
        } catch (const EMathError&) {
            return std::nullopt;
        }
        const double value = FCandidate->GetFitness();
        if (!std::isfinite(value) || TFitFrequencyCurveProblem::IsInfeasible(value))
            return std::nullopt;
        return value;
    }

  private:
    TFitFrequencyCurveProblemPtr FProblem;
    ISolutionPtr FCandidate;
    TEAParams FParams;
};

bool Below(const std::optional<double>& a, const std::optional<double>& b) {
    return a && (!b || *a < *b);
}

// The least criterion over Ex at one (Cv, Cs/Cv): the best of the evenly spaced values, then a search
// between its neighbours on the hundredths Ex is fitted to (the criterion is unimodal in Ex there for
// every curve type: a location-scale family in Ex). Every value it returns is one it evaluated.
struct TProfiled {
    std::optional<double> Value;
    double Ex = 0;
};
TProfiled ProfileOverEx(TCellEvaluator& evaluate, const std::vector<double>& exAxis, double cv, double csCv) {
    TProfiled best{std::nullopt, exAxis.front()};
    std::size_t bestAt = 0;
    for (std::size_t k = 0; k < exAxis.size(); ++k) {
        const std::optional<double> v = evaluate(exAxis[k], cv, csCv);
        if (Below(v, best.Value)) {
            best = {v, exAxis[k]};
            bestAt = k;
        }
    }
    if (!best.Value || exAxis.size() < 2)
        return best;
    const auto hundredths = [](double ex) { return std::llround(ex * 100); };
    long long lo = hundredths(exAxis[bestAt == 0 ? 0 : bestAt - 1]);
    long long hi = hundredths(exAxis[std::min(bestAt + 1, exAxis.size() - 1)]);
    const auto at = [&](long long k) {
        const double ex = RoundHalfEven(double(k) / 100, 2);
        const std::optional<double> v = evaluate(ex, cv, csCv);
        if (Below(v, best.Value))
            best = {v, ex};
        return v ? *v : std::numeric_limits<double>::infinity();
    };
    while (hi - lo > 2) {
        const long long m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (at(m1) < at(m2))
            hi = m2;
        else
            lo = m1;
    }
    for (long long k = lo; k <= hi; ++k)
        at(k);
    return best;
}

} // namespace

std::optional<TLandscape> EvaluateLandscape(const TFitDescription& fit, const TCurveParams& fitted,
                                            const TLandscapeSettings& settings,
                                            const TLandscapeHooks& hooks) {
    CheckSteps("Cv", settings.CvSteps);
    CheckSteps("Cs/Cv", settings.Cs_CvSteps);
    if (settings.ProfileEx)
        CheckSteps("Ex", settings.ExSteps);
    if (settings.Threads < 0)
        throw ESettingError("the number of threads cannot be negative (asked for " +
                            std::to_string(settings.Threads) + ")");
    // The fit's own problem: its refusals are the landscape's, and it resolves an Ex range taken from
    // the data (of the logarithms for log-Pearson III) to the range it searches.
    const TFitFrequencyCurveProblemPtr whole = MakeFitProblem(fit);

    TLandscape land;
    land.Type = fit.Type;
    land.Criterion = fit.Criterion;
    land.Fitted = fitted;
    land.SearchCv = fit.Cv;
    land.SearchCs_Cv = fit.Cs_Cv;
    land.ProfiledEx = settings.ProfileEx;

    double cv0 = settings.CvMin, cv1 = settings.CvMax;
    if (cv0 == cv1) {
        cv0 = std::min(fitted.Cv / 3, fitted.Cv * 2);
        cv1 = std::max(fitted.Cv / 3, fitted.Cv * 2);
    }
    double cs0 = settings.Cs_CvMin, cs1 = settings.Cs_CvMax;
    if (cs0 == cs1) {
        cs0 = fitted.Cs_Cv - 3;
        cs1 = fitted.Cs_Cv + 3;
    }
    CheckSpan("Cv", cv0, cv1);
    CheckSpan("Cs/Cv", cs0, cs1);
    land.Cv = Axis(cv0, cv1, settings.CvSteps, 3);
    land.Cs_Cv = Axis(cs0, cs1, settings.Cs_CvSteps, 2);
    if (land.Cv.size() < 2 || land.Cs_Cv.size() < 2)
        throw ESettingError("the landscape's span is narrower than the decimals the criterion rounds to");

    std::vector<double> exAxis{RoundHalfEven(fitted.Ex, 2)};
    if (settings.ProfileEx) {
        const TEAParam& ex = whole->params[0];
        if (ex.ParamType == eptRange)
            exAxis = Axis(ex.RangeMinValue, ex.RangeMaxValue, settings.ExSteps, 2);
        else
            exAxis = {RoundHalfEven(ex.DefaultValue, 2)}; // a fixed Ex: nothing to profile over
    }

    // The problem each thread evaluates with: every parameter of the grid searched (so that a
    // candidate can stand for any grid point), Ex fixed unless profiled.
    TFitDescription grid = fit;
    grid.Ex =
        exAxis.size() > 1 ? TFitBounds{exAxis.front(), exAxis.back()} : TFitBounds{exAxis[0], exAxis[0]};
    grid.Cv = {land.Cv.front(), land.Cv.back()};
    grid.Cs_Cv = {land.Cs_Cv.front(), land.Cs_Cv.back()};
    MakeFitProblem(grid); // a span the type has no curve in is refused here, before any thread starts

    const std::size_t nCv = land.Cv.size(), nCs = land.Cs_Cv.size();
    land.Values.assign(nCv * nCs, std::nullopt);
    land.Ex.assign(nCv * nCs, exAxis.front());

    const int threads =
        std::max(1, std::min(settings.Threads > 0 ? settings.Threads
                                                  : static_cast<int>(std::thread::hardware_concurrency()),
                             static_cast<int>(nCs)));
    std::atomic<std::size_t> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    // The calling thread alone reports progress and polls the stop condition, so the caller's hooks
    // never run on another thread. Each row writes only its own cells.
    RunOnThreads(threads, stop, [&](bool caller) {
        TCellEvaluator evaluate(grid);
        for (;;) {
            if (caller && hooks.StopRequested && hooks.StopRequested())
                stop = true;
            if (stop.load(std::memory_order_relaxed))
                return;
            const std::size_t j = next.fetch_add(1);
            if (j >= nCs)
                return;
            for (std::size_t i = 0; i < nCv && !stop.load(std::memory_order_relaxed); ++i) {
                const std::size_t c = land.Cell(i, j);
                if (exAxis.size() > 1) {
                    const TProfiled p = ProfileOverEx(evaluate, exAxis, land.Cv[i], land.Cs_Cv[j]);
                    land.Values[c] = p.Value;
                    land.Ex[c] = p.Ex;
                } else {
                    land.Values[c] = evaluate(exAxis[0], land.Cv[i], land.Cs_Cv[j]);
                }
            }
            const int d = done.fetch_add(1) + 1;
            if (caller && hooks.Progress)
                hooks.Progress(d, static_cast<int>(nCs));
        }
    });
    if (stop)
        return std::nullopt;
    if (hooks.Progress)
        hooks.Progress(static_cast<int>(nCs), static_cast<int>(nCs));

    for (std::size_t k = 0; k < land.Values.size(); ++k)
        if (land.Values[k] && (!land.Least || *land.Values[k] < *land.Values[*land.Least]))
            land.Least = k;
    if (!land.Least)
        throw EMathError("no point of the landscape's grid has a " + MatchLineTypeToStr(fit.Type) +
                         " curve that can be computed at every plotted point");
    return land;
}

} // namespace tarn
