#pragma once
// A theoretical frequency curve of one curve type with parameters Ex, Cv and Cs/Cv, tabulated at the
// 23 chart frequencies and optionally linked to the observed series it was made from or fitted to.
#include <string>
#include <vector>

#include "series/ChartSeries.h"
#include "statistics/MathLib.h"

namespace tarn {

class TSourcePointSeries;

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

    // The legend text SetParams gives a curve.
    static std::string ParamsTitle(double AEx, double ACv, double ACs_Cv);

  protected:
    virtual double CalcP2Xp(double P, double AEx, double ACv, double ACs_Cv) const;
    virtual double CalcXp2P(double Xp, double AEx, double ACv, double ACs_Cv) const;

  private:
    double FEx = 0, FCv = 0, FCs_Cv = 0;
    std::vector<double> FP_StdValues;
    std::vector<double> FQ_StdValues;
    TSourcePointSeries* FRefSourcePointSeries = nullptr;
    TMatchLineType FMatchLineType = mltP3;
};

} // namespace tarn
