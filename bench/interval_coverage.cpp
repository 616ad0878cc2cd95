// Coverage of the confidence intervals of design values: for each row of the table below, samples are
// drawn from a known curve (a fixed seed per row), the curve is estimated from each sample by the row's
// method, and the nominal 90 % interval of the design value at P = 1 % and P = 0.1 % is checked against
// the true design value. Printed per interval construction: the coverage, the share of samples with the
// truth below the lower limit ("below") and above the upper limit ("above": the interval too low, the
// side that matters for a dam), and the binomial standard error of the coverage, sqrt(0.9 · 0.1 /
// samples), and the estimator's mean relative error at both frequencies (its bias). The goal for
// every row with n >= 30: coverage 0.87-0.93 and each side's misses 2-8 % (5 % nominal); with
// surveyed floods also a bias within -+2 % at P = 1 %.
//
// A row gives two constructions from one run (RunCoverage): the analytic rows the two-sided interval on
// the scale of ln Xp and the symmetric Xp -+ z SE (same estimate, same SE; for maximum likelihood the SE
// of its observed information); the bootstrap rows the BCa
// and the percentile limits (the same replicates and the same jackknife). Samples whose estimate or
// interval fails are counted apart ("failed") and left out of the coverage.
//
// Surveyed floods: a row's Case.Surveys gives the structure (as --survey N:A, largest first); the
// samples are drawn as the bootstrap draws its replicates (the first period year by year, each group
// the largest of its years), so rows with surveyed groups join the table by their structure alone.
//
// Run by hand, never by ctest; it takes the machine's cores (one sample per thread, each bootstrap on one
// thread). The full table takes about half an hour on two cores; be kind to a shared machine:
//
//   nice -n 10 build/bin/interval_coverage                 # the whole table (Markdown)
//   nice -n 10 build/bin/interval_coverage P-III           # rows whose label contains "P-III"
//   nice -n 10 build/bin/interval_coverage --quick         # a tenth of the samples, for a first look
//   nice -n 10 build/bin/interval_coverage --samples 400 --replicates 500   # caps on the bootstrap rows
//   nice -n 10 build/bin/interval_coverage --analytic      # the analytic rows only (--bootstrap: the others)
//   nice -n 10 build/bin/interval_coverage --n 100         # the rows of one sample size
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "fitting/IntervalCoverage.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/RegisterSolvers.h"

using namespace tarn;

namespace {

// Row labels built at run time, kept for the program's life.
const char* Label(std::string text) {
    static std::vector<std::unique_ptr<std::string>> kept;
    kept.push_back(std::make_unique<std::string>(std::move(text)));
    return kept.back()->c_str();
}

// A row of the table: its label (type and method) and the case.
struct TRow {
    const char* Label;
    TCoverageCase Case;
};

using M = TEstimationMethod;
constexpr TCurveParams kP3{1000, 0.5, 2};    // Cs = 1
constexpr TCurveParams kLogP3{7, 0.08, 2.5}; // ln X: mean 7, sd 0.56, Cs 0.2
constexpr TCurveParams kGumbel{1000, 0.4, 0};
constexpr TCurveParams kNormal{1000, 0.3, 0};
constexpr TCurveParams kLogNormal{1000, 0.5, 3.25};
constexpr TCurveParams kGev{1000, 0.5, 3}; // Cs = 1.5
constexpr TCurveParams kGlo{1000, 0.5, 3};
constexpr TCurveParams kLn3{1000, 0.5, 3};

TCoverageCase Analytic(TMatchLineType type, TCurveParams truth, int n) {
    TCoverageCase c;
    c.Type = type;
    c.Truth = truth;
    c.Method = M::Moments;
    c.Analytic = true;
    c.N = n;
    c.Samples = 2000;
    return c;
}

TCoverageCase Information(TMatchLineType type, TCurveParams truth, int n) {
    TCoverageCase c = Analytic(type, truth, n);
    c.Method = M::MaximumLikelihood;
    c.Samples = 1000;
    return c;
}

TCoverageCase Resampled(TMatchLineType type, TCurveParams truth, std::optional<M> method, int n, int samples,
                        int replicates) {
    TCoverageCase c;
    c.Type = type;
    c.Truth = truth;
    c.Method = method;
    c.Analytic = false;
    c.N = n;
    c.Samples = samples;
    c.Replicates = replicates;
    return c;
}

// The table; rows with surveyed groups set Case.Surveys. Sample counts: 2000 for the analytic rows
// (binomial SE of the coverage 0.0067), 1000 with 1000 replicates for the bootstrap of a closed-form
// estimator (SE 0.0095), 400 with 500 replicates for maximum likelihood (SE 0.015), 200 with 200
// replicates for the optimiser's fit (SE 0.021), whose every replicate is a full fit.
std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    for (int n : {30, 100}) {
        rows.push_back({"normal, moments", Analytic(mltNormal, kNormal, n)});
        rows.push_back({"log-normal, moments", Analytic(mltLogNormal, kLogNormal, n)});
        rows.push_back({"Gumbel, moments", Analytic(mltGumbel, kGumbel, n)});
        rows.push_back({"P-III, moments", Analytic(mltP3, kP3, n)});
        rows.push_back({"log-P-III, moments", Analytic(mltLogP3, kLogP3, n)});
        rows.push_back({"P-III, moments", Resampled(mltP3, kP3, M::Moments, n, 1000, 1000)});
        rows.push_back({"P-III, L-moments", Resampled(mltP3, kP3, M::LMoments, n, 1000, 1000)});
        rows.push_back({"P-III, ml", Resampled(mltP3, kP3, M::MaximumLikelihood, n, 400, 500)});
        rows.push_back({"P-III, optimise", Resampled(mltP3, kP3, std::nullopt, n, 200, 200)});
        rows.push_back({"Gumbel, L-moments", Resampled(mltGumbel, kGumbel, M::LMoments, n, 1000, 1000)});
        rows.push_back({"GEV, L-moments", Resampled(mltGEV, kGev, M::LMoments, n, 1000, 1000)});
        rows.push_back({"GEV, ml", Resampled(mltGEV, kGev, M::MaximumLikelihood, n, 400, 500)});
        rows.push_back({"GLO, L-moments", Resampled(mltGLO, kGlo, M::LMoments, n, 1000, 1000)});
        rows.push_back({"LN3, L-moments", Resampled(mltLN3, kLn3, M::LMoments, n, 1000, 1000)});
    }
    // Surveyed floods: 40 recorded years and 1 flood surveyed in 150 years, or 2 in 300 years (the
    // sample holds the recorded values and the surveyed ones). Every method reads the survey by the
    // bootstrap, ml and ema as censored information, the others through the unified sample.
    for (const auto& [label, surveys, n] : {std::tuple{"1 in 150 y", TSurveyArray{TSurvey(150, 1)}, 41},
                                            std::tuple{"2 in 300 y", TSurveyArray{TSurvey(300, 2)}, 42}}) {
        const std::pair<const char*, std::optional<M>> methods[] = {{"moments", M::Moments},
                                                                    {"L-moments", M::LMoments},
                                                                    {"ml", M::MaximumLikelihood},
                                                                    {"ema", M::ExpectedMoments},
                                                                    {"optimise", std::nullopt}};
        for (const auto& [name, method] : methods) {
            const bool costly = !method || *method == M::MaximumLikelihood;
            TCoverageCase c = Resampled(mltP3, kP3, method, n, costly ? 200 : 1000, costly ? 200 : 1000);
            c.Surveys = surveys;
            rows.push_back({Label("P-III, " + std::string(name) + ", " + label), c});
        }
    }
    // Maximum likelihood's analytic interval, from the observed information of its likelihood (added
    // last, so that the rows above keep their seeds).
    for (int n : {30, 100}) {
        rows.push_back({"P-III, ml", Information(mltP3, kP3, n)});
        rows.push_back({"Gumbel, ml", Information(mltGumbel, kGumbel, n)});
        rows.push_back({"GEV, ml", Information(mltGEV, kGev, n)});
    }
    for (const auto& [label, surveys, n] : {std::tuple{"1 in 150 y", TSurveyArray{TSurvey(150, 1)}, 41},
                                            std::tuple{"2 in 300 y", TSurveyArray{TSurvey(300, 2)}, 42}}) {
        TCoverageCase c = Information(mltP3, kP3, n);
        c.Surveys = surveys;
        rows.push_back({Label("P-III, ml, " + std::string(label)), c});
    }
    return rows;
}

std::string Cell(const TCoverageTally& t, std::size_t k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f (%.3f : %.3f)", t.Coverage(k), t.BelowShare(k), t.AboveShare(k));
    return buf;
}

// Whether a construction meets the goal at every frequency.
bool MeetsGoal(const TCoverageTally& t) {
    for (std::size_t k = 0; k < t.Covered.size(); ++k) {
        const double c = t.Coverage(k), lo = t.BelowShare(k), hi = t.AboveShare(k);
        if (c < 0.87 || c > 0.93 || lo < 0.02 || lo > 0.08 || hi < 0.02 || hi > 0.08)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    RegisterSolvers();
    std::string filter;
    bool quick = false;
    int maxSamples = 0, maxReplicates = 0, onlyN = 0;
    bool analyticOnly = false, bootstrapOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--analytic") == 0)
            analyticOnly = true;
        else if (std::strcmp(argv[i], "--bootstrap") == 0)
            bootstrapOnly = true;
        else if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc)
            maxSamples = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--replicates") == 0 && i + 1 < argc)
            maxReplicates = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--n") == 0 && i + 1 < argc)
            onlyN = std::atoi(argv[++i]);
        else
            filter = argv[i];
    }
    const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::printf("Nominal 90 %% intervals; each cell: coverage (share with the truth below the lower limit : "
                "above the upper limit).\n\n");
    std::printf(
        "| type, estimation | n | interval | samples | B | P = 1 %% | P = 0.1 %% | SE | goal | bias 1 %% | "
        "bias 0.1 %% | failed | "
        "time |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    const std::vector<TRow> rows = Rows();
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TRow& row = rows[i];
        if (!filter.empty() && std::string(row.Label).find(filter) == std::string::npos)
            continue;
        TCoverageCase c = row.Case;
        if (quick)
            c.Samples = std::max(20, c.Samples / 10);
        if ((analyticOnly && !c.Analytic) || (bootstrapOnly && c.Analytic) || (onlyN > 0 && c.N != onlyN))
            continue;
        if (maxSamples > 0 && !c.Analytic)
            c.Samples = std::min(c.Samples, maxSamples);
        if (maxReplicates > 0 && !c.Analytic)
            c.Replicates = std::max(100, std::min(c.Replicates, maxReplicates));
        const auto t0 = std::chrono::steady_clock::now();
        // The row's seed is its position in the table, so a row keeps its draws when others change.
        const TCoverageResult r = RunCoverage(c, DeriveSeed(20261216, i), threads);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double se = std::sqrt(c.Level * (1 - c.Level) / std::max(1, r.Done));
        const char* names[2][2] = {{"analytic (ln Xp)", "symmetric"}, {"BCa", "percentile"}};
        const TCoverageTally* tallies[2] = {&r.First, &r.Second};
        for (int k = 0; k < 2; ++k)
            std::printf(
                "| %s | %d | %s | %d | %s | %s | %s | %.3f | %s | %+.1f %% | %+.1f %% | %d | %.0f s |\n",
                row.Label, c.N, names[c.Analytic ? 0 : 1][k], r.Done,
                c.Analytic ? "-" : std::to_string(c.Replicates).c_str(), Cell(*tallies[k], 0).c_str(),
                Cell(*tallies[k], 1).c_str(), se, r.Done > 0 && MeetsGoal(*tallies[k]) ? "yes" : "no",
                100 * r.RelativeBias[0], 100 * r.RelativeBias[1], r.Failed, seconds);
        if (r.Failed > 0)
            std::fprintf(stderr, "%s, n = %d: first failure: %s\n", row.Label, c.N, r.FirstFailure.c_str());
        std::fflush(stdout);
    }
    std::printf("\ntotal %.0f s on %d threads\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), threads);
    return 0;
}
