// The series palette and the colour difference that keeps new curves apart from what the chart shows.
#include <algorithm>
#include <gtest/gtest.h>

#include "series/CurvePalette.h"

namespace tarn {
namespace {

// Pairs of the published CIEDE2000 test data of Sharma, Wu and Dalal (2005), chosen to cover the hue
// wrap-around at 0/360 degrees, the averaging of hues more than 180 degrees apart, greys, large
// differences and near-black colours.
TEST(CurvePalette, ColorDifferenceMatchesThePublishedTestPairs) {
    const struct {
        TLabColor X, Y;
        double Expected;
    } rows[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
        {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
        {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const auto& row : rows) {
        EXPECT_NEAR(ColorDifference2000(row.X, row.Y), row.Expected, 5e-5) << "pair " << row.Expected;
        EXPECT_NEAR(ColorDifference2000(row.Y, row.X), row.Expected, 5e-5) << "swapped pair " << row.Expected;
    }
}

TEST(CurvePalette, LabOfKnownColours) {
    const struct {
        TColor Color;
        TLabColor Lab;
    } rows[] = {
        {clWhite, {100, 0, 0}}, {clBlack, {0, 0, 0}}, {RGBColor(255, 0, 0), {53.2408, 80.0925, 67.2032}}};
    for (const auto& row : rows) {
        const TLabColor lab = LabOf(row.Color);
        EXPECT_NEAR(lab.L, row.Lab.L, 2e-3) << std::hex << row.Color;
        EXPECT_NEAR(lab.a, row.Lab.a, 2e-3) << std::hex << row.Color;
        EXPECT_NEAR(lab.b, row.Lab.b, 2e-3) << std::hex << row.Color;
    }
}

TEST(CurvePalette, TheFirstEightColoursArePairwiseDistinct) {
    ASSERT_GE(SeriesPalette.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t j = i + 1; j < 8; ++j)
            EXPECT_GT(ColorDifference2000(SeriesPalette[i], SeriesPalette[j]), DistinctColorDifference)
                << std::hex << SeriesPalette[i] << " and " << SeriesPalette[j];
}

// A new curve beside colours already on the chart: the palette's colours that look like one of them
// are passed over, not only the identical ones.
TEST(CurvePalette, NewColourStaysApartFromEveryUsedColour) {
    const std::vector<std::vector<TColor>> cases = {
        {},
        {RGBColor(0xC0, 0x10, 0x10), RGBColor(0x10, 0x40, 0xB0)}, // red points, a blue curve
        {SeriesPalette[0], SeriesPalette[1], SeriesPalette[2]},
        {clWindowText, clDefault, RGBColor(0x00, 0x3C, 0xC8)},
    };
    for (const auto& used : cases) {
        const TColor color = DistinctColor(used);
        for (const TColor u : used)
            if (IsRGBColor(u)) {
                EXPECT_GE(ColorDifference2000(color, u), DistinctColorDifference)
                    << std::hex << color << " beside " << u;
            }
    }
    EXPECT_EQ(DistinctColor({}), SeriesPalette[0]);
    // With every palette colour taken there is still an answer: a palette colour.
    const std::vector<TColor> all(SeriesPalette.begin(), SeriesPalette.end());
    const TColor fallback = DistinctColor(all);
    EXPECT_NE(std::find(SeriesPalette.begin(), SeriesPalette.end(), fallback), SeriesPalette.end());
}

} // namespace
} // namespace tarn
