#include "app/ChartExport.h"

#include "document/DocumentError.h"
#include "document/JsonZipFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <qcustomplot.h>

namespace tarn {

namespace {

// Vector output draws through QCPPainter in export mode, so no cached pixmap labels end up as images.
bool PaintVectors(QCustomPlot* plot, QPaintDevice* device, int width, int height) {
    QCPPainter painter;
    if (!painter.begin(device)) return false;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    plot->toPainter(&painter, width, height);
    return painter.end();
}

bool RenderRaster(QCustomPlot* plot, int w, int h, const char* format, QByteArray& bytes) {
    const QImage image = plot->toPixmap(w, h, 1.0).toImage();
    if (image.isNull() || image.size() != QSize(w, h)) return false;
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
    pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(w * 72.0 / dpi, h * 72.0 / dpi), QPageSize::Point, QString(),
                                            QPageSize::ExactMatch),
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
    svg.setTitle(QStringLiteral("水文频率分析曲线图"));
    return PaintVectors(plot, &svg, w, h) && !bytes.isEmpty();
}

} // namespace

QString ChartPictureFilter() {
    return QStringLiteral("位图 (*.bmp);;PNG 图片 (*.png);;JPEG 图片 (*.jpg *.jpeg);;PDF 矢量文档 (*.pdf);;"
                          "SVG 矢量图 (*.svg)");
}

TPictureFormat PictureFormatOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty() || suffix == "bmp") return TPictureFormat::Bmp;
    if (suffix == "png") return TPictureFormat::Png;
    if (suffix == "jpg" || suffix == "jpeg") return TPictureFormat::Jpeg;
    if (suffix == "pdf") return TPictureFormat::Pdf;
    if (suffix == "svg") return TPictureFormat::Svg;
    return TPictureFormat::Unsupported;
}

bool SaveChartPicture(QCustomPlot* plot, const QString& fileName, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!plot || fileName.isEmpty()) return fail(QStringLiteral("没有可保存的图表"));
    const int w = plot->width(), h = plot->height();
    if (w <= 0 || h <= 0) return fail(QStringLiteral("图表没有可见的大小"));
    QByteArray bytes;
    bool rendered = false;
    switch (PictureFormatOf(fileName)) {
    case TPictureFormat::Bmp: rendered = RenderRaster(plot, w, h, "BMP", bytes); break;
    case TPictureFormat::Png: rendered = RenderRaster(plot, w, h, "PNG", bytes); break;
    case TPictureFormat::Jpeg: rendered = RenderRaster(plot, w, h, "JPEG", bytes); break;
    case TPictureFormat::Pdf: rendered = RenderPdf(plot, w, h, bytes); break;
    case TPictureFormat::Svg: rendered = RenderSvg(plot, w, h, bytes); break;
    case TPictureFormat::Unsupported:
        return fail(QStringLiteral("不支持的图片类型: .%1").arg(QFileInfo(fileName).suffix()));
    }
    if (!rendered || bytes.isEmpty()) return fail(QStringLiteral("无法生成图片"));
    try {
        WriteFileAtomically(QFile::encodeName(fileName).toStdString(), std::string_view(bytes.constData(), bytes.size()));
    } catch (const EDocumentError& e) {
        return fail(QString::fromStdString(e.what()));
    }
    return true;
}

void PrintChart(QCustomPlot* plot, QPrinter* printer) {
    if (!plot || !printer) return;
    const int w = plot->width(), h = plot->height();
    if (w <= 0 || h <= 0) return;
    QCPPainter painter;
    if (!painter.begin(printer)) return;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    // The painter's origin is the top left of the printable area; fit the chart into it.
    const double pageW = printer->width(), pageH = printer->height();
    const double scale = std::min(pageW / w, pageH / h);
    painter.translate((pageW - w * scale) / 2.0, 0.0);
    painter.scale(scale, scale);
    plot->toPainter(&painter, w, h);
    painter.end();
}

QPrintPreviewDialog* CreateChartPrintPreview(QCustomPlot* plot, QWidget* parent) {
    // Screen resolution keeps the chart's texts in proportion to it; lines and texts stay vectors.
    auto* printer = new QPrinter(QPrinter::ScreenResolution);
    printer->setPageOrientation(plot && plot->width() > plot->height() ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait);
    printer->setDocName(QStringLiteral("水文频率分析曲线图"));
    auto* dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [chart = QPointer<QCustomPlot>(plot)](QPrinter* p) { PrintChart(chart.data(), p); });
    // The dialog does not own the printer it was given.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    return dialog;
}

} // namespace tarn
