// The desktop program: tarn [document.hfrq]
#include <QCoreApplication>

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
    if (!tarn::CheckSettingsAtStart(tarn::ApplicationFolder()))
        return 1;
    tarn::TTARNMainForm form(QCoreApplication::arguments().mid(1));
    form.show();
    return app.exec();
}
