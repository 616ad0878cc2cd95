#pragma once
// Review of an observed series before a curve is fitted to it: frequency analysis takes the annual
// values as independent draws from one unchanging distribution, and these tests look for the usual
// ways a record breaks that (a trend, a sudden change such as a dam built mid-record, persistence from
// year to year, a few values far below or above the rest).
//
// Trend: Mann-Kendall (Mann 1945, Kendall 1975) with Kendall's tau-b, Sen's slope (Sen 1968),
// Spearman's rho against time, and Mann-Kendall on the pre-whitened series (Kulkarni and von Storch
// 1995) for data with persistence.
// Change: Pettitt (1979). Independence: lag-1 autocorrelation (Anderson's limits) and the
// Wald-Wolfowitz runs test about the median. Outliers on log10 of the values: the Multiple Grubbs-Beck
// test (Cohn et al. 2013, as Bulletin 17C applies it) and the classic single Grubbs-Beck test of
// Bulletin 17B, on the low and on the high side.
//
// The review reports; it never changes the data.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "statistics/EmpiricalFrequency.h"

namespace tarn {

// ---- single tests, on plain numbers (values in time order where time matters)

struct TMannKendallResult {
    int N = 0;
    double S = 0;       // sum over pairs i < j of sign(x_j - x_i)
    double VarS = 0;    // variance of S under no trend, with the correction for tied values
    double Z = 0;       // (S -+ 1) / sqrt(VarS): the normal score with continuity correction
    double Tau = 0;     // Kendall's tau-b of the values against time
    double P = 1;       // two-sided p-value
    bool Exact = false; // P from the exact distribution of S (n <= 10, no ties)
    bool Ties = false;  // the values hold ties
    double R1 = 0;      // pre-whitening: the lag-1 autocorrelation taken out (0 without it)
};

// Mann-Kendall test of x against its order. Needs n >= 3.
TMannKendallResult MannKendall(const std::vector<double>& x);

// The same test on the pre-whitened series y_i = x_(i+1) - r1 x_i, i = 1 ... n-1, with r1 the lag-1
// autocorrelation of x, taken as 0 when negative and as 0.99 above that (only persistence is taken
// out). N, S and the rest describe y. Needs n >= 4 and values that are not all equal.
//
// Hamed and Rao's (1998) variance correction was tried and left out: on 30 and 60 independent normal
// values it rejected at 8 % when asked for 5 %, and on lag-1 correlated values it did no better than
// the plain test (bench/bench_review.cpp), whereas pre-whitening holds the level in both.
TMannKendallResult MannKendallPrewhitened(const std::vector<double>& x);

struct TSenSlopeResult {
    double Slope = 0;     // median of (x_j - x_i)/(t_j - t_i) over pairs i < j
    double Intercept = 0; // median(x) - Slope * median(t): the line through the medians
};
// Needs n >= 2 and increasing times.
TSenSlopeResult SenSlope(const std::vector<double>& t, const std::vector<double>& x);

struct TSpearmanResult {
    double Rho = 0; // Spearman's rank correlation of x with t (average ranks for ties)
    double P = 1;   // two-sided, from t = rho sqrt((n-2)/(1-rho^2)) with n-2 degrees of freedom
};
// Needs n >= 3.
TSpearmanResult SpearmanRho(const std::vector<double>& t, const std::vector<double>& x);

struct TPettittResult {
    double K = 0;        // max |U_t| over t = 1 ... n-1
    int ChangeIndex = 0; // t of the maximum: values 0 ... t-1 before the change, t ... n-1 after it
    double U = 0;        // U at the change (signed: positive when the values after it are larger)
    double P = 1;        // 2 exp(-6 K^2 / (n^3 + n^2)), at most 1 (Pettitt's approximation)
    double MeanBefore = 0, MeanAfter = 0;
};
// Needs n >= 3.
TPettittResult Pettitt(const std::vector<double>& x);

struct TLag1Result {
    double R1 = 0; // sum (x_i - m)(x_{i+1} - m) / sum (x_i - m)^2
    double Z = 0;  // (R1 (n-1) + 1) / sqrt(n-2): Anderson's normal score under independence
    double P = 1;  // two-sided
};
// Needs n >= 3 and values that are not all equal.
TLag1Result Lag1Autocorrelation(const std::vector<double>& x);

struct TRunsResult {
    int Runs = 0;
    int Above = 0, Below = 0; // values above and below the median (values equal to it are left out)
    double Z = 0;             // normal score (no continuity correction)
    double P = 1;             // two-sided
    bool Exact = false;       // P from the exact distribution of the runs (Above + Below <= 40)
};
// Needs at least one value on each side of the median.
TRunsResult RunsTest(const std::vector<double>& x);

// Which end of the sample an outlier test looks at.
enum class TOutlierSide { Low, High };

struct TMultipleGrubbsBeckResult {
    int N = 0;                 // positive values tested
    int NonPositive = 0;       // values <= 0: low outliers by definition, outside the logarithms
    int Outliers = 0;          // potentially influential values found (NonPositive included for Low)
    double Threshold = 0;      // Low: the smallest value kept (outliers lie below it); High: the largest kept
    std::vector<double> Omega; // omega_k, k = 1 ... floor(n/2), on log10 of the values
    std::vector<double> P;     // their p-values
    int OutwardCount = 0;      // outward sweep from the median at 0.005
    int InwardCount = 0;       // inward sweep from the end at 0.10
};
// Multiple Grubbs-Beck test on log10 of the values. For the high side the logarithms are mirrored.
// Needs at least 10 positive values.
TMultipleGrubbsBeckResult MultipleGrubbsBeck(const std::vector<double>& x, TOutlierSide side);

// The p-values P(omega_k <= omega[k-1]) of omega_k, the k-th smallest of n independent normal values
// against the mean and standard deviation of the n - k above it, for k = 1 ... omega.size(), estimated
// from kMultipleGrubbsBeckSimulations simulated samples (seeded by n, so repeatable).
inline constexpr int kMultipleGrubbsBeckSimulations = 50000;
std::vector<double> MultipleGrubbsBeckPValues(int n, const std::vector<double>& omega);

struct TGrubbsBeckResult {
    int N = 0;
    double KN = 0;            // 10 % one-sided critical deviate
    double LowThreshold = 0;  // 10^(mean - KN s) of log10 of the values
    double HighThreshold = 0; // 10^(mean + KN s)
    int Below = 0, Above = 0; // values below the low and above the high threshold
};
// Classic Grubbs-Beck test of Bulletin 17B: KN = -0.9043 + 3.345 sqrt(log10 N) - 0.4046 log10 N, a
// fit to the tabled deviates for 10 <= N <= 149 positive values, the range it is refused outside.
TGrubbsBeckResult GrubbsBeck(const std::vector<double>& x);

// ---- the review of a series

struct TReviewOptions {
    double Alpha = 0.05;    // significance level of the verdicts of the trend, change and independence tests
    bool Prewhiten = false; // add the Mann-Kendall test on the pre-whitened series
};

// One named number of a test's result.
struct TReviewValue {
    std::string Name;
    double Value = 0;
    bool Integer = false; // printed without decimals (counts, years)
};

// One test as a row of the review: a front end prints these without knowing the tests.
struct TReviewTest {
    std::string Id;   // "mann-kendall", "prewhitened", "sen-slope", "spearman", "pettitt", "lag1", "runs",
                      // "mgbt-low", "mgbt-high", "grubbs-beck"
    std::string Name; // "Mann-Kendall trend"
    bool Ran = false;
    std::string Reason;               // why it did not run
    std::vector<TReviewValue> Values; // its statistics, in print order
    std::optional<double> P;          // the p-value, when the test has one
    std::string Method;               // how P was obtained
    bool Significant = false; // the result departs from the assumption (at Alpha, or the test's own level)
    std::string Verdict;      // what it means, in one plain sentence
};

struct TSeriesReview {
    double Alpha = 0.05;
    int Values = 0;              // values reviewed
    int LeftOut = 0;             // surveyed historical floods outside the span of the record's years
    bool Years = false;          // the labels are increasing integer years
    std::string YearsReason;     // why not
    std::vector<double> Time, X; // the reviewed values in time order, with their years (when Years)
    int FirstYear = 0, LastYear = 0;
    std::vector<TReviewTest> Tests;
    // For drawing: Sen's line, Pettitt's change, the outlier thresholds.
    std::optional<TSenSlopeResult> Sen;
    std::optional<int> ChangeYear;                     // the first year after Pettitt's change
    std::optional<double> LowThreshold, HighThreshold; // Multiple Grubbs-Beck, when outliers were found

    // Whether every test ran.
    bool AllRan() const;
    const TReviewTest* Find(const std::string& id) const;
};

// The series with its values in the order of their years, when every label is an integer year (equal
// years keep their order, and the review then refuses them); otherwise as it is. A result document keeps
// its points in the order of their values, not of the record, so the window reviews them this way.
TObservedSeries InYearOrder(const TObservedSeries& series);

// The rows of a review before anything is computed: every test of these options with its Id, Name and
// the names of its values (NaN), in the order a review gives them, so that tables can be laid out
// before the series are read.
std::vector<TReviewTest> ReviewTestTemplate(const TReviewOptions& options = {});

// Reviews the values of the series. Labels that are not increasing integer years refuse the
// time-based tests with the reason (the outlier tests still run). The values of surveyed groups stay
// in when their years lie within the span of the ordinary values' years (a flood of the record itself);
// surveyed floods outside that span are historical and left out of every test. Throws EInputError
// when the options are out of range; a test that cannot run is a row with its reason.
TSeriesReview ReviewSeries(const TObservedSeries& series, const TReviewOptions& options = {});

} // namespace tarn
