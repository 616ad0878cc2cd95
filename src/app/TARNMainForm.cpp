#include "app/TARNMainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/ColorBox.h"
#include "app/MainFormOptimise.h"
#include "app/NumberBox.h"
#include "app/Prompter.h"
#include "app/Ribbon.h"
#include "chart/ChartColors.h"

namespace tarn {

const QString TTARNMainForm::ContextCurve = QStringLiteral("频率曲线");
const QString TTARNMainForm::ContextSeries = QStringLiteral("图表系列");

void TTARNMainForm::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        // A failing command simply stops where it failed; the user sees no message for it.
    }
}

TTARNMainForm::TTARNMainForm(const QStringList& arguments, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TARNMainForm"));
    BuildRibbon();
    BuildDocking();
    BuildStatusBar();
    BuildResultsPanel();
    resize(930, 486 + 140);
    // Below this the ribbon's groups and the chart's labels no longer fit.
    setMinimumSize(720, 480);
    UpdateWindowTitle();
    StartUp(arguments);
}

TTARNMainForm::~TTARNMainForm() {
    // Whatever listens to the selection must not be told about it while the window goes away.
    if (chart) {
        chart->disconnect(this);
        chart->Content().RemoveListener(FContentListener);
    }
}

void TTARNMainForm::StartUp(const QStringList& arguments) {
    // 2. tab 0 active
    ribbon->SetCurrentTab(0);

    // 3. every fit runs the first of these; the list and the elite count are not the user's concern
    cbbAlgorithm->clear();
    cbbAlgorithm->addItems({QStringLiteral("TNSDESolver"), QStringLiteral("TSimpleSolver")});
    cbbAlgorithm->setCurrentIndex(0);
    rowAlgorithm->setVisible(false);
    rowElite->setVisible(false);
    TOptimiseController::Of(*this); // the stop button and the panel's range rules

    // 4. parameter boxes disabled, with their defaults
    for (QDoubleSpinBox* box : {spEx, spCv, spCs_Cv})
        box->setEnabled(false);
    FSeriesParams2Control = true;
    spEx->setValue(100);
    spCv->setValue(0.5);
    spCs_Cv->setValue(3.0);
    FSeriesParams2Control = false;

    // 5.
    actOptimize->setEnabled(false);
    actDelete->setEnabled(false);
    actHide->setEnabled(false);

    // 6. the chart (built with the docking area) reports its selections here
    connect(chart, &TTarnChart::SelectionChanged, this, [this](const TChartSelection& selection) {
        RunCommand([&] { ChartSelectionChanged(selection); });
    });
    connect(chart, &TTarnChart::CursorMoved, this,
            [this](const TCursorReadout& readout) { lblReadout->setText(ReadoutText(readout)); });
    // Every change of the content is a change of the document.
    FContentListener =
        chart->Content().AddListener([this](const TChartChange&) { SetDocumentModified(true); });

    // 7. contextual tabs
    ribbon->AddContext(ContextCurve, QColor(0xC0, 0x60, 0x00));
    ribbon->AddContext(ContextSeries, QColor(0x10, 0x70, 0x30));
    ribbon->AttachTabToContext(2, ContextCurve);
    ribbon->AttachTabToContext(3, ContextSeries);

    // 8. tips, version notice, title suggestions
    RunCommand([this] { LoadTipsFromSettings(); });

    // 9.
    lblVersion->setText(QString::asprintf("版本: %3.1f", Version));

    // 10. a document named on the command line
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).isFile())
        RunCommand([&] { OpenFile(arguments.first()); });
    SetDocumentModified(false);

    // 11., 12.
    RunCommand([this] { RegisterDocumentType(); });
    RunCommand([this] { RequestAddInInfo(); });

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
    FSeriesParams2Control = true;
    // The boxes widen to show the curve as it is (a log-Pearson III curve of values below 1 has a
    // negative Cv, a fitted or typed Cs/Cv may lie below 2): clamping the shown value would hand the
    // clamped one back to the curve at the next edit of any box.
    const std::pair<QDoubleSpinBox*, double> shown[] = {{spCv, curve.Cv()}, {spCs_Cv, curve.Cs_Cv()}};
    const double defaults[2][2] = {{0, 10}, {2, 10}};
    for (int k = 0; k < 2; ++k)
        shown[k].first->setRange(std::min(defaults[k][0], shown[k].second),
                                 std::max(defaults[k][1], shown[k].second));
    spEx->setValue(curve.Ex());
    spCv->setValue(curve.Cv());
    spCs_Cv->setValue(curve.Cs_Cv());
    FSeriesParams2Control = false;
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
        cbbTitle->setEditText(QString::fromStdString(series->Title()));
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
        for (QDoubleSpinBox* box : {spEx, spCv, spCs_Cv})
            box->setEnabled(false);
        actOptimize->setEnabled(false);
        return;
    }
    _currentMatchLine = curve;
    for (QDoubleSpinBox* box : {spEx, spCv, spCs_Cv})
        box->setEnabled(true);
    ShowCurveParams(*curve);
    actOptimize->setEnabled(curve->RefSourcePointSeries() != nullptr);
    RefreshCrossLookup();
}

// ------------------------------------------------------------------------------------ parameters

void TTARNMainForm::spParamsChange() {
    if (!_currentMatchLine || FSeriesParams2Control)
        return;
    _currentMatchLine->SetParams(spEx->value(), spCv->value(), spCs_Cv->value());
    RefreshCrossLookup();
}

} // namespace tarn
