#pragma once
// The known Pearson III sample the solver and fitting tests share: n values of the curve (Ex, Cv,
// Cs/Cv) at the plotting positions m / (n + 1), which the true curve fits exactly, described as every
// front end describes a fit (the application's default ranges, TNSDESolver, population 30, elite 10).
#include "fitting/FitDescription.h"
#include "statistics/MathLib.h"

namespace tarn::testing {

inline TFitDescription KnownCurveFit(TMatchLineType type, int n, double Ex, double Cv, double Cs_Cv,
                                     int criterion = 2) {
    TFitDescription fit;
    for (int m = 1; m <= n; ++m) {
        const double P = m / (n + 1.0);
        fit.Points.push_back({P, MatchLineP2Xp(type, P, Ex, Cv, Cs_Cv), 1.0, 0});
    }
    fit.Type = type;
    fit.Criterion = static_cast<TObjectDistanceType>(criterion);
    return fit;
}

// The sample of the Pearson III curve (1000, 0.5, 2.5), started at (950, 0.3, 4).
inline TFitDescription KnownP3Fit(int criterion, int n = 50) {
    TFitDescription fit = KnownCurveFit(mltP3, n, 1000, 0.5, 2.5, criterion);
    fit.Start = {950, 0.3, 4};
    return fit;
}

} // namespace tarn::testing
