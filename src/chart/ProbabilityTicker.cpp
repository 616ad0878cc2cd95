#include "chart/ProbabilityTicker.h"

#include <QFontMetrics>
#include <algorithm>

namespace tarn {

namespace {
// Labels in the order they are kept when space is short: the middle and the usual design
// frequencies first, the crowded tails last.
int Priority(const QString& text)
{
    static const QStringList order = {"50", "1",  "99", "10", "90", "0.1", "99.9", "5",  "95", "20", "80", "2",
                                      "98", "30", "70", "0.5", "99.5", "40", "60", "3", "97", "4",  "96"};
    const int i = int(order.indexOf(text));
    return i < 0 ? int(order.size()) : i;
}
} // namespace

TProbabilityTicker::TProbabilityTicker(QCPAxis* axis)
    : FAxis(axis)
{
}

QVector<QString> TProbabilityTicker::createLabelVector(const QVector<double>& ticks, const QLocale& locale,
                                                       QChar formatChar, int precision)
{
    QVector<QString> labels = QCPAxisTickerText::createLabelVector(ticks, locale, formatChar, precision);
    if (!FAxis)
        return labels;
    const QFontMetrics metrics(FAxis->tickLabelFont());
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    QVector<int> order(labels.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return Priority(labels[a]) < Priority(labels[b]); });
    QVector<QPair<double, double>> kept;  // pixel extents of the labels shown
    QVector<QString> result(labels.size());
    for (int i : order) {
        const double centre = FAxis->coordToPixel(ticks[i]);
        const double half = metrics.horizontalAdvance(labels[i]) / 2.0 + gap / 2.0;
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const QPair<double, double>& k) {
            return centre + half > k.first && centre - half < k.second;
        });
        if (!overlaps) {
            kept.append({centre - half, centre + half});
            result[i] = labels[i];
        }
    }
    return result;
}

} // namespace tarn
