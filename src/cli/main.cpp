// tarn-cli: the command-line front end on the core. Each subcommand lives in its own file and is
// listed once in the table below.
#include <cstring>
#include <iostream>
#include <string_view>

#include "base/Errors.h"
#include "base/LoggingService.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"

namespace {

struct Command {
    std::string_view Name;
    int (*Run)(int argc, char** argv);
    std::string_view Summary;
};

constexpr Command kCommands[] = {
    {"lookup", tarn::cli::RunLookupCommand, "design values and exceedance frequencies of a frequency curve"},
    {"freq", tarn::cli::RunFreqCommand, "empirical frequencies and sample statistics of an observed series"},
    {"fit", tarn::cli::RunFitCommand, "fit a frequency curve to an observed series"},
    {"review", tarn::cli::RunReviewCommand,
     "test an observed series for trend, change, dependence and outliers before fitting it"},
    {"compare", tarn::cli::RunCompareCommand,
     "fit every curve type by every method to an observed series and rank the fits"},
    {"batch", tarn::cli::RunBatchCommand, "fit a frequency curve to each of many stations, on every core"},
    {"region", tarn::cli::RunRegionCommand,
     "regional frequency analysis of many stations by L-moments (index flood)"},
    {"show", tarn::cli::RunShowCommand,
     "print the series of a result document (.hfrq) as the desktop program opens it"},
};

void PrintUsage(std::ostream& out) {
    out << "usage: tarn-cli <command> [options]\n\ncommands:\n";
    for (const auto& c : kCommands)
        out << "  " << c.Name << std::string(10 - std::min<std::size_t>(9, c.Name.size()), ' ') << c.Summary
            << '\n';
    out << "\n'tarn-cli <command> --help' describes a command; --debug on any command line prints the\n"
           "program's trace lines on stderr.\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "tarn-cli: missing command (try tarn-cli --help)\n";
        return tarn::cli::kExitUsage;
    }
    // --debug, anywhere on the line, sends the program's trace lines to stderr.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--debug")
            tarn::SetLogSink(tarn::StderrLogSink());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (argc < 2) {
        std::cerr << "tarn-cli: missing command (try tarn-cli --help)\n";
        return tarn::cli::kExitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(std::cout);
        return tarn::cli::kExitOk;
    }
    for (const auto& c : kCommands) {
        if (c.Name != name)
            continue;
        // Every command reports its own failures; this is the last guard, so that nothing the program
        // reads can make it abort instead of saying what went wrong.
        try {
            return c.Run(argc - 1, argv + 1);
        } catch (const tarn::ERefusal& e) { // input or settings a command did not word itself
            std::cerr << "tarn-cli " << name << ": " << e.what() << '\n';
            return tarn::cli::kExitUsage;
        } catch (const std::exception& e) {
            std::cerr << "tarn-cli " << name << ": internal error: " << e.what() << '\n';
            return tarn::cli::kExitFailed;
        }
    }
    std::cerr << "tarn-cli: unknown command '" << name << "' (try tarn-cli --help)\n";
    return tarn::cli::kExitUsage;
}
