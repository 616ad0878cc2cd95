/*
 * Measures how well a given curve follows the points of a series. GoodnessOfFit rejects bad
 * parameters and an empty series, then runs four steps that fill one result. Criteria computes the
 * design values that Ppcc correlates with the observed ones, so it has to run first; KsAd and
 * Likelihood work from the curve directly. A measure that cannot be computed stays empty and
 * leaves its reason in Missing, without stopping the steps after it.
 */
#include "statistics/GoodnessOfFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "statistics/Densities.h"

namespace tarn {

namespace {

void Criteria(TMatchLineType AType, const TCurveParams& c, const std::vector<TEmpiricalPoint>& points,
              TGoodnessOfFit& g, TDoubleVector& forecast) {
    TDoubleVector q, w;
    for (const auto& pt : points) {
        q.push_back(pt.Xp);
        w.push_back(pt.Weight);
    }
    // One failing design value spoils the four measures built on them, so the partly filled
    // forecast is emptied. Ppcc takes the empty vector as the sign that its reason is already
    // recorded.
    try {
        for (const auto& pt : points)
            forecast.push_back(MatchLineP2Xp(AType, pt.P, c.Ex, c.Cv, c.Cs_Cv));
    } catch (const EMathError& e) {
        forecast.clear();
        for (const char* k : {"abs", "ols", "wls", "ppcc"})
            g.Missing[k] = std::string("the curve's design values cannot be computed: ") + e.what();
        return;
    }
    // The result is assigned after the distance has returned, so a throw leaves the measure empty
    // and records the reason under its key, and the other criteria still get their turn.
    const auto one = [&](const char* key, std::optional<double>& out, auto distance) {
        try {
            out = distance(q, forecast, w);
        } catch (const EMathError& e) {
            g.Missing[key] = e.what();
        }
    };
    one("abs", g.Abs, WeightedAbsDistance);
    one("ols", g.Ols, WeightedSquareDistance);
    if (std::any_of(q.begin(), q.end(), [](double x) { return x == 0; }))
        g.Missing["wls"] = "the relative criterion divides by every value, and a value is 0";
    else
        one("wls", g.Wls, WeightedRelativeDistance);
}

void Ppcc(const std::vector<TEmpiricalPoint>& points, const TDoubleVector& forecast, TGoodnessOfFit& g) {
    if (forecast.empty())
        return; // reason given with the criteria
    const std::size_t n = points.size();
    if (n < 2) {
        g.Missing["ppcc"] = "a correlation needs at least two points";
        return;
    }
    // A failed design value can also arrive as a number at or above LogP3FailedValue instead of an
    // exception; it must not enter the means and sums below.
    for (std::size_t i = 0; i < n; ++i)
        if (forecast[i] >= LogP3FailedValue) {
            g.Missing["ppcc"] =
                "the curve's design value at P = " + EstimateText(points[i].P) + " cannot be computed";
            return;
        }
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing each term by n keeps the running sum near the size of the mean, so large values
        // do not overflow it.
        mx += points[i].Xp / n;
        my += forecast[i] / n;
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = points[i].Xp - mx, dy = forecast[i] - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    // The negated comparisons also catch NaN, which a plain <= 0 would let through.
    if (!(sxx > 0) || !(syy > 0) || !std::isfinite(sxx * syy)) {
        g.Missing["ppcc"] = "the values or the design values have no spread, so they have no correlation";
        return;
    }
    // Dividing by the two roots in turn avoids the product sxx * syy, which can underflow: with
    // both at 1e-200 the product is 0, while each root is 1e-100.
    g.Ppcc = sxy / std::sqrt(sxx) / std::sqrt(syy);
}

void KsAd(TMatchLineType AType, const TCurveParams& c, const std::vector<TEmpiricalPoint>& points,
          TGoodnessOfFit& g) {
    std::vector<double> x;
    // Surveyed floods are left out, because both statistics rank the values as a plain sample with
    // steps of 1/n.
    for (const auto& pt : points)
        if (pt.Group == 0)
            x.push_back(pt.Xp);
    g.OrdinaryCount = static_cast<int>(x.size());
    if (x.empty()) {
        g.Missing["ks"] = g.Missing["ad"] = "there are no ordinary values";
        return;
    }
    std::sort(x.begin(), x.end());
    const std::size_t n = x.size();
    // Exceedance E = 1 - F straight from the curve, so that ln(1 - F) keeps its digits in the upper tail.
    std::vector<double> F(n), E(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (CurveTypeRow(AType).LogValues && !(x[i] > 0)) {
            // E = 1 makes F = 0. The value still counts in the Kolmogorov-Smirnov distance, while
            // the Anderson-Darling loop below meets ln 0 and reports that measure missing.
            E[i] = 1; // below the range of a log curve
        } else {
            try {
                E[i] = MatchLineXp2P(AType, x[i], c.Ex, c.Cv, c.Cs_Cv);
            } catch (const EMathError& e) {
                g.Missing["ks"] = g.Missing["ad"] = "the curve's frequency of the value " +
                                                    EstimateText(x[i]) + " cannot be computed: " + e.what();
                return;
            }
        }
        F[i] = 1 - E[i];
    }
    double d = 0;
    // Compares F with the empirical step just after and just before the value, i counting from 0.
    // For n = 4, i = 1 and F = 0.3 the gaps are 2/4 - 0.3 = 0.2 and 0.3 - 1/4 = 0.05, so this
    // value contributes 0.2.
    for (std::size_t i = 0; i < n; ++i)
        d = std::max({d, (i + 1.0) / n - F[i], F[i] - static_cast<double>(i) / n});
    g.KS = d;
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Pairs the i-th smallest value with the i-th largest, which is why x had to be sorted.
        // With i from 0 the weight 2i - 1 of the formula becomes 2i + 1. A single value at F = 0.5
        // gives s = 2 ln 0.5 = -1.3863 and A² = 0.3863.
        const std::size_t j = n - 1 - i;
        if (!(F[i] > 0) || !(E[j] > 0)) {
            const double v = !(F[i] > 0) ? x[i] : x[j];
            g.Missing["ad"] = "the curve gives the value " + EstimateText(v) + " a " +
                              (!(F[i] > 0) ? "non-exceedance" : "exceedance") +
                              " probability of 0, so A² is infinite";
            return;
        }
        s += (2.0 * i + 1) * (std::log(F[i]) + std::log(E[j]));
    }
    g.AD = -static_cast<double>(n) - s / n;
}

void Likelihood(TMatchLineType AType, const TCurveParams& c, const std::vector<TEmpiricalPoint>& points,
                TGoodnessOfFit& g) {
    const auto missing = [&](const std::string& why) {
        g.Missing["loglik"] = g.Missing["aic"] = g.Missing["bic"] = why;
    };
    double wsum = 0;
    for (const auto& pt : points)
        wsum += pt.MeanWeight;
    // Weights that do not add up to 1 would scale the log-likelihood, and AIC and BIC with it; the
    // negated test refuses a NaN sum as well.
    if (!(std::fabs(wsum - 1) < 1e-9)) {
        missing("the points carry no weights of the unified sample (they add up to " + EstimateText(wsum) +
                ", not 1)");
        return;
    }
    const double n = static_cast<double>(points.size());
    double ll = 0;
    for (const auto& pt : points) {
        const auto l = LogDensity(AType, pt.Xp, c.Ex, c.Cv, c.Cs_Cv);
        if (!l) {
            missing("the value " + EstimateText(pt.Xp) +
                    " lies outside the curve's range (its density is 0), so the "
                    "likelihood is 0");
            return;
        }
        // Equal weights 1/n make each factor 1, the plain sum. Four points weighted 0.4, 0.2, 0.2
        // and 0.2 count 1.6, 0.8, 0.8 and 0.8 times, still 4 in total.
        ll += n * pt.MeanWeight * *l;
    }
    if (!std::isfinite(ll)) {
        missing("the log-likelihood overflows");
        return;
    }
    const double k = g.ParameterCount;
    g.LogLik = ll;
    // With k = 3, n = 50 and a log-likelihood of -100, AIC is 206 and BIC is 3 ln 50 + 200 =
    // 211.74.
    g.AIC = 2 * k - 2 * ll;
    g.BIC = k * std::log(n) - 2 * ll;
}

} // namespace

int CurveParameterCount(TMatchLineType AType) {
    return MatchLineParameterCount(AType);
}

TGoodnessOfFit GoodnessOfFit(TMatchLineType AType, const TCurveParams& curve,
                             const std::vector<TEmpiricalPoint>& points) {
    CheckMatchLineParams(AType, curve.Ex, curve.Cv, curve.Cs_Cv);
    if (points.empty())
        throw EInvalidArgument("the goodness of fit needs at least one point");
    TGoodnessOfFit g;
    // Has to be set before Likelihood runs, which reads it as k.
    g.ParameterCount = CurveParameterCount(AType);
    g.SampleSize = static_cast<int>(points.size());
    TDoubleVector forecast;
    Criteria(AType, curve, points, g, forecast);
    Ppcc(points, forecast, g);
    KsAd(AType, curve, points, g);
    Likelihood(AType, curve, points, g);
    return g;
}

} // namespace tarn
