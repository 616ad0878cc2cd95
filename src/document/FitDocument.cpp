#include "document/FitDocument.h"

#include <sys/stat.h>

#include "base/QuoteText.h"
#include "document/DocumentError.h"
#include "document/ResultDocument.h"
#include "series/ChartContent.h"

namespace tarn {

void CheckFitDocumentPath(const std::filesystem::path& AFileName, const std::filesystem::path& AInputFile) {
    if (AFileName.empty())
        throw EDocumentError("no file name given for the document");
    // stat follows links, so a link to the input, a hard link and "./data.csv" all meet here.
    struct stat out {
    }, in{};
    if (!AInputFile.empty() && ::stat(AFileName.c_str(), &out) == 0 && ::stat(AInputFile.c_str(), &in) == 0 &&
        out.st_dev == in.st_dev && out.st_ino == in.st_ino)
        throw EDocumentError("\"" + QuoteForMessage(AFileName.native(), 256) +
                             "\" is the input file; the document would replace the series it was fitted to");
}

void SaveFitDocument(const std::filesystem::path& AFileName, const TSourceSeries& ASource,
                     TMatchLineType AType, double AEx, double ACv, double ACs_Cv,
                     const std::filesystem::path& AInputFile) {
    if (!AInputFile.empty())
        CheckFitDocumentPath(AFileName, AInputFile);
    TTarnChartContent content;
    TSourcePointSeries* series = content.AddSourceSeries(ASource);
    TCustomMatchLineSeries* curve = content.AddMatchLineSeries(AType, AEx, ACv, ACs_Cv);
    curve->SetRefSourcePointSeries(series);
    curve->SetColor(series->Color());
    SaveFile(content, AFileName);
}

} // namespace tarn
