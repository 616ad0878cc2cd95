// tarn-cli show: reads a result document exactly as the desktop program opens it and prints what the
// chart would hold, or (--json) the version-3 text saving that content would write.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/QuoteText.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/Show.h"
#include "document/JsonText.h"
#include "document/ResultDocument.h"

namespace tarn::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: tarn-cli show DOCUMENT.hfrq [--json]\n"
    "\n"
    "Reads a result document (version 1, 2 or 3) as the desktop program opens it and prints the chart\n"
    "title and every series: observed series with their points (P, value, weight, group, label) and\n"
    "statistics, curves with their type, parameters and the observed series they refer to.\n"
    "\n"
    "  --json   print instead the version-3 document text that saving this content would write\n"
    "\n"
    "Exit status: 0 read, 1 the document cannot be opened (the reason on stderr), 2 bad arguments.\n";

constexpr OptionSpec kOptions[] = {{"json", OptionKind::Flag}};

std::string Number(double v) {
    return FormatJsonReal(v);
}

std::string ColorText(TColor c) {
    char buf[40];
    if (IsSystemColor(c))
        std::snprintf(buf, sizeof buf, "system colour %u", unsigned(c & 0xFFFFFFu));
    else if (IsRGBColor(c))
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", ColorRed(c), ColorGreen(c), ColorBlue(c));
    else
        std::snprintf(buf, sizeof buf, "0x%08X", unsigned(c));
    return buf;
}

// Text from the document as the terminal may receive it: whole, but with control characters (a
// title could clear the screen, a NUL would end it early) and bidirectional controls escaped.
std::string Safe(const std::string& s) {
    return QuoteForMessage(s, std::string_view::npos);
}

// Within the quotes a quotation mark is escaped too, so the title cannot seem to end early.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : Safe(s)) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void PrintPoints(const TSourcePointSeries& s, std::ostream& out) {
    out << Format("  Ex %s  Cv %s  Cs %s  LnEx %s  LnCv %s  LnCs %s\n", Number(s.Ex()).c_str(),
                  Number(s.Cv()).c_str(), Number(s.Cs()).c_str(), Number(s.LnEx()).c_str(),
                  Number(s.LnCv()).c_str(), Number(s.LnCs()).c_str());
    out << Format("  %5s %18s %18s %10s %6s  %s\n", "#", "P", "value", "weight", "group", "label");
    for (std::size_t j = 0; j < s.Count(); ++j)
        out << Format("  %5zu %18s %18s %10s %6ld  %s\n", j + 1, Number(s.PValues()[j]).c_str(),
                      Number(s.YValues()[j]).c_str(), Number(s.WValues()[j]).c_str(),
                      long(std::lround(s.ExtreamGroupValues()[j])), Safe(s.Labels()[j]).c_str());
}

void PrintContent(const TTarnChartContent& c, std::ostream& out) {
    out << Format("title: %s (font colour %s)\n", Quoted(c.Title()).c_str(),
                  ColorText(c.TitleFontColor()).c_str());
    out << Format("series: %zu\n", c.SeriesCount() - 1);
    // Positions by series for the references, found once rather than by a search per curve.
    std::unordered_map<const TChartSeries*, std::size_t> positions;
    for (std::size_t pos = 1; pos < c.SeriesCount(); ++pos)
        positions.emplace(c.Series(pos), pos);
    for (std::size_t pos = 1; pos < c.SeriesCount(); ++pos) {
        const TChartSeries* s = c.Series(pos);
        if (s->Kind() == TSeriesKind::SourcePoints) {
            const auto& pts = static_cast<const TSourcePointSeries&>(*s);
            out << Format("[%zu] points %s  name %s  colour %s  %zu point%s\n", pos,
                          Quoted(s->Title()).c_str(), Safe(s->Name()).c_str(), ColorText(s->Color()).c_str(),
                          s->Count(), s->Count() == 1 ? "" : "s");
            PrintPoints(pts, out);
        } else if (s->Kind() == TSeriesKind::MatchLine) {
            const auto& curve = static_cast<const TCustomMatchLineSeries&>(*s);
            out << Format("[%zu] curve %s  colour %s\n", pos, Quoted(s->Title()).c_str(),
                          ColorText(s->Color()).c_str());
            out << Format("  type %s  Ex %s  Cv %s  Cs/Cv %s\n",
                          MatchLineTypeToStr(curve.GetMatchLineType()).c_str(), Number(curve.Ex()).c_str(),
                          Number(curve.Cv()).c_str(), Number(curve.Cs_Cv()).c_str());
            if (const auto ref = positions.find(curve.RefSourcePointSeries()); ref != positions.end())
                out << Format("  refers to [%zu] %s\n", ref->second,
                              Quoted(curve.RefSourcePointSeries()->Title()).c_str());
            else
                out << Format("  refers to no observed series\n");
        }
    }
}

} // namespace

ShowOptions ParseShowOptions(int argc, char** argv) {
    ShowOptions o;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (o.File.empty() && !arg.starts_with("--"))
            o.File = arg;
        else
            rest.push_back(argv[i]);
    }
    const ParsedOptions opts = ParseOptions(int(rest.size()), rest.data(), 1, kOptions);
    o.Json = opts.Has("json");
    if (o.File.empty())
        throw CliError("missing the document to show");
    return o;
}

ShowResult RunShow(const ShowOptions& options) {
    ShowResult r;
    r.Open = OpenFile(*r.Content, options.File);
    return r;
}

void PrintShow(const ShowOptions& options, const ShowResult& result, std::ostream& out) {
    if (options.Json)
        out << WriteJsonText(BuildDocument(*result.Content)) << "\n";
    else
        PrintContent(*result.Content, out);
}

int RunShowCommand(int argc, char** argv) {
    if (PrintedUsage(argc, argv, kUsage))
        return kExitOk;
    ShowOptions options;
    try {
        options = ParseShowOptions(argc, argv);
    } catch (const CliError& e) {
        PrintError("show", e.what());
        std::cerr << kUsage;
        return kExitUsage;
    }
    const ShowResult result = RunShow(options);
    const TOpenResult& r = result.Open;
    const std::string& file = options.File;
    if (r.Status == TOpenStatus::Failed) {
        // The program's warning names the file, which may hold anything a terminal acts on.
        std::cerr << Safe(r.Message) << "\n";
        PrintError("show", QuoteForMessage(r.Reason, 500)); // a reason may repeat what the file holds
        return kExitFailed;
    }
    if (r.Status == TOpenStatus::VersionIgnored) {
        PrintError("show", "'" + QuoteForMessage(file, 256) +
                               "' has no document version this program reads (1, 2 or 3); nothing read");
        return kExitFailed;
    }
    // The document opened, but a curve the kernels refuse was left out: say which and why.
    for (const TSkippedCurve& skipped : r.Skipped)
        PrintError("show", "curve [" + std::to_string(skipped.Entry + 1) + "] \"" +
                               QuoteForMessage(skipped.Title) + "\" (" + MatchLineTypeToStr(skipped.Type) +
                               ") left out: " + QuoteForMessage(skipped.Reason, 500));
    PrintShow(options, result, std::cout);
    return kExitOk;
}

} // namespace tarn::cli
