// "拟合景观" of the curve tab: the landscape of the current curve's fit, with the window's fit settings
// (type, criterion, search ranges) as the optimise command would run it, around the curve's
// parameters, and the fits of the bootstrap's replicates when the curve shows a bootstrap band.
#include <QStatusBar>

#include "app/LandscapeDialog.h"
#include "app/MainFormOptimise.h"
#include "app/Prompter.h"
#include "app/TARNMainForm.h"
#include "series/SourcePointSeries.h"
#include "statistics/ConfidenceBand.h"

namespace tarn {

void TTARNMainForm::actLandscapeExecute() {
    TCustomMatchLineSeries* curve = _currentMatchLine;
    if (!curve)
        return;
    if (!curve->RefSourcePointSeries()) {
        ShowWarning(this, tr("拟合景观需要曲线所属的观测系列：这条曲线没有关联的系列。"));
        return;
    }
    TOptimiseController& controller = TOptimiseController::Of(*this);
    if (controller.Running())
        return;
    TFitDescription fit;
    try {
        fit = controller.FitOf(*curve);
    } catch (...) {
        ShowError(this, tr("无法计算拟合景观：%1").arg(ReasonOf(std::current_exception())));
        return;
    }
    // The band keeps the replicates' fits only while it belongs to the curve as it stands.
    std::vector<TCurveParams> replicates;
    QString cloudNote;
    const TConfidenceBand* band = curve->CurrentBand();
    if (band && band->Method() == TBandMethod::Bootstrap)
        replicates = band->ReplicateFits();
    else if (band)
        cloudNote = tr("当前置信区间为解析法，没有各次抽样的拟合可画。");
    else
        cloudNote = tr("显示自助法置信区间后，其各次抽样的拟合画为点云。");
    TdlgLandscape dialog(fit, {curve->Ex(), curve->Cv(), curve->Cs_Cv()}, std::move(replicates), cloudNote,
                         this);
    if (!dialog.Compute()) {
        if (dialog.Failure().isEmpty())
            statusBar()->showMessage(tr("拟合景观的计算已停止。"), 15000);
        else
            ShowError(this, tr("无法计算拟合景观：%1").arg(dialog.Failure()));
        return;
    }
    dialog.ShowModal();
}

} // namespace tarn
