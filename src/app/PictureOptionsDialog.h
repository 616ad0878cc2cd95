#pragma once
// Size and look of a picture of the chart: the screen size or a width in millimetres at 150, 300 or
// 600 dpi (raster pictures only), the print style (white background, no gradient) and whether the
// link annotation is drawn.
#include <QDialog>

#include "app/ChartExport.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

namespace tarn {

class TPictureOptionsDialog : public QDialog {
    Q_OBJECT
  public:
    TPictureOptionsDialog(const TPictureOptions& options, bool raster, const QSize& screen,
                          QWidget* parent = nullptr);

    TPictureOptions Options() const;

    QRadioButton* rbScreenSize = nullptr;
    QRadioButton* rbWidth = nullptr;
    QDoubleSpinBox* spWidthMm = nullptr;
    QComboBox* cbbDpi = nullptr;
    QCheckBox* chkPrintStyle = nullptr;
    QCheckBox* chkShowLink = nullptr;
    QLabel* lblPixels = nullptr;

  private:
    void UpdatePixels();
    bool FRaster;
    QSize FScreen;
};

} // namespace tarn
