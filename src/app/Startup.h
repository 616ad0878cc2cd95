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

// The settings at start: when the user has no copy yet (`userFile`), it is made from the packaged
// defaults (`defaultsFile`, empty when none was found); then the user's copy must exist and load, and
// becomes the process settings. Otherwise the user is told (defaults missing or the copy impossible
// to make: an error; a file that does not load: a warning naming it) and false is returned: the
// program must not start.
bool CheckSettingsAtStart(const std::filesystem::path& userFile, const std::filesystem::path& defaultsFile);
// The same for the user's settings file and the defaults found from the program's folder.
bool CheckSettingsAtStart();

// Writes the process settings back to the file they were read from, when they were read from one (the
// program never makes the file up). A failure is shown to the user with the file and the reason, and
// false is returned; the settings held in memory stay as they are.
bool SaveSettingsReportingFailure(class QWidget* parent);

} // namespace tarn
