#pragma once
// The five three-parameter distributions a region is fitted with, each given by its first two
// L-moments and its L-skewness: generalised logistic (GLO), generalised extreme value (GEV),
// generalised normal (GNO, the three-parameter log-normal), Pearson type III (PE3) and generalised
// Pareto (GPA). GLO, GEV and GNO are the program's GEV, GLO and LN3 curves, PE3 its Pearson III curve;
// GPA, which has no curve of its own in the program, is
//   x(F) = xi + alpha (1 - (1 - F)^k) / k,  k = (1 - 3 t3) / (1 + t3), alpha = l2 (1 + k)(2 + k),
//   xi = l1 - alpha / (1 + k).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statistics/ShapeCurves.h"

namespace tarn {

enum class TRegionalDist { Glo, Gev, Gno, Pe3, Gpa };

inline constexpr TRegionalDist AllRegionalDists[] = {
    TRegionalDist::Glo, TRegionalDist::Gev, TRegionalDist::Gno, TRegionalDist::Pe3, TRegionalDist::Gpa};

// "GLO", "GEV", "GNO", "PE3", "GPA".
std::string RegionalDistName(TRegionalDist d);
// The distribution named (letter case ignored; LN3 and P3 name GNO and PE3 as well), or nothing.
std::optional<TRegionalDist> RegionalDistFromName(std::string_view name);

// t4 of the distribution whose L-skewness is t3: GLO (1 + 5 t3²) / 6; GEV from its shape k,
// (5 (1 - 4^-k) - 10 (1 - 3^-k) + 6 (1 - 2^-k)) / (1 - 2^-k); GPA (1 - k)(2 - k) / ((3 + k)(4 + k));
// GNO and PE3 by quadrature of l4 / l2 over the quantile function (accurate to about 1e-10).
// Throws EInvalidArgument when no distribution of the kind has that t3.
double RegionalDistT4(TRegionalDist d, double t3);

// The least t4 any distribution with L-skewness t3 can have: (5 t3² - 1) / 4.
double RegionalT4LowerBound(double t3);

// A two-parameter distribution as a point of the L-moment ratio diagram.
struct TRatioPoint {
    const char* Letter; // E, G, L, N, U
    const char* Name;   // "exponential", "Gumbel", "logistic", "normal", "uniform"
    double T3, T4;
};
// The exponential (GPA of shape 0), Gumbel (GEV of shape 0, t3 = 2 log2(3) - 3), logistic (GLO, t3 = 0),
// normal (GNO, t3 = 0) and uniform (GPA of shape 1) distributions, t4 by RegionalDistT4.
std::vector<TRatioPoint> TwoParameterRatioPoints();

// One fitted distribution.
class TRegionalCurve {
  public:
    // Fitted to l1, l2 > 0 and t3; throws EMathError (EInvalidArgument) naming the distribution and
    // the reason when none of its kind has these L-moments.
    TRegionalCurve(TRegionalDist d, double l1, double l2, double t3);

    TRegionalDist Dist() const { return FDist; }
    // The value of exceedance probability MinExceedanceProbability <= P < 1.
    double Quantile(double P) const;
    // Location, scale and shape in the usual parametrisation: xi, alpha, k for GLO, GEV and GPA;
    // GNO xi, alpha, k with k = -sigma of the logarithms; PE3 mu, sigma, gamma (the skewness).
    double Location() const { return FLocation; }
    double Scale() const { return FScale; }
    double Shape() const { return FShape; }

  private:
    TRegionalDist FDist;
    double FL1, FL2;
    double FLocation = 0, FScale = 0, FShape = 0;
    std::optional<TShapeCurve> FCurve; // GLO, GEV, GNO
    double FS = 0;                     // standard deviation of GLO, GEV, GNO and PE3
};

} // namespace tarn
