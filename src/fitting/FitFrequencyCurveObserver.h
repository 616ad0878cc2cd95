#pragma once
// Moves the curve being fitted to the best
// parameters found so far after every generation, so the user watches it converge and the curve left
// on the chart at the end is the result of the fit.
#include <memory>

#include "fitting/FitFrequencyCurveProblem.h"
#include "optimisation/OptimizeIntf.h"

namespace tarn {

class TTarnChartContent;
class TCustomMatchLineSeries;

class TFitFrequencyCurveChartViewer : public IEvolutionObserver {
  public:
    // chartViewer: the chart content showing the curve (kept for reference, not used by the update).
    // The curve series is not owned: the caller keeps it alive, and in the chart, for the whole run.
    TFitFrequencyCurveChartViewer(TTarnChartContent* chartViewer,
                                  TFitFrequencyCurveProblemPtr aFitFrequencyCurveProblem,
                                  TCustomMatchLineSeries* _fitFrequencyCurveMatchLine);
    ~TFitFrequencyCurveChartViewer() override;
    TFitFrequencyCurveChartViewer(const TFitFrequencyCurveChartViewer&) = delete;
    TFitFrequencyCurveChartViewer& operator=(const TFitFrequencyCurveChartViewer&) = delete;

    // Evaluates the snapshot's best candidate (which leaves the problem's parameters holding its
    // values rounded as the objective rounds them) and gives the curve those parameters. An error of
    // either step propagates and ends the run; the curve then keeps its previous parameters.
    void populationUpdate(const IPopulationDataPtr& data) override;

  private:
    TTarnChartContent* _chartViewer;
    TFitFrequencyCurveProblemPtr _fitGumbelProblem;
    TCustomMatchLineSeries* _fitGumbelMatchLine;
};

// CurValue of the problem's parameter with this name ("Ex", "Cv" or "Cs/Cv"); std::out_of_range when
// the problem has none.
double FitParamValue(const TFitFrequencyCurveProblem& problem, const char* name);

} // namespace tarn
