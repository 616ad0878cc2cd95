#pragma once
// The settings of the optimise command, shown in the drop-down panel of "开始优化(&G)": the search
// range of each parameter, the criterion, the solver with its generations, population and elite.
// The command reads them only as a whole, through ApplyTo.
#include <QStringList>
#include <QWidget>
#include <vector>

#include "fitting/FitDescription.h"
#include "fitting/MethodFit.h"

class QAbstractSpinBox;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace tarn {

class TRibbonGroup;

class TFitSettingsPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TFitSettingsPanel(QWidget* parent = nullptr);

    // The solvers the user may choose from, the first chosen; without `showChoice` the solver and
    // the elite rows are hidden and every fit runs the first.
    void OfferSolvers(const QStringList& names, bool showChoice);

    // Writes the settings into a fit: the criterion of the button down (OLS when none is), the three
    // ranges as typed (Ex 0 to 0 asks for the range of the observed values; equal bounds fix a
    // parameter), the solver and its sizes. A value still being typed counts as typed: it is committed
    // first, brought into its box's range.
    void ApplyTo(TFitDescription& fit);

    // The criterion of the button down; OLS when none is.
    TObjectDistanceType Criterion() const;

    // The method the command gives the curve its parameters by: the optimiser's fit (the default) or
    // an estimation method. Its box sits on the ribbon beside the command.
    TFitMethod Method() const;
    void AddMethodChoiceTo(TRibbonGroup& group);

  private:
    std::vector<QAbstractSpinBox*> Boxes() const;
    // The box's own text, read as a number and put through setValue, which clamps it to the range;
    // text that is no number leaves the value as it was.
    static void CommitTypedValue(QAbstractSpinBox* box);

    QDoubleSpinBox *FMinEx, *FMaxEx, *FMinCv, *FMaxCv, *FMinCs_Cv, *FMaxCs_Cv;
    QAction *FCriterionK1, *FCriterionK2, *FCriterionK2_;
    QComboBox* FMethod;
    QComboBox* FSolver;
    QWidget* FSolverRow;
    QSpinBox *FGenerations, *FPopulation, *FElite;
    QWidget* FEliteRow;
};

} // namespace tarn
