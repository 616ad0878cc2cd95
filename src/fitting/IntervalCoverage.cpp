#include "fitting/IntervalCoverage.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "base/WorkerThreads.h"
#include "fitting/Bootstrap.h"
#include "fitting/FitDescription.h"
#include "optimisation/RandomNumbers.h"
#include "statistics/ConfidenceBand.h"
#include "statistics/MaximumLikelihood.h"
#include "statistics/StandardErrors.h"

namespace tarn {

double TCoverageTally::Coverage(std::size_t k) const {
    return Covered[k] / static_cast<double>(std::max(1, Count(k)));
}
double TCoverageTally::BelowShare(std::size_t k) const {
    return Below[k] / static_cast<double>(std::max(1, Count(k)));
}
double TCoverageTally::AboveShare(std::size_t k) const {
    return Above[k] / static_cast<double>(std::max(1, Count(k)));
}

namespace {

TCoverageTally Empty(std::size_t frequencies) {
    TCoverageTally t;
    t.Covered.assign(frequencies, 0);
    t.Below.assign(frequencies, 0);
    t.Above.assign(frequencies, 0);
    return t;
}

void Tally(TCoverageTally& t, std::size_t k, double truth, double lower, double upper) {
    if (truth < lower)
        ++t.Below[k];
    else if (truth > upper)
        ++t.Above[k];
    else
        ++t.Covered[k];
}

void Add(TCoverageTally& to, const TCoverageTally& from) {
    for (std::size_t k = 0; k < to.Covered.size(); ++k) {
        to.Covered[k] += from.Covered[k];
        to.Below[k] += from.Below[k];
        to.Above[k] += from.Above[k];
    }
}

struct TSampleOutcome {
    std::optional<TCoverageResult> Result;
    std::string Failure;
};

TSampleOutcome RunSample(const TCoverageCase& c, const TBootstrapInput& truth,
                         const std::vector<double>& trueXp, std::uint64_t seed) {
    TSampleOutcome out;
    try {
        TBootstrapInput in;
        in.Series.Surveys = c.Surveys;
        for (double x : DrawReplicate(truth, seed))
            in.Series.Values.push_back({x, {}});
        const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(in.Series, c.Type);
        in.Type = c.Type;
        in.Estimator.Method = c.Method;
        if (c.Method) {
            in.Curve = Estimate(c.Type, *c.Method, sample);
        } else {
            TFitChoices choices;
            choices.Type = c.Type;
            choices.Seed = seed;
            in.Estimator.Fit = DescribeFit(sample, choices);
            in.Curve = FitCurve(in.Estimator.Fit).Params;
        }
        const std::size_t m = c.Frequencies.size();
        TCoverageResult r;
        r.First = Empty(m);
        r.Second = Empty(m);
        for (std::size_t k = 0; k < m; ++k)
            r.RelativeBias.push_back(
                DesignValue(c.Type, c.Frequencies[k], in.Curve.Ex, in.Curve.Cv, in.Curve.Cs_Cv) / trueXp[k] -
                1);
        if (c.Analytic && c.Method == TEstimationMethod::MaximumLikelihood) {
            const TLikelihoodInformation information(c.Type, in.Curve, sample);
            for (std::size_t k = 0; k < m; ++k) {
                const double P = c.Frequencies[k];
                const TDesignInterval a = information.Interval(P, c.Level, TAnalyticConstruction::TwoSided);
                const TDesignInterval b = information.Interval(P, c.Level, TAnalyticConstruction::Symmetric);
                Tally(r.First, k, trueXp[k], a.Lower, a.Upper);
                Tally(r.Second, k, trueXp[k], b.Lower, b.Upper);
            }
        } else if (c.Analytic) {
            const int n = StandardErrorSampleSize(sample.Points);
            for (std::size_t k = 0; k < m; ++k) {
                const double P = c.Frequencies[k];
                const TDesignInterval a =
                    AnalyticInterval(c.Type, in.Curve, P, n, c.Level, TAnalyticConstruction::TwoSided);
                const TDesignInterval b =
                    AnalyticInterval(c.Type, in.Curve, P, n, c.Level, TAnalyticConstruction::Symmetric);
                Tally(r.First, k, trueXp[k], a.Lower, a.Upper);
                Tally(r.Second, k, trueXp[k], b.Lower, b.Upper);
            }
        } else {
            in.Frequencies = c.Frequencies;
            TBootstrapSettings settings;
            settings.Level = c.Level;
            settings.Replicates = c.Replicates;
            settings.Threads = 1;
            settings.Seed = seed;
            settings.Construction = TBootstrapConstruction::BCa;
            const TBootstrapResult b = *Bootstrap(in, settings);
            const TConfidenceBand percentile =
                TConfidenceBand::FromReplicates(c.Type, in.Curve, b.Curves, c.Level, b.Replicates, b.Failed,
                                                TBootstrapConstruction::Percentile);
            for (std::size_t k = 0; k < m; ++k) {
                Tally(r.First, k, trueXp[k], b.Intervals[k].Lower, b.Intervals[k].Upper);
                const TDesignInterval p = percentile.At(c.Frequencies[k]);
                Tally(r.Second, k, trueXp[k], p.Lower, p.Upper);
            }
        }
        out.Result = std::move(r);
    } catch (const std::exception& e) {
        out.Failure = e.what();
    }
    return out;
}

} // namespace

TCoverageResult RunCoverage(const TCoverageCase& c, std::uint64_t seed, int threads) {
    TBootstrapInput truth;
    truth.Type = c.Type;
    truth.Curve = c.Truth;
    truth.Series.Values.assign(c.N, TObservedValue{});
    truth.Series.Surveys = c.Surveys;
    std::vector<double> trueXp;
    for (double P : c.Frequencies)
        trueXp.push_back(DesignValue(c.Type, P, c.Truth.Ex, c.Truth.Cv, c.Truth.Cs_Cv));

    std::vector<TSampleOutcome> outcomes(std::max(0, c.Samples));
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    RunOnThreads(threads, stop, [&](bool) {
        for (int s; (s = next.fetch_add(1)) < c.Samples;)
            outcomes[s] = RunSample(c, truth, trueXp, DeriveSeed(seed, static_cast<std::uint64_t>(s)));
    });

    TCoverageResult total;
    total.First = Empty(c.Frequencies.size());
    total.Second = Empty(c.Frequencies.size());
    total.RelativeBias.assign(c.Frequencies.size(), 0.0);
    for (const TSampleOutcome& o : outcomes) {
        if (!o.Result) {
            if (total.Failed++ == 0)
                total.FirstFailure = o.Failure;
            continue;
        }
        ++total.Done;
        Add(total.First, o.Result->First);
        Add(total.Second, o.Result->Second);
        for (std::size_t k = 0; k < total.RelativeBias.size(); ++k)
            total.RelativeBias[k] += o.Result->RelativeBias[k];
    }
    for (double& b : total.RelativeBias)
        b /= std::max(1, total.Done);
    return total;
}

} // namespace tarn
