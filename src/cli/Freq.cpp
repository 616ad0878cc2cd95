// tarn-cli freq: empirical exceedance frequencies and sample statistics of an observed series, with
// surveyed historical floods, exactly as the source-series dialog computes them.
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/Freq.h"
#include "cli/MethodOptions.h"
#include "cli/SeriesInput.h"

namespace tarn::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: tarn-cli freq FILE.csv [--survey N:A[:X0]]... [--type TYPE] [--plotting NAME]\n"
    "                     [--sample NAME] [--json]\n"
    "\n"
    "  FILE.csv       one value per line: 'label,value' or just the value, UTF-8 or GB18030; a first\n"
    "                 line none of whose fields looks like a number is a header\n"
    "  --survey N:A[:X0]\n"
    "                 a surveyed group: A extraordinary values in a survey period of N years; repeat\n"
    "                 for further groups, largest values first, periods shrinking. X0 is the group's\n"
    "                 perception threshold: in those N years no other flood exceeded it (default: the\n"
    "                 smallest value of the group)\n"
    "  --type TYPE    the curve type the skewness is estimated for: normal (Cs = 0), gumbel\n"
    "                 (Cs = 1.1395471), or lognormal, p3 (default), logp3 (weight-function estimate,\n"
    "                 2·Cv in place of a negative one, which the output then says); SampleCs beside\n"
    "                 it is the bias-corrected sample skewness that --method moments fits\n"
    "  --plotting NAME\n"
    "                 plotting position of the frequencies: weibull (default), hazen, gringorten,\n"
    "                 cunnane, blom; surveyed groups share out the frequencies as --sample says\n"
    "  --sample NAME  how surveyed groups are ranked: unified (default; the groups share one\n"
    "                 probability range), independent (each group within its own period, the record\n"
    "                 within itself; the labels must be years), hirsch-stedinger (each group's\n"
    "                 threshold exceeded with the probability its counts give); the statistics are\n"
    "                 the same whatever the treatment\n"
    "  --json         "
    "{\"points\":[{\"rank\",\"label\",\"value\",\"P\",\"group\"},...],\"Ex\",\"Cv\",\"Cs\",\n"
    "                 \"SampleCs\",\"CsFloored\",\"LnEx\",\"LnCv\",\"LnCs\",\"LnSampleCs\"} with P as a "
    "fraction; the ln statistics are null and\n"
    "                 \"LnUnavailable\" says why when a value is not positive; \"sample\" names a\n"
    "                 treatment other than unified\n"
    "\n"
    "Exit status: 0 done, 1 the statistics cannot be computed, 2 bad arguments or input.\n";

constexpr OptionSpec kOptions[] = {{"type", OptionKind::Single},
                                   {"plotting", OptionKind::Single},
                                   {"sample", OptionKind::Single},
                                   {"json", OptionKind::Flag}};

void PrintTable(const TEmpiricalFrequencyResult& r, const std::string& lnReason, std::ostream& out) {
    out << Format("%6s  %-12s %16s %10s %6s\n", "rank", "label", "value", "P(%)", "group");
    for (const auto& p : r.Points)
        out << Format("%6d  %-12s %16s %10s %6d\n", p.Serial, Escaped(p.Label).c_str(),
                      FormatGeneral(p.Xp, 10).c_str(), FormatFixed(p.P * 100, 4).c_str(), p.Group);
    out << Format("\n");
    // Cs is the weight-function estimate the optimiser starts from; SampleCs the moment skewness.
    const std::pair<const char*, double> stats[] = {
        {"Ex", r.Ex},     {"Cv", r.Cv},     {"Cs", r.Cs},     {"SampleCs", r.SampleCs},
        {"LnEx", r.LnEx}, {"LnCv", r.LnCv}, {"LnCs", r.LnCs}, {"LnSampleCs", r.LnSampleCs}};
    for (const auto& [name, value] : stats) {
        const bool ln = name[0] == 'L';
        if (ln && !r.HasLnStats)
            out << Format("%-10s -\n", name);
        else
            out << Format("%-10s %s\n", name, FormatGeneral(value, 10).c_str());
    }
    if (r.CsFloored)
        out << Format("(Cs: the weight-function estimate was negative; 2·Cv stands in its place)\n");
    if (!r.HasLnStats)
        out << Format("(no statistics of ln X: %s)\n", lnReason.c_str());
    out << Format("\nEx: %s  Cv: %s  Cs: %s\n", r.ExText.c_str(), r.CvText.c_str(), r.CsText.c_str());
    if (r.Treatment != TSampleTreatment::Unified)
        out << Format("sample: %s\n", SampleTreatmentName(r.Treatment).c_str());
}

void PrintJson(const TEmpiricalFrequencyResult& r, const std::string& lnReason, std::ostream& stream) {
    nlohmann::ordered_json out;
    out["points"] = nlohmann::ordered_json::array();
    for (const auto& p : r.Points)
        out["points"].push_back(
            {{"rank", p.Serial}, {"label", p.Label}, {"value", p.Xp}, {"P", p.P}, {"group", p.Group}});
    out["Ex"] = JsonNumber(r.Ex);
    out["Cv"] = JsonNumber(r.Cv);
    out["Cs"] = JsonNumber(r.Cs);
    out["SampleCs"] = JsonNumber(r.SampleCs);
    out["CsFloored"] = r.CsFloored;
    out["LnEx"] = r.HasLnStats ? JsonNumber(r.LnEx) : nullptr;
    out["LnCv"] = r.HasLnStats ? JsonNumber(r.LnCv) : nullptr;
    out["LnCs"] = r.HasLnStats ? JsonNumber(r.LnCs) : nullptr;
    out["LnSampleCs"] = r.HasLnStats ? JsonNumber(r.LnSampleCs) : nullptr;
    if (!r.HasLnStats)
        out["LnUnavailable"] = lnReason;
    if (r.Treatment != TSampleTreatment::Unified)
        out["sample"] = SampleTreatmentName(r.Treatment);
    stream << JsonText(out);
}

} // namespace

FreqOptions ParseFreqOptions(int argc, char** argv) {
    FreqOptions o;
    const ParsedOptions opts = SplitCommandLine(argc, argv, kOptions, o.Input);
    if (opts.Has("type"))
        o.Type = ParseCurveType(opts.Required("type"));
    if (opts.Has("plotting"))
        o.Position = ParsePlottingPosition(opts.Required("plotting"), "--plotting");
    if (opts.Has("sample"))
        o.Treatment = ParseSampleTreatment(opts.Required("sample"), "--sample");
    o.Json = opts.Has("json");
    return o;
}

FreqResult RunFreq(FreqOptions& options) {
    ReadSeries(options.Input);
    FreqResult r;
    r.Frequencies = ComputeFrequencies(options.Input, options.Type, options.Position, options.Treatment);
    r.LnReason = LnStatsReason(options.Input, r.Frequencies);
    return r;
}

void PrintFreq(const FreqOptions& options, const FreqResult& result, std::ostream& out) {
    if (options.Json)
        PrintJson(result.Frequencies, result.LnReason, out);
    else
        PrintTable(result.Frequencies, result.LnReason, out);
}

int RunFreqCommand(int argc, char** argv) {
    if (PrintedUsage(argc, argv, kUsage))
        return kExitOk;
    FreqOptions options;
    FreqResult result;
    try {
        options = ParseFreqOptions(argc, argv);
        result = RunFreq(options);
    } catch (const CliError& e) {
        PrintError("freq", e.what());
        return kExitUsage;
    } catch (const EMathError& e) {
        PrintError("freq", std::string("the statistics cannot be computed: ") + e.what());
        return kExitFailed;
    }
    PrintFreq(options, result, std::cout);
    return kExitOk;
}

} // namespace tarn::cli
