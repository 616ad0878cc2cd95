#pragma once
// Goodness of fit of a frequency curve against the points of its series: one function, shared by every
// front end, so that a table of fits and a single fit always report the same numbers.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "statistics/EmpiricalFrequency.h"
#include "statistics/Estimation.h"

namespace tarn {

struct TGoodnessOfFit {
    // The fitting criteria exactly as the curve-fitting objective computes them from the points' values,
    // frequencies and fitting weights, at the parameters given (unrounded):
    // abs = sum |x - Xp(P)| w, ols = sqrt(sum (x - Xp(P))² w), wls = sqrt(sum ((x - Xp(P)) / x)² w).
    std::optional<double> Abs, Ols, Wls;
    // Probability-plot correlation coefficient: Pearson's r between the values and the curve's design
    // values at their plotting positions, over every point.
    std::optional<double> Ppcc;
    // Kolmogorov-Smirnov D = max_i max(i/n - F_i, F_i - (i-1)/n) and Anderson-Darling
    // A² = -n - (1/n) sum_i (2i - 1) [ln F_i + ln(1 - F_(n+1-i))] over the n ordinary (non-surveyed)
    // values in ascending order, F the curve's non-exceedance probability.
    std::optional<double> KS, AD;
    // Log-likelihood of the sample as the unified sample weighs it, n sum_i w_i ln f(x_i) over all n
    // points with their mean weights w_i (the plain sum of ln f without surveyed values); AIC = 2k - 2 lnL,
    // BIC = k ln n - 2 lnL with k the number of parameters the type uses.
    std::optional<double> LogLik, AIC, BIC;
    int ParameterCount = 0; // 2 for normal, log-normal and Gumbel, 3 for the types shaped by Cs/Cv
    int SampleSize = 0;     // points in the criteria, the PPCC and the likelihood
    int OrdinaryCount = 0;  // values in KS and AD
    // Why a measure is missing, by its key: "abs", "ols", "wls", "ppcc", "ks", "ad", "loglik", "aic", "bic".
    std::map<std::string, std::string> Missing;
};

// Number of parameters a curve of the type uses.
int CurveParameterCount(TMatchLineType AType);

// The measures of the curve (type and parameters) against the points. Throws EInvalidArgument when no
// curve of the type has those parameters or there are no points; a measure that does not apply is
// left empty with its reason in Missing.
TGoodnessOfFit GoodnessOfFit(TMatchLineType AType, const TCurveParams& curve,
                             const std::vector<TEmpiricalPoint>& points);

} // namespace tarn
