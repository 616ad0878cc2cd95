#pragma once
// Unit Tarn.libs.MathLib: the kernels behind every frequency curve of the application, the curve
// type and the two curve conversions. Probabilities are whatever the caller passes; the curve
// functions take exceedance probabilities (P = 0.01 is the 100-year value).
//
// Every function raises EMathError (MathError.h) where the computation would give NaN or infinity.
#include <array>
#include <string>
#include <string_view>

#include "optimisation/OptimizeVectors.h"
#include "statistics/MathError.h"

namespace tarn {

enum TMatchLineType : int {
    mltNormal = 0,
    mltLogNormal = 1,
    mltP3 = 2,
    mltLogP3 = 3,
    mltGumbel = 4,
};

constexpr int MatchLineTypeCount = 5;

// ---- first kernel set
double StdNormalPDF(double x);
double StdNormalCDF(double x);
double StdNormalInv(double p);
double LnGamma(double x);
double GammaP(double a, double x);
double ChiSquareInv(double p, double v);
double GammaInv(double shape, double p);
double ScaledGammaInv(double p, double shape, double scale);
double GumbelCDF(double x, double u, double alpha);
double GumbelInv(double F, double u, double alpha);
double WeightedAbsDistance(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W);
double WeightedSquareDistance(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W);
double WeightedRelativeDistance(const TDoubleVector& A, const TDoubleVector& B, const TDoubleVector& W);
void MinMax(const TDoubleVector& V, double& Min, double& Max);

// ---- curves
// Design value exceeded with frequency P.
double MatchLineP2Xp(TMatchLineType AType, double P, double Ex, double Cv, double Cs_Cv);
// Exceedance frequency of the design value Xp.
double MatchLineXp2P(TMatchLineType AType, double Xp, double Ex, double Cv, double Cs_Cv);

// Ordinal of the identifier ("mltP3", letter case ignored), -1 when none matches.
int StrToMatchLineType(std::string_view Text);
// Identifier text, e.g. "mltP3".
std::string MatchLineTypeToStr(TMatchLineType AType);
// Display text of the combo boxes, e.g. "P-Ⅲ型分布".
std::string MatchLineTypeDisplayText(TMatchLineType AType);

} // namespace tarn
