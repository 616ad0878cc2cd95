#pragma once
// tarn-cli fit --landscape: the fit's criterion over the grid of Cv × Cs/Cv around the fitted curve,
// written as CSV for scripts.
#include <string>

#include "fitting/Landscape.h"

namespace tarn::cli {

// The header line of the landscape's CSV.
inline constexpr const char* kLandscapeCsvHeader = "cv,cs_cv,ex,criterion";

// The landscape as CSV: the header, then one line per cell, Cv running fastest; the criterion is empty
// where the type has no curve. Numbers as the shortest text that reads back to the same double.
std::string LandscapeCsv(const TLandscape& landscape);

// Writes LandscapeCsv to the file. Throws std::runtime_error saying why it could not.
void WriteLandscapeCsv(const std::string& path, const TLandscape& landscape);

} // namespace tarn::cli
