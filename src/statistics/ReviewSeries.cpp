// The review of a series as a table of tests: which values each test sees, the rows and their verdicts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "base/Errors.h"
#include "base/MathError.h"
#include "statistics/SeriesReview.h"

namespace tarn {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Num(double v, int digits = 4) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

std::string Level(double alpha) {
    return Num(alpha * 100, 3) + " %";
}

std::string PText(double p) {
    return p < 0.0001 ? "p < 0.0001" : "p = " + Num(p, 2);
}

struct TTemplateRow {
    const char* Id;
    const char* Name;
    std::vector<std::pair<const char*, bool>> Values; // name, integer
};

const std::vector<TTemplateRow>& TemplateRows() {
    static const std::vector<TTemplateRow> rows = {
        {"mann-kendall",
         "Mann-Kendall trend",
         {{"n", true}, {"S", true}, {"VarS", false}, {"Z", false}, {"tau", false}}},
        {"prewhitened",
         "Mann-Kendall trend, pre-whitened",
         {{"r1", false}, {"n", true}, {"S", true}, {"VarS", false}, {"Z", false}}},
        {"sen-slope", "Sen's slope", {{"slope", false}, {"change", false}}},
        {"spearman", "Spearman's rho against time", {{"rho", false}}},
        {"pettitt",
         "Pettitt change point",
         {{"K", true}, {"U", true}, {"year", true}, {"mean_before", false}, {"mean_after", false}}},
        {"lag1", "Lag-1 autocorrelation", {{"r1", false}, {"Z", false}}},
        {"runs", "Runs about the median", {{"runs", true}, {"above", true}, {"below", true}, {"Z", false}}},
        {"mgbt-low",
         "Multiple Grubbs-Beck, low outliers",
         {{"n", true}, {"outliers", true}, {"threshold", false}, {"nonpositive", true}}},
        {"mgbt-high",
         "Multiple Grubbs-Beck, high outliers",
         {{"n", true}, {"outliers", true}, {"threshold", false}}},
        {"grubbs-beck",
         "Grubbs-Beck (Bulletin 17B)",
         {{"n", true},
          {"KN", false},
          {"low_threshold", false},
          {"high_threshold", false},
          {"below", true},
          {"above", true}}},
    };
    return rows;
}

// "st", "nd", "rd" or "th" after a number.
std::string OrdinalSuffix(int k) {
    if (k % 100 >= 11 && k % 100 <= 13)
        return "th";
    return k % 10 == 1 ? "st" : k % 10 == 2 ? "nd" : k % 10 == 3 ? "rd" : "th";
}

bool IsTimeBased(const std::string& id) {
    return id != "mgbt-low" && id != "mgbt-high" && id != "grubbs-beck";
}

void Set(TReviewTest& row, const char* name, double value) {
    for (auto& v : row.Values)
        if (v.Name == name) {
            v.Value = value;
            return;
        }
}

// An integer year: optional sign and digits, nothing else.
bool ParseYear(const std::string& label, int& year) {
    std::size_t b = 0, e = label.size();
    while (b < e && (label[b] == ' ' || label[b] == '\t'))
        ++b;
    while (e > b && (label[e - 1] == ' ' || label[e - 1] == '\t'))
        --e;
    if (b == e)
        return false;
    if (label[b] == '+')
        ++b;
    const auto res = std::from_chars(label.data() + b, label.data() + e, year);
    return res.ec == std::errc() && res.ptr == label.data() + e;
}

void Trend(TSeriesReview& review, TReviewTest& row, const TReviewOptions& options) {
    const double a = options.Alpha;
    if (row.Id == "mann-kendall") {
        const auto r = MannKendall(review.X);
        Set(row, "n", r.N), Set(row, "S", r.S), Set(row, "VarS", r.VarS), Set(row, "Z", r.Z),
            Set(row, "tau", r.Tau);
        row.P = r.P;
        row.Method = r.Exact ? "exact distribution of S" : "normal approximation with continuity correction";
        row.Significant = r.P < a;
        row.Verdict = row.Significant
                          ? std::string(r.S > 0 ? "Upward" : "Downward") + " trend, significant at the " +
                                Level(a) + " level (" + PText(r.P) +
                                "): the values do not come from one unchanging distribution."
                          : "No significant trend at the " + Level(a) + " level (" + PText(r.P) + ").";
    } else if (row.Id == "prewhitened") {
        const auto r = MannKendallPrewhitened(review.X);
        Set(row, "r1", r.R1), Set(row, "n", r.N), Set(row, "S", r.S), Set(row, "VarS", r.VarS),
            Set(row, "Z", r.Z);
        row.P = r.P;
        row.Method =
            std::string("Mann-Kendall on x(i+1) - r1 x(i); ") +
            (r.Exact ? "exact distribution of S" : "normal approximation with continuity correction");
        row.Significant = r.P < a;
        row.Verdict = row.Significant
                          ? "With the lag-1 persistence taken out, the trend is still significant at the " +
                                Level(a) + " level (" + PText(r.P) + ")."
                          : "With the lag-1 persistence taken out, no significant trend at the " + Level(a) +
                                " level (" + PText(r.P) + ").";
    } else if (row.Id == "sen-slope") {
        const auto r = SenSlope(review.Time, review.X);
        review.Sen = r;
        const double change = r.Slope * (review.LastYear - review.FirstYear);
        Set(row, "slope", r.Slope), Set(row, "change", change);
        row.Method = "median of the pairwise slopes";
        const TReviewTest* mk = review.Find("mann-kendall");
        row.Significant = mk && mk->Ran && mk->Significant;
        row.Verdict = "The values change by " + Num(r.Slope) + " a year, " + Num(change) + " over " +
                      std::to_string(review.FirstYear) + "-" + std::to_string(review.LastYear) +
                      (!mk || !mk->Ran   ? " (the trend test could not run)."
                       : row.Significant ? " (a significant trend)."
                                         : " (not a significant trend).");
    } else if (row.Id == "spearman") {
        const auto r = SpearmanRho(review.Time, review.X);
        Set(row, "rho", r.Rho);
        row.P = r.P;
        row.Method = "Student's t with n - 2 degrees of freedom";
        row.Significant = r.P < a;
        row.Verdict = row.Significant ? "The ranks correlate with time, significant at the " + Level(a) +
                                            " level (" + PText(r.P) + ")."
                                      : "No significant correlation of the ranks with time at the " +
                                            Level(a) + " level (" + PText(r.P) + ").";
    } else if (row.Id == "pettitt") {
        const auto r = Pettitt(review.X);
        const int year = static_cast<int>(review.Time[r.ChangeIndex]);
        Set(row, "K", r.K), Set(row, "U", r.U), Set(row, "year", year), Set(row, "mean_before", r.MeanBefore),
            Set(row, "mean_after", r.MeanAfter);
        row.P = r.P;
        row.Method = "Pettitt's approximation 2 exp(-6K^2/(n^3+n^2))";
        row.Significant = r.P < a;
        if (row.Significant)
            review.ChangeYear = year;
        row.Verdict = row.Significant
                          ? "A change from " + std::to_string(year) + " on, significant at the " + Level(a) +
                                " level (" + PText(r.P) + "): mean " + Num(r.MeanBefore) + " before, " +
                                Num(r.MeanAfter) + " after; the record is not one sample."
                          : "No significant change point at the " + Level(a) + " level (" + PText(r.P) +
                                "); the likeliest would be " + std::to_string(year) + ".";
    } else if (row.Id == "lag1") {
        const auto r = Lag1Autocorrelation(review.X);
        Set(row, "r1", r.R1), Set(row, "Z", r.Z);
        row.P = r.P;
        row.Method = "normal approximation with Anderson's mean -1/(n-1) and variance (n-2)/(n-1)^2";
        row.Significant = r.P < a;
        row.Verdict = row.Significant
                          ? "Successive years are correlated (r1 = " + Num(r.R1, 3) + ", " + PText(r.P) +
                                "): the values are not independent."
                          : "No significant correlation between successive years (r1 = " + Num(r.R1, 3) +
                                ", " + PText(r.P) + ").";
    } else if (row.Id == "runs") {
        const auto r = RunsTest(review.X);
        Set(row, "runs", r.Runs), Set(row, "above", r.Above), Set(row, "below", r.Below), Set(row, "Z", r.Z);
        row.P = r.P;
        row.Method = r.Exact ? "exact distribution of the runs" : "normal approximation";
        row.Significant = r.P < a;
        row.Verdict =
            row.Significant
                ? std::string(r.Z < 0 ? "Too few" : "Too many") +
                      " runs above and below the median, significant at the " + Level(a) + " level (" +
                      PText(r.P) + "): the order of the values is not random."
                : "The runs above and below the median are as in a random order (" + PText(r.P) + ").";
    }
}

void Outliers(TSeriesReview& review, TReviewTest& row) {
    if (row.Id == "grubbs-beck") {
        const auto r = GrubbsBeck(review.X);
        Set(row, "n", r.N), Set(row, "KN", r.KN), Set(row, "low_threshold", r.LowThreshold),
            Set(row, "high_threshold", r.HighThreshold), Set(row, "below", r.Below),
            Set(row, "above", r.Above);
        row.Method = "10 % critical deviate KN on log10 of the values";
        row.Significant = r.Below + r.Above > 0;
        row.Verdict = std::to_string(r.Below) + " value(s) below " + Num(r.LowThreshold) + " and " +
                      std::to_string(r.Above) + " above " + Num(r.HighThreshold) + " at the 10 % level.";
        return;
    }
    const bool low = row.Id == "mgbt-low";
    const auto r = MultipleGrubbsBeck(review.X, low ? TOutlierSide::Low : TOutlierSide::High);
    Set(row, "n", r.N), Set(row, "outliers", r.Outliers), Set(row, "threshold", r.Threshold);
    if (low)
        Set(row, "nonpositive", r.NonPositive);
    // The p that decided: that of the last value flagged, or, with none flagged, of the most extreme.
    const int decided = std::max(r.OutwardCount, r.InwardCount);
    const char* end = low ? "smallest" : "largest";
    if (!r.P.empty())
        row.P = r.P[std::size_t(std::max(decided, 1) - 1)];
    row.Method = (decided > 0 ? "p of the " + std::to_string(decided) + OrdinalSuffix(decided) + " " + end +
                                    " value, the last flagged"
                              : std::string("p of the ") + end + " value") +
                 "; sweeps at 0.005 outward from the median and 0.10 inward from the end";
    row.Significant = r.Outliers > 0;
    if (row.Significant)
        (low ? review.LowThreshold : review.HighThreshold) = r.Threshold;
    if (!row.Significant)
        row.Verdict = std::string("No potentially influential ") + (low ? "low" : "high") + " floods.";
    else if (low)
        row.Verdict = std::to_string(r.Outliers) + " potentially influential low flood(s) below " +
                      Num(r.Threshold) +
                      ": they may distort the upper tail; consider treating them as censored.";
    else
        row.Verdict = std::to_string(r.Outliers) + " potentially influential high flood(s) above " +
                      Num(r.Threshold) + ": check them against the record and historical information.";
}

} // namespace

bool TSeriesReview::AllRan() const {
    return std::all_of(Tests.begin(), Tests.end(), [](const TReviewTest& t) { return t.Ran; });
}

const TReviewTest* TSeriesReview::Find(const std::string& id) const {
    for (const auto& t : Tests)
        if (t.Id == id)
            return &t;
    return nullptr;
}

TObservedSeries InYearOrder(const TObservedSeries& series) {
    std::vector<int> years(series.Values.size());
    for (std::size_t i = 0; i < years.size(); ++i)
        if (!ParseYear(series.Values[i].Label, years[i]))
            return series;
    std::vector<std::size_t> order(years.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return years[a] < years[b]; });
    TObservedSeries sorted;
    sorted.Surveys = series.Surveys;
    for (std::size_t i : order)
        sorted.Values.push_back(series.Values[i]);
    return sorted;
}

std::vector<TReviewTest> ReviewTestTemplate(const TReviewOptions& options) {
    std::vector<TReviewTest> rows;
    for (const auto& t : TemplateRows()) {
        if (std::string(t.Id) == "prewhitened" && !options.Prewhiten)
            continue;
        TReviewTest row;
        row.Id = t.Id;
        row.Name = t.Name;
        for (const auto& [name, integer] : t.Values)
            row.Values.push_back({name, kNaN, integer});
        rows.push_back(std::move(row));
    }
    return rows;
}

TSeriesReview ReviewSeries(const TObservedSeries& series, const TReviewOptions& options) {
    if (!(options.Alpha > 0 && options.Alpha < 1))
        throw EInputError("the significance level must lie strictly between 0 and 1, not " +
                          Num(options.Alpha));
    TSeriesReview review;
    review.Alpha = options.Alpha;
    const auto& values = series.Values;
    const int n = static_cast<int>(values.size());

    // The surveyed values are the largest ones, the groups taking them from the top (equal values in
    // entry order, as the frequencies rank them).
    int surveyed = 0;
    for (const auto& s : series.Surveys)
        surveyed += s.Count;
    surveyed = std::clamp(surveyed, 0, n);
    std::vector<int> byValue(n);
    std::iota(byValue.begin(), byValue.end(), 0);
    std::stable_sort(byValue.begin(), byValue.end(), [&](int a, int b) { return values[a].X > values[b].X; });
    std::vector<bool> isSurveyed(n, false);
    for (int i = 0; i < surveyed; ++i)
        isSurveyed[byValue[i]] = true;

    std::vector<int> years(n, 0);
    review.Years = true;
    for (int i = 0; i < n && review.Years; ++i)
        if (!ParseYear(values[i].Label, years[i])) {
            review.Years = false;
            review.YearsReason =
                "the label '" + values[i].Label + "' of value " + std::to_string(i + 1) + " is not a year";
        }
    std::vector<bool> keep(n, true);
    if (review.Years && surveyed > 0 && surveyed < n) {
        int first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
        for (int i = 0; i < n; ++i)
            if (!isSurveyed[i])
                first = std::min(first, years[i]), last = std::max(last, years[i]);
        for (int i = 0; i < n; ++i)
            if (isSurveyed[i] && (years[i] < first || years[i] > last)) {
                keep[i] = false;
                ++review.LeftOut;
            }
    }
    int previous = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (!keep[i])
            continue;
        if (review.Years && any && years[i] <= previous) {
            review.Years = false;
            review.YearsReason = "the years are not increasing: " + std::to_string(years[i]) + " (value " +
                                 std::to_string(i + 1) + ") follows " + std::to_string(previous);
        }
        previous = years[i];
        any = true;
        review.X.push_back(values[i].X);
        review.Time.push_back(years[i]);
    }
    review.Values = static_cast<int>(review.X.size());
    if (review.Years && review.Values > 0) {
        review.FirstYear = static_cast<int>(review.Time.front());
        review.LastYear = static_cast<int>(review.Time.back());
    } else {
        review.Time.clear();
    }

    review.Tests = ReviewTestTemplate(options);
    for (auto& row : review.Tests) {
        if (IsTimeBased(row.Id) && !review.Years) {
            row.Reason = "the labels are not increasing integer years (" + review.YearsReason + ")";
            continue;
        }
        try {
            if (IsTimeBased(row.Id))
                Trend(review, row, options);
            else
                Outliers(review, row);
            row.Ran = true;
        } catch (const EMathError& e) {
            row.Reason = e.what();
            for (auto& v : row.Values)
                v.Value = kNaN;
            row.P.reset();
        }
    }
    return review;
}

} // namespace tarn
