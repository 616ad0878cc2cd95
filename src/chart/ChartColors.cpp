#include "chart/ChartColors.h"

#include <QGuiApplication>
#include <QPalette>

#include "series/ChartContent.h"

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
    // Dark, saturated colours that stay apart on screen and in print.
    static const TColor palette[] = {RGBColor(0, 60, 200),  RGBColor(200, 100, 0), RGBColor(0, 130, 60),
                                     RGBColor(140, 0, 140), RGBColor(0, 130, 130), RGBColor(200, 0, 100),
                                     RGBColor(120, 80, 40), RGBColor(220, 20, 20), RGBColor(80, 140, 0),
                                     RGBColor(90, 90, 90)};
    for (TColor candidate : palette) {
        bool used = false;
        for (std::size_t i = 1; i < content.SeriesCount() && !used; ++i)
            used = content.Series(i)->Color() == candidate;
        if (!used)
            return candidate;
    }
    return palette[(content.SeriesCount() - 1) % std::size(palette)];
}

} // namespace tarn
