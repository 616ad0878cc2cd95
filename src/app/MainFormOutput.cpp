// Output (picture, print, report), tips, help and the desktop services started with the window.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <memory>

#include "app/AboutForm.h"
#include "app/AddInInfo.h"
#include "app/ChartExport.h"
#include "app/CurveReport.h"
#include "app/FileAssociation.h"
#include "app/HelpCommands.h"
#include "app/ManualWindow.h"
#include "app/Prompter.h"
#include "app/Ribbon.h"
#include "app/Startup.h"
#include "app/TARNMainForm.h"
#include "app/TipPanel.h"
#include "base/LoggingService.h"
#include "document/Settings.h"

namespace tarn {

namespace {

// The hourglass while a file is written, restored however the command ends.
class TWaitCursor {
  public:
    // Qt keeps override cursors on an application-wide stack, so this push needs exactly one
    // matching pop. The destructor does it, even on an early return or an exception.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor stack a second time and take away a cursor that another caller
    // had set.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Null until StartTips has made the panel, so callers test the result. The search covers the
// form's whole object tree.
TTipPanel* TipPanelOf(TTARNMainForm& form) {
    return form.findChild<TTipPanel*>();
}

// What the add-in information exchange changes in the window; lives as long as the window.
class TMainFormAddInHost : public QObject, public IAddInInfoHost {
  public:
    explicit TMainFormAddInHost(TTARNMainForm& form) : QObject(&form), FForm(form) {
        setObjectName(QStringLiteral("AddInInfoHost"));
    }
    // The qualification is needed: inside this class the plain name finds this member instead of
    // the free function. The result is a reference, so edits made through it go to the object that
    // Json() refers to.
    nlohmann::ordered_json& Settings() override { return tarn::Settings().Json(); }
    void StopTipTimer() override {
        if (TTipPanel* panel = TipPanelOf(FForm))
            panel->Timer().stop();
    }
    void StartTipTimer() override {
        if (TTipPanel* panel = TipPanelOf(FForm))
            panel->Timer().start();
    }
    // The window's own copy of the tips is refreshed before the panel, which is fed from that
    // copy. Without tips the panel gets a null JSON value in place of a dereferenced empty
    // pointer.
    void ReloadTipsAndTitles() override {
        FForm.LoadTitlesFromSettings();
        FForm._tips = tarn::Settings().Tips();
        if (TTipPanel* panel = TipPanelOf(FForm))
            panel->SetTips(FForm._tips ? *FForm._tips : nlohmann::ordered_json());
    }
    void SaveSettings() override { SaveSettingsReportingFailure(&FForm); }
    // BuildRibbon creates this group hidden; making it visible is all that announces a new
    // version.
    void ShowNewVersion() override { FForm.grpNotice->setVisible(true); }

  private:
    TTARNMainForm& FForm;
};

} // namespace

// ------------------------------------------------------------------------------------ output

void TTARNMainForm::actSavePictureExecute() {
    AskAndSaveChartPicture(this, chart, [this] { chart->EnsureBuilt(); });
}

void TTARNMainForm::actPrintExecute() {
    chart->EnsureBuilt();
    // The unique_ptr destroys the preview once the modal exec returns, so it does not stay with
    // the window until that closes.
    std::unique_ptr<QPrintPreviewDialog> preview(CreateChartPrintPreview(chart, this));
    preview->exec();
}

void TTARNMainForm::actReportExecute() {
    const QString fileName =
        Prompter().SaveFileName(this, tr("报表"), CurveReportFilter(), CurveReportDefaultSuffix(), {});
    // An empty name means that the user cancelled the dialog, which is not an error.
    if (fileName.isEmpty())
        return;
    chart->EnsureBuilt();
    QString error;
    bool saved = false;
    {
        // The inner scope restores the cursor before a failure message opens. The report cells are
        // gathered within it too, since the arguments are evaluated after the hourglass is set.
        TWaitCursor wait;
        saved = WriteCurveReport(
            fileName, CurveReportCells(Document().Content(), chart->xAxis->label(), chart->yAxis->label()),
            &error);
    }
    // Both values go into one arg call, so a file name that itself contains "%2" is not taken for
    // the place of the error text.
    if (!saved)
        ShowError(this, tr("报表未能保存到 %1\n%2").arg(fileName, error));
}

// ------------------------------------------------------------------------------------ help

void TTARNMainForm::actNewVersionExecute() {
    VisitWebSite();
}
void TTARNMainForm::actHelpTopicsExecute() {
    ShowManual(this);
}
void TTARNMainForm::actVisitWebExecute() {
    VisitWebSite();
}
void TTARNMainForm::actSendMailExecute() {
    SendMail();
}
void TTARNMainForm::actAboutExecute() {
    ShowAboutBox(ApplicationTitle(), this);
}

// ------------------------------------------------------------------------------------ tips

void TTARNMainForm::StartTips() {
    // Can be called again: an existing panel is reused, so TipShown is connected once and
    // _currentTipIndex follows the panel. The tips are handed over before Start.
    TTipPanel* panel = TipPanelOf(*this);
    if (!panel) {
        panel = new TTipPanel(lblTip, this);
        connect(panel, &TTipPanel::TipShown, this, [this](int index) { _currentTipIndex = index; });
    }
    panel->SetTips(_tips ? *_tips : nlohmann::ordered_json());
    panel->Start();
}

void TTARNMainForm::btnNextTipClick() {
    if (TTipPanel* panel = TipPanelOf(*this))
        panel->NextTip();
}

void TTARNMainForm::btnPrevTipClick() {
    if (TTipPanel* panel = TipPanelOf(*this))
        panel->PreviousTip();
}

// ------------------------------------------------------------------------------------ desktop services

void TTARNMainForm::actRegisterFileTypeExecute() {
    QString text;
    // The three outcomes that need no action from the user only choose a text and share the
    // information box at the end. Failed shows its own error and returns, so no second box
    // follows.
    switch (RegisterDocumentFileType(ApplicationTitle())) {
    case TRegistrationOutcome::Registered:
        text = tr("已为当前用户关联 .hfrq 文件：文件管理器将用本程序（%1）打开成果文件。")
                   .arg(QCoreApplication::applicationFilePath());
        break;
    case TRegistrationOutcome::SystemWide:
        text = tr("本程序已为所有用户安装（%1），.hfrq 文件已由安装包关联，无需再为当前用户关联。")
                   .arg(SystemDesktopEntry());
        break;
    case TRegistrationOutcome::NewerEntry:
        text = tr("当前用户的 .hfrq 文件关联来自更新的版本，保持不变。");
        break;
    case TRegistrationOutcome::Failed:
        ShowError(this, tr("无法为当前用户关联 .hfrq 文件：%1 不可写。").arg(XdgDataHome()));
        return;
    }
    Prompter().Message(this, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

// The first request builds the exchange and its host; later ones find it again, because findChild
// also searches below direct children and the exchange hangs under the host. The address is read
// from the settings at each request, so a changed setting counts from the next one.
void TTARNMainForm::RequestAddInInfo() {
    auto* exchange = findChild<TAddInInfoExchange*>();
    if (!exchange) {
        auto* host = new TMainFormAddInHost(*this);
        exchange = new TAddInInfoExchange(*host, host);
    }
    exchange->Request(AddInServiceAddress(Settings().Json()));
}

} // namespace tarn
