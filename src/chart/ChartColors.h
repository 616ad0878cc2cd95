#pragma once
// Colours of the chart content (32-bit 0x00BBGGRR values) and their Qt form. Values naming a
// system colour are drawn in the palette's text colour.
#include <QColor>

#include "series/ChartColor.h"

namespace tarn {

class TTarnChartContent;

QColor ToQColor(TColor color);
// An opaque RGB colour as a content value.
TColor FromQColor(const QColor& color);
// A colour for a new curve: the first colour of the series palette that looks distinct from every
// series of the content, so that a curve stands apart from its points and from the other curves.
TColor UnusedCurveColor(const TTarnChartContent& content);

} // namespace tarn
