// The solver league: every registered solver fits the same series with the application's defaults
// (population 30, 100 generations, elite 10, least squares) over many seeds, and a table shows how
// close each comes to the best fit any solver found for the series, how many evaluations it spends and
// how long a fit takes. Engineers use it to judge which algorithm to trust; it is run by hand:
//
//   build/bin/solver_league                       # 10 seeds, every solver, every series
//   build/bin/solver_league --seeds 30 --markdown # more seeds, tables ready for the README
//   build/bin/solver_league --solvers TNSDESolver,TSRESSolver --series p3-30 --gens 300
//
// Series: the project's example series (examples/annual-peaks.csv with its surveyed flood, fitted as
// Pearson III) and three synthetic samples drawn with a fixed seed from known curves: Pearson III (30
// values), log-Pearson III (60) and Gumbel (120), each fitted with its own curve type. Every fit starts,
// as the application does, from the sample statistics brought into the parameter ranges.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fitting/FitDescription.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/Registry.h"
#include "solvers/RegisterSolvers.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/MathLib.h"

using namespace tarn;

namespace {

struct TSeries {
    std::string Name;
    std::string Description;
    TMatchLineType Type = mltP3;
    TObservedSeries Data; // the values and surveyed groups
};

struct TSettings {
    int Seeds = 10;
    int PopulationSize = 30;
    int Generations = 100;
    int EliteCount = 10;
    int Criterion = 2;                // least squares, the application's default
    std::vector<std::string> Solvers; // empty: every registered solver
    std::vector<std::string> Series;  // empty: every series
    std::filesystem::path Examples = std::filesystem::path(__FILE__).parent_path().parent_path() / "examples";
    bool Markdown = false;
};

[[noreturn]] void Usage(const char* message) {
    if (message)
        std::fprintf(stderr, "solver_league: %s\n", message);
    std::fprintf(stderr,
                 "usage: solver_league [--seeds N] [--pop N] [--gens N] [--elite N] [--criterion 1|2|3]\n"
                 "                     [--solvers A,B,...] [--series A,B,...] [--examples DIR] [--markdown]\n"
                 "series: annual-peaks, p3-30, logp3-60, gumbel-120\n");
    std::exit(2);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty())
            items.push_back(item);
    return items;
}

int PositiveInt(const char* text, const char* option) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 1 || v > 1000000)
        Usage((std::string(option) + " needs a positive whole number").c_str());
    return static_cast<int>(v);
}

TSettings ParseArguments(int argc, char** argv) {
    TSettings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                Usage((arg + " needs a value").c_str());
            return argv[++i];
        };
        if (arg == "--seeds")
            s.Seeds = PositiveInt(value(), "--seeds");
        else if (arg == "--pop")
            s.PopulationSize = PositiveInt(value(), "--pop");
        else if (arg == "--gens")
            s.Generations = PositiveInt(value(), "--gens");
        else if (arg == "--elite")
            s.EliteCount = PositiveInt(value(), "--elite");
        else if (arg == "--criterion")
            s.Criterion = PositiveInt(value(), "--criterion");
        else if (arg == "--solvers")
            s.Solvers = SplitList(value());
        else if (arg == "--series")
            s.Series = SplitList(value());
        else if (arg == "--examples")
            s.Examples = value();
        else if (arg == "--markdown")
            s.Markdown = true;
        else if (arg == "--help" || arg == "-h")
            Usage(nullptr);
        else
            Usage(("unknown option " + arg).c_str());
    }
    if (s.Criterion > 3)
        Usage("--criterion is 1 (absolute), 2 (squares) or 3 (relative squares)");
    return s;
}

// n values drawn from a known curve by inverse transform, with a generator of their own so that the
// samples never depend on the solvers' random stream.
TSeries SyntheticSeries(const std::string& name, const std::string& description, TMatchLineType type, int n,
                        double Ex, double Cv, double CsCv, std::uint64_t seed) {
    TSeries series{name, description, type, {}};
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int i = 0; i < n; ++i) {
        double p;
        do
            p = uniform(engine);
        while (p <= 1e-6 || p >= 1.0 - 1e-6);
        const double x = MatchLineP2Xp(type, p, Ex, Cv, CsCv);
        char value[64];
        std::snprintf(value, sizeof value, "%.6g", x);
        // Kept to the 6 digits a table of annual peaks would show.
        series.Data.Values.push_back({std::strtod(value, nullptr), std::to_string(1900 + i)});
    }
    return series;
}

// The project's example series: "label,value" lines, a header allowed; the surveyed groups given go
// into the first sheet rows, as the entry sheet holds them.
bool ReadExample(const std::filesystem::path& file, const std::vector<std::pair<int, int>>& surveys,
                 TSeries& series) {
    std::ifstream in(file);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);) {
        const auto comma = line.rfind(',');
        const std::string label = comma == std::string::npos ? "" : line.substr(0, comma);
        const std::string value = comma == std::string::npos ? line : line.substr(comma + 1);
        char* end = nullptr;
        const double x = std::strtod(value.c_str(), &end);
        if (value.empty() || end == value.c_str())
            continue; // header or blank line
        series.Data.Values.push_back({x, label});
    }
    for (const auto& [period, count] : surveys)
        series.Data.Surveys.push_back({period, count, 0});
    return !series.Data.Values.empty();
}

std::vector<TSeries> MakeSeries(const TSettings& settings) {
    std::vector<TSeries> all;
    TSeries example{
        "annual-peaks", "examples/annual-peaks.csv, surveyed flood 150:1, Pearson III", mltP3, {}};
    if (ReadExample(settings.Examples / "annual-peaks.csv", {{150, 1}}, example))
        all.push_back(example);
    else
        std::fprintf(stderr, "solver_league: %s not found; the example series is left out\n",
                     (settings.Examples / "annual-peaks.csv").string().c_str());
    all.push_back(SyntheticSeries("p3-30", "30 values of Pearson III (1000, 0.5, 2.5)", mltP3, 30, 1000, 0.5,
                                  2.5, 101));
    all.push_back(SyntheticSeries("logp3-60", "60 values of log-Pearson III (ln: 6.5, 0.1, 3)", mltLogP3, 60,
                                  6.5, 0.1, 3.0, 202));
    all.push_back(
        SyntheticSeries("gumbel-120", "120 values of Gumbel (800, 0.35)", mltGumbel, 120, 800, 0.35, 0, 303));
    if (settings.Series.empty())
        return all;
    std::vector<TSeries> chosen;
    for (const auto& name : settings.Series) {
        auto it = std::find_if(all.begin(), all.end(), [&](const TSeries& s) { return s.Name == name; });
        if (it == all.end())
            Usage(("no series named " + name).c_str());
        chosen.push_back(*it);
    }
    return chosen;
}

// The fit the optimise command makes of a series: points with weight 1, the automatic Ex range, Cv
// 0.001-10, Cs/Cv 2-10, started from the sample statistics.
TFitDescription Prepare(const TSeries& series, const TSettings& settings) {
    TFitChoices choices;
    choices.Type = series.Type;
    choices.Criterion = static_cast<TObjectDistanceType>(settings.Criterion);
    choices.PopulationSize = settings.PopulationSize;
    choices.Generations = settings.Generations;
    choices.EliteCount = settings.EliteCount;
    return DescribeFit(CalcEmpiricalFrequency(series.Data, series.Type), choices);
}

struct TFitRecord {
    double Objective = 0;
    double Evaluations = 0;
    double Milliseconds = 0;
};

struct TCell {
    std::vector<TFitRecord> Fits;
    std::string Failure; // the error of a fit that could not run
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Objective relative to the series' best: 1 is the best fit any solver found.
double Relative(double objective, double best) {
    return best > 0 ? objective / best : (objective > 0 ? INFINITY : 1.0);
}

} // namespace

int main(int argc, char** argv) {
    const TSettings settings = ParseArguments(argc, argv);
    RegisterSolvers();
    std::vector<std::string> solvers =
        settings.Solvers.empty() ? ClassRegistry().ClassNames() : settings.Solvers;
    for (const auto& name : solvers)
        if (!ClassRegistry().Contains(name))
            Usage(("no solver named " + name).c_str());
    const std::vector<TSeries> series = MakeSeries(settings);

    std::printf(
        "Solver league: population %d, %d generations, elite %d, criterion %d, %d seeds per solver\n\n",
        settings.PopulationSize, settings.Generations, settings.EliteCount, settings.Criterion,
        settings.Seeds);

    std::map<std::string, std::vector<double>> medianRatios; // per solver, one per series
    for (const TSeries& s : series) {
        const TFitDescription prepared = Prepare(s, settings);
        std::map<std::string, TCell> cells;
        double best = INFINITY;
        for (const auto& name : solvers) {
            TCell& cell = cells[name];
            for (int seed = 1; seed <= settings.Seeds && cell.Failure.empty(); ++seed) {
                try {
                    TFitDescription fit = prepared;
                    fit.SolverName = name;
                    fit.Seed = static_cast<std::uint64_t>(seed);
                    const TFitResult result = FitCurve(fit);
                    cell.Fits.push_back(
                        {result.Objective, static_cast<double>(result.Evaluations), result.ElapsedMs});
                    best = std::min(best, result.Objective);
                } catch (const std::exception& e) {
                    cell.Failure = e.what();
                }
            }
        }

        std::printf("%s%s: %s; best objective %.6g\n\n", settings.Markdown ? "#### " : "", s.Name.c_str(),
                    s.Description.c_str(), best);
        if (settings.Markdown) {
            std::printf(
                "| solver | median / best | worst / best | fits at best | evaluations | ms per fit |\n");
            std::printf("|---|---:|---:|---:|---:|---:|\n");
        } else {
            std::printf("%-24s %12s %12s %8s %12s %9s\n", "solver", "median/best", "worst/best", "at best",
                        "evaluations", "ms/fit");
        }
        for (const auto& name : solvers) {
            const TCell& cell = cells[name];
            if (!cell.Failure.empty() || cell.Fits.empty()) {
                std::printf(settings.Markdown ? "| %s | failed: %s | | | | |\n" : "%-24s failed: %s\n",
                            name.c_str(), cell.Failure.c_str());
                medianRatios[name].push_back(INFINITY);
                continue;
            }
            std::vector<double> ratios, evaluations, times;
            int atBest = 0;
            for (const auto& f : cell.Fits) {
                // The objective rounds the parameters, so the best fit is often reached exactly.
                atBest += f.Objective <= best * (1 + 1e-12);
                ratios.push_back(Relative(f.Objective, best));
                evaluations.push_back(f.Evaluations);
                times.push_back(f.Milliseconds);
            }
            const double median = Median(ratios);
            const double worst = *std::max_element(ratios.begin(), ratios.end());
            medianRatios[name].push_back(median);
            const double share = 100.0 * atBest / cell.Fits.size();
            std::printf(settings.Markdown ? "| %s | %.5f | %.5f | %.0f %% | %.0f | %.1f |\n"
                                          : "%-24s %12.5f %12.5f %7.0f%% %12.0f %9.1f\n",
                        name.c_str(), median, worst, share, Median(evaluations), Median(times));
        }
        std::printf("\n");
    }

    // Overall: the geometric mean over the series of each solver's median ratio, best first.
    std::vector<std::pair<double, std::string>> overall;
    for (const auto& [name, ratios] : medianRatios) {
        double logSum = 0;
        for (double r : ratios)
            logSum += std::log(r);
        overall.push_back({ratios.empty() ? INFINITY : std::exp(logSum / ratios.size()), name});
    }
    std::sort(overall.begin(), overall.end());
    std::printf("%sOverall (geometric mean over the series of the median objective / best)\n\n",
                settings.Markdown ? "#### " : "");
    if (settings.Markdown)
        std::printf("| rank | solver | median / best |\n|---:|---|---:|\n");
    int rank = 0;
    for (const auto& [score, name] : overall)
        std::printf(settings.Markdown ? "| %d | %s | %.5f |\n" : "%4d  %-24s %10.5f\n", ++rank, name.c_str(),
                    score);
    return 0;
}
