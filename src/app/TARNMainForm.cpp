#include "app/TARNMainForm.h"

#include "app/BandFollower.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/BandPanel.h"
#include "app/ColorBox.h"
#include "app/CommandRegistry.h"
#include "app/CurveParamBoxes.h"
#include "app/DocumentHistory.h"
#include "app/FitSettingsPanel.h"
#include "app/InterfaceLanguage.h"
#include "app/MainFormOptimise.h"
#include "app/NumberBox.h"
#include "app/Prompter.h"
#include "app/Ribbon.h"
#include "app/SeriesReviewPanel.h"
#include "base/LoggingService.h"
#include "base/MathError.h"
#include "chart/ChartColors.h"
#include "chart/CurveLegend.h"
#include "document/ResultDocument.h"

namespace tarn {

// The contexts' names are keys; the tab bar shows their translated captions.
const QString TTARNMainForm::ContextCurve = QStringLiteral("频率曲线");
const QString TTARNMainForm::ContextSeries = QStringLiteral("图表系列");

namespace {

// "保存(&S)" -> "保存", "另存为(&A)..." -> "另存为": a command's name as the history and messages show it.
QString CommandName(const QString& text) {
    QString name = text;
    name.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|\\.\\.\\.$")));
    return name;
}

// The reason of the exception being handled, for the log and the user.
std::string CaughtReason() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

} // namespace

void TTARNMainForm::RunCommand(const std::function<void()>& command, const QString& name) {
    try {
        command();
    } catch (...) {
        const std::string reason = CaughtReason();
        const QString shown = CommandName(name);
        GetLogger()->Error("command '" + shown.toStdString() + "' failed: " + reason);
        ShowError(this, (shown.isEmpty() ? tr("操作未能完成：%1") : tr("“%1”未能完成：%2").arg(shown))
                            .arg(QString::fromStdString(reason)));
    }
}

void TTARNMainForm::RunQuietly(const std::function<void()>& command, const char* what) {
    try {
        command();
    } catch (...) {
        GetLogger()->Error(std::string(what) + " failed: " + CaughtReason());
    }
}

void TTARNMainForm::RunRecorded(const QString& text, const std::function<void()>& command, int mergeKey) {
    const QString name = CommandName(text);
    RunCommand(
        [&] {
            if (FDocument)
                FDocument->Record(name, command, mergeKey);
            else
                command();
        },
        name);
}

void TTARNMainForm::ConnectDocument() {
    QUndoStack& stack = FDocument->History().Stack();
    actUndo->setEnabled(false);
    actRedo->setEnabled(false);
    connect(&stack, &QUndoStack::canUndoChanged, actUndo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, actRedo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::undoTextChanged, actUndo, [this](const QString& text) {
        actUndo->setToolTip(text.isEmpty() ? tr("撤销") : tr("撤销：%1").arg(text));
    });
    connect(&stack, &QUndoStack::redoTextChanged, actRedo, [this](const QString& text) {
        actRedo->setToolTip(text.isEmpty() ? tr("重做") : tr("重做：%1").arg(text));
    });
    connect(FDocument.get(), &TTarnDocument::ModifiedChanged, this, &QWidget::setWindowModified);
    connect(FDocument.get(), &TTarnDocument::FileNameChanged, this, [this] { UpdateWindowTitle(); });
    // The current curve may be about to go away: whatever the window holds of it goes first.
    connect(FDocument.get(), &TTarnDocument::ContentAboutToBeReplaced, this,
            [this] { chart->ClearSelection(); });
    connect(FDocument.get(), &TTarnDocument::ContentReplaced, this, [this] {
        if (tabs->currentWidget() == pageData)
            RebuildDataTab();
    });
}

int TTARNMainForm::MergeKeyOfCurrent(TMergeKind kind) const {
    const TChartSelection selection = chart->Selection();
    const int index = selection.Kind == TChartSelection::skSeries ? selection.SeriesIndex : -1;
    return int(kind) * 100000 + index + 2;
}

TTARNMainForm::TTARNMainForm(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), FDocument(std::make_unique<TTarnDocument>()) {
    setObjectName(QStringLiteral("TARNMainForm"));
    BuildRibbon();
    BuildDocking();
    BuildStatusBar();
    BuildResultsPanel();
    ConnectDocument();
    resize(930, 486 + 140);
    // Below this the ribbon's groups and the chart's labels no longer fit.
    setMinimumSize(720, 480);
    UpdateWindowTitle();
    StartUp(arguments);
}

TTARNMainForm::~TTARNMainForm() {
    // A band being computed in the background is stopped and waited for first.
    delete FBandFollower;
    FBandFollower = nullptr;
    // Nothing the document, the chart or the tabs report may reach a window going away.
    FDocument->disconnect(this);
    FDocument->Content().RemoveListener(FContentListener);
    if (tabs)
        tabs->disconnect(this);
    if (chart)
        chart->disconnect(this);
    // What shows the document's content goes before the document does (the window's other widgets go
    // after this, with the window).
    delete FReviewPanel;
    FReviewPanel = nullptr;
    delete chart;
    chart = nullptr;
    FDocument.reset();
}

void TTARNMainForm::StartUp(const QStringList& arguments) {
    // 2. tab 0 active
    ribbon->SetCurrentTab(0);

    // 3. every fit runs the first of these; the list and the elite count are not the user's concern
    FFitSettings->OfferSolvers({QStringLiteral("TNSDESolver"), QStringLiteral("TSimpleSolver")}, false);
    TOptimiseController::Of(*this); // the stop button

    // 4. parameter boxes disabled, with their defaults
    FParamBoxes->SetEnabled(false);
    FParamBoxes->Show({100, 0.5, 3.0});

    // 5.
    FBandPanel->SetEnabled(false);
    actOptimize->setEnabled(false);
    actDelete->setEnabled(false);
    actHide->setEnabled(false);

    // 6. the chart (built with the docking area) reports its selections here
    connect(chart, &TTarnChart::SelectionChanged, this, [this](const TChartSelection& selection) {
        RunCommand([&] { ChartSelectionChanged(selection); });
    });
    connect(chart, &TTarnChart::CursorMoved, this,
            [this](const TCursorReadout& readout) { lblReadout->setText(ReadoutText(readout)); });
    // A change of a curve may leave its confidence band behind, to be computed again (a computed band
    // is no change of the document).
    FBandFollower = new TBandFollower(*this);
    FContentListener = Document().Content().AddListener([this](const TChartChange& change) {
        if (change.Kind != TChartChangeKind::BandChanged)
            QueueBandRefresh();
    });

    // 7. contextual tabs
    ribbon->AddContext(ContextCurve, QColor(0xC0, 0x60, 0x00), tr("频率曲线"));
    ribbon->AddContext(ContextSeries, QColor(0x10, 0x70, 0x30), tr("图表系列"));
    ribbon->AttachTabToContext(2, ContextCurve);
    ribbon->AttachTabToContext(3, ContextSeries);

    // 8. tips, version notice, title suggestions
    RunCommand([this] { LoadTipsFromSettings(); });

    // 9.
    lblVersion->setText(tr("版本: %1").arg(Version, 3, 'f', 1));

    // 10. a document named on the command line
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).isFile())
        RunCommand([&] { OpenFile(arguments.first()); });
    else // a fresh chart is titled in the interface language, as "新建" titles one
        Document().Content().SetTitle(DefaultChartTitleText().toStdString());
    SetDocumentModified(false);

    // 11. (the association of the documents is the command "关联 .hfrq 文件": the package installs it
    // for every user, and a start must not write desktop files behind the user's back)
    // 12.
    RunQuietly([this] { RequestAddInInfo(); }, "the add-in information request");

    // 13.
    cbbMatchLineType->setCurrentIndex(mltP3);
    FMatchLineType = mltP3;
}

void TTARNMainForm::closeEvent(QCloseEvent* event) {
    // Unsaved work is never thrown away without asking.
    bool mayClose = true;
    RunCommand([&] { mayClose = MaybeSave(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    RunCommand([this] { SaveSettingsAtClose(); });
    chart->Select({});
    ribbon->SetContextVisible(ContextCurve, false);
    ribbon->SetContextVisible(ContextSeries, false);
    event->accept();
}

// ------------------------------------------------------------------------------------ curve type

void TTARNMainForm::cbbMatchLineTypeChange(int index) {
    FMatchLineType = index >= 0 && index < MatchLineTypeCount ? TMatchLineType(index) : mltP3;
}

// ------------------------------------------------------------------------------------ selection

void TTARNMainForm::ShowCurveParams(const TCustomMatchLineSeries& curve) {
    FParamBoxes->Show({curve.Ex(), curve.Cv(), curve.Cs_Cv()});
}

void TTARNMainForm::ChartSelectionChanged(const TChartSelection& selection) {
    _currentMatchLine = nullptr;
    TChartSeries* series = selection.Kind == TChartSelection::skSeries ? chart->SelectedSeries() : nullptr;
    auto* curve = series && series->Kind() == TSeriesKind::MatchLine
                      ? static_cast<TCustomMatchLineSeries*>(series)
                      : nullptr;
    const bool isPoints = series && series->Kind() == TSeriesKind::SourcePoints;

    actDelete->setEnabled(curve || isPoints);
    actHide->setEnabled(curve || isPoints);

    // The style boxes show what is selected; filling them is not a change by the user.
    const QSignalBlocker blockTitle(cbbTitle);
    if (series) {
        cbSeriesColor->SetColor(ToQColor(series->Color()));
        // A curve is named as the legend names it, not by the parameter text its document keeps.
        cbbTitle->setEditText(curve ? CurveLegendText(*curve) : QString::fromStdString(series->Title()));
    } else if (selection.Kind == TChartSelection::skTitle) {
        cbSeriesColor->SetColor(chart->TitleColor());
        cbbTitle->setEditText(chart->TitleText());
    } else if (selection.Kind == TChartSelection::skAxisTitle && selection.Axis) {
        cbSeriesColor->SetColor(selection.Axis->labelColor());
        cbbTitle->setEditText(selection.Axis->label());
    }

    if (curve) {
        ribbon->SetContextVisible(ContextSeries, true);
        if (!ribbon->IsContextVisible(ContextCurve))
            ribbon->ActivateContext(ContextCurve);
    } else if (selection.Kind == TChartSelection::skNone) {
        ribbon->SetContextVisible(ContextCurve, false);
        ribbon->SetContextVisible(ContextSeries, false);
    } else if (isPoints || selection.Kind == TChartSelection::skTitle ||
               selection.Kind == TChartSelection::skAxisTitle) {
        ribbon->SetContextVisible(ContextCurve, false);
        ribbon->ActivateContext(ContextSeries);
    } else {
        ribbon->SetContextVisible(ContextCurve, false);
        ribbon->SetContextVisible(ContextSeries, false);
    }

    if (!curve) {
        FParamBoxes->SetEnabled(false);
        FBandPanel->SetEnabled(false);
        actOptimize->setEnabled(false);
        return;
    }
    _currentMatchLine = curve;
    FParamBoxes->SetEnabled(true);
    ShowCurveParams(*curve);
    // The optimiser's ranges are those of the curve's type.
    FFitSettings->FollowType(curve->GetMatchLineType());
    actOptimize->setEnabled(curve->RefSourcePointSeries() != nullptr);
    // A band needs the series the curve belongs to.
    FBandPanel->Show(curve->BandSettings());
    FBandPanel->SetEnabled(curve->RefSourcePointSeries() != nullptr);
    RefreshCrossLookup();
}

// ------------------------------------------------------------------------------------ parameters

void TTARNMainForm::spParamsChange() {
    if (!_currentMatchLine)
        return;
    const TCurveParams p = FParamBoxes->Params();
    try {
        _currentMatchLine->SetParams(p.Ex, p.Cv, p.Cs_Cv);
    } catch (const EMathError& e) {
        // The curve keeps the parameters it had; the boxes say why the typed ones were not taken.
        const QString reason = tr("参数未被采用：%1").arg(QString::fromUtf8(e.what()));
        FParamBoxes->ShowRefusal(reason);
        statusBar()->showMessage(reason, 15000);
        return;
    }
    FParamBoxes->ShowRefusal({});
    RefreshCrossLookup();
}

} // namespace tarn
