#pragma once
// The colours series are drawn in, and how far apart two colours look. New series take their colour
// from one palette of hues chosen to stay apart for readers with any common colour-vision deficiency
// (the eight colours Okabe and Ito proposed); a new curve skips every palette colour that looks too
// close to a colour already on the chart, by the CIEDE2000 colour difference.
#include <array>
#include <vector>

#include "series/ChartColor.h"

namespace tarn {

struct TLabColor {
    double L = 0, a = 0, b = 0;
};

// CIELAB of an sRGB colour (D65 white).
TLabColor LabOf(TColor color);
// The CIEDE2000 colour difference (kL = kC = kH = 1).
double ColorDifference2000(const TLabColor& x, const TLabColor& y);
double ColorDifference2000(TColor x, TColor y);

// The palette in the order new series take it: vermillion, blue, bluish green, reddish purple, orange,
// black, sky blue, yellow.
extern const std::array<TColor, 8> SeriesPalette;

// Two colours closer than this are told apart only side by side, not as lines across a chart.
constexpr double DistinctColorDifference = 20.0;

// The first palette colour that differs from every colour of `used` by at least
// DistinctColorDifference; when none does, the one farthest from its nearest used colour. System
// colours and "no colour" values in `used` are ignored.
TColor DistinctColor(const std::vector<TColor>& used);

} // namespace tarn
