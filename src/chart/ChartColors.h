#pragma once
// Colours of the chart content (32-bit 0x00BBGGRR values) and their Qt form. Values naming a
// system colour are drawn in the palette's text colour.
#include <QColor>

#include "series/ChartColor.h"

namespace tarn {

QColor ToQColor(TColor color);
// An opaque RGB colour as a content value.
TColor FromQColor(const QColor& color);

} // namespace tarn
