#include "series/SeriesMoments.h"

#include <cmath>

#include "series/SourcePointSeries.h"

namespace tarn {

std::optional<TSampleMoments> PlainMoments(const std::vector<double>& y) {
    const std::size_t n = y.size();
    if (n < 2)
        return std::nullopt;
    double sum = 0;
    for (double v : y)
        sum += v;
    const double m = sum / double(n);
    if (m == 0.0 || !std::isfinite(m))
        return std::nullopt;
    double ss = 0;
    for (double v : y)
        ss += (v - m) * (v - m);
    const double s = std::sqrt(ss / double(n - 1));
    if (!(s > 0.0) || !std::isfinite(s))
        return std::nullopt;
    // Weight-function skew with the standard normal density as weight; the density's constant
    // factor cancels in the ratio but is kept so the sums are the textbook ones.
    const double invSqrt2Pi = 0.3989422804014327;
    double t = 0, sd = 0;
    for (double v : y) {
        const double d = v - m;
        const double z = d / s;
        const double phi = std::exp(-0.5 * z * z) * invSqrt2Pi;
        t += d * phi;
        sd += d * d * phi;
    }
    if (!(sd > 0.0))
        return std::nullopt;
    TSampleMoments r;
    r.Ex = m;
    r.Cv = s / m;
    r.Cs = -4.0 * s * t / sd;
    if (!std::isfinite(r.Cv) || !std::isfinite(r.Cs))
        return std::nullopt;
    return r;
}

std::optional<TCurveParams> CurveParamsFromSeries(TSourcePointSeries& ASeries, TMatchLineType AType) {
    if (!(ASeries.Ex() > 0.0)) {
        auto m = PlainMoments(ASeries.YValues());
        if (!m)
            return std::nullopt;
        ASeries.SetEx(m->Ex);
        ASeries.SetCv(m->Cv);
        ASeries.SetCs(m->Cs);
    }
    if (AType == mltLogP3) {
        if (ASeries.LnCv() == 0.0) {
            // Series from older documents carry no statistics of the logarithms; without them the
            // ratio below would be 0/0.
            std::vector<double> logs;
            for (double v : ASeries.YValues()) {
                if (!(v > 0.0))
                    return std::nullopt;
                logs.push_back(std::log(v));
            }
            auto lm = PlainMoments(logs);
            if (!lm)
                return std::nullopt;
            ASeries.SetLnEx(lm->Ex);
            ASeries.SetLnCv(lm->Cv);
            ASeries.SetLnCs(lm->Cs);
        }
        return TCurveParams{ASeries.LnEx(), ASeries.LnCv(), ASeries.LnCs() / ASeries.LnCv()};
    }
    if (ASeries.Cv() == 0.0)
        return std::nullopt;
    return TCurveParams{ASeries.Ex(), ASeries.Cv(), ASeries.Cs() / ASeries.Cv()};
}

} // namespace tarn
