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

namespace {

// The statistics of the values: those stored with the series when its mean is above 0, else the plain
// moments of its values (none when they are not defined).
std::optional<TSampleMoments> ValueMoments(const TSourcePointSeries& ASeries) {
    if (ASeries.Ex() > 0.0)
        return TSampleMoments{ASeries.Ex(), ASeries.Cv(), ASeries.Cs()};
    return PlainMoments(ASeries.YValues());
}

// The statistics of ln X: those stored with the series when it has them (series from older documents
// carry none: a Cv of 0), else the plain moments of the logarithms when every value is positive.
std::optional<TSampleMoments> LogMoments(const TSourcePointSeries& ASeries) {
    if (ASeries.LnCv() != 0.0)
        return TSampleMoments{ASeries.LnEx(), ASeries.LnCv(), ASeries.LnCs()};
    std::vector<double> logs;
    for (double v : ASeries.YValues()) {
        if (!(v > 0.0))
            return std::nullopt;
        logs.push_back(std::log(v));
    }
    return PlainMoments(logs);
}

} // namespace

std::optional<TCurveParams> CurveParamsFromSeries(TSourcePointSeries& ASeries, TMatchLineType AType) {
    const std::optional<TSampleMoments> m = ValueMoments(ASeries);
    if (!m)
        return std::nullopt;
    ASeries.SetEx(m->Ex);
    ASeries.SetCv(m->Cv);
    ASeries.SetCs(m->Cs);
    if (CurveTypeRow(AType).LnParameters) {
        // Without the statistics of the logarithms the ratio below would be 0/0.
        const std::optional<TSampleMoments> lm = LogMoments(ASeries);
        if (!lm)
            return std::nullopt;
        ASeries.SetLnEx(lm->Ex);
        ASeries.SetLnCv(lm->Cv);
        ASeries.SetLnCs(lm->Cs);
        return TCurveParams{lm->Ex, lm->Cv, lm->Cs / lm->Cv};
    }
    if (m->Cv == 0.0)
        return std::nullopt;
    return TCurveParams{m->Ex, m->Cv, m->Cs / m->Cv};
}

TEmpiricalFrequencyResult SampleAsPlotted(const TSourcePointSeries& ASeries) {
    TEmpiricalFrequencyResult out;
    out.Position = ASeries.PlottingPosition();
    out.Treatment = ASeries.SampleTreatment();
    const auto& P = ASeries.PValues();
    const auto& X = ASeries.YValues();
    const auto& W = ASeries.WValues();
    const auto& G = ASeries.ExtreamGroupValues();
    const auto& labels = ASeries.Labels();
    for (std::size_t i = 0; i < P.size() && i < X.size(); ++i) {
        TEmpiricalPoint p;
        p.Serial = static_cast<int>(i) + 1;
        p.Index = p.Serial;
        p.Label = i < labels.size() ? labels[i] : std::string();
        p.Xp = X[i];
        p.P = P[i];
        p.Weight = i < W.size() ? W[i] : 1.0;
        p.Group = i < G.size() ? static_cast<int>(G[i] + 0.5) : 0;
        out.Points.push_back(p);
    }
    if (const std::optional<TSampleMoments> m = ValueMoments(ASeries)) {
        out.Ex = m->Ex;
        out.Cv = m->Cv;
        out.Cs = m->Cs;
    }
    if (const std::optional<TSampleMoments> lm = LogMoments(ASeries)) {
        out.LnEx = lm->Ex;
        out.LnCv = lm->Cv;
        out.LnCs = lm->Cs;
        out.HasLnStats = true;
    } else {
        out.LnStatsReason = "the series has no statistics of ln X, and a value is not positive or the "
                            "logarithms have no spread";
    }
    return out;
}

} // namespace tarn
