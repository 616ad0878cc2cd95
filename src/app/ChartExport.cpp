/*
 * Renders a chart to picture bytes or to a printer and restores its screen look afterwards.
 * SaveChartPicture picks the format from the file name's suffix, draws into memory under a
 * TExportLook and writes the file only once the bytes are complete. AskAndSaveChartPicture wraps
 * that with the prompts, settling the name first because the suffix decides the default options.
 * Printing skips the byte stage: the preview dialog asks for pages through a signal, and
 * PrintChart paints the chart onto its printer with the same vector modes as PDF and SVG.
 */
#include "app/ChartExport.h"

#include "document/DocumentError.h"
#include "document/JsonZipFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSvgGenerator>
#include <QToolBar>
#include <cmath>
#include <qcustomplot.h>

#include "app/Prompter.h"
#include "chart/TarnChart.h"

namespace tarn {

namespace {

// The chart in its export look for the lifetime of the object: no selection drawn, print style as
// asked; afterwards the screen look and layout come back.
class TExportLook {
  public:
    // Remembers print style and link visibility before changing them, because the destructor puts
    // these two values back. A plot that is not a TTarnChart is drawn as it stands and gets only
    // the final replot.
    TExportLook(QCustomPlot* plot, bool printStyle, bool showLink)
        : FPlot(plot), FChart(qobject_cast<TTarnChart*>(plot)) {
        if (!FChart)
            return;
        FChart->EnsureBuilt();
        FPrintStyle = FChart->PrintStyle();
        FShowLink = FChart->LinkItem()->visible();
        FChart->SetSelectionShown(false);
        FChart->SetPrintStyle(printStyle, showLink);
    }
    ~TExportLook() {
        if (FChart) {
            FChart->SetPrintStyle(FPrintStyle, FShowLink);
            FChart->SetSelectionShown(true);
        }
        // Exporting lays the chart out at the picture's size; the screen needs its own layout back.
        if (FPlot)
            FPlot->replot();
    }
    TExportLook(const TExportLook&) = delete;
    TExportLook& operator=(const TExportLook&) = delete;

  private:
    QCustomPlot* FPlot;
    TTarnChart* FChart;
    bool FPrintStyle = false;
    bool FShowLink = true;
};

// Vector output draws through QCPPainter in export mode, so no cached pixmap labels end up as images.
bool PaintVectors(QCustomPlot* plot, QPaintDevice* device, int width, int height) {
    QCPPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    plot->toPainter(&painter, width, height);
    return painter.end();
}

bool RenderRaster(QCustomPlot* plot, int w, int h, const TPictureOptions& options, const char* format,
                  QByteArray& bytes) {
    // A larger picture is the chart drawn scaled up, so texts and lines keep their proportions.
    const QSize size = PictureSize(QSize(w, h), options);
    // For a chart of 800 x 600 and a width of 1600, size is 1600 x 1200 and scale is 2: the layout
    // is still made at 800 x 600, then drawn at double size.
    const double scale = double(size.width()) / w;
    QImage image = plot->toPixmap(w, h, scale).toImage();
    // toPixmap rounds its own size, so a difference of one pixel is accepted; a larger one, or a
    // null image, means the picture could not be made as asked.
    if (image.isNull() || std::abs(image.width() - size.width()) > 1)
        return false;
    // QImage stores density per metre and an inch is 0.0254 m, so 300 dpi gives 11811. This sets
    // the nominal print size, not the number of pixels.
    const int dotsPerMeter = int(std::lround(options.Dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image);
}

bool RenderPdf(QCustomPlot* plot, int w, int h, QByteArray& bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // The page is the chart at screen resolution, so texts keep their size relative to the chart.
    const int dpi = plot->logicalDpiX() > 0 ? plot->logicalDpiX() : 96;
    pdf.setResolution(dpi);
    pdf.setCreator(QStringLiteral("Tarn"));
    // A point is 1/72 inch, so 960 pixels at 96 dpi give a page 720 points wide. ExactMatch stops
    // Qt from snapping to a near standard paper size, and zero margins let the painter's area
    // cover the whole page.
    pdf.setPageLayout(QPageLayout(
        QPageSize(QSizeF(w * 72.0 / dpi, h * 72.0 / dpi), QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return PaintVectors(plot, &pdf, w, h);
}

bool RenderSvg(QCustomPlot* plot, int w, int h, QByteArray& bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setResolution(plot->logicalDpiX() > 0 ? plot->logicalDpiX() : 96);
    svg.setSize(QSize(w, h));
    svg.setViewBox(QRect(0, 0, w, h));
    svg.setTitle(QCoreApplication::translate("tarn::ChartExport", "水文频率分析曲线图"));
    // The order matters: QSvgGenerator delivers its document when painting ends, so bytes can be
    // tested only after PaintVectors.
    return PaintVectors(plot, &svg, w, h) && !bytes.isEmpty();
}

} // namespace

TPictureOptions DefaultPictureOptions(TPictureFormat format) {
    TPictureOptions options;
    if (!IsRasterFormat(format)) {
        options.PrintStyle = true;
        options.ShowLink = false;
    }
    return options;
}

bool IsRasterFormat(TPictureFormat format) {
    return format == TPictureFormat::Bmp || format == TPictureFormat::Png || format == TPictureFormat::Jpeg;
}

int PixelsForWidth(double millimetres, int dpi) {
    // 160 mm at 300 dpi is 1889.76, rounded to 1890.
    return int(std::lround(millimetres / 25.4 * dpi));
}

// A width of zero or less stands for the screen size. Otherwise the height follows in proportion:
// 800 x 600 at width 1000 gives 1000 x 750.
QSize PictureSize(const QSize& screen, const TPictureOptions& options) {
    if (options.Width <= 0 || screen.width() <= 0)
        return screen;
    return QSize(options.Width, int(std::lround(double(screen.height()) * options.Width / screen.width())));
}

// Keeps a name whose suffix is a supported format and otherwise appends the filter's type: with
// "*.png" chosen, "chart" and "chart." both become "chart.png", and "flow.v2" becomes
// "flow.v2.png".
QString ResolvePictureFileName(const QString& fileName, const QString& selectedFilter) {
    if (fileName.isEmpty())
        return fileName;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The empty suffix is tested separately because PictureFormatOf reports it as Bmp.
    if (!suffix.isEmpty() && PictureFormatOf(fileName) != TPictureFormat::Unsupported)
        return fileName;
    // The first "*.ext" of the filter names the type the user chose.
    const int star = int(selectedFilter.indexOf(QStringLiteral("*.")));
    QString wanted = QStringLiteral("bmp");
    if (star >= 0) {
        int end = star + 2;
        // Stops at the first character that is neither letter nor digit, so "*.jpg *.jpeg" gives
        // jpg; "*.*" gives nothing and bmp stays.
        while (end < selectedFilter.size() && selectedFilter[end].isLetterOrNumber())
            ++end;
        if (end > star + 2)
            wanted = selectedFilter.mid(star + 2, end - star - 2).toLower();
    }
    QString base = fileName;
    if (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    return base + QLatin1Char('.') + wanted;
}

QString ChartPictureFilter() {
    return QCoreApplication::translate(
        "tarn::ChartExport",
        "位图 (*.bmp);;PNG 图片 (*.png);;JPEG 图片 (*.jpg *.jpeg);;PDF 矢量文档 (*.pdf);;"
        "SVG 矢量图 (*.svg)");
}

TPictureFormat PictureFormatOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty() || suffix == "bmp")
        return TPictureFormat::Bmp;
    if (suffix == "png")
        return TPictureFormat::Png;
    if (suffix == "jpg" || suffix == "jpeg")
        return TPictureFormat::Jpeg;
    if (suffix == "pdf")
        return TPictureFormat::Pdf;
    if (suffix == "svg")
        return TPictureFormat::Svg;
    return TPictureFormat::Unsupported;
}

bool SaveChartPicture(QCustomPlot* plot, const QString& fileName, QString* error,
                      const TPictureOptions& options) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!plot || fileName.isEmpty())
        return fail(QCoreApplication::translate("tarn::ChartExport", "没有可保存的图表"));
    const int w = plot->width(), h = plot->height();
    if (w <= 0 || h <= 0)
        return fail(QCoreApplication::translate("tarn::ChartExport", "图表没有可见的大小"));
    const TPictureFormat format = PictureFormatOf(fileName);
    if (format == TPictureFormat::Unsupported)
        return fail(QCoreApplication::translate("tarn::ChartExport", "不支持的图片类型: .%1")
                        .arg(QFileInfo(fileName).suffix()));
    QByteArray bytes;
    bool rendered = false;
    {
        // Lives only in this block, so the chart has its screen look back before the file is
        // written and before the failure returns below.
        TExportLook look(plot, options.PrintStyle, options.ShowLink);
        switch (format) {
        case TPictureFormat::Bmp:
            rendered = RenderRaster(plot, w, h, options, "BMP", bytes);
            break;
        case TPictureFormat::Png:
            rendered = RenderRaster(plot, w, h, options, "PNG", bytes);
            break;
        case TPictureFormat::Jpeg:
            rendered = RenderRaster(plot, w, h, options, "JPEG", bytes);
            break;
        case TPictureFormat::Pdf:
            rendered = RenderPdf(plot, w, h, bytes);
            break;
        case TPictureFormat::Svg:
            rendered = RenderSvg(plot, w, h, bytes);
            break;
        case TPictureFormat::Unsupported:
            break;
        }
    }
    if (!rendered || bytes.isEmpty())
        return fail(QCoreApplication::translate("tarn::ChartExport", "无法生成图片"));
    try {
        // The string_view carries the length because picture bytes may contain zeros. Only
        // EDocumentError is turned into a message here; other exceptions pass to the caller.
        WriteFileAtomically(QFile::encodeName(fileName).toStdString(),
                            std::string_view(bytes.constData(), bytes.size()));
    } catch (const EDocumentError& e) {
        return fail(QString::fromStdString(e.what()));
    }
    return true;
}

void AskAndSaveChartPicture(QWidget* parent, QCustomPlot* plot, const std::function<void()>& prepare) {
    QString filter;
    QString fileName = Prompter().SaveFileNameWithFilter(
        parent, QCoreApplication::translate("tarn::ChartExport", "保存为图片"), ChartPictureFilter(), {},
        &filter);
    if (fileName.isEmpty())
        return;
    // The type chosen in the dialog decides what a bare name becomes.
    fileName = ResolvePictureFileName(fileName, filter);
    const TPictureFormat format = PictureFormatOf(fileName);
    TPictureOptions options = DefaultPictureOptions(format);
    // Runs only once a name was chosen, and before plot->size() is read, so a size change it makes
    // reaches the options prompt.
    if (prepare)
        prepare();
    if (!Prompter().PictureOptions(parent, options, IsRasterFormat(format), plot->size()))
        return;
    QString error;
    bool saved = false;
    {
        // The hourglass while the file is written, restored however the writing ends.
        struct TWait {
            TWait() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
            ~TWait() { QGuiApplication::restoreOverrideCursor(); }
        } wait;
        // The block ends before the error is shown, so the message appears after the hourglass is
        // gone.
        saved = SaveChartPicture(plot, fileName, &error, options);
    }
    if (!saved)
        ShowError(
            parent,
            QCoreApplication::translate("tarn::ChartExport", "图片未能保存到 %1\n%2").arg(fileName, error));
}

void PrintChart(QCustomPlot* plot, QPrinter* printer, bool showLink) {
    if (!plot || !printer)
        return;
    const int w = plot->width(), h = plot->height();
    if (w <= 0 || h <= 0)
        return;
    TExportLook look(plot, true, showLink);
    QCPPainter painter;
    if (!painter.begin(printer))
        return;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    // The painter's origin is the top left of the printable area; fit the chart into it.
    const double pageW = printer->width(), pageH = printer->height();
    // The smaller ratio makes both sides fit. A 500 x 500 chart on an 1100 x 800 page has ratios
    // 2.2 and 1.6; at 1.6 it is 800 wide and starts 150 from the left. Vertically it stays at the
    // top.
    const double scale = std::min(pageW / w, pageH / h);
    painter.translate((pageW - w * scale) / 2.0, 0.0);
    painter.scale(scale, scale);
    plot->toPainter(&painter, w, h);
    painter.end();
}

QPrintPreviewDialog* CreateChartPrintPreview(QCustomPlot* plot, QWidget* parent) {
    // Screen resolution keeps the chart's texts in proportion to it; lines and texts stay vectors.
    auto* printer = new QPrinter(QPrinter::ScreenResolution);
    // A missing or square plot gets portrait.
    printer->setPageOrientation(plot && plot->width() > plot->height() ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    printer->setDocName(QCoreApplication::translate("tarn::ChartExport", "水文频率分析曲线图"));
    auto* dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setWindowTitle(QCoreApplication::translate("tarn::ChartExport", "打印预览"));
    // Paper gets the print style; the link annotation is the user's choice on the preview's toolbar.
    auto* showLink = new QAction(QCoreApplication::translate("tarn::ChartExport", "显示链接文字"), dialog);
    showLink->setObjectName(QStringLiteral("actShowLink"));
    showLink->setCheckable(true);
    if (auto* toolbar = dialog->findChild<QToolBar*>()) {
        toolbar->addSeparator();
        toolbar->addAction(showLink);
    }
    // updatePreview makes the dialog emit paintRequested again, which redraws the page with the
    // new check state.
    QObject::connect(showLink, &QAction::toggled, dialog, [dialog] {
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
            preview->updatePreview();
    });
    // The QPointer turns null if the chart is destroyed while the dialog exists, and PrintChart
    // then paints nothing.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [chart = QPointer<QCustomPlot>(plot), showLink](QPrinter* p) {
                         PrintChart(chart.data(), p, showLink->isChecked());
                     });
    // The dialog does not own the printer it was given.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    return dialog;
}

} // namespace tarn
