#include "cli/FitLandscape.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace tarn::cli {

namespace {

// The shortest text that reads back to the same double: a script gets the values the program has.
void Append(std::string& out, double value) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value);
    out.append(text, r.ptr);
}

} // namespace

std::string LandscapeCsv(const TLandscape& landscape) {
    std::string out = kLandscapeCsvHeader;
    out += '\n';
    for (std::size_t j = 0; j < landscape.Cs_Cv.size(); ++j)
        for (std::size_t i = 0; i < landscape.Cv.size(); ++i) {
            Append(out, landscape.Cv[i]);
            out += ',';
            Append(out, landscape.Cs_Cv[j]);
            out += ',';
            Append(out, landscape.Ex[landscape.Cell(i, j)]);
            out += ',';
            if (const std::optional<double>& v = landscape.At(i, j))
                Append(out, *v);
            out += '\n';
        }
    return out;
}

void WriteLandscapeCsv(const std::string& path, const TLandscape& landscape) {
    const std::string text = LandscapeCsv(landscape);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot be written");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out)
        throw std::runtime_error("could not be written completely");
}

} // namespace tarn::cli
