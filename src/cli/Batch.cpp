// tarn-cli batch: fits one frequency curve per station, for many stations at once, on every core of the
// machine and, with --shard, over many machines. Each station is fitted as `tarn-cli fit` fits a
// series, with a random generator of its own seeded from --seed and the station's name, so the results
// do not depend on the number of threads or on how the stations were split into shards. With --ci each
// station's line carries the intervals of `tarn-cli fit --ci`; a station's bootstrap runs on the
// thread that fits the station, its replicates seeded from the station's seed, so the intervals do not
// depend on the threads or shards either. Lines come out in station order as they are done; only the
// stations in flight are held in memory.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/SolverSettingError.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/FitIntervals.h"
#include "cli/FitOptions.h"
#include "cli/MethodOptions.h"
#include "cli/ReviewOutput.h"
#include "cli/SeriesInput.h"
#include "cli/StationInput.h"
#include "document/CsvReader.h"
#include "document/DocumentError.h"
#include "document/JsonZipFile.h"
#include "fitting/FitDescription.h"
#include "fitting/MethodFit.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/RegisterSolvers.h"

namespace tarn::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: tarn-cli batch INPUT [--surveys FILE] [--type TYPE] [--method M] [--plotting NAME]\n"
    "                      [--sample NAME] [--criterion abs|ols|wls]\n"
    "                      [--solver NAME] [--pop N] [--gens N] [--elite N] [--ex MIN,MAX]\n"
    "                      [--cv MIN,MAX] [--cs-cv MIN,MAX] [--seed S] [--threads N] [--shard K/N]\n"
    "                      [--ci LEVEL [--ci-method M] [--replicates N]]\n"
    "                      [--review [--alpha A] [--prewhiten]]\n"
    "                      [--out FILE.jsonl | --out-csv FILE.csv] [--progress]\n"
    "\n"
    "  INPUT             a CSV file with the header station,label,value (the rows of a station need\n"
    "                    not be adjacent), or a folder of CSV files, one station per file as for\n"
    "                    'tarn-cli fit' (station = file name without its extension)\n"
    "  --surveys FILE    CSV with the header station,period,count[,threshold]: each station's\n"
    "                    surveyed groups, in group order (as --survey N:A[:X0] of 'tarn-cli fit'; an\n"
    "                    empty threshold means the group states none)\n"
    "  --type, --method, --plotting, --sample, --criterion ... --cs-cv\n"
    "                    the fit options of 'tarn-cli fit', applied to every station\n"
    "  --seed S          seeds every station's random numbers from S and the station's name (default\n"
    "                    0), its fit's and its bootstrap's: the results do not depend on --threads or\n"
    "                    --shard\n"
    "  --threads N       stations fitted at once (default: every core); a station's bootstrap runs on\n"
    "                    one thread\n"
    "  --shard K/N       only the stations whose FNV-1a 64-bit hash of the name (UTF-8 bytes), modulo\n"
    "                    N, is K-1; the N shards' outputs together, sorted by station, are the whole\n"
    "                    batch's output\n"
    "  --ci LEVEL, --ci-method M, --replicates N\n"
    "                    confidence intervals of the design values, as 'tarn-cli fit --ci' gives them;\n"
    "                    a station whose interval cannot be computed (too short a series, too few\n"
    "                    replicates fitted) is a failed station\n"
    "  --review          each fitted station's line gains \"review\", the tests of 'tarn-cli review'\n"
    "                    (--alpha, --prewhiten as there); the CSV gains their statistics, p-values and\n"
    "                    verdicts (columns review_<test>_<value>, review_<test>_p,\n"
    "                    review_<test>_significant); a test that cannot run leaves its cells empty\n"
    "  --out FILE.jsonl  one JSON object per station and line (default: on standard output): \"station\"\n"
    "                    and the fields of 'tarn-cli fit --json' but the time a fit took, or\n"
    "                    {\"station\",\"error\"} for a station that failed\n"
    "  --out-csv FILE    one row per station instead: station, type, method, plotting, criterion, Ex,\n"
    "                    Cv, Cs_Cv, objective, evaluations, the design value at each standard frequency\n"
    "                    P (column Xp_P, P in per cent), with --ci the lower and upper limits at each\n"
    "                    (columns lower_P, upper_P), and an error column\n"
    "  --progress        stations done of the total and the rate, on stderr\n"
    "\n"
    "Stations come out in byte order of their names. Exit status: 0 every station fitted, 1 some\n"
    "failed (their count on stderr; the others are in the output), 2 bad arguments or unreadable input.\n";

constexpr OptionSpec kOptions[] = {
    {"type", OptionKind::Single},       {"criterion", OptionKind::Single}, {"solver", OptionKind::Single},
    {"pop", OptionKind::Single},        {"gens", OptionKind::Single},      {"elite", OptionKind::Single},
    {"seed", OptionKind::Single},       {"ex", OptionKind::Single},        {"cv", OptionKind::Single},
    {"cs-cv", OptionKind::Single},      {"surveys", OptionKind::Single},   {"threads", OptionKind::Single},
    {"shard", OptionKind::Single},      {"out", OptionKind::Single},       {"out-csv", OptionKind::Single},
    {"progress", OptionKind::Flag},     {"method", OptionKind::Single},    {"plotting", OptionKind::Single},
    {"sample", OptionKind::Single},     {"ci", OptionKind::Single},        {"ci-method", OptionKind::Single},
    {"replicates", OptionKind::Single}, {"review", OptionKind::Flag},      {"alpha", OptionKind::Single},
    {"prewhiten", OptionKind::Flag},
};

// The options only the optimiser's fit takes (--seed is let be: it seeds nothing else here).
constexpr const char* kOptimiserOptions[] = {"criterion", "solver", "pop", "gens",
                                             "elite",     "ex",     "cv",  "cs-cv"};

// How every station is fitted.
struct BatchFit {
    TFitChoices Choices;
    TFitMethod Method = TFitMethod::Optimise;
    TPlottingPosition Position = TPlottingPosition::Weibull;
    TSampleTreatment Treatment = TSampleTreatment::Unified;
    IntervalOptions Intervals;
    std::optional<TReviewOptions> Review; // --review: the series review of every fitted station
};

// One station: its values and their lines (long CSV; the labels are kept only when the review or
// independent samples read them as years) or its file (folder), and its surveyed groups as N:A texts.
struct Station {
    std::string Name;
    fs::path File;
    std::vector<double> X;
    std::vector<int> Lines;
    std::string Error;  // a row of the long CSV that could not be read
    std::string Source; // the long CSV, named in messages with the line of a value
    std::vector<std::string> Surveys;
    std::vector<std::string> Labels; // long CSV, for --review and --sample independent, which need the years
};

bool InShard(const std::string& name, int k, int n) {
    return Fnv1a64(name) % static_cast<std::uint64_t>(n) == static_cast<std::uint64_t>(k - 1);
}

// The most stations a batch takes: memory grows with them (a name and its values each), and a file
// whose every row names a new station would otherwise take it all.
constexpr std::size_t MaxBatchStations = 1000000;

// The long form. Rows of stations outside the shard are skipped as they are read; allNames receives
// every station of the file, for checking the survey file.
std::vector<Station> ReadLongCsv(const fs::path& file, int k, int n, std::set<std::string>& allNames,
                                 bool labels) {
    std::map<std::string, Station> stations;
    ReadCsv(file, {"station,label,value"}, "INPUT", [&](const std::vector<std::string>& f, int lineNo) {
        const std::string where = Escaped(file.string()) + ":" + std::to_string(lineNo) + ": ";
        if (f.size() != 3)
            throw CliError(where + "expected station,label,value, found " + std::to_string(f.size()) +
                           " fields (quote names that contain commas)");
        if (f[0].empty())
            throw CliError(where + "no station name");
        if (allNames.insert(f[0]).second && allNames.size() > MaxBatchStations)
            throw CliError(where + "more than " + std::to_string(MaxBatchStations) +
                           " stations, the most one batch takes (split the input)");
        if (!InShard(f[0], k, n))
            return;
        Station& s = stations[f[0]];
        s.Name = f[0];
        s.Source = file.string();
        if (!s.Error.empty())
            return;
        double x = 0;
        if (const std::string problem = CsvValueProblem(f[2], x); problem.empty()) {
            s.X.push_back(x);
            s.Lines.push_back(lineNo);
            if (labels)
                s.Labels.push_back(f[1]);
        } else {
            // The station cannot be fitted; the others can.
            s.Error = where + "the value " + problem;
        }
    });
    std::vector<Station> out;
    out.reserve(stations.size());
    for (auto& [name, s] : stations)
        out.push_back(std::move(s));
    return out;
}

std::vector<Station> ReadFolder(const fs::path& folder, int k, int n, std::set<std::string>& allNames) {
    std::map<std::string, Station> stations;
    ForEachStationFile(folder, [&](const std::string& name, const fs::path& file) {
        if (!allNames.insert(name).second)
            throw CliError("INPUT: two files for station " + Quoted(name) + " in " + Quoted(folder.string()));
        if (allNames.size() > MaxBatchStations)
            throw CliError("INPUT: more than " + std::to_string(MaxBatchStations) + " station files in " +
                           Quoted(folder.string()) + ", the most one batch takes");
        if (InShard(name, k, n))
            stations[name] = Station{name, file, {}, {}, {}, {}, {}, {}};
    });
    std::vector<Station> out;
    for (auto& [name, s] : stations)
        out.push_back(std::move(s));
    return out;
}

// The survey file: each station's groups in row order. A station the input does not have is refused,
// since its surveys would otherwise be dropped without a word.
void ReadSurveys(const fs::path& file, std::vector<Station>& stations,
                 const std::set<std::string>& allNames) {
    std::map<std::string, std::vector<std::string>> groups;
    // The threshold column is optional; an empty field in it means the group states none.
    std::string header;
    ReadCsv(
        file, {"station,period,count", "station,period,count,threshold"}, "--surveys",
        [&](const std::vector<std::string>& f, int lineNo) {
            const std::string where = Escaped(file.string()) + ":" + std::to_string(lineNo);
            const std::size_t columns = header.ends_with("threshold") ? 4 : 3;
            if (f.size() != columns)
                throw CliError(where + ": expected " + header + ", found " + std::to_string(f.size()) +
                               " fields");
            if (allNames.count(f[0]) == 0)
                throw CliError(where + ": station " + Quoted(f[0]) + " is not in the input");
            const int period = ParseInt(f[1], where + " period");
            const int count = ParseInt(f[2], where + " count");
            std::string text = std::to_string(period) + ":" + std::to_string(count);
            if (columns == 4 && !f[3].empty())
                text += ":" + FormatGeneral(ParseDouble(f[3], where + " threshold"), 17);
            groups[f[0]].push_back(text);
        },
        &header);
    for (Station& s : stations)
        if (auto it = groups.find(s.Name); it != groups.end())
            s.Surveys = it->second;
}

// ---------------------------------------------------------------- one station

struct StationOutcome {
    std::string Text; // the output line (JSON) or row (CSV), with its newline
    bool Failed = false;
};

std::string CsvNumber(double v) {
    if (!std::isfinite(v))
        return "";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A text cell (a station name, an error). A spreadsheet takes a cell that begins with =, +, -, @, a
// tab or a carriage return for a formula and runs it: "=HYPERLINK(...)" as a station name would act
// when the table is opened. Such a text is written after an apostrophe, which spreadsheets show as
// text and do not display; numbers are written by CsvNumber and never pass here.
std::string CsvField(const std::string& text) {
    std::string cell = text;
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
        cell.insert(cell.begin(), '\'');
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string q = "\"";
    for (char c : cell)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// The columns of the design values: Xp, and with intervals lower and upper, at each standard frequency.
std::vector<const char*> DesignColumns(const BatchFit& how) {
    if (how.Intervals.Enabled)
        return {"Xp", "lower", "upper"};
    return {"Xp"};
}

std::string CsvHeader(const BatchFit& how) {
    std::string h = "station,type,method,plotting,criterion,Ex,Cv,Cs_Cv,objective,evaluations";
    for (const char* column : DesignColumns(how))
        for (double P : StdFrequencies)
            h += std::string(",") + column + "_" + FormatGeneral(P * 100, 10);
    if (how.Review)
        for (const std::string& column : ReviewCsvColumns(*how.Review))
            h += "," + column;
    return h + ",error\n";
}

StationOutcome ErrorOutcome(const std::string& station, const std::string& error, const BatchFit& how,
                            bool csv) {
    if (csv) {
        std::string row = CsvField(station) + ",,,,,,,,,";
        for (std::size_t i = 0; i < DesignColumns(how).size() * StdFrequencies.size(); ++i)
            row += ",";
        if (how.Review)
            row += std::string(ReviewCsvColumns(*how.Review).size(), ',');
        return {row + "," + CsvField(error) + "\n", true};
    }
    nlohmann::ordered_json j;
    j["station"] = station;
    j["error"] = error;
    return {JsonText(j, -1), true};
}

StationOutcome FitStation(const Station& s, const BatchFit& how, std::uint64_t runSeed, bool csv) {
    if (!s.Error.empty())
        return ErrorOutcome(s.Name, s.Error, how, csv);
    std::string error;
    try {
        SeriesInput input;
        input.Surveys = s.Surveys;
        if (!s.File.empty()) {
            input.File = s.File.string();
            ReadSeries(input);
        } else {
            input.File = s.Source;
            for (std::size_t i = 0; i < s.X.size(); ++i) {
                // The review and independent samples read the labels as years.
                input.Series.Values.push_back({s.X[i], i < s.Labels.size() ? s.Labels[i] : ""});
                input.Texts.push_back(FormatGeneral(s.X[i], 17));
            }
            input.Lines = s.Lines;
            for (const std::string& g : s.Surveys)
                input.Series.Surveys.push_back(ParseSurvey(g));
        }
        const TEmpiricalFrequencyResult series =
            ComputeFrequencies(input, how.Choices.Type, how.Position, how.Treatment);
        TFitChoices choices = how.Choices;
        choices.Seed = DeriveSeed(runSeed, Fnv1a64(s.Name));
        const TMethodFit fitted = FitByMethod(series, how.Method, choices);
        const TCurveParams& p = fitted.Params;

        // The fields of fit --json (without the time), and the same values in the CSV row.
        nlohmann::ordered_json j;
        j["station"] = s.Name;
        j.update(FitResultJson(fitted, how.Position, false, how.Treatment));
        auto text = [](const nlohmann::ordered_json& v) {
            return v.is_null() ? std::string() : v.is_number_float() ? CsvNumber(v.get<double>()) : v.dump();
        };
        std::string row = CsvField(s.Name);
        for (const char* key : {"type", "method", "plotting"})
            row += "," + CsvField(j[key].get<std::string>());
        for (const char* key : {"criterion", "Ex", "Cv", "Cs_Cv", "objective", "evaluations"})
            row += "," + text(j[key]);
        // A station whose interval cannot be computed fails as a whole, as fit prints nothing then.
        std::optional<IntervalResult> intervals;
        if (how.Intervals.Enabled) {
            try {
                intervals = FitIntervals(how.Intervals, choices, fitted, series, input.Series);
            } catch (const CliError&) {
                throw;
            } catch (const std::exception& e) {
                throw CliError(std::string("no confidence interval: ") + e.what());
            }
            j["ci"] = IntervalJson(*intervals);
        }
        j["design"] = nlohmann::ordered_json::array();
        std::string designError;
        std::string lower, upper;
        for (std::size_t i = 0; i < StdFrequencies.size(); ++i) {
            const double P = StdFrequencies[i];
            double Xp = NAN;
            try {
                Xp = DesignValue(fitted.Type, P, p.Ex, p.Cv, p.Cs_Cv);
            } catch (const EMathError& e) {
                if (designError.empty())
                    designError = "P=" + FormatGeneral(P, 10) + ": " + e.what();
            }
            j["design"].push_back({{"P", P}, {"Xp", JsonNumber(Xp)}});
            row += "," + CsvNumber(Xp);
            if (!intervals)
                continue;
            // An interval that failed at P is a failure too (fit reports it so), its limits left empty.
            if (std::isfinite(Xp) && !intervals->RowErrors[i].empty() && designError.empty())
                designError = "P=" + FormatGeneral(P, 10) + ": " + intervals->RowErrors[i];
            AddIntervalJson(*intervals, i, j["design"].back());
            const std::optional<TDesignInterval>& d = intervals->Rows[i];
            lower += "," + (d ? CsvNumber(d->Lower) : std::string());
            upper += "," + (d ? CsvNumber(d->Upper) : std::string());
        }
        row += lower + upper;
        // The review reports on the series and never fails the station: a test that cannot run says
        // why in its own entry.
        if (how.Review) {
            const TSeriesReview review = ReviewSeries(input.Series, *how.Review);
            j["review"] = ReviewJson(review);
            for (const std::string& cell : ReviewCsvCells(review))
                row += "," + cell;
        }
        // A design value that failed makes the station a failure, with the fitted curve still shown.
        if (!designError.empty())
            j["error"] = designError;
        row += "," + CsvField(designError) + "\n";
        return {csv ? row : JsonText(j, -1), !designError.empty()};
    } catch (const ESolverSettingError& e) {
        error = e.what();
    } catch (const CliError& e) {
        error = e.what();
    } catch (const EMathError& e) { // the statistics of the series, or a refusal of its fit
        error = e.what();
    } catch (const std::exception& e) {
        error = std::string("the fit failed: ") + e.what();
    }
    return ErrorOutcome(s.Name, error, how, csv);
}

// A fit of a small made-up series with the user's solver settings, one generation long: a solver that
// refuses them refuses them for every station, so the batch stops before it starts.
void CheckSolverSettings(const TFitChoices& base, bool eliteGiven) {
    TFitChoices probe = base;
    probe.Type = mltP3;
    probe.Ex.reset();
    probe.Cv.reset();
    probe.Cs_Cv.reset();
    probe.Start.reset();
    probe.Generations = 1;
    probe.Seed = 1;
    TObservedSeries observed;
    for (double x : {310.0, 220.0, 180.0, 150.0, 120.0, 95.0, 70.0})
        observed.Values.push_back({x, ""});
    TEmpiricalFrequencyResult series;
    CalcEmpiricalFrequency(observed, probe.Type, series);
    try {
        FitCurve(DescribeFit(series, probe));
    } catch (const ESolverSettingError& e) {
        throw CliError(SolverSettingMessage(e, eliteGiven, base.PopulationSize));
    }
}

// Where the lines go: standard output as they come, or the new file of --out, in blocks. The first
// failure is kept and everything after it is dropped.
class OutputSink {
  public:
    explicit OutputSink(TAtomicFile* file) : File(file) {}
    void Write(const std::string& text) {
        if (!Error_.empty())
            return;
        if (!File) {
            std::cout << text;
            if (!std::cout)
                Error_ = "standard output cannot be written";
            return;
        }
        Buffer += text;
        if (Buffer.size() >= (std::size_t(1) << 16))
            Flush();
    }
    // Writes what is left and, for a file, puts it in place.
    void Finish() {
        if (!File) {
            std::cout.flush();
            if (!std::cout && Error_.empty())
                Error_ = "standard output cannot be written";
            return;
        }
        Flush();
        if (!Error_.empty()) {
            File->Discard();
            return;
        }
        try {
            File->Commit();
        } catch (const EDocumentError& e) {
            Error_ = e.what();
        }
    }
    bool Ok() const { return Error_.empty(); }
    const std::string& Error() const { return Error_; }

  private:
    // After a failure the new file is gone: nothing more is written, and the first reason is kept.
    void Flush() {
        if (Error_.empty() && !Buffer.empty()) {
            try {
                File->Write(Buffer);
            } catch (const EDocumentError& e) {
                Error_ = e.what();
            }
        }
        Buffer.clear();
    }
    TAtomicFile* File;
    std::string Buffer;
    std::string Error_;
};

// An interrupted batch (Ctrl-C, SIGTERM, SIGHUP) removes its unfinished output file and says that the
// previous one is untouched. The handler may only call async-signal-safe functions, so the path and
// the message are prepared beforehand.
char gTempPath[4096];
char gInterruptMessage[8192];
std::size_t gInterruptMessageSize = 0;
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
void (*gPreviousHandlers[std::size(kInterruptSignals)])(int) = {};
bool gArmed = false;

extern "C" void OnInterrupt(int signal) {
    if (gTempPath[0] != '\0')
        ::unlink(gTempPath);
    if (gInterruptMessageSize > 0) {
        [[maybe_unused]] const auto n = ::write(STDERR_FILENO, gInterruptMessage, gInterruptMessageSize);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void ArmInterruptCleanup(const fs::path& temp, const std::string& target, bool existed) {
    const std::string& path = temp.native();
    if (path.size() >= sizeof gTempPath)
        return; // a path this long is left behind as a hidden file rather than cut
    std::memcpy(gTempPath, path.c_str(), path.size() + 1);
    const std::string message = "tarn-cli batch: interrupted; " +
                                (existed ? "the previous " + Quoted(target) + " is left as it was"
                                         : "no " + Quoted(target) + " was written") +
                                "\n";
    gInterruptMessageSize = std::min(message.size(), sizeof gInterruptMessage);
    std::memcpy(gInterruptMessage, message.data(), gInterruptMessageSize);
    // A signal the caller ignores (nohup, a background job) stays ignored.
    for (std::size_t k = 0; k < std::size(kInterruptSignals); ++k) {
        gPreviousHandlers[k] = std::signal(kInterruptSignals[k], OnInterrupt);
        if (gPreviousHandlers[k] == SIG_IGN)
            std::signal(kInterruptSignals[k], SIG_IGN);
    }
    gArmed = true;
}

void DisarmInterruptCleanup() {
    if (gArmed)
        for (std::size_t k = 0; k < std::size(kInterruptSignals); ++k)
            std::signal(kInterruptSignals[k], gPreviousHandlers[k]);
    gArmed = false;
    gTempPath[0] = '\0';
    gInterruptMessageSize = 0;
}

} // namespace

int RunBatchCommand(int argc, char** argv) {
    if (PrintedUsage(argc, argv, kUsage))
        return kExitOk;
    RegisterSolvers();

    BatchFit how;
    TFitChoices& choices = how.Choices;
    std::uint64_t runSeed = 0;
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int shardK = 1, shardN = 1;
    bool csv = false, progress = false;
    std::string outPath;
    std::vector<Station> stations;
    try {
        std::string inputPath;
        int first = 1;
        if (argc > 1 && !std::string_view(argv[1]).starts_with("--"))
            inputPath = argv[first++];
        const ParsedOptions opts = ParseOptions(argc, argv, first, kOptions);
        if (inputPath.empty())
            throw CliError("missing INPUT (a station,label,value CSV file or a folder of CSV files)");
        if (opts.Has("method"))
            how.Method = ParseFitMethod(opts.Required("method"), "--method");
        if (opts.Has("plotting"))
            how.Position = ParsePlottingPosition(opts.Required("plotting"), "--plotting");
        if (opts.Has("sample"))
            how.Treatment = ParseSampleTreatment(opts.Required("sample"), "--sample");
        if (how.Method != TFitMethod::Optimise)
            for (const char* name : kOptimiserOptions)
                if (opts.Has(name))
                    throw CliError(std::string("--") + name + " applies to --method optimise only, not to " +
                                   FitMethodName(how.Method));
        ParseFitChoices(opts, choices);
        // --threads is the batch's (stations at once): each station's bootstrap runs on its own thread,
        // quietly, the batch's --progress being the only report.
        how.Intervals = ParseIntervalOptions(opts, false);
        how.Intervals.Threads = 1;
        how.Intervals.Progress = false;
        CheckIntervalMethod(how.Intervals, how.Method, choices.Type);
        if (opts.Has("seed"))
            runSeed = *choices.Seed;
        if (opts.Has("review")) {
            TReviewOptions review;
            if (opts.Has("alpha")) {
                review.Alpha = ParseDouble(opts.Required("alpha"), "--alpha");
                if (!(review.Alpha > 0 && review.Alpha < 1))
                    throw CliError("--alpha " + opts.Required("alpha") +
                                   ": the level must lie strictly between 0 and 1");
            }
            review.Prewhiten = opts.Has("prewhiten");
            how.Review = review;
        } else if (opts.Has("alpha") || opts.Has("prewhiten")) {
            throw CliError(std::string(opts.Has("alpha") ? "--alpha" : "--prewhiten") +
                           " applies to --review only");
        }
        if (opts.Has("threads")) {
            threads = ParseInt(opts.Required("threads"), "--threads");
            if (threads < 1 || threads > 1024)
                throw CliError("--threads must lie between 1 and 1024");
        }
        if (opts.Has("shard")) {
            const std::string s = opts.Required("shard");
            const auto slash = s.find('/');
            if (slash == std::string::npos)
                throw CliError("--shard " + Quoted(s) + ": expected K/N, e.g. 3/8");
            shardK = ParseInt(s.substr(0, slash), "--shard K");
            shardN = ParseInt(s.substr(slash + 1), "--shard N");
            if (shardN < 1 || shardK < 1 || shardK > shardN)
                throw CliError("--shard " + Quoted(s) + ": K must lie between 1 and N");
        }
        if (opts.Has("out") && opts.Has("out-csv"))
            throw CliError("--out and --out-csv: give one of them");
        csv = opts.Has("out-csv");
        outPath = csv ? opts.Required("out-csv") : opts.Has("out") ? opts.Required("out") : "";
        progress = opts.Has("progress");
        if (how.Method == TFitMethod::Optimise)
            CheckSolverSettings(choices, opts.Has("elite"));

        std::set<std::string> allNames;
        const fs::path input(inputPath);
        std::error_code ec;
        if (fs::is_directory(input, ec))
            stations = ReadFolder(input, shardK, shardN, allNames);
        else if (fs::exists(input, ec))
            stations = ReadLongCsv(input, shardK, shardN, allNames,
                                   how.Review.has_value() || how.Treatment == TSampleTreatment::Independent);
        else
            throw CliError("INPUT: " + Quoted(inputPath) + " does not exist");
        if (opts.Has("surveys"))
            ReadSurveys(opts.Required("surveys"), stations, allNames);
        // The output is opened (and emptied) before a folder's files are read: it must not be one of
        // them, nor the input file or the survey file.
        if (!outPath.empty()) {
            const fs::path o(outPath);
            const fs::path folder = o.parent_path().empty() ? fs::path(".") : o.parent_path();
            const bool isInput = fs::equivalent(o, input, ec) ||
                                 (opts.Has("surveys") && fs::equivalent(o, opts.Required("surveys"), ec)) ||
                                 (fs::is_directory(input, ec) && fs::equivalent(folder, input, ec));
            if (isInput)
                throw CliError(std::string(csv ? "--out-csv " : "--out ") + Quoted(outPath) +
                               ": would overwrite the input; write the output elsewhere");
        }
    } catch (const CliError& e) {
        PrintError("batch", e.what());
        return kExitUsage;
    }

    // A file named by --out or --out-csv is written beside the target and put in place only when the
    // batch is complete, so that a full disk, a failure or an interruption leaves the previous file
    // as it was. Standard output streams the lines as they are done.
    std::optional<TAtomicFile> file;
    bool existed = false;
    if (!outPath.empty()) {
        std::error_code ec;
        existed = fs::exists(outPath, ec);
        try {
            file.emplace(outPath);
        } catch (const EDocumentError& e) {
            PrintError("batch", std::string(csv ? "--out-csv: " : "--out: ") + e.what());
            return kExitUsage;
        }
        ArmInterruptCleanup(file->TempPath(), outPath, existed);
    }
    OutputSink out(file ? &*file : nullptr);
    if (csv)
        out.Write(CsvHeader(how));

    // Workers take stations in order, at most `window` ahead of the line written last, and leave each
    // outcome in its slot; this thread writes the slots in order as they fill.
    const std::size_t total = stations.size();
    const std::size_t window = static_cast<std::size_t>(threads) * 4;
    std::vector<std::optional<StationOutcome>> slots(window);
    std::mutex m;
    std::condition_variable filled, freed;
    std::size_t next = 0, written = 0;
    bool stop = false; // the output failed: no further station is started
    auto work = [&] {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(m);
                freed.wait(lock, [&] { return stop || next >= total || next < written + window; });
                if (stop || next >= total)
                    return;
                i = next++;
            }
            StationOutcome outcome = FitStation(stations[i], how, runSeed, csv);
            stations[i] = Station{}; // nothing of a done station is needed again
            {
                std::lock_guard lock(m);
                slots[i % window] = std::move(outcome);
            }
            filled.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads && static_cast<std::size_t>(t) < total; ++t)
        pool.emplace_back(work);

    std::size_t failed = 0;
    const auto start = std::chrono::steady_clock::now();
    auto lastReport = start;
    for (; written < total && out.Ok();) {
        StationOutcome outcome;
        {
            std::unique_lock lock(m);
            filled.wait(lock, [&] { return slots[written % window].has_value(); });
            outcome = std::move(*slots[written % window]);
            slots[written % window].reset();
            ++written;
        }
        freed.notify_all();
        out.Write(outcome.Text);
        failed += outcome.Failed;
        const auto now = std::chrono::steady_clock::now();
        if (progress && (now - lastReport >= std::chrono::seconds(1) || written == total)) {
            lastReport = now;
            const double seconds = std::chrono::duration<double>(now - start).count();
            std::fprintf(stderr, "tarn-cli batch: %zu/%zu stations, %.1f stations/s\n", written, total,
                         seconds > 0 ? written / seconds : 0.0);
        }
    }
    {
        std::lock_guard lock(m);
        stop = true;
    }
    freed.notify_all();
    for (auto& t : pool)
        t.join();
    out.Finish();
    DisarmInterruptCleanup();
    if (!out.Ok()) {
        if (file)
            PrintError("batch", out.Error() + "; " +
                                    (existed ? "the previous " + Quoted(outPath) + " is left as it was"
                                             : "no " + Quoted(outPath) + " was written"));
        else
            PrintError("batch", "writing the output failed: " + out.Error());
        return kExitFailed;
    }
    if (failed > 0) {
        PrintError("batch", std::to_string(failed) + " of " + std::to_string(total) + " stations failed");
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace tarn::cli
