// The optimise command and its settings panel.
#include "app/MainFormOptimise.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "app/CommandRegistry.h"
#include "app/FitSettingsPanel.h"
#include "app/Prompter.h"
#include "app/SeriesSample.h"
#include "app/TARNMainForm.h"
#include "base/LoggingService.h"
#include "base/ProcessMessages.h"
#include "document/JsonText.h"
#include "fitting/FitDescription.h"
#include "fitting/FitFrequencyCurveObserver.h"
#include "fitting/FitFrequencyCurveProblem.h"
#include "optimisation/OptimizeImpl.h"
#include "optimisation/Registry.h"
#include "series/CustomMatchLineSeries.h"
#include "series/SeriesMoments.h"
#include "series/SourcePointSeries.h"
#include "solvers/RegisterSolvers.h"

namespace tarn {

void WindowMessagePump() {
    if (QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

// ------------------------------------------------------------------------------------ progress item

TProgressBarItem::TProgressBarItem(QProgressBar* bar, QWidget* panel)
    : FBar(bar), FPanel(panel ? panel : bar) {}

void TProgressBarItem::SetRange(int minimum, int maximum) {
    if (FBar)
        FBar->setRange(minimum, maximum);
}

void TProgressBarItem::SetStep(int step) {
    FStep = step;
}

void TProgressBarItem::SetPosition(int position) {
    if (FBar)
        FBar->setValue(position);
}

int TProgressBarItem::Position() const {
    return FBar ? FBar->value() : 0;
}

void TProgressBarItem::StepIt() {
    if (FBar)
        FBar->setValue(std::min(FBar->value() + FStep, FBar->maximum()));
}

void TProgressBarItem::SetVisible(bool visible) {
    if (!FPanel)
        return;
    // A message of the status bar (the last fit's result) hides its widgets: a run's progress must be
    // seen, so the message goes.
    if (visible)
        if (auto* bar = qobject_cast<QStatusBar*>(FPanel->parentWidget()))
            bar->clearMessage();
    FPanel->setVisible(visible);
}

// ------------------------------------------------------------------------------------ run lock

namespace {

// Counts the generations a run reports.
class TGenerationCounter : public IEvolutionObserver {
  public:
    explicit TGenerationCounter(int& count) : FCount(count) {}
    void populationUpdate(const IPopulationDataPtr&) override { ++FCount; }

  private:
    int& FCount;
};

} // namespace

QString ReasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("tarn::MainFormOptimise", "未知错误");
    }
}

class TOptimiseController::TRunLock {
  public:
    explicit TRunLock(TOptimiseController& owner) : FOwner(owner) {
        TTARNMainForm& f = owner.FForm;
        // The commands registered as locked during a run: whatever removes, replaces or re-selects a
        // series, runs fits of its own, or edits the curve being fitted (see MainFormCommands.cpp).
        for (QAction* a : f.Commands().Actions(cfLockedDuringRun)) {
            Disable(a);
            if (a->menu())
                Disable(a->menu());
        }
        for (QWidget* w : f.Commands().Editors(cfLockedDuringRun))
            Disable(w);
        // The selection itself: clicks and keys on the chart are held back until the run ends.
        if (f.chart)
            f.chart->installEventFilter(&owner);
        f.installEventFilter(&owner);
        // The run keeps the window alive by letting it handle what is pending once per generation
        // (the program installs the same hook at start; tests and embedders may not have).
        SetProcessMessagesHook(WindowMessagePump);
        owner.FRunning = true;
    }

    ~TRunLock() {
        FOwner.FRunning = false;
        TTARNMainForm& f = FOwner.FForm;
        if (f.chart)
            f.chart->removeEventFilter(&FOwner);
        f.removeEventFilter(&FOwner);
        for (auto it = FActions.rbegin(); it != FActions.rend(); ++it)
            if (it->first)
                it->first->setEnabled(it->second);
        for (auto it = FWidgets.rbegin(); it != FWidgets.rend(); ++it)
            if (it->first)
                it->first->setEnabled(it->second);
    }

    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;

  private:
    void Disable(QAction* action) {
        if (!action)
            return;
        FActions.emplace_back(action, action->isEnabled());
        action->setEnabled(false);
    }
    void Disable(QWidget* widget) {
        if (!widget)
            return;
        FWidgets.emplace_back(widget, widget->isEnabled());
        widget->setEnabled(false);
    }

    TOptimiseController& FOwner;
    std::vector<std::pair<QPointer<QAction>, bool>> FActions;
    std::vector<std::pair<QPointer<QWidget>, bool>> FWidgets;
};

// ------------------------------------------------------------------------------------ controller

TOptimiseController& TOptimiseController::Of(TTARNMainForm& form) {
    if (auto* existing = form.findChild<TOptimiseController*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new TOptimiseController(form);
}

TOptimiseController::TOptimiseController(TTARNMainForm& form) : QObject(&form), FForm(form) {
    setObjectName(QStringLiteral("OptimiseController"));
    RegisterSolvers();

    if (form.pnlProgress && form.pnlProgress->layout()) {
        FStopButton = new QToolButton(form.pnlProgress);
        FStopButton->setObjectName(QStringLiteral("btnStopOptimize"));
        FStopButton->setText(tr("停止"));
        FStopButton->setToolTip(tr("在本代结束后停止优化，保留目前最好的参数"));
        FStopButton->setCursor(Qt::ArrowCursor);
        form.pnlProgress->layout()->addWidget(FStopButton);
        connect(FStopButton, &QToolButton::clicked, this, [this] { RequestStop(); });
    }
}

TFitChoices TOptimiseController::ChoicesFor(const TCustomMatchLineSeries& curve) const {
    TFitChoices choices = FForm.FitSettings().Choices(curve.GetMatchLineType());
    choices.Start = TCurveParams{curve.Ex(), curve.Cv(), curve.Cs_Cv()};
    return choices;
}

TFitDescription TOptimiseController::CurrentFit() const {
    if (!FForm._currentMatchLine)
        throw EInvalidArgument("no curve is selected");
    return FitOf(*FForm._currentMatchLine);
}

TFitDescription TOptimiseController::FitOf(const TCustomMatchLineSeries& curve) const {
    const TSourcePointSeries* points = curve.RefSourcePointSeries();
    if (!points)
        throw EInvalidArgument("the curve refers to no observed series");
    return DescribeFit(SampleAsPlotted(*points), ChoicesFor(curve));
}

void TOptimiseController::RequestStop() {
    if (FRunning)
        FStopRequested = true;
}

bool TOptimiseController::eventFilter(QObject* watched, QEvent* event) {
    if (!FRunning)
        return QObject::eventFilter(watched, event);
    if (watched == &FForm && event->type() == QEvent::Close) {
        // Closing the window in the middle of a run would take the curve away from under the solver:
        // the run is stopped first and the window closes as soon as it has ended.
        RequestStop();
        FCloseAfterRun = true;
        event->ignore();
        return true;
    }
    if (watched == FForm.chart) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TOptimiseController::Execute() {
    TTARNMainForm& f = FForm;
    TCustomMatchLineSeries* curve = f._currentMatchLine;
    if (FRunning || !curve || !curve->RefSourcePointSeries())
        return;
    if (f.FitSettings().Method() != TFitMethod::Optimise) {
        Estimate(f.FitSettings().Method());
        return;
    }

    QString failure;
    TFitResult result;
    {
        TRunLock lock(*this);
        FLastRunGenerations = 0;
        FLastRunStopped = false;
        FLastRunMs = 0;
        FStopRequested = false;

        // The fit is described and run by the core exactly as tarn-cli runs it; the command only adds
        // its observers. Each stage names what failed: the description, the problem, the solver, or
        // the run itself.
        std::optional<TFitDescription> described;
        TFitHooks hooks;
        hooks.OnDescribed = [&](const TFitDescription& fit) {
            described = fit;
            LogDebugLazy([&] { return WriteJsonText(FitProblemJson(fit, false)); });
            if (OnFitDescription)
                OnFitDescription(fit);
        };
        hooks.OnReady = [&](const TFitFrequencyCurveProblemPtr& problem, const ISolverPtr& solver) {
            auto progressItem = std::make_shared<TProgressBarItem>(f.progressBar, f.pnlProgress);
            progressItem->SetPosition(0);
            solver->addEvolutionObserver(
                std::make_shared<TGenerationProgressViewer>(progressItem, described->Generations));
            solver->addEvolutionObserver(
                std::make_shared<TFitFrequencyCurveChartViewer>(&f.Document().Content(), problem, curve));
            solver->addEvolutionObserver(std::make_shared<TGenerationCounter>(FLastRunGenerations));
            if (OnSolverReady)
                OnSolverReady(solver);
        };
        hooks.StopRequested = [this] { return FStopRequested; };
        try {
            const TMethodFit fitted = FitByMethod(SampleAsPlotted(*curve->RefSourcePointSeries()),
                                                  TFitMethod::Optimise, ChoicesFor(*curve), hooks);
            result = *fitted.Run;
            curve->SetParams(fitted.Params.Ex, fitted.Params.Cv, fitted.Params.Cs_Cv);
        } catch (const EProblemDescriptionError&) {
            failure = tr("无法建立优化问题：%1").arg(ReasonOf(std::current_exception()));
        } catch (const ERegistryError&) {
            failure = tr("无法创建优化算法 %1：%2")
                          .arg(QString::fromStdString(described ? described->SolverName : std::string()),
                               ReasonOf(std::current_exception()));
        } catch (...) {
            failure = (described ? tr("优化计算失败：%1") : tr("无法建立优化问题：%1"))
                          .arg(ReasonOf(std::current_exception()));
        }
        FLastRunMs = result.ElapsedMs;
        FLastRunStopped = FStopRequested;

        // The boxes show what the curve holds now: the fit, or the last good parameters it was given.
        if (f._currentMatchLine == curve) {
            f.ShowCurveParams(*curve);
            f.RefreshCrossLookup();
        }
    }

    if (!failure.isEmpty())
        ShowError(&f, failure);
    else if (f.Document().Content().IndexOf(curve) > 0)
        f.ShowFitResult(*curve, FLastRunStopped, result.Objective, result.Evaluations, FLastRunMs);
    if (FCloseAfterRun) {
        FCloseAfterRun = false;
        QTimer::singleShot(0, &f, &QWidget::close);
    }
}

std::optional<TBootstrapResult> TOptimiseController::RunBootstrap(const TBootstrapInput& input,
                                                                  const TBootstrapSettings& settings) {
    TTARNMainForm& f = FForm;
    if (FRunning)
        return std::nullopt;
    std::optional<TBootstrapResult> result;
    std::exception_ptr failure;
    {
        TRunLock lock(*this);
        FStopRequested = false;
        // The replicates run on every core, and the optimiser's loop calls the message hook after each
        // generation on whichever thread runs it: the window's events are handled here instead, on this
        // thread, between replicates.
        SetProcessMessagesHook({});
        TProgressBarItem bar(f.progressBar, f.pnlProgress);
        const QString caption = f.lblProgress ? f.lblProgress->text() : QString();
        if (f.lblProgress)
            f.lblProgress->setText(tr("置信区间计算进度"));
        const QString stopTip = FStopButton ? FStopButton->toolTip() : QString();
        if (FStopButton)
            FStopButton->setToolTip(tr("停止计算置信区间：停止后不画出置信区间"));
        bar.SetRange(0, settings.Replicates);
        bar.SetPosition(0);
        bar.SetVisible(true);
        TBootstrapHooks hooks;
        hooks.Progress = [&bar](int done, int) {
            bar.SetPosition(done);
            QCoreApplication::processEvents();
        };
        hooks.StopRequested = [this] { return FStopRequested; };
        try {
            result = Bootstrap(input, settings, hooks);
        } catch (...) {
            failure = std::current_exception();
        }
        bar.SetVisible(false);
        if (f.lblProgress)
            f.lblProgress->setText(caption);
        if (FStopButton)
            FStopButton->setToolTip(stopTip);
        SetProcessMessagesHook(WindowMessagePump);
    }
    if (FCloseAfterRun) {
        FCloseAfterRun = false;
        QTimer::singleShot(0, &f, &QWidget::close);
    }
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

void TOptimiseController::Estimate(TFitMethod method) {
    TTARNMainForm& f = FForm;
    TCustomMatchLineSeries* curve = f._currentMatchLine;
    QString failure;
    TMethodFit fit;
    try {
        const TEmpiricalFrequencyResult sample =
            SampleOfPoints(*curve->RefSourcePointSeries(), curve->GetMatchLineType());
        TFitChoices choices;
        choices.Type = curve->GetMatchLineType();
        fit = FitByMethod(sample, method, choices);
        curve->SetParams(fit.Params.Ex, fit.Params.Cv, fit.Params.Cs_Cv);
    } catch (...) {
        // The curve keeps its parameters: a method that cannot fit the type is never replaced by another.
        failure = tr("%1无法给出%2的参数：%3")
                      .arg(FitMethodText(method),
                           QString::fromStdString(MatchLineTypeDisplayText(curve->GetMatchLineType())),
                           ReasonOf(std::current_exception()));
    }
    if (f._currentMatchLine == curve) {
        f.ShowCurveParams(*curve);
        f.RefreshCrossLookup();
    }
    if (!failure.isEmpty())
        ShowError(&f, failure);
    else
        // The weight-function method says when it put 2·Cv in place of a negative skewness.
        f.ShowEstimateResult(*curve,
                             fit.SkewFloored
                                 ? tr("%1（偏态系数的估计为负，取 Cs = 2Cv）").arg(FitMethodText(method))
                                 : FitMethodText(method),
                             fit.Fit);
}

void TTARNMainForm::actOptimizeExecute() {
    TOptimiseController::Of(*this).Execute();
}

} // namespace tarn
