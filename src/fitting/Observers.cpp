#include "fitting/Observers.h"

#include <stdexcept>
#include <utility>

namespace tarn {

TGenerationProgressViewer::TGenerationProgressViewer(IProgressItemPtr progressBar, int nGen)
    : _progressBar(std::move(progressBar)) {
    if (!_progressBar)
        throw std::invalid_argument("TGenerationProgressViewer: no progress item");
    _progressBar->SetRange(0, nGen);
    _progressBar->SetStep(1);
    _progressBar->SetPosition(0);
    _progressBar->SetVisible(true);
}

TGenerationProgressViewer::~TGenerationProgressViewer() {
    // A destructor must not throw; an item that fails to hide has nothing more to say.
    try {
        _progressBar->SetVisible(false);
    } catch (...) {
    }
}

void TGenerationProgressViewer::populationUpdate(const IPopulationDataPtr&) {
    _progressBar->StepIt();
}

TStoppableTerminationCondition::TStoppableTerminationCondition(ITerminationConditionPtr inner)
    : FInner(std::move(inner)) {}

bool TStoppableTerminationCondition::ShouldTerminate(const IPopulationDataPtr& populationData) {
    if (FStopRequested)
        return true;
    return FInner && FInner->ShouldTerminate(populationData);
}

} // namespace tarn
