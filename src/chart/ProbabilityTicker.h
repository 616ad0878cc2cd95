#pragma once
// The tick labels of the probability axis: the texts of the axis-label series at their positions.
// Near the ends of the axis the labels crowd together (95, 96, 97 ...); where two would overlap on
// screen the less telling one is left blank, so that every text shown is readable.
#include <qcustomplot.h>

namespace tarn {

class TProbabilityTicker : public QCPAxisTickerText {
public:
    explicit TProbabilityTicker(QCPAxis* axis);

protected:
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override;

private:
    QCPAxis* FAxis;
};

} // namespace tarn
