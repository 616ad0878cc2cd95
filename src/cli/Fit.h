#pragma once
// tarn-cli fit as a library: its options, the run that fits the curve (with its design values, its
// intervals and the document to write), and the printing, which RunFitCommand puts together.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/FitIntervals.h"
#include "cli/SeriesInput.h"
#include "fitting/FitDescription.h"
#include "fitting/Landscape.h"
#include "fitting/MethodFit.h"
#include "series/SourceSeries.h"

namespace tarn::cli {

struct FitCommandOptions {
    SeriesInput Input;
    TFitChoices Choices;
    TFitMethod Method = TFitMethod::Optimise;
    TPlottingPosition Position = TPlottingPosition::Weibull;
    TSampleTreatment Treatment = TSampleTreatment::Unified;
    IntervalOptions Ci;
    std::string LowOutliers;   // --low-outliers: mgbt or a threshold; empty when not asked
    std::string OutPath;       // --out: the document to write; empty when not asked
    std::string LandscapePath; // --landscape: the grid's CSV to write; empty when not asked
    TLandscapeSettings Landscape;
    bool EliteGiven = false;
    bool Json = false;
};

// The command line after the program name (argv[0] is "fit"). Throws CliError.
FitCommandOptions ParseFitOptions(int argc, char** argv);

// What --low-outliers asked for and found.
struct LowOutliers {
    bool Asked = false;
    bool ByTest = false;             // mgbt rather than a number
    std::optional<double> Threshold; // nothing: the test found no low outlier
    int Censored = 0;                // values below the threshold
};

struct FitDesignRow {
    double P, Xp;
    std::string Error; // why the curve has no design value at P
};

struct FitRun {
    // The exit status when the run ended early (nothing to print), else nothing.
    std::optional<int> EndedWith;
    // The lines for standard error, in order: notes, rows without a value, and the reason of an end.
    std::vector<std::string> Messages;
    TEmpiricalFrequencyResult Series;
    TSourceSeries Source;        // the observed series for --out, as the window would keep it
    TFitDescription Description; // the optimiser's fit (default for an estimation method)
    LowOutliers Low;
    TMethodFit Fitted;
    std::vector<FitDesignRow> Design; // at the 23 standard frequencies
    std::optional<IntervalResult> Intervals;
    int FailedRows = 0;                  // design rows without a value or an interval
    std::optional<TLandscape> Landscape; // when asked
};

// Reads the series and fits the curve by the method, with the design values and, when asked, the
// intervals, and the landscape of the criterion around the curve when asked. Throws CliError for bad input
// before anything is fitted; every later end is in EndedWith.
FitRun RunFit(FitCommandOptions& options);

// The parameters, the measures or the optimiser's run, and the design values (and intervals), as a
// table or (--json) as one JSON object.
void PrintFit(const FitCommandOptions& options, const FitRun& run, std::ostream& out);

} // namespace tarn::cli
