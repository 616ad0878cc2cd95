#pragma once
// The settings of the optimise command, shown in the drop-down panel of "开始优化(&G)": the search
// range of each parameter, the criterion, the solver with its generations, population and elite.
// The command reads them only as a whole, as the user's choices of a fit (Choices), which the core
// completes with its defaults exactly as it does for tarn-cli's options.
//
// The ranges start from the core's defaults. The Cs/Cv range follows the type of the curve being
// fitted: each type shows the range last chosen for it, or its own default (2 to 10, or -10 to 10
// for GEV, GLO and LN3, whose skew may be negative).
#include <QStringList>
#include <QWidget>
#include <map>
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

    // Shows the Cs/Cv range of the type: the one last chosen for it, else its default, in boxes that
    // take the values the type admits. The range shown before is kept for its own type.
    void FollowType(TMatchLineType type);
    TMatchLineType Type() const { return FType; }

    // The choices of a fit of a curve of the type (the panel follows the type first): the criterion
    // of the button down (OLS when none is), the ranges as typed, the solver and its sizes. A range
    // that holds the core's default for the type is left to the core (Ex 0 to 0 asks for the range of
    // the observed values; equal bounds fix a parameter). A value still being typed counts as typed: it
    // is committed first, brought into its box's range. The start is the caller's.
    TFitChoices Choices(TMatchLineType type);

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

    // The Cs/Cv range in the boxes, and the one they show for a type.
    TFitBounds ShownCs_Cv() const;
    TFitBounds Cs_CvOf(TMatchLineType type) const;

    QDoubleSpinBox *FMinEx, *FMaxEx, *FMinCv, *FMaxCv, *FMinCs_Cv, *FMaxCs_Cv;
    TMatchLineType FType = mltP3;
    // Cs/Cv ranges chosen for types other than the one shown; a type at its default has none.
    std::map<TMatchLineType, TFitBounds> FChosenCs_Cv;
    QAction *FCriterionK1, *FCriterionK2, *FCriterionK2_;
    QComboBox* FMethod;
    QComboBox* FSolver;
    QWidget* FSolverRow;
    QSpinBox *FGenerations, *FPopulation, *FElite;
    QWidget* FEliteRow;
};

} // namespace tarn
