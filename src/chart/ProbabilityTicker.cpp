#include "chart/ProbabilityTicker.h"

#include <QFontMetrics>
#include <algorithm>

namespace tarn {

QStringList TProbabilityTicker::FrequencyPriority() {
    // The middle and the usual design frequencies first, the crowded tails last.
    return {"50", "1",  "99", "10",  "90",   "0.1", "99.9", "0.01", "99.99", "5", "95", "20",   "80", "2",
            "98", "30", "70", "0.5", "99.5", "40",  "60",   "0.05", "99.95", "3", "97", "0.02", "4",  "96"};
}

TProbabilityTicker::TProbabilityTicker(QCPAxis* axis, QStringList priority)
    : FAxis(axis), FPriority(priority.isEmpty() ? FrequencyPriority() : std::move(priority)) {}

int TProbabilityTicker::Priority(const QString& text) const {
    const int i = int(FPriority.indexOf(text));
    return i < 0 ? int(FPriority.size()) : i;
}

QVector<QString> TProbabilityTicker::createLabelVector(const QVector<double>& ticks, const QLocale& locale,
                                                       QChar formatChar, int precision) {
    QVector<QString> labels = QCPAxisTickerText::createLabelVector(ticks, locale, formatChar, precision);
    if (!FAxis)
        return labels;
    // Called while the chart is laid out; the axis rectangle is the one of the current size because
    // the chart lays itself out twice (see TTarnChart::updateLayout).
    const QFontMetrics metrics(FAxis->tickLabelFont());
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    QVector<int> order(labels.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return Priority(labels[a]) < Priority(labels[b]); });
    QVector<QPair<double, double>> kept; // pixel extents of the labels shown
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
