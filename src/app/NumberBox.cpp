#include "app/NumberBox.h"

#include <QLocale>

#include "chart/CurveLegend.h"

namespace tarn {

TNumberBox::TNumberBox(double minimum, double maximum, double step, QWidget* parent)
    : QDoubleSpinBox(parent) {
    setDecimals(10);
    setRange(minimum, maximum);
    setSingleStep(step);
    setKeyboardTracking(true);
    setAccelerated(true);
    setLocale(QLocale::c());
    setMinimumWidth(90);
}

QString TNumberBox::textFromValue(double value) const {
    // The digits that matter for a parameter (1825.97, not 1825.9678571): the value itself keeps
    // every digit, and reading the shown text back gives it unchanged (valueFromText).
    return FormatSignificant(value, 6);
}

double TNumberBox::valueFromText(const QString& text) const {
    // The text as shown for the present value means that value, not its rounded form: leaving the
    // box must not round the curve's parameter.
    if (text.trimmed() == textFromValue(value()))
        return value();
    return QLocale::c().toDouble(text.trimmed());
}

QValidator::State TNumberBox::validate(QString& text, int&) const {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+") || t.endsWith(QLatin1Char('e')) ||
        t.endsWith(QLatin1Char('E')))
        return QValidator::Intermediate;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return QValidator::Invalid;
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

} // namespace tarn
