#include "app/Startup.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <QString>
#include <system_error>

#include "app/Prompter.h"
#include "document/Settings.h"

namespace tarn {

QTranslator* InstallQtTranslations(QApplication& app) {
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_zh_CN" loads the catalogue of every Qt module present (qtbase among them).
    if (!translator->load(QStringLiteral("qt_zh_CN"), folder) &&
        !translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        delete translator;
        return nullptr;
    }
    QApplication::installTranslator(translator);
    return translator;
}

TTarnApplication::TTarnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTarnApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}

bool CheckSettingsAtStart(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / SettingsFileName;
    const QString name = QString::fromUtf8(SettingsFileName);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        ShowError(
            nullptr,
            QStringLiteral("缺少必要的运行文件\"%1\"。\n请到开发网站下载最新版本的程序文件。").arg(name));
        return false;
    }
    if (!Settings().Load(file)) {
        ShowWarning(
            nullptr,
            QStringLiteral("必要的运行文件已损坏：\"%1\"。\n请到开发网站下载最新版本的程序文件。").arg(name));
        return false;
    }
    return true;
}

} // namespace tarn
