#pragma once
// The reference values of reference/estimation_reference.txt (made by
// reference/make_estimation_reference.py with SciPy), and the samples they were computed from.
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "statistics/EmpiricalFrequency.h"

namespace tarn::testref {

struct Sample {
    std::string Name;
    int N = 0, A = 0; // one surveyed group (period N, A values), 0 0 for none
    std::vector<double> Values;
};

struct Record {
    std::string Kind;               // "tau3", "l2sigma", "lmom", "ml"
    std::vector<std::string> Words; // the words after the kind
    std::vector<double> Numbers;    // the trailing numbers
};

struct Reference {
    std::map<std::string, Sample> Samples;
    std::vector<Record> Records;
};

// A reference file of this folder's format (sample and record lines).
inline Reference Read(const std::string& file) {
    {
        Reference r;
        std::ifstream in(TARN_SOURCE_DIR "/tests/statistics/reference/" + file);
        if (!in)
            throw std::runtime_error("cannot read " + file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "sample") {
                Sample s;
                words >> s.Name >> s.N >> s.A;
                double v;
                while (words >> v)
                    s.Values.push_back(v);
                r.Samples[s.Name] = s;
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
    }
}

inline const Reference& Load() {
    static const Reference ref = Read("estimation_reference.txt");
    return ref;
}

// The sample's points and statistics, as the empirical-frequency step computes them.
inline TEmpiricalFrequencyResult Frequencies(const Sample& s) {
    TObservedSeries series;
    for (std::size_t i = 0; i < s.Values.size(); ++i)
        series.Values.push_back({s.Values[i], std::to_string(1900 + i)});
    if (s.N > 0)
        series.Surveys.push_back({s.N, s.A, 0});
    return CalcEmpiricalFrequency(series, mltP3);
}

inline TMatchLineType TypeOf(const std::string& id) {
    return static_cast<TMatchLineType>(StrToMatchLineType(id));
}

} // namespace tarn::testref
