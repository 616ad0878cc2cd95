// Confidence bands of the curves: group "置信区间" of the curve tab, the computation of a curve's band
// (analytic, or a bootstrap of the window's estimation method), and keeping analytic bands with their
// curves as these change.
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <memory>

#include "app/BandFollower.h"
#include "app/BandPanel.h"
#include "app/FitSettingsPanel.h"
#include "app/MainFormOptimise.h"
#include "app/Prompter.h"
#include "app/SeriesSample.h"
#include "app/TARNMainForm.h"
#include "series/SourcePointSeries.h"

namespace tarn {

QString TTARNMainForm::IntervalText(const TDesignInterval& d) {
    return QStringLiteral("%1 ~ %2").arg(QString::number(RoundHalfEven(d.Lower, 2), 'f', 2),
                                         QString::number(RoundHalfEven(d.Upper, 2), 'f', 2));
}

QString TTARNMainForm::BandDescription(const TConfidenceBand& band) {
    // Four significant digits without trailing zeros: a level of 0.95 reads "95" and 0.995 reads
    // "99.5".
    const QString level = QString::number(band.Level() * 100, 'g', 4);
    if (band.Method() == TBandMethod::Analytic)
        return tr("%1 % 置信区间，解析法 (n = %2)").arg(level).arg(band.SampleSize());
    return tr("%1 % 置信区间，自助法 (%2 次抽样，%3 次失败)")
        .arg(level)
        .arg(band.Replicates())
        .arg(band.Failed());
}

// Collects all that a bootstrap of this curve needs into one value: the observed series, the
// curve's type and parameters, the estimator and the run settings. It throws EInputError for a
// curve without a series, which ComputeBand turns into its failure message.
TBandBootstrap TTARNMainForm::BandBootstrapOf(const TCustomMatchLineSeries& curve) {
    const TSourcePointSeries* points = curve.RefSourcePointSeries();
    if (!points)
        throw EInputError(tr("置信区间需要曲线所属的实测系列：这条曲线没有关联系列").toStdString());
    TBootstrapInput input;
    input.Series = ObservedOfPoints(*points);
    input.Position = points->PlottingPosition();
    input.Treatment = points->SampleTreatment();
    input.Type = curve.GetMatchLineType();
    input.Curve = {curve.Ex(), curve.Cv(), curve.Cs_Cv()};
    const TFitMethod method = FFitSettings->Method();
    // Empty for the optimiser's fit, which is described by Fit instead. The method itself is
    // returned as well, since TakeBootstrapBand names it in the status bar.
    input.Estimator.Method = EstimationMethodOf(method);
    if (!input.Estimator.Method) // the optimiser's fit as the command would run it on this curve
        input.Estimator.Fit = TOptimiseController::Of(*this).FitOf(curve);
    input.Frequencies.assign(StdFrequencies.begin(), StdFrequencies.end());
    TBootstrapSettings run;
    run.Level = curve.BandSettings().Level;
    run.Replicates = curve.BandSettings().Replicates;
    // A fixed seed: the same curve, series and settings give the same band every time.
    run.Seed = 1;
    return {std::move(input), run, method};
}

// Builds the band from the type and parameters stored in the run, not from the curve's present
// ones, so that the replicates stay paired with the curve they were drawn for.
void TTARNMainForm::TakeBootstrapBand(TCustomMatchLineSeries& curve, const TBandBootstrap& run,
                                      const TBootstrapResult& result) {
    curve.SetBand(std::make_shared<TConfidenceBand>(TConfidenceBand::FromReplicates(
        run.Input.Type, run.Input.Curve, result.Curves, run.Settings.Level, result.Replicates, result.Failed,
        result.Construction, result.JackknifeCurves)));
    statusBar()->showMessage(tr("%1自助法置信区间：%2 次抽样，%3 次估计失败")
                                 .arg(FitMethodText(run.Method))
                                 .arg(result.Replicates)
                                 .arg(result.Failed),
                             15000);
}

// Brings the curve's band in line with its settings and returns whether it is so afterwards. A
// band that is switched off is removed and counts as success; a computation that fails or is
// stopped leaves the curve without a band. With `quiet` a failure goes to the status bar instead
// of an error box.
bool TTARNMainForm::ComputeBand(TCustomMatchLineSeries& curve, bool runBootstrap, bool quiet) {
    const TBandSettings settings = curve.BandSettings();
    if (!settings.Shown) {
        curve.SetBand(nullptr);
        return true;
    }
    // Without leave to run a bootstrap nothing is computed or cleared: the answer only says
    // whether the present band still holds, and a stale one stays in place.
    if (settings.Method == TBandMethod::Bootstrap && !runBootstrap)
        return curve.CurrentBand() != nullptr;
    const TCurveParams params{curve.Ex(), curve.Cv(), curve.Cs_Cv()};
    const TMatchLineType type = curve.GetMatchLineType();
    QString failure;
    try {
        const TSourcePointSeries* points = curve.RefSourcePointSeries();
        // Thrown inside the try block so that a missing series is reported the same way as an
        // error of the computation.
        if (!points)
            throw EInputError(tr("置信区间需要曲线所属的实测系列：这条曲线没有关联系列").toStdString());
        if (settings.Method == TBandMethod::Analytic) {
            const TEmpiricalFrequencyResult sample = SampleOfPoints(*points, type);
            // Maximum likelihood's own interval, from its likelihood's information, as tarn-cli gives it.
            curve.SetBand(std::make_shared<TConfidenceBand>(
                FFitSettings->Method() == TFitMethod::MaximumLikelihood
                    ? TConfidenceBand::Information(type, params, sample, settings.Level)
                    : TConfidenceBand::Analytic(type, params, StandardErrorSampleSize(sample.Points),
                                                settings.Level)));
            return true;
        }
        const TBandBootstrap run = BandBootstrapOf(curve);
        const std::optional<TBootstrapResult> result =
            TOptimiseController::Of(*this).RunBootstrap(run.Input, run.Settings);
        // No result means the run was stopped, while errors arrive as exceptions; so this gets a
        // status message and never an error box.
        if (!result) {
            curve.SetBand(nullptr);
            statusBar()->showMessage(tr("置信区间的计算已停止，未画出置信区间"), 15000);
            return false;
        }
        TakeBootstrapBand(curve, run, *result);
        return true;
    } catch (...) {
        // The reason has to be taken inside the handler, where current_exception still refers to
        // the error. The message is shown after it.
        failure = ReasonOf(std::current_exception());
    }
    curve.SetBand(nullptr);
    const QString message = tr("无法计算置信区间：%1").arg(failure);
    if (quiet)
        statusBar()->showMessage(message, 15000);
    else
        ShowError(this, message);
    return false;
}

// Works in two steps: the new settings are stored on the curve as a recorded change, then the band
// is computed in a command of its own. The order matters, because ComputeBand reads the settings
// from the curve and not from the panel.
void TTARNMainForm::BandSettingsEdited() {
    TCustomMatchLineSeries* curve = _currentMatchLine;
    if (!curve)
        return;
    const TBandSettings settings = FBandPanel->Settings();
    RunRecorded(tr("修改置信区间"), [&] { curve->SetBandSettings(settings); });
    RunCommand([&] {
        // Background work begun before this edit belongs to the earlier settings, so it is
        // cancelled before the band is computed.
        FBandFollower->Cancel();
        // Only a bootstrap band that must be computed anew runs a bootstrap (it may take a while).
        ComputeBand(*curve, curve->CurrentBand() == nullptr, false);
        RefreshCrossLookup();
    });
}

// Asks for the bootstrap unconditionally, so a band that is still current is computed again too,
// unlike after an edit of the settings.
void TTARNMainForm::actComputeBandExecute() {
    if (TCustomMatchLineSeries* curve = _currentMatchLine)
        RunCommand([&] {
            FBandFollower->Cancel();
            ComputeBand(*curve, true, false);
            RefreshCrossLookup();
        });
}

// Merges requests: the zero timer fires once control is back in the event loop, so three changes
// made in a row lead to one refresh. The flag stays set until that refresh starts.
void TTARNMainForm::QueueBandRefresh() {
    if (FBandRefreshQueued)
        return;
    FBandRefreshQueued = true;
    QTimer::singleShot(0, this, [this] { RunCommand([this] { RefreshStaleBands(); }); });
}

void TTARNMainForm::RefreshStaleBands() {
    // Reset before the work, so that a change made during this pass can queue another one.
    FBandRefreshQueued = false;
    TTarnChartContent& content = Document().Content();
    for (std::size_t i = 1; i < content.SeriesCount(); ++i) {
        auto* curve = dynamic_cast<TCustomMatchLineSeries*>(content.Series(i));
        // Skips series that are not curves, curves whose band is switched off, and those whose
        // band is still current.
        if (!curve || !curve->BandSettings().Shown || curve->CurrentBand())
            continue;
        // Analytic bands are recomputed at once and quietly, since this runs unasked after a
        // change and should not raise an error box for a curve.
        if (curve->BandSettings().Method == TBandMethod::Analytic)
            ComputeBand(*curve, false, true);
        else if (curve->StaleBand())
            // A bootstrap band computed before follows the curve, in the background.
            FBandFollower->Follow(curve);
        else if (curve == _currentMatchLine && !TOptimiseController::Of(*this).Running())
            // (not while a run is going on: that may be this band's bootstrap, whose progress bar the
            // message would cover)
            statusBar()->showMessage(tr("曲线已改变：点击“重新计算”再用自助法计算置信区间"), 15000);
    }
    // Done once after the loop, when the analytic bands are up to date; bands handed to the
    // follower may still be pending.
    RefreshCrossLookup();
}

} // namespace tarn
