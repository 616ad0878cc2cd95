// The optimise command and its settings panel.
#include "app/MainFormOptimise.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "app/Prompter.h"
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
#include "series/SourcePointSeries.h"
#include "solvers/RegisterSolvers.h"

namespace tarn {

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
    if (FPanel)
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

QString ReasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

class TOptimiseController::TRunLock {
  public:
    explicit TRunLock(TOptimiseController& owner) : FOwner(owner) {
        TTARNMainForm& f = owner.FForm;
        // Everything that removes, replaces or re-selects a series: opening a document, deleting,
        // hiding and showing, adding (which may select the new curve), the parameter boxes (which
        // would fight the fit over the curve) and the command itself.
        for (QAction* a : {f.actOptimize, f.actOpen, f.actDelete, f.actHide, f.actAddSourceSeries,
                           f.actAddMatchLineFromParams, f.actAddMatchLine})
            Disable(a);
        for (QMenu* menu : {f.mnuAddFromSource, f.mnuShowHide}) {
            if (!menu)
                continue;
            Disable(menu);
            for (QToolButton* button : f.findChildren<QToolButton*>())
                if (button->menu() == menu)
                    Disable(button);
        }
        for (QWidget* box :
             {static_cast<QWidget*>(f.spEx), static_cast<QWidget*>(f.spCv), static_cast<QWidget*>(f.spCs_Cv)})
            Disable(box);
        // The selection itself: clicks and keys on the chart are held back until the run ends.
        if (f.chart)
            f.chart->installEventFilter(&owner);
        f.installEventFilter(&owner);
        // The run keeps the window alive by letting it handle what is pending once per generation
        // (the program installs the same hook at start; tests and embedders may not have).
        SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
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
        FStopButton->setText(QStringLiteral("停止"));
        FStopButton->setToolTip(QStringLiteral("在本代结束后停止优化，保留目前最好的参数"));
        FStopButton->setCursor(Qt::ArrowCursor);
        form.pnlProgress->layout()->addWidget(FStopButton);
        connect(FStopButton, &QToolButton::clicked, this, [this] { RequestStop(); });
    }

    // A value typed beyond a box's range is brought to the nearest end of the range when it is
    // committed, rather than silently falling back to whatever the box held before.
    for (QAbstractSpinBox* box : SettingsBoxes()) {
        box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        connect(box, &QAbstractSpinBox::editingFinished, this, [box] { CommitTypedValue(box); });
    }
}

void TOptimiseController::CommitTypedValue(QAbstractSpinBox* box) {
    // The box's own text, read as a number and put through setValue, which clamps it to the range.
    // Text that is no number leaves the value as it was.
    bool ok = false;
    const QString text = box->text().trimmed();
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box)) {
        const double v = QLocale::c().toDouble(text, &ok);
        if (ok && std::isfinite(v))
            real->setValue(v);
    } else if (auto* integer = qobject_cast<QSpinBox*>(box)) {
        const qlonglong v = QLocale::c().toLongLong(text, &ok);
        if (ok)
            integer->setValue(int(std::clamp<qlonglong>(v, integer->minimum(), integer->maximum())));
    }
}

std::vector<QAbstractSpinBox*> TOptimiseController::SettingsBoxes() const {
    std::vector<QAbstractSpinBox*> boxes;
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{
             FForm.spMinEx, FForm.spMaxEx, FForm.spMinCv, FForm.spMaxCv, FForm.spMinCs_Cv, FForm.spMaxCs_Cv,
             FForm.spGenerations, FForm.spPopulation, FForm.spElite})
        if (box)
            boxes.push_back(box);
    return boxes;
}

int TOptimiseController::CriterionValue() const {
    int value = 2;
    if (FForm.actCriterionK1 && FForm.actCriterionK1->isChecked())
        value = 1;
    if (FForm.actCriterionK2 && FForm.actCriterionK2->isChecked())
        value = 2;
    if (FForm.actCriterionK2_ && FForm.actCriterionK2_->isChecked())
        value = 3;
    return value;
}

nlohmann::ordered_json TOptimiseController::FitProblemObject() const {
    using json = nlohmann::ordered_json;
    json so = {{"W0", json::array()},     {"P0", json::array()}, {"Q0", json::array()},
               {"Ex", json::array()},     {"Cv", json::array()}, {"Cs_Cv", json::array()},
               {"MatchLineType", "mltP3"}};
    const TCustomMatchLineSeries* curve = FForm._currentMatchLine;
    if (!curve)
        return so;
    so["MatchLineType"] = MatchLineTypeToStr(curve->GetMatchLineType());
    if (const TSourcePointSeries* points = curve->RefSourcePointSeries()) {
        const auto& P = points->PValues();
        const auto& W = points->WValues();
        const auto& Q = points->YValues();
        for (std::size_t j = 0; j < P.size(); ++j) {
            so["P0"].push_back(P[j]);
            so["Q0"].push_back(j < Q.size() ? Q[j] : 0.0);
            so["W0"].push_back(j < W.size() ? W[j] : 1.0);
        }
    }
    so["Ex"] = json::array({FForm.spMinEx->value(), FForm.spMaxEx->value()});
    so["Cv"] = json::array({FForm.spMinCv->value(), FForm.spMaxCv->value()});
    so["Cs_Cv"] = json::array({FForm.spMinCs_Cv->value(), FForm.spMaxCs_Cv->value()});
    return so;
}

void TOptimiseController::RequestStop() {
    if (FRunning && FTermination)
        FTermination->RequestStop();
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

    QString failure;
    double objective = 0;
    long long evaluations = 0;
    {
        TRunLock lock(*this);
        FLastRunGenerations = 0;
        FLastRunStopped = false;
        FLastRunMs = 0;

        // A value still being typed counts as typed.
        for (QAbstractSpinBox* box : SettingsBoxes())
            CommitTypedValue(box);
        const int populationSize = f.spPopulation->value();
        const int generations = f.spGenerations->value();
        const int eliteCount = f.spElite->value();
        const int criterion = CriterionValue();

        nlohmann::ordered_json so = FitProblemObject();
        LogDebug(WriteJsonText(so));
        so["ObjectDistanceType"] = criterion;
        // Log-Pearson III works on the moments of ln X: for a series of values below 1 their mean, and
        // with it Cv and Cs/Cv, is negative, and the ranges (typed as magnitudes) take that sign.
        if (curve->GetMatchLineType() == mltLogP3) {
            const TSourcePointSeries* points = curve->RefSourcePointSeries();
            const double lnEx = points && points->LnCv() != 0 ? points->LnEx() : curve->Ex();
            TFitBounds cv{so["Cv"][0].get<double>(), so["Cv"][1].get<double>()};
            TFitBounds csCv{so["Cs_Cv"][0].get<double>(), so["Cs_Cv"][1].get<double>()};
            try {
                OrientLogP3Ranges(lnEx, cv, csCv);
                so["Cv"] = nlohmann::ordered_json::array({cv.Min, cv.Max});
                so["Cs_Cv"] = nlohmann::ordered_json::array({csCv.Min, csCv.Max});
            } catch (...) {
                failure = QStringLiteral("无法建立优化问题：%1").arg(ReasonOf(std::current_exception()));
            }
        }
        if (OnProblemObject)
            OnProblemObject(so);

        // Each stage names what failed; a later stage never runs after an earlier one failed.
        TFitFrequencyCurveProblemPtr problem;
        ISolverPtr solver;
        if (failure.isEmpty()) {
            try {
                problem = std::make_shared<TFitFrequencyCurveProblem>(so);
            } catch (...) {
                failure = QStringLiteral("无法建立优化问题：%1").arg(ReasonOf(std::current_exception()));
            }
        }
        const QString solverName = f.cbbAlgorithm->currentText();
        if (failure.isEmpty()) {
            try {
                solver = ClassRegistry().ClassByName(solverName.toStdString()).Create(problem, nullptr);
            } catch (...) {
                failure = QStringLiteral("无法创建优化算法 %1：%2")
                              .arg(solverName, ReasonOf(std::current_exception()));
            }
        }
        if (failure.isEmpty()) {
            QElapsedTimer clock;
            clock.start();
            try {
                FTermination = std::make_shared<TStoppableTerminationCondition>(
                    std::make_shared<TGenerationTerminationCondition>(generations));
                auto progressItem = std::make_shared<TProgressBarItem>(f.progressBar, f.pnlProgress);
                progressItem->SetPosition(0);
                solver->addEvolutionObserver(
                    std::make_shared<TGenerationProgressViewer>(progressItem, generations));
                solver->addEvolutionObserver(
                    std::make_shared<TFitFrequencyCurveChartViewer>(&f.chart->Content(), problem, curve));
                solver->addEvolutionObserver(std::make_shared<TGenerationCounter>(FLastRunGenerations));
                if (OnSolverReady)
                    OnSolverReady(solver);

                // The seed is the curve as it stands, brought into the search box: a start outside
                // the ranges the user set could otherwise survive as the best and come back as the
                // "fitted" result.
                auto seed = std::make_shared<TSolution>(problem);
                const double start[3] = {curve->Ex(), curve->Cv(), curve->Cs_Cv()};
                for (std::size_t k = 0; k < problem->params.size() && k < 3; ++k) {
                    TEAParam& p = problem->params[k];
                    p.CurValue = p.ParamType == eptRange
                                     ? std::clamp(start[k], std::min(p.RangeMinValue, p.RangeMaxValue),
                                                  std::max(p.RangeMinValue, p.RangeMaxValue))
                                     : start[k];
                }
                problem->_Map(seed, problem->params);
                auto seeds = std::make_shared<TSolutionSet>();
                seeds->Add(seed);

                solver->evolvePopulation(populationSize, eliteCount, FTermination, seeds);
            } catch (...) {
                failure = QStringLiteral("优化计算失败：%1").arg(ReasonOf(std::current_exception()));
            }
            FLastRunMs = double(clock.nsecsElapsed()) / 1e6;
            // What the run achieved, for the status bar: the objective of the parameters the curve now
            // holds (the best found, rounded as the objective rounds them).
            if (failure.isEmpty()) {
                try {
                    evaluations = problem->EvaluationCount();
                    auto best = std::make_shared<TSolution>(problem);
                    problem->params[0].CurValue = curve->Ex();
                    problem->params[1].CurValue = curve->Cv();
                    problem->params[2].CurValue = curve->Cs_Cv();
                    problem->_Map(best, problem->params);
                    problem->Evaluate(best);
                    objective = best->GetFitness();
                } catch (...) {
                    failure = QStringLiteral("优化计算失败：%1").arg(ReasonOf(std::current_exception()));
                }
            }
        }
        FLastRunStopped = FTermination && FTermination->StopRequested();
        // Releasing the solver releases the observers, which hides the progress bar.
        solver.reset();
        problem.reset();
        FTermination.reset();

        // The boxes show what the curve holds now: the fit, or the last good parameters it was given.
        if (f._currentMatchLine == curve) {
            f.ShowCurveParams(*curve);
            f.RefreshCrossLookup();
        }
    }

    if (!failure.isEmpty())
        ShowError(&f, failure);
    else if (f.chart->Content().IndexOf(curve) > 0)
        f.ShowFitResult(*curve, FLastRunStopped, objective, evaluations, FLastRunMs);
    if (FCloseAfterRun) {
        FCloseAfterRun = false;
        QTimer::singleShot(0, &f, &QWidget::close);
    }
}

void TTARNMainForm::actOptimizeExecute() {
    TOptimiseController::Of(*this).Execute();
}

} // namespace tarn
