#pragma once
// The help commands and every hand-over of an address to the desktop (web browser, mail program).
// All of it goes through one replaceable opener so tests can see what would be opened without
// starting a browser.
#include <QString>
#include <QUrl>
#include <functional>

namespace tarn {

using TUrlOpener = std::function<bool(const QUrl&)>;

// Opens the address with the desktop's handler (QDesktopServices unless replaced).
bool OpenExternalUrl(const QUrl& url);
// Installs another opener; returns the one in use, so a test can put it back.
TUrlOpener SetUrlOpener(TUrlOpener opener);

// True for a well-formed http or https address with a host; such addresses, and only they, may be
// opened from texts that come from outside (tips of the add-in service).
bool IsWebLink(const QString& text, QUrl* url = nullptr);

// "访问开发网站(&W)", and "有新版本(&U)": the maker's web site.
void VisitWebSite();
// "发送邮件(&M)": a new message to the maker in the desktop's mail program.
void SendMail();

} // namespace tarn
