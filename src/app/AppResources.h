#pragma once
// Files built into the program: the application icon (":/tarn/tarn.svg").
#include <QByteArray>

namespace tarn {

// Makes the built-in files available; safe to call any number of times. The application library is
// static, so its resources are not registered by themselves.
void InitAppResources();

// The application icon as SVG text.
QByteArray ApplicationIconSvg();

} // namespace tarn
