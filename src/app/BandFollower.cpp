#include "app/BandFollower.h"

#include <QStatusBar>
#include <algorithm>

#include "app/MainFormOptimise.h"
#include "series/SourcePointSeries.h"

namespace tarn {

TBandFollower::TBandFollower(TTARNMainForm& form) : QObject(&form), FForm(form) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(DebounceMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Start(); });
}

TBandFollower::~TBandFollower() {
    Cancel();
    JoinWorker();
}

void TBandFollower::Follow(TCustomMatchLineSeries* curve) {
    // A run for this curve that still fits it (another series changed) is left to finish.
    if (FJob && FJob->Curve == curve && StillCurrent(*FJob))
        return;
    if (FJob && FJob->Curve == curve) {
        // The curve has left the band under way: stop it; its result will be dropped.
        FStop->store(true);
        FJob = nullptr;
    }
    if (std::find(FPending.begin(), FPending.end(), curve) == FPending.end())
        FPending.push_back(curve);
    FTimer.start();
}

void TBandFollower::Cancel() {
    FTimer.stop();
    FPending.clear();
    if (FStop)
        FStop->store(true);
    FJob = nullptr; // whatever arrives now is dropped
}

void TBandFollower::JoinWorker() {
    if (FWorker.joinable())
        FWorker.join();
}

bool TBandFollower::StillCurrent(const TJob& job) const {
    const TCustomMatchLineSeries* c = job.Curve;
    if (FForm.Document().Content().IndexOf(c) < 1)
        return false;
    const TBandSettings& s = c->BandSettings();
    return c->RefSourcePointSeries() == job.Points && c->GetMatchLineType() == job.Run.Input.Type &&
           c->Ex() == job.Run.Input.Curve.Ex && c->Cv() == job.Run.Input.Curve.Cv &&
           c->Cs_Cv() == job.Run.Input.Curve.Cs_Cv && s.Shown && s.Method == TBandMethod::Bootstrap &&
           s.Level == job.Run.Settings.Level && s.Replicates == job.Run.Settings.Replicates;
}

void TBandFollower::Start() {
    // One run at a time: the next curve waits for the run under way.
    if (FJob)
        return;
    // A fit moves the curve every generation: the band waits for the fit to end.
    if (TOptimiseController::Of(FForm).Running()) {
        FTimer.start();
        return;
    }
    // The first curve still waiting that is in the document and asks for a bootstrap band it does not
    // have (an undo may have brought its band back, or it may have gone).
    TCustomMatchLineSeries* curve = nullptr;
    while (!curve && !FPending.empty()) {
        TCustomMatchLineSeries* c = FPending.front();
        FPending.erase(FPending.begin());
        if (FForm.Document().Content().IndexOf(c) < 1)
            continue;
        const TBandSettings& settings = c->BandSettings();
        if (settings.Shown && settings.Method == TBandMethod::Bootstrap && !c->CurrentBand())
            curve = c;
    }
    if (!curve)
        return;
    auto job = std::make_shared<TJob>();
    try {
        job->Run = FForm.BandBootstrapOf(*curve);
    } catch (...) {
        // The band's own command says why; here the dimmed band simply goes.
        curve->SetBand(nullptr);
        FForm.statusBar()->showMessage(
            TTARNMainForm::tr("无法计算置信区间：%1").arg(ReasonOf(std::current_exception())), 15000);
        emit Finished();
        if (!FPending.empty())
            FTimer.start();
        return;
    }
    job->Curve = curve;
    job->Points = curve->RefSourcePointSeries();
    // The run before, told to stop when the curve moved, ends within a replicate.
    JoinWorker();
    FStop = std::make_shared<std::atomic<bool>>(false);
    FJob = job;
    FForm.statusBar()->showMessage(TTARNMainForm::tr("曲线已改变：正在后台重新计算自助法置信区间…"), 15000);
    // A worker that outlives the window is impossible: the destructor joins it, and a result posted to
    // a destroyed follower is dropped by Qt with the follower.
    FWorker = std::thread([this, job, stop = FStop] {
        std::shared_ptr<const TBootstrapResult> result;
        QString failure;
        try {
            TBootstrapHooks hooks;
            hooks.StopRequested = [stop] { return stop->load(); };
            if (std::optional<TBootstrapResult> r = Bootstrap(job->Run.Input, job->Run.Settings, hooks))
                result = std::make_shared<const TBootstrapResult>(std::move(*r));
        } catch (...) {
            failure = ReasonOf(std::current_exception());
        }
        QMetaObject::invokeMethod(
            this, [this, job, result, failure] { Deliver(job, result, failure); }, Qt::QueuedConnection);
    });
}

void TBandFollower::Deliver(const std::shared_ptr<TJob>& job, std::shared_ptr<const TBootstrapResult> result,
                            const QString& failure) {
    if (job != FJob) {
        // Stopped or superseded: its curve waits for a newer run, or nothing does.
        if (!FJob)
            JoinWorker();
        return;
    }
    FJob = nullptr;
    JoinWorker();
    if (StillCurrent(*job)) {
        if (result) {
            FForm.TakeBootstrapBand(*job->Curve, job->Run, *result);
        } else if (!failure.isEmpty()) {
            job->Curve->SetBand(nullptr);
            FForm.statusBar()->showMessage(TTARNMainForm::tr("无法计算置信区间：%1").arg(failure), 15000);
        }
        FForm.RefreshCrossLookup();
    }
    emit Finished();
    // The curves that moved meanwhile.
    if (!FPending.empty() && !FTimer.isActive())
        Start();
}

} // namespace tarn
