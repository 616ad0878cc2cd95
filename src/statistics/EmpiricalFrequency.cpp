#include "statistics/EmpiricalFrequency.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string_view>

#include "base/LoggingService.h"

namespace tarn {

namespace {

std::string Format(const char* fmt, auto... args) {
    const int size = std::snprintf(nullptr, 0, fmt, args...);
    std::string out(size > 0 ? std::size_t(size) : 0, '\0');
    std::snprintf(out.data(), out.size() + 1, fmt, args...);
    return out;
}

[[noreturn]] void ThrowSurvey(TSheetProblem problem, const std::string& why, int row, int column, int given,
                              int values) {
    throw ESheetError(why, row, column, problem, given, values);
}

// The weighted mean and standard deviation of the unified sample (Σ w·x and √(Σ v·(x − mean)²)).
void WeightedMeanAndDeviation(const TDoubleVector& x, const TDoubleVector& w, const TDoubleVector& v,
                              double& mean, double& sd) {
    double m = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        m += w[i] * x[i];
    double ss = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        ss += v[i] * (x[i] - m) * (x[i] - m);
    mean = m;
    sd = fp::Sqrt(ss);
}

// Whether a coefficient of variation sd/mean would say anything: beyond this ratio the mean is a
// residue of values scattered around 0 (the mean of -2 ... 2 comes out as 5.6e-17), and its Cv of
// 1e16 would pass for a statistic.
constexpr double MeaningfulCvLimit = 1000;
bool CvMeaningless(double mean, double sd) {
    return !(std::fabs(mean) * MeaningfulCvLimit >= sd);
}

std::string Number(double v) {
    return FormatGeneral(v);
}

} // namespace

const char* SheetColumnCaption(int column) {
    switch (column) {
    case scLabel:
        return "年份";
    case scValue:
        return "系列*";
    case scSurveyYear:
        return "考证期(年)";
    case scSurveyCount:
        return "考证系列点子数目";
    case scSurveyThreshold:
        return "门槛值";
    default:
        return "";
    }
}

double RoundHalfEven(double value, int decimals) {
    // Exact powers of ten; the fitting objective rounds three parameters per evaluation.
    static constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double scale = decimals >= 0 && decimals < 7 ? kPowers[decimals] : std::pow(10.0, decimals);
    // nearbyint rounds in the current mode, which is to-nearest-even unless someone changed it.
    return std::nearbyint(value * scale) / scale;
}

std::string FormatGeneral(double value) {
    if (value == 0)
        value = 0; // no "-0" in a text box
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

TWeightFunctionSkew WeightFunctionSkew(double mean, double cv, const TDoubleVector& values) {
    const double s = cv * mean;
    double T = 0, S = 0;
    for (double x : values) {
        const double d = x - mean;
        const double f = fp::Div(StdNormalPDF(fp::Div(d, s)), s);
        T += d * f;
        S += d * d * f;
    }
    const double cs = fp::Div(-4 * s * T, S);
    if (cs < 0)
        return {2 * cv, true};
    return {cs + 0.0, false}; // + 0.0: a skew of exactly 0 is 0, never -0
}

double WeightFunctionCs(double mean, double cv, const TDoubleVector& values) {
    return WeightFunctionSkew(mean, cv, values).Cs;
}

double WeightedSampleSkewness(const TDoubleVector& x, const TDoubleVector& w, double mean, double sd,
                              double N) {
    if (!(N >= 3))
        return 0;
    double m3 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = x[i] - mean;
        m3 += w[i] * d * d * d;
    }
    return fp::Div(N * N * m3, (N - 1) * (N - 2) * sd * sd * sd) + 0.0;
}

void CalcEmpiricalFrequency(const TObservedSeries& series, TMatchLineType AType,
                            TEmpiricalFrequencyResult& out, TPlottingPosition position,
                            TSampleTreatment treatment) {
    out = TEmpiricalFrequencyResult{};
    out.Position = position;
    out.Treatment = treatment;
    if (series.LowThreshold && !std::isfinite(*series.LowThreshold))
        throw EInvalidArgument("the low-outlier threshold is not a finite number");
    out.LowThreshold = series.LowThreshold;

    TSurveyArray surveys = series.Surveys;
    for (std::size_t k = 0; k < surveys.size(); ++k)
        LogDebugLazy([&] {
            return Format("_surveySeries[%d]:{year:%d,count:%d}", static_cast<int>(k) + 1, surveys[k].Year,
                          surveys[k].Count);
        });
    struct Value {
        double X;
        std::string Label;
        int Index;
    };
    std::vector<Value> values;
    for (std::size_t k = 0; k < series.Values.size(); ++k) {
        const double x = series.Values[k].X;
        if (!std::isfinite(x))
            throw EInvalidArgument(
                Format("value %d of the series is not a finite number", static_cast<int>(k) + 1));
        values.push_back({x, series.Values[k].Label, static_cast<int>(k) + 1});
    }
    const int n = static_cast<int>(values.size());
    // The first value (in entry order) that is not positive: the statistics of ln X do not exist then.
    int firstNonPositive = 0;
    double nonPositive = 0;
    for (int k = 0; k < n && firstNonPositive == 0; ++k)
        if (!(values[k].X > 0))
            firstNonPositive = k + 1, nonPositive = values[k].X;

    // The weights and frequencies below only make sense within these limits; outside them they divide
    // by zero, give frequencies of 1 or more, or walk past the values.
    std::int64_t counted = 0;
    for (std::size_t k = 0; k < surveys.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        const TSurvey& s = surveys[k];
        if (n == 0)
            ThrowSurvey(TSheetProblem::NoValues, "there are no values for the surveyed groups", row, scValue,
                        0, 0);
        if (k == 0 && s.Year < 2)
            ThrowSurvey(TSheetProblem::FirstPeriodBelow2, "the survey period must be at least 2 years", row,
                        scSurveyYear, s.Year, n);
        if (s.Year < 1)
            ThrowSurvey(TSheetProblem::PeriodBelow1, "the survey period must be at least 1 year", row,
                        scSurveyYear, s.Year, n);
        if (s.Year > MaxSurveyPeriod)
            ThrowSurvey(TSheetProblem::PeriodAboveLimit,
                        Format("the survey period may be at most %d years", MaxSurveyPeriod), row,
                        scSurveyYear, s.Year, n);
        if (s.Count < 1)
            ThrowSurvey(TSheetProblem::CountBelow1, "the group must hold at least 1 value", row,
                        scSurveyCount, s.Count, n);
        // The groups run from the longest period to the shortest: a later group ranks below the earlier
        // ones, so its period lies within theirs. A period as long or longer would rank its values
        // within years the group above already accounts for.
        if (k > 0 && s.Year >= surveys[k - 1].Year)
            ThrowSurvey(TSheetProblem::PeriodsNotShrinking,
                        Format("the survey period of %d years is not shorter than the %d years of survey row "
                               "%d above it: the periods must shrink from the first group to the last",
                               s.Year, surveys[k - 1].Year, row - 1),
                        row, scSurveyYear, s.Year, n);
        if (s.Threshold && !std::isfinite(*s.Threshold))
            ThrowSurvey(TSheetProblem::ThresholdNotFinite, "the threshold is not a finite number", row,
                        scSurveyThreshold, 0, n);
        if (s.Count > s.Year)
            ThrowSurvey(TSheetProblem::CountAbovePeriod,
                        "the group holds more values than its survey period has years", row, scSurveyCount,
                        s.Count, n);
        // A group's period takes in the record it ranks (the values of this group and of every group
        // below it); a shorter one would plot the surveyed flood at a larger frequency than its rank
        // among the values alone gives it.
        const std::int64_t ranked = n - counted;
        if (ranked > 0 && s.Year < ranked)
            ThrowSurvey(
                TSheetProblem::PeriodShorterThanRecord,
                Format("the survey period of %d years is shorter than the record it covers (%lld values "
                       "from this group down)",
                       s.Year, static_cast<long long>(ranked)),
                row, scSurveyYear, s.Year, static_cast<int>(ranked));
        counted += s.Count;
        if (counted > n)
            ThrowSurvey(TSheetProblem::CountsAboveValues,
                        Format("the surveyed groups hold more values (%lld) than the series has (%d)",
                               static_cast<long long>(counted), n),
                        row, scSurveyCount, s.Count, n);
        // With no ordinary value left the weights of the groups no longer add up to 1, and the moments
        // would describe no series at all.
        if (k + 1 == surveys.size() && counted == n)
            ThrowSurvey(TSheetProblem::NoOrdinaryValues,
                        Format("the surveyed groups take every value (%d): there are no ordinary values left "
                               "for the statistics",
                               n),
                        row, scSurveyCount, s.Count, n);
    }

    // Two values are the least that have a spread (and the variance weights divide by n - 1).
    if (n < 2)
        throw EStatisticsError(Format("a series needs at least two values for its statistics (found %d)", n),
                               TStatisticsProblem::TooFewValues);

    // The ordinary values form the last group, ranked within their own number of years.
    const int r = n - static_cast<int>(counted);
    surveys.push_back({r, r, 0});
    for (std::size_t k = 0; k < surveys.size(); ++k)
        LogDebugLazy([&] {
            return Format("_surveySeries[%d]:{year:%d,count:%d}", static_cast<int>(k) + 1, surveys[k].Year,
                          surveys[k].Count);
        });

    // Group, mean and variance weights of every rank, walked group by group (the unified sample's,
    // whatever the treatment of the plotting positions).
    TDoubleVector w(n), v(n);
    std::vector<int> group(n);
    {
        int rank = 0;
        double wPrev = 0, vPrev = 0;
        for (std::size_t k = 0; k < surveys.size(); ++k) {
            const TSurvey& s = surveys[k];
            double wk, vk;
            if (k == 0) {
                wk = fp::Div(1.0, s.Year);
                vk = fp::Div(1.0, s.Year - 1.0);
            } else {
                const TSurvey& prev = surveys[k - 1];
                wk = fp::Div((prev.Year - prev.Count) * wPrev, s.Year);
                vk = fp::Div((prev.Year - prev.Count) * vPrev, s.Year);
            }
            for (int m = 1; m <= s.Count; ++m, ++rank) {
                group[rank] = k + 1 == surveys.size() ? 0 : static_cast<int>(k) + 1;
                w[rank] = wk;
                v[rank] = vk;
            }
            wPrev = wk;
            vPrev = vk;
        }
    }

    // Descending order; equal values keep their entry order.
    std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.X > b.X; });
    TDoubleVector X(n);
    for (int i = 0; i < n; ++i)
        X[i] = values[i].X;

    // The perception thresholds. In a group's years its surveyed floods were the only ones above the
    // threshold, so it can lie no higher than the group's smallest value, and no value ranked below the
    // group may lie above it (such a flood would belong to the group).
    {
        int first = 0;
        for (std::size_t k = 0; k + 1 < surveys.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            const int last = first + surveys[k].Count - 1;
            const double t = surveys[k].Threshold.value_or(X[last]);
            if (t > X[last])
                ThrowSurvey(TSheetProblem::ThresholdAboveValue,
                            Format("the threshold %s lies above the surveyed value %s (row %d) of the group: "
                                   "the surveyed floods are those above the threshold",
                                   Number(t).c_str(), Number(X[last]).c_str(), values[last].Index),
                            row, scSurveyThreshold, 0, n);
            if (last + 1 < n && X[last + 1] > t)
                ThrowSurvey(
                    TSheetProblem::ValueAboveThreshold,
                    Format("the value %s (row %d) lies above the group's threshold %s but is not in the "
                           "group: in the group's years only its surveyed floods exceeded the "
                           "threshold",
                           Number(X[last + 1]).c_str(), values[last + 1].Index, Number(t).c_str()),
                    row, scSurveyThreshold, 0, values[last + 1].Index);
            out.Thresholds.push_back(t);
            first = last + 1;
        }
        out.Surveys = series.Surveys;
    }

    // Frequency of every rank at the chosen plotting position and treatment. The weighted estimators
    // read the unified sample's beside its weights, so another treatment keeps those apart.
    const TDoubleVector unified = PlottingPositions(surveys, position);
    TDoubleVector P = unified;
    if (treatment != TSampleTreatment::Unified) {
        std::vector<std::string> labels(n);
        for (int i = 0; i < n; ++i)
            labels[i] = values[i].Label;
        P = TreatedPlottingPositions(surveys, labels, position, treatment);
    }
    for (int i = 0; i < n; ++i)
        LogDebugLazy([&] { return Format("Series[%d]:{Xp:%10.4f,P:%7.4f}", i, X[i], P[i] * 100); });

    // The points.
    out.Points.resize(n);
    for (int i = 0; i < n; ++i) {
        out.Points[i] = {i + 1, values[i].Label, X[i], P[i], 1.0, group[i], w[i], v[i], values[i].Index};
        if (treatment != TSampleTreatment::Unified)
            out.Points[i].UnifiedP = unified[i];
    }

    // Moments of the values. Values that are all equal (to rounding) have no spread, and their
    // Cv of 0 (or of a rounding residue) gives no curve.
    {
        const double hi = X.front(), lo = X.back();
        if (hi - lo <= 1e-12 * std::max(std::fabs(hi), std::fabs(lo)))
            throw EStatisticsError(Format("all %d values are equal (%s): a series without spread has a "
                                          "coefficient of variation of 0 and no frequency curve",
                                          n, Number(hi).c_str()),
                                   TStatisticsProblem::AllEqual);
    }
    const auto tooLarge = [&] {
        const double big = std::max(std::fabs(X.front()), std::fabs(X.back()));
        return EStatisticsError(
            Format("the values are too large for the statistics: the moments of values up "
                   "to %s overflow",
                   Number(big).c_str()),
            TStatisticsProblem::TooLarge);
    };
    double sd = 0;
    try {
        WeightedMeanAndDeviation(X, w, v, out.Ex, sd);
    } catch (const EMathError&) {
        throw tooLarge();
    }
    // Every curve type describes positive quantities by a positive mean (log-Pearson III needs positive
    // values anyway), and a Cv of a mean lost in the spread is no statistic: say so rather than hand on
    // numbers a curve would then be fitted to.
    if (!(out.Ex > 0))
        throw EStatisticsError(
            Format("the mean of the values is %s: the statistics and every frequency curve "
                   "need a positive mean",
                   Number(out.Ex).c_str()),
            TStatisticsProblem::MeanNotPositive);
    if (CvMeaningless(out.Ex, sd))
        throw EStatisticsError(Format("the mean of the values (%s) is more than %s times smaller than their "
                                      "standard deviation (%s): the values scatter around 0 and their "
                                      "coefficient of variation would be meaningless",
                                      Number(out.Ex).c_str(), Number(MeaningfulCvLimit).c_str(),
                                      Number(sd).c_str()),
                               TStatisticsProblem::MeaninglessCv);
    try {
        out.Cv = fp::Div(sd, out.Ex);
        out.SampleCs = WeightedSampleSkewness(X, w, out.Ex, out.Ex * out.Cv, surveys.front().Year);
        if (const auto fixed = CurveTypeRow(AType).FixedSkew) {
            out.Cs = *fixed;
        } else {
            const TWeightFunctionSkew wf = WeightFunctionSkew(out.Ex, out.Cv, X);
            out.Cs = wf.Cs;
            out.CsFloored = wf.Floored;
        }
    } catch (const EMathError&) {
        throw tooLarge();
    }
    LogDebugLazy([&] { return Format("Ex:%7.4f", out.Ex); });
    LogDebugLazy([&] { return Format("Cv:%7.4f", out.Cv); });
    out.ExText = FormatGeneral(RoundHalfEven(out.Ex, 2));
    out.CvText = FormatGeneral(RoundHalfEven(out.Cv, 3));
    out.CsText = FormatGeneral(RoundHalfEven(out.Cs, 2));

    // Moments of the logarithms, when they exist: every value positive and a mean of the logarithms
    // other than 0 (the Cv of ln X is divided by it). Only the log-Pearson III curve needs them.
    if (firstNonPositive > 0) {
        out.LnStatsRow = firstNonPositive;
        out.LnStatsReason = Format("the value %s (row %d) is not positive: the statistics of the logarithms "
                                   "need positive values",
                                   Number(nonPositive).c_str(), firstNonPositive);
    }
    if (out.LnStatsReason.empty()) {
        TDoubleVector Y(n);
        for (int i = 0; i < n; ++i)
            Y[i] = fp::Ln(X[i]);
        double lnEx = 0, lnCv = 0;
        double m = 0;
        double lnSd = 0;
        WeightedMeanAndDeviation(Y, w, v, m, lnSd);
        if (m == 0) {
            out.LnStatsReason =
                "the mean of the logarithms is 0, so their coefficient of variation does not exist";
        } else if (CvMeaningless(m, lnSd)) {
            out.LnStatsReason =
                Format("the mean of the logarithms (%s) is more than %s times smaller than "
                       "their standard deviation (%s), so their coefficient of variation "
                       "would be meaningless",
                       Number(m).c_str(), Number(MeaningfulCvLimit).c_str(), Number(lnSd).c_str());
        } else {
            lnEx = m;
            lnCv = fp::Div(lnSd, m);
            out.LnEx = lnEx;
            out.LnCv = lnCv;
            LogDebugLazy([&] { return Format("Ex:%7.4f", out.LnEx); });
            LogDebugLazy([&] { return Format("Cv:%7.4f", out.LnCv); });
            const TWeightFunctionSkew wf = WeightFunctionSkew(out.LnEx, out.LnCv, Y);
            out.LnCs = wf.Cs;
            out.LnCsFloored = wf.Floored;
            out.LnSampleCs = WeightedSampleSkewness(Y, w, lnEx, lnEx * lnCv, surveys.front().Year);
            out.HasLnStats = true;
        }
    }
    if (!out.HasLnStats && CurveTypeRow(AType).LnParameters)
        throw EStatisticsError("a log-Pearson III curve needs the statistics of ln X, but " +
                                   out.LnStatsReason,
                               TStatisticsProblem::LogsUnavailable, out.LnStatsRow);
}

TEmpiricalFrequencyResult CalcEmpiricalFrequency(const TObservedSeries& series, TMatchLineType AType,
                                                 TPlottingPosition position, TSampleTreatment treatment) {
    TEmpiricalFrequencyResult out;
    CalcEmpiricalFrequency(series, AType, out, position, treatment);
    return out;
}

} // namespace tarn
