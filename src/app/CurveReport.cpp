/*
 * Turns the chart's fitted curves into a sparse list of positioned cells, then writes that list as
 * CSV or, where the library is built in, as an Excel workbook. CurveReportCells alone decides the
 * layout; the writers only place cells by row and column, so a layout change reaches both formats.
 * Numbers travel as their 15-digit text with a flag. WriteCurveReport picks the writer by suffix
 * and builds all bytes in memory before it touches the target file.
 */
#include "app/CurveReport.h"

#include "app/InterfaceLanguage.h"
#include "app/SeriesReviewPanel.h"
#include "app/SeriesSample.h"
#include "document/DocumentError.h"
#include "document/JsonZipFile.h"
#include "series/ChartContent.h"
#include "series/CustomMatchLineSeries.h"
#include "series/SourcePointSeries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <map>

#ifdef TARN_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace tarn {

namespace {

// Columns from one block to the next: two used and one blank, or four used and one blank with a
// band. If the first curve shows a band and the second does not, they start at columns 0 and 5,
// and a third at 8.
constexpr int BlockStride = 3;
constexpr int BandBlockStride = 5;

QString BandCaption(const TConfidenceBand& band) {
    // A level of 0.95 reads "95" and 0.999 reads "99.9"; four significant digits hide the rounding
    // noise of the multiplication.
    const QString level = QString::number(band.Level() * 100, 'g', 4);
    return band.Method() == TBandMethod::Analytic
               ? QCoreApplication::translate("tarn::CurveReport", "%1 % 置信区间（解析法）").arg(level)
               : QCoreApplication::translate("tarn::CurveReport", "%1 % 置信区间（自助法）").arg(level);
}
// Rows 0 to 5 hold the heading, so point k stands in row 6 + k.
constexpr int FirstPointRow = 6;

void Put(std::vector<TReportCell>& cells, int row, int col, const QString& text) {
    // An empty text makes no cell at all: the CSV writer leaves that field empty and the workbook
    // writer never visits it.
    if (!text.isEmpty())
        cells.push_back({row, col, text, false});
}

void PutNumber(std::vector<TReportCell>& cells, int row, int col, double value) {
    cells.push_back({row, col, ReportNumberText(value), true});
}

// Below a curve's points, a blank row apart: the review of the observed series the curve was fitted to,
// one test a row (its name, then its verdict), so that whoever reads the numbers reads whether the
// series was fit to be fitted.
void PutReview(std::vector<TReportCell>& cells, int row, int col, const TSourcePointSeries& points) {
    Put(cells, row, col, QCoreApplication::translate("tarn::CurveReport", "序列审查"));
    Put(cells, row, col + 1, QString::fromStdString(points.Title()));
    // A series that cannot be reviewed must not cost the user the whole report, so the reason
    // takes the place of the verdicts.
    try {
        const TSeriesReview review = ReviewSeries(InYearOrder(ObservedOfPoints(points)));
        for (const TReviewTest& test : review.Tests) {
            ++row;
            Put(cells, row, col, TSeriesReviewPanel::TestName(test.Id));
            Put(cells, row, col + 1, TSeriesReviewPanel::VerdictText(test));
        }
    } catch (const std::exception& e) {
        Put(cells, row + 1, col + 1, QString::fromStdString(e.what()));
    }
}

// Spreadsheet programs run a CSV field that starts with one of these as a formula; a leading
// apostrophe keeps a title such as "=..." plain text.
QString CsvText(const QString& text, bool isNumber) {
    // Numbers are exempt, since the apostrophe would turn a plain -3.5 into text.
    if (!isNumber && !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text[0]))
        return '\'' + text;
    return text;
}

// Quotes a field only when it holds a comma, a quote or a line break. It runs after CsvText, so
// the apostrophe lands inside the quotes: the title =A,B is written as "'=A,B".
QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return '"' + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + '"';
}

QByteArray CsvBytes(const std::vector<TReportCell>& cells) {
    // Holds pointers into the caller's cells, which must outlive it. Should two cells share a
    // position, the later one wins.
    std::map<std::pair<int, int>, const TReportCell*> grid;
    int rows = 0, cols = 0;
    for (const TReportCell& c : cells) {
        grid[{c.Row, c.Column}] = &c;
        rows = std::max(rows, c.Row + 1);
        cols = std::max(cols, c.Column + 1);
    }
    QString text;
    for (int r = 0; r < rows; ++r) {
        // Positions without a cell still get their comma, so each line has the same number of
        // fields and the columns stay aligned.
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                text += QLatin1Char(',');
            const auto it = grid.find({r, c});
            if (it != grid.end())
                text += CsvField(CsvText(it->second->Text, it->second->IsNumber));
        }
        text += QLatin1String("\r\n");
    }
    // The byte-order mark makes spreadsheet programs read the Chinese axis titles as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

#ifdef TARN_HAVE_XLSXWRITER
bool XlsxBytes(const std::vector<TReportCell>& cells, QByteArray& bytes, QString& error) {
    // The library writes to a path; build the workbook in a private temporary file, then take its bytes.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/tarn-report-XXXXXX.xlsx"));
    if (!temp.open()) {
        error = QCoreApplication::translate("tarn::CurveReport", "无法创建临时文件");
        return false;
    }
    // Closing keeps the file and its name, so the library can open the path itself; the file is
    // removed when temp goes out of scope.
    temp.close();
    const QByteArray path = QFile::encodeName(temp.fileName());
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook) {
        error = QCoreApplication::translate("tarn::CurveReport", "无法创建工作簿");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(
        workbook, QCoreApplication::translate("tarn::CurveReport", "频率曲线").toUtf8().constData());
    int cols = 0;
    for (const TReportCell& c : cells) {
        const QByteArray utf8 = c.Text.toUtf8();
        // The value is read back from the text, so the workbook and the CSV carry the same
        // 15-digit number.
        if (c.IsNumber)
            worksheet_write_number(sheet, lxw_row_t(c.Row), lxw_col_t(c.Column), c.Text.toDouble(), nullptr);
        else
            worksheet_write_string(sheet, lxw_row_t(c.Row), lxw_col_t(c.Column), utf8.constData(), nullptr);
        cols = std::max(cols, c.Column + 1);
    }
    if (cols > 0)
        worksheet_set_column(sheet, 0, lxw_col_t(cols - 1), 14, nullptr);
    // Closing is what writes the file, so write errors show up here. It also frees the workbook
    // and its sheet, even on failure; neither may be used afterwards.
    const lxw_error status = workbook_close(workbook);
    if (status != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(status));
        return false;
    }
    // A fresh QFile reads what the library wrote through the path, from its start.
    QFile result(temp.fileName());
    if (!result.open(QIODevice::ReadOnly)) {
        error = result.errorString();
        return false;
    }
    bytes = result.readAll();
    return !bytes.isEmpty();
}
#endif

} // namespace

QString ReportNumberText(double value) {
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    // Fifteen digits drop binary rounding noise: the sum 0.1 + 0.2 is written as 0.3, not
    // 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

std::vector<TReportCell> CurveReportCells(const TTarnChartContent& content, const QString& bottomAxisTitle,
                                          const QString& leftAxisTitle) {
    std::vector<TReportCell> cells;
    int left = 0;
    // Starts at 1, so series 0 is never reported. Series that are not curves are passed over
    // without moving left.
    for (std::size_t i = 1; i < content.SeriesCount(); ++i) {
        const auto* curve = dynamic_cast<const TCustomMatchLineSeries*>(content.Series(i));
        if (!curve)
            continue;
        Put(cells, 0, left, QString::fromStdString(curve->Title()));
        Put(cells, 0, left + 1, CurveTypeText(curve->GetMatchLineType()));
        Put(cells, 1, left, QStringLiteral("Ex"));
        PutNumber(cells, 1, left + 1, curve->Ex());
        Put(cells, 2, left, QStringLiteral("Cv"));
        PutNumber(cells, 2, left + 1, curve->Cv());
        Put(cells, 3, left, QStringLiteral("Cs/Cv"));
        PutNumber(cells, 3, left + 1, curve->Cs_Cv());
        Put(cells, 5, left, bottomAxisTitle);
        Put(cells, 5, left + 1, leftAxisTitle);
        const std::vector<double>& p = curve->PValues();
        const std::vector<double>& xp = curve->YValues();
        // A curve that shows its confidence band has two more columns: the limits at each point, the
        // band named above them. A limit the band has no value for stays empty.
        const TConfidenceBand* band = curve->CurrentBand();
        if (band) {
            Put(cells, 4, left + 2, BandCaption(*band));
            Put(cells, 5, left + 2, QCoreApplication::translate("tarn::CurveReport", "下限"));
            Put(cells, 5, left + 3, QCoreApplication::translate("tarn::CurveReport", "上限"));
        }
        // The shorter of the two vectors sets the number of rows, so neither is read past its end.
        for (std::size_t k = 0; k < std::min(p.size(), xp.size()); ++k) {
            // Probabilities are stored as fractions and reported in percent: 0.01 becomes 1.
            PutNumber(cells, FirstPointRow + int(k), left, p[k] * 100.0);
            PutNumber(cells, FirstPointRow + int(k), left + 1, xp[k]);
            if (!band)
                continue;
            try {
                // At is called before either limit is put, so when it throws both cells stay empty
                // and the loop goes on with the next point.
                const TDesignInterval d = band->At(p[k]);
                PutNumber(cells, FirstPointRow + int(k), left + 2, d.Lower);
                PutNumber(cells, FirstPointRow + int(k), left + 3, d.Upper);
            } catch (const EMathError&) {
            }
        }
        // With three points, in rows 6 to 8, row 9 stays blank and the review starts in row 10. A
        // curve without an observed series gets none.
        if (const TSourcePointSeries* points = curve->RefSourcePointSeries())
            PutReview(cells, FirstPointRow + int(std::min(p.size(), xp.size())) + 1, left, *points);
        left += band ? BandBlockStride : BlockStride;
    }
    return cells;
}

QString CurveReportFilter() {
#ifdef TARN_HAVE_XLSXWRITER
    return QCoreApplication::translate("tarn::CurveReport", "Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)");
#else
    return QCoreApplication::translate("tarn::CurveReport", "CSV 文件 (*.csv)");
#endif
}

QString CurveReportDefaultSuffix() {
#ifdef TARN_HAVE_XLSXWRITER
    return QStringLiteral("xlsx");
#else
    return QStringLiteral("csv");
#endif
}

bool WriteCurveReport(const QString& fileName, const std::vector<TReportCell>& cells, QString* error) {
    QString why;
    QByteArray bytes;
    // Lower-cased so that "A.CSV" is accepted too. Without the Excel library "xlsx" falls through
    // to the unsupported types, in line with CurveReportFilter.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
        bytes = CsvBytes(cells);
#ifdef TARN_HAVE_XLSXWRITER
    } else if (suffix == QLatin1String("xlsx")) {
        if (!XlsxBytes(cells, bytes, why)) {
            if (error)
                *error = why;
            return false;
        }
#endif
    } else {
        if (error)
            *error = QCoreApplication::translate("tarn::CurveReport", "不支持的报表文件类型: .%1")
                         .arg(QFileInfo(fileName).suffix());
        return false;
    }
    try {
        // Reached only with the complete content at hand, so a workbook that could not be built
        // leaves an existing file as it was.
        WriteFileAtomically(QFile::encodeName(fileName).toStdString(),
                            std::string_view(bytes.constData(), bytes.size()));
    } catch (const EDocumentError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

} // namespace tarn
