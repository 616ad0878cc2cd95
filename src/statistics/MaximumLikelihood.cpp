#include "statistics/MaximumLikelihood.h"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "statistics/Densities.h"
#include "statistics/HistoricalFloods.h"
#include "statistics/LMoments.h"
#include "statistics/ShapeCurves.h"

namespace tarn {

namespace {

constexpr double kEulerGamma = 0.5772156649015329;
constexpr double kGumbelSkew = 1.1395470994046486;
// What the optimiser sees where the likelihood is 0 or the parameters make no curve.
constexpr double kNoLikelihood = 1e300;

// Weighted mean and variance (divisor 1: the likelihood's own) of x.
void WeightedMeanVariance(const std::vector<double>& x, const std::vector<TEmpiricalPoint>& points,
                          double& mean, double& var) {
    mean = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        mean += points[i].MeanWeight * x[i];
    var = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        var += points[i].MeanWeight * (x[i] - mean) * (x[i] - mean);
}

// The search: a curve from scaled variables v, the negative log-likelihood to minimise.
struct TSearch {
    TMatchLineType Type;
    const std::vector<TEmpiricalPoint>* Points;
    double Centre, Scale; // the variables are (mean - Centre) / Scale, ln(sigma / Scale) [, Cs]
    // The censored reading of surveyed groups; without it, the likelihood of the unified sample.
    const TCensoredSample* Censored = nullptr;
    TCurveParams Curve(const double* v) const {
        const double mean = Centre + Scale * v[0], sigma = Scale * std::exp(v[1]);
        TCurveParams c;
        if (Type == mltNormal) {
            c = {mean, sigma / mean, 0};
        } else if (Type == mltLogNormal) {
            // mean and sigma of ln X.
            const double cv = std::sqrt(std::expm1(sigma * sigma));
            c = {std::exp(mean + sigma * sigma / 2), cv, 3 + cv * cv};
        } else if (Type == mltGumbel) {
            // Location and scale of the Gumbel curve: v[0] is the location u, sigma its scale alpha.
            const double ex = mean + kEulerGamma * sigma;
            c.Ex = ex;
            c.Cv = M_PI * sigma / std::sqrt(6.0) / ex;
            c.Cs_Cv = kGumbelSkew / c.Cv;
        } else {
            c.Ex = mean;
            c.Cv = sigma / mean;
            c.Cs_Cv = v[2] / c.Cv;
        }
        return c;
    }
    double Cost(const double* v) const {
        try {
            const TCurveParams c = Curve(v);
            const auto ll = Censored ? CensoredLogLikelihood(Type, c, *Censored)
                                     : WeightedLogLikelihood(Type, c, *Points);
            return ll ? -*ll : kNoLikelihood;
        } catch (const EMathError&) {
            return kNoLikelihood;
        }
    }
};

double SearchCost(unsigned, const double* v, double*, void* data) {
    return static_cast<const TSearch*>(data)->Cost(v);
}

// Nelder-Mead from v (in place), restarted until a restart no longer improves: a simplex can stall on
// a ridge, and a fresh one from where it stopped costs little.
double Minimise(const TSearch& search, std::vector<double>& v, const std::vector<double>& lower,
                const std::vector<double>& upper) {
    const unsigned dim = static_cast<unsigned>(v.size());
    std::unique_ptr<nlopt_opt_s, decltype(&nlopt_destroy)> opt(nlopt_create(NLOPT_LN_NELDERMEAD, dim),
                                                               &nlopt_destroy);
    if (!opt)
        throw EMathError("the local optimiser could not be created");
    nlopt_set_min_objective(opt.get(), SearchCost, const_cast<TSearch*>(&search));
    if (!lower.empty()) {
        nlopt_set_lower_bounds(opt.get(), lower.data());
        nlopt_set_upper_bounds(opt.get(), upper.data());
    }
    nlopt_set_xtol_rel(opt.get(), 1e-13);
    nlopt_set_ftol_abs(opt.get(), 1e-14);
    nlopt_set_maxeval(opt.get(), 20000);
    std::vector<double> step(dim, 0.1);
    nlopt_set_initial_step(opt.get(), step.data());
    double best = search.Cost(v.data());
    for (int round = 0; round < 6; ++round) {
        std::vector<double> x = v;
        double f = best;
        const nlopt_result r = nlopt_optimize(opt.get(), x.data(), &f);
        if (r < 0 && r != NLOPT_ROUNDOFF_LIMITED)
            break;
        if (!(f < best - 1e-12 * std::fabs(best))) {
            if (f < best)
                v = x, best = f;
            break;
        }
        v = x;
        best = f;
    }
    return best;
}

TCurveParams GumbelML(const std::vector<TEmpiricalPoint>& points, const TCurveParams& start,
                      const TCensoredSample* censored) {
    const double sigma = start.Ex * start.Cv;
    const double alpha = std::sqrt(6.0) * sigma / M_PI;
    TSearch s{mltGumbel, &points, start.Ex - kEulerGamma * alpha, alpha, censored};
    std::vector<double> v = {0, 0};
    const double cost = Minimise(s, v, {}, {});
    if (!(cost < kNoLikelihood))
        RefuseEstimate(TEstimationProblem::NotConverged,
                       "maximum likelihood found no Gumbel curve under which the sample is possible");
    return s.Curve(v.data());
}

TCurveParams Pearson3ML(TMatchLineType type, const std::vector<TEmpiricalPoint>& points, TCurveParams start,
                        const char* curve, const TCensoredSample* censored) {
    const double sigma0 = std::fabs(start.Ex * start.Cv);
    TSearch s{type, &points, start.Ex, sigma0, censored};
    // Shapes of 1 and more: |Cs| <= 2. A start beyond, or one under which a value is impossible (its bound
    // past a value), has its skew brought towards 0, where every value is possible.
    double cs = std::clamp(start.Cs_Cv * start.Cv, -1.9, 1.9);
    std::vector<double> v = {0, 0, cs};
    for (int k = 0; k < 60 && !(s.Cost(v.data()) < kNoLikelihood); ++k)
        v[2] *= 0.5;
    if (!(s.Cost(v.data()) < kNoLikelihood))
        v[2] = 0;
    const double cost = Minimise(s, v, {-HUGE_VAL, -HUGE_VAL, -2}, {HUGE_VAL, HUGE_VAL, 2});
    if (!(cost < kNoLikelihood))
        RefuseEstimate(TEstimationProblem::NotConverged, std::string("maximum likelihood found no ") + curve +
                                                             " curve under which the sample is possible");
    const double csHat = v[2];
    const double alpha = 4 / (csHat * csHat);
    if (alpha < 1.001) {
        const bool up = csHat > 0;
        double edge = up ? HUGE_VAL : -HUGE_VAL;
        for (const auto& p : points) {
            const double y = type == mltLogP3 ? std::log(p.Xp) : p.Xp;
            edge = up ? std::min(edge, y) : std::max(edge, y);
        }
        const double shown = type == mltLogP3 ? std::exp(edge) : edge;
        RefuseEstimate(TEstimationProblem::NoLikelihoodMaximum,
                       std::string("the likelihood has no maximum: the ") + curve +
                           " likelihood keeps rising as the gamma "
                           "shape falls to 1 (Cs = " +
                           EstimateText(csHat) +
                           ") and below, where it grows without bound as the curve's "
                           "bound approaches the " +
                           (up ? "smallest" : "largest") + " value " + EstimateText(shown));
    }
    return s.Curve(v.data());
}

// GEV, GLO and LN3 over (mean, ln sigma, Cs), Cs within the skewness range where the likelihood is
// bounded: the admissible range, and for GEV Cs >= -2 (k <= 1; beyond, the density is infinite at the upper
// bound and the likelihood grows without bound as the bound closes in on the largest value). A maximum on
// an edge of that range is no maximum and is refused.
TCurveParams ShapeCurveML(TMatchLineType type, const std::vector<TEmpiricalPoint>& points, TCurveParams start,
                          const TCensoredSample* censored) {
    const std::string curve = MatchLineTypeToStr(type);
    const TSkewRange admissible = AdmissibleSkewRange(type);
    const double lo = type == mltGEV ? -2.0 : admissible.Min, hi = admissible.Max;
    // Every value is possible under the unbounded shape: Gumbel for GEV, logistic and normal for the others.
    const double neutral = type == mltGEV ? GevSkewness(0) : 0.0;
    TSearch s{type, &points, start.Ex, std::fabs(start.Ex * start.Cv), censored};
    const double inset = 1e-3 * (hi - lo);
    std::vector<double> v = {0, 0, std::clamp(start.Cs_Cv * start.Cv, lo + inset, hi - inset)};
    for (int k = 0; k < 60 && !(s.Cost(v.data()) < kNoLikelihood); ++k)
        v[2] = neutral + 0.5 * (v[2] - neutral);
    if (!(s.Cost(v.data()) < kNoLikelihood))
        v[2] = neutral;
    const double cost = Minimise(s, v, {-HUGE_VAL, -HUGE_VAL, lo}, {HUGE_VAL, HUGE_VAL, hi});
    if (!(cost < kNoLikelihood))
        RefuseEstimate(TEstimationProblem::NotConverged,
                       "maximum likelihood found no " + curve + " curve under which the sample is possible");
    const double csHat = v[2];
    const double margin = 1e-6 * (hi - lo);
    if (csHat <= lo + margin || csHat >= hi - margin) {
        const bool gevEdge = type == mltGEV && csHat <= lo + margin;
        RefuseEstimate(
            TEstimationProblem::NoLikelihoodMaximum,
            "the likelihood has no maximum among the " + curve +
                " curves: it keeps rising up to the edge Cs = " +
                EstimateText(csHat <= lo + margin ? lo : hi) +
                (gevEdge ? " (shape k = 1), beyond which it grows without bound as the curve's upper "
                           "bound approaches the largest value"
                         : " of the skewness the curve takes; its maximum lies at a shape whose skewness "
                           "is beyond that range or does not exist"));
    }
    return s.Curve(v.data());
}

} // namespace

std::optional<double> WeightedLogLikelihood(TMatchLineType AType, const TCurveParams& curve,
                                            const std::vector<TEmpiricalPoint>& points) {
    CheckMatchLineParams(AType, curve.Ex, curve.Cv, curve.Cs_Cv);
    const double n = static_cast<double>(points.size());
    double ll = 0;
    for (const auto& p : points) {
        const auto l = LogDensity(AType, p.Xp, curve.Ex, curve.Cv, curve.Cs_Cv);
        if (!l)
            return std::nullopt;
        ll += n * p.MeanWeight * *l;
    }
    if (!std::isfinite(ll))
        return std::nullopt;
    return ll;
}

TCurveParams NormalLikelihood(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                              const std::vector<double>& x, const TCensoredSample* censored) {
    // The normal curve of X, or of ln X for the log-normal curve (x holds the logarithms then).
    const bool normal = !CurveTypeRow(AType).LogValues;
    double mean, var;
    WeightedMeanVariance(x, points, mean, var);
    if (!(var > 0))
        RefuseEstimate(TEstimationProblem::NoSpread, "the values have no spread: the variance is 0");
    if (censored) {
        // No closed form once years are known only to have stayed below a threshold: the search,
        // from the unified sample's estimate, over the mean and ln sigma (of ln X for log-normal).
        TSearch s{AType, &points, mean, std::sqrt(var), censored};
        std::vector<double> v = {0, 0};
        const double cost = Minimise(s, v, {}, {});
        if (!(cost < kNoLikelihood))
            RefuseEstimate(TEstimationProblem::NotConverged, "maximum likelihood found no " +
                                                                 MatchLineTypeToStr(AType) +
                                                                 " curve under which the sample is possible");
        if (normal && !(s.Centre + s.Scale * v[0] > 0))
            RefuseEstimate(TEstimationProblem::MeanNotPositive,
                           "the maximum-likelihood mean " + EstimateText(s.Centre + s.Scale * v[0]) +
                               " is not positive, which no normal curve has");
        return s.Curve(v.data());
    }
    if (normal) {
        if (!(mean > 0))
            RefuseEstimate(TEstimationProblem::MeanNotPositive,
                           "the maximum-likelihood mean " + EstimateText(mean) +
                               " is not positive, which no normal curve has");
        return {mean, std::sqrt(var) / mean, 0};
    }
    const double cv = std::sqrt(std::expm1(var));
    return {std::exp(mean + var / 2), cv, 3 + cv * cv};
}

TCurveParams GumbelLikelihood(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                              const std::vector<double>&, const TCensoredSample* censored) {
    return GumbelML(points, LMomentEstimate(AType, points), censored);
}

TCurveParams Pearson3Likelihood(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                                const std::vector<double>&, const TCensoredSample* censored) {
    return Pearson3ML(AType, points, LMomentEstimate(AType, points), CurveTypeRow(AType).ShortName, censored);
}

TCurveParams ShapeCurveLikelihood(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                                  const std::vector<double>& x, const TCensoredSample* censored) {
    TCurveParams start;
    try {
        start = LMomentEstimate(AType, points);
    } catch (const EEstimationError& e) {
        // An L-skewness beyond what the type takes leaves the L-moments without a curve, but the
        // likelihood is a question of its own: it starts from the sample's mean and spread with a
        // skew of 0 (brought into the admissible range) and gives its own answer or its own reason.
        double mean, var;
        WeightedMeanVariance(x, points, mean, var);
        if (e.Problem != TEstimationProblem::SkewOutOfRange || !(mean > 0) || !(var > 0))
            throw;
        start = {mean, std::sqrt(var) / mean, 0};
    }
    return ShapeCurveML(AType, points, start, censored);
}

namespace {

TCurveParams MaximumLikelihoodOf(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points,
                                 const TCensoredSample* censored) {
    const bool three = MatchLineUsesSkew(AType);
    const std::size_t need = three ? 3 : 2;
    if (points.size() < need)
        RefuseEstimate(TEstimationProblem::TooFewValues,
                       "maximum likelihood for a " + MatchLineTypeToStr(AType) + " curve needs at least " +
                           std::to_string(need) + " values (found " + std::to_string(points.size()) + ")");
    double wsum = 0;
    for (const auto& p : points)
        wsum += p.MeanWeight;
    if (!(std::fabs(wsum - 1) < 1e-9))
        RefuseEstimate(TEstimationProblem::NotConverged,
                       "the points carry no weights of the unified sample (they add up to " +
                           EstimateText(wsum) + ", not 1)");
    const bool logs = CurveTypeRow(AType).LogValues;
    std::vector<double> x;
    for (const auto& p : points) {
        if (logs && !(p.Xp > 0))
            RefuseEstimate(TEstimationProblem::NonPositiveValue,
                           "the value " + EstimateText(p.Xp) + " is not positive: a " +
                               MatchLineTypeToStr(AType) + " curve takes only positive values");
        x.push_back(logs ? std::log(p.Xp) : p.Xp);
    }
    const TCurveParams c = CurveTypeRow(AType).Likelihood(AType, points, x, censored);
    CheckEstimate(AType, c, "the maximum-likelihood estimate");
    return c;
}

} // namespace

TCurveParams MaximumLikelihoodEstimate(TMatchLineType AType, const std::vector<TEmpiricalPoint>& points) {
    return MaximumLikelihoodOf(AType, points, nullptr);
}

TCurveParams MaximumLikelihoodEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample) {
    if (sample.Surveys.empty() && !sample.LowThreshold)
        return MaximumLikelihoodOf(AType, sample.Points, nullptr);
    const TCensoredSample censored = CensoredSampleOf(sample);
    return MaximumLikelihoodOf(AType, sample.Points, &censored);
}

} // namespace tarn

namespace tarn {

namespace {

// Central-difference step in the search's variables (units of sigma, of ln sigma, and of Cs).
constexpr double kInformationStep = 1e-3;

// The inverse of a symmetric positive definite matrix by its Cholesky factor; nothing when the matrix
// is not positive definite.
std::optional<std::vector<std::vector<double>>>
InverseOfPositiveDefinite(std::vector<std::vector<double>> a) {
    const std::size_t n = a.size();
    for (std::size_t j = 0; j < n; ++j) { // a = L L', L in the lower triangle
        double d = a[j][j];
        for (std::size_t k = 0; k < j; ++k)
            d -= a[j][k] * a[j][k];
        if (!(d > 0))
            return std::nullopt;
        a[j][j] = std::sqrt(d);
        for (std::size_t i = j + 1; i < n; ++i) {
            double s = a[i][j];
            for (std::size_t k = 0; k < j; ++k)
                s -= a[i][k] * a[j][k];
            a[i][j] = s / a[j][j];
        }
    }
    std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0));
    for (std::size_t c = 0; c < n; ++c) { // solve L L' x = e_c
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i) {
            double s = i == c ? 1 : 0;
            for (std::size_t k = 0; k < i; ++k)
                s -= a[i][k] * y[k];
            y[i] = s / a[i][i];
        }
        for (std::size_t i = n; i-- > 0;) {
            double s = y[i];
            for (std::size_t k = i + 1; k < n; ++k)
                s -= a[k][i] * inv[k][c];
            inv[i][c] = s / a[i][i];
        }
    }
    return inv;
}

} // namespace

TLikelihoodInformation::TLikelihoodInformation(TMatchLineType AType, const TCurveParams& mle,
                                               const TEmpiricalFrequencyResult& sample)
    : FType(AType), FCurve(mle) {
    CheckMatchLineParams(AType, mle.Ex, mle.Cv, mle.Cs_Cv);
    // The search's variables with the centre and scale at the curve itself, so that it sits at
    // (0, 0[, Cs]) and a step means the same share of sigma for every series.
    switch (AType) {
    case mltNormal:
        FCentre = mle.Ex, FScale = mle.Ex * mle.Cv, FVariables = {0, 0};
        break;
    case mltLogNormal: {
        const double s2 = std::log1p(mle.Cv * mle.Cv);
        FCentre = std::log(mle.Ex) - s2 / 2, FScale = std::sqrt(s2), FVariables = {0, 0};
        break;
    }
    case mltGumbel: {
        const double alpha = std::sqrt(6.0) * mle.Ex * mle.Cv / M_PI;
        FCentre = mle.Ex - kEulerGamma * alpha, FScale = alpha, FVariables = {0, 0};
        break;
    }
    default:
        FCentre = mle.Ex, FScale = std::fabs(mle.Ex * mle.Cv), FVariables = {0, 0, mle.Cs_Cv * mle.Cv};
        break;
    }
    const TCensoredSample censored = CensoredSampleOf(sample);
    const TSearch search{AType, &sample.Points, FCentre, FScale, &censored};
    const std::size_t dim = FVariables.size();
    const double h = kInformationStep;
    auto cost = [&](int i, double di, int j, double dj) {
        std::vector<double> v = FVariables;
        if (i >= 0)
            v[i] += di;
        if (j >= 0)
            v[j] += dj;
        const double f = search.Cost(v.data());
        if (!(f < kNoLikelihood))
            RefuseEstimate(TEstimationProblem::NoLikelihoodMaximum,
                           "the likelihood is not defined next to its maximum (a value or threshold lies at "
                           "the edge of what the " +
                               MatchLineTypeToStr(AType) +
                               " curve admits), so its curvature gives no standard error");
        return f;
    };
    const double f0 = cost(-1, 0, -1, 0);
    std::vector<std::vector<double>> info(dim, std::vector<double>(dim));
    for (std::size_t i = 0; i < dim; ++i) {
        const int a = static_cast<int>(i);
        const double up = cost(a, h, -1, 0), down = cost(a, -h, -1, 0);
        info[i][i] = (up - 2 * f0 + down) / (h * h);
        // At an interior maximum the slope is nil: one step of a standard error moves -ln L by about 1/2,
        // a slope of a tenth of a standard error's worth is no maximum.
        const double slope = (up - down) / (2 * h);
        if (info[i][i] > 0 && std::fabs(slope) > 0.1 * std::sqrt(info[i][i]))
            RefuseEstimate(TEstimationProblem::NoLikelihoodMaximum,
                           "the " + MatchLineTypeToStr(AType) +
                               " curve is not an interior maximum of the sample's likelihood (it still "
                               "rises there), so the likelihood's curvature gives no standard error");
        for (std::size_t j = 0; j < i; ++j) {
            const int b = static_cast<int>(j);
            info[i][j] = info[j][i] =
                (cost(a, h, b, h) - cost(a, h, b, -h) - cost(a, -h, b, h) + cost(a, -h, b, -h)) / (4 * h * h);
        }
    }
    auto inverse = InverseOfPositiveDefinite(info);
    if (!inverse)
        RefuseEstimate(TEstimationProblem::NoLikelihoodMaximum,
                       "the likelihood of the " + MatchLineTypeToStr(AType) +
                           " curve is not curved downwards in every direction at its maximum, so its "
                           "curvature gives no standard error");
    FCovariance = std::move(*inverse);
}

TCurveParams TLikelihoodInformation::CurveAt(const std::vector<double>& v) const {
    const TSearch search{FType, nullptr, FCentre, FScale, nullptr};
    return search.Curve(v.data());
}

TDesignInterval TLikelihoodInformation::Interval(double P, double level,
                                                 TAnalyticConstruction construction) const {
    const double z = IntervalQuantile(level);
    TDesignInterval out;
    out.P = P;
    out.Xp = DesignValue(FType, P, FCurve.Ex, FCurve.Cv, FCurve.Cs_Cv);
    const std::size_t dim = FVariables.size();
    std::vector<double> g(dim);
    for (std::size_t i = 0; i < dim; ++i) {
        std::vector<double> up = FVariables, down = FVariables;
        up[i] += kInformationStep;
        down[i] -= kInformationStep;
        const TCurveParams a = CurveAt(up), b = CurveAt(down);
        g[i] = (DesignValue(FType, P, a.Ex, a.Cv, a.Cs_Cv) - DesignValue(FType, P, b.Ex, b.Cv, b.Cs_Cv)) /
               (2 * kInformationStep);
    }
    double var = 0;
    for (std::size_t i = 0; i < dim; ++i)
        for (std::size_t j = 0; j < dim; ++j)
            var += g[i] * FCovariance[i][j] * g[j];
    out.SE = std::sqrt(std::max(0.0, var));
    const bool logScale =
        out.Xp > 0 && (construction == TAnalyticConstruction::TwoSided || CurveTypeRow(FType).LogValues);
    if (logScale) {
        out.Lower = out.Xp * std::exp(-z * out.SE / out.Xp);
        out.Upper = out.Xp * std::exp(z * out.SE / out.Xp);
    } else {
        out.Lower = out.Xp - z * out.SE;
        out.Upper = out.Xp + z * out.SE;
    }
    if (!std::isfinite(out.SE) || !std::isfinite(out.Lower) || !std::isfinite(out.Upper))
        throw EMathError("the standard error of the design value at P = " + EstimateText(P) + " overflows");
    return out;
}

} // namespace tarn
