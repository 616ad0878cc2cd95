// Series commands of the ribbon: adding observed series and curves, removing, hiding and showing
// series, their colours and titles.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QMenu>
#include <QStatusBar>

#include "app/AskSourceSeries.h"
#include "app/ColorBox.h"
#include "app/CompareCurvesDialog.h"
#include "app/Prompter.h"
#include "app/SeriesSample.h"
#include "app/TARNMainForm.h"
#include "base/LoggingService.h"
#include "chart/ChartColors.h"
#include "chart/CurveLegend.h"
#include "document/Settings.h"
#include "series/SeriesMoments.h"

namespace tarn {

namespace {

// The caption of a series in the lists, as the legend names it: a curve by its type and parameters (or
// the title the user gave it), never by the parameter text documents keep for it; another series by its
// title without surrounding blanks, else its name.
QString ListCaption(const TChartSeries& series) {
    if (series.Kind() == TSeriesKind::MatchLine)
        return CurveLegendText(static_cast<const TCustomMatchLineSeries&>(series));
    const QString title = QString::fromStdString(series.Title()).trimmed();
    return title.isEmpty() ? QString::fromStdString(series.Name()) : title;
}

// Clicking a check item of "显示/隐藏" toggles it and leaves the menu open, so several series can be
// shown or hidden in one go.
class TKeepMenuOpen : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* menu = qobject_cast<QMenu*>(watched);
            QAction* action = menu ? menu->activeAction() : nullptr;
            if (action && action->isCheckable() && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TTARNMainForm::actAddSourceSeriesExecute() {
    TSourceSeries source;
    TMatchLineType type = FMatchLineType;
    if (TdlgAskSourceSeries::Execute(source, type, tr("添加原始系列数据"), this) != 1)
        return;
    if (source.Observed.Values.empty())
        return;
    TSourcePointSeries* points = chart->AddSourceSeries(source);
    LogDebug("source series \"" + source.Title + "\": " + std::to_string(points->Count()) + " points");
    if (Settings().WithMatchLine()) {
        // The curve takes the type chosen in the dialog, not the window's, and starts from the series'
        // statistics (those of the logarithms for log-Pearson III).
        const bool logs = CurveTypeRow(type).LnParameters;
        const double ex = logs ? points->LnEx() : points->Ex();
        const double cv = logs ? points->LnCv() : points->Cv();
        const double cs = logs ? points->LnCs() : points->Cs();
        const TColor color = UnusedCurveColor(Document().Content());
        TCustomMatchLineSeries* curve = chart->AddMatchLineSeries(type, ex, cv, cv != 0 ? cs / cv : 0.0);
        curve->SetRefSourcePointSeries(points);
        // A curve has a colour of its own, so that it stands apart from its points.
        curve->SetColor(color);
    }
    RebuildDataTab();
}

void TTARNMainForm::actAddMatchLineFromParamsExecute() {
    nlohmann::ordered_json so = nlohmann::ordered_json::parse(R"({"P_std":[]})");
    so["Ex"] = spAddEx->value();
    so["Cv"] = spAddCv->value();
    so["Cs_Cv"] = spAddCs_Cv->value();
    LogDebug(so.dump());
    actAddMatchLineExecute();
}

void TTARNMainForm::actAddMatchLineExecute() {
    const TColor color = UnusedCurveColor(Document().Content());
    chart->AddMatchLineSeries(FMatchLineType, spAddEx->value(), spAddCv->value(), spAddCs_Cv->value())
        ->SetColor(color);
}

void TTARNMainForm::mnuAddFromSourcePopup() {
    mnuAddFromSource->clear();
    for (TSourcePointSeries* points : Document().Content().SourceSeries()) {
        QAction* item = mnuAddFromSource->addAction(ListCaption(*points));
        connect(item, &QAction::triggered, this, [this, points] {
            RunRecorded(tr("从原始系列添加曲线"), [this, points] {
                // The menu was filled when it opened; the series may have gone since.
                if (Document().Content().IndexOf(points) < 0)
                    return;
                const std::optional<TCurveParams> params = CurveParamsFromSeries(*points, FMatchLineType);
                if (!params) {
                    statusBar()->showMessage(
                        tr("“%1”少于两个值、均值为0或各值相同，无法计算统计参数，未添加曲线。")
                            .arg(ListCaption(*points)),
                        10000);
                    return;
                }
                const TColor color = UnusedCurveColor(Document().Content());
                TCustomMatchLineSeries* curve =
                    chart->AddMatchLineSeries(FMatchLineType, params->Ex, params->Cv, params->Cs_Cv);
                curve->SetRefSourcePointSeries(points);
                curve->SetColor(color);
            });
        });
    }
}

void TTARNMainForm::actCompareCurvesExecute() {
    // The series of the selection: a point series, or the one the selected curve refers to.
    TChartSeries* selected = chart->SelectedSeries();
    TSourcePointSeries* points = nullptr;
    if (selected && selected->Kind() == TSeriesKind::SourcePoints)
        points = static_cast<TSourcePointSeries*>(selected);
    else if (_currentMatchLine)
        points = _currentMatchLine->RefSourcePointSeries();
    // With nothing chosen, a chart of one observed series means that one.
    if (!points && !selected && Document().Content().SourceSeries().size() == 1)
        points = Document().Content().SourceSeries().front();
    if (!points) {
        ShowWarning(this, tr("图中有多个或没有原始系列：请先选择一个原始系列，或与原始系列关联的频率曲线。"));
        return;
    }
    TdlgCompareCurves dialog(*points, ListCaption(*points), this);
    dialog.Run();
    if (dialog.ShowModal() != QDialog::Accepted || !dialog.Chosen() ||
        Document().Content().IndexOf(points) < 0)
        return;
    const TMethodFit& fit = *dialog.Chosen();
    const TColor color = UnusedCurveColor(Document().Content());
    TCustomMatchLineSeries* curve =
        chart->AddMatchLineSeries(fit.Type, fit.Params.Ex, fit.Params.Cv, fit.Params.Cs_Cv);
    curve->SetRefSourcePointSeries(points);
    curve->SetColor(color);
    statusBar()->showMessage(
        tr("已添加%1的曲线（%2）：%3")
            .arg(ListCaption(*points), FitMethodText(fit.Method), CurveLegendText(*curve)),
        30000);
}

void TTARNMainForm::actDeleteExecute() {
    if (!AskYesNo(this, tr("是否删除当前选择系列?")))
        return;
    TChartSeries* series = chart->SelectedSeries();
    chart->ClearSelection();
    if (!series)
        return;
    const bool points = series->Kind() == TSeriesKind::SourcePoints;
    // Removing also clears the reference of every curve made from the series.
    Document().Content().RemoveSeries(series);
    if (points)
        RebuildDataTab();
}

void TTARNMainForm::actHideExecute() {
    if (!AskYesNo(this, tr("是否隐藏当前选择系列?")))
        return;
    TChartSeries* series = chart->SelectedSeries();
    chart->ClearSelection();
    if (series)
        series->SetVisible(false);
}

void TTARNMainForm::mnuShowHidePopup() {
    if (!mnuShowHide->property("keepsOpen").toBool()) {
        mnuShowHide->installEventFilter(new TKeepMenuOpen(mnuShowHide));
        mnuShowHide->setProperty("keepsOpen", true);
    }
    mnuShowHide->clear();
    TTarnChartContent& content = Document().Content();
    for (std::size_t i = 1; i < content.SeriesCount(); ++i) {
        TChartSeries* series = content.Series(i);
        QAction* item = mnuShowHide->addAction(ListCaption(*series));
        item->setCheckable(true);
        item->setChecked(series->Visible());
        connect(item, &QAction::toggled, this, [this, series](bool checked) {
            RunRecorded(checked ? tr("显示") : tr("隐藏"), [this, series, checked] {
                if (Document().Content().IndexOf(series) > 0)
                    series->SetVisible(checked);
            });
        });
    }
}

void TTARNMainForm::cbSeriesColorChange() {
    const QColor color = cbSeriesColor->Color();
    const TChartSelection selection = chart->Selection();
    if (selection.Kind == TChartSelection::skSeries) {
        if (TChartSeries* series = chart->SelectedSeries())
            series->SetColor(FromQColor(color));
    } else if (selection.Kind == TChartSelection::skTitle) {
        chart->SetTitleColor(color.isValid() ? color : QColor(Qt::black));
    } else if (selection.Kind == TChartSelection::skAxisTitle && selection.Axis) {
        selection.Axis->setLabelColor(color.isValid() ? color : QColor(Qt::black));
        chart->replot();
    }
}

void TTARNMainForm::cbbTitleChange(const QString& text) {
    const TChartSelection selection = chart->Selection();
    if (selection.Kind == TChartSelection::skSeries) {
        if (TChartSeries* series = chart->SelectedSeries())
            series->SetTitle(text.toStdString());
    } else if (selection.Kind == TChartSelection::skTitle) {
        chart->SetTitleText(text);
    } else if (selection.Kind == TChartSelection::skAxisTitle && selection.Axis) {
        selection.Axis->setLabel(text);
        chart->replot();
    }
}

} // namespace tarn
