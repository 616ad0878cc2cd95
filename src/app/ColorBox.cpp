/*
 * A tool button whose menu and icon both draw colours through Swatch. Menu choices go through
 * Pick, which stores the colour, redraws the icon and emits ColorChanged; SetColor does the same
 * without the signal, so code can fill the box without triggering a change. An invalid QColor
 * travels the same path as any other and means automatic.
 */
#include "app/ColorBox.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace tarn {

namespace {
// An invalid colour gives an empty frame with a diagonal line, so automatic cannot be mistaken for
// white.
QIcon Swatch(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(90, 90, 90));
    if (color.isValid())
        painter.setBrush(color);
    painter.drawRect(1, 1, 13, 13);
    if (!color.isValid())
        painter.drawLine(2, 13, 13, 2);
    return QIcon(pixmap);
}
} // namespace

TColorBox::TColorBox(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    auto* menu = new QMenu(this);
    menu->addAction(Swatch(QColor()), tr("自动"), this, [this] { Pick(QColor()); });
    menu->addSeparator();
    const std::pair<QColor, QString> common[] = {{Qt::black, tr("黑色")},
                                                 {QColor(0xC0, 0, 0), tr("红色")},
                                                 {QColor(0, 0x80, 0), tr("绿色")},
                                                 {QColor(0, 0, 0xC0), tr("蓝色")},
                                                 {QColor(0xC0, 0x80, 0), tr("橙色")},
                                                 {QColor(0x80, 0, 0x80), tr("紫色")},
                                                 {QColor(0, 0x80, 0x80), tr("青色")},
                                                 {Qt::gray, tr("灰色")}};
    for (const auto& [color, name] : common) {
        // A copy that each lambda can keep, since the array is gone once the constructor returns.
        const QColor c = color;
        menu->addAction(Swatch(c), name, this, [this, c] { Pick(c); });
    }
    menu->addSeparator();
    menu->addAction(tr("其他颜色(&M)..."), this, [this] {
        const QColor c = QColorDialog::getColor(FColor.isValid() ? FColor : Qt::black, this, tr("颜色"));
        // A cancelled dialog returns an invalid colour, which Pick would take as the choice of
        // automatic.
        if (c.isValid())
            Pick(c);
    });
    setMenu(menu);
    UpdateIcon();
}

void TColorBox::SetColor(const QColor& color) {
    FColor = color;
    UpdateIcon();
}

void TColorBox::Pick(const QColor& color) {
    SetColor(color);
    emit ColorChanged(color);
}

void TColorBox::UpdateIcon() {
    setIcon(Swatch(FColor));
}

} // namespace tarn
