/*
 * Carries each generation's best candidate to the chart by way of the fitting problem: Evaluate
 * writes the rounded parameters there, and FitParamValue reads them back by name for the series.
 */
#include "fitting/FitFrequencyCurveObserver.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "series/CustomMatchLineSeries.h"

namespace tarn {

double FitParamValue(const TFitFrequencyCurveProblem& problem, const char* name) {
    // Names match exactly as Init sets them: "Cs/Cv" is found, the JSON key "Cs_Cv" throws.
    for (const TEAParam& p : problem.params)
        if (p.Name == name)
            return p.CurValue;
    throw std::out_of_range(std::string("fitting problem has no parameter ") + name);
}

TFitFrequencyCurveChartViewer::TFitFrequencyCurveChartViewer(
    TTarnChartContent* chartViewer, TFitFrequencyCurveProblemPtr aFitFrequencyCurveProblem,
    TCustomMatchLineSeries* _fitFrequencyCurveMatchLine)
    : _chartViewer(chartViewer), _fitGumbelProblem(std::move(aFitFrequencyCurveProblem)),
      _fitGumbelMatchLine(_fitFrequencyCurveMatchLine) {
    // Tests the members because the problem argument has already been moved from; chartViewer may
    // be null.
    if (!_fitGumbelProblem || !_fitGumbelMatchLine)
        throw std::invalid_argument("TFitFrequencyCurveChartViewer: no problem or no curve");
}

TFitFrequencyCurveChartViewer::~TFitFrequencyCurveChartViewer() {
    _fitGumbelProblem.reset();
}

void TFitFrequencyCurveChartViewer::populationUpdate(const IPopulationDataPtr& data) {
    const ISolutionPtr best = data->GetBestCandidate();
    // Must precede the reads: it refreshes CurValue even on a remembered fitness, so a Cv of
    // 0.1234 reads as 0.123.
    _fitGumbelProblem->Evaluate(best);
    const double Ex = FitParamValue(*_fitGumbelProblem, "Ex");
    const double Cv = FitParamValue(*_fitGumbelProblem, "Cv");
    const double Cs_Cv = FitParamValue(*_fitGumbelProblem, "Cs/Cv");
    _fitGumbelMatchLine->SetParams(Ex, Cv, Cs_Cv);
}

} // namespace tarn
