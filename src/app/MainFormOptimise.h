#pragma once
// The optimise command "开始优化(&G)": fits the current curve to the points of the series it refers to,
// on the user-interface thread, while the status bar shows the progress with a "停止" button beside it
// and the curve moves to its place on the chart after every generation.
//
// The command's state lives in a controller object that belongs to the main window, so the window
// itself only forwards the action to it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "fitting/Bootstrap.h"
#include "fitting/FitDescription.h"
#include "fitting/MethodFit.h"
#include "fitting/Observers.h"
#include "optimisation/OptimizeIntf.h"

class QProgressBar;
class QToolButton;
class QWidget;

namespace tarn {

class TCustomMatchLineSeries;
class TTARNMainForm;

// The message of a failure, for the user.
QString ReasonOf(const std::exception_ptr& error);

// The window's message pump for the solver loop: the pending events of the window, handled on the
// window's thread only. A fit running on another thread (a band computed in the background, a
// bootstrap's workers) calls the same process-wide hook and must not handle the window's events.
void WindowMessagePump();

// The status-bar progress bar as the progress observer drives it; showing and hiding it shows and
// hides its whole panel (caption, bar and stop button).
class TProgressBarItem : public IProgressItem {
  public:
    TProgressBarItem(QProgressBar* bar, QWidget* panel);
    void SetRange(int minimum, int maximum) override;
    void SetStep(int step) override;
    void SetPosition(int position) override;
    int Position() const override;
    void StepIt() override;
    void SetVisible(bool visible) override;

  private:
    QPointer<QProgressBar> FBar;
    QPointer<QWidget> FPanel;
    int FStep = 1;
};

class TOptimiseController : public QObject {
    Q_OBJECT
  public:
    // The controller of the window, created on first use.
    static TOptimiseController& Of(TTARNMainForm& form);
    explicit TOptimiseController(TTARNMainForm& form);

    // The command. Ends with a message box naming the reason when the fit cannot be set up or fails
    // on the way; the curve then keeps the last parameters it was given.
    void Execute();

    // The user's choices for a fit of the curve: its type, the settings panel's criterion, ranges and
    // solver (the panel follows the curve's type), started from the curve as it stands.
    TFitChoices ChoicesFor(const TCustomMatchLineSeries& curve) const;
    // The fit of the current curve as the command would run it: DescribeFit of the points of its series
    // under ChoicesFor, exactly as tarn-cli describes a fit (default ranges of the type, oriented for
    // log-Pearson III). Raises what DescribeFit raises (EInvalidArgument when log-Pearson III cannot be
    // fitted to the series), and EInvalidArgument for a curve without a series.
    TFitDescription CurrentFit() const;
    // The same for another curve of the chart (a confidence band's bootstrap re-fits its curve so).
    TFitDescription FitOf(const TCustomMatchLineSeries& curve) const;

    // Runs a bootstrap on every core with the progress bar and the stop button, holding back what a fit
    // holds back. Nothing when the user stopped it or a run is already going on; raises what
    // Bootstrap raises.
    std::optional<TBootstrapResult> RunBootstrap(const TBootstrapInput& input,
                                                 const TBootstrapSettings& settings);

    bool Running() const { return FRunning; }
    // Ends the run after the generation in progress; the curve keeps the best parameters so far.
    void RequestStop();
    QToolButton* StopButton() const { return FStopButton; }

    // Time and length of the last run, for the user's information and the tests.
    double LastRunMilliseconds() const { return FLastRunMs; }
    int LastRunGenerations() const { return FLastRunGenerations; }
    bool LastRunStopped() const { return FLastRunStopped; }

    // Seam for tests: called with the fit before it runs, and with the solver after the command's
    // observers are attached.
    std::function<void(const TFitDescription& fit)> OnFitDescription;
    std::function<void(const ISolverPtr& solver)> OnSolverReady;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The command with an estimation method chosen: the curve takes the method's estimate for the
    // series it refers to, or keeps its parameters when the method cannot fit the type (with a message).
    void Estimate(TFitMethod method);
    // Disables every command that could remove, replace or re-select the curve or its points while a
    // run is in progress, and puts them back as they were on every way out.
    class TRunLock;

    TTARNMainForm& FForm;
    QToolButton* FStopButton = nullptr;
    bool FStopRequested = false;
    bool FRunning = false;
    bool FCloseAfterRun = false;
    double FLastRunMs = 0;
    int FLastRunGenerations = 0;
    bool FLastRunStopped = false;
};

} // namespace tarn
