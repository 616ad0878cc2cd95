#pragma once
// The reference values of reference/historical_reference.txt (made by
// reference/make_historical_reference.py with SciPy): series with surveyed groups, perception
// thresholds and low-outlier thresholds, and the censored estimates of them.
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "statistics/EmpiricalFrequency.h"

namespace tarn::histref {

struct Record {
    std::string Kind;               // "partial", "cml", "ema"
    std::vector<std::string> Words; // the words after the kind
    std::vector<double> Numbers;    // the trailing numbers
};

struct Reference {
    std::map<std::string, TObservedSeries> Series;
    std::vector<Record> Records;
};

inline const Reference& Load() {
    static const Reference ref = [] {
        Reference r;
        std::ifstream in(TARN_SOURCE_DIR "/tests/statistics/reference/historical_reference.txt");
        if (!in)
            throw std::runtime_error("cannot read historical_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "hsample") {
                std::string name;
                int groups = 0;
                words >> name >> groups;
                TObservedSeries s;
                for (int k = 0; k < groups; ++k) {
                    TSurvey g;
                    double t = 0;
                    words >> g.Year >> g.Count >> t;
                    g.Threshold = t;
                    s.Surveys.push_back(g);
                }
                double v;
                while (words >> v)
                    s.Values.push_back({v, ""});
                r.Series[name] = s;
                continue;
            }
            if (kind == "lowthreshold") {
                std::string name;
                double low = 0;
                words >> name >> low;
                r.Series.at(name).LowThreshold = low;
                continue;
            }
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
            r.Records.push_back(rec);
        }
        return r;
    }();
    return ref;
}

} // namespace tarn::histref
