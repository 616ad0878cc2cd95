#pragma once
// "报表(&R)": the curves of the chart as a spreadsheet, one block of two columns per curve in chart
// order (observed series leave no gap), each block three columns right of the previous one:
//   row 0  the curve's legend text | its curve type
//   row 1  "Ex"    | Ex
//   row 2  "Cv"    | Cv
//   row 3  "Cs/Cv" | Cs/Cv
//   row 5  bottom axis title | left axis title
//   row 6… frequency × 100   | design value, one row per tabulated point
// A curve that shows its confidence band has two more columns, and its block is five columns wide:
//   row 4  the band's level and method
//   row 5  "下限" | "上限"
//   row 6… lower and upper limit at each tabulated point
// Written as .xlsx (numbers as numbers) or .csv (UTF-8, numbers in 15 significant digits).
#include <QString>
#include <vector>

namespace tarn {

class TTarnChartContent;

struct TReportCell {
    int Row = 0;
    int Column = 0;
    QString Text;          // what a text file shows; for numbers their 15-digit general form
    bool IsNumber = false; // a number (its value is Text read back) rather than a text
};

// A number in the report: the shortest general form with up to 15 significant digits ("0.1", "1250").
QString ReportNumberText(double value);

std::vector<TReportCell> CurveReportCells(const TTarnChartContent& content, const QString& bottomAxisTitle,
                                          const QString& leftAxisTitle);

// The save dialog's filter and default suffix (.xlsx where this build can write it).
QString CurveReportFilter();
QString CurveReportDefaultSuffix();

// Writes the cells to `fileName`, .xlsx or .csv by its suffix, replacing the file in one step; false
// with the reason in `error` when the type is not supported or the file cannot be written.
bool WriteCurveReport(const QString& fileName, const std::vector<TReportCell>& cells,
                      QString* error = nullptr);

} // namespace tarn
