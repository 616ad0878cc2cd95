// The L-moment ratio diagram of a region as an SVG picture, for the README and for reports: reads the
// output of `tarn-cli region --json` on standard input and writes the picture on standard output. The
// sites are circles whose area follows their record length (discordant ones red), the regional average
// a cross, behind them the t4-t3 lines of the five candidate distributions, the lower bound of t4 and
// the points of the two-parameter distributions, computed by the same core routines the program uses
// for the goodness-of-fit measure. Lines are clipped at the frame and broken where a distribution has
// no member. Run by scripts/region-diagram.sh.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "regional/Distributions.h"

using namespace tarn;

namespace {

// Text for the picture: the characters XML gives a meaning to are escaped.
std::string Xml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

int main() {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(std::cin);
    } catch (const std::exception& e) {
        std::cerr << "region-diagram: standard input is not the JSON of tarn-cli region: " << e.what()
                  << "\n";
        return 2;
    }
    const double x0 = -0.1, x1 = 0.5, y0 = -0.05, y1 = 0.3; // t3 across, t4 up
    const double W = 680, H = 480, L = 60, R = 190, T = 20, B = 50;
    const auto X = [&](double t3) { return L + (t3 - x0) / (x1 - x0) * (W - L - R); };
    const auto Y = [&](double t4) { return H - B - (t4 - y0) / (y1 - y0) * (H - T - B); };
    std::printf(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" font-family=\"sans-serif\" "
        "font-size=\"12\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
        W, H);
    std::printf("<defs><clipPath id=\"frame\"><rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\"/></clipPath>"
                "</defs>\n",
                L, T, W - L - R, H - T - B);
    for (int i = 0; i <= 6; ++i) {
        const double t3 = x0 + i * 0.1;
        std::printf("<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">%.1f</text>\n", X(t3), H - B + 16, t3);
        std::printf("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"#dddddd\"/>\n", X(t3), T, X(t3),
                    H - B);
    }
    for (int i = 0; i <= 7; ++i) {
        const double t4 = y0 + i * 0.05;
        std::printf("<text x=\"%g\" y=\"%g\" text-anchor=\"end\">%.2f</text>\n", L - 6, Y(t4) + 4, t4);
        std::printf("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"#dddddd\"/>\n", L, Y(t4), W - R,
                    Y(t4));
    }
    std::printf("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"none\" stroke=\"black\"/>\n", L, T,
                W - L - R, H - T - B);
    std::printf("<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">L-skewness t3</text>\n", (L + W - R) / 2,
                H - 12);
    std::printf("<text x=\"16\" y=\"%g\" transform=\"rotate(-90 16 %g)\" text-anchor=\"middle\">L-kurtosis "
                "t4</text>\n",
                (T + H - B) / 2, (T + H - B) / 2);

    // A line of t4 against t3 over the frame's t3, broken where t4 cannot be had.
    const auto line = [&](const std::function<double(double)>& t4Of, const char* colour, const char* dash) {
        std::string path;
        bool open = false;
        for (int i = 0; i <= 240; ++i) {
            const double t3 = x0 + (x1 - x0) * i / 240;
            double t4 = NAN;
            try {
                t4 = t4Of(t3);
            } catch (const std::exception&) {
            }
            if (!std::isfinite(t4)) {
                open = false;
                continue;
            }
            char p[64];
            std::snprintf(p, sizeof p, "%s%.2f,%.2f", open ? " L" : " M", X(t3), Y(t4));
            path += p;
            open = true;
        }
        std::printf(
            "<path d=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\"%s clip-path=\"url(#frame)\"/>\n",
            path.c_str(), colour, dash);
    };
    const char* colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e"};
    const char* names[] = {"GLO", "GEV", "GNO (LN3)", "PE3 (P-III)", "GPA"};
    const double lx = W - R + 14;
    double ly = T + 20;
    int c = 0;
    for (TRegionalDist d : AllRegionalDists) {
        line([d](double t3) { return RegionalDistT4(d, t3); }, colours[c], "");
        std::printf("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"1.5\"/>"
                    "<text x=\"%g\" y=\"%g\">%s</text>\n",
                    lx, ly, lx + 26, ly, colours[c], lx + 32, ly + 4, names[c]);
        ly += 18;
        ++c;
    }
    line(RegionalT4LowerBound, "#6e6e6e", " stroke-dasharray=\"5,3\"");
    std::printf("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"#6e6e6e\" stroke-width=\"1.5\" "
                "stroke-dasharray=\"5,3\"/><text x=\"%g\" y=\"%g\">lower bound of t4</text>\n",
                lx, ly, lx + 26, ly, lx + 32, ly + 4);
    ly += 24;

    // The two-parameter distributions: exponential, Gumbel, logistic, normal, uniform.
    for (const TRatioPoint& m : TwoParameterRatioPoints()) {
        const double mx = X(m.T3), my = Y(m.T4);
        std::printf("<rect x=\"%.2f\" y=\"%.2f\" width=\"5\" height=\"5\"/><text x=\"%.2f\" y=\"%.2f\" "
                    "font-size=\"10\" font-weight=\"bold\">%s</text>\n",
                    mx - 2.5, my - 2.5, mx + 4, my + 12, m.Letter);
    }
    std::printf("<rect x=\"%g\" y=\"%g\" width=\"5\" height=\"5\"/>", lx + 10, ly - 2.5);
    const char* meanings[] = {"E exponential", "G Gumbel, L logistic", "N normal, U uniform"};
    for (int k = 0; k < 3; ++k)
        std::printf("<text x=\"%g\" y=\"%g\">%s</text>\n", lx + 32, ly + 4 + 14 * k, meanings[k]);
    ly += 50;

    bool anyDiscordant = false;
    for (const auto& s : j.at("sites")) {
        const double r = std::sqrt(s.at("n").get<double>()) / 2.5;
        const bool discordant = s.at("discordant").get<bool>();
        anyDiscordant = anyDiscordant || discordant;
        std::printf(
            "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\" fill-opacity=\"0.45\" stroke=\"black\" "
            "stroke-width=\"0.6\"><title>%s</title></circle>\n",
            X(s.at("t3").get<double>()), Y(s.at("t4").get<double>()), r, discordant ? "#d62728" : "#7f7f7f",
            Xml(s.at("name").get<std::string>()).c_str());
    }
    const double ax = X(j.at("average").at("t3").get<double>()),
                 ay = Y(j.at("average").at("t4").get<double>());
    const auto cross = [](double x, double y) {
        std::printf("<path d=\"M%.2f,%.2f l12,12 m0,-12 l-12,12\" stroke=\"black\" stroke-width=\"2.5\"/>\n",
                    x - 6, y - 6);
    };
    cross(ax, ay);
    std::printf("<circle cx=\"%g\" cy=\"%g\" r=\"4\" fill=\"#7f7f7f\" fill-opacity=\"0.45\" stroke=\"black\" "
                "stroke-width=\"0.6\"/><text x=\"%g\" y=\"%g\">sites (area ~ n)</text>\n",
                lx + 12, ly, lx + 32, ly + 4);
    ly += 20;
    if (anyDiscordant) {
        std::printf(
            "<circle cx=\"%g\" cy=\"%g\" r=\"4\" fill=\"#d62728\" fill-opacity=\"0.45\" stroke=\"black\" "
            "stroke-width=\"0.6\"/><text x=\"%g\" y=\"%g\">discordant sites</text>\n",
            lx + 12, ly, lx + 32, ly + 4);
        ly += 20;
    }
    cross(lx + 12, ly);
    std::printf("<text x=\"%g\" y=\"%g\">regional average</text>\n", lx + 32, ly + 4);
    std::printf("</svg>\n");
    return 0;
}
