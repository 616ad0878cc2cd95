#include "series/ChartSeries.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "series/ChartContent.h"
#include "statistics/MathLib.h"

namespace tarn {

const std::array<const char*, StdFrequencyCount> ChartFrequencyLabels = {
    "0.1", "0.5", "1",  "2",  "3",  "4",  "5",  "10", "20", "30",   "40",  "50",
    "60",  "70",  "80", "90", "95", "96", "97", "98", "99", "99.5", "99.9"};

void TChartSeries::SetName(std::string AName) {
    if (FOwner) {
        FOwner->NameReleased(FName);
        FOwner->NameTaken(AName);
    }
    FName = std::move(AName);
    Changed();
}

void TChartSeries::SetTitle(std::string ATitle) {
    FTitle = std::move(ATitle);
    Changed();
}

void TChartSeries::SetColor(TColor AColor) {
    FColor = AColor;
    Changed();
}

void TChartSeries::SetVisible(bool AVisible) {
    FVisible = AVisible;
    Changed();
}

void TChartSeries::AddPoint(double x, double y, std::string label, TColor color) {
    FXValues.push_back(x);
    FYValues.push_back(y);
    FLabels.push_back(std::move(label));
    FPointColors.push_back(color);
}

void TChartSeries::ClearPoints() {
    FXValues.clear();
    FYValues.clear();
    FLabels.clear();
    FPointColors.clear();
}

void TChartSeries::Changed() {
    if (FOwner)
        FOwner->NotifySeriesChanged(this);
}

TAxisLabelSeries::TAxisLabelSeries() {
    SetName("AxisSeries");
    DrawP3Axis();
}

void TAxisLabelSeries::DrawP3Axis() {
    ClearPoints();
    for (std::size_t i = 0; i < StdFrequencyCount; ++i)
        AddPoint(StdNormalInv(ChartFrequencies[i]), 0.0, ChartFrequencyLabels[i], clDefault);
    Changed();
}

std::string FormatFixed(double value, int width, int decimals) {
    if (!std::isfinite(value))
        throw std::invalid_argument("FormatFixed: value is not finite");
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        throw std::invalid_argument("FormatFixed: value out of range");
    std::string text(buf, end);
    if (int(text.size()) < width)
        text.insert(0, std::size_t(width) - text.size(), ' ');
    return text;
}

} // namespace tarn
