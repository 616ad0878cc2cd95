#pragma once
// An observed series: one point per value at its empirical exceedance frequency, with a weight and a
// group number per point and the series' sample statistics, and, when it is known, the series itself as
// it was entered (values in entry order, surveyed groups with their periods, low-outlier threshold).
#include <optional>
#include <string>
#include <vector>

#include "series/ChartSeries.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/PlottingPosition.h"
#include "statistics/SampleTreatment.h"

namespace tarn {

enum class TPointStyle { Circle, Rectangle };

class TSourcePointSeries : public TChartSeries {
  public:
    TSourcePointSeries() = default;
    TSeriesKind Kind() const override { return TSeriesKind::SourcePoints; }
    std::string ClassName() const override { return "TSourcePointSeries"; }

    // Appends one point: P to P_Std, the weight to W_Std, the group to ExtreamGroup, and the plotted
    // point x = StdNormalInv(P), y = Xp. P must lie strictly between 0 and 1; otherwise EMathError is
    // raised and nothing is appended, so the per-point lists always stay parallel.
    void AddPXp(double APValue, double AXpValue, const std::string& ALabel, TColor AColor = clDefault);
    void AddPXp(double APValue, double AXpValue, double AWValue, const std::string& ALabel,
                TColor AColor = clDefault);
    void AddPXp(double APValue, double AXpValue, double AWValue, int AGroup, const std::string& ALabel,
                TColor AColor = clDefault);
    void Clear();

    // One entry per point, at the point's index.
    const std::vector<double>& PValues() const { return FP_StdValues; }
    const std::vector<double>& WValues() const { return FW_StdValues; }
    const std::vector<double>& ExtreamGroupValues() const { return FExtreamGroupValues; }
    // Changes the weight of one point (the source-series grid lets the user edit weights).
    void SetWValue(std::size_t index, double AWValue);

    // Surveyed extraordinary values (group > 0.5) are drawn as squares, ordinary values as circles.
    TPointStyle PointStyle(std::size_t index) const;

    double Ex() const { return FEx; }
    double Cv() const { return FCv; }
    double Cs() const { return FCs; }
    double LnEx() const { return FLnEx; }
    double LnCv() const { return FLnCv; }
    double LnCs() const { return FLnCs; }
    void SetEx(double v) { FEx = v; }
    void SetCv(double v) { FCv = v; }
    void SetCs(double v) { FCs = v; }
    void SetLnEx(double v) { FLnEx = v; }
    void SetLnCv(double v) { FLnCv = v; }
    void SetLnCs(double v) { FLnCs = v; }
    // The plotting position the frequencies were computed at (they are stored as plotted).
    TPlottingPosition PlottingPosition() const { return FPlottingPosition; }
    void SetPlottingPosition(TPlottingPosition v) { FPlottingPosition = v; }
    // And the treatment of its surveyed groups.
    TSampleTreatment SampleTreatment() const { return FSampleTreatment; }
    void SetSampleTreatment(TSampleTreatment v) { FSampleTreatment = v; }
    // The perception threshold stated for each surveyed group (index k - 1 for group k), nothing where a
    // group states none; empty when no group states one.
    const std::vector<std::optional<double>>& Thresholds() const { return FThresholds; }
    void SetThresholds(std::vector<std::optional<double>> v) { FThresholds = std::move(v); }
    // The series the points were computed from, as entered; nothing for a series built point by point
    // (from an older document), whose series can only be recovered from its plot. Adding a point or
    // clearing the series drops it, since it would no longer be the series of the points. Setting it
    // sets the thresholds to those its groups state.
    const std::optional<TObservedSeries>& Observed() const { return FObserved; }
    void SetObserved(TObservedSeries v);

  private:
    std::vector<double> FP_StdValues;
    std::vector<double> FW_StdValues;
    std::vector<double> FExtreamGroupValues;
    double FEx = 0, FCv = 0, FCs = 0;
    double FLnEx = 0, FLnCv = 0, FLnCs = 0;
    TPlottingPosition FPlottingPosition = TPlottingPosition::Weibull;
    TSampleTreatment FSampleTreatment = TSampleTreatment::Unified;
    std::vector<std::optional<double>> FThresholds;
    std::optional<TObservedSeries> FObserved;
};

} // namespace tarn
