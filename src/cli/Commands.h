#pragma once
// The subcommands of tarn-cli. Each takes the arguments after the program name (argv[0] is the
// subcommand's own name) and returns the process exit status: 0 success, 1 a computation failed,
// 2 bad arguments.

namespace tarn::cli {

int RunLookupCommand(int argc,
                     char** argv);         // Lookup.cpp: design values and exceedance frequencies of a curve
int RunFreqCommand(int argc, char** argv); // Freq.cpp
int RunFitCommand(int argc, char** argv);  // Fit.cpp
int RunShowCommand(int argc, char** argv); // Show.cpp
int RunCompareCommand(int argc,
                      char** argv); // Compare.cpp: every curve type by every method, ranked by a measure

int RunBatchCommand(int argc, char** argv);  // Batch.cpp: many stations at once, on every core
int RunRegionCommand(int argc, char** argv); // Region.cpp: regional frequency analysis by L-moments
// Review.cpp: trend, change, independence and outlier tests of a series
int RunReviewCommand(int argc, char** argv);

} // namespace tarn::cli
