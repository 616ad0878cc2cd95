#include "app/NumberBox.h"

#include <QLocale>

namespace tarn {

TNumberBox::TNumberBox(double minimum, double maximum, double step, QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(10);
    setRange(minimum, maximum);
    setSingleStep(step);
    setKeyboardTracking(true);
    setAccelerated(true);
    setLocale(QLocale::c());
    setMinimumWidth(90);
}

QString TNumberBox::textFromValue(double value) const { return QString::number(value, 'g', 12); }

double TNumberBox::valueFromText(const QString& text) const
{
    return QLocale::c().toDouble(text.trimmed());
}

QValidator::State TNumberBox::validate(QString& text, int&) const
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+") || t.endsWith(QLatin1Char('e'))
        || t.endsWith(QLatin1Char('E')))
        return QValidator::Intermediate;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return QValidator::Invalid;
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

} // namespace tarn
