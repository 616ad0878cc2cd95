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
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "fitting/Observers.h"
#include "optimisation/OptimizeIntf.h"

class QAbstractSpinBox;
class QProgressBar;
class QToolButton;
class QWidget;

namespace tarn {

class TTARNMainForm;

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

    // The problem description for the current curve: points of its series and the six range boxes,
    // without the criterion (which the command adds after tracing the text).
    nlohmann::ordered_json FitProblemObject() const;
    // 1, 2 or 3 for the criterion button down (the last of them when several are); 2 when none is.
    int CriterionValue() const;

    bool Running() const { return FRunning; }
    // Ends the run after the generation in progress; the curve keeps the best parameters so far.
    void RequestStop();
    QToolButton* StopButton() const { return FStopButton; }

    // Time and length of the last run, for the user's information and the tests.
    double LastRunMilliseconds() const { return FLastRunMs; }
    int LastRunGenerations() const { return FLastRunGenerations; }
    bool LastRunStopped() const { return FLastRunStopped; }

    // Seam for tests: called with the solver after the command's two observers are attached, and with
    // the complete problem description sent to the problem.
    std::function<void(const ISolverPtr& solver)> OnSolverReady;
    std::function<void(const nlohmann::ordered_json& problemObject)> OnProblemObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Disables every command that could remove, replace or re-select the curve or its points while a
    // run is in progress, and puts them back as they were on every way out.
    class TRunLock;
    std::vector<QAbstractSpinBox*> SettingsBoxes() const;
    static void CommitTypedValue(QAbstractSpinBox* box);

    TTARNMainForm& FForm;
    QToolButton* FStopButton = nullptr;
    TStoppableTerminationConditionPtr FTermination;
    bool FRunning = false;
    bool FCloseAfterRun = false;
    double FLastRunMs = 0;
    int FLastRunGenerations = 0;
    bool FLastRunStopped = false;
};

} // namespace tarn
