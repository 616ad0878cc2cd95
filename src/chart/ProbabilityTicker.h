#pragma once
// The tick labels of the probability axis (and of the return-period scale above it): fixed texts at
// fixed positions. Near the ends of the axis the labels crowd together (95, 96, 97 ...); where two
// would overlap on screen the less telling one is left blank, so that every text shown is readable.
#include <QStringList>
#include <qcustomplot.h>

namespace tarn {

class TProbabilityTicker : public QCPAxisTickerText {
  public:
    // `priority` lists the label texts in the order they are kept when space is short; texts not in
    // it come last. Empty: the frequency labels' own order.
    explicit TProbabilityTicker(QCPAxis* axis, QStringList priority = {});

    // The texts of the frequency axis in the order they are kept.
    static QStringList FrequencyPriority();

  protected:
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override;

  private:
    int Priority(const QString& text) const;
    QCPAxis* FAxis;
    QStringList FPriority;
};

} // namespace tarn
