#include "statistics/ConfidenceBand.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/NameMatch.h"

namespace tarn {

const char* BandMethodName(TBandMethod method) {
    return method == TBandMethod::Bootstrap ? "bootstrap" : "analytic";
}

bool BandMethodFromName(const std::string& name, TBandMethod& method) {
    for (TBandMethod m : {TBandMethod::Analytic, TBandMethod::Bootstrap})
        if (MatchesIgnoringCase(BandMethodName(m), name)) {
            method = m;
            return true;
        }
    return false;
}

namespace {

// Linear interpolation between order statistics of sorted values (the usual sample quantile).
double Quantile(const std::vector<double>& sorted, double q) {
    const double h = q * static_cast<double>(sorted.size() - 1);
    const std::size_t lo = static_cast<std::size_t>(std::floor(h));
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

} // namespace

TSampledSpread SampledSpread(std::vector<double>& values, double level) {
    CheckConfidenceLevel(level);
    if (values.size() < 2)
        throw EInvalidArgument("a spread needs at least 2 sampled values");
    std::sort(values.begin(), values.end());
    const double n = static_cast<double>(values.size());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double ss = 0;
    for (double x : values)
        ss += (x - mean) * (x - mean);
    const double tail = (1 - level) / 2;
    return {std::sqrt(ss / (n - 1)), Quantile(values, tail), Quantile(values, 1 - tail)};
}

TConfidenceBand::TConfidenceBand(TBandMethod method, TMatchLineType type, const TCurveParams& curve,
                                 double level)
    : FMethod(method), FType(type), FCurve(curve), FLevel(level) {}

TConfidenceBand TConfidenceBand::Analytic(TMatchLineType type, const TCurveParams& curve, int n,
                                          double level) {
    // Refuses the level, a series too short, a type without a formula.
    AnalyticInterval(type, curve, 0.01, n, level);
    TConfidenceBand band(TBandMethod::Analytic, type, curve, level);
    band.FSampleSize = n;
    return band;
}

TConfidenceBand TConfidenceBand::FromReplicates(TMatchLineType type, const TCurveParams& curve,
                                                std::vector<TCurveParams> fits, double level, int replicates,
                                                int failed) {
    CheckConfidenceLevel(level);
    if (fits.size() < 2)
        throw EInvalidArgument("a bootstrap band needs at least 2 fitted replicates");
    TConfidenceBand band(TBandMethod::Bootstrap, type, curve, level);
    band.FReplicates = replicates;
    band.FFailed = failed;
    band.FFits = std::move(fits);
    return band;
}

TDesignInterval TConfidenceBand::At(double P) const {
    if (FMethod == TBandMethod::Analytic)
        return AnalyticInterval(FType, FCurve, P, FSampleSize, FLevel);
    TDesignInterval d;
    d.P = P;
    d.Xp = DesignValue(FType, P, FCurve.Ex, FCurve.Cv, FCurve.Cs_Cv);
    std::vector<double> values;
    values.reserve(FFits.size());
    for (const TCurveParams& c : FFits)
        values.push_back(DesignValue(FType, P, c.Ex, c.Cv, c.Cs_Cv));
    const TSampledSpread s = SampledSpread(values, FLevel);
    d.SE = s.SE;
    d.Lower = s.Lower;
    d.Upper = s.Upper;
    return d;
}

bool TConfidenceBand::Fits(TMatchLineType type, const TCurveParams& curve) const {
    return type == FType && curve.Ex == FCurve.Ex && curve.Cv == FCurve.Cv && curve.Cs_Cv == FCurve.Cs_Cv;
}

} // namespace tarn
