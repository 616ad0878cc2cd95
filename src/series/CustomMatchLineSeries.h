#pragma once
// A theoretical frequency curve of one curve type with parameters Ex, Cv and Cs/Cv, tabulated at the
// 23 chart frequencies and optionally linked to the observed series it was made from or fitted to.
#include <memory>
#include <string>
#include <vector>

#include "series/ChartSeries.h"
#include "statistics/ConfidenceBand.h"
#include "statistics/MathLib.h"

namespace tarn {

class TSourcePointSeries;

// The confidence band the user asked for beside a curve: documents keep these settings with the curve.
struct TBandSettings {
    bool Shown = false;
    double Level = 0.9;
    TBandMethod Method = TBandMethod::Analytic;
    int Replicates = 1000; // of a bootstrap band
    bool operator==(const TBandSettings&) const = default;
};

class TCustomMatchLineSeries : public TChartSeries {
  public:
    // 23 points at x = StdNormalInv(P) with y = 0; no parameters yet.
    TCustomMatchLineSeries();
    TSeriesKind Kind() const override { return TSeriesKind::MatchLine; }
    std::string ClassName() const override { return "TCustomMatchLineSeries"; }

    // Recomputes every point with the curve functions and sets the title to the parameter title
    // "Ex:%6.2f;Cv:%4.2f;Cs/Cv:%4.2f". All points are computed before anything is stored: when the
    // kernels refuse the parameters (EMathError) the curve keeps its previous parameters, points and
    // title.
    void SetParams(double AEx, double ACv, double ACs_Cv);

    // The curve functions of this series' type for any parameters (not only the stored ones).
    double P2Xp(double P, double AEx, double ACv, double ACs_Cv) const {
        return CalcP2Xp(P, AEx, ACv, ACs_Cv);
    }
    double Xp2P(double Xp, double AEx, double ACv, double ACs_Cv) const {
        return CalcXp2P(Xp, AEx, ACv, ACs_Cv);
    }

    double Ex() const { return FEx; }
    double Cv() const { return FCv; }
    double Cs_Cv() const { return FCs_Cv; }
    // Each stores the value and recomputes the curve with the three current parameters.
    void SetEx(double v) { SetParams(v, FCv, FCs_Cv); }
    void SetCv(double v) { SetParams(FEx, v, FCs_Cv); }
    void SetCs_Cv(double v) { SetParams(FEx, FCv, v); }

    // Storing the type does not recompute the curve; the next SetParams does.
    TMatchLineType GetMatchLineType() const { return FMatchLineType; }
    void SetMatchLineType(TMatchLineType AType);

    const std::vector<double>& PValues() const { return FP_StdValues; }
    const std::vector<double>& QValues() const { return FQ_StdValues; }

    // The observed series this curve belongs to, or null. The chart content clears it when that
    // series is removed.
    TSourcePointSeries* RefSourcePointSeries() const { return FRefSourcePointSeries; }
    void SetRefSourcePointSeries(TSourcePointSeries* ASeries);

    // The band settings; changing them does not compute a band.
    const TBandSettings& BandSettings() const { return FBandSettings; }
    void SetBandSettings(const TBandSettings& ASettings);

    // The band computed for the curve (never stored in documents), with its limits on the drawing grid
    // of the curve (DenseCurvePoints; frequencies where a limit has no value are left out). Setting a
    // band computes those limits; null clears it.
    void SetBand(std::shared_ptr<const TConfidenceBand> ABand);
    // The band while it belongs to the curve's type and parameters and is asked for; else null, so a
    // band is never shown beside a curve that has moved since it was computed.
    const TConfidenceBand* CurrentBand() const;
    // The limits to draw: those of CurrentBand, else none.
    const std::vector<TDesignInterval>& BandPoints() const;
    // The band while the curve has moved away from it (its settings unchanged): shown dimmed while the
    // window computes it again for the curve; else null. Never a CurrentBand.
    const TConfidenceBand* StaleBand() const;
    // The limits of StaleBand, else none.
    const std::vector<TDesignInterval>& StaleBandPoints() const;

    // The legend text SetParams gives a curve.
    static std::string ParamsTitle(double AEx, double ACv, double ACs_Cv);

  protected:
    virtual double CalcP2Xp(double P, double AEx, double ACv, double ACs_Cv) const;
    virtual double CalcXp2P(double Xp, double AEx, double ACv, double ACs_Cv) const;

  private:
    // A band is held, asked for, and of the settings' level, method and replicates.
    bool BandMatchesSettings() const;
    double FEx = 0, FCv = 0, FCs_Cv = 0;
    std::vector<double> FP_StdValues;
    std::vector<double> FQ_StdValues;
    TSourcePointSeries* FRefSourcePointSeries = nullptr;
    TMatchLineType FMatchLineType = mltP3;
    TBandSettings FBandSettings;
    std::shared_ptr<const TConfidenceBand> FBand;
    std::vector<TDesignInterval> FBandPoints;
};

} // namespace tarn
