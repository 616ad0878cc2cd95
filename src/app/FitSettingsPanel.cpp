#include "app/FitSettingsPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "app/NumberBox.h"
#include "app/Ribbon.h"
#include "app/SeriesSample.h"
#include "app/WidgetMakers.h"

namespace tarn {

namespace {

// A row of a caption and a box that can be hidden as a whole.
QWidget* LabelledRow(const QString& caption, QWidget* box, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, row));
    layout->addWidget(box, 1);
    return row;
}

} // namespace

TFitSettingsPanel::TFitSettingsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FitSettingsPanel"));
    auto* form = new QFormLayout(this);
    form->addRow(Separator(tr("待优化参数范围"), this));
    FMinEx = new TNumberBox(0, 1000000000, 10, this);
    FMaxEx = new TNumberBox(0, 1000000000, 10, this);
    FMinCv = new TNumberBox(0.001, 10, 0.1, this);
    FMaxCv = new TNumberBox(0.001, 10, 0.1, this);
    FMinCs_Cv = new TNumberBox(2, 20, 0.1, this);
    FMaxCs_Cv = new TNumberBox(2, 10, 0.1, this);
    const struct {
        QDoubleSpinBox* Box;
        const char* Name;
        const char* Caption;
        double Value;
    } ranges[] = {{FMinEx, "spMinEx", "Min Ex", 0},          {FMaxEx, "spMaxEx", "Max Ex", 0},
                  {FMinCv, "spMinCv", "Min Cv", 0.001},      {FMaxCv, "spMaxCv", "Max Cv", 10},
                  {FMinCs_Cv, "spMinCs_Cv", "Min Cs/Cv", 2}, {FMaxCs_Cv, "spMaxCs_Cv", "Max Cs/Cv", 10}};
    for (const auto& r : ranges) {
        r.Box->setObjectName(QString::fromLatin1(r.Name));
        r.Box->setValue(r.Value);
        form->addRow(QString::fromLatin1(r.Caption), r.Box);
    }

    form->addRow(Separator(tr("目标优化准则"), this));
    auto* criteria = new QActionGroup(this);
    criteria->setExclusive(true);
    FCriterionK1 = MakeAction(criteria, tr("离差绝对值和最小准则(&1)"), {},
                              tr("离差绝对值和最小准则ABS\n又称最小一乘法"));
    FCriterionK2 =
        MakeAction(criteria, tr("离差平方和最小准则(&2)"), {}, tr("离差平方和最小准则OLS\n又称最小二乘法"));
    FCriterionK2_ =
        MakeAction(criteria, tr("相对离差平方和最小准则(&3)"), {}, tr("相对离差平方和最小准则WLS"));
    FCriterionK1->setObjectName(QStringLiteral("actCriterionK1"));
    FCriterionK2->setObjectName(QStringLiteral("actCriterionK2"));
    FCriterionK2_->setObjectName(QStringLiteral("actCriterionK2_"));
    for (QAction* a : {FCriterionK1, FCriterionK2, FCriterionK2_}) {
        a->setCheckable(true);
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        form->addRow(b);
    }
    FCriterionK2->setChecked(true);

    form->addRow(Separator(tr("智能算法参数"), this));
    FSolver = new QComboBox(this);
    FSolver->setObjectName(QStringLiteral("cbbAlgorithm"));
    FSolverRow = LabelledRow(tr("采用算法"), FSolver, this);
    FSolverRow->setObjectName(QStringLiteral("rowAlgorithm"));
    form->addRow(FSolverRow);
    FGenerations = IntBox(1, 100000, 100, this);
    FGenerations->setObjectName(QStringLiteral("spGenerations"));
    FPopulation = IntBox(4, 100000, 30, this);
    FPopulation->setObjectName(QStringLiteral("spPopulation"));
    form->addRow(tr("进化代数"), FGenerations);
    form->addRow(tr("群体规模"), FPopulation);
    FElite = IntBox(0, 100000, 10, this);
    FElite->setObjectName(QStringLiteral("spElite"));
    FEliteRow = LabelledRow(tr("精英数目"), FElite, this);
    FEliteRow->setObjectName(QStringLiteral("rowElite"));
    form->addRow(FEliteRow);

    FMethod = new QComboBox;
    FMethod->setObjectName(QStringLiteral("cbbFitMethod"));
    for (const TFitMethod method : AllFitMethods)
        FMethod->addItem(FitMethodText(method), static_cast<int>(method));
    FMethod->setToolTip(tr("曲线参数的求法：优化适线（按下方的范围、准则和算法），或矩法、线性矩法、"
                           "极大似然法的估计值"));

    // A value typed beyond a box's range is brought to the nearest end of the range when it is
    // committed, rather than silently falling back to whatever the box held before.
    for (QAbstractSpinBox* box : Boxes()) {
        box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        connect(box, &QAbstractSpinBox::editingFinished, this, [box] { CommitTypedValue(box); });
    }
}

void TFitSettingsPanel::OfferSolvers(const QStringList& names, bool showChoice) {
    FSolver->clear();
    FSolver->addItems(names);
    FSolver->setCurrentIndex(0);
    FSolverRow->setVisible(showChoice);
    FEliteRow->setVisible(showChoice);
}

std::vector<QAbstractSpinBox*> TFitSettingsPanel::Boxes() const {
    return {FMinEx, FMaxEx, FMinCv, FMaxCv, FMinCs_Cv, FMaxCs_Cv, FGenerations, FPopulation, FElite};
}

void TFitSettingsPanel::CommitTypedValue(QAbstractSpinBox* box) {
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

TObjectDistanceType TFitSettingsPanel::Criterion() const {
    if (FCriterionK2_->isChecked())
        return odtK2_;
    if (FCriterionK1->isChecked() && !FCriterionK2->isChecked())
        return odtK1;
    return odtK2;
}

TFitMethod TFitSettingsPanel::Method() const {
    return static_cast<TFitMethod>(FMethod->currentData().toInt());
}

void TFitSettingsPanel::AddMethodChoiceTo(TRibbonGroup& group) {
    group.AddControl(tr("方法"), FMethod);
}

void TFitSettingsPanel::ApplyTo(TFitDescription& fit) {
    for (QAbstractSpinBox* box : Boxes())
        CommitTypedValue(box);
    fit.Criterion = Criterion();
    const bool exFromData = FMinEx->value() == 0 && FMaxEx->value() == 0;
    fit.Ex = {FMinEx->value(), FMaxEx->value(), exFromData};
    fit.Cv = {FMinCv->value(), FMaxCv->value()};
    fit.Cs_Cv = {FMinCs_Cv->value(), FMaxCs_Cv->value()};
    fit.SolverName = FSolver->currentText().toStdString();
    fit.PopulationSize = FPopulation->value();
    fit.Generations = FGenerations->value();
    fit.EliteCount = FElite->value();
}

} // namespace tarn
