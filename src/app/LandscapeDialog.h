#pragma once
// "拟合景观": the landscape of the current curve's fit in a window of its own, computed on every core
// with a progress dialog that can stop it, at the fitted Ex or profiled over Ex, and saved as a
// picture the way the main chart is.
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "fitting/Landscape.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarn {

class TLandscapeChart;

class TdlgLandscape : public QDialog {
    Q_OBJECT
  public:
    // `replicates`: the fits of a bootstrap's replicates, drawn as a cloud; `cloudNote` says why there
    // is none when it is empty (no bootstrap band shown), or is empty itself.
    TdlgLandscape(const TFitDescription& fit, const TCurveParams& fitted,
                  std::vector<TCurveParams> replicates, const QString& cloudNote, QWidget* parent = nullptr);

    // Evaluates the landscape (profiled over Ex when the box is ticked) and draws it; false, with the
    // reason in the note, when it failed or was stopped.
    bool Compute();
    const std::optional<TLandscape>& Landscape() const { return FLandscape; }
    // Why the last Compute gave no landscape: empty when it was stopped.
    const QString& Failure() const { return FFailure; }
    TLandscapeChart* Chart() const { return FChart; }
    QCheckBox* ProfileBox() const { return FProfile; }
    QLabel* Note() const { return FNote; }
    QPushButton* SaveButton() const { return FSave; }
    // "保存图片…": the file and picture dialogs of the main chart, for this chart.
    void SavePicture();

    int ShowModal();
    using TShowModalHook = std::function<int(TdlgLandscape&)>;
    static void SetShowModalHook(TShowModalHook hook);
    // The progress dialog's stop, for tests: polled as the stop condition as well when set.
    static void SetStopHook(std::function<bool()> hook);

  private:
    TFitDescription FFit;
    TCurveParams FFitted;
    std::vector<TCurveParams> FReplicates;
    QString FCloudNote;
    std::optional<TLandscape> FLandscape;
    QString FFailure;
    TLandscapeChart* FChart = nullptr;
    QCheckBox* FProfile = nullptr;
    QLabel* FNote = nullptr;
    QPushButton* FSave = nullptr;
};

} // namespace tarn
