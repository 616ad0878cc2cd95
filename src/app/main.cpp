// The desktop program: tarn [--lang zh|en] [document.hfrq]
//
// --lang chooses the language of the window for this run; without it the language is the one chosen
// in the main menu, else the system locale's (Chinese locales Chinese, any other English).
//
// TARN_QUIT_AFTER_START=1 in the environment closes the window as soon as the program has come up
// (settings read, document opened, window shown), the normal way, settings saved: how scripts check
// that an installed program starts.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "app/InterfaceLanguage.h"
#include "app/MainFormOptimise.h"
#include "app/Prompter.h"
#include "app/Startup.h"
#include "app/TARNMainForm.h"
#include "base/LoggingService.h"
#include "base/ProcessMessages.h"
#include "document/Settings.h"

int main(int argc, char** argv) {
    tarn::TTarnApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString error;
    const std::optional<tarn::TLanguage> language = tarn::LanguageOfRun(arguments, &error);
    if (!language) {
        std::fprintf(stderr, "tarn: %s\nusage: tarn [--lang zh|en] [document.hfrq]\n", qPrintable(error));
        return 2;
    }
    if (!tarn::InstallTranslations(app, *language))
        std::fprintf(stderr, "tarn: the English translation is missing from this build\n");
    QCoreApplication::setApplicationName(tarn::ApplicationTitle());
    // Failures nobody expected (a command that ended with an exception) are logged on stderr beside the
    // message the user sees; the trace of debug lines stays off.
    tarn::SetLogSink([](const std::string& line) {
        if (line.rfind("Error[", 0) == 0 || line.rfind("Fatal[", 0) == 0)
            std::fprintf(stderr, "tarn: %s\n", line.c_str());
    });
    // A fit runs on this thread; between generations the window repaints and answers input.
    tarn::SetProcessMessagesHook(tarn::WindowMessagePump);
    if (!tarn::CheckSettingsAtStart())
        return 1;
    tarn::TTARNMainForm form(arguments);
    form.show();
    if (qEnvironmentVariableIntValue("TARN_QUIT_AFTER_START") == 1)
        QTimer::singleShot(0, &form, &QWidget::close);
    return app.exec();
}
