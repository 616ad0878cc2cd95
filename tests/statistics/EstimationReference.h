#pragma once
// The reference values of reference/estimation_reference.txt (made by
// reference/make_estimation_reference.py with SciPy), and the samples they were computed from.
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReferenceFile.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn::testref {

struct Sample {
    std::string Name;
    int N = 0, A = 0; // one surveyed group (period N, A values), 0 0 for none
    std::vector<double> Values;
};

using Record = reffile::Record; // Kind "tau3", "l2sigma", "lmom", "ml", ...

struct Reference {
    std::map<std::string, Sample> Samples;
    std::vector<Record> Records;
};

// A reference file of this folder's format (sample and record lines).
inline Reference Read(const std::string& file) {
    Reference r;
    reffile::ReadLines(file, [&](const std::string& kind, std::istringstream& words) {
        if (kind == "sample") {
            Sample s;
            words >> s.Name >> s.N >> s.A;
            double v;
            while (words >> v)
                s.Values.push_back(v);
            r.Samples[s.Name] = s;
        } else {
            r.Records.push_back(reffile::ParseRecord(kind, words));
        }
    });
    return r;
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
