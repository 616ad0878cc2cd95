#pragma once
// The landscape of a fit: the fitting criterion over a grid of Cv × Cs/Cv, either at one Ex (the
// fitted one) or profiled over Ex (at each cell the least criterion over Ex). It shows whether the
// data determine the skew, with one clear hollow around the optimum, or leave a long valley along
// which the criterion hardly changes. The cells are evaluated by the fitting problem of the fit itself
// (its points, type and criterion), so a cell's value is what the optimiser would have seen there, to
// the exact criterion the fit reports as its objective (not the interpolated quantiles a search may use).
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "fitting/FitDescription.h"

namespace tarn {

struct TLandscapeSettings {
    // The grid's span; equal bounds take the default span around the fitted curve: Cv from a third
    // of the fitted Cv to twice it, Cs/Cv 3 either side of the fitted one. The span may reach beyond
    // the fit's search ranges (they are drawn over it), so that a valley running out of them shows.
    double CvMin = 0, CvMax = 0;
    double Cs_CvMin = 0, Cs_CvMax = 0;
    int CvSteps = 41, Cs_CvSteps = 41; // grid points along each axis, 2 to MaxLandscapeSteps
    // Profiled over Ex: the least criterion over Ex within the fit's Ex search range at each cell,
    // found on ExSteps evenly spaced values and refined to the 2 decimals Ex is fitted to.
    bool ProfileEx = false;
    int ExSteps = 41;
    int Threads = 0; // 0: one per core
};

// The most grid points along one axis (a typing slip must not take the machine's memory).
constexpr int MaxLandscapeSteps = 1001;

struct TLandscape {
    TMatchLineType Type = mltP3;
    TObjectDistanceType Criterion = odtK2;
    std::vector<double> Cv, Cs_Cv; // the grid's axes, at the decimals the criterion rounds them to
    // The criterion at (Cv[i], Cs_Cv[j]) in Values[j * Cv.size() + i]; no value where no curve of the
    // type has those parameters or the curve cannot be computed at every point.
    std::vector<std::optional<double>> Values;
    // The Ex of each cell: the fitted one, or the one of the least criterion when profiled.
    std::vector<double> Ex;
    bool ProfiledEx = false;
    TCurveParams Fitted;              // the curve the landscape is drawn around
    TFitBounds SearchCv, SearchCs_Cv; // the fit's search ranges, to be drawn over the landscape
    std::optional<std::size_t> Least; // the cell of the least criterion (the first of equal ones)

    std::size_t Cell(std::size_t i, std::size_t j) const { return j * Cv.size() + i; }
    const std::optional<double>& At(std::size_t i, std::size_t j) const { return Values[Cell(i, j)]; }
};

struct TLandscapeHooks {
    // Rows of Cs/Cv done and their total; called on the calling thread.
    std::function<void(int done, int total)> Progress;
    // Polled on the calling thread between rows; true ends the evaluation without a result.
    std::function<bool()> StopRequested;
};

// Evaluates the landscape of the fit around the fitted parameters, rows of Cs/Cv spread over threads
// (each cell depends on nothing but its parameters, so the result does not depend on the thread
// count). Raises ESettingError for a grid of fewer than 2 or more than MaxLandscapeSteps points along
// an axis, a negative thread count or an empty span, what MakeFitProblem raises for the fit, and
// EMathError when no cell of the grid has a curve. Returns nothing when stopped.
std::optional<TLandscape> EvaluateLandscape(const TFitDescription& fit, const TCurveParams& fitted,
                                            const TLandscapeSettings& settings = {},
                                            const TLandscapeHooks& hooks = {});

} // namespace tarn
