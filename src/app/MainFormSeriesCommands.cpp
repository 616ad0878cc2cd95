// Series commands of the ribbon: adding observed series and curves, removing, hiding and showing
// series, their colours and titles. Not built yet: each slot is wired and does nothing.
#include "app/TARNMainForm.h"

namespace tarn {

void TTARNMainForm::actAddSourceSeriesExecute() {}
void TTARNMainForm::actAddMatchLineFromParamsExecute() {}
void TTARNMainForm::actAddMatchLineExecute() {}
void TTARNMainForm::mnuAddFromSourcePopup() {}
void TTARNMainForm::actDeleteExecute() {}
void TTARNMainForm::actHideExecute() {}
void TTARNMainForm::mnuShowHidePopup() {}
void TTARNMainForm::cbSeriesColorChange() {}
void TTARNMainForm::cbbTitleChange(const QString&) {}

} // namespace tarn
