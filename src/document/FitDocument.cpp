#include "document/FitDocument.h"

#include "document/ResultDocument.h"
#include "series/ChartContent.h"

namespace tarn {

void SaveFitDocument(const std::filesystem::path& AFileName, const nlohmann::ordered_json& ASourceDescription,
                     TMatchLineType AType, double AEx, double ACv, double ACs_Cv) {
    TTarnChartContent content;
    TSourcePointSeries* series = content.AddSourceSeries(ASourceDescription);
    TCustomMatchLineSeries* curve = content.AddMatchLineSeries(AType, AEx, ACv, ACs_Cv);
    curve->SetRefSourcePointSeries(series);
    curve->SetColor(series->Color());
    SaveFile(content, AFileName);
}

} // namespace tarn
