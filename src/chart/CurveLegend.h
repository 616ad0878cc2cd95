#pragma once
// How the legend names a curve: its type in the notation of frequency analysis and the parameters
// that matter for that type, e.g. "P-Ⅲ: x̄=1899, Cv=0.55, Cs=3.64Cv"; normal, log-normal and Gumbel
// curves have two parameters and show no Cs. A title the user gave the curve is shown as it is.
#include <QString>

#include "series/CustomMatchLineSeries.h"

namespace tarn {

// The type in the legend's notation, in the interface language ("P-Ⅲ", "对数P-Ⅲ", "正态", "对数正态",
// "耿贝尔"; in English "P-III", "Log-P-III", "Normal", "Log-normal", "Gumbel").
QString CurveTypeNotation(TMatchLineType type);
// "P-Ⅲ: x̄=…, Cv=…, Cs=…Cv" for the parameters.
QString CurveParamsLegendText(TMatchLineType type, double Ex, double Cv, double Cs_Cv);
// The legend text of the curve: the parameter text while the curve carries the title its parameters
// gave it (or none), otherwise the user's title.
QString CurveLegendText(const TCustomMatchLineSeries& curve);
// A number with the digits that matter for reading a chart: whole numbers from 1000 up, otherwise
// four significant digits, without trailing zeros.
QString FormatSignificant(double value, int digits = 4);
// At most `maxDecimals` decimals and at least `minDecimals`, trailing zeros dropped in between.
QString FormatDecimals(double value, int minDecimals, int maxDecimals);

} // namespace tarn
