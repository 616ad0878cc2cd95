/*
 * Converts colours between content values and Qt, and picks a new curve's colour from those
 * already used in the content.
 */
#include "chart/ChartColors.h"

#include <QGuiApplication>
#include <QPalette>

#include "series/ChartContent.h"
#include "series/CurvePalette.h"

namespace tarn {

QColor ToQColor(TColor color) {
    if (!IsRGBColor(color))
        return QGuiApplication::palette().color(QPalette::WindowText);
    return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
}

TColor FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return RGBColor(std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue()));
}

TColor UnusedCurveColor(const TTarnChartContent& content) {
    // Position 0 belongs to the axis labels, so collecting starts at 1; without further series the
    // list stays empty.
    std::vector<TColor> used;
    for (std::size_t i = 1; i < content.SeriesCount(); ++i)
        used.push_back(content.Series(i)->Color());
    return DistinctColor(used);
}

} // namespace tarn
