#pragma once
// A spin box for real parameters that shows six significant digits (1000, 0.5, 1825.97) while
// keeping enough decimals that writing a curve's parameters into it and reading them back does not
// round them.
#include <QDoubleSpinBox>

namespace tarn {

class TNumberBox : public QDoubleSpinBox {
    Q_OBJECT
  public:
    TNumberBox(double minimum, double maximum, double step, QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};

// An unbounded real box: the widest range a spin box allows in practice.
constexpr double UnboundedValue = 1e15;

} // namespace tarn
