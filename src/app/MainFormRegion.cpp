// "区域分析": the region view of the window. It works on files of its own (a region of stations), not
// on the document, so it stays open beside the chart and keeps its last analysis.
#include "app/RegionDialog.h"
#include "app/TARNMainForm.h"

namespace tarn {

TdlgRegion& TTARNMainForm::RegionDialog() {
    if (!FRegionDialog)
        FRegionDialog = new TdlgRegion(this);
    return *FRegionDialog;
}

void TTARNMainForm::actRegionExecute() {
    TdlgRegion& dialog = RegionDialog();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

} // namespace tarn
