#pragma once
// tarn-cli show as a library: its options, the run that opens the document as the desktop program
// opens it, and the printing, which RunShowCommand puts together.
#include <memory>
#include <ostream>
#include <string>

#include "document/ResultDocument.h"
#include "series/ChartContent.h"

namespace tarn::cli {

struct ShowOptions {
    std::string File;
    bool Json = false;
};

// The command line after the program name (argv[0] is "show"). Throws CliError.
ShowOptions ParseShowOptions(int argc, char** argv);

struct ShowResult {
    TOpenResult Open; // Failed or VersionIgnored: the content is empty
    std::unique_ptr<TTarnChartContent> Content = std::make_unique<TTarnChartContent>();
};

// Opens the document.
ShowResult RunShow(const ShowOptions& options);

// What the chart would hold, or (--json) the version-3 text saving that content would write.
void PrintShow(const ShowOptions& options, const ShowResult& result, std::ostream& out);

} // namespace tarn::cli
