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
#include "statistics/ShapeCurves.h"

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
    const TFitBounds cv = DefaultCvBounds();
    FMinEx = new TNumberBox(0, 1000000000, 10, this);
    FMaxEx = new TNumberBox(0, 1000000000, 10, this);
    FMinCv = new TNumberBox(cv.Min, cv.Max, 0.1, this);
    FMaxCv = new TNumberBox(cv.Min, cv.Max, 0.1, this);
    FMinCs_Cv = new TNumberBox(2, 20, 0.1, this);
    FMaxCs_Cv = new TNumberBox(2, 10, 0.1, this);
    const TFitBounds cs_cv = DefaultCs_CvBounds(FType);
    const struct {
        QDoubleSpinBox* Box;
        const char* Name;
        const char* Caption;
        double Value;
    } ranges[] = {{FMinEx, "spMinEx", "Min Ex", 0},
                  {FMaxEx, "spMaxEx", "Max Ex", 0},
                  {FMinCv, "spMinCv", "Min Cv", cv.Min},
                  {FMaxCv, "spMaxCv", "Max Cv", cv.Max},
                  {FMinCs_Cv, "spMinCs_Cv", "Min Cs/Cv", cs_cv.Min},
                  {FMaxCs_Cv, "spMaxCs_Cv", "Max Cs/Cv", cs_cv.Max}};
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
    FMethod->setToolTip(tr("曲线参数的求法：优化适线（按下方的范围、准则和算法），或矩法（样本偏态系数）、"
                           "线性矩法、极大似然法、权函数法（负的偏态系数取 2Cv）的估计值"));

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

TFitBounds TFitSettingsPanel::ShownCs_Cv() const {
    return {FMinCs_Cv->value(), FMaxCs_Cv->value()};
}

TFitBounds TFitSettingsPanel::Cs_CvOf(TMatchLineType type) const {
    const auto chosen = FChosenCs_Cv.find(type);
    return chosen != FChosenCs_Cv.end() ? chosen->second : DefaultCs_CvBounds(type);
}

void TFitSettingsPanel::FollowType(TMatchLineType type) {
    if (type == FType)
        return;
    CommitTypedValue(FMinCs_Cv);
    CommitTypedValue(FMaxCs_Cv);
    const TFitBounds shown = ShownCs_Cv(), byDefault = DefaultCs_CvBounds(FType);
    if (shown.Min == byDefault.Min && shown.Max == byDefault.Max)
        FChosenCs_Cv.erase(FType);
    else
        FChosenCs_Cv[FType] = shown;
    FType = type;
    // GEV, GLO and LN3 take a skew of either sign: their boxes offer every Cs/Cv that is admissible at
    // some Cv of the Cv boxes. The other types keep the usual 2 to 20 and 2 to 10, which keep the
    // Pearson III origin Ex (1 - 2 Cv / Cs) from falling below 0.
    if (IsShapeCurve(type)) {
        const TSkewRange r = AdmissibleCs_CvRange(type, FMinCv->minimum());
        FMinCs_Cv->setRange(r.Min, r.Max);
        FMaxCs_Cv->setRange(r.Min, r.Max);
    } else {
        FMinCs_Cv->setRange(2, 20);
        FMaxCs_Cv->setRange(2, 10);
    }
    const TFitBounds range = Cs_CvOf(type);
    FMinCs_Cv->setValue(range.Min);
    FMaxCs_Cv->setValue(range.Max);
}

TFitChoices TFitSettingsPanel::Choices(TMatchLineType type) {
    FollowType(type);
    for (QAbstractSpinBox* box : Boxes())
        CommitTypedValue(box);
    TFitChoices choices;
    choices.Type = type;
    choices.Criterion = Criterion();
    // What holds the core's default is left to the core, as tarn-cli leaves an option not given.
    if (FMinEx->value() != 0 || FMaxEx->value() != 0)
        choices.Ex = TFitBounds{FMinEx->value(), FMaxEx->value()};
    const TFitBounds cv{FMinCv->value(), FMaxCv->value()}, defaultCv = DefaultCvBounds();
    if (cv.Min != defaultCv.Min || cv.Max != defaultCv.Max)
        choices.Cv = cv;
    const TFitBounds cs_cv = ShownCs_Cv(), defaultCs_Cv = DefaultCs_CvBounds(type);
    if (cs_cv.Min != defaultCs_Cv.Min || cs_cv.Max != defaultCs_Cv.Max)
        choices.Cs_Cv = cs_cv;
    choices.SolverName = FSolver->currentText().toStdString();
    choices.PopulationSize = FPopulation->value();
    choices.Generations = FGenerations->value();
    choices.EliteCount = FElite->value();
    return choices;
}

} // namespace tarn
