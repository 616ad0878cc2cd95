#include "series/CurvePalette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarn {

const std::array<TColor, 8> SeriesPalette = {RGBColor(0xD5, 0x5E, 0x00), RGBColor(0x00, 0x72, 0xB2),
                                             RGBColor(0x00, 0x9E, 0x73), RGBColor(0xCC, 0x79, 0xA7),
                                             RGBColor(0xE6, 0x9F, 0x00), RGBColor(0x00, 0x00, 0x00),
                                             RGBColor(0x56, 0xB4, 0xE9), RGBColor(0xF0, 0xE4, 0x42)};

namespace {

double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabF(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Hue angle in degrees, 0 to 360; 0 for a grey.
double HueDegrees(double b, double a) {
    if (a == 0 && b == 0)
        return 0;
    const double h = std::atan2(b, a) * 180.0 / std::numbers::pi;
    return h < 0 ? h + 360 : h;
}

} // namespace

TLabColor LabOf(TColor color) {
    const double r = Linear(ColorRed(color)), g = Linear(ColorGreen(color)), b = Linear(ColorBlue(color));
    const double X = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double Z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = LabF(X / 0.95047), fy = LabF(Y / 1.0), fz = LabF(Z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double ColorDifference2000(const TLabColor& x, const TLabColor& y) {
    const double pow25_7 = std::pow(25.0, 7);
    const double C1 = std::hypot(x.a, x.b), C2 = std::hypot(y.a, y.b);
    const double Cbar7 = std::pow((C1 + C2) / 2, 7);
    const double G = 0.5 * (1 - std::sqrt(Cbar7 / (Cbar7 + pow25_7)));
    const double a1 = (1 + G) * x.a, a2 = (1 + G) * y.a;
    const double C1p = std::hypot(a1, x.b), C2p = std::hypot(a2, y.b);
    const double h1 = HueDegrees(x.b, a1), h2 = HueDegrees(y.b, a2);
    const bool grey = C1p * C2p == 0;

    double dh = 0;
    if (!grey) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dL = y.L - x.L, dC = C2p - C1p;
    const double dH = 2 * std::sqrt(C1p * C2p) * std::sin(Radians(dh / 2));

    const double Lbar = (x.L + y.L) / 2, Cbarp = (C1p + C2p) / 2;
    double hbar = h1 + h2;
    if (!grey) {
        if (std::abs(h1 - h2) <= 180)
            hbar = (h1 + h2) / 2;
        else if (h1 + h2 < 360)
            hbar = (h1 + h2 + 360) / 2;
        else
            hbar = (h1 + h2 - 360) / 2;
    }
    const double T = 1 - 0.17 * std::cos(Radians(hbar - 30)) + 0.24 * std::cos(Radians(2 * hbar)) +
                     0.32 * std::cos(Radians(3 * hbar + 6)) - 0.20 * std::cos(Radians(4 * hbar - 63));
    const double dTheta = 30 * std::exp(-std::pow((hbar - 275) / 25, 2));
    const double Cbarp7 = std::pow(Cbarp, 7);
    const double RC = 2 * std::sqrt(Cbarp7 / (Cbarp7 + pow25_7));
    const double SL = 1 + 0.015 * (Lbar - 50) * (Lbar - 50) / std::sqrt(20 + (Lbar - 50) * (Lbar - 50));
    const double SC = 1 + 0.045 * Cbarp;
    const double SH = 1 + 0.015 * Cbarp * T;
    const double RT = -std::sin(Radians(2 * dTheta)) * RC;
    const double l = dL / SL, c = dC / SC, h = dH / SH;
    return std::sqrt(l * l + c * c + h * h + RT * c * h);
}

double ColorDifference2000(TColor x, TColor y) {
    return ColorDifference2000(LabOf(x), LabOf(y));
}

TColor DistinctColor(const std::vector<TColor>& used) {
    TColor best = SeriesPalette[0];
    double bestNearest = -1;
    for (const TColor candidate : SeriesPalette) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const TColor u : used)
            if (IsRGBColor(u))
                nearest = std::min(nearest, ColorDifference2000(candidate, u));
        if (nearest >= DistinctColorDifference)
            return candidate;
        if (nearest > bestNearest) {
            bestNearest = nearest;
            best = candidate;
        }
    }
    return best;
}

} // namespace tarn
