#pragma once
// Who we are and where users reach us: every address, identifier and credit text the application
// shows or calls lives here, so changing the maker's web site or mail box is a one-file edit.
#include <QCoreApplication>
#include <QString>

namespace tarn::ProductInfo {

// Version of this build as major.minor; the About box and the status bar show it.
inline constexpr int VersionMajor = 2;
inline constexpr int VersionMinor = 0;

inline const QString WebAddress = QStringLiteral("https://tarn.example.org/");
inline const QString MailAddress = QStringLiteral("support@tarn.example.org");
inline QString Copyright() {
    return QCoreApplication::translate("tarn::ProductInfo", "Copyright © 2026 Tarn 水文频率分析开发组");
}

// Shown in turn when the user double-clicks the icon of the About box.
inline QString CreditText1() {
    return QCoreApplication::translate("tarn::ProductInfo", "设计与开发: Tarn 水文频率分析开发组");
}
inline QString CreditText2() {
    return QCoreApplication::translate("tarn::ProductInfo", "感谢所有提供实测洪水资料与反馈意见的工程师");
}

// The add-in information service: identifier and version we announce to it.
inline const QString AddInIdentifier = QStringLiteral("Tarn.Calder.Core");
inline constexpr double AddInVersion = 2.0;
inline const QString AddInFunction = QStringLiteral("GetAddInInfo");

// Desktop integration of the result documents.
inline const QString DocumentExtension = QStringLiteral("hfrq");
// As the packaged MIME type has them: English by default, Chinese for a Chinese desktop.
inline const QString DocumentDescription = QStringLiteral("Tarn frequency analysis document");
inline const QString DocumentDescriptionZhCN = QStringLiteral("水文频率分析成果文件");
inline const QString DocumentMimeType = QStringLiteral("application/x-tarn-hfrq");
inline const QString DesktopFileName = QStringLiteral("tarn.desktop");

} // namespace tarn::ProductInfo
