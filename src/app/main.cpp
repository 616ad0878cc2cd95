// The desktop program: tarn [document.hfrq]
//
// TARN_QUIT_AFTER_START=1 in the environment closes the window as soon as the program has come up
// (settings read, document opened, window shown), the normal way, settings saved: how scripts check
// that an installed program starts.
#include <QCoreApplication>
#include <QTimer>

#include "app/Prompter.h"
#include "app/Startup.h"
#include "app/TARNMainForm.h"
#include "base/ProcessMessages.h"
#include "document/Settings.h"

int main(int argc, char** argv) {
    tarn::TTarnApplication app(argc, argv);
    QCoreApplication::setApplicationName(tarn::ApplicationTitle);
    tarn::InstallQtTranslations(app);
    // A fit runs on this thread; between generations the window repaints and answers input.
    tarn::SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
    if (!tarn::CheckSettingsAtStart())
        return 1;
    tarn::TTARNMainForm form(QCoreApplication::arguments().mid(1));
    form.show();
    if (qEnvironmentVariableIntValue("TARN_QUIT_AFTER_START") == 1)
        QTimer::singleShot(0, &form, &QWidget::close);
    return app.exec();
}
