#include "app/AppResources.h"

#include <QFile>

// Q_INIT_RESOURCE names a function of the global namespace.
static void InitTarnResources() {
    Q_INIT_RESOURCE(AppResources);
}

namespace tarn {

void InitAppResources() {
    static const bool done = (InitTarnResources(), true);
    (void)done;
}

QByteArray ApplicationIconSvg() {
    InitAppResources();
    QFile file(QStringLiteral(":/tarn/tarn.svg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tarn
