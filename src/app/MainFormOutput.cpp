// Output (picture, print, report), tips, help and the desktop services started with the window.
// Not built yet: each slot is wired and does nothing.
#include "app/TARNMainForm.h"

namespace tarn {

void TTARNMainForm::actSavePictureExecute() {}
void TTARNMainForm::actPrintExecute() {}
void TTARNMainForm::actReportExecute() {}
void TTARNMainForm::actNewVersionExecute() {}
void TTARNMainForm::actHelpTopicsExecute() {}
void TTARNMainForm::actVisitWebExecute() {}
void TTARNMainForm::actSendMailExecute() {}
void TTARNMainForm::actAboutExecute() {}
void TTARNMainForm::btnNextTipClick() {}
void TTARNMainForm::btnPrevTipClick() {}
void TTARNMainForm::StartTips() {}
void TTARNMainForm::RegisterDocumentType() {}
void TTARNMainForm::RequestAddInInfo() {}

} // namespace tarn
