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

#include "ReferenceFile.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn::histref {

using Record = reffile::Record; // Kind "partial", "cml", "ema"

struct Reference {
    std::map<std::string, TObservedSeries> Series;
    std::vector<Record> Records;
};

inline const Reference& Load() {
    static const Reference ref = [] {
        Reference r;
        reffile::ReadLines("historical_reference.txt",
                           [&](const std::string& kind, std::istringstream& words) {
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
                               } else if (kind == "lowthreshold") {
                                   std::string name;
                                   double low = 0;
                                   words >> name >> low;
                                   r.Series.at(name).LowThreshold = low;
                               } else {
                                   r.Records.push_back(reffile::ParseRecord(kind, words));
                               }
                           });
        return r;
    }();
    return ref;
}

} // namespace tarn::histref
