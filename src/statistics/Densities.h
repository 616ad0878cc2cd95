#pragma once
// Probability densities of the curve types, in the curves' own parameters (Ex, Cv, Cs/Cv; for
// log-Pearson III the moments of ln X). They belong with MatchLineP2Xp / MatchLineXp2P: the same
// curve, differentiated, so the likelihood of a sample is taken under exactly the curve that is drawn
// (Pearson III and log-Pearson III of |Cs| below SkewNormalThreshold are the normal curve there too).
#include <optional>

#include "statistics/MathLib.h"

namespace tarn {

// Natural logarithm of the density at x, or nothing where the density is 0: outside the curve's range
// (x at or beyond the bound of Pearson III, GEV, GLO or LN3, x <= 0 for the log types) or so far in the tail
// that it underflows. The parameters are checked as MatchLineXp2P checks them (EInvalidArgument).
//
// Pearson III is evaluated in a form that keeps its digits for large gamma shapes (near-normal
// curves): with z = (x - Ex) / sigma and e = Cs z / 2,
//     ln f = -ln sigma - ln sqrt(2 pi) + alpha (ln(1 + e) - e) - ln(1 + e) - E(alpha),
// alpha = 4 / Cs², E the error of Stirling's formula; the textbook form loses the difference of two
// numbers of size alpha ln alpha.
std::optional<double> LogDensity(TMatchLineType AType, double x, double Ex, double Cv, double Cs_Cv);

// Each type's log-density, as the curve-type table holds it (parameters unchecked). Pearson3 and the
// shape-curve forms serve every type of their family.
std::optional<double> NormalCurveLogDensity(TMatchLineType AType, double x, double Ex, double Cv,
                                            double Cs_Cv);
std::optional<double> LogNormalCurveLogDensity(TMatchLineType AType, double x, double Ex, double Cv,
                                               double Cs_Cv);
std::optional<double> Pearson3CurveLogDensity(TMatchLineType AType, double x, double Ex, double Cv,
                                              double Cs_Cv);
std::optional<double> LogPearson3CurveLogDensity(TMatchLineType AType, double x, double Ex, double Cv,
                                                 double Cs_Cv);
std::optional<double> GumbelCurveLogDensity(TMatchLineType AType, double x, double Ex, double Cv,
                                            double Cs_Cv);
std::optional<double> ShapeCurveLogDensity(TMatchLineType AType, double x, double Ex, double Cv,
                                           double Cs_Cv);

// The density itself, 0 where LogDensity gives nothing.
double Density(TMatchLineType AType, double x, double Ex, double Cv, double Cs_Cv);

} // namespace tarn
