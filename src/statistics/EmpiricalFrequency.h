#pragma once
// Empirical exceedance frequencies (plotting positions) and sample statistics of an observed series,
// optionally with surveyed extraordinary floods. Surveyed groups are ranked within their own, longer
// survey periods and the remaining values within the rest of the probability range; the moments weight
// every group by its period (the unified-sample treatment of a discontinuous series).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/Vectors.h"
#include "statistics/MathLib.h"
#include "statistics/PlottingPosition.h"
#include "statistics/SampleTreatment.h"

namespace tarn {

// Column numbers of the entry sheet; row 0 holds the captions, data start at row 1. Survey row k of the
// sheet (k = 1, 2, ...) describes surveyed group k, and the value in sheet row k is value k of the series.
enum TSheetColumn : int {
    scLabel = 0,           // "年份"
    scValue = 1,           // "系列*"
    scSurveyYear = 2,      // "考证期(年)"
    scSurveyCount = 3,     // "考证系列点子数目"
    scSurveyThreshold = 4, // "门槛值": the group's perception threshold, optional
};

// One value of an observed series with its label (usually the year).
struct TObservedValue {
    double X = 0;
    std::string Label;
};

// An observed series as numbers, as the entry sheet or a file gives it once its text has been read:
// the values in entry order and the surveyed groups from the largest values down (the ordinary values
// form the last group, which is not listed).
struct TObservedSeries {
    std::vector<TObservedValue> Values;
    TSurveyArray Surveys;
    // Low-outlier threshold X_L: the censored estimators (maximum likelihood and expected moments) read
    // every value below it only as "below X_L" (a potentially influential low flood, e.g. found by the
    // Multiple Grubbs-Beck test). The plotting points keep every value.
    std::optional<double> LowThreshold;
};

// One plotting point, in descending order of value.
struct TEmpiricalPoint {
    int Serial = 0;    // 1-based position in the descending order
    std::string Label; // the value's label (usually the year)
    double Xp = 0;     // the value
    double P = 0;      // empirical exceedance frequency, a fraction
    double Weight = 1; // fitting weight; always 1 here, users may edit it later
    int Group = 0;     // k + 1 for the k-th surveyed group, 0 for the ordinary values
    // The point's weights in the sample moments of the unified sample: MeanWeight in the mean (the
    // weights of all points add up to 1) and VarianceWeight in the variance.
    double MeanWeight = 0;
    double VarianceWeight = 0;
    int Index = 0; // 1-based position of the value in the entry order (its sheet row)
    // The unified sample's frequency of the rank when P comes from another treatment: the weighted
    // L-moments read it beside MeanWeight, so that the treatment moves the plotted points and what is
    // fitted to them, never the estimates. Nothing for the unified sample (P is that frequency).
    std::optional<double> UnifiedP = std::nullopt;
};

struct TEmpiricalFrequencyResult {
    std::vector<TEmpiricalPoint> Points;
    TPlottingPosition Position = TPlottingPosition::Weibull; // the plotting position of the points' P
    TSampleTreatment Treatment = TSampleTreatment::Unified;  // and the treatment of its surveyed groups
    double Ex = 0, Cv = 0, Cs = 0;
    // Cs above is the weight-function estimate (for the types whose skew is estimated); CsFloored says
    // it was negative and 2·Cv stands in its place. SampleCs is the bias-corrected moment skewness of
    // the unified sample, N² Σ w·(x − Ex)³ / ((N − 1)(N − 2) s³) with the mean weights w and N the
    // first survey period (n without surveyed floods, where it is n Σ d³ / ((n − 1)(n − 2) s³)); 0 when
    // N < 3. The Ln fields are the same for ln X.
    double SampleCs = 0;
    bool CsFloored = false;
    // The statistics of ln X exist only when every value is positive and the mean of the logarithms is
    // not 0; otherwise they stay 0, HasLnStats is false and LnStatsReason says why (LnStatsRow is the
    // position in the entry order, the sheet row, of the first value that is not positive; 0 when the
    // cause is the mean).
    double LnEx = 0, LnCv = 0, LnCs = 0;
    double LnSampleCs = 0;
    bool LnCsFloored = false;
    bool HasLnStats = false;
    std::string LnStatsReason;
    int LnStatsRow = 0;
    // The three read-only boxes: Ex to 2 decimals, Cv to 3, Cs to 2, general number format.
    std::string ExText, CvText, CsText;
    // The surveyed groups as given (the ordinary values not listed), and each group's perception
    // threshold as the censored estimators read it: the stated one, else the smallest value of the group.
    TSurveyArray Surveys;
    std::vector<double> Thresholds;
    // The series' low-outlier threshold, as given (see TObservedSeries).
    std::optional<double> LowThreshold;
};

// What is wrong with the survey rows, so that front ends can word it in their own terms.
enum class TSheetProblem {
    NoValues,                // survey rows but no values
    FirstPeriodBelow2,       // the first group's period is below 2 years
    PeriodBelow1,            // a later group's period is below 1 year
    CountBelow1,             // a group holds no value
    CountAbovePeriod,        // a group holds more values than its period has years
    PeriodShorterThanRecord, // a period is shorter than the values it ranks
    CountsAboveValues,       // the groups hold more values than there are
    NoOrdinaryValues,        // the groups take every value
    PeriodsNotShrinking,     // a group's period is not shorter than the period of the group above it
    ThresholdNotFinite,      // a stated threshold is not a finite number
    ThresholdAboveValue,     // a stated threshold lies above a surveyed value of its group
    ValueAboveThreshold,     // a value below the group (in no group above) lies above its threshold
    PeriodAboveLimit,        // a period longer than MaxSurveyPeriod years
};

// The longest survey period taken, in years: far beyond any historical or palaeoflood record, and a
// bound on the years a bootstrap simulates for each of its replicates.
inline constexpr int MaxSurveyPeriod = 100000;

// Survey rows that break the data model. `Row` is the group (survey row k of the sheet, the k-th
// --survey option; 1 when there are no values at all), `Column` the TSheetColumn of the number at fault
// (scValue when values are missing), `Given` that number (the period or the count), `Values` the number
// of values concerned (for PeriodShorterThanRecord those the period must cover, that is the values of
// this group and of every group below it; for ValueAboveThreshold the position of that value in the entry
// order, its sheet row; otherwise every value of the series). `Reason` is the message without its
// "survey row k: " prefix.
class ESheetError : public EInputError {
  public:
    ESheetError(const std::string& reason, int row, int column, TSheetProblem problem, int given, int values)
        : EInputError("survey row " + std::to_string(row) + ": " + reason), Row(row), Column(column),
          Problem(problem), Given(given), Values(values), Reason(reason) {}
    int Row;
    int Column;
    TSheetProblem Problem;
    int Given;
    int Values;
    std::string Reason;
};

// Statistics that cannot be computed from values that read correctly. Raised after the points (and,
// for LogsUnavailable, the statistics of the values) have been stored in the result.
enum class TStatisticsProblem {
    TooFewValues,    // fewer than two values
    AllEqual,        // every value the same (within rounding): no spread, no curve
    TooLarge,        // the sums of the moments overflow
    LogsUnavailable, // the curve type needs the statistics of ln X, which do not exist
    MeanNotPositive, // the mean of the values is 0 or negative
    MeaninglessCv,   // the mean is lost in the spread: |mean| below a thousandth of the deviation
};

class EStatisticsError : public EMathError {
  public:
    EStatisticsError(const std::string& message, TStatisticsProblem problem, int row = 0)
        : EMathError(message), Problem(problem), Row(row) {}
    TStatisticsProblem Problem;
    int Row; // LogsUnavailable: the position (sheet row) of the first value that is not positive; else 0
};

// Caption of a sheet column, e.g. "系列*".
const char* SheetColumnCaption(int column);

// Computes the points and statistics of a series; `AType` decides how Cs is obtained, `position` how
// the frequencies of the ranks are given (Weibull, the default, is the unified-sample formula) and
// `treatment` how the surveyed groups share the probability range (the unified sample by default; the
// others change the points' P and nothing else, and raise ESampleTreatmentError when they cannot rank
// the series). `out` is
// filled as the computation proceeds, so after an EStatisticsError it holds what was computed before the
// failure (the points, and the value statistics when only the logarithms fail). Throws ESheetError
// before anything is computed when the surveyed groups break the data model (they must leave at least
// one ordinary value, and a survey period cannot be shorter than the values it ranks); throws
// EStatisticsError when there are fewer than two values, all values are equal, the moments overflow, the
// mean is not positive or lost in the spread (Cv beyond 1000),
// or the type is log-Pearson III and the statistics of ln X do not exist. Values must be finite.
void CalcEmpiricalFrequency(const TObservedSeries& series, TMatchLineType AType,
                            TEmpiricalFrequencyResult& out,
                            TPlottingPosition position = TPlottingPosition::Weibull,
                            TSampleTreatment treatment = TSampleTreatment::Unified);
TEmpiricalFrequencyResult CalcEmpiricalFrequency(const TObservedSeries& series, TMatchLineType AType,
                                                 TPlottingPosition position = TPlottingPosition::Weibull,
                                                 TSampleTreatment treatment = TSampleTreatment::Unified);

// Weight-function estimate of the coefficient of skewness, the normal density being the weight; falls
// back to 2·cv when the estimate is negative (Floored then says so).
struct TWeightFunctionSkew {
    double Cs = 0;
    bool Floored = false;
};
TWeightFunctionSkew WeightFunctionSkew(double mean, double cv, const TDoubleVector& values);
double WeightFunctionCs(double mean, double cv, const TDoubleVector& values);

// The bias-corrected moment skewness N² Σ w·(x − mean)³ / ((N − 1)(N − 2) sd³) of values with mean
// weights w (adding up to 1) and N the record length the weights stand for; 0 when N < 3.
double WeightedSampleSkewness(const TDoubleVector& x, const TDoubleVector& w, double mean, double sd,
                              double N);

// Nearest multiple of 10^-decimals, a tie going to the even multiple (used for the displayed statistics
// and for the parameters inside the fitting objective).
double RoundHalfEven(double value, int decimals);

// General number format of a double: shortest of up to 15 significant digits, e.g. "458.2", "0.83".
std::string FormatGeneral(double value);

} // namespace tarn
