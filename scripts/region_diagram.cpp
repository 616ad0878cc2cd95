// The L-moment ratio diagram of a region as an SVG picture, for the README and for reports: reads the
// output of `tarn-cli region --json` on standard input and writes the picture on standard output. The
// sites are circles whose area follows their record length, the regional average a cross, and the
// five candidate distributions their t4-t3 curves, computed by the same core routines the program
// uses for the goodness-of-fit measure. Run by scripts/region-diagram.sh.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "regional/Distributions.h"

using namespace tarn;

// Parses the whole input first, then prints the picture in painting order: frame and axis labels,
// curves with their legend entries, site circles, and the average last, so that later shapes lie
// over earlier ones. The helpers X and Y turn ratios into SVG pixels for ticks, curves and data
// alike, which keeps them on one scale. Input that does not parse ends the run with status 2
// before anything is printed.
int main() {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(std::cin);
    } catch (const std::exception& e) {
        std::cerr << "region-diagram: standard input is not the JSON of tarn-cli region: " << e.what()
                  << "\n";
        return 2;
    }
    const double x0 = -0.1, x1 = 0.5, y0 = 0.0, y1 = 0.3; // t3 across, t4 up
    const double W = 640, H = 480, L = 60, R = 150, T = 20, B = 50;
    // The plot area is 430 by 410 pixels, the right margin being left for the legend. For example,
    // t3 = 0.2 gives 60 + 0.3 / 0.6 * 430 = 275.
    const auto X = [&](double t3) { return L + (t3 - x0) / (x1 - x0) * (W - L - R); };
    // SVG's y axis points down, hence the subtraction: t4 = 0 lies at 430, the bottom of the
    // frame, and t4 = 0.3 at 20, its top.
    const auto Y = [&](double t4) { return H - B - (t4 - y0) / (y1 - y0) * (H - T - B); };
    std::printf(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" font-family=\"sans-serif\" "
        "font-size=\"12\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
        W, H);
    std::printf("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"none\" stroke=\"black\"/>\n", L, T,
                W - L - R, H - T - B);
    for (int i = 0; i <= 6; ++i) {
        const double t3 = x0 + i * 0.1;
        std::printf("<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">%.1f</text>\n", X(t3), H - B + 16, t3);
    }
    for (int i = 0; i <= 6; ++i) {
        const double t4 = y0 + i * 0.05;
        std::printf("<text x=\"%g\" y=\"%g\" text-anchor=\"end\">%.2f</text>\n", L - 6, Y(t4) + 4, t4);
    }
    std::printf("<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">L-skewness t3</text>\n", (L + W - R) / 2,
                H - 12);
    std::printf("<text x=\"16\" y=\"%g\" transform=\"rotate(-90 16 %g)\" text-anchor=\"middle\">L-kurtosis "
                "t4</text>\n",
                (T + H - B) / 2, (T + H - B) / 2);
    // Indexed by c without a check, so there must be a colour for each entry of AllRegionalDists.
    const char* colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e"};
    int c = 0;
    for (TRegionalDist d : AllRegionalDists) {
        std::string path;
        // 121 points at steps of 0.005 in t3, both ends included.
        for (int i = 0; i <= 120; ++i) {
            const double t3 = x0 + (x1 - x0) * i / 120;
            double t4;
            try {
                t4 = RegionalDistT4(d, t3);
            } catch (const std::exception&) {
                // A t3 for which the distribution gives no t4 is left out; the path then joins the
                // neighbouring points directly.
                continue;
            }
            char p[64];
            // The first point that succeeds starts the path with M, wherever it falls. Clamping t4
            // keeps the curve inside the frame, so a stretch beyond the range runs along its edge.
            std::snprintf(p, sizeof p, "%s%.2f,%.2f", path.empty() ? "M" : " L", X(t3),
                          Y(std::clamp(t4, y0, y1)));
            path += p;
        }
        std::printf("<path d=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\"/>\n", path.c_str(),
                    colours[c]);
        std::printf("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"1.5\"/>"
                    "<text x=\"%g\" y=\"%g\">%s</text>\n",
                    W - R + 14, T + 20 + 18. * c, W - R + 40, T + 20 + 18. * c, colours[c], W - R + 46,
                    T + 24 + 18. * c, RegionalDistName(d).c_str());
        ++c;
    }
    for (const auto& s : j.at("sites")) {
        // The square root makes the area, not the radius, proportional to n: 25 years give r = 2,
        // 100 years r = 4.
        const double r = std::sqrt(s.at("n").get<double>()) / 2.5;
        std::printf(
            "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\" fill-opacity=\"0.35\" stroke=\"black\" "
            "stroke-width=\"0.6\"><title>%s</title></circle>\n",
            X(s.at("t3").get<double>()), Y(s.at("t4").get<double>()), r,
            s.at("discordant").get<bool>() ? "#d62728" : "#7f7f7f", s.at("name").get<std::string>().c_str());
    }
    const double ax = X(j.at("average").at("t3").get<double>()),
                 ay = Y(j.at("average").at("t4").get<double>());
    // Two strokes of a 12-pixel cross; starting 6 pixels up and left puts their crossing on the
    // average itself.
    std::printf("<path d=\"M%.2f,%.2f l12,12 m0,-12 l-12,12\" stroke=\"black\" stroke-width=\"2.5\"/>\n",
                ax - 6, ay - 6);
    // The factor 5 is the number of curve entries above, at 18 pixels each; another distribution
    // would need it raised.
    std::printf("<text x=\"%g\" y=\"%g\">+ regional average</text>\n", W - R + 14, T + 30 + 18. * 5);
    std::printf("<text x=\"%g\" y=\"%g\">o sites (area ~ n)</text>\n", W - R + 14, T + 48 + 18. * 5);
    std::printf("</svg>\n");
    return 0;
}
