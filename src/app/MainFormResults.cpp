// Results one can use: the design values of a fitted curve in a panel that copies as a block, the
// status-bar message after a fit, and the cursor readout (frequency, return period and design value
// under the mouse).
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/SeriesReviewPanel.h"
#include "app/TARNMainForm.h"
#include "app/TableCopy.h"
#include "chart/CurveLegend.h"

namespace tarn {

namespace {
// Leaving out the editable flag keeps the cell read-only while it can still be selected for
// copying. The table takes ownership when the item is passed to setItem.
QTableWidgetItem* ResultCell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The limit on decimals falls from 1 to 0 at T = 100: a frequency of 20 % gives T = 5 and the
// limit 1, while 0.5 % gives T = 200 and the limit 0.
QString ReturnPeriodText(double T) {
    return FormatDecimals(T, 0, T >= 100 ? 0 : 1);
}
} // namespace

const QList<double>& TTARNMainForm::ResultFrequencies() {
    // In percent, rarest first. BuildResultsPanel takes its row count from this list and
    // ShowDesignValues fills one row per entry, so a frequency added here needs no other change.
    // The list is static, so the returned reference stays valid.
    static const QList<double> percents = {0.01, 0.02, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50};
    return percents;
}

// The dock is built empty and hidden; ShowDesignValues fills and shows it. The review panel
// created at the end receives the chart pointer, so BuildDocking must have run before.
void TTARNMainForm::BuildResultsPanel() {
    dockResults = new QDockWidget(tr("设计值成果"), this);
    // Qt identifies a dock by its object name when a main window's state is saved and restored, so
    // a changed name would lose its stored place.
    dockResults->setObjectName(QStringLiteral("dockResults"));
    dockResults->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* panel = new QWidget(dockResults);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    lblResultsCaption = new QLabel(panel);
    lblResultsCaption->setWordWrap(true);
    layout->addWidget(lblResultsCaption);
    tblResults = new QTableWidget(int(ResultFrequencies().size()), 3, panel);
    tblResults->setObjectName(QStringLiteral("tblResults"));
    tblResults->setHorizontalHeaderLabels({QStringLiteral("P(%)"), tr("T(年)"), tr("设计值")});
    tblResults->verticalHeader()->setVisible(false);
    tblResults->verticalHeader()->setDefaultSectionSize(20);
    tblResults->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EnableBlockCopy(tblResults);
    layout->addWidget(tblResults, 1);
    auto* copyAll = new QPushButton(tr("复制全部"), panel);
    copyAll->setObjectName(QStringLiteral("btnCopyResults"));
    connect(copyAll, &QPushButton::clicked, this, [this] {
        // Copying works on the selection, so the button selects the whole table first, and that
        // selection remains afterwards.
        tblResults->selectAll();
        CopySelectedCells(tblResults);
    });
    layout->addWidget(copyAll);
    panel->setMinimumWidth(230);
    dockResults->setWidget(panel);
    addDockWidget(Qt::RightDockWidgetArea, dockResults);
    dockResults->hide();

    // "序列审查": the review of the selected observed series, or of the series of the selected curve.
    FReviewPanel = new TSeriesReviewPanel(this, chart);
}

void TTARNMainForm::actSeriesReviewExecute() {
    FReviewPanel->Open();
}

// Every row gets new items, which replace and delete the old ones, so nothing of a previously
// shown curve is left behind.
void TTARNMainForm::ShowDesignValues(const TCustomMatchLineSeries& curve) {
    lblResultsCaption->setText(CurveLegendText(curve));
    int row = 0;
    for (double percent : ResultFrequencies()) {
        // The list is in percent but the curve expects a fraction: 1 becomes P = 0.01, and the
        // second column shows 1 / P = 100 years.
        const double P = percent / 100.0;
        QString value;
        try {
            const double Xp = curve.P2Xp(P, curve.Ex(), curve.Cv(), curve.Cs_Cv());
            // NaN, infinity and magnitudes from 1e30 up appear as a dash, like a frequency for
            // which the curve throws. One bad row therefore does not stop the others.
            value =
                std::isfinite(Xp) && std::abs(Xp) < 1e30 ? QString::number(Xp, 'f', 2) : QStringLiteral("-");
        } catch (const std::exception&) {
            value = QStringLiteral("-"); // the curve has no value there
        }
        tblResults->setItem(row, 0, ResultCell(FormatDecimals(percent, 2, 2)));
        tblResults->setItem(row, 1, ResultCell(ReturnPeriodText(1 / P)));
        tblResults->setItem(row, 2, ResultCell(value));
        ++row;
    }
    dockResults->show();
}

void TTARNMainForm::ShowFitResult(const TCustomMatchLineSeries& curve, bool stopped, double objective,
                                  long long evaluations, double milliseconds) {
    const QString how = stopped ? tr("优化已停止") : tr("优化完成");
    // The legend text is inserted in the last call, so a percent sign with a digit in it cannot be
    // taken for a place marker. A run of 1500 ms reads as 1.5 seconds, and the message stays for
    // 60000 ms, one minute.
    statusBar()->showMessage(tr("%1：目标函数 %2，计算 %3 次，用时 %4 秒。%5")
                                 .arg(how, FormatSignificant(objective, 7))
                                 .arg(evaluations)
                                 .arg(FormatDecimals(milliseconds / 1000.0, 1, 2), CurveLegendText(curve)),
                             60000);
    ShowDesignValues(curve);
}

void TTARNMainForm::ShowEstimateResult(const TCustomMatchLineSeries& curve, const QString& method,
                                       const TGoodnessOfFit& fit) {
    QStringList measures;
    // A measure without a value is left out of the message altogether; when none has a value, the
    // list between the two sentences is empty.
    const auto add = [&](const char* name, const std::optional<double>& value) {
        if (value)
            measures << QStringLiteral("%1 %2").arg(QLatin1String(name), FormatSignificant(*value, 5));
    };
    add("PPCC", fit.Ppcc);
    add("OLS", fit.Ols);
    add("AIC", fit.AIC);
    statusBar()->showMessage(
        tr("%1估计完成：%2。%3").arg(method, measures.join(tr("，")), CurveLegendText(curve)), 60000);
    ShowDesignValues(curve);
}

// Text for the readout under the mouse, empty when the cursor is outside. The design value and the
// nearest point are appended only when their flags are set, as their fields are not read
// otherwise.
QString TTARNMainForm::ReadoutText(const TCursorReadout& readout) {
    if (!readout.Inside)
        return {};
    // P is held as a fraction and shown in percent, so 0.01 reads as 1 %.
    QString text =
        tr("P = %1%   T = %2年").arg(FormatSignificant(readout.P * 100, 4), FormatSignificant(readout.T, 4));
    if (readout.HasXp)
        text += tr("   设计值 = %1").arg(FormatSignificant(readout.Xp, 6));
    if (readout.HasPoint)
        text += tr("   最近点 %1: %2 (P = %3%)")
                    .arg(readout.PointLabel, FormatSignificant(readout.PointValue, 6),
                         FormatDecimals(readout.PointP * 100, 2, 4));
    return text;
}

} // namespace tarn
