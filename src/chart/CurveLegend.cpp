/*
 * Builds the legend texts of fitted curves. CurveLegendText chooses between the user's title and a
 * generated one, which joins the translated notation to numbers shortened by FormatSignificant and
 * FormatDecimals.
 */
#include "chart/CurveLegend.h"

#include <QCoreApplication>
#include <cmath>

namespace tarn {

// The notations the curve-type table gives in Chinese, marked for the translation.
[[maybe_unused]] const char* const kTranslatedNotations[] = {
    QT_TRANSLATE_NOOP("tarn::CurveLegend", "正态"),   QT_TRANSLATE_NOOP("tarn::CurveLegend", "对数正态"),
    QT_TRANSLATE_NOOP("tarn::CurveLegend", "P-Ⅲ"),    QT_TRANSLATE_NOOP("tarn::CurveLegend", "对数P-Ⅲ"),
    QT_TRANSLATE_NOOP("tarn::CurveLegend", "耿贝尔"),
};

QString CurveTypeNotation(TMatchLineType type) {
    if (type < 0 || type >= MatchLineTypeCount)
        return QStringLiteral("?");
    return QCoreApplication::translate("tarn::CurveLegend", CurveTypeRow(type).Notation);
}

QString FormatDecimals(double value, int minDecimals, int maxDecimals) {
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'f', maxDecimals);
    const int point = int(text.indexOf(QLatin1Char('.')));
    if (point < 0)
        return text;
    int keep = int(text.size());
    // With minDecimals 1, "3.00" stops at "3.0"; with 0 it shrinks to "3." and the step below
    // drops the point too.
    while (keep > point + 1 + minDecimals && text[keep - 1] == QLatin1Char('0'))
        --keep;
    if (keep == point + 1)
        --keep; // no decimals left: no point either
    text.truncate(keep);
    // A tiny negative value such as -0.0001 at two decimals is printed "-0.00" and trimmed to
    // "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString FormatSignificant(double value, int digits) {
    if (!std::isfinite(value))
        return QString::number(value);
    const double magnitude = std::abs(value);
    if (magnitude >= std::pow(10.0, digits - 1))
        return FormatDecimals(value, 0, 0);
    if (magnitude == 0)
        return QStringLiteral("0");
    const int whole = int(std::floor(std::log10(magnitude))) + 1; // digits before the point (<= 0 below 1)
    // For four digits, 123.456 has whole = 3 and gets one decimal, "123.5"; 0.05678 has whole = -1
    // and gets five, "0.05678".
    return FormatDecimals(value, 0, std::min(15, std::max(0, digits - whole)));
}

QString CurveParamsLegendText(TMatchLineType type, double Ex, double Cv, double Cs_Cv) {
    QString text = QStringLiteral("%1: x̄=%2, Cv=%3")
                       .arg(CurveTypeNotation(type), FormatSignificant(Ex), FormatDecimals(Cv, 2, 3));
    if (MatchLineUsesSkew(type))
        text += QStringLiteral(", Cs=%1Cv").arg(FormatDecimals(Cs_Cv, 1, 2));
    return text;
}

QString CurveLegendText(const TCustomMatchLineSeries& curve) {
    const std::string& title = curve.Title();
    // The title is compared with what the present parameters would give, so a title left from
    // other parameters counts as the user's.
    const bool automatic =
        QString::fromStdString(title).trimmed().isEmpty() ||
        title == TCustomMatchLineSeries::ParamsTitle(curve.Ex(), curve.Cv(), curve.Cs_Cv());
    if (!automatic)
        return QString::fromStdString(title).trimmed();
    return CurveParamsLegendText(curve.GetMatchLineType(), curve.Ex(), curve.Cv(), curve.Cs_Cv());
}

} // namespace tarn
