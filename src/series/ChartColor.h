#pragma once
// Colours as documents and the chart content keep them: 32-bit values laid out as 0x00BBGGRR for an
// RGB colour. Values whose top byte is 0xFF name a system colour (the index of the system palette
// entry in the low byte); documents store them as signed integers, so they appear negative there.
// clDefault on a point means "draw it in the series colour".
#include <cstdint>

namespace tarn {

using TColor = std::uint32_t;

constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr std::uint8_t ColorRed(TColor c) {
    return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t ColorGreen(TColor c) {
    return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t ColorBlue(TColor c) {
    return std::uint8_t((c >> 16) & 0xFF);
}

constexpr TColor clSystemColor = 0xFF000000u;
constexpr TColor clWindowText = clSystemColor | 8u; // the palette's text colour
constexpr TColor clNone = 0x1FFFFFFFu;
constexpr TColor clDefault = 0x20000000u;

constexpr TColor clBlack = 0x000000u;
constexpr TColor clMaroon = 0x000080u;
constexpr TColor clGreen = 0x008000u;
constexpr TColor clOlive = 0x008080u;
constexpr TColor clNavy = 0x800000u;
constexpr TColor clPurple = 0x800080u;
constexpr TColor clTeal = 0x808000u;
constexpr TColor clGray = 0x808080u;
constexpr TColor clSilver = 0xC0C0C0u;
constexpr TColor clRed = 0x0000FFu;
constexpr TColor clLime = 0x00FF00u;
constexpr TColor clYellow = 0x00FFFFu;
constexpr TColor clBlue = 0xFF0000u;
constexpr TColor clFuchsia = 0xFF00FFu;
constexpr TColor clAqua = 0xFFFF00u;
constexpr TColor clWhite = 0xFFFFFFu;

// True for the values that name an entry of the system palette rather than an RGB colour; the
// desktop program draws those in its palette's text colour.
constexpr bool IsSystemColor(TColor c) {
    return (c & 0xFF000000u) == clSystemColor;
}
// True only for plain 0x00BBGGRR values.
constexpr bool IsRGBColor(TColor c) {
    return (c & 0xFF000000u) == 0;
}

// The signed form documents carry, and back.
constexpr std::int32_t ColorToInt(TColor c) {
    return std::int32_t(c);
}
constexpr TColor ColorFromInt(std::int64_t v) {
    return TColor(std::uint32_t(v));
}

} // namespace tarn
