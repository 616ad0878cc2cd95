/*
 * Guards the start and end of the desktop program: stray exceptions in event handling, the
 * settings check before start, and the settings save. The check runs in a fixed order: find or
 * create the user's file, then load it into the process settings. Each failed step shows its
 * message and returns false at once, so later steps can rely on the earlier ones.
 */
#include "app/Startup.h"

#include <QCoreApplication>
#include <QWidget>

#include <QString>
#include <system_error>

#include "app/Prompter.h"
#include "document/Settings.h"

namespace tarn {

TTarnApplication::TTarnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTarnApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The caller sees the event as not handled.
        return false;
    }
}

namespace {

QString PathText(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

} // namespace

bool CheckSettingsAtStart(const std::filesystem::path& userFile, const std::filesystem::path& defaultsFile) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as the
    // user's file and no copy is attempted over it. An empty path counts as a first start.
    const bool firstStart =
        userFile.empty() || !std::filesystem::exists(std::filesystem::symlink_status(userFile, error));
    if (firstStart) {
        if (defaultsFile.empty() || !std::filesystem::exists(defaultsFile, error)) {
            ShowError(nullptr,
                      QCoreApplication::translate(
                          "tarn::Startup", "缺少必要的运行文件\"%1\"。\n请到开发网站下载最新版本的程序文件。")
                          .arg(QString::fromUtf8(SettingsFileName)));
            return false;
        }
        // Damaged defaults are not copied: the user's copy would be as broken and outlive a repair.
        TTarnSettings defaults;
        // The trial load goes into a local object, leaving the process settings untouched.
        if (!defaults.Load(defaultsFile)) {
            ShowWarning(nullptr, QCoreApplication::translate(
                                     "tarn::Startup",
                                     "必要的运行文件已损坏：\"%1\"。\n请到开发网站下载最新版本的程序文件。")
                                     .arg(PathText(defaultsFile)));
            return false;
        }
        try {
            CreateUserSettings(userFile, defaultsFile);
        } catch (const std::exception& e) {
            ShowError(nullptr, QCoreApplication::translate("tarn::Startup", "无法创建用户设置文件\"%1\"：%2")
                                   .arg(PathText(userFile), QString::fromLocal8Bit(e.what())));
            return false;
        }
    }
    // Runs on a first start too, reading the copy just made. Deleting the file, as the message
    // advises, makes the next start take the first-start branch again.
    if (!Settings().Load(userFile)) {
        ShowWarning(nullptr, QCoreApplication::translate(
                                 "tarn::Startup", "必要的运行文件已损坏：\"%1\"。\n删除该文件后重新启动程序，"
                                                  "将从默认设置重新创建。")
                                 .arg(PathText(userFile)));
        return false;
    }
    return true;
}

bool CheckSettingsAtStart() {
    return CheckSettingsAtStart(UserSettingsFile(), FindDefaultSettings(ApplicationFolder()));
}

bool SaveSettingsReportingFailure(QWidget* parent) {
    // Nothing was loaded, so there is nothing to write back, and this counts as success.
    if (!Settings().Loaded())
        return true;
    try {
        Settings().Save();
        return true;
    } catch (const std::exception& e) {
        ShowError(parent, QCoreApplication::translate("tarn::Startup", "无法保存设置文件\"%1\"：%2")
                              .arg(PathText(Settings().FileName()), QString::fromLocal8Bit(e.what())));
        return false;
    }
}

} // namespace tarn
