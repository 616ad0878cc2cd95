#pragma once
// What the user sees of a running fit besides the curve itself, and the
// stop switch of a run.
//
// The progress observer drives a progress item through a small interface, so that this library stays
// free of any window system: the desktop application adapts its status-bar progress bar to it.
#include <atomic>
#include <memory>

#include "optimisation/OptimizeIntf.h"

namespace tarn {

// A progress indicator as the progress observer uses it.
class IProgressItem {
  public:
    virtual ~IProgressItem() = default;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual void SetStep(int step) = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    // Advances the position by the step, never past the maximum.
    virtual void StepIt() = 0;
    virtual void SetVisible(bool visible) = 0;
};
using IProgressItemPtr = std::shared_ptr<IProgressItem>;

// Advances a progress item once per reported generation. The item is shown from construction until
// the viewer is destroyed (the solver releases its observers with itself).
//
// With G generations the loop reports G - 1 times (once when G <= 2) against a maximum of G, so the
// item stops one step short of full just before it is hidden.
class TGenerationProgressViewer : public IEvolutionObserver {
  public:
    // Sets the item to minimum 0, maximum nGen, step 1, position 0 and shows it.
    TGenerationProgressViewer(IProgressItemPtr progressBar, int nGen);
    // Hides the item.
    ~TGenerationProgressViewer() override;
    TGenerationProgressViewer(const TGenerationProgressViewer&) = delete;
    TGenerationProgressViewer& operator=(const TGenerationProgressViewer&) = delete;

    // One step; the snapshot is not read.
    void populationUpdate(const IPopulationDataPtr& data) override;

  private:
    IProgressItemPtr _progressBar;
};

// A termination condition the user can cut short: it ends the run at the first test after
// RequestStop, that is after the generation in progress, or when the wrapped condition says so.
// The best candidate found so far has then already been reported to the observers.
class TStoppableTerminationCondition : public ITerminationCondition {
  public:
    explicit TStoppableTerminationCondition(ITerminationConditionPtr inner);

    bool ShouldTerminate(const IPopulationDataPtr& populationData) override;
    void RequestStop() { FStopRequested = true; }
    bool StopRequested() const { return FStopRequested; }

  private:
    ITerminationConditionPtr FInner;
    std::atomic<bool> FStopRequested{false};
};
using TStoppableTerminationConditionPtr = std::shared_ptr<TStoppableTerminationCondition>;

} // namespace tarn
