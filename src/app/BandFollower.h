#pragma once
// Keeps a curve's bootstrap band with the curve as it moves. When a curve whose bootstrap band has been
// computed changes (its parameters typed, dragged by a fit, undone), the band is computed again a moment
// after the last change, on a thread of its own, while the window stays free and the old band is drawn
// dimmed; a change of the curve being computed stops its run and starts over, while changes elsewhere
// let it finish. Moved curves wait their turn, one run at a time. The run is the one the band's own
// command makes (same input, settings and seed), so the band that arrives is the band "重新计算" gives.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/TARNMainForm.h"

namespace tarn {

class TBandFollower : public QObject {
    Q_OBJECT
  public:
    explicit TBandFollower(TTARNMainForm& form);
    ~TBandFollower() override;

    // The quiet time after the last change before a run starts.
    static constexpr int DebounceMs = 400;

    // The curve has moved away from its bootstrap band: compute it again once the changes stop.
    void Follow(TCustomMatchLineSeries* curve);
    // Stops what is waiting or running; its result is dropped.
    void Cancel();
    // Whether a band is waiting to be computed or being computed.
    bool Busy() const { return FTimer.isActive() || FJob || !FPending.empty(); }

  signals:
    // A run ended: its band was given to the curve, or it was dropped (stale, stopped or failed).
    void Finished();

  private:
    struct TJob {
        TCustomMatchLineSeries* Curve = nullptr;
        const TSourcePointSeries* Points = nullptr;
        TBandBootstrap Run;
    };
    void Start();
    void Deliver(const std::shared_ptr<TJob>& job, std::shared_ptr<const TBootstrapResult> result,
                 const QString& failure);
    // Whether the job's curve is still in the document, unchanged since the job was made.
    bool StillCurrent(const TJob& job) const;
    void JoinWorker();

    TTARNMainForm& FForm;
    QTimer FTimer;
    // Curves waiting for their band, in the order they moved.
    std::vector<TCustomMatchLineSeries*> FPending;
    // The run under way, if any: a result from any other run is dropped.
    std::shared_ptr<TJob> FJob;
    std::thread FWorker;
    std::shared_ptr<std::atomic<bool>> FStop;
};

} // namespace tarn
