#include "statistics/ConfidenceBand.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/NameMatch.h"
#include "statistics/MaximumLikelihood.h"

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

const char* BootstrapConstructionName(TBootstrapConstruction c) {
    return c == TBootstrapConstruction::Percentile ? "percentile" : "bootstrap";
}

bool BootstrapConstructionFromName(const std::string& name, TBootstrapConstruction& c) {
    for (TBootstrapConstruction m : {TBootstrapConstruction::BCa, TBootstrapConstruction::Percentile})
        if (MatchesIgnoringCase(BootstrapConstructionName(m), name)) {
            c = m;
            return true;
        }
    return false;
}

TSampledSpread BcaSpread(std::vector<double>& values, double estimate, const std::vector<double>& jackknife,
                         double level) {
    TSampledSpread s = SampledSpread(values, level); // sorts; its SE stands
    const double B = static_cast<double>(values.size());
    // Share below the estimate, ties half, kept off 0 and 1 so that z0 stays finite.
    const auto lo = std::lower_bound(values.begin(), values.end(), estimate);
    const auto hi = std::upper_bound(values.begin(), values.end(), estimate);
    double share = (static_cast<double>(lo - values.begin()) + 0.5 * static_cast<double>(hi - lo)) / B;
    share = std::clamp(share, 0.5 / B, 1 - 0.5 / B);
    const double z0 = NormalQuantile(share);
    double a = 0;
    if (jackknife.size() >= 3) {
        const double mean =
            std::accumulate(jackknife.begin(), jackknife.end(), 0.0) / static_cast<double>(jackknife.size());
        double s2 = 0, s3 = 0;
        for (double t : jackknife) {
            const double d = mean - t;
            s2 += d * d;
            s3 += d * d * d;
        }
        if (s2 > 0)
            a = s3 / (6 * std::pow(s2, 1.5));
    }
    const double z = IntervalQuantile(level);
    auto point = [&](double zq) {
        const double w = z0 + zq;
        const double denom = 1 - a * w;
        // An acceleration this large (beyond any the estimators here give) would fold the
        // percentile scale over; the end of the sample is as far as the interval can go.
        if (!(denom > 0))
            return zq < 0 ? 0.0 : 1.0;
        return StdNormalCDF(z0 + w / denom);
    };
    s.Lower = Quantile(values, point(-z));
    s.Upper = Quantile(values, point(z));
    return s;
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

TConfidenceBand TConfidenceBand::Information(TMatchLineType type, const TCurveParams& curve,
                                             const TEmpiricalFrequencyResult& sample, double level) {
    CheckConfidenceLevel(level);
    TConfidenceBand band(TBandMethod::Analytic, type, curve, level);
    band.FSampleSize = static_cast<int>(sample.Points.size());
    band.FInformation = std::make_shared<const TLikelihoodInformation>(type, curve, sample);
    return band;
}

TConfidenceBand TConfidenceBand::FromReplicates(TMatchLineType type, const TCurveParams& curve,
                                                std::vector<TCurveParams> fits, double level, int replicates,
                                                int failed, TBootstrapConstruction construction,
                                                std::vector<TCurveParams> jackknife) {
    CheckConfidenceLevel(level);
    if (fits.size() < 2)
        throw EInvalidArgument("a bootstrap band needs at least 2 fitted replicates");
    TConfidenceBand band(TBandMethod::Bootstrap, type, curve, level);
    band.FReplicates = replicates;
    band.FFailed = failed;
    band.FFits = std::move(fits);
    band.FJackknife = std::move(jackknife);
    band.FConstruction = construction;
    return band;
}

TDesignInterval TConfidenceBand::At(double P) const {
    if (FMethod == TBandMethod::Analytic)
        return FInformation ? FInformation->Interval(P, FLevel, TAnalyticConstruction::TwoSided)
                            : AnalyticInterval(FType, FCurve, P, FSampleSize, FLevel);
    TDesignInterval d;
    d.P = P;
    d.Xp = DesignValue(FType, P, FCurve.Ex, FCurve.Cv, FCurve.Cs_Cv);
    std::vector<double> values;
    values.reserve(FFits.size());
    for (const TCurveParams& c : FFits)
        values.push_back(DesignValue(FType, P, c.Ex, c.Cv, c.Cs_Cv));
    std::vector<double> jack;
    for (const TCurveParams& c : FJackknife)
        jack.push_back(DesignValue(FType, P, c.Ex, c.Cv, c.Cs_Cv));
    const TSampledSpread s = FConstruction == TBootstrapConstruction::Percentile
                                 ? SampledSpread(values, FLevel)
                                 : BcaSpread(values, d.Xp, jack, FLevel);
    d.SE = s.SE;
    d.Lower = s.Lower;
    d.Upper = s.Upper;
    return d;
}

bool TConfidenceBand::Fits(TMatchLineType type, const TCurveParams& curve) const {
    return type == FType && curve.Ex == FCurve.Ex && curve.Cv == FCurve.Cv && curve.Cs_Cv == FCurve.Cs_Cv;
}

} // namespace tarn
