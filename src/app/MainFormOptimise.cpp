// The optimise command and the cross-lookup of the current curve. Not built yet: each slot is
// wired and does nothing.
#include "app/TARNMainForm.h"

namespace tarn {

void TTARNMainForm::actOptimizeExecute() {}
void TTARNMainForm::actCrossLookupToggle(bool) {}
void TTARNMainForm::spXpChange() {}
void TTARNMainForm::spTChange() {}
void TTARNMainForm::actBatchLookupExecute() {}
void TTARNMainForm::RefreshCrossLookup() {}

} // namespace tarn
