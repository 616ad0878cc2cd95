/*
 * Builds a chart with two curves, turns it into a grid of report cells and checks that grid
 * directly, then writes it to disk and reads the file back. Texts are compared by row and column
 * through CellText, so the tests do not depend on the order of the cells. The CSV test compares
 * whole lines, while the workbook test unpacks two parts of the zip archive with ZipMember and
 * looks for fragments of their XML. Expected curve values are computed anew with MatchLineP2Xp and
 * formatted with ReportNumberText, whose own format is pinned by a separate table.
 */
#include "app/CurveReport.h"
#include "series/ChartContent.h"
#include "statistics/MathLib.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace tarn;

namespace {

// Assembles a little-endian number by starting at the highest byte: the bytes 34 12 give 0x12,
// then 0x1200 | 0x34 = 0x1234. The cast to quint8 keeps a byte above 0x7F from being sign-extended
// into the higher bits.
quint32 Le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// One member of a zip archive (an .xlsx file), found through the central directory.
QByteArray ZipMember(const QByteArray& zip, const QByteArray& name) {
    // The end record closes a zip archive, so the search runs backwards; the same four bytes
    // inside packed data further up are then not taken for it.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    // In the end record, offset 16 holds where the central directory starts and offset 10 how many
    // entries it has.
    qsizetype at = Le(zip, end + 16, 4);
    for (quint32 n = Le(zip, end + 10, 2); n > 0; --n) {
        const quint32 method = Le(zip, at + 10, 2), csize = Le(zip, at + 20, 4), usize = Le(zip, at + 24, 4);
        const quint32 nameLen = Le(zip, at + 28, 2), extra = Le(zip, at + 30, 2),
                      comment = Le(zip, at + 32, 2);
        const quint32 local = Le(zip, at + 42, 4);
        if (zip.mid(at + 46, nameLen) == name) {
            // The packed data follows the local header, which is 30 bytes plus its own name and
            // extra field. Those two lengths are read again here because the local extra field may
            // differ in length from the one in the directory.
            const qsizetype data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
            // Method 0 means stored without compression, so the bytes are returned as they are;
            // anything else is treated as deflate.
            if (method == 0)
                return zip.mid(data, csize);
            QByteArray out(qsizetype(usize), '\0');
            z_stream z{};
            // Negative window bits select a raw deflate stream, because zip members carry no zlib
            // header or checksum trailer.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            z.avail_in = csize;
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = usize;
            // The output buffer has exactly the unpacked size from the directory, so one call with
            // Z_FINISH must reach the end of the stream. Any other result gives an empty array,
            // which the callers assert against.
            const int rc = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            return rc == Z_STREAM_END ? out : QByteArray();
        }
        // A directory entry is 46 fixed bytes followed by name, extra field and comment; leaving
        // out one of the three lengths would misplace the next entry.
        at += 46 + nameLen + extra + comment;
    }
    return {};
}

// A missing cell gives a null QString, which compares equal to "", so the checks for blank cells
// accept both an absent cell and one with empty text.
QString CellText(const std::vector<TReportCell>& cells, int row, int col) {
    for (const TReportCell& c : cells)
        if (c.Row == row && c.Column == col)
            return c.Text;
    return {};
}

// Two curves with an observed series between them, as a user builds them.
struct ReportChart {
    // The two pointers below refer to series in this content, so they are usable only as long as
    // the struct lives.
    TTarnChartContent content;
    TCustomMatchLineSeries* p3;
    TCustomMatchLineSeries* gumbel;
    // The point series goes in between on purpose: the second curve is then third in order of
    // adding but must still get the second block.
    ReportChart() {
        p3 = content.AddMatchLineSeries(mltP3, 1250, 0.45, 3.5);
        content.AddSourcePointSeries();
        gumbel = content.AddMatchLineSeries(mltGumbel, 980.5, 0.3, 2);
    }
};

} // namespace

// The table pins 15 significant digits (a third gives fifteen 3s), no trailing zeros, an exponent
// for very small values and no sign on negative zero. The products with 100 mirror how a frequency
// becomes a percentage.
TEST(CurveReport, NumbersInTheShortestGeneralForm) {
    const struct {
        double value;
        const char* text;
    } rows[] = {{0.001 * 100, "0.1"},
                {0.995 * 100, "99.5"},
                {1250, "1250"},
                {0.45, "0.45"},
                {1.0 / 3, "0.333333333333333"},
                {-2.5, "-2.5"},
                {0.0, "0"},
                {-0.0, "0"},
                {1e-7, "1e-07"},
                {123456789012.5, "123456789012.5"}};
    for (const auto& row : rows)
        EXPECT_EQ(ReportNumberText(row.value), row.text) << "row " << row.text;
}

// Each block is two columns wide with one empty column after it, so the second starts at column 3.
// Row 0 holds title and type, rows 1 to 3 the parameters, row 4 is blank, row 5 holds the headings
// and rows 6 to 28 the 23 points.
TEST(CurveReport, OneBlockPerCurveThreeColumnsApart) {
    ReportChart chart;
    const auto cells = CurveReportCells(chart.content, "频率(%)", "流量(m³/s)");
    const struct {
        int left;
        TCustomMatchLineSeries* curve;
        const char* ex;
        const char* cv;
        const char* cscv;
        const char* type;
    } blocks[] = {{0, chart.p3, "1250", "0.45", "3.5", "P-Ⅲ型分布"},
                  {3, chart.gumbel, "980.5", "0.3", "2", "耿贝尔型分布(极值-Ⅰ型)"}};
    for (const auto& b : blocks) {
        SCOPED_TRACE("block at column " + std::to_string(b.left));
        EXPECT_EQ(CellText(cells, 0, b.left), QString::fromStdString(b.curve->Title()));
        EXPECT_EQ(CellText(cells, 0, b.left + 1), b.type);
        EXPECT_EQ(CellText(cells, 1, b.left), "Ex");
        EXPECT_EQ(CellText(cells, 1, b.left + 1), b.ex);
        EXPECT_EQ(CellText(cells, 2, b.left), "Cv");
        EXPECT_EQ(CellText(cells, 2, b.left + 1), b.cv);
        EXPECT_EQ(CellText(cells, 3, b.left), "Cs/Cv");
        EXPECT_EQ(CellText(cells, 3, b.left + 1), b.cscv);
        EXPECT_EQ(CellText(cells, 4, b.left), "");
        EXPECT_EQ(CellText(cells, 5, b.left), "频率(%)");
        EXPECT_EQ(CellText(cells, 5, b.left + 1), "流量(m³/s)");
        // These are percentages, whereas MatchLineP2Xp takes the probability as a fraction.
        const char* freq[] = {"0.1", "0.5", "1",  "2",  "3",  "4",  "5",  "10", "20", "30",   "40",  "50",
                              "60",  "70",  "80", "90", "95", "96", "97", "98", "99", "99.5", "99.9"};
        for (int k = 0; k < 23; ++k) {
            EXPECT_EQ(CellText(cells, 6 + k, b.left), freq[k]) << "point " << k;
            const double expected = MatchLineP2Xp(b.curve->GetMatchLineType(), ChartFrequencies[k],
                                                  b.curve->Ex(), b.curve->Cv(), b.curve->Cs_Cv());
            EXPECT_EQ(CellText(cells, 6 + k, b.left + 1), ReportNumberText(expected)) << "point " << k;
        }
        // Row 29 is 6 + 23, the first row below the last point.
        EXPECT_EQ(CellText(cells, 29, b.left), "");
    }
    // Nothing beyond the two blocks: the observed series left no gap and no block of its own.
    for (const TReportCell& c : cells)
        EXPECT_LT(c.Column, 5);
    // A chart without curves gives an empty report.
    TTarnChartContent empty;
    empty.AddSourcePointSeries();
    EXPECT_TRUE(CurveReportCells(empty, "x", "y").empty());
}

TEST(CurveReport, CsvFileHoldsTheGridAsText) {
    ReportChart chart;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("report.csv");
    QString error;
    ASSERT_TRUE(WriteCurveReport(path, CurveReportCells(chart.content, "=频率(%)", "流量, m³/s"), &error))
        << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The three bytes of the byte order mark are cut off before decoding, so that the first field
    // starts with the curve's title.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    ASSERT_EQ(lines.size(), 30); // rows 0..28 and the empty rest after the last line break
    // The two commas in a row are the empty column 2 between the blocks.
    EXPECT_EQ(lines[1], "Ex,1250,,Ex,980.5");
    EXPECT_EQ(lines[3], "Cs/Cv,3.5,,Cs/Cv,2");
    // The blank row still has its five fields, which makes four commas, so every line keeps the
    // same number of columns.
    EXPECT_EQ(lines[4], ",,,,");
    // A title that would start a formula is kept as text; a comma is quoted.
    EXPECT_EQ(lines[5], "'=频率(%),\"流量, m³/s\",,'=频率(%),\"流量, m³/s\"");
    // The first value of each curve belongs to the first frequency, 0.1 percent.
    EXPECT_EQ(lines[6], "0.1," + ReportNumberText(chart.p3->YValues()[0]) + ",,0.1," +
                            ReportNumberText(chart.gumbel->YValues()[0]));
    EXPECT_TRUE(lines[28].startsWith("99.9,"));
}

#ifdef TARN_HAVE_XLSXWRITER
TEST(CurveReport, XlsxWorkbookHoldsNumbersAsNumbers) {
    ReportChart chart;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("报表.xlsx");
    QString error;
    ASSERT_TRUE(WriteCurveReport(path, CurveReportCells(chart.content, "频率(%)", "流量(m³/s)"), &error))
        << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray zip = f.readAll();
    ASSERT_TRUE(zip.startsWith("PK"));
    const QByteArray sheet = ZipMember(zip, "xl/worksheets/sheet1.xml");
    const QByteArray strings = ZipMember(zip, "xl/sharedStrings.xml");
    ASSERT_FALSE(sheet.isEmpty());
    ASSERT_FALSE(strings.isEmpty());
    // Sheet references count from A1, so grid row 1, column 1 is B2. In the same way E2 is column
    // 4, and A7 is row 6, the first point. A plain v element without a type attribute is a number.
    EXPECT_TRUE(sheet.contains("<c r=\"B2\"><v>1250</v></c>")) << sheet.left(2000).toStdString();
    EXPECT_TRUE(sheet.contains("<c r=\"E2\"><v>980.5</v></c>"));
    EXPECT_TRUE(sheet.contains("<c r=\"A7\"><v>0.1</v></c>"));
    // The type "s" marks an index into the shared strings part; the text itself is looked for
    // there, further down.
    EXPECT_TRUE(sheet.contains("<c r=\"D2\" t=\"s\">")); // "Ex" of the second block, a text
    // G is column 6, where a third block would start if the point series had been given one.
    EXPECT_FALSE(sheet.contains("<c r=\"G2\""));
    EXPECT_TRUE(strings.contains("<t>频率(%)</t>"));
    EXPECT_TRUE(strings.contains("<t>Cs/Cv</t>"));
}
#endif

TEST(CurveReport, RefusesUnknownTypesAndUnwritablePlaces) {
    ReportChart chart;
    const auto cells = CurveReportCells(chart.content, "x", "y");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An .xls name, a name without extension, and a known extension in a folder that does not
    // exist. Each must fail with a message and leave nothing at the path.
    const QString rows[] = {dir.filePath("report.xls"), dir.filePath("report"),
                            dir.filePath("no/such/dir/report.csv")};
    for (const QString& path : rows) {
        QString error;
        EXPECT_FALSE(WriteCurveReport(path, cells, &error)) << "row " << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << "row " << path.toStdString();
        EXPECT_FALSE(QFile::exists(path)) << "row " << path.toStdString();
    }
    EXPECT_TRUE(CurveReportFilter().contains("*.csv"));
}
