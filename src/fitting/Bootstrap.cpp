#include "fitting/Bootstrap.h"

#include "base/WorkerThreads.h"
#include "optimisation/RandomNumbers.h"
#include "statistics/ConfidenceBand.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <numeric>
#include <random>
#include <thread>

namespace tarn {

namespace {

// Uniform in (0, 1), never 0 or 1.
double Uniform(std::mt19937_64& rng) {
    return (static_cast<double>(rng() >> 11) + 0.5) * 0x1.0p-53;
}

double Draw(std::mt19937_64& rng, TMatchLineType type, const TCurveParams& c) {
    const double P = std::max(Uniform(rng), MinExceedanceProbability);
    return DesignValue(type, P, c.Ex, c.Cv, c.Cs_Cv);
}

struct TReplicate {
    std::vector<double> Xp; // design values, empty when the replicate failed
    TCurveParams Curve;     // the replicate's fitted curve
    std::string Failure;
};

// The plotting points of a replicate's series, at the observed series' plotting position and
// treatment. Drawn values carry no years; independent samples rank by year, so the replicate's values
// take the observed series' labels rank by rank (its surveyed floods and record keep their years).
TEmpiricalFrequencyResult ReplicateSample(const TBootstrapInput& input, const TObservedSeries& series) {
    if (input.Treatment != TSampleTreatment::Independent ||
        series.Values.size() != input.Series.Values.size())
        return CalcEmpiricalFrequency(series, input.Type, input.Position, input.Treatment);
    const auto descending = [](const TObservedSeries& s) {
        std::vector<TObservedValue> v = s.Values;
        std::stable_sort(v.begin(), v.end(),
                         [](const TObservedValue& a, const TObservedValue& b) { return a.X > b.X; });
        return v;
    };
    const std::vector<TObservedValue> observed = descending(input.Series);
    TObservedSeries labelled;
    labelled.Surveys = series.Surveys;
    labelled.Values = descending(series);
    for (std::size_t i = 0; i < labelled.Values.size(); ++i)
        labelled.Values[i].Label = observed[i].Label;
    return CalcEmpiricalFrequency(labelled, input.Type, input.Position, input.Treatment);
}

// The seed of jackknife estimate `index`, apart from every replicate's.
std::uint64_t JackknifeSeed(std::uint64_t seed, int index) {
    return DeriveSeed(DeriveSeed(seed, ~std::uint64_t{0}), static_cast<std::uint64_t>(index));
}

// What the optimiser's replicates share: their series have the size and survey structure of the
// observed one, hence the plotting frequencies of replicate 0 (each problem checks that its own are the
// same before it uses them). The Pearson III curves take their standard quantiles from one skewness grid
// (TSkewQuantileGrid: replicates explore the same skews, and almost never the same skew to the bit),
// the other types their per-shape values from one cache. Nothing for an estimation method.
struct TSharedShapes {
    TShapeValueCachePtr Values;
    TSkewQuantileGridPtr Grid;
};

TSharedShapes SharedShapesOf(const TBootstrapInput& input, const TEmpiricalFrequencyResult& sample) {
    std::vector<double> P;
    for (const TEmpiricalPoint& p : sample.Points)
        P.push_back(p.P);
    TSharedShapes out;
    if (input.Type == mltP3 || input.Type == mltLogP3)
        out.Grid = std::make_shared<TSkewQuantileGrid>(P);
    out.Values = std::make_shared<TShapeValueCache>(input.Type, std::move(P));
    return out;
}

TSharedShapes SharedShapeValues(const TBootstrapInput& input, std::uint64_t seed) {
    if (input.Estimator.Method)
        return {};
    try {
        return SharedShapesOf(input,
                              ReplicateSample(input, DrawReplicateSeries(input, ReplicateSeed(seed, 0))));
    } catch (const std::exception&) {
        return {}; // replicate 0 fails the same way in its run and reports it
    }
}

// The same for the jackknife's samples, a value short: without surveyed groups they all have the
// plotting frequencies of the first; a sample whose frequencies differ uses its own exact quantiles.
TSharedShapes SharedJackknifeShapes(const TBootstrapInput& input) {
    if (input.Estimator.Method || input.Series.Values.size() < 2)
        return {};
    try {
        return SharedShapesOf(input, CalcEmpiricalFrequency(LeaveOneOut(input.Series, 0), input.Type,
                                                            input.Position, input.Treatment));
    } catch (const std::exception&) {
        return {}; // the first jackknife estimate fails the same way and reports it
    }
}

// The curve the input's estimator gives a sample, and its design values; `seed` seeds the optimiser.
// `problem`, when given, is the calling thread's fitting problem for the optimiser's replicates: made
// by its first replicate, re-pointed at the values of every later one (its per-shape values stay,
// since every replicate has the same plotting frequencies), so a replicate sets up nothing but its
// data. Without it (the jackknife, whose samples are a value short) each fit makes its own.
TReplicate EstimateSample(const TBootstrapInput& input, const TEmpiricalFrequencyResult& sample,
                          std::uint64_t seed, const TSharedShapes& shared, const std::atomic<bool>& stop,
                          TFitFrequencyCurveProblemPtr* problem) {
    TReplicate out;
    try {
        TCurveParams c;
        if (input.Estimator.Method) {
            c = Estimate(input.Type, *input.Estimator.Method, sample);
        } else {
            TFitDescription fit = input.Estimator.Fit;
            fit.Points.clear();
            for (const TEmpiricalPoint& p : sample.Points)
                fit.Points.push_back({p.P, p.Xp, p.Weight, p.Group});
            fit.Type = input.Type;
            fit.Start = input.Curve;
            fit.Seed = seed;
            TFitFrequencyCurveProblemPtr own;
            TFitFrequencyCurveProblemPtr& used = problem ? *problem : own;
            if (used) {
                used->Repoint(fit.Points, fit.Type, fit.Criterion, fit.Ex, fit.Cv, fit.Cs_Cv);
            } else {
                used = MakeFitProblem(fit);
                if (shared.Values)
                    used->ShareShapeValues(shared.Values);
                if (shared.Grid)
                    used->UseSkewGrid(shared.Grid);
            }
            TFitHooks hooks;
            hooks.StopRequested = [&stop] { return stop.load(std::memory_order_relaxed); };
            // The replicate's own generator, current on this thread for the run only.
            TRandomGenerator generator(seed);
            TRandomScope scope(generator);
            c = FitCurveOn(used, fit, hooks).Params;
        }
        std::vector<double> xp;
        for (double P : input.Frequencies)
            xp.push_back(DesignValue(input.Type, P, c.Ex, c.Cv, c.Cs_Cv));
        out.Xp = std::move(xp);
        out.Curve = c;
    } catch (const std::exception& e) {
        out.Failure = e.what();
    }
    return out;
}

TReplicate RunReplicate(const TBootstrapInput& input, std::uint64_t seed, const TSharedShapes& shared,
                        const std::atomic<bool>& stop, TFitFrequencyCurveProblemPtr& problem) {
    try {
        return EstimateSample(input, ReplicateSample(input, DrawReplicateSeries(input, seed)), seed, shared,
                              stop, &problem);
    } catch (const std::exception& e) {
        TReplicate out;
        out.Failure = e.what();
        return out;
    }
}

TReplicate RunJackknife(const TBootstrapInput& input, int index, std::uint64_t seed,
                        const TSharedShapes& shared, const std::atomic<bool>& stop) {
    try {
        const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(
            LeaveOneOut(input.Series, index), input.Type, input.Position, input.Treatment);
        // Its frequencies are not the replicates': the jackknife shares its own.
        return EstimateSample(input, sample, JackknifeSeed(seed, index), shared, stop, nullptr);
    } catch (const std::exception& e) {
        TReplicate out;
        out.Failure = e.what();
        return out;
    }
}

} // namespace

TObservedSeries LeaveOneOut(const TObservedSeries& series, int index) {
    const int n = static_cast<int>(series.Values.size());
    if (index < 0 || index >= n)
        throw EInvalidArgument("no value " + std::to_string(index) + " to leave out of " + std::to_string(n));
    // The value's rank in the descending order, equal values in entry order as the frequencies rank them.
    const double x = series.Values[index].X;
    int rank = 0;
    for (int i = 0; i < n; ++i) {
        const double y = series.Values[i].X;
        if (y > x || (y == x && i < index))
            ++rank;
    }
    TObservedSeries out;
    out.Surveys = series.Surveys;
    out.LowThreshold = series.LowThreshold;
    for (int i = 0; i < n; ++i)
        if (i != index)
            out.Values.push_back(series.Values[i]);
    int first = 0;
    for (std::size_t k = 0; k < out.Surveys.size(); ++k) {
        if (rank < first + out.Surveys[k].Count) {
            if (--out.Surveys[k].Count == 0)
                out.Surveys.erase(out.Surveys.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
        first += out.Surveys[k].Count;
    }
    return out;
}

std::uint64_t ReplicateSeed(std::uint64_t seed, int index) {
    return DeriveSeed(seed, static_cast<std::uint64_t>(index));
}

TObservedSeries DrawReplicateSeries(const TBootstrapInput& input, std::uint64_t replicateSeed) {
    std::mt19937_64 rng(replicateSeed);
    const int n = static_cast<int>(input.Series.Values.size());
    const TSurveyArray& groups = input.Series.Surveys;
    TObservedSeries out;
    out.LowThreshold = input.Series.LowThreshold; // the replicate's low floods are censored as the series'
    out.Values.reserve(n);
    auto add = [&out](double x) { out.Values.push_back({x, {}}); };
    if (groups.empty()) {
        for (int i = 0; i < n; ++i)
            add(Draw(rng, input.Type, input.Curve));
        return out;
    }
    // The first group's period, year by year (the latest year last).
    const int years = std::max(groups.front().Year, n);
    std::vector<double> period(years);
    for (double& x : period)
        x = Draw(rng, input.Type, input.Curve);
    std::vector<char> taken(years, 0);
    // The latest `count` years not yet taken, latest first.
    auto latestFree = [&](int count) {
        std::vector<int> idx;
        for (int y = years - 1; y >= 0 && static_cast<int>(idx.size()) < count; --y)
            if (!taken[y])
                idx.push_back(y);
        return idx;
    };
    int surveyed = 0;
    for (const TSurvey& g : groups) {
        std::vector<int> idx = latestFree(g.Year);
        const auto larger = [&](int a, int b) { return period[a] > period[b]; };
        // A group without a stated threshold is its period's A largest floods; one with a threshold is
        // every flood of its period above it, as many as the draw gives (at least the largest, which
        // then stands as its own threshold, as a survey always reports a flood).
        int keep = std::min<int>(g.Count, static_cast<int>(idx.size()));
        TSurvey drawn = g;
        if (!g.Threshold) {
            std::partial_sort(idx.begin(), idx.begin() + keep, idx.end(), larger);
        } else {
            std::sort(idx.begin(), idx.end(), larger);
            keep = 0;
            while (keep < static_cast<int>(idx.size()) && period[idx[keep]] > *g.Threshold)
                ++keep;
            if (keep == 0) {
                keep = 1;
                drawn.Threshold.reset();
            }
            drawn.Count = keep;
        }
        for (int k = 0; k < keep; ++k) {
            taken[idx[k]] = 1;
            add(period[idx[k]]);
        }
        out.Surveys.push_back(drawn);
        surveyed += g.Count;
    }
    // The record keeps its length.
    for (int y : latestFree(n - surveyed))
        add(period[y]);
    return out;
}

std::vector<double> DrawReplicate(const TBootstrapInput& input, std::uint64_t replicateSeed) {
    std::vector<double> values;
    for (const TObservedValue& v : DrawReplicateSeries(input, replicateSeed).Values)
        values.push_back(v.X);
    return values;
}

TBootstrapConstruction DefaultBootstrapConstruction(const TBootstrapEstimator& estimator,
                                                    const TObservedSeries& series) {
    const bool censored = estimator.Method && (*estimator.Method == TEstimationMethod::MaximumLikelihood ||
                                               *estimator.Method == TEstimationMethod::ExpectedMoments);
    return censored && !series.Surveys.empty() ? TBootstrapConstruction::Percentile
                                               : TBootstrapConstruction::BCa;
}

int BootstrapThreads(const TBootstrapSettings& settings) {
    const int threads = settings.Threads > 0
                            ? settings.Threads
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return std::max(1, std::min(threads, settings.Replicates));
}

std::optional<TBootstrapResult> Bootstrap(const TBootstrapInput& input, const TBootstrapSettings& settings,
                                          const TBootstrapHooks& hooks) {
    CheckConfidenceLevel(settings.Level);
    if (settings.Replicates < MinimumBootstrapReplicates)
        throw ESettingError("a bootstrap needs at least " + std::to_string(MinimumBootstrapReplicates) +
                            " replicates (asked for " + std::to_string(settings.Replicates) + ")");
    // Every replicate's fit is kept until the percentiles are taken: the bound keeps a typing slip
    // (50000000) from taking the machine's memory instead of giving an answer.
    if (settings.Replicates > MaximumBandReplicates)
        throw ESettingError("a bootstrap takes at most " + std::to_string(MaximumBandReplicates) +
                            " replicates (asked for " + std::to_string(settings.Replicates) + ")");
    if (settings.Threads < 0)
        throw ESettingError("the number of threads cannot be negative (asked for " +
                            std::to_string(settings.Threads) + ")");
    const int n = static_cast<int>(input.Series.Values.size());
    const int least = MatchLineParameterCount(input.Type);
    if (n < least)
        throw EInputError("a series of " + std::to_string(n) + " values is too short for a bootstrap of a " +
                          MatchLineTypeToStr(input.Type) + " curve (at least " + std::to_string(least) +
                          " are needed)");
    // Each replicate simulates every year of the longest survey period.
    for (const TSurvey& g : input.Series.Surveys)
        if (g.Year > MaxSurveyPeriod)
            throw EInputError("a survey period of " + std::to_string(g.Year) + " years is longer than the " +
                              std::to_string(MaxSurveyPeriod) + " a bootstrap simulates");
    if (input.Frequencies.empty())
        throw EInputError("the bootstrap was given no frequency for its design values");
    for (double P : input.Frequencies)
        CheckExceedanceProbability(P);

    TBootstrapResult result;
    result.Replicates = settings.Replicates;
    result.Threads = BootstrapThreads(settings);
    const TBootstrapConstruction construction =
        settings.Construction.value_or(DefaultBootstrapConstruction(input.Estimator, input.Series));
    result.Construction = construction;
    std::vector<TReplicate> replicates(settings.Replicates);
    // The jackknife estimates run first, as tasks of the same pool; progress counts the replicates.
    const int jackknifeCount = construction == TBootstrapConstruction::BCa ? n : 0;
    std::vector<TReplicate> jackknife(jackknifeCount);
    const int tasks = jackknifeCount + settings.Replicates;
    const TSharedShapes shared = SharedShapeValues(input, settings.Seed);
    const TSharedShapes sharedJackknife = jackknifeCount ? SharedJackknifeShapes(input) : TSharedShapes{};
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> stop{false};

    // The calling thread alone reports progress and polls the stop condition, so the caller's hooks
    // never run on another thread.
    RunOnThreads(result.Threads, stop, [&](bool caller) {
        TFitFrequencyCurveProblemPtr problem; // this thread's, for the optimiser's replicates
        for (;;) {
            if (caller && hooks.StopRequested && hooks.StopRequested())
                stop = true;
            if (stop.load(std::memory_order_relaxed))
                return;
            const int task = next.fetch_add(1);
            if (task >= tasks)
                return;
            if (task < jackknifeCount) {
                jackknife[task] = RunJackknife(input, task, settings.Seed, sharedJackknife, stop);
                continue;
            }
            const int k = task - jackknifeCount;
            replicates[k] = RunReplicate(input, ReplicateSeed(settings.Seed, k), shared, stop, problem);
            const int d = done.fetch_add(1) + 1;
            if (caller && hooks.Progress)
                hooks.Progress(d, settings.Replicates);
        }
    });
    if (stop)
        return std::nullopt;
    if (hooks.Progress)
        hooks.Progress(settings.Replicates, settings.Replicates);

    std::vector<std::vector<double>> byFrequency(input.Frequencies.size());
    for (const TReplicate& r : replicates) {
        if (r.Xp.empty()) {
            if (result.Failed++ == 0)
                result.FirstFailure = r.Failure;
            continue;
        }
        for (std::size_t i = 0; i < r.Xp.size(); ++i)
            byFrequency[i].push_back(r.Xp[i]);
        result.Curves.push_back(r.Curve);
    }
    const int succeeded = settings.Replicates - result.Failed;
    if (succeeded < MinimumBootstrapReplicates)
        throw EMathError("only " + std::to_string(succeeded) + " of " + std::to_string(settings.Replicates) +
                         " bootstrap replicates could be fitted, too few for an interval; the first failed "
                         "because " +
                         result.FirstFailure);

    std::vector<std::vector<double>> jackknifeXp(input.Frequencies.size());
    for (const TReplicate& r : jackknife) {
        if (r.Xp.empty())
            continue;
        for (std::size_t i = 0; i < r.Xp.size(); ++i)
            jackknifeXp[i].push_back(r.Xp[i]);
        result.JackknifeCurves.push_back(r.Curve);
    }
    for (std::size_t i = 0; i < input.Frequencies.size(); ++i) {
        TDesignInterval d;
        d.P = input.Frequencies[i];
        d.Xp = DesignValue(input.Type, d.P, input.Curve.Ex, input.Curve.Cv, input.Curve.Cs_Cv);
        const TSampledSpread spread = construction == TBootstrapConstruction::BCa
                                          ? BcaSpread(byFrequency[i], d.Xp, jackknifeXp[i], settings.Level)
                                          : SampledSpread(byFrequency[i], settings.Level);
        d.SE = spread.SE;
        d.Lower = spread.Lower;
        d.Upper = spread.Upper;
        result.Intervals.push_back(d);
    }
    return result;
}

} // namespace tarn
