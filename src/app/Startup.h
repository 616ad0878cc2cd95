#pragma once
// Process start of the desktop program, before any window exists.
#include <QApplication>
#include <filesystem>

namespace tarn {

// The application object: an exception that escapes an event handler ends that handler silently
// instead of the program.
class TTarnApplication : public QApplication {
  public:
    TTarnApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's own translations (file, print and message dialogs) for the interface language,
// simplified Chinese. Returns the installed translator (owned by the application), or null when the
// translations are not on the machine: Qt's dialogs then speak English.
class QTranslator* InstallQtTranslations(QApplication& app);

// The settings file must exist in the folder and load. Otherwise the user is told (missing: an
// error; unreadable: a warning) and false is returned: the program must not start.
bool CheckSettingsAtStart(const std::filesystem::path& folder);

} // namespace tarn
