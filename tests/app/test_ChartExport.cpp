/*
 * Checks how a chart becomes a file or a printed page: choosing the file name and pixel size,
 * writing bitmap and vector pictures, and printing with a preview. The name and size tests are
 * plain functions without a window. The others share a fixture that shows a real plot and a
 * temporary folder, then read the written files back to judge format, size and content. Several
 * tests also guard what must stay unchanged, namely an existing file after a failed save and the
 * chart on the screen during a preview.
 */
#include "app/ChartExport.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace tarn;

namespace {

// A small chart with a curve, points, a Chinese title and axis texts, as the application shows.
class ChartExportTest : public ::testing::Test {
  protected:
    // Runs before each fixture test. A failed ASSERT here skips the test body, so the tests can
    // rely on a visible chart and a usable folder.
    void SetUp() override {
        // The axis area occupies the first cell of the layout; the inserted row moves it down and
        // frees that cell for the title.
        plot.plotLayout()->insertRow(0);
        plot.plotLayout()->addElement(0, 0, new QCPTextElement(&plot, "水文频率分析曲线图"));
        plot.xAxis->setLabel("频率(%)");
        plot.yAxis->setLabel("流量(m³/s)");
        QCPGraph* curve = plot.addGraph();
        QCPGraph* points = plot.addGraph();
        points->setLineStyle(QCPGraph::lsNone);
        points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
        // Gives 21 positions from x = -3 to x = 3, with the curve falling from 1000 to 200. The
        // points lie 0, 15 or 30 above it in turn, so the two graphs do not coincide.
        for (int i = 0; i <= 20; ++i) {
            curve->addData(i * 0.3 - 3, 1000 - i * 40);
            points->addData(i * 0.3 - 3, 1000 - i * 40 + (i % 3) * 15);
        }
        // Has to follow the data, since the ranges are taken from the points present at this
        // moment.
        plot.rescaleAxes();
        plot.resize(640, 400);
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
        ASSERT_TRUE(dir.isValid());
    }
    // A file that cannot be opened reads as empty, and an empty array would pass any check that
    // something is not contained. The PDF tests therefore check the header as well.
    QByteArray Read(const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QCustomPlot plot;
    QTemporaryDir dir;
};

} // namespace

TEST(ChartExportNames, BareNamesTakeTheSuffixOfTheChosenFilter) {
    const struct {
        const char* typed;
        const char* filter;
        const char* written;
    } rows[] = {{"/t/chart", "PNG 图片 (*.png)", "/t/chart.png"},
                {"/t/chart", "JPEG 图片 (*.jpg *.jpeg)", "/t/chart.jpg"},
                {"/t/chart.", "PDF 矢量文档 (*.pdf)", "/t/chart.pdf"},
                {"/t/chart.svg", "PNG 图片 (*.png)", "/t/chart.svg"}, // a picture suffix typed is kept
                {"/t/chart.PNG", "位图 (*.bmp)", "/t/chart.PNG"},
                {"/t/flood.v2", "SVG 矢量图 (*.svg)", "/t/flood.v2.svg"}, // not a picture suffix
                {"/t.d/chart", "", "/t.d/chart.bmp"},
                {"", "PNG 图片 (*.png)", ""}};
    // The suffix added is the first one in the filter, so the JPEG filter gives .jpg. A trailing
    // dot is used and not doubled, a dot in a folder name does not count, and without a filter the
    // name becomes .bmp. An empty name stays empty.
    for (const auto& row : rows)
        EXPECT_EQ(ResolvePictureFileName(row.typed, QString::fromUtf8(row.filter)),
                  QString::fromUtf8(row.written))
            << row.typed << " with " << row.filter;
}

TEST(ChartExportNames, PictureSizeFromWidthAndResolution) {
    // The width is in millimetres and the result is rounded to the nearest pixel: 160 / 25.4 * 300
    // = 1889.76 gives 1890, and 80 / 25.4 * 150 = 472.4 gives 472.
    EXPECT_EQ(PixelsForWidth(160, 300), 1890);
    EXPECT_EQ(PixelsForWidth(25.4, 600), 600);
    EXPECT_EQ(PixelsForWidth(80, 150), 472);
    TPictureOptions options;
    EXPECT_EQ(PictureSize(QSize(900, 500), options), QSize(900, 500)) << "screen size";
    options.Width = 1800;
    // The height follows the proportions of the chart: 500 * 1800 / 900 = 1000.
    EXPECT_EQ(PictureSize(QSize(900, 500), options), QSize(1800, 1000));
    EXPECT_TRUE(DefaultPictureOptions(TPictureFormat::Pdf).PrintStyle);
    EXPECT_TRUE(DefaultPictureOptions(TPictureFormat::Svg).PrintStyle);
    EXPECT_FALSE(DefaultPictureOptions(TPictureFormat::Png).PrintStyle);
}

TEST_F(ChartExportTest, PictureTypeFollowsTheFileName) {
    const struct {
        const char* name;
        TPictureFormat format;
    } rows[] = {{"a.bmp", TPictureFormat::Bmp},
                {"a.BMP", TPictureFormat::Bmp},
                {"a", TPictureFormat::Bmp},
                {"a.png", TPictureFormat::Png},
                {"a.jpeg", TPictureFormat::Jpeg},
                {"a.JPG", TPictureFormat::Jpeg},
                {"a.pdf", TPictureFormat::Pdf},
                {"a.svg", TPictureFormat::Svg},
                {"a.txt", TPictureFormat::Unsupported},
                {"dir.v1/a.gif", TPictureFormat::Unsupported}};
    // Case does not matter. A name without a suffix means BMP, but an unknown suffix is
    // Unsupported and does not fall back to BMP, so no file gets contents that contradict its
    // name.
    for (const auto& row : rows)
        EXPECT_EQ(PictureFormatOf(row.name), row.format) << "row " << row.name;
    // The first filter and the default suffix have to name the same format.
    EXPECT_TRUE(ChartPictureFilter().startsWith("位图 (*.bmp)"));
    EXPECT_EQ(ChartPictureDefaultSuffix, "bmp");
}

TEST_F(ChartExportTest, PixelPicturesHaveTheChartsSizeOnScreen) {
    const struct {
        const char* name;
        const char* format;
    } rows[] = {{"chart.bmp", "bmp"}, {"chart.png", "png"}, {"chart.jpg", "jpeg"}, {"plain", "bmp"}};
    // The second size is odd in both directions, which shows up rounding or a fixed size. It also
    // writes over the files of the first pass, so saving must replace an existing picture.
    for (const QSize size : {QSize(640, 400), QSize(517, 333)}) {
        plot.resize(size);
        QCoreApplication::processEvents();
        // The expected picture size rests on this, so the test stops if the window did not take
        // the size asked for.
        ASSERT_EQ(plot.size(), size);
        for (const auto& row : rows) {
            const QString path = dir.filePath(row.name);
            QString error;
            ASSERT_TRUE(SaveChartPicture(&plot, path, &error)) << row.name << ": " << error.toStdString();
            QImageReader reader(path);
            // Reads the format back from the written file; "plain" has no suffix to go by, so
            // there the contents must tell.
            EXPECT_EQ(reader.format(), row.format) << "row " << row.name;
            const QImage image = reader.read();
            EXPECT_EQ(image.size(), size) << "row " << row.name;
            // Something was drawn: the picture is not one flat colour.
            int distinct = 0;
            // Samples every seventh pixel of the middle row against its first pixel and stops
            // early once two differ; one is enough to pass.
            for (int x = 0; x < size.width() && distinct < 2; x += 7)
                if (image.pixel(x, size.height() / 2) != image.pixel(0, size.height() / 2))
                    ++distinct;
            EXPECT_GE(distinct, 1) << "row " << row.name;
        }
    }
}

TEST_F(ChartExportTest, VectorPicturesHoldVectorsOfTheChartsSize) {
    ASSERT_TRUE(SaveChartPicture(&plot, dir.filePath("chart.svg")));
    QXmlStreamReader svg(Read("chart.svg"));
    QString rootName, viewBox;
    int shapes = 0, images = 0;
    while (svg.readNext() != QXmlStreamReader::Invalid && !svg.atEnd()) {
        if (!svg.isStartElement())
            continue;
        // The first start element is the root, whose viewBox carries the picture size.
        if (rootName.isEmpty()) {
            rootName = svg.name().toString();
            viewBox = svg.attributes().value("viewBox").toString();
        }
        if (svg.name() == u"path" || svg.name() == u"polyline")
            ++shapes;
        if (svg.name() == u"image")
            ++images;
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_EQ(rootName, "svg");
    EXPECT_EQ(viewBox, "0 0 640 400");
    EXPECT_GT(shapes, 0);
    // An embedded image would mean the chart was drawn as pixels and merely wrapped in SVG.
    EXPECT_EQ(images, 0);
    // The title has to be stored as text, not as outlines of its characters.
    EXPECT_TRUE(Read("chart.svg").contains("水文频率分析曲线图"));

    ASSERT_TRUE(SaveChartPicture(&plot, dir.filePath("chart.pdf")));
    const QByteArray pdf = Read("chart.pdf");
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    // A 640 x 400 pixel chart at the screen's resolution, in points.
    const QRegularExpressionMatch box =
        QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])").match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    const double dpi = plot.logicalDpiX();
    // A PDF point is 1/72 inch, so at 96 dpi the 640 x 400 chart measures 480 x 300 points. Half a
    // point is allowed for rounding.
    EXPECT_NEAR(box.captured(1).toDouble(), 640 * 72.0 / dpi, 0.5);
    EXPECT_NEAR(box.captured(2).toDouble(), 400 * 72.0 / dpi, 0.5);
}

TEST_F(ChartExportTest, FailureWritesNothingAndKeepsTheOldFile) {
    QFile old(dir.filePath("keep.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    // Closing flushes the text to disk, so the later comparison sees the complete old contents.
    old.close();
    QString error;
    EXPECT_FALSE(SaveChartPicture(&plot, dir.filePath("chart.gif"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("chart.gif")));
    error.clear();
    // The missing folder is not created; the save fails and reports it through the error text.
    EXPECT_FALSE(SaveChartPicture(&plot, dir.filePath("missing/folder/chart.bmp"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A chart that cannot be drawn leaves the old file as it was.
    plot.resize(0, 0);
    plot.hide();
    // Called without an error string, which is optional.
    EXPECT_FALSE(SaveChartPicture(&plot, dir.filePath("keep.bmp")));
    EXPECT_EQ(Read("keep.bmp"), "previous");
    // Listing the whole folder also catches temporary files left behind by a failed save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.bmp"});
}

TEST_F(ChartExportTest, PrintingDrawsVectorsOnThePage) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    PrintChart(&plot, &printer);
    // Read straight after PrintChart, so the document must be finished when that call returns.
    const QByteArray pdf = Read("print.pdf");
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // A rough lower bound that tells a drawn chart from an almost empty document.
    EXPECT_GT(pdf.size(), 1000);
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
}

TEST_F(ChartExportTest, PreviewShowsOnePageOfTheChart) {
    QPrintPreviewDialog* dialog = CreateChartPrintPreview(&plot, nullptr);
    int painted = 0;
    // Connected before the dialog is shown, because showing it triggers the first paint request.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter*) { ++painted; });
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(painted, 1);
    EXPECT_EQ(preview->pageCount(), 1);
    EXPECT_EQ(preview->orientation(), QPageLayout::Landscape); // a wide chart goes on a wide page
    dialog->close();
    // The dialog was created without a parent, so the test has to delete it.
    delete dialog;
}

// The preview paints its pages from the chart: the chart on the screen behind it stays as it was,
// while the preview is open and after it closed (not laid out at the page's scale).
TEST_F(ChartExportTest, PreviewLeavesTheChartOnTheScreenAsItWas) {
    // Draws the chart afresh so that the reference image is a settled one. The comparisons below
    // are exact to the pixel.
    plot.replot();
    const QImage before = plot.grab().toImage();
    QPrintPreviewDialog* dialog = CreateChartPrintPreview(&plot, nullptr);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Lets pending repaints run before the chart is grabbed; a layout change caused by the preview
    // might otherwise appear only later.
    QApplication::processEvents();
    EXPECT_EQ(plot.grab().toImage(), before) << "while the preview is open";
    // Forces another round of painting, since the first could leave the chart intact and a repeat
    // still disturb it.
    dialog->findChild<QPrintPreviewWidget*>()->updatePreview();
    QApplication::processEvents();
    EXPECT_EQ(plot.grab().toImage(), before) << "after the preview painted again";
    dialog->close();
    delete dialog;
    QApplication::processEvents();
    EXPECT_EQ(plot.grab().toImage(), before) << "after the preview closed";
}
