#pragma once
// The result document a finished fit leaves behind, so that the desktop program opens the analysis
// as if it had been done there: the observed series and the fitted curve that refers to it.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "statistics/MathLib.h"

namespace tarn {

// ASourceDescription holds the observed series as the source-series dialog delivers it ("SeriesTitle",
// "Q0", "P0", "W0", "L0", "G0", "Ex", "Cv", "Cs", "LnEx", "LnCv", "LnCs"). The curve gets the fitted type
// and parameters, the series' colour and a reference to it. Raises ESeriesDescription or EMathError for
// data that cannot make a series or a curve, EDocumentError when the file cannot be written (the
// previous file is then left intact).
void SaveFitDocument(const std::filesystem::path& AFileName, const nlohmann::ordered_json& ASourceDescription,
                     TMatchLineType AType, double AEx, double ACv, double ACs_Cv);

} // namespace tarn
