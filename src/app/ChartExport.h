#pragma once
// The chart leaves the application as a picture file or on paper. Pictures are exactly as large as
// the chart is on the screen at that moment; the file type follows the file name: BMP (the default),
// PNG, JPEG as pixels, PDF and SVG as vectors. Printing draws vectors scaled to the page.
#include <QString>

class QCustomPlot;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace tarn {

enum class TPictureFormat { Bmp, Png, Jpeg, Pdf, Svg, Unsupported };

// The filter of the save-picture dialog, BMP first; and the suffix the dialog adds to a bare name.
QString ChartPictureFilter();
inline const QString ChartPictureDefaultSuffix = QStringLiteral("bmp");

// By the file name's suffix, letter case ignored; a name without suffix means BMP.
TPictureFormat PictureFormatOf(const QString& fileName);

// Writes the chart, as large as it is on the screen now, to `fileName` in the format its suffix names.
// The file is replaced in one step: on failure (unsupported type, unwritable folder, ...) nothing is
// left behind and a previous file of that name is untouched. `error` receives the reason.
bool SaveChartPicture(QCustomPlot* plot, const QString& fileName, QString* error = nullptr);

// Draws the chart as vectors on the printable area of the page, scaled to fit with its proportions
// kept and centred horizontally.
void PrintChart(QCustomPlot* plot, QPrinter* printer);

// The print preview of the chart: zoom, page set-up, paper orientation and margins, printing. The
// dialog owns its printer; the caller shows it (exec() in the application).
QPrintPreviewDialog* CreateChartPrintPreview(QCustomPlot* plot, QWidget* parent);

} // namespace tarn
