#pragma once
// Group "置信区间" of the curve tab: whether the selected curve shows its confidence band, at which
// level, by which method (the analytic standard errors, or a bootstrap of the window's estimation
// method with its number of replicates), and "重新计算", which computes a bootstrap band again.
#include <QObject>

#include "series/CustomMatchLineSeries.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace tarn {

class TRibbonGroup;

class TBandPanel : public QObject {
    Q_OBJECT
  public:
    explicit TBandPanel(QObject* parent = nullptr);

    // Puts the controls into the group: the band switch, the level, the method and the replicates.
    void AddTo(TRibbonGroup& group);

    // The settings as the controls show them; and showing a curve's settings (without Edited).
    TBandSettings Settings() const;
    void Show(const TBandSettings& settings);

    // The band switch and "重新计算", for the window to enable with the curve.
    QAction* ShowAction() const { return FShow; }
    QAction* ComputeAction() const { return FCompute; }
    // Every control, for a run to hold back.
    std::vector<QWidget*> Widgets() const;
    void SetEnabled(bool enabled);

  signals:
    // The user changed a setting.
    void Edited();
    // The user asked for the band to be computed again.
    void ComputeRequested();

  private:
    void UpdateReplicatesBox();

    QAction* FShow = nullptr;
    QAction* FCompute = nullptr;
    QDoubleSpinBox* FLevel = nullptr;
    QComboBox* FMethod = nullptr;
    QSpinBox* FReplicates = nullptr;
    bool FShowing = false;
};

} // namespace tarn
