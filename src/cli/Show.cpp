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

void PrintPoints(const TSourcePointSeries& s) {
    std::printf("  Ex %s  Cv %s  Cs %s  LnEx %s  LnCv %s  LnCs %s\n", Number(s.Ex()).c_str(),
                Number(s.Cv()).c_str(), Number(s.Cs()).c_str(), Number(s.LnEx()).c_str(),
                Number(s.LnCv()).c_str(), Number(s.LnCs()).c_str());
    std::printf("  %5s %18s %18s %10s %6s  %s\n", "#", "P", "value", "weight", "group", "label");
    for (std::size_t j = 0; j < s.Count(); ++j)
        std::printf("  %5zu %18s %18s %10s %6ld  %s\n", j + 1, Number(s.PValues()[j]).c_str(),
                    Number(s.YValues()[j]).c_str(), Number(s.WValues()[j]).c_str(),
                    long(std::lround(s.ExtreamGroupValues()[j])), Safe(s.Labels()[j]).c_str());
}

void PrintContent(const TTarnChartContent& c) {
    std::printf("title: %s (font colour %s)\n", Quoted(c.Title()).c_str(),
                ColorText(c.TitleFontColor()).c_str());
    std::printf("series: %zu\n", c.SeriesCount() - 1);
    // Positions by series for the references, found once rather than by a search per curve.
    std::unordered_map<const TChartSeries*, std::size_t> positions;
    for (std::size_t pos = 1; pos < c.SeriesCount(); ++pos)
        positions.emplace(c.Series(pos), pos);
    for (std::size_t pos = 1; pos < c.SeriesCount(); ++pos) {
        const TChartSeries* s = c.Series(pos);
        if (s->Kind() == TSeriesKind::SourcePoints) {
            const auto& pts = static_cast<const TSourcePointSeries&>(*s);
            std::printf("[%zu] points %s  name %s  colour %s  %zu point%s\n", pos, Quoted(s->Title()).c_str(),
                        Safe(s->Name()).c_str(), ColorText(s->Color()).c_str(), s->Count(),
                        s->Count() == 1 ? "" : "s");
            PrintPoints(pts);
        } else if (s->Kind() == TSeriesKind::MatchLine) {
            const auto& curve = static_cast<const TCustomMatchLineSeries&>(*s);
            std::printf("[%zu] curve %s  colour %s\n", pos, Quoted(s->Title()).c_str(),
                        ColorText(s->Color()).c_str());
            std::printf("  type %s  Ex %s  Cv %s  Cs/Cv %s\n",
                        MatchLineTypeToStr(curve.GetMatchLineType()).c_str(), Number(curve.Ex()).c_str(),
                        Number(curve.Cv()).c_str(), Number(curve.Cs_Cv()).c_str());
            if (const auto ref = positions.find(curve.RefSourcePointSeries()); ref != positions.end())
                std::printf("  refers to [%zu] %s\n", ref->second,
                            Quoted(curve.RefSourcePointSeries()->Title()).c_str());
            else
                std::printf("  refers to no observed series\n");
        }
    }
}

} // namespace

int RunShowCommand(int argc, char** argv) {
    std::string file;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return kExitOk;
        }
        if (file.empty() && !arg.starts_with("--"))
            file = arg;
        else
            rest.push_back(argv[i]);
    }
    bool json = false;
    try {
        const ParsedOptions opts = ParseOptions(int(rest.size()), rest.data(), 1, kOptions);
        json = opts.Has("json");
        if (file.empty())
            throw CliError("missing the document to show");
    } catch (const CliError& e) {
        PrintError("show", e.what());
        std::cerr << kUsage;
        return kExitUsage;
    }

    TTarnChartContent content;
    const TOpenResult r = OpenFile(content, file);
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
    if (json)
        std::cout << WriteJsonText(BuildDocument(content)) << "\n";
    else
        PrintContent(content);
    return kExitOk;
}

} // namespace tarn::cli
