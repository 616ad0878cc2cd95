#include "chart/ChartColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace tarn {

QColor ToQColor(TColor color)
{
    if (!IsRGBColor(color))
        return QGuiApplication::palette().color(QPalette::WindowText);
    return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
}

TColor FromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return RGBColor(std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue()));
}

} // namespace tarn
