#include "cli/FitIntervals.h"

#include <unistd.h>

#include <cstdio>
#include <random>

#include "base/QuoteText.h"
#include "fitting/Bootstrap.h"
#include "statistics/MaximumLikelihood.h"

namespace tarn::cli {

IntervalOptions ParseIntervalOptions(const ParsedOptions& opts, bool ownThreads) {
    IntervalOptions o;
    o.Enabled = opts.Has("ci");
    std::vector<const char*> bootstrapOptions = {"replicates"};
    if (ownThreads)
        bootstrapOptions.push_back("threads");
    if (!o.Enabled) {
        if (opts.Has("ci-method"))
            throw CliError("--ci-method needs --ci LEVEL");
        for (const char* name : bootstrapOptions)
            if (opts.Has(name))
                throw CliError(std::string("--") + name + " needs --ci LEVEL");
        return o;
    }
    o.Level = ParseDouble(opts.Required("ci"), "--ci");
    if (!(o.Level > 0 && o.Level < 1))
        throw CliError("--ci " + opts.Required("ci") +
                       ": the level is a fraction strictly between 0 and 1 (e.g. 0.9 for 90 %)");
    if (opts.Has("ci-method")) {
        const std::string m = opts.Required("ci-method");
        if (AnalyticConstructionFromName(m, o.Analytic))
            o.Bootstrap = false;
        else if (TBootstrapConstruction c; BootstrapConstructionFromName(m, c)) {
            o.Resampled = c;
            o.Bootstrap = true;
        } else
            throw CliError("--ci-method: '" + QuoteForMessage(m) +
                           "' is not one of analytic, symmetric, bootstrap, percentile");
    }
    if (o.Bootstrap == false)
        for (const char* name : bootstrapOptions)
            if (opts.Has(name))
                throw CliError(std::string("--") + name + " applies to the bootstrap methods only");
    if (opts.Has("replicates")) {
        const std::string& text = opts.Required("replicates");
        o.Replicates = ParseInt(text, "--replicates");
        if (o.Replicates < MinimumBootstrapReplicates || o.Replicates > MaximumBandReplicates)
            throw CliError("--replicates " + Quoted(text) + ": a bootstrap takes at least " +
                           std::to_string(MinimumBootstrapReplicates) + " and at most " +
                           std::to_string(MaximumBandReplicates) + " replicates");
    }
    if (ownThreads && opts.Has("threads")) {
        o.Threads = ParseInt(opts.Required("threads"), "--threads");
        if (o.Threads < 1)
            throw CliError("--threads " + opts.Required("threads") + ": at least 1 thread");
    }
    return o;
}

namespace {

std::string Percent(double level) {
    return FormatGeneral(100 * level, 10) + " %";
}

// The analytic formulas are the default for the moment estimate of a series without surveyed floods
// only: they have no sample size for surveyed ones.
bool UsesBootstrap(const IntervalOptions& options, TFitMethod method, bool surveyed = false) {
    return options.Bootstrap.value_or(method != TFitMethod::Moments || surveyed);
}

// The message of a refusal of the analytic method, naming the option that chose it.
CliError AnalyticRefusal(const IntervalOptions& options, const ERefusal& e) {
    return CliError((options.Bootstrap
                         ? std::string("--ci-method ") + AnalyticConstructionName(options.Analytic) + ": "
                         : std::string("--ci: ")) +
                    e.what());
}

} // namespace

void CheckIntervalMethod(const IntervalOptions& options, TFitMethod method, TMatchLineType type) {
    // Maximum likelihood's analytic interval comes from the likelihood itself, for every type.
    if (!options.Enabled || UsesBootstrap(options, method) || method == TFitMethod::MaximumLikelihood)
        return;
    try {
        // Any curve the type admits: the formula's existence depends on the type alone.
        DesignVarianceFactor(type, 0.01, TCurveParams{1, 0.1, 1});
    } catch (const ESettingError& e) {
        throw AnalyticRefusal(options, e);
    } catch (const EMathError&) {
    }
}

IntervalResult FitIntervals(const IntervalOptions& options, const TFitChoices& choices,
                            const TMethodFit& fitted, const TEmpiricalFrequencyResult& sample,
                            const TObservedSeries& observed) {
    IntervalResult out;
    out.Level = options.Level;
    out.Bootstrap = UsesBootstrap(options, fitted.Method, !observed.Surveys.empty());
    out.Method = AnalyticConstructionName(options.Analytic); // a bootstrap names what it used, below
    const std::vector<double> frequencies(StdFrequencies.begin(), StdFrequencies.end());
    if (!out.Bootstrap && fitted.Method == TFitMethod::MaximumLikelihood) {
        // The observed information of the likelihood the estimate maximised, surveys and low outliers
        // included.
        out.Information = true;
        std::optional<TLikelihoodInformation> information;
        try {
            information.emplace(fitted.Type, fitted.Params, sample);
        } catch (const EEstimationError& e) {
            throw EMathError(std::string("--ci-method ") + AnalyticConstructionName(options.Analytic) + ": " +
                             e.what());
        }
        for (double P : frequencies) {
            try {
                out.Rows.push_back(information->Interval(P, options.Level, options.Analytic));
                out.RowErrors.emplace_back();
            } catch (const EMathError& e) {
                out.Rows.emplace_back();
                out.RowErrors.emplace_back(e.what());
            }
        }
        return out;
    }
    if (!out.Bootstrap) {
        if (sample.LowThreshold)
            throw CliError("--ci-method " + std::string(AnalyticConstructionName(options.Analytic)) +
                           ": the formulas take every value as known exactly, but the low outliers are "
                           "read as censored; the bootstrap censors its replicates as the fit does");
        try {
            out.SampleSize = StandardErrorSampleSize(sample.Points);
        } catch (const ERefusal& e) {
            throw AnalyticRefusal(options, e);
        }
        for (double P : frequencies) {
            try {
                out.Rows.push_back(AnalyticInterval(fitted.Type, fitted.Params, P, out.SampleSize,
                                                    options.Level, options.Analytic));
                out.RowErrors.emplace_back();
            } catch (const ERefusal& e) { // the type or the series has no analytic interval at all
                throw AnalyticRefusal(options, e);
            } catch (const EMathError& e) {
                out.Rows.emplace_back();
                out.RowErrors.emplace_back(e.what());
            }
        }
        return out;
    }

    TBootstrapInput input;
    input.Series = observed;
    input.Position = sample.Position;
    input.Treatment = sample.Treatment;
    input.Type = fitted.Type;
    input.Curve = fitted.Params;
    input.Estimator.Method = EstimationMethodOf(fitted.Method);
    if (fitted.Description)
        input.Estimator.Fit = *fitted.Description;
    input.Frequencies = frequencies;
    TBootstrapSettings settings;
    settings.Level = options.Level;
    settings.Replicates = options.Replicates;
    settings.Threads = options.Threads;
    settings.Construction = options.Resampled;
    settings.Seed = choices.Seed ? *choices.Seed : std::random_device{}();

    TBootstrapHooks hooks;
    const bool terminal = options.Progress && isatty(STDERR_FILENO);
    int shown = -1;
    if (terminal)
        hooks.Progress = [&shown](int done, int total) {
            const int percent = static_cast<int>(100LL * done / total);
            if (percent == shown)
                return;
            shown = percent;
            std::fprintf(stderr, "\rbootstrap: %d of %d replicates (%d %%)", done, total, percent);
            std::fflush(stderr);
        };
    std::optional<TBootstrapResult> r;
    try {
        r = Bootstrap(input, settings, hooks);
    } catch (...) {
        if (shown >= 0)
            std::fputc('\n', stderr);
        try {
            throw;
        } catch (const ERefusal& e) {
            throw CliError(std::string("--ci: ") + e.what());
        }
    }
    if (shown >= 0)
        std::fputc('\n', stderr);
    if (!r) // nothing asks this run to stop; a stopped run would have no interval to show
        throw EMathError("the bootstrap was stopped");
    out.Method = BootstrapConstructionName(r->Construction);
    out.Replicates = r->Replicates;
    out.Failed = r->Failed;
    out.Threads = r->Threads;
    out.FirstFailure = r->FirstFailure;
    for (const TDesignInterval& d : r->Intervals) {
        out.Rows.push_back(d);
        out.RowErrors.emplace_back();
    }
    return out;
}

nlohmann::ordered_json IntervalJson(const IntervalResult& r) {
    nlohmann::ordered_json ci;
    ci["level"] = r.Level;
    ci["method"] = r.Method;
    ci["replicates"] = r.Bootstrap ? nlohmann::ordered_json(r.Replicates) : nlohmann::ordered_json();
    ci["failed"] = r.Bootstrap ? nlohmann::ordered_json(r.Failed) : nlohmann::ordered_json();
    return ci;
}

void AddIntervalJson(const IntervalResult& r, std::size_t i, nlohmann::ordered_json& row) {
    const std::optional<TDesignInterval>& d = r.Rows.at(i);
    row["se"] = d ? JsonNumber(d->SE) : nlohmann::ordered_json();
    row["lower"] = d ? JsonNumber(d->Lower) : nlohmann::ordered_json();
    row["upper"] = d ? JsonNumber(d->Upper) : nlohmann::ordered_json();
}

std::string IntervalSummary(const IntervalResult& r) {
    std::string text = "ci           " + Percent(r.Level);
    if (r.Bootstrap) {
        text += " " + r.Method + ", " + std::to_string(r.Replicates) + " replicates, " +
                std::to_string(r.Failed) + " failed, " + std::to_string(r.Threads) +
                (r.Threads == 1 ? " thread" : " threads");
        if (r.Failed > 0)
            text += "\n             first failure: " + r.FirstFailure;
    } else if (r.Information) {
        text += " " + r.Method + ", from the observed information of the likelihood";
    } else {
        text += " " + r.Method + ", n = " + std::to_string(r.SampleSize);
    }
    return text;
}

std::string IntervalHeader() {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %14s %16s %16s", "SE", "lower", "upper");
    return buf;
}

std::string IntervalColumns(const IntervalResult& r, std::size_t i) {
    const std::optional<TDesignInterval>& d = r.Rows.at(i);
    char buf[96];
    if (!d)
        std::snprintf(buf, sizeof buf, " %14s %16s %16s", "-", "-", "-");
    else
        std::snprintf(buf, sizeof buf, " %14s %16s %16s", FormatFixed(d->SE, 4).c_str(),
                      FormatFixed(d->Lower, 4).c_str(), FormatFixed(d->Upper, 4).c_str());
    return buf;
}

} // namespace tarn::cli
