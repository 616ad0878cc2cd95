/*
 * Reads a series with surveyed floods as censored data, where some years are known only to have
 * stayed below a threshold, and fits or scores curves on it. CensoredSampleOf splits the series
 * into known values and counts of years below each threshold. CensoredLogLikelihood scores a given
 * curve on that split. ExpectedMomentsEstimate fits Pearson III and log-Pearson III curves by
 * iteration, replacing the unknown years with their expected powers from Pearson3PartialMoments
 * until the moments settle.
 */
#include "statistics/HistoricalFloods.h"

#include <cmath>

#include "statistics/Densities.h"

namespace tarn {

// Known values and censored years together. Censoring by the low-outlier threshold moves years
// from one part to the other and leaves this total unchanged.
int TCensoredSample::Years() const {
    int years = static_cast<int>(Values.size());
    for (const auto& b : Below)
        years += b.Years;
    return years;
}

TCensoredSample CensoredSampleOf(const TEmpiricalFrequencyResult& sample) {
    TCensoredSample out;
    for (const auto& p : sample.Points)
        out.Values.push_back(p.Xp);
    out.Surveyed = !sample.Surveys.empty();
    int surveyed = 0;
    for (const auto& s : sample.Surveys)
        surveyed += s.Count;
    // The points hold surveyed and ordinary values together, so the ordinary count is what remains
    // after the surveyed ones.
    const int ordinary = static_cast<int>(sample.Points.size()) - surveyed;
    for (std::size_t k = 0; k < sample.Surveys.size(); ++k) {
        const TSurvey& s = sample.Surveys[k];
        // Each survey period contains the next one, and the last contains the ordinary record, so
        // a group accounts only for the years it adds. With periods of 200 years (2 floods) and
        // 100 years (1 flood) before 40 ordinary values, the unrecorded years are 200 - 100 - 2 =
        // 98 and 100 - 40 - 1 = 59; with the 43 values that makes 200. Rows not ordered from the
        // longest period down give a negative count and are refused.
        const int next = k + 1 < sample.Surveys.size() ? sample.Surveys[k + 1].Year : ordinary;
        const int unrecorded = s.Year - next - s.Count;
        if (unrecorded < 0)
            RefuseEstimate(TEstimationProblem::SurveyInconsistent,
                           "survey row " + std::to_string(k + 1) + ": its " + std::to_string(s.Count) +
                               " surveyed floods do not fit in the " + std::to_string(s.Year - next) +
                               " years its period of " + std::to_string(s.Year) + " years adds to the " +
                               (k + 1 < sample.Surveys.size()
                                    ? "next group's " + std::to_string(next) + " years"
                                    : std::to_string(next) + " recorded values") +
                               ", so the years that stayed below its threshold cannot be counted");
        // A group with no unrecorded years adds no entry, so a missing threshold matters only
        // where years have to be placed below it.
        if (unrecorded > 0) {
            if (k >= sample.Thresholds.size())
                throw EInvalidArgument("the series carries no threshold for survey row " +
                                       std::to_string(k + 1));
            out.Below.push_back({sample.Thresholds[k], unrecorded});
        }
    }
    if (sample.LowThreshold) {
        const double low = *sample.LowThreshold;
        // A low threshold equal to a survey's threshold is accepted; only one strictly above it is
        // refused.
        for (std::size_t k = 0; k < sample.Thresholds.size(); ++k)
            if (low > sample.Thresholds[k])
                RefuseEstimate(TEstimationProblem::LowThresholdInconsistent,
                               "the low-outlier threshold " + EstimateText(low) +
                                   " lies above the threshold " + EstimateText(sample.Thresholds[k]) +
                                   " of survey row " + std::to_string(k + 1) +
                                   ": the years that stayed below the survey's threshold cannot be read "
                                   "against it");
        std::vector<double> kept;
        // A value equal to the threshold is kept as known. Values 5, 12 and 30 with a threshold of
        // 10 leave 12 and 30, plus one year below 10.
        for (double x : out.Values)
            if (!(x < low))
                kept.push_back(x);
        const int censored = static_cast<int>(out.Values.size() - kept.size());
        if (censored > 0) {
            out.Values = std::move(kept);
            out.Below.push_back({low, censored});
        }
    }
    return out;
}

// Returns nothing when the likelihood is 0 or its logarithm is not finite, but throws when the
// parameters themselves do not make a curve. Each known value adds its log density, and each
// censored year adds the log of the probability of staying below its threshold.
std::optional<double> CensoredLogLikelihood(TMatchLineType AType, const TCurveParams& curve,
                                            const TCensoredSample& sample) {
    CheckMatchLineParams(AType, curve.Ex, curve.Cv, curve.Cs_Cv);
    double ll = 0;
    for (double x : sample.Values) {
        const auto l = LogDensity(AType, x, curve.Ex, curve.Cv, curve.Cs_Cv);
        if (!l)
            return std::nullopt;
        ll += *l;
    }
    const bool logs = CurveTypeRow(AType).LogValues;
    for (const auto& b : sample.Below) {
        if (logs && !(b.Threshold > 0))
            return std::nullopt; // no positive flood stays below a threshold of 0 or less
        // F = 1 - P(exceedance); a threshold is a large value, so P is small and 1 - P keeps its digits.
        const double below = -MatchLineXp2P(AType, b.Threshold, curve.Ex, curve.Cv, curve.Cs_Cv);
        // The argument is -P, so this is ln(1 - P) without rounding 1 - P first. For P = 0.01 it
        // is -0.01005, and 98 such years add -0.985. P = 1 gives minus infinity, caught by the
        // next test.
        const double lnF = std::log1p(below);
        if (!std::isfinite(lnF))
            return std::nullopt;
        ll += b.Years * lnF;
    }
    if (!std::isfinite(ll))
        return std::nullopt;
    return ll;
}

// Returns m[0] to m[3], the integrals of z^k f(z) from the lower end up to t, for the Pearson III
// curve of mean 0, standard deviation 1 and skewness g. They are not divided by the probability
// m[0]; a caller wanting conditional means must do so and check first that m[0] is positive.
std::vector<double> Pearson3PartialMoments(double g, double t) {
    if (std::fabs(g) < SkewNormalThreshold)
        g = 0; // the curve is the normal one there, as it is drawn
    // The standardised curve is the Pearson III curve of mean 1 and Cv 1 shifted by 1.
    const double below = 1 - MatchLineXp2P(mltP3, 1 + t, 1, 1, g);
    const double density = Density(mltP3, 1 + t, 1, 1, g);
    // Pearson's differential equation, (z - a) f = -d/dz[(1 + g z / 2) f] with a = g / 2, integrated by
    // parts gives m_k = -t^(k-1) (1 + g t / 2) f(t) + (k - 1)(g / 2 m_(k-1) + m_(k-2)): no powers of the
    // gamma shape, so no cancellation for nearly normal curves.
    const double edge = (1 + g * t / 2) * density;
    std::vector<double> m(4);
    m[0] = below;
    // The general formula at k = 1, where the second term vanishes. For g = 0 and t = 0 the
    // density is 0.3989, so m[0] = 0.5, m[1] = -0.3989, m[2] = 0.5 and m[3] = 2 * -0.3989 =
    // -0.7979.
    m[1] = -edge;
    // Ascending order is required, since each moment is built from the two before it.
    for (int k = 2; k <= 3; ++k)
        m[k] = -std::pow(t, k - 1) * edge + (k - 1) * (g / 2 * m[k - 1] + m[k - 2]);
    return m;
}

namespace {

// In the units of the fitted variable, which is ln X for a log-Pearson III curve.
struct TMoments {
    double Mean = 0, Sd = 0, Skew = 0;
};

// Mean, standard deviation (n - 1) and bias-corrected skewness n·Σd³/((n-1)(n-2)s³).
TMoments SampleMoments(const std::vector<double>& y) {
    const double n = static_cast<double>(y.size());
    double sum = 0;
    for (double v : y)
        sum += v;
    TMoments m;
    m.Mean = sum / n;
    double s2 = 0, s3 = 0;
    for (double v : y) {
        const double d = v - m.Mean;
        s2 += d * d;
        s3 += d * d * d;
    }
    // Needs at least 3 values, or n - 1 or n - 2 becomes 0. Identical values give Sd = 0 and a
    // skewness of 0/0, so the caller has to test both results.
    m.Sd = std::sqrt(s2 / (n - 1));
    m.Skew = n * s3 / ((n - 1) * (n - 2) * m.Sd * m.Sd * m.Sd);
    return m;
}

} // namespace

TCurveParams ExpectedMomentsEstimate(TMatchLineType AType, const TEmpiricalFrequencyResult& sample) {
    if (AType != mltP3 && AType != mltLogP3)
        RefuseEstimate(
            TEstimationProblem::MethodNotForType,
            "the expected moments algorithm fits Pearson III and log-Pearson III curves only, not " +
                MatchLineTypeToStr(AType));
    const bool logs = AType == mltLogP3;
    const char* curve = logs ? "log-Pearson III" : "Pearson III";
    // A copy of its own that may be changed: the thresholds are replaced by their logarithms
    // below.
    TCensoredSample censored = CensoredSampleOf(sample);
    // Counted after the low-outlier censoring, so values below that threshold do not help to reach
    // the required 3.
    const std::size_t count = censored.Values.size();
    if (count < 3)
        RefuseEstimate(TEstimationProblem::TooFewValues, "the expected moments of a " + std::string(curve) +
                                                             " curve need at least 3 values (found " +
                                                             std::to_string(count) + ")");
    std::vector<double> y;
    for (double x : censored.Values) {
        if (logs && !(x > 0))
            RefuseEstimate(TEstimationProblem::NonPositiveValue,
                           "the value " + EstimateText(x) +
                               " is not positive: a log-Pearson III curve takes "
                               "only positive values");
        y.push_back(logs ? std::log(x) : x);
    }
    // The thresholds must be on the same scale as y, because both are compared with the same mean
    // and standard deviation.
    for (auto& b : censored.Below) {
        if (logs && !(b.Threshold > 0))
            RefuseEstimate(TEstimationProblem::NonPositiveValue,
                           "the threshold " + EstimateText(b.Threshold) +
                               " is not positive: a log-Pearson III curve takes only positive values");
        if (logs)
            b.Threshold = std::log(b.Threshold);
    }
    // Moments of the known values alone: the final answer when no year is censored, and otherwise
    // the starting point of the iteration.
    TMoments m = SampleMoments(y);
    if (!(m.Sd > 0) || !std::isfinite(m.Skew))
        RefuseEstimate(TEstimationProblem::NoSpread, "the values have no spread: the variance is 0");

    if (!censored.Below.empty()) {
        const double n = static_cast<double>(count);
        const double N = static_cast<double>(censored.Years());
        // Bias corrections based on the number of known values. For n = 10 they are 10/9 = 1.111
        // and 100/72 = 1.389. With no censored years, N = n, they would turn the formulas below
        // into those of SampleMoments.
        const double c2 = n / (n - 1), c3 = n * n / ((n - 1) * (n - 2));
        bool converged = false;
        for (int iteration = 0; iteration < 1000 && !converged; ++iteration) {
            // The expected powers of every unrecorded year below its threshold under the current curve,
            // about the current mean, in units of the current standard deviation.
            struct TExpected {
                double Years, E1, E2, E3;
            };
            std::vector<TExpected> expected;
            double sum = 0;
            for (double v : y)
                sum += v;
            for (const auto& b : censored.Below) {
                const std::vector<double> pm = Pearson3PartialMoments(m.Skew, (b.Threshold - m.Mean) / m.Sd);
                // The next step divides by this probability, so a curve lying wholly above the
                // threshold cannot be used. The message converts a log threshold back to the
                // original units.
                if (!(pm[0] > 0))
                    RefuseEstimate(TEstimationProblem::NotConverged,
                                   std::string("the expected moments reach a ") + curve +
                                       " curve under which no year stays below the threshold " +
                                       EstimateText(logs ? std::exp(b.Threshold) : b.Threshold));
                // Division by pm[0] turns the partial moments into averages over the years known
                // to lie below the threshold.
                expected.push_back({double(b.Years), pm[1] / pm[0], pm[2] / pm[0], pm[3] / pm[0]});
                // Each censored year enters the sum with its expected value, the standardised mean
                // E1 brought back to the scale of y.
                sum += b.Years * (m.Mean + m.Sd * pm[1] / pm[0]);
            }
            TMoments next;
            next.Mean = sum / N;
            // The new mean has to be known before the second and third powers, which are taken
            // about it. The expectations in E1 to E3 are about the old mean, and shift carries
            // them over.
            const double shift = m.Mean - next.Mean, s = m.Sd;
            double s2 = 0, s3 = 0;
            for (double v : y) {
                const double d = v - next.Mean;
                s2 += d * d;
                s3 += d * d * d;
            }
            for (const auto& e : expected) {
                // Expands the expected value of (s z + shift)², and the next line its cube. With s
                // = 2, shift = 0.5, E1 = -1 and E2 = 1.5, a year adds 6 - 2 + 0.25 = 4.25.
                s2 += e.Years * (s * s * e.E2 + 2 * shift * s * e.E1 + shift * shift);
                s3 += e.Years * (s * s * s * e.E3 + 3 * shift * s * s * e.E2 + 3 * shift * shift * s * e.E1 +
                                 shift * shift * shift);
            }
            next.Sd = std::sqrt(c2 * s2 / N);
            next.Skew = c3 * s3 / (N * next.Sd * next.Sd * next.Sd);
            if (!std::isfinite(next.Mean) || !(next.Sd > 0) || !std::isfinite(next.Skew))
                RefuseEstimate(TEstimationProblem::NotConverged, std::string("the expected moments of the ") +
                                                                     curve + " curve do not converge");
            // Changes in mean and standard deviation are judged against the standard deviation, so
            // the test does not depend on the units and still works for a mean near 0, as ln X can
            // have. The skewness has no unit and takes an absolute tolerance.
            converged = std::fabs(next.Mean - m.Mean) <= 1e-12 * next.Sd &&
                        std::fabs(next.Sd - m.Sd) <= 1e-12 * next.Sd &&
                        std::fabs(next.Skew - m.Skew) <= 1e-10;
            m = next;
        }
        if (!converged)
            RefuseEstimate(TEstimationProblem::NotConverged, std::string("the expected moments of the ") +
                                                                 curve +
                                                                 " curve do not settle in 1000 iterations");
    }
    // This and the next test must come before the division by the mean. A negative mean is allowed
    // for ln X alone, where just an exact 0 has no Cv.
    if (!logs && !(m.Mean > 0))
        RefuseEstimate(TEstimationProblem::MeanNotPositive,
                       "the expected-moments mean " + EstimateText(m.Mean) +
                           " is not positive, which no Pearson III curve has");
    if (logs && m.Mean == 0)
        RefuseEstimate(TEstimationProblem::NoLogStatistics,
                       "the mean of ln X is 0, so the log-Pearson III curve's Cv does not exist");
    const double cv = m.Sd / m.Mean;
    // A negative mean of ln X makes cv negative, and the ratio carries the sign so that the
    // product keeps the skewness: mean -2, Sd 0.5 and skew 0.4 give cv -0.25 and a ratio of -1.6.
    const TCurveParams p{m.Mean, cv, m.Skew / cv};
    CheckEstimate(AType, p, "the expected moments estimate");
    return p;
}

} // namespace tarn
