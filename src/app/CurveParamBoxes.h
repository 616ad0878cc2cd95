#pragma once
// The parameter boxes of the current curve, "Ex", "Cv" and "Cs/Cv" on the ribbon: they show a curve's
// parameters and report the user's edits; showing a curve is not an edit.
#include <QObject>
#include <QWidget>
#include <array>
#include <optional>

#include "statistics/MathLib.h"

class QDoubleSpinBox;

namespace tarn {

class TRibbonGroup;

class TCurveParamBoxes : public QObject {
    Q_OBJECT
  public:
    explicit TCurveParamBoxes(QObject* parent = nullptr);

    // Puts the three boxes, with their captions, into a ribbon group.
    void AddTo(TRibbonGroup& group);

    // The parameters as the boxes hold them: the shown curve's own, to the last bit, while the boxes
    // still hold what Show wrote into them. (A box keeps ten decimals, so a fitted Cv read back from it may
    // differ in its last digits from the curve's, and a band computed for the curve would no longer match
    // it.)
    TCurveParams Params() const;
    // Writes parameters into the boxes without reporting an edit. The Cv and Cs/Cv boxes widen to show
    // the values as they are (a log-Pearson III curve of values below 1 has a negative Cv, a fitted or
    // typed Cs/Cv may lie below 2): clamping a shown value would hand the clamped one back to the curve
    // at the next edit of any box.
    void Show(const TCurveParams& params);
    void SetEnabled(bool enabled);
    // Marks the boxes as holding parameters the curve refused (a red frame, the reason as their tip);
    // an empty reason takes the mark away. Showing a curve takes it away too.
    void ShowRefusal(const QString& reason);
    // The three boxes, for commands that must hold them back while they run.
    std::array<QWidget*, 3> Widgets() const;

  signals:
    // The user changed a value.
    void Edited();

  private:
    QDoubleSpinBox *FEx, *FCv, *FCs_Cv;
    bool FShowing = false;
    std::optional<TCurveParams> FShown; // the shown curve's parameters, until a box is edited
    TCurveParams FShownHeld{};          // what the boxes held right after showing them
};

} // namespace tarn
