/*
 * Keeps three number boxes in step with a curve's parameters while telling the program's own
 * writes from the user's. Show widens the ranges, writes the values and remembers both the exact
 * parameters and what the boxes then held. A user's edit drops that memory before Edited goes out,
 * so a handler that calls Params gets the box values.
 */
#include "app/CurveParamBoxes.h"

#include <QDoubleSpinBox>
#include <algorithm>

#include "app/NumberBox.h"
#include "app/Ribbon.h"

namespace tarn {

namespace {
// The usual ranges of the Cv and Cs/Cv boxes.
constexpr double CvRange[2] = {0, 10};
constexpr double Cs_CvRange[2] = {2, 10};
} // namespace

TCurveParamBoxes::TCurveParamBoxes(QObject* parent) : QObject(parent) {
    FEx = new TNumberBox(-UnboundedValue, UnboundedValue, 1);
    FCv = new TNumberBox(CvRange[0], CvRange[1], 0.01);
    FCs_Cv = new TNumberBox(Cs_CvRange[0], Cs_CvRange[1], 0.01);
    FEx->setObjectName(QStringLiteral("spEx"));
    FCv->setObjectName(QStringLiteral("spCv"));
    FCs_Cv->setObjectName(QStringLiteral("spCs_Cv"));
    for (QDoubleSpinBox* box : {FEx, FCv, FCs_Cv})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            // Show's setRange and setValue calls also raise valueChanged; without this check they
            // would be reported as edits.
            if (FShowing)
                return;
            FShown.reset();
            emit Edited();
        });
}

void TCurveParamBoxes::AddTo(TRibbonGroup& group) {
    group.AddControl(QStringLiteral("Ex"), FEx);
    group.AddControl(QStringLiteral("Cv"), FCv);
    group.AddControl(QStringLiteral("Cs/Cv"), FCs_Cv);
}

TCurveParams TCurveParamBoxes::Params() const {
    const TCurveParams held{FEx->value(), FCv->value(), FCs_Cv->value()};
    // The shown curve's own parameters while the boxes still hold what was written into them.
    if (FShown && held.Ex == FShownHeld.Ex && held.Cv == FShownHeld.Cv && held.Cs_Cv == FShownHeld.Cs_Cv)
        return *FShown;
    return held;
}

void TCurveParamBoxes::Show(const TCurveParams& params) {
    FShowing = true;
    // The ranges must widen before the values are set, or setValue would clamp. They start from
    // the usual limits each time: a Cs/Cv of 1.5 gives 1.5 to 10, and a following 3 gives 2 to 10
    // again.
    FCv->setRange(std::min(CvRange[0], params.Cv), std::max(CvRange[1], params.Cv));
    FCs_Cv->setRange(std::min(Cs_CvRange[0], params.Cs_Cv), std::max(Cs_CvRange[1], params.Cs_Cv));
    FEx->setValue(params.Ex);
    FCv->setValue(params.Cv);
    FCs_Cv->setValue(params.Cs_Cv);
    FShowing = false;
    // A value a box could not hold (beyond its range, so clamped) is not the curve's: then the boxes speak.
    const auto holds = [](const QDoubleSpinBox* box, double v) {
        return v >= box->minimum() && v <= box->maximum();
    };
    if (holds(FEx, params.Ex) && holds(FCv, params.Cv) && holds(FCs_Cv, params.Cs_Cv)) {
        FShown = params;
        // Read back rather than copied from params, because a box rounds: 0.12345678912 is held as
        // 0.1234567891, and Params compares with that.
        FShownHeld = {FEx->value(), FCv->value(), FCs_Cv->value()};
    } else
        FShown.reset();
    ShowRefusal({});
}

void TCurveParamBoxes::ShowRefusal(const QString& reason) {
    for (QDoubleSpinBox* box : {FEx, FCv, FCs_Cv}) {
        box->setStyleSheet(
            reason.isEmpty() ? QString() : QStringLiteral("QDoubleSpinBox { border: 1px solid #d00000; }"));
        box->setToolTip(reason);
    }
}

void TCurveParamBoxes::SetEnabled(bool enabled) {
    for (QDoubleSpinBox* box : {FEx, FCv, FCs_Cv})
        box->setEnabled(enabled);
}

std::array<QWidget*, 3> TCurveParamBoxes::Widgets() const {
    return {FEx, FCv, FCs_Cv};
}

} // namespace tarn
