#pragma once
// The result document a finished fit leaves behind, so that the desktop program opens the analysis
// as if it had been done there: the observed series and the fitted curve that refers to it.
#include <filesystem>

#include "series/SourceSeries.h"
#include "statistics/MathLib.h"

namespace tarn {

// Raises EDocumentError when AFileName cannot take the document of a fit of the series read from
// AInputFile: an empty name, or a name for the input file itself (the same file, also through a
// link or under another name), which saving would turn into a document. Names that do not exist yet
// pass; writing them may still fail.
void CheckFitDocumentPath(const std::filesystem::path& AFileName, const std::filesystem::path& AInputFile);

// The observed series as the source-series dialog hands it over; the curve gets the fitted type and
// parameters, the series' colour and a reference to it. With AInputFile given, CheckFitDocumentPath is
// applied first (again: a fit takes time, and names can change meanwhile). Raises what the chart content
// raises for a series it cannot plot, EMathError for a curve the kernels refuse, EDocumentError when the
// file cannot be written (the previous file is then left intact).
void SaveFitDocument(const std::filesystem::path& AFileName, const TSourceSeries& ASource,
                     TMatchLineType AType, double AEx, double ACv, double ACs_Cv,
                     const std::filesystem::path& AInputFile = {});

} // namespace tarn
