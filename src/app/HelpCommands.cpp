#include "app/HelpCommands.h"

#include "app/ProductInfo.h"

#include <QDesktopServices>

namespace tarn {

namespace {

TUrlOpener& CurrentOpener() {
    static TUrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

bool OpenExternalUrl(const QUrl& url) {
    const TUrlOpener& opener = CurrentOpener();
    return opener ? opener(url) : false;
}

TUrlOpener SetUrlOpener(TUrlOpener opener) {
    TUrlOpener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

bool IsWebLink(const QString& text, QUrl* url) {
    const QUrl parsed(text.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool ok = !text.trimmed().isEmpty() && parsed.isValid() && !parsed.host().isEmpty() &&
                    (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (ok && url)
        *url = parsed;
    return ok;
}

void VisitWebSite() {
    OpenExternalUrl(QUrl(ProductInfo::WebAddress));
}

void SendMail() {
    OpenExternalUrl(QUrl(QStringLiteral("mailto:") + ProductInfo::MailAddress));
}

} // namespace tarn
