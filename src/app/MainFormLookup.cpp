// The cross-lookup of the current curve: group "互查" (a design value to its return period and a
// return period to its design value) and the batch dialog behind its caption button.
#include <QAction>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include "app/CurveParamBoxes.h"
#include "app/QueryMatchLine.h"
#include "app/Ribbon.h"
#include "app/TARNMainForm.h"
#include "base/LoggingService.h"
#include "document/JsonText.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn {

void TTARNMainForm::actCrossLookupToggle(bool down) {
    grpCrossLookup->setVisible(down);
}

// Each result belongs to the value beside it and to the parameters in the boxes. When it cannot be
// computed (the curve never reaches the design value, or the curve functions refuse the parameters)
// the result is emptied rather than left showing a number that belongs to other input.
void TTARNMainForm::spXpChange() {
    if (!_currentMatchLine)
        return;
    double P = 0;
    try {
        const TCurveParams p = ParamBoxes().Params();
        P = _currentMatchLine->Xp2P(spXp->value(), p.Ex, p.Cv, p.Cs_Cv);
    } catch (const std::exception&) {
        P = 0;
    }
    if (!(P > 0)) {
        edXp2T->clear();
        edXp2T->setToolTip(QString());
        return;
    }
    edXp2T->setText(QString::number(RoundHalfEven(1.0 / P, 1), 'f', 1));
    edXp2T->setToolTip(tr("频率(%):%1").arg(P * 100.0, 7, 'f', 2));
}

void TTARNMainForm::spTChange() {
    if (!_currentMatchLine)
        return;
    const int T = spT->value();
    edT2Range->clear();
    edT2Range->setToolTip(QString());
    if (T < 2) {
        edT2Xp->setText(QString::number(0.0, 'f', 2));
        return;
    }
    TCurveParams p;
    try {
        p = ParamBoxes().Params();
        const double Xp = _currentMatchLine->P2Xp(1.0 / T, p.Ex, p.Cv, p.Cs_Cv);
        edT2Xp->setText(QString::number(RoundHalfEven(Xp, 2), 'f', 2));
    } catch (const std::exception&) {
        edT2Xp->clear();
        return;
    }
    // The interval beside the design value, when the curve shows a band computed for these parameters.
    const TConfidenceBand* band = _currentMatchLine->CurrentBand();
    if (!band || !band->Fits(_currentMatchLine->GetMatchLineType(), p))
        return;
    try {
        const TDesignInterval d = band->At(1.0 / T);
        edT2Range->setText(IntervalText(d));
        edT2Range->setToolTip(BandDescription(*band) + tr("\n标准误差: %1 (%2 %)")
                                                           .arg(QString::number(d.SE, 'f', 2))
                                                           .arg(QString::number(d.RelativeSE(), 'f', 1)));
    } catch (const std::exception& e) {
        edT2Range->setToolTip(QString::fromUtf8(e.what()));
    }
}

void TTARNMainForm::RefreshCrossLookup() {
    spXpChange();
    spTChange();
}

void TTARNMainForm::actBatchLookupExecute() {
    if (!_currentMatchLine)
        return;
    nlohmann::ordered_json so = {{"Ex", 1000.0},
                                 {"Cv", 1.0},
                                 {"Cs_Cv", 2.0},
                                 {"FormTitle", tr("频率曲线多值批量互查").toStdString()},
                                 {"MatchLineType", "mltP3"}};
    const TCurveParams p = ParamBoxes().Params();
    so["Ex"] = p.Ex;
    so["Cv"] = p.Cv;
    so["Cs_Cv"] = p.Cs_Cv;
    so["MatchLineType"] = MatchLineTypeToStr(_currentMatchLine->GetMatchLineType());

    TdlgQueryMatchLine dialog(this);
    dialog.SetRefProperties(so);
    if (const TConfidenceBand* band = _currentMatchLine->CurrentBand();
        band && band->Fits(_currentMatchLine->GetMatchLineType(), p))
        dialog.SetBand(*band);
    dialog.setWindowTitle(QString::fromStdString(so["FormTitle"].get<std::string>()));
    if (dialog.ShowModal() == QDialog::Accepted)
        LogDebug(WriteJsonText(so));
}

} // namespace tarn
