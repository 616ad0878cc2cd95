// What the main window takes from the settings file at start-up and gives back when it closes.
#include <QComboBox>

#include "app/InterfaceLanguage.h"
#include "app/Ribbon.h"
#include "app/Startup.h"
#include "app/TARNMainForm.h"
#include "document/Settings.h"

namespace tarn {

void TTARNMainForm::LoadTipsFromSettings() {
    TTarnSettings& settings = Settings();
    _tips = settings.Tips();
    grpNotice->setVisible(settings.HasNewerVersion());
    LoadTitlesFromSettings();
    _currentTipIndex = 0;
    StartTips();
}

void TTARNMainForm::LoadTitlesFromSettings() {
    TTarnSettings& settings = Settings();
    if (!settings.HasTitles())
        return;
    const QString text = cbbTitle->currentText();
    const QSignalBlocker block(cbbTitle);
    cbbTitle->clear();
    _titles = nlohmann::ordered_json::array();
    for (const std::string& title : settings.Titles(InterfaceLanguage() == TLanguage::English)) {
        cbbTitle->addItem(QString::fromStdString(title));
        _titles.push_back(title);
    }
    cbbTitle->setCurrentIndex(-1);
    cbbTitle->setEditText(text);
}

void TTARNMainForm::SaveSettingsAtClose() {
    // A failure is told and the window still closes: keeping it open would not make the file writable.
    SaveSettingsReportingFailure(this);
}

} // namespace tarn
