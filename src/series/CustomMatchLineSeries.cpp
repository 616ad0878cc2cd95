/*
 * Keeps a frequency curve's tabulated points, its parameters and a confidence band consistent with
 * one another. SetParams recalculates the points through the curve functions of the current type.
 * SetBand evaluates a finished band on the curve's drawing grid, and that band then counts as
 * current or stale depending on whether it still fits the type and parameters. Set the type first,
 * then the parameters, then the band, since each step reads the ones before.
 */
#include "series/CustomMatchLineSeries.h"

#include <array>

#include "series/ChartContent.h"
#include "series/CurveDrawing.h"
#include "series/SourcePointSeries.h"

namespace tarn {

TCustomMatchLineSeries::TCustomMatchLineSeries() {
    for (double P : ChartFrequencies) {
        FP_StdValues.push_back(P);
        FQ_StdValues.push_back(0.0);
        AddPoint(StdNormalInv(P), 0.0, std::string(), clDefault);
    }
}

std::string TCustomMatchLineSeries::ParamsTitle(double AEx, double ACv, double ACs_Cv) {
    // The widths pad short numbers with blanks: 85.5, 0.4 and 2.5 give "Ex:
    // 85.50;Cv:0.40;Cs/Cv:2.50".
    return "Ex:" + FormatFixed(AEx, 6, 2) + ";Cv:" + FormatFixed(ACv, 4, 2) +
           ";Cs/Cv:" + FormatFixed(ACs_Cv, 4, 2);
}

void TCustomMatchLineSeries::SetParams(double AEx, double ACv, double ACs_Cv) {
    std::vector<double> y(FP_StdValues.size());
    // Index i follows the order of the constructor's AddPoint calls, so the new y values stay
    // parallel to the x values, labels and colours.
    for (std::size_t i = 0; i < FP_StdValues.size(); ++i)
        y[i] = CalcP2Xp(FP_StdValues[i], AEx, ACv, ACs_Cv);
    std::string title = ParamsTitle(AEx, ACv, ACs_Cv);
    FEx = AEx;
    FCv = ACv;
    FCs_Cv = ACs_Cv;
    FYValues = std::move(y);
    // Comes last so that listeners already see the new parameters and points.
    SetTitle(std::move(title)); // reports the change
}

void TCustomMatchLineSeries::SetMatchLineType(TMatchLineType AType) {
    FMatchLineType = AType;
    Changed();
}

void TCustomMatchLineSeries::SetRefSourcePointSeries(TSourcePointSeries* ASeries) {
    FRefSourcePointSeries = ASeries;
    Changed();
}

void TCustomMatchLineSeries::SetBandSettings(const TBandSettings& ASettings) {
    FBandSettings = ASettings;
    Changed();
}

void TCustomMatchLineSeries::SetBand(std::shared_ptr<const TConfidenceBand> ABand) {
    std::vector<TDesignInterval> points;
    if (ABand)
        for (const TCurvePoint& c : DenseCurvePoints(*this)) {
            try {
                points.push_back(ABand->At(c.P));
            } catch (const EMathError&) { // no limit at this frequency: the band leaves it out
            }
        }
    // Replaced only after every limit is computed, so the band and its limits always belong
    // together.
    FBand = std::move(ABand);
    FBandPoints = std::move(points);
    if (Owner())
        Owner()->NotifyBandChanged(this);
}

bool TCustomMatchLineSeries::BandMatchesSettings() const {
    // FBand is tested first because the rest dereferences it. Replicates count only for a
    // bootstrap band; changing them leaves an analytic band matching.
    return FBand && FBandSettings.Shown && FBand->Level() == FBandSettings.Level &&
           FBand->Method() == FBandSettings.Method &&
           (FBand->Method() != TBandMethod::Bootstrap || FBand->Replicates() == FBandSettings.Replicates);
}

const TConfidenceBand* TCustomMatchLineSeries::CurrentBand() const {
    if (!BandMatchesSettings() || !FBand->Fits(FMatchLineType, {FEx, FCv, FCs_Cv}))
        return nullptr;
    return FBand.get();
}

const TConfidenceBand* TCustomMatchLineSeries::StaleBand() const {
    // Same test as CurrentBand with Fits reversed, so at most one of the two returns a band.
    if (!BandMatchesSettings() || FBand->Fits(FMatchLineType, {FEx, FCv, FCs_Cv}))
        return nullptr;
    return FBand.get();
}

const std::vector<TDesignInterval>& TCustomMatchLineSeries::BandPoints() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<TDesignInterval> none;
    return CurrentBand() ? FBandPoints : none;
}

const std::vector<TDesignInterval>& TCustomMatchLineSeries::StaleBandPoints() const {
    static const std::vector<TDesignInterval> none;
    return StaleBand() ? FBandPoints : none;
}

double TCustomMatchLineSeries::CalcP2Xp(double P, double AEx, double ACv, double ACs_Cv) const {
    return MatchLineP2Xp(FMatchLineType, P, AEx, ACv, ACs_Cv);
}

double TCustomMatchLineSeries::CalcXp2P(double Xp, double AEx, double ACv, double ACs_Cv) const {
    return MatchLineXp2P(FMatchLineType, Xp, AEx, ACv, ACs_Cv);
}

} // namespace tarn
