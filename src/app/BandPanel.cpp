/*
 * Builds the ribbon controls for a curve's confidence band and translates between them and a
 * TBandSettings value. Every change of an input passes through one handler, which updates what is
 * enabled and emits Edited, unless FShowing says that Show is loading settings. The recompute
 * action only emits ComputeRequested; the panel computes no band itself.
 */
#include "app/BandPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QStyle>

#include "app/Ribbon.h"
#include "app/WidgetMakers.h"
#include "statistics/ConfidenceBand.h"

namespace tarn {

TBandPanel::TBandPanel(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("BandPanel"));
    QStyle* s = QApplication::style();
    FShow = MakeAction(this, tr("置信区间"), s->standardIcon(QStyle::SP_TitleBarShadeButton),
                       tr("在曲线两侧画出设计值的置信区间（虚线）"));
    FShow->setObjectName(QStringLiteral("actShowBand"));
    FShow->setCheckable(true);
    FCompute = MakeAction(this, tr("重新计算"), s->standardIcon(QStyle::SP_BrowserReload),
                          tr("用自助法重新计算置信区间"));
    FCompute->setObjectName(QStringLiteral("actComputeBand"));

    FLevel = new QDoubleSpinBox;
    FLevel->setObjectName(QStringLiteral("spBandLevel"));
    FLevel->setRange(50, 99.9);
    FLevel->setDecimals(1);
    FLevel->setSingleStep(5);
    FLevel->setSuffix(QStringLiteral(" %"));
    FLevel->setValue(90);
    FLevel->setMinimumWidth(72);
    // Without keyboard tracking a typed value is reported once, on Enter or when the box loses the
    // focus. Otherwise typing could send Edited for half-entered numbers.
    FLevel->setKeyboardTracking(false);

    FMethod = new QComboBox;
    FMethod->setObjectName(QStringLiteral("cbBandMethod"));
    // The order is fixed: Settings, Show and UpdateReplicatesBox all take index 1 to mean the
    // bootstrap.
    FMethod->addItem(tr("解析法"));
    FMethod->addItem(tr("自助法"));
    FMethod->setMinimumWidth(72);
    FMethod->setToolTip(tr("解析法：矩法估计的标准误差公式；自助法：按“方法”框的方法重新估计抽样系列"));

    FReplicates = IntBox(MinimumBootstrapReplicates, MaximumBandReplicates, 1000, nullptr);
    FReplicates->setObjectName(QStringLiteral("spBandReplicates"));
    FReplicates->setSingleStep(100);
    FReplicates->setMinimumWidth(72);
    FReplicates->setKeyboardTracking(false);

    auto edited = [this] {
        UpdateReplicatesBox();
        if (!FShowing)
            emit Edited();
    };
    connect(FShow, &QAction::toggled, this, edited);
    connect(FLevel, &QDoubleSpinBox::valueChanged, this, edited);
    connect(FMethod, &QComboBox::currentIndexChanged, this, edited);
    connect(FReplicates, &QSpinBox::valueChanged, this, edited);
    connect(FCompute, &QAction::triggered, this, [this] { emit ComputeRequested(); });
    UpdateReplicatesBox();
}

void TBandPanel::AddTo(TRibbonGroup& group) {
    group.AddLargeButton(FShow);
    group.NewColumn();
    group.AddControl(tr("置信水平"), FLevel);
    group.AddControl(tr("计算方法"), FMethod);
    group.AddControl(tr("抽样次数"), FReplicates);
    group.NewColumn();
    group.AddSmallButton(FCompute);
}

TBandSettings TBandPanel::Settings() const {
    TBandSettings b;
    b.Shown = FShow->isChecked();
    // The box shows percent, the settings hold a fraction: 90 becomes 0.9.
    b.Level = FLevel->value() / 100;
    b.Method = FMethod->currentIndex() == 1 ? TBandMethod::Bootstrap : TBandMethod::Analytic;
    b.Replicates = FReplicates->value();
    return b;
}

void TBandPanel::Show(const TBandSettings& settings) {
    // Each setter below may fire the shared handler; the flag keeps it from announcing half-loaded
    // settings as a user's edit.
    FShowing = true;
    FShow->setChecked(settings.Shown);
    // The box rounds to one decimal and limits to 50 to 99.9, so a level of 0.9999 reads back as
    // 0.999.
    FLevel->setValue(settings.Level * 100);
    FMethod->setCurrentIndex(settings.Method == TBandMethod::Bootstrap ? 1 : 0);
    FReplicates->setValue(settings.Replicates);
    FShowing = false;
    UpdateReplicatesBox();
}

std::vector<QWidget*> TBandPanel::Widgets() const {
    return {FLevel, FMethod, FReplicates};
}

void TBandPanel::SetEnabled(bool enabled) {
    FShow->setEnabled(enabled);
    for (QWidget* w : Widgets())
        w->setEnabled(enabled);
    // The loop has just enabled the replicate box regardless of the method, so this has to follow
    // it.
    UpdateReplicatesBox();
    if (!enabled)
        FCompute->setEnabled(false);
}

void TBandPanel::UpdateReplicatesBox() {
    const bool bootstrap = FMethod->currentIndex() == 1;
    // The number of replicates matters only to the bootstrap; recomputing also needs the band to
    // be switched on.
    FReplicates->setEnabled(FMethod->isEnabled() && bootstrap);
    FCompute->setEnabled(FShow->isEnabled() && FShow->isChecked() && bootstrap);
}

} // namespace tarn
