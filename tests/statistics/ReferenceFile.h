#pragma once
// The line format of the reference files of reference/ (made by the SciPy scripts there): one item per
// line, its kind first; blank lines and lines starting with '#' are skipped.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarn::reffile {

// A reference value line: its kind, then words and numbers in any order.
struct Record {
    std::string Kind;
    std::vector<std::string> Words; // the words after the kind
    std::vector<double> Numbers;    // the numbers after the kind
};

// Calls `line(kind, words)` for each line of reference/`file` that is not blank or a comment, with
// `words` positioned after the kind. Throws when the file cannot be read.
template <class F> void ReadLines(const std::string& file, F line) {
    std::ifstream in(TARN_SOURCE_DIR "/tests/statistics/reference/" + file);
    if (!in)
        throw std::runtime_error("cannot read " + file);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string kind;
        words >> kind;
        line(kind, words);
    }
}

// The rest of a record line, each word a number when the whole of it reads as one.
inline Record ParseRecord(const std::string& kind, std::istringstream& words) {
    Record rec;
    rec.Kind = kind;
    std::string w;
    while (words >> w) {
        char* end = nullptr;
        const double v = std::strtod(w.c_str(), &end);
        if (end && *end == '\0' && !w.empty())
            rec.Numbers.push_back(v);
        else
            rec.Words.push_back(w);
    }
    return rec;
}

} // namespace tarn::reffile
