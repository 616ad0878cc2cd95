/*
 * Edits picture options in a form and hands them back as a TPictureOptions. The constructor turns
 * a stored pixel width into millimetres, and Options() turns the millimetres and the resolution
 * back into pixels, so between the two the widgets hold the choice. A change of width, resolution
 * or size mode runs UpdatePixels(), which shows the resulting size.
 */
#include "app/PictureOptionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/Prompter.h"

namespace tarn {

TPictureOptionsDialog::TPictureOptionsDialog(const TPictureOptions& options, bool raster, const QSize& screen,
                                             QWidget* parent)
    : QDialog(parent), FRaster(raster), FScreen(screen) {
    setWindowTitle(tr("图片选项"));
    auto* layout = new QVBoxLayout(this);

    auto* sizeBox = new QGroupBox(tr("图片大小"), this);
    auto* grid = new QGridLayout(sizeBox);
    rbScreenSize =
        new QRadioButton(tr("屏幕大小 (%1 × %2 像素)").arg(screen.width()).arg(screen.height()), sizeBox);
    rbWidth = new QRadioButton(tr("宽度"), sizeBox);
    spWidthMm = new QDoubleSpinBox(sizeBox);
    spWidthMm->setRange(20, 1000);
    spWidthMm->setDecimals(0);
    spWidthMm->setSuffix(QStringLiteral(" mm"));
    spWidthMm->setValue(160);
    cbbDpi = new QComboBox(sizeBox);
    for (int dpi : {150, 300, 600})
        cbbDpi->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    // Index 1 is 300 dpi; it stays selected when the stored resolution is not in the list.
    cbbDpi->setCurrentIndex(1);
    lblPixels = new QLabel(sizeBox);
    grid->addWidget(rbScreenSize, 0, 0, 1, 3);
    grid->addWidget(rbWidth, 1, 0);
    grid->addWidget(spWidthMm, 1, 1);
    grid->addWidget(cbbDpi, 1, 2);
    grid->addWidget(lblPixels, 2, 1, 1, 2);
    auto* group = new QButtonGroup(this);
    group->addButton(rbScreenSize);
    group->addButton(rbWidth);
    if (options.Width > 0 && screen.width() > 0) {
        rbWidth->setChecked(true);
        const int index = cbbDpi->findData(options.Dpi);
        if (index >= 0)
            cbbDpi->setCurrentIndex(index);
        // Converts at the resolution now selected, not the stored one: 1890 pixels at 300 dpi give
        // 160.02, shown as 160 because the box has no decimals. The box also clamps the value to
        // 20..1000 mm.
        spWidthMm->setValue(options.Width * 25.4 / cbbDpi->currentData().toInt());
    } else {
        rbScreenSize->setChecked(true);
    }
    // Hiding the box leaves its radio buttons as they were, so Options() has to test FRaster as
    // well.
    sizeBox->setVisible(raster);
    layout->addWidget(sizeBox);

    chkPrintStyle = new QCheckBox(tr("打印样式(白色背景，无渐变)"), this);
    chkPrintStyle->setChecked(options.PrintStyle);
    chkShowLink = new QCheckBox(tr("显示链接文字"), this);
    chkShowLink->setChecked(options.ShowLink);
    layout->addWidget(chkPrintStyle);
    layout->addWidget(chkShowLink);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected after the widgets are filled, so the label is first computed once, by the call
    // below. Watching rbWidth is enough for both radio buttons, since checking one unchecks the
    // other.
    connect(rbWidth, &QRadioButton::toggled, this, [this] { UpdatePixels(); });
    connect(spWidthMm, &QDoubleSpinBox::valueChanged, this, [this] { UpdatePixels(); });
    connect(cbbDpi, &QComboBox::currentIndexChanged, this, [this] { UpdatePixels(); });
    UpdatePixels();
}

void TPictureOptionsDialog::UpdatePixels() {
    // Goes through Options(), so the label shows the same choice the caller will read.
    const QSize size = PictureSize(FScreen, Options());
    lblPixels->setText(tr("%1 × %2 像素").arg(size.width()).arg(size.height()));
    spWidthMm->setEnabled(rbWidth->isChecked());
    cbbDpi->setEnabled(rbWidth->isChecked());
}

TPictureOptions TPictureOptionsDialog::Options() const {
    TPictureOptions options;
    options.PrintStyle = chkPrintStyle->isChecked();
    options.ShowLink = chkShowLink->isChecked();
    // In the other cases Width and Dpi keep the defaults of TPictureOptions.
    if (FRaster && rbWidth->isChecked()) {
        options.Dpi = cbbDpi->currentData().toInt();
        options.Width = PixelsForWidth(spWidthMm->value(), options.Dpi);
    }
    return options;
}

} // namespace tarn
