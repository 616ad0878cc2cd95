#pragma once
// The common part of every series the chart draws: component name, title (the legend text), colour,
// visibility and the plotted points (x, y, label and a colour per point). Points of every series sit
// at x = StdNormalInv(P) for their exceedance frequency P, so the probability axis is a plain linear
// axis in that coordinate.
//
// A series belongs to at most one chart content (ChartContent.h); every change made through its
// setters is reported to that content's listeners, which is how the chart view learns to redraw.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "series/ChartColor.h"

namespace tarn {

class TTarnChartContent;

enum class TSeriesKind { AxisLabels, SourcePoints, MatchLine };

// The 23 exceedance frequencies (fractions) of the probability axis labels and of every curve's points.
constexpr std::size_t StdFrequencyCount = 23;
constexpr std::array<double, StdFrequencyCount> ChartFrequencies = {
    0.001, 0.005, 0.01, 0.02, 0.03, 0.04, 0.05, 0.1,  0.2,  0.3,   0.4,  0.5,
    0.6,   0.7,   0.8,  0.9,  0.95, 0.96, 0.97, 0.98, 0.99, 0.995, 0.999};
// Their axis texts: the frequency times 100 in general number format.
extern const std::array<const char*, StdFrequencyCount> ChartFrequencyLabels;

class TChartSeries {
  public:
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;
    virtual ~TChartSeries() = default;

    virtual TSeriesKind Kind() const = 0;
    // The class name documents store in `class`.
    virtual std::string ClassName() const = 0;

    const std::string& Name() const { return FName; }
    void SetName(std::string AName);
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string ATitle);
    TColor Color() const { return FColor; }
    void SetColor(TColor AColor);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AVisible);

    std::size_t Count() const { return FYValues.size(); }
    const std::vector<double>& XValues() const { return FXValues; }
    const std::vector<double>& YValues() const { return FYValues; }
    const std::vector<std::string>& Labels() const { return FLabels; }
    // clDefault where the point takes the series colour.
    const std::vector<TColor>& PointColors() const { return FPointColors; }

    // The content this series belongs to, or none.
    TTarnChartContent* Owner() const { return FOwner; }

  protected:
    TChartSeries() = default;
    void AddPoint(double x, double y, std::string label, TColor color);
    void ClearPoints();
    // Tells the owning content's listeners that this series changed.
    void Changed();

    std::vector<double> FXValues;
    std::vector<double> FYValues;
    std::vector<std::string> FLabels;
    std::vector<TColor> FPointColors;

  private:
    friend class TTarnChartContent;
    std::string FName;
    std::string FTitle;
    TColor FColor = clDefault;
    bool FVisible = true;
    TTarnChartContent* FOwner = nullptr;
};

// The hidden series at position 0 of every chart: one point per label frequency, y = 0, whose point
// labels are the tick texts of the probability axis. Never written to documents, never replaced.
class TAxisLabelSeries : public TChartSeries {
  public:
    TAxisLabelSeries();
    TSeriesKind Kind() const override { return TSeriesKind::AxisLabels; }
    std::string ClassName() const override { return "TLineSeries"; }
    // Clears the series and adds the 23 label points again.
    void DrawP3Axis();
};

// Fixed-point text of a value with the given width (padded on the left with blanks) and decimals,
// independent of the process locale ("%6.2f").
std::string FormatFixed(double value, int width, int decimals);

} // namespace tarn
